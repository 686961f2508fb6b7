/*
 * Runs a fill-in blank on a page: a closed box showing one choice, a list that drops over the
 * page, and plain labels that show the blank's answer or response. Keys, wheel and mouse end in
 * Accept, which turns the list's current row into SelectedIndex, shows it in the label and calls
 * OnChange, so that the page flows again. UpdateFillInControl pushes the blank's state the other
 * way without calling OnChange. List rows are offset by one from the choices, as row 0 is the
 * blank entry; each row carries its choice index. DroppedDown and ClosingGuard decide what an
 * event may do.
 */
#include "answers/controls/QVKFillInControls.h"

#include "answers/QVKFillIn.h"
#include "answers/controls/QVKInputFieldControls.h"
#include "equation/EqDocument.h"
#include "platform/paint/QtPaint.h"
#include "platform/richtext/RVView.h"
#include "platform/ui/FixedSurface.h"
#include "platform/ui/ReaderFocus.h"
#include "problem/IQVKProblemHost.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QEnterEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QWheelEvent>

namespace {

// The lowest byte of a TColor is red and the third is blue; higher bits are dropped. 0xFF8000
// gives red 0, green 128, blue 255.
QColor ToQColor(TColor C) { return QColor(int(C & 0xFF), int((C >> 8) & 0xFF), int((C >> 16) & 0xFF)); }

const QColor WrongMarkColor(191, 35, 36);

// The arrow of the closed box: a small triangle on the scroll-bar colour.
class TQVKFillinArrowButton : public QWidget
{
public:
    explicit TQVKFillinArrowButton(QWidget *Parent) : QWidget(Parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents); // a press opens the list through the box
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().color(QPalette::Button));
        p.setPen(palette().color(QPalette::Mid));
        p.drawRect(rect().adjusted(0, 0, -1, -1));
        // Centres a 10 by 6 cell. At 15 by 16 the cell starts at (2, 5), so the triangle runs from
        // (4, 7) to (10, 7) with its tip at (7, 10).
        const int x = (width() - 10) / 2, y = (height() - 6) / 2;
        p.setPen(Qt::NoPen);
        p.setBrush(palette().color(QPalette::ButtonText));
        p.drawPolygon(QPolygon({QPoint(x + 2, y + 2), QPoint(x + 8, y + 2), QPoint(x + 5, y + 5)}));
    }
};

// Measures and draws the list's entries through the control, so that an
// entry of equation text shows as the formula it is.
class TQVKFillInItemDelegate : public QStyledItemDelegate
{
public:
    // The control is borrowed, not owned. The delegate holds no entry data: row numbers go
    // straight to the control's EntrySize and PaintEntry, so the model's rows and the control's
    // entries must stay the same.
    TQVKFillInItemDelegate(TQVKFillInControl *AControl, QObject *Parent)
        : QStyledItemDelegate(Parent), Control(AControl)
    {}
    TQVKFillInControl *Control;

    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &Index) const override
    {
        const QSize content = Control->EntrySize(Index.row());
        // DropDown adds up these heights through sizeHintForRow to size the list, so a height that
        // differs from what PaintEntry draws would cut entries off.
        return QSize(content.width() + 2 * Inset(), std::max(1, content.height()));
    }

    void paint(QPainter *Painter, const QStyleOptionViewItem &Option, const QModelIndex &Index) const override
    {
        const bool selected = Option.state & QStyle::State_Selected;
        const QRect r = Option.rect;
        Painter->save();
        Painter->fillRect(r, Option.palette.color(selected ? QPalette::Highlight : QPalette::Base));
        const QColor ink = Option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
        const int width = Control->EntrySize(Index.row()).width();
        // Alignment 1 is right, 2 is centred, anything else left. QRect::right() is the last pixel
        // inside, hence the + 1: in a row from 0 to 99 with an inset of 4, an entry 40 wide starts
        // at 56 and ends before 96.
        int x = r.left() + Inset();
        if (Control->Alignment == 1)
            x = r.right() + 1 - Inset() - width;
        else if (Control->Alignment == 2)
            x = r.left() + (r.width() - width) / 2;
        Control->PaintEntry(*Painter, Index.row(), QPoint(x, r.top()), ink);
        Painter->restore();
    }

private:
    // One pixel less than the offset at which AdjustControlSize places the label in the closed
    // box.
    int Inset() const { return TQVKFillInControl::BevelWidth + TQVKFillInControl::BorderWidth + Control->Margin - 1; }
};

} // namespace

// ---------------------------------------------------------------------------
// TQVKFillInListBox

