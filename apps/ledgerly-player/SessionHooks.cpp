/*
 * Shows a busy cursor and locks other windows while a request blocks, asks for a login, and puts
 * messages in boxes. Waits form a stack: BeginWait pushes a record of the windows it disabled and
 * EndWait undoes the latest one, so the calls must pair. The login and message code keeps no state
 * between calls.
 */
#include "SessionHooks.h"

#include "platform/ui/ScreenFit.h"
#include "utils/HostHooks.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>

void TQtWaitIndicator::BeginWait(bool Modal)
{
    TWait wait;
    wait.Modal = Modal;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (Modal) {
        if (QWidget *grabber = QWidget::mouseGrabber())
            grabber->releaseMouse();
        QWidget *active = QApplication::activeWindow();
        for (QWidget *top : QApplication::topLevelWidgets()) {
            // A window already disabled is not recorded. If an outer wait disabled it, an inner
            // wait's end leaves it disabled until the outer wait ends.
            if (top == active || !top->isVisible() || !top->isEnabled())
                continue;
            top->setEnabled(false);
            wait.Disabled.append(top);
        }
    }
    m_Waits.push_back(std::move(wait));
}

void TQtWaitIndicator::EndWait(bool Modal)
{
    (void)Modal;
    // An unmatched call stops here, before it can take an override cursor that no wait here has
    // set.
    if (m_Waits.empty())
        return;
    const TWait wait = std::move(m_Waits.back());
    m_Waits.pop_back();
    // A non-modal wait has an empty list. A window destroyed during the wait has become a null
    // pointer and is skipped.
    for (const QPointer<QWidget> &widget : wait.Disabled)
        if (widget)
            widget->setEnabled(true);
    QApplication::restoreOverrideCursor();
}

bool TDialogCredentialsProvider::GetCredentials(const QUrl &Url, const QString &Realm, int Attempt, QString &User,
                                                QString &Password)
{
    QDialog dialog(QApplication::activeWindow());
    dialog.setWindowTitle(QStringLiteral("Log in"));
    auto *layout = new QFormLayout(&dialog);
    // The refusal line comes first from the second attempt on; an empty realm drops its
    // parentheses too.
    const QString text = (Attempt > 1 ? QStringLiteral("The user name or password was not accepted.\n") : QString())
                         + QStringLiteral("%1 asks for a user name and password%2.")
                               .arg(Url.host(), Realm.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(Realm));
    layout->addRow(new QLabel(text, &dialog));
    auto *user = new QLineEdit(User, &dialog);
    user->setAccessibleName(QStringLiteral("User name"));
    auto *password = new QLineEdit(&dialog);
    password->setEchoMode(QLineEdit::Password);
    password->setAccessibleName(QStringLiteral("Password"));
    layout->addRow(QStringLiteral("&User name:"), user);
    layout->addRow(QStringLiteral("&Password:"), password);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addRow(buttons);
    // On Cancel the caller's User and Password stay as they were; both are assigned only after OK.
    if (RunModalDialog(&dialog, QStringLiteral("Credentials"), text) != QDialog::Accepted)
        return false;
    User = user->text();
    Password = password->text();
    return true;
}

void TScreenPresenter::ShowMessage(const QString &Text) { ShowMessageBox(Text, TMessageKind::Warning); }

void TScreenPresenter::ShowMessageBox(const QString &Text, TMessageKind Kind)
{
    // Any kind other than Information or Error gets the warning icon.
    const QMessageBox::Icon icon = Kind == TMessageKind::Information ? QMessageBox::Information
                                   : Kind == TMessageKind::Error     ? QMessageBox::Critical
                                                                     : QMessageBox::Warning;
    // Over the window the message comes from (a modal one first), so on its
    // screen, and above every window of the player: the print preview keeps
    // itself on top, and a box beneath it (where a printout went for want
    // of a printer) left the preview looking frozen and the file unnamed.
    QMessageBox box(icon, QGuiApplication::applicationDisplayName(), Text, QMessageBox::Ok, CurrentWindow());
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    box.setAccessibleName(QStringLiteral("Message"));
    box.exec();
}
