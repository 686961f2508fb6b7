/*
 * Runs a calculator in a small tool window and writes its number into the answer control that last
 * had the focus. Mouse clicks and keys both end in a button's clicked handler, which calls a
 * method that works on the shared EntryState, Entry, Accumulator and PendingOp and shows the
 * outcome in the display. A forbidden or overflowing operation enters an error state in which C is
 * the one button left enabled. When the program shows the window, the calculation starts afresh
 * but the memory is kept, and the target is looked up before the calculator takes the focus.
 */
#include "shell/FrmCalculator.h"

#include "platform/ui/ScreenFit.h"

#include "answers/controls/QVKAccountingGrid.h"
#include "equation/EqEditorWidget.h"
#include "platform/ui/ScreenFit.h"
#include "shell/ActiveControlManager.h"
#include "shell/ToolCaptionBar.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScreen>

#include <algorithm>
#include <cmath>

const QString TfrmCalculator::DivideByZeroText = QStringLiteral("Cannot divide by zero");
const QString TfrmCalculator::NegativeRootText = QStringLiteral("Cannot take root of a negative number");
const QString TfrmCalculator::InfinityText = QStringLiteral("Infinity");
const QString TfrmCalculator::NegativeInfinityText = QStringLiteral("Negative infinity");

namespace {

const QColor PanelColour(0xE7, 0xF1, 0xF1);
const QColor ActiveCaption(10, 36, 106);
const QColor InactiveCaption(128, 128, 128);
// Magnitudes up to this count as zero when dividing or taking a reciprocal, so 5 / 1e-13 gives the
// divide-by-zero message. The root and percent keys do not use it.
constexpr double ZeroLimit = 1e-12;

const char *ButtonStyle(bool Operator)
{
    return Operator ? "QPushButton { color: white; border: 1px solid rgb(40,60,90); border-radius: 3px;"
                      " background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 rgb(112,136,170), stop:1 rgb(62,84,120)); }"
                      "QPushButton:pressed { background: rgb(44,62,96); }"
                      "QPushButton:disabled { color: rgb(170,178,190); background: rgb(130,140,156); }"
                    : "QPushButton { color: white; border: 1px solid rgb(30,50,110); border-radius: 3px;"
                      " background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 rgb(92,128,200), stop:1 rgb(40,76,150)); }"
                      "QPushButton:pressed { background: rgb(28,54,112); }"
                      "QPushButton:disabled { color: rgb(170,178,190); background: rgb(120,136,168); }";
}

} // namespace

