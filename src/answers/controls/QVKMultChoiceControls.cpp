/*
 * Builds, fills, marks and prints the controls through which a multiple choice is answered in rich
 * text, and the hint shown over a wrong answer. CreateMultChoiceControl picks the control from the
 * property name, and UpdateMultChoiceControl later fills it. A click goes from the button through
 * its answer panel to the control, which records it in Tick or PressedPosition and then calls
 * OnChange. The choice's Order maps display positions to answer indexes, so it has to be built
 * before panels are made or marked. ShowMarks overwrites the buttons' checked state, and
 * EnableButtons restores it from Tick and PressedPosition.
 */
#include "answers/controls/QVKMultChoiceControls.h"

#include "answers/QVKMultChoice.h"
#include "answers/controls/QVKInputFieldControls.h"
#include "figures/QVKEqControls.h"
#include "platform/richtext/RVItem.h"
#include "platform/richtext/RVRenderer.h"
#include "platform/richtext/RVView.h"
#include "platform/ui/FixedSurface.h"
#include "problem/IQVKProblemHost.h"
#include "problem/QVKResources.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QCursor>
#include <QEnterEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QTimer>

#include <algorithm>

namespace {

// The caption colour of a right answer after checking.
const QColor MarkCaptionColor(71, 116, 207);

// The panel is two pixels wider than the button, which leaves one pixel free on either side: 30
// gives a button of 28 placed at x 1.
constexpr int ButtonPanelWidth = 30;
constexpr int ButtonPanelHeight = 18;

// Accepts a null choice, so callers need to test just the returned host.
IQVKProblemHost *ProblemOf(TQVKMultChoice *M) { return M ? M->ProblemHost() : nullptr; }

// A choice's button for a screen reader: a radio button where one choice is
// picked, a check box where every right one is ticked. Only the role says
// which; the button clicks as it draws, whatever the kind.
class TQVKMCButtonAccessible : public QAccessibleWidget
{
public:
    explicit TQVKMCButtonAccessible(TQVKMCButton *Button) : QAccessibleWidget(Button, QAccessible::CheckBox) {}

    QAccessible::Role role() const override
    {
        // The role is looked up when asked, by climbing from the button through its button panel
        // and answer panel to the control. A button outside a control, or in one without a choice,
        // is reported as a check box.
        for (QWidget *w = widget()->parentWidget(); w; w = w->parentWidget())
            if (auto *control = dynamic_cast<TQVKMCControl *>(w))
                return control->MultChoice && !control->MultChoice->MultiAnswers ? QAccessible::RadioButton
                                                                                 : QAccessible::CheckBox;
        return QAccessible::CheckBox;
    }
    QString text(QAccessible::Text Kind) const override
    {
        // The name that Fill sets, caption plus choice text, wins. The bare caption stands in
        // while no accessible name has been set.
        const QString own = QAccessibleWidget::text(Kind);
        return Kind == QAccessible::Name && own.isEmpty() ? Button()->text() : own;
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.checkable = true;
        s.checked = Button()->isChecked();
        s.pressed = Button()->isDown();
        return s;
    }
    QStringList actionNames() const override
    {
        QStringList names;
        // A disabled button offers no toggle or press, in step with doAction, which drops actions
        // while the button is disabled.
        if (Button()->isEnabled())
            names << toggleAction() << pressAction();
        return names + QAccessibleWidget::actionNames();
    }
    void doAction(const QString &Action) override
    {
        if (!Button()->isEnabled())
            return;
        // click() emits the same clicked signal as the mouse, so the control records the answer
        // and reports the change exactly as for a pointer click.
        if (Action == toggleAction() || Action == pressAction())
            Button()->click();
        else
            QAccessibleWidget::doAction(Action);
    }

private:
    // The cast holds because the factory creates this interface only for objects it has already
    // recognised as TQVKMCButton.
    TQVKMCButton *Button() const { return static_cast<TQVKMCButton *>(widget()); }
};

QAccessibleInterface *MCButtonAccessibleFactory(const QString &, QObject *Object)
{
    if (auto *button = dynamic_cast<TQVKMCButton *>(Object))
        return new TQVKMCButtonAccessible(button);
    // A null result tells Qt that this factory does not handle the object, so it goes on to the
    // other factories.
    return nullptr;
}

} // namespace

// ---------------------------------------------------------------------------
// TQVKMCButton

TQVKMCButton::TQVKMCButton(QWidget *Parent) : QAbstractButton(Parent)
{
    // The static's initialiser runs once, when the first button is constructed, so the factory is
    // not installed again for later buttons.
    static const bool accessible = [] {
        QAccessible::installFactory(MCButtonAccessibleFactory);
        return true;
    }();
    (void)accessible;
    setCheckable(true);
    setFocusPolicy(Qt::StrongFocus);
}

QSize TQVKMCButton::sizeHint() const { return {ButtonPanelWidth - 2, 15}; }

