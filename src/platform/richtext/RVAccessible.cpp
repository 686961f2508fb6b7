#include "platform/richtext/RVAccessible.h"

#include "platform/richtext/RVView.h"
#include "platform/ui/ReaderText.h"

#include <QAccessibleWidget>
#include <QFontMetricsF>

#include <algorithm>
#include <vector>

namespace {

// What a reader reads of an editable view: its text as the caret moves
// through it, one character for each of the caret's positions. A line
// break is a line feed to a reader, as a paragraph's end is; an equation
// or other hosted item stays the object replacement character.
QString EditorText(const TRVView &View)
{
    QString text = View.LinearText();
    text.replace(QChar(0x2028), QLatin1Char('\n'));
    return text;
}

class TRVViewAccessible : public QAccessibleWidget, public TReaderPlainText, public QAccessibleEditableTextInterface
{
public:
    explicit TRVViewAccessible(TRVView *View) : QAccessibleWidget(View, QAccessible::StaticText) {}

    // A view the student writes in (an essay) is an editable multi-line
    // text with its caret and selection; any other view is read-only text
    // without either. An essay that takes no input (locked for review)
    // stays a text box, read-only, so that a reader says so and still reads
    // what was written. The view may change between these, so each answer
    // asks it.
    QAccessible::Role role() const override
    {
        return Editable() || WrittenIn() ? QAccessible::EditableText : QAccessible::StaticText;
    }
    void *interface_cast(QAccessible::InterfaceType Type) override
    {
        if (Type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        if (Type == QAccessible::EditableTextInterface && Editable())
            return static_cast<QAccessibleEditableTextInterface *>(this);
        return QAccessibleWidget::interface_cast(Type);
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.readOnly = !Editable();
        s.editable = Editable();
        s.selectableText = Editable();
        s.multiLine = true;
        return s;
    }

    // The widget's name and description stay the base's; an editor's value
    // is what was written.
    QString text(QAccessible::Text Kind) const override
    {
        if (Kind == QAccessible::Value && WrittenIn())
            return EditorText(*View());
        return QAccessibleWidget::text(Kind);
    }

    void selection(int SelectionIndex, int *Start, int *End) const override
    {
        *Start = *End = 0;
        if (SelectionIndex != 0 || !Editable() || !View()->HasSelection())
            return;
        const QString all = EditorText(*View());
        *Start = ReaderCharacters(all, View()->SelectionStart());
        *End = ReaderCharacters(all, View()->SelectionEnd());
    }
    int selectionCount() const override { return Editable() && View()->HasSelection() ? 1 : 0; }
    void addSelection(int Start, int End) override { setSelection(0, Start, End); }
    void removeSelection(int SelectionIndex) override
    {
        if (SelectionIndex == 0 && Editable())
            View()->SetCaretPos(View()->CaretPos());
    }
    void setSelection(int SelectionIndex, int Start, int End) override
    {
        if (SelectionIndex != 0 || !Editable())
            return;
        const QString all = EditorText(*View());
        View()->SetCaretPos(ReaderUnits(all, Start));
        View()->SetCaretPos(End < 0 ? int(all.size()) : ReaderUnits(all, End), true);
    }
    int cursorPosition() const override
    {
        return Editable() ? ReaderCharacters(EditorText(*View()), View()->CaretPos()) : 0;
    }
    void setCursorPosition(int Position) override
    {
        if (Editable())
            View()->SetCaretPos(ReaderUnits(EditorText(*View()), Position));
    }

    QString text(int Start, int End) const override
    {
        const QString all = Shown();
        const int size = int(all.size());
        const int from = ReaderUnits(all, std::max(Start, 0));
        const int to = End < 0 ? size : std::max(from, ReaderUnits(all, End));
        return all.mid(from, to - from);
    }
    int characterCount() const override
    {
        const QString all = Shown();
        return ReaderCharacters(all, int(all.size()));
    }
    // A written text's characters are where they are drawn, so that a
    // reader's review by lines and words follows the lines the box shows;
    // in any other view the view's box stands for each.
    QRect characterRect(int Offset) const override
    {
        if (!WrittenIn())
            return rect();
        const QString all = EditorText(*View());
        if (Offset < 0 || Offset >= ReaderCharacters(all, int(all.size())))
            return QRect();
        const int at = ReaderUnits(all, Offset);
        const int length = at + 1 < all.size() && all.at(at).isHighSurrogate() ? 2 : 1;
        const QRect box = CharacterBox(at, length);
        if (box.isNull())
            return QRect();
        return QRect(View()->viewport()->mapToGlobal(box.topLeft()), box.size());
    }
    int offsetAtPoint(const QPoint &Point) const override
    {
        if (!WrittenIn())
            return -1;
        const QPoint local = View()->viewport()->mapFromGlobal(Point);
        if (!View()->viewport()->rect().contains(local))
            return -1;
        // The character under the point: the caret's place nearest it is
        // after the character when the point is in its right half.
        const QString all = EditorText(*View());
        int at = View()->PositionAt(local);
        if (at > 0) {
            const int before = at >= 2 && all.at(at - 1).isLowSurrogate() ? at - 2 : at - 1;
            if (CharacterBox(before, at - before).contains(local))
                at = before;
        }
        return ReaderCharacters(all, at);
    }
    void scrollToSubstring(int, int) override {}

    // QAccessibleEditableTextInterface: an edit as the student's own, at
    // the place it names, undoable like typing.
    void deleteText(int Start, int End) override { replaceText(Start, End, QString()); }
    void insertText(int Offset, const QString &Text) override { replaceText(Offset, Offset, Text); }
    void replaceText(int Start, int End, const QString &Text) override
    {
        if (!Editable())
            return;
        setSelection(0, Start, End);
        if (Text.isEmpty())
            View()->DeleteSelection();
        else
            View()->InsertText(Text);
    }

protected:
    // An editor's lines are those it shows, a paragraph wrapped at the
    // view's width in several: the caret moves a line up or down by them.
    std::vector<int> LineStarts(const QString &Text) const override
    {
        std::vector<int> starts = TReaderPlainText::LineStarts(Text);
        if (!WrittenIn())
            return starts;
        const TRVItemContainer &items = View()->Document().Items;
        const std::vector<int> itemAt = ItemStarts();
        bool first = true;
        int lineTop = 0;
        View()->Layout().ForEachPiece([&](const TRVPlacedPiece &Placed) {
            if (Placed.InCell || Placed.Container != &items || Placed.Piece->ItemNo < 0 ||
                Placed.Piece->ItemNo >= items.Count())
                return true;
            if (first || Placed.LineRect.top() != lineTop) {
                const int start = itemAt[size_t(Placed.Piece->ItemNo)] +
                                  (Placed.Piece->Kind == TRVPiece::pkText ? Placed.Piece->TextStart : 0);
                if (start > 0 && start < Text.size())
                    starts.push_back(start);
            }
            first = false;
            lineTop = Placed.LineRect.top();
            return true;
        });
        std::sort(starts.begin(), starts.end());
        starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
        return starts;
    }

private:
    TRVView *View() const { return static_cast<TRVView *>(widget()); }
    bool Editable() const { return !View()->ReadOnly(); }
    // A view made to be written in (an essay), also while it is locked, or
    // any view being edited: read as the editor's text.
    bool WrittenIn() const { return Editable() || View()->Document().IsEditor; }
    QString Shown() const { return WrittenIn() ? EditorText(*View()) : View()->PlainText(); }

    // Where each item of the document starts in the editor's text.
    std::vector<int> ItemStarts() const
    {
        const TRVItemContainer &items = View()->Document().Items;
        std::vector<int> itemAt(size_t(items.Count()), 0);
        int at = 0;
        for (int i = 0; i < items.Count(); ++i) {
            const TRVItem &item = items.Item(i);
            if (i > 0 && !item.SameAsPrev)
                ++at;
            itemAt[size_t(i)] = at;
            at += item.IsText() ? int(item.ItemText.size()) : 1;
        }
        return itemAt;
    }

    // The box, in viewport coordinates, of the Length units of the editor's
    // text from At: as wide as they are drawn and as tall as their line. A
    // line's end (a paragraph's or a break's, or the space a wrap swallows)
    // is a one-pixel box at the end of the line it ends; null when the text
    // is not laid out.
    QRect CharacterBox(int At, int Length) const
    {
        const TRVItemContainer &items = View()->Document().Items;
        const std::vector<int> itemAt = ItemStarts();
        // The item holding At; At past an item's end is the separator
        // after it, shown at the end of the item's last piece.
        int itemNo = -1;
        for (int i = 0; i < items.Count(); ++i) {
            if (itemAt[size_t(i)] > At)
                break;
            itemNo = i;
        }
        if (itemNo < 0)
            return QRect();
        const int offset = At - itemAt[size_t(itemNo)];
        QRect box;
        View()->Layout().ForEachPiece([&](const TRVPlacedPiece &Placed) {
            if (Placed.InCell || Placed.Container != &items || Placed.Piece->ItemNo != itemNo)
                return true;
            const TRVPiece &piece = *Placed.Piece;
            const QRect line = Placed.LineRect;
            if (piece.Kind != TRVPiece::pkText) {
                box = offset == 0 ? QRect(Placed.Rect.left(), line.top(), Placed.Rect.width(), line.height())
                                  : QRect(Placed.Rect.right() + 1, line.top(), 1, line.height());
                return false;
            }
            const int end = piece.TextStart + piece.TextLength;
            if (offset < piece.TextStart)
                return true;
            const TRVRun &run = Placed.Para->Runs[size_t(piece.Run)];
            const QFontMetricsF metrics(run.Font);
            const auto advance = [&](int To) {
                return metrics.horizontalAdvance(run.Text.mid(piece.TextStart, To - piece.TextStart));
            };
            if (offset < end) {
                const qreal left = advance(offset);
                const qreal right = advance(std::min(offset + Length, end));
                box = QRect(Placed.Rect.left() + qRound(left), line.top(), std::max(1, qRound(right - left)),
                            line.height());
                return false;
            }
            // Past this piece: the end of the line it ends, unless a later
            // piece holds the offset.
            box = QRect(Placed.Rect.left() + qRound(advance(end)), line.top(), 1, line.height());
            return true;
        });
        if (box.isNull())
            return box;
        const TRVDocument &doc = View()->Document();
        return box.translated(doc.LeftMargin - View()->HScrollPos(), doc.TopMargin - View()->VScrollPos());
    }
};

} // namespace

QAccessibleInterface *RVAccessibleFactory(const QString &, QObject *Object)
{
    if (auto *view = qobject_cast<TRVView *>(Object))
        return new TRVViewAccessible(view);
    return nullptr;
}

void InstallRVAccessibleFactory()
{
    static const bool installed = [] {
        QAccessible::installFactory(RVAccessibleFactory);
        return true;
    }();
    (void)installed;
}

namespace {

// The caret's event when it moved (Moved: also when an edit carried it,
// though its place may count the same), and the selection's when the
// selected range changed.
void TellCaret(TRVView *View, int CaretBefore, int AnchorBefore, bool Moved)
{
    const int caret = View->CaretPos();
    const int anchor = View->SelectionStart() == caret ? View->SelectionEnd() : View->SelectionStart();
    const bool selectionChanged = std::min(caret, anchor) != std::min(CaretBefore, AnchorBefore) ||
                                  std::max(caret, anchor) != std::max(CaretBefore, AnchorBefore);
    // An empty range moving with the caret is no selection that changed.
    const bool selected = caret != anchor || CaretBefore != AnchorBefore;
    if (!Moved && !(selectionChanged && selected))
        return;
    const QString all = EditorText(*View);
    const int caretAt = ReaderCharacters(all, caret);
    if (Moved) {
        QAccessibleTextCursorEvent event(View, caretAt);
        QAccessible::updateAccessibility(&event);
    }
    if (selectionChanged && selected) {
        QAccessibleTextSelectionEvent event(View, ReaderCharacters(all, std::min(caret, anchor)),
                                            ReaderCharacters(all, std::max(caret, anchor)));
        event.setCursorPosition(caretAt);
        QAccessible::updateAccessibility(&event);
    }
}

} // namespace

void RVTellReaderEdit(TRVView *View, int Pos, const QString &Removed, const QString &Inserted, int CaretBefore,
                      int AnchorBefore)
{
    if (!QAccessible::isActive() || View->ReadOnly())
        return;
    const QString all = EditorText(*View);
    const int at = ReaderCharacters(all, Pos);
    const int caret = ReaderCharacters(all, View->CaretPos());
    // Said as the face reads them: a line break as a line feed.
    QString removed = Removed;
    QString inserted = Inserted;
    removed.replace(QChar(0x2028), QLatin1Char('\n'));
    inserted.replace(QChar(0x2028), QLatin1Char('\n'));
    if (!removed.isEmpty() && !inserted.isEmpty()) {
        QAccessibleTextUpdateEvent event(View, at, removed, inserted);
        event.setCursorPosition(caret);
        QAccessible::updateAccessibility(&event);
    } else if (!inserted.isEmpty()) {
        QAccessibleTextInsertEvent event(View, at, inserted);
        event.setCursorPosition(caret);
        QAccessible::updateAccessibility(&event);
    } else if (!removed.isEmpty()) {
        QAccessibleTextRemoveEvent event(View, at, removed);
        event.setCursorPosition(caret);
        QAccessible::updateAccessibility(&event);
    }
    const bool changed = !removed.isEmpty() || !inserted.isEmpty();
    TellCaret(View, CaretBefore, AnchorBefore, changed || View->CaretPos() != CaretBefore);
}

void RVTellReaderCaret(TRVView *View, int CaretBefore, int AnchorBefore)
{
    if (!QAccessible::isActive() || View->ReadOnly())
        return;
    TellCaret(View, CaretBefore, AnchorBefore, View->CaretPos() != CaretBefore);
}