TQVKFillInListBox::TQVKFillInListBox(TQVKFillInControl *AControl) : QListWidget(AControl), Control(AControl)
{
    MakeDropDownOf(this, AControl);
    // A window of its own, dropped over the page: it inherits nothing and
    // would take the desktop's colours.
    setPalette(FixedSurfacePalette(Qt::white));
    // Without tracking, Qt emits itemEntered only while a button is held, and the selection would
    // not follow the pointer.
    setMouseTracking(true);
    setFrameShape(QFrame::Box);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The list is as tall as its entries: it never scrolls.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setAccessibleName(QStringLiteral("Choices for the blank"));
    // The entry under the pointer is the selected one.
    connect(this, &QListWidget::itemEntered, this, [this](QListWidgetItem *Item) { setCurrentItem(Item); });
    // setItemDelegate takes no ownership, so the list is made the delegate's parent and deletes
    // it.
    setItemDelegate(new TQVKFillInItemDelegate(AControl, this));
}

// Picks the entry under the pointer. It must be current before CloseUp(true), because Accept reads
// the current row. A release over no entry leaves the list open.
void TQVKFillInListBox::mouseReleaseEvent(QMouseEvent *Event)
{
    QListWidget::mouseReleaseEvent(Event);
    if (QListWidgetItem *item = itemAt(Event->position().toPoint())) {
        setCurrentItem(item);
        Control->CloseUp(true);
    }
}

// ---------------------------------------------------------------------------
// TQVKFillInControl

namespace {

// A blank as a screen reader meets it: a combo box whose value is the
// choice it shows and whose one child is its list of choices; Press or
// Show Menu drops the list down as F4 does.
class TQVKFillInAccessible : public QAccessibleWidget
{
public:
    explicit TQVKFillInAccessible(TQVKFillInControl *Control) : QAccessibleWidget(Control, QAccessible::ComboBox) {}

    QString text(QAccessible::Text Kind) const override
    {
        if (Kind == QAccessible::Value)
            return Control()->ShownText().trimmed();
        return QAccessibleWidget::text(Kind);
    }
    // Adds the open or closed state read from DroppedDown; exactly one of expanded and collapsed
    // is set.
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.expandable = true;
        s.expanded = Control()->DroppedDown;
        s.collapsed = !Control()->DroppedDown;
        return s;
    }
    int childCount() const override { return 1; }
    QAccessibleInterface *child(int Index) const override
    {
        return Index == 0 ? QAccessible::queryAccessibleInterface(Control()->List) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *Child) const override
    {
        return Child && Child->object() == Control()->List ? 0 : -1;
    }
    QStringList actionNames() const override { return {showMenuAction(), pressAction()}; }
    void doAction(const QString &Action) override
    {
        // Acts on a closed list only, since DropDown on an open one would close it. It calls
        // DropDown without asking whether the blank is finished.
        if ((Action == showMenuAction() || Action == pressAction()) && !Control()->DroppedDown)
            Control()->DropDown();
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    TQVKFillInControl *Control() const { return static_cast<TQVKFillInControl *>(widget()); }
};

// Returning null for other objects lets Qt go on to its other factories and its own interfaces.
QAccessibleInterface *FillInAccessibleFactory(const QString &, QObject *Object)
{
    if (auto *control = dynamic_cast<TQVKFillInControl *>(Object))
        return new TQVKFillInAccessible(control);
    return nullptr;
}

} // namespace

// Builds an empty, unselected blank in plain-text mode. The list and label must exist before
// SetEntries and SetSelectedIndex run, as both write to them. CreateFillInControl sets the font
// later and measures again.
TQVKFillInControl::TQVKFillInControl(TQVKFillIn *AFillIn, QWidget *Parent)
    : QWidget(Parent), FillIn(AFillIn), List(new TQVKFillInListBox(this)), Label(new TQVKEqLabelField(QString(), this)),
      ArrowButton(new TQVKFillinArrowButton(this))
{
    // Before anything can ask for the blank's interface: Qt keeps the
    // first one made for an object.
    static const bool installed = [] {
        QAccessible::installFactory(FillInAccessibleFactory);
        return true;
    }();
    (void)installed;
    setFocusPolicy(Qt::StrongFocus);
    Label->SetIncludeLeading(true);
    Label->SetTransparent(false);
    // Disabled and transparent to the mouse, the label lets a press on the text reach the box,
    // whose mousePressEvent opens the list.
    Label->setEnabled(false);
    Label->setAttribute(Qt::WA_TransparentForMouseEvents);
    Label->SetTextMode(true);
    Label->SetAutoSize(false);
    ArrowButton->resize(15, 16);
    // Even without choices this adds the blank entry, so row 0 exists from the start.
    SetEntries({}, {});
    SetSelectedIndex(-1);
    Label->SetText(Placeholder);
    UpdateAccessibleName();
}

// The list and its delegate call back into the control, so the list goes while the control's
// members still exist. Left to the base class as a child, it would outlive them.
TQVKFillInControl::~TQVKFillInControl() { delete List; }

// A control without a blank counts as unfinished.
bool TQVKFillInControl::Finished() const { return FillIn && FillIn->IsFinished(); }