TfrmCalculator::TfrmCalculator(QWidget *Owner) : QWidget(Owner, Qt::Tool | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmCalculator"));
    setWindowTitle(QStringLiteral("Calculator"));
    setAccessibleName(QStringLiteral("Calculator"));
    setFixedSize(259, 221);
    // The window itself takes the keyboard; none of its controls does.
    setFocusPolicy(Qt::StrongFocus);

    m_Caption = new TToolCaptionBar(QStringLiteral("Calculator"), this);
    m_Caption->setGeometry(3, 3, 253, 21);
    m_Caption->SetCloseGeometry(QSize(18, 17), 2, 253 - 234 - 18);

    m_Display = new QLineEdit(this);
    m_Display->setObjectName(QStringLiteral("edtDisplay"));
    m_Display->setAccessibleName(QStringLiteral("Display"));
    m_Display->setGeometry(10, 32, 239, 29);
    m_Display->setReadOnly(true);
    m_Display->setFocusPolicy(Qt::NoFocus);
    m_Display->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_Display->setContextMenuPolicy(Qt::NoContextMenu);
    QFont df(QStringLiteral("Arial"));
    df.setPixelSize(16);
    m_Display->setFont(df);
    m_Display->setTextMargins(20, 0, 2, 0);

    m_MemoryLabel = new QLabel(this);
    m_MemoryLabel->setObjectName(QStringLiteral("lblMemory"));
    m_MemoryLabel->setGeometry(13, 35, 16, 23);
    m_MemoryLabel->setAlignment(Qt::AlignCenter);
    m_MemoryLabel->setStyleSheet(QStringLiteral("background: white; color: red"));
    QFont mf(QStringLiteral("Arial"));
    mf.setPixelSize(13);
    mf.setBold(true);
    m_MemoryLabel->setFont(mf);

    AddButton(QStringLiteral("Backspace"), QStringLiteral("Backspace"), 8, 67, 84, 12, [this] { BackspaceClick(); });
    AddButton(QStringLiteral("CE"), QStringLiteral("CE"), 92, 67, 60, 16, [this] { ClearEntryClick(); });
    AddButton(QStringLiteral("C"), QStringLiteral("C"), 152, 67, 60, 16, [this] { Reset(); });
    AddButton(QStringLiteral("send"), QStringLiteral("\u21B5"), 212, 67, 40, 16, [this] { SendToTarget(); });
    // These arrays run in parallel by row: row 0 is MC, 7, 8, 9 and /, so memoryTags[0] and
    // binaryTags[0] must be the codes for MC and /.
    const int rows[] = {97, 127, 157, 187};
    const char *digits[4][3] = {{"7", "8", "9"}, {"4", "5", "6"}, {"1", "2", "3"}, {"0", "+/-", "."}};
    const char *memory[] = {"MC", "MR", "MS", "M+"};
    const int memoryTags[] = {meClear, meRecall, meStore, mePlus};
    const char *binary[] = {"/", "*", "-", "+"};
    const int binaryTags[] = {opDivide, opMultiply, opSubtract, opAdd};
    for (int r = 0; r < 4; ++r) {
        const int y = rows[r];
        const int tag = memoryTags[r];
        AddButton(QLatin1String(memory[r]), QLatin1String(memory[r]), 8, y, 40, 16, [this, tag] { MemoryClick(tag); });
        for (int c = 0; c < 3; ++c) {
            const QString caption = QLatin1String(digits[r][c]);
            std::function<void()> action;
            if (caption == QLatin1String("+/-"))
                action = [this] { SignClick(); };
            else
                action = [this, caption] { DigitClick(caption); };
            AddButton(caption, caption, 52 + 40 * c, y, 40, 16, action);
        }
        const int op = binaryTags[r];
        AddButton(QLatin1String(binary[r]), QLatin1String(binary[r]), 172, y, 40, 16, [this, op] { BinaryOpClick(op); });
    }
    AddButton(QStringLiteral("root"), QStringLiteral("\u221A"), 212, 97, 40, 16, [this] { UnaryOpClick(unRoot); });
    AddButton(QStringLiteral("%"), QStringLiteral("%"), 212, 127, 40, 16, [this] { UnaryOpClick(unPercent); });
    AddButton(QStringLiteral("1/x"), QStringLiteral("1/x"), 212, 157, 40, 16, [this] { UnaryOpClick(unReciprocal); });
    AddButton(QStringLiteral("="), QStringLiteral("="), 212, 187, 40, 16, [this] { BinaryOpClick(opNone); });
    Button(QStringLiteral("send"))->setAccessibleName(QStringLiteral("Send"));
    Button(QStringLiteral("root"))->setAccessibleName(QStringLiteral("Square root"));

    m_Release.setSingleShot(true);
    m_Release.setInterval(KeyPressMs);
    connect(&m_Release, &QTimer::timeout, this, [this] {
        if (m_Pressed)
            m_Pressed->setDown(false);
        m_Pressed = nullptr;
    });

    Reset();
    UpdateLook();
}

TfrmCalculator::~TfrmCalculator() { ActiveControlManager().Unregister(this); }

// Name is the key in m_Buttons, by which ButtonForKey and SetButtonsEnabled find a button, so a
// name changed here must change there too. Caption is what the user sees.
void TfrmCalculator::AddButton(const QString &Name, const QString &Caption, int X, int Y, int W, int FontPixels,
                               const std::function<void()> &Action)
{
    auto *b = new QPushButton(Caption, this);
    b->setObjectName(QStringLiteral("btn") + Name);
    b->setAccessibleName(Caption);
    b->setGeometry(X, Y, W, 30);
    // A click leaves the keyboard with the calculator's window.
    b->setFocusPolicy(Qt::NoFocus);
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(FontPixels);
    f.setBold(true);
    b->setFont(f);
    const bool isDigit = Caption.size() == 1 && (Caption[0].isDigit() || Caption[0] == QLatin1Char('.'));
    b->setStyleSheet(QLatin1String(ButtonStyle(!isDigit)));
    connect(b, &QPushButton::clicked, this, [this, Action] {
        // Every button first gives the calculator the focus.
        if (!hasFocus())
            setFocus(Qt::MouseFocusReason);
        Action();
    });
    m_Buttons[Name] = b;
}