// A verdict face shows only on a disabled button, which is why ShowMarks disables before marking.
// Zero is a valid face, so the test is >= 0 and -1 means unmarked. With the single-choice faces, a
// free button paints 1, a checked or held one 4, and a disabled unmarked one 2.
int TQVKMCButton::Face() const
{
    if (!isEnabled())
        return MarkImage >= 0 ? MarkImage : DisabledImage;
    return isChecked() || isDown() ? DownImage : UpImage;
}

// Unlike the face, a valid mark colour applies whether or not the button is enabled, so it has to
// be reset when the marks are taken off.
QColor TQVKMCButton::CaptionInk() const
{
    if (MarkColor.isValid())
        return MarkColor;
    return palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText);
}

void TQVKMCButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.drawImage(0, 0, QVKResources().QVKImages.Picture(qvkimgChoiceMarks, Face()));
    p.setPen(CaptionInk());
    p.setFont(font());
    // The caption starts at x 16 to stay clear of the picture drawn at the left edge.
    p.drawText(QRect(16, 0, width() - 16, height()), Qt::AlignLeft | Qt::AlignTop, text());
    if (hasFocus()) {
        p.setPen(QPen(QColor(28, 65, 126), 1, Qt::DotLine));
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

void TQVKMCButton::keyPressEvent(QKeyEvent *Event)
{
    // The button sits in the button panel, which sits in the answer panel, hence the grandparent.
    // A button placed elsewhere has no control and falls back to plain QAbstractButton keys.
    auto *panel = dynamic_cast<TQVKMCAnswerPanel *>(parentWidget() ? parentWidget()->parentWidget() : nullptr);
    TQVKMCControl *control = panel ? panel->Control : nullptr;
    // Accepting the event without acting on it keeps the key from travelling on to the parent
    // widgets while the problem is busy.
    if (control && control->ProblemBusy()) {
        Event->accept();
        return;
    }
    switch (Event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // When HandleEnter declines, because there is no problem or some answer is still open, the
        // key goes on to the base class.
        if (control && control->HandleEnter())
            return;
        break;
    case Qt::Key_Up:
    case Qt::Key_Left:
        // The arrows are taken over here because QAbstractButton has its own arrow handling, which
        // does not know the display order or wrap around within the control.
        if (control) {
            control->MoveFocus(this, -1);
            return;
        }
        break;
    case Qt::Key_Down:
    case Qt::Key_Right:
        if (control) {
            control->MoveFocus(this, 1);
            return;
        }
        break;
    default:
        break;
    }
    QAbstractButton::keyPressEvent(Event);
}

// ---------------------------------------------------------------------------
// TQVKMCAnswerPanel

TQVKMCAnswerPanel::TQVKMCAnswerPanel(TQVKMCControl *AControl, int APosition)
    : QWidget(AControl), Control(AControl), Position(APosition), ButtonPanel(new QWidget(this)),
      Button(new TQVKMCButton(ButtonPanel)), View(new TRVView(this))
{
    ButtonPanel->resize(ButtonPanelWidth, ButtonPanelHeight);
    View->setFrameShape(QFrame::NoFrame);
    View->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    View->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    View->setFocusPolicy(Qt::NoFocus);
    View->SetVSmallStep(1);
    TRVDocument &doc = View->Document();
    // This margin lies inside the view, so it counts towards the document height that
    // PreferredHeight measures.
    doc.LeftMargin = doc.RightMargin = doc.TopMargin = doc.BottomMargin = 2;
    doc.VScrollVisible = false;
    QPalette white = View->palette();
    white.setColor(QPalette::Base, Qt::white);
    View->setPalette(white);
    TQVKMultChoice *m = Control->MultChoice;
    if (m && m->Problem)
        View->SetStyle(&m->ProblemHost()->GetViewStyle());
    // Panels made for a finished choice start out locked. Later changes of the lock go through
    // EnableButtons and ShowMarks.
    const bool enabled = !(m && m->Finished);
    ButtonPanel->setEnabled(enabled);
    Button->setEnabled(enabled);
    // clicked is used rather than toggled because setChecked does not emit it. Fill, ShowMarks and
    // ReleaseAll can therefore change buttons without being taken for an answer by the student.
    QObject::connect(Button, &QAbstractButton::clicked, Control, [this] { Control->ButtonClicked(Button); });
    SetButtonImages();
}

// The caption follows the display position, not the answer index, so shuffled choices still read
// A, B, C from the top. Position 2 gives "C." or "3."; any other distractor kind gives an empty
// caption.
QString TQVKMCAnswerPanel::ButtonCaption() const
{
    TQVKMultChoice *m = Control->MultChoice;
    switch (m ? m->Distractor : std::uint8_t(qvkdNone)) {
    case qvkdLetter:
        return QString(QChar(65 + Position)) + QLatin1Char('.');
    case qvkdNumber:
        return QString::number(Position + 1) + QLatin1Char('.');
    default:
        return {};
    }
}

void TQVKMCAnswerPanel::SetButtonImages()
{
    // The face numbers depend on the kind of choice, so they have to be set again if MultiAnswers
    // changes.
    if (Control->MultChoice && Control->MultChoice->MultiAnswers) {
        Button->UpImage = 7;
        Button->DownImage = 9;
        Button->DisabledImage = 8;
    } else {
        Button->UpImage = 1;
        Button->DownImage = 4;
        Button->DisabledImage = 2;
    }
    Button->update();
}

void TQVKMCAnswerPanel::ArrangeButton()
{
    const bool centre = Control->MultChoice && Control->MultChoice->DistAlignCenterLeft;
    const int buttonHeight = Button->sizeHint().height();
    // When centred, the button is placed in the panel's current height plus 5: a panel 41 high and
    // a button 15 high give (41 - 15) / 2 + 5 = 18. Otherwise it stays at 3, level with the first
    // text line.
    const int top = centre ? (ButtonPanel->height() - buttonHeight) / 2 + 5 : 3;
    Button->setGeometry(1, top, ButtonPanel->width() - 2, buttonHeight);
}

// Measures by really resizing and formatting the view, so the call changes the view's width. A
// Width of 0 skips that and measures the text as last formatted. With the button at the side, a
// Width of 200 leaves 170 for the text; with the button on top the text gets the full 200 and the
// button panel's height is added.
int TQVKMCAnswerPanel::PreferredHeight(int Width)
{
    const bool top = Control->MultChoice && Control->MultChoice->DistPosTop;
    if (Width != 0) {
        const int w = std::max(1, top ? Width : Width - ButtonPanel->width());
        if (View->width() != w)
            View->resize(w, std::max(1, View->height()));
        View->Format();
    }
    int h = View->DocumentHeight();
    // Content that cannot wrap into the text width, such as a wide picture, gets 20 pixels of
    // extra height.
    if (View->Layout().ContentWidth() > View->TextWidth())
        h += 20;
    if (top)
        h += ButtonPanel->height();
    return h;
}

void TQVKMCAnswerPanel::FitView()
{
    const bool top = Control->MultChoice && Control->MultChoice->DistPosTop;
    const QRect r = top ? QRect(0, ButtonPanel->height(), width(), height() - ButtonPanel->height())
                        : QRect(ButtonPanel->width(), 0, width() - ButtonPanel->width(), height());
    // Setting the geometry only on a real difference keeps Resized false when nothing moved.
    if (View->geometry() != r) {
        View->setGeometry(r);
        Resized = true;
    }
}

void TQVKMCAnswerPanel::resizeEvent(QResizeEvent *Event)
{
    QWidget::resizeEvent(Event);
    const bool top = Control->MultChoice && Control->MultChoice->DistPosTop;
    // The button panel must be sized first, since ArrangeButton and FitView both read its size. On
    // top it spans the width at its fixed height; at the side it keeps its fixed width and spans
    // the height.
    ButtonPanel->setGeometry(0, 0, top ? width() : ButtonPanelWidth, top ? ButtonPanelHeight : height());
    ArrangeButton();
    FitView();
}

// ---------------------------------------------------------------------------
// TQVKMCControl

TQVKMCControl::TQVKMCControl(TQVKMultChoice *AMultChoice, QWidget *Parent) : QWidget(Parent), MultChoice(AMultChoice)
{
    FillFixedSurface(this, Qt::white);
    setAccessibleName(QStringLiteral("Choices"));
    setAccessibleDescription(QStringLiteral("Choices"));
    // A placeholder size: the real one comes from Fill, which makes the panels and lays them out.
    resize(1, 1);
}

TQVKMCControl::~TQVKMCControl() = default;

void TQVKMCControl::SetPanelCount(int Count)
{
    // Removing from the end keeps a panel's Position equal to its index in m_Panels, which the
    // code relies on throughout.
    while (int(m_Panels.size()) > Count) {
        delete m_Panels.back();
        m_Panels.pop_back();
    }
    // Only newly made panels take their state from the choice; those that stay keep their tick and
    // press. Order must already cover Count entries, because the single-choice test below reads it
    // at the new position.
    while (int(m_Panels.size()) < Count) {
        auto *panel = new TQVKMCAnswerPanel(this, int(m_Panels.size()));
        m_Panels.push_back(panel);
        panel->show();
        TQVKMultChoice *m = MultChoice;
        // Selected is an answer index while PressedPosition is a display position. With Order {2,
        // 0, 1} and Selected 0, the panel at position 1 is the one checked.
        if (m && !m->MultiAnswers && m->Selected >= 0 && m->Selected < int(m->Order.size()) &&
            m->Order[size_t(panel->Position)] == m->Selected) {
            panel->Button->setChecked(true);
            PressedPosition = panel->Position;
        } else if (m && m->MultiAnswers && panel->Position < int(m->Order.size())) {
            const int i = m->Order[size_t(panel->Position)];
            if (i >= 0 && i < m->GetAnswerCount()) {
                panel->Tick = m->GetAnswer(i)->Chosen;
                panel->Button->setChecked(panel->Tick);
            }
        }
    }
}

void TQVKMCControl::Fill()
{
    if (!MultChoice)
        return;
    // Loading text could otherwise trigger a layout while some panels are still empty. The flag
    // must be cleared before Relayout, which returns at once while it is set.
    LayoutSuspended = true;
    // The order comes first because SetPanelCount reads it to restore ticks and the loop below
    // reads it to find each panel's answer.
    MultChoice->BuildOrder();
    SetPanelCount(MultChoice->GetAnswerCount());
    Columns = MultChoice->Columns;
    IQVKProblemHost *problem = ProblemOf(MultChoice);
    for (int p = 0; p < PanelCount(); ++p) {
        TQVKMCAnswerPanel *panel = m_Panels[size_t(p)];
        const int i = MultChoice->Order[size_t(p)];
        panel->View->Clear();
        if (problem && i >= 0 && i < MultChoice->GetAnswerCount()) {
            try {
                problem->LoadRichText(panel->View->Document(), panel->View, MultChoice->GetAnswer(i)->Content);
            } catch (const std::exception &) {
                // A choice whose text cannot be read shows empty; the others stay.
            }
        }
        panel->Button->setText(panel->ButtonCaption());
        // The button speaks for the choice: its label and the choice's text.
        panel->Button->setAccessibleName(
            (panel->ButtonCaption() + QLatin1Char(' ') + panel->View->PlainText().simplified()).trimmed());
    }
    LayoutSuspended = false;
    Relayout();
}

int TQVKMCControl::LayoutFor(int Width)
{
    const int count = PanelCount();
    // More columns than choices leave the extra columns empty in every row:
    // the choices share one row instead, so that an absurd count neither
    // overflows the row count nor shrinks each column to nothing.
    const int columns = std::clamp(Columns, 1, std::max(1, count));
    // Rounds up, so a partly filled last row counts: 5 choices in 2 columns give 5 / 2 + 1 = 3
    // rows. With no choices there are no rows and the result is the minimum height of 10.
    const int rows = count / columns + (count % columns != 0 ? 1 : 0);
    const int columnWidth = (Width - 1) / columns;
    // The last column absorbs the rounding. A Width of 300 in 2 columns gives 299 / 2 = 149 for
    // the first and 299 - 149 = 150 for the last.
    const int lastWidth = Width - 1 - columnWidth * (columns - 1);
    int y = 1;
    for (int r = 0; r < rows; ++r) {
        // A row takes two passes: the first measures its choices to find the tallest, the second
        // gives that height to the whole row. Placing while measuring would leave earlier cells
        // too short.
        int rowHeight = 0;
        for (int c = 0; c < columns; ++c) {
            const int p = r * columns + c;
            if (p >= count)
                break;
            const int w = c == columns - 1 ? lastWidth : columnWidth;
            rowHeight = std::max(rowHeight, std::max(m_Panels[size_t(p)]->PreferredHeight(w), 10));
        }
        for (int c = 0; c < columns; ++c) {
            const int p = r * columns + c;
            if (p >= count)
                break;
            const int w = c == columns - 1 ? lastWidth : columnWidth;
            m_Panels[size_t(p)]->setGeometry(columnWidth * c, y, w, rowHeight);
            // setGeometry sends no resize event when the size is unchanged, so the button is
            // arranged explicitly in case its alignment has changed.
            m_Panels[size_t(p)]->ArrangeButton();
        }
        y += rowHeight + 1;
    }
    // Remembered before the caller resizes the control, so that resizeEvent sees a width already
    // laid out and does not repeat the work.
    LastWidth = Width;
    return std::max(y, 10);
}

void TQVKMCControl::Relayout()
{
    if (LayoutSuspended)
        return;
    const int w = std::max(1, width());
    const int h = LayoutFor(w);
    if (size() != QSize(w, h))
        resize(w, h);
}

void TQVKMCControl::SetShareWidth(int Width)
{
    if (LayoutSuspended)
        return;
    // The layout is made for the new width before resizing, as the height depends on it. Rows of
    // 20, 30 and 10 give 1 + 21 + 31 + 11 = 64.
    const int h = LayoutFor(std::max(1, Width));
    if (size() != QSize(Width, h))
        resize(Width, h);
}

void TQVKMCControl::resizeEvent(QResizeEvent *Event)
{
    QWidget::resizeEvent(Event);
    // Reacts to width changes only. The resize below keeps the width, so the nested event finds it
    // equal to LastWidth and the recursion ends there.
    if (!LayoutSuspended && width() != LastWidth) {
        const int h = LayoutFor(width());
        if (h != height())
            resize(width(), h);
    }
}

void TQVKMCControl::ButtonClicked(TQVKMCButton *Button)
{
    int position = -1;
    for (int p = 0; p < PanelCount(); ++p)
        if (m_Panels[size_t(p)]->Button == Button)
            position = p;
    if (position < 0)
        return;
    if (MultChoice && MultChoice->MultiAnswers) {
        m_Panels[size_t(position)]->Tick = Button->isChecked();
    } else {
        // By the time clicked arrives the button has already toggled. Clicking the pressed button
        // again therefore releases it and leaves -1, meaning no choice is made.
        PressedPosition = Button->isChecked() ? position : -1;
        for (TQVKMCAnswerPanel *panel : m_Panels)
            if (panel->Button != Button)
                panel->Button->setChecked(false);
    }
    // Called last, so that a listener asking IsTicked or PressedButton already gets the new state.
    if (OnChange)
        OnChange();
}

void TQVKMCControl::MoveFocus(TQVKMCButton *From, int Step)
{
    const int count = PanelCount();
    if (count == 0)
        return;
    int at = 0;
    for (int p = 0; p < count; ++p)
        if (m_Panels[size_t(p)]->Button == From)
            at = p;
    for (int k = 1; k <= count; ++k) {
        // C++ remainders can be negative, hence the second addition: from position 0 of 4 with
        // Step -1, -1 % 4 is -1, plus 4 gives 3, the last button. Disabled buttons are passed
        // over, and if none is enabled the focus stays where it is.
        TQVKMCButton *next = m_Panels[size_t(((at + Step * k) % count + count) % count)]->Button;
        if (next->isEnabled()) {
            next->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

bool TQVKMCControl::HandleEnter()
{
    IQVKProblemHost *problem = ProblemOf(MultChoice);
    // A false result means the key was not used, and the callers then pass it on to their base
    // class.
    if (!problem || !problem->AllAnswered())
        return false;
    problem->RequestCheckAnswer(this);
    return true;
}

bool TQVKMCControl::ProblemBusy() const
{
    const IQVKProblemHost *problem = ProblemOf(MultChoice);
    return problem && problem->IsBusy();
}

void TQVKMCControl::keyPressEvent(QKeyEvent *Event)
{
    // This handles keys that reach the control itself, including those a button has left
    // unaccepted, with the same busy rule as the buttons.
    if (ProblemBusy()) {
        Event->accept();
        return;
    }
    if ((Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter) && HandleEnter())
        return;
    QWidget::keyPressEvent(Event);
}

void TQVKMCControl::EnableButtons()
{
    const bool multi = MultChoice && MultChoice->MultiAnswers;
    for (TQVKMCAnswerPanel *panel : m_Panels) {
        panel->ButtonPanel->setEnabled(true);
        panel->Button->setEnabled(true);
        panel->Button->MarkImage = -1;
        panel->Button->MarkColor = QColor();
        // The checked state may still be the one ShowMarks painted, so it is rebuilt from the
        // student's own input, which marking leaves untouched.
        panel->Button->setChecked(multi ? panel->Tick : panel->Position == PressedPosition);
        panel->Button->update();
    }
}

// Clears the buttons and the recorded input together, since EnableButtons would otherwise bring
// the old answer back. OnChange is not called, so a caller that needs the change reported must do
// that itself.
void TQVKMCControl::ReleaseAll()
{
    for (TQVKMCAnswerPanel *panel : m_Panels) {
        panel->Button->setChecked(false);
        panel->Tick = false;
    }
    PressedPosition = -1;
}

void TQVKMCControl::SetButtonImages()
{
    for (TQVKMCAnswerPanel *panel : m_Panels)
        panel->SetButtonImages();
}

// Meaningful for several answers, where clicks set Tick; a single choice is read through
// PressedButton. Position must be below the panel count, as the lookup throws std::out_of_range
// otherwise.
bool TQVKMCControl::IsTicked(int Position) const { return Panel(Position)->Tick; }

void TQVKMCControl::ShowMarks()
{
    if (!MultChoice)
        return;
    TQVKMultChoice *m = MultChoice;
    // A socratic problem does not give away a right answer the student missed: those choices stay
    // unmarked below.
    const bool socratic = m->Problem && m->ProblemHost()->GetProblemType() == qvkSocraticEx;
    m->BuildOrder();
    const int correct = m->GetAnswerCount() > 0 ? m->GetCorrectIndex() : -1;
    for (int p = 0; p < PanelCount(); ++p) {
        TQVKMCAnswerPanel *panel = m_Panels[size_t(p)];
        TQVKMCButton *b = panel->Button;
        // Disabling is what lets Face() show the mark. Old marks are cleared first, so a choice
        // without a verdict does not keep one from an earlier call.
        b->setEnabled(false);
        panel->ButtonPanel->setEnabled(false);
        b->MarkImage = -1;
        b->MarkColor = QColor();
        const int i = p < int(m->Order.size()) ? m->Order[size_t(p)] : -1;
        if (i < 0 || i >= m->GetAnswerCount())
            continue;
        bool pressed = false;
        // A marked face and the blue caption only where the verdict calls
        // for them; every other button keeps the face and the greyed caption
        // of a disabled button (for several answers that is the empty box: a
        // choice neither right nor ticked must never look ticked).
        if (!m->MultiAnswers) {
            // If answer 2 is right and the student chose 0, answer 2 gets face 6 in blue and
            // answer 0 gets face 0 with the grey caption. In a socratic problem only answer 0
            // would be marked.
            const bool isCorrect = i == correct;
            const bool isSelected = i == m->Selected;
            if (isCorrect && isSelected) {
                b->MarkImage = 3;
                b->MarkColor = MarkCaptionColor;
                pressed = true;
            } else if (isCorrect && !socratic) {
                b->MarkImage = 6;
                b->MarkColor = MarkCaptionColor;
                pressed = true;
            } else if (isSelected && !isCorrect) {
                b->MarkImage = 0;
                pressed = true;
            }
        } else {
            const bool isCorrect = m->GetAnswer(i)->Correct;
            const bool ticked = m->GetAnswer(i)->Chosen;
            if (isCorrect && ticked) {
                b->MarkImage = 12;
                b->MarkColor = MarkCaptionColor;
                pressed = true;
            } else if (isCorrect && !socratic) {
                // A right choice that was missed is marked but not pressed here, so it is not
                // reported as ticked; the single-choice case above does press it.
                b->MarkImage = 13;
                b->MarkColor = MarkCaptionColor;
            } else if (ticked && !isCorrect) {
                b->MarkImage = 11;
                pressed = true;
            }
        }
        // The face no longer depends on this while the button is disabled, but the accessible
        // state does, so a screen reader hears the outcome.
        b->setChecked(pressed);
        b->update();
    }
}

// Only the corner of Rect is used: the control is painted at the size it already has.
void TQVKMCControl::PrintTo(QPainter &Painter, const QRect &Rect)
{
    // The choices as the student sees them, with their buttons and marks:
    // every panel paints itself through the page's painter, so that the
    // choices' text stays text on paper.
    RVPaintWidget(Painter, *this, Rect.topLeft());
}

// ---------------------------------------------------------------------------
// The hover hint

bool TQVKMCControl::ShowHintForm()
{
    TQVKMultChoice *m = MultChoice;
    IQVKProblemHost *problem = ProblemOf(m);
    // The hint belongs to a finished wrong answer, so an open or correct one shows nothing.
    if (!m || (problem && problem->GetProblemType() == qvkSocraticEx) || !m->IsFinished() || m->IsCorrect())
        return false;
    if (m_HintForm && m_HintForm->isVisible())
        return false;
    if (!m_HintForm) {
        const int base = PanelCount() > 0 ? m_Panels.front()->View->width() : width();
        // The form has this control as parent and is also held by the unique_ptr. That is sound,
        // because the member is destroyed before QWidget deletes its children, and a deleted child
        // leaves its parent's list.
        m_HintForm = std::make_unique<TfrmMultChoiceHint>(this, base, m);
    }
    QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    // With no screen known, the huge area keeps the edge corrections in Placement from applying.
    const QRect area = screen ? screen->geometry() : QRect(0, 0, 1 << 16, 1 << 16);
    m_HintForm->move(m_HintForm->Placement(mapToGlobal(QPoint(0, 0)), height(), area));
    m_HintForm->show();
    // The timer is made once and reused. It polls the pointer ten times a second and runs only
    // while the form is up.
    if (!m_HintTimer) {
        m_HintTimer = new QTimer(this);
        m_HintTimer->setInterval(100);
        connect(m_HintTimer, &QTimer::timeout, this,
                [this] { CheckHintPointer(QApplication::widgetAt(QCursor::pos())); });
    }
    m_HintTimer->start();
    return true;
}

void TQVKMCControl::CheckHintPointer(QWidget *UnderPointer)
{
    // A null widget means the pointer is over none of the application's widgets, and that closes
    // the hint too.
    if (UnderPointer && (UnderPointer == this || isAncestorOf(UnderPointer)))
        return;
    // The form is destroyed rather than hidden, so the next hover builds a new one with the
    // current summary and width.
    m_HintForm.reset();
    if (m_HintTimer)
        m_HintTimer->stop();
}

void TQVKMCControl::enterEvent(QEnterEvent *Event)
{
    QWidget::enterEvent(Event);
    ShowHintForm();
}

// ---------------------------------------------------------------------------
// TQVKRichViewPanel

TQVKRichViewPanel::TQVKRichViewPanel(IQVKProblemHost *AProblem, QWidget *Parent)
    : QWidget(Parent), Problem(AProblem), View(new TRVView(this))
{
    View->setFrameShape(QFrame::NoFrame);
    View->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    View->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    View->setFocusPolicy(Qt::NoFocus);
    View->SetVSmallStep(1);
    View->Document().VScrollVisible = false;
    if (Problem)
        View->SetStyle(&Problem->GetViewStyle());
    setAccessibleName(QStringLiteral("Your answer"));
    resize(1, 1);
}

TQVKRichViewPanel::~TQVKRichViewPanel() = default;

void TQVKRichViewPanel::SetContent(const QString &Xml)
{
    View->Clear();
    // Content keeps the source text even if loading it fails.
    Content = Xml;
    if (Problem) {
        try {
            Problem->LoadRichText(View->Document(), View, Xml);
        } catch (const std::exception &) {
            // An unreadable summary shows nothing.
        }
    }
    setAccessibleDescription(View->PlainText().simplified());
    // Has no effect while AutoSize is off, which lets a caller set the text first and size the
    // panel later.
    AdjustSize();
}

int TQVKRichViewPanel::NaturalWidth()
{
    const QSize was = View->size();
    // At 4000 pixels ordinary text does not wrap, so the content width is its unwrapped width.
    // Content of 200 with margins of 2 on both sides gives 200 + 4 + 8 = 212.
    View->resize(4000, std::max(1, was.height()));
    View->Format();
    const TRVDocument &doc = View->Document();
    const int natural = View->Layout().ContentWidth() + doc.LeftMargin + doc.RightMargin + 8;
    // This restores the size but not the line breaks, so the view has to be formatted again before
    // its height is read, as AdjustSize does.
    View->resize(was);
    return natural;
}

void TQVKRichViewPanel::AdjustSize()
{
    if (!AutoSize)
        return;
    int w = width();
    if (!Wrap)
        w = NaturalWidth();
    // The width has to be set before formatting, because the line breaks and so the height follow
    // from it. The second setGeometry then applies the height found.
    View->setGeometry(0, 0, std::max(1, w), std::max(1, View->height()));
    View->Format();
    const int h = std::max(1, View->DocumentHeight());
    View->setGeometry(0, 0, std::max(1, w), h);
    resize(std::max(1, w), h);
}

void TQVKRichViewPanel::SetShareWidth(int Width)
{
    if (width() != Width) {
        resize(Width, height());
        View->setGeometry(0, 0, Width, std::max(1, height()));
    }
    // With Wrap on, the given width is kept and only the height follows the text; with Wrap off,
    // the natural width replaces it.
    AdjustSize();
}

// ---------------------------------------------------------------------------
// TfrmMultChoiceHint

TfrmMultChoiceHint::TfrmMultChoiceHint(QWidget *Owner, int MaxWidthBase, TQVKMultChoice *AMultChoice)
    : QWidget(Owner, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      lblStatic1(new QLabel(QStringLiteral("You answered:"), this)),
      Panel(new TQVKRichViewPanel(AMultChoice ? AMultChoice->ProblemHost() : nullptr, this)), MultChoice(AMultChoice),
      MaxPanelWidth(MaxWidthBase + 36)
{
    // The form appears without being activated, so the keyboard focus stays with the choice
    // buttons.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setMinimumWidth(100);
    QFont f(QStringLiteral("Liberation Serif"));
    f.setPixelSize(13);
    setFont(f);
    lblStatic1->move(7, 4);
    // Sized after the font is set, because LayoutHint places the summary below the label's height.
    lblStatic1->adjustSize();
    QPalette yellow = FixedSurfacePalette(QColor(255, 255, 187));
    yellow.setColor(QPalette::Base, QColor(255, 255, 187));
    setPalette(yellow);
    Panel->setPalette(yellow);
    Panel->View->setPalette(yellow);
    LayoutHint();
}

TfrmMultChoiceHint::~TfrmMultChoiceHint() = default;

void TfrmMultChoiceHint::LayoutHint()
{
    // The text is first tried on its natural width, so a short summary gets a narrow form. It
    // wraps only when wider than the limit: with a base of 300 the limit is 336, so a natural
    // width of 500 wraps at 336 and the form becomes 336 + 9 = 345 wide.
    Panel->Wrap = false;
    Panel->AutoSize = true;
    Panel->SetContent(MultChoice ? MultChoice->GetSummaryXml() : QString());
    if (Panel->width() > MaxPanelWidth) {
        Panel->Wrap = true;
        // With Wrap on, AdjustSize takes the panel's present width as given, so the limit must be
        // applied first.
        Panel->resize(MaxPanelWidth, Panel->height());
        Panel->AdjustSize();
    }
    Panel->move(5, lblStatic1->y() + lblStatic1->height() - 2);
    const int h = Panel->y() + Panel->height() + 2;
    const int w = std::max(minimumWidth(), Panel->width() + 9);
    resize(w, h);
    QPainterPath path;
    // The mask's corners are rounder by 2 pixels less than the painted ones, so that the outline
    // drawn in paintEvent is not cut off.
    path.addRoundedRect(QRectF(0, 0, w + 1, h + 1), Corner - 2, Corner - 2);
    setMask(QRegion(path.toFillPolygon().toPolygon()));
}

QPoint TfrmMultChoiceHint::Placement(const QPoint &ControlTopLeft, int ControlHeight, const QRect &Screen) const
{
    QPoint at = ControlTopLeft + QPoint(5, ControlHeight + 5);
    // QRect::bottom() is the last row inside, hence the + 1. On a screen 1080 high, a control at
    // 950 with height 100 puts a form of 60 at 1055, which ends at 1115. It moves up by 60 + 100 +
    // 5 to 890 and ends exactly at the control's top.
    if (at.y() + height() > Screen.bottom() + 1)
        at.ry() -= height() + ControlHeight + 5;
    if (at.x() + width() > Screen.right() + 1)
        at.setX(Screen.left() + Screen.width() - width());
    return at;
}

void TfrmMultChoiceHint::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::black);
    p.setBrush(QColor(255, 255, 187));
    // The half-pixel offset centres the one-pixel outline on whole pixels, which keeps its
    // straight edges sharp under antialiasing.
    p.drawRoundedRect(QRectF(0.5, 0.5, width() - 1, height() - 1), Corner, Corner);
}

// ---------------------------------------------------------------------------
// The multiple choice's controls

QObject *CreateMultChoiceControl(TQVKMultChoice &Choice, QObject *, const QString &, const QString &PropertyName)
{
    IQVKProblemHost *Problem = Choice.ProblemHost();
    if (PropertyName.isEmpty()) {
        // Finished has to be set before panels are made, since their constructor reads it to
        // decide whether the buttons start locked.
        if (Problem && Problem->InReviewMode())
            Choice.Finished = true;
        Choice.BuildOrder();
        if (Problem)
            Problem->AddAnswerPoints(Choice.GetPoints());
        auto *control = new TQVKMCControl(&Choice);
        IQVKProblemHost *problem = Problem;
        // The callback holds the host pointer, which must outlive the control. Changes are passed
        // on only once the host has objects.
        control->OnChange = [problem] {
            if (problem && problem->HasObjects())
                problem->AnswerChanged();
        };
        control->SetButtonImages();
        return control;
    }
    if (PropertyName.compare(QLatin1String("hint"), Qt::CaseInsensitive) == 0) {
        auto *panel = new TQVKRichViewPanel(Problem);
        // Sizing stays off until UpdateMultChoiceControl has supplied the summary.
        panel->AutoSize = false;
        panel->setEnabled(false);
        return panel;
    }
    auto *label = new TQVKEqLabel;
    // The name is stored on the label because the update is given just the control and needs it to
    // look up the text.
    label->setProperty("PropertyName", PropertyName);
    SetUpReferenceLabel(label, Problem, Choice.Name() + QLatin1Char('.') + PropertyName,
                        Problem ? Problem->FirstStyleFont() : TKVEqFont());
    return label;
}

void UpdateMultChoiceControl(TQVKMultChoice &Choice, QObject *, QObject *Control, int &)
{
    IQVKProblemHost *Problem = Choice.ProblemHost();
    if (auto *control = dynamic_cast<TQVKMCControl *>(Control)) {
        control->Fill();
        // Marks go on after Fill, which creates the panels and sets their contents. On screen
        // outside review mode, marking is left to callers of ShowMarks.
        if ((Problem && Problem->IsPrinting() && Choice.IsFinished()) || (Problem && Problem->InReviewMode()))
            control->ShowMarks();
        return;
    }
    if (auto *panel = dynamic_cast<TQVKRichViewPanel *>(Control)) {
        // Sizing is held off until both the text and Wrap are set; otherwise the summary could
        // first be measured at its unwrapped width.
        panel->AutoSize = false;
        panel->SetContent(Choice.GetSummaryXml());
        panel->Wrap = true;
        panel->AutoSize = true;
        panel->AdjustSize();
        return;
    }
    if (auto *label = dynamic_cast<TQVKEqLabel *>(Control)) {
        label->EqDocument()->SetInterpretFunctions(false);
        label->SetTextMode(true);
        const QString text = Choice.LabelText(label->property("PropertyName").toString());
        label->SetText(text);
        if (text.isEmpty()) {
            // Automatic sizing is turned off so that the label of an empty text keeps its zero
            // size and takes no room.
            label->SetAutoSize(false);
            label->resize(0, 0);
        } else {
            label->AutoSizeToText();
        }
    }
}

void UpdateMultChoiceControlItem(TQVKMultChoice &Choice, QObject *View, TQVKRVControlItemInfo *Item)
{
    if (!Item)
        return;
    QObject *control = Item->Control();
    // The full width is requested before the update, for the choice control and the summary panel
    // but not for labels.
    if (dynamic_cast<TQVKMCControl *>(control) || dynamic_cast<TQVKRichViewPanel *>(control))
        Item->PercentWidth = 100;
    int baseline = 0;
    UpdateMultChoiceControl(Choice, View, control, baseline);
    if (auto *panel = dynamic_cast<TQVKRichViewPanel *>(control)) {
        Item->VAlign = TRVVAlign::Baseline;
        Item->VShiftAbs = true;
        // Computed after the update, because only then does the panel have its final height: a
        // height of 40 with a Spacing of 1 gives -42.
        Item->VShift = -(panel->height() + 2 * Item->Spacing);
    }
}