// Rebuilds the rows: the blank entry at row 0, then Texts[k] at row k + 1 with its choice index.
// With indexes {2, 0, 1}, row 1 stands for choice 2. A missing index becomes -1. SelectedIndex and
// the label are left alone, so the caller must bring them into line.
void TQVKFillInControl::SetEntries(const QStringList &Texts, const QList<int> &ChoiceIndexes)
{
    // A closed list marks its entry by the selection alone.
    const QList<QListWidgetItem *> selected = List->selectedItems();
    // Read before clear(), which drops both the current row and the selection.
    const int current = List->currentRow() >= 0 ? List->currentRow() : selected.isEmpty() ? -1 : List->row(selected.first());
    List->clear();
    auto *blank = new QListWidgetItem(QStringLiteral(" "), List);
    blank->setData(Qt::UserRole, -1);
    NameBlankEntry(blank);
    for (qsizetype k = 0; k < Texts.size(); ++k) {
        auto *item = new QListWidgetItem(Texts[k], List);
        item->setData(Qt::UserRole, ChoiceIndexes.value(k, -1));
    }
    // The row is restored by number, not by text; if the new list is too short for it, nothing is
    // current.
    if (current >= 0 && current < List->count())
        List->setCurrentRow(current);
    if (!DroppedDown)
        ForgetReaderCurrent(List);
}

int TQVKFillInControl::EntryCount() const { return List->count(); }

// A row out of range gives an empty text, as item() returns null for it.
QString TQVKFillInControl::EntryText(int Entry) const
{
    QListWidgetItem *item = List->item(Entry);
    return item ? item->text() : QString();
}

bool TQVKFillInControl::HasSelection() const { return SelectedIndex >= 0; }

// Turns the selected row into the blank's own choice index; -1 when nothing is selected.
int TQVKFillInControl::SelectedChoice() const { return SelectedIndex < 0 ? -1 : EntryChoice(SelectedIndex); }

void TQVKFillInControl::ShowText(const QString &Text) { SetText(Text); }

void TQVKFillInControl::ClearSelection() { SetSelectedIndex(-1); }

int TQVKFillInControl::EntryChoice(int Entry) const
{
    QListWidgetItem *item = List->item(Entry);
    return item ? item->data(Qt::UserRole).toInt() : -1;
}

QString TQVKFillInControl::ShownText() const { return Label->GetText(); }

void TQVKFillInControl::UpdateAccessibleName()
{
    // The page names the blank by the words before it (NameAnswerControls),
    // so that two blanks of one sentence can be told apart; the choice it
    // shows is its description, announced as it changes.
    if (accessibleName().isEmpty())
        setAccessibleName(QStringLiteral("Blank"));
    const QString choice = ShownText().trimmed();
    // An unchanged choice says nothing to the reader. CloseUp relies on this: it compares the
    // description before and after to learn whether the choice was already announced.
    if (choice == accessibleDescription())
        return;
    setAccessibleDescription(choice);
    // A reader says nothing of a changed description: the blank that has
    // the keys is met anew with its choice.
    SayFocusAnew(this);
}

// Shows Text whether or not the list holds it. With no matching entry SelectedIndex becomes -1
// while the label still shows Text. OnChange is not called, as this is how the blank's stored
// answer reaches the control.
void TQVKFillInControl::SetText(const QString &Text)
{
    if (Label->GetText() == Text)
        return;
    try {
        Label->SetText(Text);
    } catch (const std::exception &) {
        // The label shows its error text.
    }
    // The first match wins when entries repeat: among " ", "A", "B", "A" the text "A" selects row
    // 1.
    int found = -1;
    for (int e = 0; e < EntryCount() && found < 0; ++e)
        if (EntryText(e) == Text)
            found = e;
    SelectedIndex = found;
    List->setCurrentRow(found);
    if (!DroppedDown)
        ForgetReaderCurrent(List);
    ArrowButton->setVisible(Label->GetText().trimmed().isEmpty() || Label->EqError());
    AdjustControlSize();
    UpdateAccessibleName();
    update();
}

// Selects a row and shows its text, or the placeholder for a negative index. It neither moves the
// list's current row nor calls OnChange; Accept sees to both where they are needed.
void TQVKFillInControl::SetSelectedIndex(int I)
{
    // The same index is normally no work. The exception is -1 while the label shows something
    // other than the placeholder, as after SetText with a text that matched no entry: then the
    // placeholder must be put back.
    if (I == SelectedIndex && !(I < 0 && Label->GetText() != Placeholder))
        return;
    SelectedIndex = I;
    if (I < 0) {
        try {
            Label->SetText(Placeholder);
        } catch (const std::exception &) {
        }
        ArrowButton->setVisible(true);
    } else {
        try {
            Label->SetText(EntryText(I));
        } catch (const std::exception &) {
        }
        // A shown entry covers the arrow; an empty one or one that failed
        // to parse (the label shows its error text) does not.
        ArrowButton->setVisible(Label->GetText().isEmpty() && !Label->EqError());
    }
    AdjustControlSize();
    UpdateAccessibleName();
    update();
}

