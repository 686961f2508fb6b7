/*
 * Shows a modal dialog for border and font preferences and carries the values between its controls
 * and the panel. Execute sets the order: construct, Load the current values, show, and Apply only
 * on acceptance, so cancelling leaves panel and problem as they were. RestoreDefaults touches the
 * controls alone, and its values reach the panel through Apply like typed ones. When there is no
 * problem the border settings are skipped and the font settings still work.
 */
#include "shell/DlgPWPrefs.h"

#include "problem/QVKProblem.h"
#include "shell/QVKProblemPanel.h"
#include "utils/HostHooks.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The colour box's standard colours, as a colour list of the old toolkits.
const struct
{
    const char *Name;
    int R, G, B;
} StandardColours[] = {
    {"Black", 0, 0, 0},          {"Maroon", 128, 0, 0},     {"Green", 0, 128, 0},
    {"Olive", 128, 128, 0},      {"Navy", 0, 0, 128},       {"Purple", 128, 0, 128},
    {"Teal", 0, 128, 128},       {"Gray", 128, 128, 128},   {"Silver", 192, 192, 192},
    {"Red", 255, 0, 0},          {"Lime", 0, 255, 0},       {"Yellow", 255, 255, 0},
    {"Blue", 0, 0, 255},         {"Fuchsia", 255, 0, 255},  {"Aqua", 0, 255, 255},
    {"White", 255, 255, 255},
};

// Red sits in the lowest byte, then green, then blue: 0x0000FF gives red 255, and 0x800000 gives
// blue 128, the list's Navy. The masks drop higher bits.
QColor FromTColor(TColor C) { return QColor(C & 0xFF, (C >> 8) & 0xFF, (C >> 16) & 0xFF); }

QIcon Swatch(const QColor &Colour)
{
    QPixmap p(16, 12);
    p.fill(Colour);
    return QIcon(p);
}

} // namespace