QPushButton *TfrmCalculator::Button(const QString &Name) const
{
    const auto it = m_Buttons.find(Name);
    return it == m_Buttons.end() ? nullptr : it->second;
}

// ---- the calculation -------------------------------------------------------

QString TfrmCalculator::FormatNumber(double X)
{
    if (X == 0)
        return QStringLiteral("0"); // also for -0
    // Fourteen significant digits hide the rounding of binary fractions: 0.1 + 0.2 shows as 0.3.
    // The 'g' format switches to an exponent from 1E14 upwards and below 0.0001.
    QString s = QString::number(X, 'g', 14);
    const qsizetype e = s.indexOf(QLatin1Char('e'));
    if (e < 0)
        return s;
    // The exponent as "E15", "E-7": no plus sign, no leading zeros.
    QString exponent = s.mid(e + 1);
    // For 0.00000015, s is 1.5e-07 and exponent is -07; the sign is remembered and removed, the
    // zero dropped, and the result is 1.5E-7.
    const bool negative = exponent.startsWith(QLatin1Char('-'));
    exponent.remove(QLatin1Char('+')).remove(QLatin1Char('-'));
    while (exponent.size() > 1 && exponent.startsWith(QLatin1Char('0')))
        exponent.remove(0, 1);
    return s.left(e) + QStringLiteral("E") + (negative ? QStringLiteral("-") : QString()) + exponent;
}

void TfrmCalculator::SetDisplay(double X) { m_Display->setText(FormatNumber(X)); }

QString TfrmCalculator::DisplayText() const { return m_Display->text(); }

double TfrmCalculator::GetDisplayValue(bool *Ok) const
{
    QString t = m_Display->text();
    if (t.endsWith(QLatin1Char('.')))
        t.chop(1);
    bool ok = false;
    double v = t.toDouble(&ok); // the fixed "." separator, whatever the locale
    // A text that is no finite number counts as 0, and only a caller that passes Ok can tell this
    // from a real zero.
    if (!ok || !std::isfinite(v))
        v = 0, ok = false;
    if (Ok)
        *Ok = ok;
    return v;
}

// The memory is left alone, so a stored number outlives C. EntryState starts as esOperator, which
// makes the next digit replace the 0.
void TfrmCalculator::Reset()
{
    EntryState = esOperator;
    Accumulator = 0;
    Entry = 0;
    PendingOp = opNone;
    m_AfterEquals = false;
    SetDisplay(0);
    if (ErrorState) {
        ErrorState = false;
        SetButtonsEnabled(true);
        setToolTip(QString());
        m_Display->setToolTip(QString());
    }
    m_MemoryLabel->setText(MemorySet ? QStringLiteral("M") : QString());
}

// Accumulator, Entry and PendingOp keep their old values, but the input methods return at once
// while ErrorState is set, and Reset clears all three on the way out.
void TfrmCalculator::ShowError(const QString &Message)
{
    m_Display->setText(Message);
    setToolTip(Message);
    m_Display->setToolTip(Message);
    ErrorState = true;
    SetButtonsEnabled(false);
}

void TfrmCalculator::SetButtonsEnabled(bool AllEnabled)
{
    for (auto &[name, button] : m_Buttons)
        button->setEnabled(AllEnabled || name == QLatin1String("C"));
}

void TfrmCalculator::DigitClick(const QString &Digit)
{
    if (ErrorState)
        return;
    const QString shown = m_Display->text();
    const bool point = Digit == QLatin1String(".");
    // Replaces the text when a new number starts or a typed 0 has no point yet, so 0 then 5 gives
    // 5, not 05. After a point the zeros count: 0, point, 0, 5 gives 0.05. A point as the first
    // key becomes "0.", and a second point is dropped.
    if (EntryState != esTyping || (GetDisplayValue() == 0 && !shown.contains(QLatin1Char('.')))) {
        m_Display->setText(point ? QStringLiteral("0.") : Digit);
    } else if (!point) {
        m_Display->setText(shown + Digit);
    } else if (!shown.contains(QLatin1Char('.'))) {
        m_Display->setText(shown + Digit);
    }
    Entry = GetDisplayValue();
    EntryState = esTyping;
}