void TQVKFillInControl::SetMargin(int Value)
{
    Margin = Value;
    AdjustControlSize();
}

// 1 is right, 2 centre, anything else left. Only the items now in the list are marked, so it has
// to be called again after SetEntries has replaced them.
void TQVKFillInControl::SetAlignment(int Value)
{
    Alignment = Value;
    Label->SetAlignment(Value == 1 ? taRightJustify : Value == 2 ? taCenter : taLeftJustify);
    for (int e = 0; e < EntryCount(); ++e)
        List->item(e)->setTextAlignment(Value == 1 ? Qt::AlignRight : Value == 2 ? Qt::AlignHCenter : Qt::AlignLeft);
}

// Changes how entries are measured and drawn but resizes nothing; a later AdjustControlSize, such
// as the one in SetMargin, has to follow.
void TQVKFillInControl::SetUseFormulas(bool Value)
{
    UseFormulas = Value;
    Label->SetTextMode(!Value);
}

void TQVKFillInControl::SetInterpretFunctions(bool Value)
{
    InterpretFunctions = Value;
    Label->EqDocument()->SetInterpretFunctions(Value);
    // The document may not exist yet; ItemDocument then takes the setting from the field when it
    // makes it.
    if (m_ItemDocument)
        m_ItemDocument->SetInterpretFunctions(Value);
}

// One document, made on first use, serves every entry in turn. Each call puts back the label's
// font where it differs, which undoes the ink PaintEntry set for the previous entry.
TKVEqDocument *TQVKFillInControl::ItemDocument()
{
    if (!m_ItemDocument) {
        m_ItemDocument = std::make_unique<TKVEqDocument>();
        m_ItemDocument->Measurer = QtEqMeasurer();
        m_ItemDocument->SetColorTokens(false);
        m_ItemDocument->SetInterpretFunctions(InterpretFunctions);
    }
    if (!(m_ItemDocument->GetFont() == Label->EqFont()))
        m_ItemDocument->SetFont(Label->EqFont());
    return m_ItemDocument.get();
}

