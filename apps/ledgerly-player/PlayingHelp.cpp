#include "PlayingHelp.h"

#include "utils/HostHooks.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStringList>
#include <QVBoxLayout>

#include <memory>

QString PlayingHelpText()
{
    // The keys of the playing section of the README, in the order a student
    // meets them.
    const QStringList lines = {
        QStringLiteral("Type\tthe answer into the field; the status line under the page says what to do"),
        QStringLiteral("Enter\tCheck Answer once every field is filled; Continue when the status line asks"),
        QStringLiteral("Tab, Shift+Tab\tthe next and the previous answer field or button"),
        QStringLiteral("Enter, Space\tpress the button Tab has reached, once however long the key is held"),
        QStringLiteral("Enter, Escape, Space\tclose a popup; the keys go back to the answer that waits"),
        QStringLiteral("Ctrl+Tab, Ctrl+Shift+Tab\tleave a grid of cells for the next or the previous control"),
        QStringLiteral("Up, Down, Alt+Up, Alt+Down\tdrop the list of accounts of a grid's cell"),
        QStringLiteral("Arrow keys\tmove the cursor on a number line or a graph; Enter checks the mark"),
        QStringLiteral("Enter\topen the Hints menu while the problem waits for a hint"),
        QStringLiteral("Ctrl+L\tthe problem's log (View > Preview Log)"),
        QStringLiteral("Ctrl+Print Question\tthe print preview; Page Up and Page Down turn its pages"),
    };
    return lines.join(QLatin1Char('\n'));
}

QDialog *MakePlayingHelp(QWidget *Parent)
{
    auto *dialog = new QDialog(Parent);
    dialog->setWindowTitle(QStringLiteral("How to play"));
    dialog->setAccessibleName(QStringLiteral("How to play"));
    auto *layout = new QVBoxLayout(dialog);
    // A table of two columns: the keys in bold, what they do beside them.
    QString html = QStringLiteral("<table cellspacing=\"4\">");
    for (const QString &line : PlayingHelpText().split(QLatin1Char('\n'))) {
        const QStringList parts = line.split(QLatin1Char('\t'));
        html += QStringLiteral("<tr><td><b>%1</b></td><td>%2</td></tr>")
                    .arg(parts.value(0).toHtmlEscaped(), parts.value(1).toHtmlEscaped());
    }
    html += QStringLiteral("</table>");
    auto *text = new QLabel(html, dialog);
    text->setTextFormat(Qt::RichText);
    text->setAccessibleName(QStringLiteral("Keys"));
    text->setAccessibleDescription(PlayingHelpText());
    layout->addWidget(text);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, dialog);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    layout->addWidget(buttons);
    // Close takes the keys, so Enter and Space close the window as Escape
    // does.
    QPushButton *close = buttons->button(QDialogButtonBox::Close);
    close->setDefault(true);
    close->setFocus(Qt::OtherFocusReason);
    // A reader says the dialog and what has the keys, not a table beside
    // them: the button that has the keys says the table after its name,
    // a row at a time, each key before what it does.
    QStringList rows;
    for (const QString &line : PlayingHelpText().split(QLatin1Char('\n')))
        rows << line.section(QLatin1Char('\t'), 0, 0) + QStringLiteral(": ") + line.section(QLatin1Char('\t'), 1)
                    + QLatin1Char('.');
    close->setAccessibleDescription(rows.join(QLatin1Char(' ')));
    return dialog;
}

void ShowPlayingHelp(QWidget *Parent)
{
    // The keys go back to the answer (or button) that had them, so that
    // the student types on where they left off.
    const QPointer<QWidget> focus = QApplication::focusWidget();
    {
        std::unique_ptr<QDialog> dialog(MakePlayingHelp(Parent));
        RunModalDialog(dialog.get(), QStringLiteral("How to play"), PlayingHelpText());
    }
    if (focus && focus->isVisible()) {
        focus->activateWindow();
        focus->setFocus(Qt::OtherFocusReason);
    }
}