// Works only on a number being typed; a result or a recalled number cannot be cut. 12 becomes 1
// and then 0, and Entry follows the display.
void TfrmCalculator::BackspaceClick()
{
    if (ErrorState || EntryState != esTyping)
        return;
    QString shown = m_Display->text();
    shown.chop(1);
    // A lone minus sign is no number either.
    if (shown.isEmpty() || shown == QLatin1String("-"))
        shown = QStringLiteral("0");
    m_Display->setText(shown);
    Entry = GetDisplayValue();
}

// Accumulator and PendingOp stay, so in 8 + 5 CE 3 = only the 5 is dropped and the result is 11.
void TfrmCalculator::ClearEntryClick()
{
    if (ErrorState)
        return;
    Entry = 0;
    SetDisplay(0);
}

void TfrmCalculator::SignClick()
{
    if (ErrorState)
        return;
    // EntryState is not changed, so typing goes on after the sign: 1, 2, +/-, 3 gives -123.
    Entry = -GetDisplayValue();
    // While typing, the sign goes in front of what was typed so far (a
    // trailing "." stays for the digits to come).
    if (EntryState == esTyping && Entry != 0) {
        const QString shown = m_Display->text();
        m_Display->setText(shown.startsWith(QLatin1Char('-')) ? shown.mid(1) : QStringLiteral("-") + shown);
    } else {
        SetDisplay(Entry);
    }
}

// AAccumulator is the left operand, which matters for - and /. With opNone the entry itself comes
// back, so the first number of a calculation becomes the accumulator. BinaryOpClick rules out a
// zero divisor before calling.
double TfrmCalculator::Compute(int Op, double AEntry, double AAccumulator) const
{
    switch (Op) {
    case opAdd:
        return AAccumulator + AEntry;
    case opSubtract:
        return AAccumulator - AEntry;
    case opMultiply:
        return AAccumulator * AEntry;
    case opDivide:
        return AAccumulator / AEntry;
    default:
        return AEntry;
    }
}

// Carries out the operation still waiting, then makes Op the waiting one, so a chain runs from
// left to right without precedence: 2 + 3 * 4 = shows 5 at the * and 20 at the end. The = key
// comes here with opNone.
void TfrmCalculator::BinaryOpClick(int Op)
{
    if (ErrorState)
        return;
    // A second operator in a row only replaces the waiting one: 6 + * 2 = gives 12. The = key is
    // let through, as it computes even without a new number: 2 + = gives 4, because Entry still
    // holds the 2.
    if (Op != opNone && EntryState == esOperator) {
        PendingOp = Op;
        m_AfterEquals = false; // an operator right after "=" goes on with the result
        return;
    }
    // A number entered after "=" starts a new calculation rather than
    // continuing the finished one.
    if (m_AfterEquals && EntryState != esOperator)
        PendingOp = opNone;
    m_AfterEquals = false;
    if (PendingOp == opDivide && std::fabs(Entry) <= ZeroLimit) {
        ShowError(DivideByZeroText);
        return;
    }
    const double result = Compute(PendingOp, Entry, Accumulator);
    // Two finite numbers can still overflow, as in 1E200 * 1E200; the sign of the infinity picks
    // the message.
    if (std::isinf(result)) {
        ShowError(result > 0 ? InfinityText : NegativeInfinityText);
        return;
    }
    if (std::isnan(result)) {
        ShowError(InfinityText);
        return;
    }
    Accumulator = result;
    SetDisplay(Accumulator);
    EntryState = esOperator;
    // Entry is kept as well, and the repeat relies on it: 2 + 3 = gives 5, and a second = adds the
    // 3 again for 8.
    if (Op == opNone)
        m_AfterEquals = true; // PendingOp stays: "=" again repeats it
    else
        PendingOp = Op;
}

void TfrmCalculator::UnaryOpClick(int Op)
{
    if (ErrorState)
        return;
    // The operand is the number shown, not Entry: after 2 + 3 = the display has 5 while Entry
    // still holds 3, and the root must be that of 5.
    Entry = GetDisplayValue();
    if (Op == unReciprocal && std::fabs(Entry) <= ZeroLimit) {
        ShowError(DivideByZeroText);
        return;
    }
    if (Op == unRoot && Entry < 0) {
        ShowError(NegativeRootText);
        return;
    }
    // Percent is taken of the accumulator: in 200 + 10 % the display turns to 10 / 100 * 200 = 20,
    // and = then gives 220.
    double result = Entry;
    if (Op == unReciprocal)
        result = 1 / Entry;
    else if (Op == unPercent)
        result = Entry / 100 * Accumulator;
    else if (Op == unRoot)
        result = std::sqrt(Entry);
    if (std::isinf(result)) {
        ShowError(result > 0 ? InfinityText : NegativeInfinityText);
        return;
    }
    Entry = result;
    SetDisplay(Entry);
    // With esResult the next digit starts a new number, yet the next operator still computes with
    // Entry; esOperator would make it only replace the waiting operator.
    EntryState = esResult;
}