// Replaces what the shared document held, so a caller must finish with one entry before loading
// the next. Returns false when the text or its layout throws; the callers then use the label's
// error text instead.
bool TQVKFillInControl::LoadEntry(int Entry)
{
    TKVEqDocument *doc = ItemDocument();
    if (IQVKProblemHost *problem = FillIn ? FillIn->ProblemHost() : nullptr) {
        doc->SIComma = problem->SICommaFormatting();
        doc->SICommaChar = problem->GetSICommaChar();
        doc->SICommaDecimal = problem->SICommaDecimal();
    }
    try {
        doc->SetText(EntryText(Entry));
        doc->EnsureLayout();
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

// Measures what PaintEntry will draw: a space for a blank entry, the text's extent in plain mode,
// the error text for a formula that does not load, else the formula's layout.
QSize TQVKFillInControl::EntrySize(int Entry)
{
    const QString text = EntryText(Entry);
    const QFontMetrics fm(List->font());
    const auto extent = [&fm](const QString &S) { return QSize(fm.horizontalAdvance(S), fm.height()); };
    // The blank entry keeps a line's height whatever the mode.
    if (text.trimmed().isEmpty())
        return extent(QStringLiteral(" "));
    if (!UseFormulas)
        return extent(text);
    if (!LoadEntry(Entry))
        return extent(Label->ErrorText);
    TKVEqDocument *doc = ItemDocument();
    // The leading is added because PaintEntry starts the formula that much lower: a layout 20 high
    // with a leading of 3 needs 23.
    return QSize(doc->GetWidth(), doc->GetHeight() + doc->GetTextMetrics().InternalLeading);
}

void TQVKFillInControl::PaintEntry(QPainter &Painter, int Entry, const QPoint &At, const QColor &Ink)
{
    const QString text = EntryText(Entry);
    if (UseFormulas && !text.trimmed().isEmpty() && LoadEntry(Entry)) {
        TKVEqDocument *doc = ItemDocument();
        // The entry's ink: a selected entry shows in the highlight colour.
        TKVEqFont font = Label->EqFont();
        font.Color = Ink;
        if (!(doc->GetFont() == font))
            doc->SetFont(font);
        doc->EnsureLayout();
        TKVEqQtCanvas canvas(&Painter);
        canvas.Brush.Style = TKVEqBrushStyle::Clear;
        canvas.Pen.Color = Ink;
        const QPoint origin = At + QPoint(0, doc->GetTextMetrics().InternalLeading);
        canvas.MoveOrigin(origin.x(), origin.y());
        doc->SetPosition(0, 0);
        doc->Draw(canvas);
        // Moves the origin back by the same amount, so the shift for this entry does not carry
        // over.
        canvas.MoveOrigin(-origin.x(), -origin.y());
        return;
    }
    // A formula entry that is not blank gets here only when LoadEntry failed, so it is drawn as
    // the error text that EntrySize measured.
    const QString shown = text.isEmpty()                             ? QStringLiteral(" ")
                          : UseFormulas && !text.trimmed().isEmpty() ? Label->ErrorText
                                                                     : text;
    Painter.setPen(Ink);
    Painter.setFont(List->font());
    Painter.drawText(QRect(At, QSize(std::max(1, List->viewport()->width()), QFontMetrics(List->font()).height())),
                     Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, shown);
}

// The width fits the widest entry, so the box keeps its width whichever choice is shown; the
// height follows the shown text. With a bevel of 1, a border of 2, a margin of 2, a placeholder 30
// wide and entries up to 55, it is 55 + 4 + 16 + 6 = 81, which leaves the label exactly 55.
void TQVKFillInControl::AdjustControlSize()
{
    const QFontMetrics fm(List->font());
    int w = std::max(fm.horizontalAdvance(Placeholder), 15);
    for (int e = 0; e < EntryCount(); ++e)
        w = std::max(w, 2 * Margin + EntrySize(e).width());
    // The arrow never covers the text of an entry.
    w += 16;
    int h = Label->GetContentSize().height();
    const int frame = 2 * (BevelWidth + BorderWidth);
    w += frame;
    h += frame;
    if (size() != QSize(w, h))
        resize(w, h);
    // Placed even when the size did not change, since a new margin moves the label within the box.
    Label->setGeometry(BevelWidth + BorderWidth + Margin, BevelWidth + BorderWidth,
                       std::max(1, w - frame - 2 * Margin - 16), std::max(1, h - frame));
}

void TQVKFillInControl::resizeEvent(QResizeEvent *Event)
{
    QWidget::resizeEvent(Event);
    // Leaves one pixel free at the top, right and bottom, so the button does not cover the frame.
    ArrowButton->setGeometry(width() - 16, 1, 15, std::max(1, height() - 2));
}

bool TQVKFillInControl::GetBaselineDescent(int &Descent) const
{
    try {
        // The label ends a bevel and a border above the control's bottom edge, so both are added
        // to the text's own descent.
        Descent = Label->Descent() + BevelWidth + BorderWidth;
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

// Opens below the box, overlapping it by 2 pixels, or above it when the screen ends too soon. On a
// screen 768 high, a box 24 high at y 700 with a list of 100 would reach 822, so the list moves
// from 722 to 600 and ends at the box's top.
QPoint TQVKFillInControl::ListPlacement(const QPoint &TopLeft, const QRect &Screen) const
{
    QPoint at = TopLeft + QPoint(0, height() - 2);
    if (at.y() + List->height() > Screen.bottom() + 1)
        at.ry() -= height() + List->height() - 2;
    return at;
}

// Opens the list, or closes it without accepting if it is open. After CloseUp the guard makes this
// do nothing until a key, the end of a mouse press, a loss of focus or the pointer's entry clears
// it.
void TQVKFillInControl::DropDown()
{
    if (ClosingGuard)
        return;
    if (DroppedDown) {
        CloseUp(false);
        return;
    }
    // Taking the focus first makes another blank that had it close its own list in focusOutEvent.
    setFocus(Qt::OtherFocusReason);
    DroppedDown = true;
    int h = 2 * List->frameWidth();
    for (int e = 0; e < EntryCount(); ++e)
        h += std::max(1, List->sizeHintForRow(e));
    if (h < 5)
        h = QFontMetrics(List->font()).height() + 2;
    List->resize(width(), h);
    QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->geometry() : QRect(0, 0, 1 << 16, 1 << 16);
    List->move(ListPlacement(mapToGlobal(QPoint(0, 0)), area));
    // Looks for the shown text rather than using SelectedIndex. If no entry has it, no row is
    // current, and accepting then changes nothing.
    int found = -1;
    for (int e = 0; e < EntryCount() && found < 0; ++e)
        if (EntryText(e) == ShownText())
            found = e;
    List->setCurrentRow(found);
    List->show();
}

// Closes the list, taking its current row only if AcceptIt is true. It does nothing on a closed
// list, so focusOutEvent can call it freely. DroppedDown is cleared before the focus moves and the
// list hides, so a nested call from those steps returns at once.
void TQVKFillInControl::CloseUp(bool AcceptIt)
{
    if (!DroppedDown)
        return;
    ClosingGuard = true;
    DroppedDown = false;
    setFocus(Qt::OtherFocusReason);
    const QString shown = accessibleDescription();
    if (AcceptIt)
        Accept();
    List->hide();
    ForgetReaderCurrent(List);
    // The keys are back on the blank from its list: a reader that followed
    // them there hears the blank again (a new choice has been said so).
    if (accessibleDescription() == shown)
        SayFocusAnew(this);
}

// Makes the list's current row the answer; row 0, the blank entry, becomes no selection.
void TQVKFillInControl::Accept()
{
    const int row = List->currentRow();
    // An open list with nothing selected changes nothing.
    if (row < 0)
        return;
    if (row == 0) {
        List->setCurrentRow(-1);
        SetSelectedIndex(-1);
    } else {
        SetSelectedIndex(row);
    }
    // Called last, when label and size are settled, because the handler lays out the page around
    // the new size. It also runs when the same entry is picked again.
    if (OnChange)
        OnChange();
}

// Moves the current row without accepting it, stopping at both ends: with 4 entries, a step of 1
// from row 3 stays at 3, and from no selection goes to row 1.
void TQVKFillInControl::MoveListSelection(int Step)
{
    const int count = EntryCount();
    if (count == 0)
        return;
    // No selection stands where the blank entry is.
    const int row = std::max(List->currentRow(), 0) + Step;
    List->setCurrentRow(std::clamp(row, 0, count - 1));
}

// On an open list this only moves the highlight; on a closed one it changes the answer at once.
void TQVKFillInControl::SelectNext()
{
    // A list closed without accepting may have been left on another row, so the step starts from
    // the real selection.
    if (!DroppedDown)
        List->setCurrentRow(std::max(SelectedIndex, 0));
    MoveListSelection(1);
    // At the last entry the row does not move, so nothing is accepted and OnChange stays quiet.
    if (!DroppedDown && List->currentRow() != std::max(SelectedIndex, 0))
        Accept();
    if (!DroppedDown)
        ForgetReaderCurrent(List);
}

void TQVKFillInControl::SelectPrevious()
{
    if (!DroppedDown)
        List->setCurrentRow(std::max(SelectedIndex, 0));
    MoveListSelection(-1);
    // Stepping up from row 1 reaches the blank entry and clears the answer; with nothing selected
    // the row stays at 0 and nothing happens.
    if (!DroppedDown && List->currentRow() != std::max(SelectedIndex, 0))
        Accept();
    if (!DroppedDown)
        ForgetReaderCurrent(List);
}

void TQVKFillInControl::keyPressEvent(QKeyEvent *Event)
{
    // While a check runs no key may change the answer being checked.
    if (FillIn && FillIn->Problem && FillIn->ProblemHost()->IsBusy()) {
        Event->accept();
        return;
    }
    // A key is a fresh action, so a list that has just closed may open again.
    ClosingGuard = false;
    const int key = Event->key();
    const bool alt = Event->modifiers() & Qt::AltModifier;
    // Tested before the open list's own keys, where a plain Down would only move the highlight. A
    // finished blank can still close a list that is open.
    if (key == Qt::Key_Down && alt) {
        if (!Finished() || DroppedDown)
            DropDown();
        return;
    }
    if (DroppedDown) {
        switch (key) {
        case Qt::Key_Escape:
        case Qt::Key_Cancel:
            CloseUp(false);
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            CloseUp(true);
            return;
        case Qt::Key_Up:
            MoveListSelection(-1);
            return;
        case Qt::Key_Down:
            MoveListSelection(1);
            return;
        case Qt::Key_F4:
            CloseUp(false);
            return;
        default:
            // The list takes the rest: a typed letter selects the next
            // entry that starts with it, Home and End the first and last.
            // A key it has no use for stops here too, or the page under the
            // open list would act on it.
            QCoreApplication::sendEvent(List, Event);
            Event->accept();
            return;
        }
    }
    // Keys of the closed box. On a finished blank the arrows and F4 do nothing, but they stop here
    // and are not passed on to the page.
    switch (key) {
    case Qt::Key_Up:
        if (!Finished())
            SelectPrevious();
        return;
    case Qt::Key_Down:
        if (!Finished())
            SelectNext();
        return;
    case Qt::Key_F4:
        if (!Finished())
            DropDown();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        IQVKProblemHost *problem = FillIn ? FillIn->ProblemHost() : nullptr;
        // Return asks for the check once the whole problem is answered; until then it moves on to
        // the next answer control.
        if (problem && problem->AllAnswered())
            problem->RequestCheckAnswer(this);
        else
            FocusNextAnswerControl();
        return;
    }
    default:
        break;
    }
    QWidget::keyPressEvent(Event);
}

void TQVKFillInControl::mousePressEvent(QMouseEvent *Event)
{
    QWidget::mousePressEvent(Event);
    if (DroppedDown)
        CloseUp(false);
    else if (!Finished())
        DropDown();
    // CloseUp has just set the guard; clearing it lets the next press open the list again.
    ClosingGuard = false;
}

void TQVKFillInControl::wheelEvent(QWheelEvent *Event)
{
    // On a finished blank, or for a purely sideways turn, the base class ignores the event, so it
    // goes on to the parent and the page can scroll.
    if (Finished() || Event->angleDelta().y() == 0) {
        QWidget::wheelEvent(Event);
        return;
    }
    if (Event->angleDelta().y() < 0)
        SelectNext();
    else
        SelectPrevious();
    Event->accept();
}

void TQVKFillInControl::focusOutEvent(QFocusEvent *Event)
{
    QWidget::focusOutEvent(Event);
    // Leaving the blank drops a highlighted but unaccepted entry.
    CloseUp(false);
    ClosingGuard = false;
}

// Shows the student's own choice under a blank that is finished and wrong; a qvkSocraticEx problem
// shows no such hint.
void TQVKFillInControl::enterEvent(QEnterEvent *Event)
{
    QWidget::enterEvent(Event);
    ClosingGuard = false;
    IQVKProblemHost *problem = FillIn ? FillIn->ProblemHost() : nullptr;
    if (!FillIn || !FillIn->IsFinished() || FillIn->IsCorrect()
        || (problem && problem->GetProblemType() == qvkSocraticEx))
        return;
    QString text = FillIn->ChoiceText(FillIn->ChosenIndex);
    // In plain-text mode each hyphen goes to the hint as an entity, so "x-1" becomes "x&hyphen;1";
    // formula text passes unchanged.
    if (!FillIn->UseFormulas)
        text.replace(QLatin1Char('-'), QStringLiteral("&hyphen;"));
    TfrmResponseHint *hint = ResponseHint(*FillIn);
    hint->SetResponse(text);
    hint->move(mapToGlobal(QPoint(5, height() + 5)));
    hint->show();
}

void TQVKFillInControl::leaveEvent(QEvent *Event)
{
    QWidget::leaveEvent(Event);
    // Asks for an existing hint only, so that leaving a blank does not create a window.
    if (FillIn)
        if (TfrmResponseHint *hint = ExistingResponseHint(*FillIn))
            hint->hide();
}

void TQVKFillInControl::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Color);
    // A lowered bevel of 1 in the frame colour round a border of 2 in the
    // control's colour.
    p.setPen(FrameColor.isValid() ? FrameColor : Color);
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    if (hasFocus()) {
        p.setPen(QPen(QColor(28, 65, 126), 1, Qt::DotLine));
        p.drawRect(rect().adjusted(1, 1, -2, -2));
    }
    if (FillIn && FillIn->IsFinished() && !FillIn->IsCorrect()) {
        const int w = width();
        p.setPen(WrongMarkColor);
        p.setBrush(WrongMarkColor);
        // Marks a wrong answer in the top right corner: in a box 100 wide the corners are (98, 1),
        // (94, 1) and (98, 5).
        p.drawPolygon(QPolygon({QPoint(w - 2, 1), QPoint(w - 6, 1), QPoint(w - 2, 5)}));
    }
}

void TQVKFillInControl::FocusNextAnswerControl()
{
    IQVKProblemHost *problem = FillIn ? FillIn->ProblemHost() : nullptr;
    if (!problem)
        return;
    // The next answer control of the page after this one, from the first
    // again at the end, as the input field's editor moves on.
    QList<QWidget *> controls;
    // Stays -1 if this control is not among the placed ones, and (-1 + 1) then leads to the first.
    // With three controls, the last one (2) wraps round to 0.
    qsizetype at = -1;
    for (TQVKControlInfo *info : problem->PlacedAnswerControls())
        if (auto *w = qobject_cast<QWidget *>(info->Control.data())) {
            if (w == this)
                at = controls.size();
            controls.append(w);
        }
    // With a single control there is nowhere to go, and the focus stays.
    if (controls.size() > 1)
        controls[(at + 1) % controls.size()]->setFocus(Qt::TabFocusReason);
}

// ---------------------------------------------------------------------------
// The fill-in's controls

TfrmResponseHint *ResponseHint(TQVKFillIn &FillIn)
{
    // Made on the first request and then owned by the blank, which hands out the same window
    // afterwards.
    if (!FillIn.HintWindow()) {
        auto hint = std::make_unique<TfrmResponseHint>();
        hint->SetInterpretFunctions(false);
        FillIn.SetHintWindow(std::move(hint));
    }
    return ExistingResponseHint(FillIn);
}

TfrmResponseHint *ExistingResponseHint(const TQVKFillIn &FillIn)
{
    // Null until ResponseHint has made the window. The cast is valid only while SetHintWindow is
    // given nothing but a TfrmResponseHint.
    return static_cast<TfrmResponseHint *>(FillIn.HintWindow());
}

// A property name asks for a read-only reference label, such as the blank's name followed by
// ".output"; an empty one asks for the control the student answers in. Only the latter adds the
// blank's points to the problem. The result has no parent yet, so the caller must place it.
QObject *CreateFillInControl(TQVKFillIn &FillIn, QObject *, const QString &, const QString &PropertyName)
{
    IQVKProblemHost *Problem = FillIn.ProblemHost();
    const TKVEqFont font = Problem ? Problem->FirstStyleFont() : TKVEqFont();
    if (!PropertyName.isEmpty()) {
        auto *label = new TQVKEqLabelField(PropertyName);
        label->SetIncludeLeading(true);
        SetUpReferenceLabel(label, Problem, FillIn.Name() + QLatin1Char('.') + PropertyName, font);
        return label;
    }
    if (Problem)
        Problem->AddAnswerPoints(FillIn.GetPoints());
    auto *control = new TQVKFillInControl(&FillIn);
    IQVKProblemHost *problem = Problem;
    // The handler keeps plain pointers: the problem must outlive the control. The answer is
    // reported first, then the nearest page view above the control is formatted, then the page
    // laid out. A control that stands in no view stops after the report.
    control->OnChange = [problem, control] {
        if (problem && problem->HasObjects())
            problem->AnswerChanged();
        // The new entry may be wider or taller: the text around the blank
        // flows again and the page follows.
        TRVView *view = nullptr;
        for (QWidget *w = control->parentWidget(); w && !view; w = w->parentWidget())
            view = qobject_cast<TRVView *>(w);
        if (view) {
            view->Format();
            if (problem)
                problem->Relayout();
        }
    };
    control->Label->SetEqFont(font);
    // The list writes its entries in the font the label shows them in.
    control->List->setFont(EqQtFont(font));
    // The constructor measured with the default font, so the size is taken again now that label
    // and list have theirs.
    control->AdjustControlSize();
    return control;
}

// Brings a control or reference label up to date with the blank's state. For the control, mode and
// entries come first, then the shown answer, then the margin and colours, as each step measures
// with what the earlier ones set.
void UpdateFillInControl(TQVKFillIn &FillIn, QObject *, QObject *Control, int &)
{
    IQVKProblemHost *Problem = FillIn.ProblemHost();
    const bool Finished = FillIn.Finished;
    if (auto *control = dynamic_cast<TQVKFillInControl *>(Control)) {
        // Has to run before Order is read below, since the rows follow it: an Order of {2, 0, 1}
        // puts choice 2 in row 1.
        FillIn.BuildOrder();
        control->SetUseFormulas(FillIn.UseFormulas);
        control->SetInterpretFunctions(FillIn.InterpretFunctions);
        control->SetAlignment(FillIn.Align);
        QStringList texts;
        QList<int> indexes;
        for (int i : FillIn.Order) {
            texts << FillIn.ChoiceText(i);
            indexes << i;
        }
        control->SetEntries(texts, indexes);
        control->SetAlignment(FillIn.Align);
        // A finished blank shows its result even when nothing was chosen, except in a
        // qvkSocraticEx problem.
        const bool showsVerdict = Finished && !(Problem && Problem->GetProblemType() == qvkSocraticEx);
        if (FillIn.ChosenIndex < 0 && !showsVerdict) {
            // A pick not yet taken by a check stays through a refresh.
            if (control->SelectedIndex < 0 || control->SelectedIndex >= control->EntryCount())
                control->SetSelectedIndex(-1);
        } else {
            control->SetText(FillIn.ShownText());
        }
        // SetMargin also measures the box anew, which takes in the entries and formula mode set
        // above even when the shown text did not change.
        control->SetMargin(2);
        if (Finished) {
            control->Color = Problem ? ToQColor(Problem->GetAnsweredColor()) : QColor(217, 226, 241);
            control->FrameColor = control->Color;
        } else {
            control->Color = QColor(255, 255, 255);
            control->FrameColor = Problem ? ToQColor(Problem->GetActiveBorderColor()) : QColor(51, 102, 204);
        }
        // The label is opaque, so it needs the same background or it would stand out as a patch in
        // the box.
        control->Label->Color = control->Color;
        control->update();
        return;
    }
    // Reference labels: "output" shows the correct choice and "response" the student's, whatever
    // the case of the name. An empty response reads "nothing" once the blank is finished, and
    // before that the blank's name and property.
    if (auto *label = dynamic_cast<TQVKEqLabelField *>(Control)) {
        label->SetTextMode(!FillIn.UseFormulas);
        label->EqDocument()->SetInterpretFunctions(FillIn.InterpretFunctions);
        const QString property = label->PropertyName.toLower();
        QString text;
        if (property == QLatin1String("output")) {
            text = FillIn.ChoiceText(FillIn.CorrectIndex);
            if (text.isEmpty())
                text = QStringLiteral("Correct answer not defined");
        } else if (property == QLatin1String("response")) {
            text = FillIn.ChoiceText(FillIn.ChosenIndex);
            if (text.isEmpty())
                text = Finished ? QStringLiteral("nothing") : FillIn.Name() + QLatin1Char('.') + label->PropertyName;
        } else {
            text = QStringLiteral("INVALID_INPUT_PROPERTY");
        }
        try {
            label->SetText(text);
            // Clears the message left by an earlier failure; a text that does not read puts its
            // error in the tool tip instead, and the label is resized either way.
            label->setToolTip(QString());
        } catch (const Exception &e) {
            label->setToolTip(e.Message);
        } catch (const std::exception &e) {
            label->setToolTip(QString::fromLocal8Bit(e.what()));
        }
        label->AutoSizeToText();
    }
}