TdlgPWPrefs::TdlgPWPrefs(TQVKProblemPanel &Panel, QWidget *Parent) : QDialog(Parent), m_Panel(Panel)
{
    setObjectName(QStringLiteral("dlgPWPrefs"));
    setWindowTitle(QStringLiteral("Pagewise Preferences"));
    auto *outer = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    outer->addLayout(grid);

    m_Borders = new QCheckBox(QStringLiteral("Display Inactive Borders"), this);
    m_Borders->setObjectName(QStringLiteral("chkBorders"));
    grid->addWidget(m_Borders, 0, 0, 1, 2);

    // The & marks the shortcut letter; with the buddy set, Alt and that letter move the focus to
    // the control. The accessible name drops the mark, so &Font becomes Font.
    auto label = [this, grid](const QString &Text, QWidget *Buddy, int Row) {
        auto *l = new QLabel(Text, this);
        l->setBuddy(Buddy);
        Buddy->setAccessibleName(QString(Text).remove(QLatin1Char('&')));
        grid->addWidget(l, Row, 0);
        grid->addWidget(Buddy, Row, 1);
    };
    m_Colour = new QComboBox(this);
    m_Colour->setObjectName(QStringLiteral("cbColour"));
    // The colour is kept as item data, which Colour() reads and SetColour searches; the name is
    // for display only.
    for (const auto &c : StandardColours)
        m_Colour->addItem(Swatch(QColor(c.R, c.G, c.B)), QString::fromLatin1(c.Name), QColor(c.R, c.G, c.B));
    label(QStringLiteral("Inactive Border &Color"), m_Colour, 1);

    m_Font = new QComboBox(this);
    m_Font->setObjectName(QStringLiteral("cbFont"));
    // An editable box takes any text in setCurrentText, so a font that is not installed can still
    // be shown and kept. A fixed list would ignore it.
    m_Font->setEditable(true);
    m_Font->addItems(QFontDatabase::families());
    label(QStringLiteral("&Font"), m_Font, 2);

    m_Size = new QComboBox(this);
    m_Size->setObjectName(QStringLiteral("cbSize"));
    m_Size->setEditable(true);
    for (int s : {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72})
        m_Size->addItem(QString::number(s));
    label(QStringLiteral("&Size"), m_Size, 3);

    auto *note = new QLabel(QStringLiteral("These settings are for development purposes only.  They will be removed from the\n"
                                           "final product."),
                            this);
    note->setEnabled(false);
    outer->addWidget(note);

    auto *buttons = new QHBoxLayout;
    m_Defaults = new QPushButton(QStringLiteral("Restore Defaults"), this);
    m_Defaults->setObjectName(QStringLiteral("btnDefaults"));
    // Off here and on Cancel, since a focused auto-default button would take the Enter key from
    // OK.
    m_Defaults->setAutoDefault(false);
    buttons->addWidget(m_Defaults);
    buttons->addStretch();
    m_Ok = new QPushButton(QStringLiteral("OK"), this);
    m_Ok->setObjectName(QStringLiteral("btnOK"));
    m_Ok->setDefault(true);
    buttons->addWidget(m_Ok);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    cancel->setAutoDefault(false);
    buttons->addWidget(cancel);
    outer->addLayout(buttons);

    QObject::connect(m_Defaults, &QPushButton::clicked, this, [this] { RestoreDefaults(); });
    QObject::connect(m_Ok, &QPushButton::clicked, this, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

int TdlgPWPrefs::Execute(TQVKProblemPanel &Panel)
{
    TdlgPWPrefs dialog(Panel, Panel.Form());
    dialog.Load();
    const int result = RunModalDialog(&dialog, QStringLiteral("Preferences"), dialog.windowTitle());
    // The dialog is closed by now, but its controls live until it leaves scope, so Apply can still
    // read them.
    if (result == QDialog::Accepted)
        dialog.Apply();
    return result;
}

QColor TdlgPWPrefs::Colour() const { return m_Colour->currentData().value<QColor>(); }

void TdlgPWPrefs::SetColour(const QColor &Colour)
{
    // The colour 10, 20, 30 is not in the standard list, so it is added as RGB(10,20,30) and
    // selected. A second call with it finds that entry and adds no duplicate.
    int i = m_Colour->findData(Colour);
    if (i < 0) {
        // A colour of its own joins the list under its numbers.
        m_Colour->addItem(Swatch(Colour),
                          QStringLiteral("RGB(%1,%2,%3)").arg(Colour.red()).arg(Colour.green()).arg(Colour.blue()),
                          Colour);
        i = m_Colour->count() - 1;
    }
    m_Colour->setCurrentIndex(i);
}

void TdlgPWPrefs::Load()
{
    const TQVKProblem *problem = m_Panel.Problem();
    m_Borders->setEnabled(problem != nullptr);
    m_Colour->setEnabled(problem != nullptr);
    if (problem) {
        m_Borders->setChecked(problem->ShowInactiveBorder);
        SetColour(FromTColor(problem->InActiveBorderColor));
    }
    // The text style list must have at least one entry, here and in Apply.
    const TFontInfo &style = m_Panel.RVStyle1.TextStyles[0];
    m_Font->setCurrentText(style.FontName);
    m_Size->setCurrentText(QString::number(style.Size));
}

void TdlgPWPrefs::Apply()
{
    if (TQVKProblem *problem = m_Panel.Problem()) {
        problem->ShowInactiveBorder = m_Borders->isChecked();
        const QColor c = Colour();
        problem->InActiveBorderColor = RGBColor(c.red(), c.green(), c.blue());
    }
    // A reference, so the edits change the panel's own style in place.
    TFontInfo &style = m_Panel.RVStyle1.TextStyles[0];
    style.FontName = m_Font->currentText();
    bool ok = false;
    const int size = m_Size->currentText().trimmed().toInt(&ok);
    // Text that is no whole number, or is zero or less, leaves the size as it was: 14 with spaces
    // around it sets 14, while 12.5 and 0 change nothing. The font name has been written by then
    // in either case.
    if (ok && size > 0)
        style.Size = size;
}

void TdlgPWPrefs::RestoreDefaults()
{
    // Fixed values, not those the dialog opened with. The grey 192, 192, 192 is the Silver entry,
    // so SetColour selects it and adds nothing. The border controls are set even while disabled,
    // as Apply skips them without a problem.
    m_Font->setCurrentText(QStringLiteral("Times New Roman"));
    m_Size->setCurrentText(QStringLiteral("11"));
    m_Borders->setChecked(true);
    SetColour(QColor(192, 192, 192));
}