// Each memory key ends a number being typed, so the next digit starts a new one. MC clears only
// the flag; the old value stays in Memory until MR zeroes it or a store overwrites it.
void TfrmCalculator::MemoryClick(int Op)
{
    if (ErrorState)
        return;
    switch (Op) {
    case meClear:
        MemorySet = false;
        break;
    case meRecall:
        if (!MemorySet)
            Memory = 0;
        SetDisplay(Memory);
        Entry = Memory;
        break;
    case meStore:
        MemorySet = true;
        Memory = GetDisplayValue();
        break;
    case mePlus:
        if (MemorySet) {
            Memory += GetDisplayValue();
        } else {
            MemorySet = true;
            Memory = GetDisplayValue();
        }
        break;
    }
    m_MemoryLabel->setText(MemorySet ? QStringLiteral("M") : QString());
    EntryState = esResult;
}

// ---- the target ------------------------------------------------------------

namespace {

// The controls the send button can write into.
bool Writable(QWidget *W)
{
    // UpdateTarget picks a target by this test and SendToTarget branches on the same three types.
    // A type added here without a branch there could become the target but would receive nothing.
    return qobject_cast<QLineEdit *>(W) || dynamic_cast<TKVEqEditor *>(W) || dynamic_cast<TQVKAccountingGrid *>(W);
}

// The editor over an accounting cell stands for its grid: the grid owns the
// cell the number is meant for, and the editor comes and goes with it.
QWidget *AnswerControlOf(QWidget *W)
{
    // Only the editor the grid names as its own is swapped for the grid; another child of the
    // grid, or null, comes back as it was.
    if (W && W->parentWidget())
        if (auto *grid = dynamic_cast<TQVKAccountingGrid *>(W->parentWidget()); grid && grid->InplaceEditor() == W)
            return grid;
    return W;
}

} // namespace

bool TfrmCalculator::HasFocus() const
{
    QWidget *focus = TActiveControlManager::GetActiveControl();
    return focus && (focus == this || isAncestorOf(focus));
}

void TfrmCalculator::UpdateTarget()
{
    QWidget *active = AnswerControlOf(TActiveControlManager::GetActiveControl());
    // A click on the Calculator of a page whose window is not active yet
    // (another program's was) shows the calculator before the window system
    // activates the page, while no control of the player has the focus: the
    // answer it serves is then the one its page gives the keys back to.
    if (!active && parentWidget())
        active = AnswerControlOf(parentWidget()->window()->focusWidget());
    // If the test fails the earlier target is kept, so moving the focus to the calculator does not
    // lose the answer. The display is itself a QLineEdit and would pass Writable, hence the
    // ancestor test.
    if (active && active != this && !isAncestorOf(active) && Writable(active))
        m_Target = active;
    UpdateLook();
}

void TfrmCalculator::UpdateLook()
{
    const bool active = HasFocus();
    m_Active = active;
    m_Caption->SetColour(active ? ActiveCaption : InactiveCaption);
    update();
}

// Sends the text as shown, so 1 / 3 goes out as 0.33333333333333 and not with the full precision
// kept in Accumulator. Nothing is sent without a target, during an error, or to a disabled target.
void TfrmCalculator::SendToTarget()
{
    if (!m_Target || ErrorState)
        return;
    bool ok = false;
    GetDisplayValue(&ok);
    if (!ok)
        return;
    const QString t = m_Display->text();
    if (!m_Target->isEnabled())
        return;
    if (auto *grid = dynamic_cast<TQVKAccountingGrid *>(m_Target.data())) {
        grid->PutIntoCurrentCell(t);
    } else if (auto *edit = qobject_cast<QLineEdit *>(m_Target.data())) {
        if (edit->isReadOnly())
            return;
        edit->setText(t);
        edit->setCursorPosition(int(t.size()));
    } else if (auto *editor = dynamic_cast<TKVEqEditor *>(m_Target.data())) {
        if (editor->ReadOnly())
            return;
        editor->Clear();
        editor->TypeText(t);
    }
}

// Relies on m_Target, so UpdateTarget has to run first. Without a target, or with one that is
// itself a window, the calculator goes to the middle of the screen.
void TfrmCalculator::PlaceNearTarget()
{
    QWidget *target = m_Target;
    // With no answer to stand by, the calculator opens on the screen of the
    // page it was opened from, not on the one a new window is given.
    QScreen *screen = target ? target->screen() : OwnerScreen(this);
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QSize size = frameGeometry().size();
    if (!target || !target->parentWidget() || target->isWindow()) {
        move(area.center() - QPoint(size.width() / 2, size.height() / 2));
        return;
    }
    // Counted on the screen whose area bounds it: across the seam of two
    // monitors at a display scale, Qt counts the answer on the other
    // monitor than its page's window.
    QRect r = RectCountedOn(target, screen);
    // By the current cell of a journal, not by the whole table.
    if (auto *grid = dynamic_cast<TQVKAccountingGrid *>(target); grid && grid->HasCurrentCell()) {
        // The cell's corner is turned into widget coordinates and added to the grid's own corner:
        // a grid at 100, 200 with the cell at 40, 60 inside it gives 140, 260. An empty rectangle
        // leaves the whole grid as the measure.
        const QRect cell = grid->CellRect(grid->Col(), grid->Row());
        if (!cell.isEmpty())
            r = QRect(r.topLeft() + grid->ClientToWidget(cell.topLeft()), cell.size());
    }
    int left = std::max(0, r.left());
    int top = std::max(0, r.top() + r.height());
    // QRect's bottom() is the last pixel inside, so + 1 gives the edge. With the edge at 1040 and
    // a target 30 high at 900, 930 + 221 does not fit and the calculator goes above, to 900 - 221
    // = 679.
    if (top + size.height() > area.bottom() + 1)
        top = r.top() - size.height();
    if (left + size.width() > area.right() + 1)
        left = area.right() + 1 - size.width();
    // Fully on its screen, whatever the target's place.
    left = std::clamp(left, area.left(), std::max(area.left(), area.right() + 1 - size.width()));
    // The inner max keeps the upper bound from falling below the lower one on a screen smaller
    // than the calculator, which std::clamp does not allow.
    top = std::clamp(top, area.top(), std::max(area.top(), area.bottom() + 1 - size.height()));
    MoveFrameCountedOn(this, QPoint(left, top), screen);
}

// ---- the window ------------------------------------------------------------

bool TfrmCalculator::event(QEvent *Event)
{
    if (Event->type() == WM_QVK_ACTIVECONTROL) {
        UpdateTarget();
        return true;
    }
    switch (Event->type()) {
    case QEvent::FocusIn:
    case QEvent::FocusOut:
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate: {
        // The base class handles the focus change first, and UpdateLook then asks who has the
        // focus.
        const bool result = QWidget::event(Event);
        UpdateLook();
        return result;
    }
    default:
        return QWidget::event(Event);
    }
}

void TfrmCalculator::showEvent(QShowEvent *Event)
{
    QWidget::showEvent(Event);
    // A spontaneous show comes from the window system, as when a minimised window is restored; the
    // calculation in progress survives it.
    if (Event->spontaneous())
        return;
    Reset();
    ActiveControlManager().Register(this);
    // The order counts: the target is looked up while the answer still has the focus, and
    // PlaceNearTarget needs it. Taking the focus first would make the calculator the active
    // control and leave the earlier target in place.
    UpdateTarget();
    PlaceNearTarget();
    activateWindow();
    setFocus(Qt::ActiveWindowFocusReason);
}

void TfrmCalculator::mousePressEvent(QMouseEvent *Event)
{
    // A click on the panel gives the calculator the keyboard.
    setFocus(Qt::MouseFocusReason);
    QWidget::mousePressEvent(Event);
}

void TfrmCalculator::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), PanelColour);
    // A raised double bevel whose outer line follows the focus.
    const QColor edge = m_Active ? ActiveCaption : InactiveCaption;
    p.setPen(edge);
    // A one-pixel pen makes drawRect cover one pixel more than the rectangle's size, so the
    // rectangle is shrunk by 1 to keep the right and bottom lines inside the window.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    p.setPen(Qt::white);
    p.drawLine(1, 1, width() - 3, 1);
    p.drawLine(1, 1, 1, height() - 3);
    p.setPen(QColor(140, 160, 160));
    p.drawLine(1, height() - 2, width() - 2, height() - 2);
    p.drawLine(width() - 2, 1, width() - 2, height() - 2);
}

QPushButton *TfrmCalculator::ButtonForKey(int Key, Qt::KeyboardModifiers Modifiers) const
{
    // The keypad bit is dropped so that number pad digits match those of the main row; the flag
    // below keeps it to tell the two commas apart.
    const Qt::KeyboardModifiers mods = Modifiers & ~Qt::KeypadModifier;
    if (mods & ~(Qt::ShiftModifier | Qt::ControlModifier))
        return nullptr; // Alt, Meta
    const bool keypad = Modifiers & Qt::KeypadModifier;
    const bool shift = mods == Qt::ShiftModifier;
    QString name;
    // Control comes before the plain keys, so Ctrl+R gives MR while R alone gives 1/x.
    if (mods == Qt::ControlModifier) {
        switch (Key) {
        case Qt::Key_L:
            name = QStringLiteral("MC");
            break;
        case Qt::Key_M:
            name = QStringLiteral("MS");
            break;
        case Qt::Key_P:
            name = QStringLiteral("M+");
            break;
        case Qt::Key_R:
            name = QStringLiteral("MR");
            break;
        default:
            return nullptr;
        }
        return Button(name);
    }
    // The shifted keys: Qt reports either the character or the key with
    // Shift, depending on where the event came from.
    if (Key == Qt::Key_Percent || (shift && Key == Qt::Key_5))
        return Button(QStringLiteral("%"));
    if (Key == Qt::Key_At || (shift && Key == Qt::Key_2))
        return Button(QStringLiteral("root"));
    if (Key == Qt::Key_Asterisk || (shift && Key == Qt::Key_8))
        return Button(QStringLiteral("*"));
    if (Key == Qt::Key_Plus || (shift && Key == Qt::Key_Equal))
        return Button(QStringLiteral("+"));
    if (shift)
        return nullptr;
    if (Key >= Qt::Key_0 && Key <= Qt::Key_9)
        return Button(QString(QChar('0' + (Key - Qt::Key_0))));
    switch (Key) {
    case Qt::Key_Period:
    case Qt::Key_Comma:
        // The number pad's decimal key (a comma on some layouts), and the
        // main keyboard's ".".
        if (Key == Qt::Key_Comma && !keypad)
            return nullptr;
        return Button(QStringLiteral("."));
    case Qt::Key_Minus:
        return Button(QStringLiteral("-"));
    case Qt::Key_Slash:
        return Button(QStringLiteral("/"));
    case Qt::Key_Enter:
    case Qt::Key_Return:
    case Qt::Key_Equal:
        return Button(QStringLiteral("="));
    case Qt::Key_Backspace:
        return Button(QStringLiteral("Backspace"));
    case Qt::Key_Delete:
        return Button(QStringLiteral("CE"));
    case Qt::Key_Escape:
    case Qt::Key_C:
        return Button(QStringLiteral("C"));
    case Qt::Key_R:
        return Button(QStringLiteral("1/x"));
    case Qt::Key_F9:
        return Button(QStringLiteral("+/-"));
    default:
        return nullptr;
    }
}

void TfrmCalculator::keyPressEvent(QKeyEvent *Event)
{
    QPushButton *button = ButtonForKey(Event->key(), Event->modifiers());
    if (!button) {
        QWidget::keyPressEvent(Event);
        return;
    }
    // Accepted before the error test, so a calculator key dropped during an error is not passed on
    // either.
    Event->accept();
    // While an error shows, only Esc leaves it.
    if (ErrorState && Event->key() != Qt::Key_Escape)
        return;
    PlayKey(button);
}

void TfrmCalculator::PlayKey(QPushButton *Button)
{
    // Each key is one press at once; the button only shows it for a moment
    // (a press still showing from the key before is let go first).
    if (m_Pressed && m_Pressed != Button)
        m_Pressed->setDown(false);
    // click() runs the button's action at once, so the calculation is done before the button is
    // shown pressed. An action that ends in an error disables the button, which is then not held
    // down.
    Button->click();
    if (!Button->isEnabled())
        return;
    Button->setDown(true);
    m_Pressed = Button;
    // Starting a running timer begins its interval again, so a quick second key is also shown for
    // the full time.
    m_Release.start();
}
