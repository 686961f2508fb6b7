// Caret editing of TRVView: positions, the edits and their undo, keys,
// mouse and input method. The document stays the flat item list the layout
// reads; an edit changes the text of the items it touches (so that Format
// lays out only their paragraph) and splits or joins items only at breaks.

#include "platform/richtext/RVView.h"

#include "platform/richtext/RVAccessible.h"

#include <QApplication>
#include <QClipboard>
#include <QFontMetricsF>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextBoundaryFinder>

namespace {

// The three marks give structure a place in the linear text: a break of either kind and an item
// that is not text each take one position, so the caret, the undo steps and the item list count
// alike. Items "ab", a control on the same line, then a new paragraph "c" read as five positions:
// two letters, the object mark, a break and the last letter.
const QChar ParaBreak = QLatin1Char('\n');
const QChar LineBreak = QChar(0x2028);
const QChar ObjectChar = QChar(0xFFFC);

// True for the first item after a line break as well as after a paragraph break; BR tells the two
// apart.
bool StartsPara(const TRVItem &Item) { return !Item.SameAsPrev; }

// A combining mark belongs to the letter it sits on, so that "é" written as
// e and an accent is one word with its neighbours.
bool IsWordChar(QChar C)
{
    // The apostrophe and the underscore count as part of a word, so Ctrl with an arrow crosses
    // "don't" in one step.
    return C.isLetterOrNumber() || C.isMark() || C == QLatin1Char('_') || C == QLatin1Char('\'');
}

// The caret moves over what the reader sees as one character: a letter with
// its accents, an emoji with its modifiers and joined members, a flag's pair
// of letters, never one UTF-16 unit of them.
int ClusterEdge(const QString &Text, int Pos, int Direction)
{
    Pos = qBound(0, Pos, int(Text.size()));
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, Text);
    finder.setPosition(Pos);
    // Direction 0 only snaps: a position on a boundary comes back as it is, one inside a cluster
    // falls through to the previous boundary.
    if (Direction == 0 && finder.isAtBoundary())
        return Pos;
    const qsizetype to = Direction > 0 ? finder.toNextBoundary() : finder.toPreviousBoundary();
    // The finder answers -1 when there is no further boundary, which becomes the end or the start
    // of the text according to the direction.
    return to < 0 ? (Direction > 0 ? int(Text.size()) : 0) : int(to);
}

// BackSpace takes back the last thing typed: the accent alone off a letter
// (as a student who mistyped it expects), but an emoji sequence or a flag
// whole, since its parts mean nothing on their own and a half of a
// surrogate pair is not a character at all.
int BackspaceFrom(const QString &Text, int Caret)
{
    // With "e" and a combining accent before caret 2, the cluster starts at 0, no unit of it is in
    // the list below, and the result is 1, so the letter stays. A surrogate or one of the listed
    // joining marks anywhere in the cluster makes the result its start, and the cluster goes
    // whole.
    const int start = ClusterEdge(Text, Caret, -1);
    for (int i = start; i < Caret; ++i) {
        const char16_t u = Text.at(i).unicode();
        if (QChar::isSurrogate(u) || u == 0x200D || u == 0xFE0F || u == 0xFE0E || u == 0x20E3)
            return start;
    }
    // At the start of the text Caret - 1 would be -1; the cluster start holds it at 0.
    return qMax(start, Caret - 1);
}

} // namespace

// FReadOnly has to be set first, because RestartBlink reads it to decide whether the caret timer
// may run. A focus policy raised for editing is left as it is when the view turns read-only again.
void TRVView::SetReadOnly(bool Value)
{
    FReadOnly = Value;
    setAttribute(Qt::WA_InputMethodEnabled, !Value);
    if (!Value) {
        // A policy the owner has chosen is kept; only a view that takes no focus at all is
        // changed, since without focus it would get no keys.
        if (focusPolicy() == Qt::NoFocus)
            setFocusPolicy(Qt::StrongFocus);
        viewport()->setCursor(Qt::IBeamCursor);
        RestartBlink();
    } else {
        FBlink.stop();
        viewport()->setCursor(Qt::ArrowCursor);
    }
    viewport()->update();
}

// Builds the string that caret positions index. The mark for a break stands before the item that
// begins the line, and the first item gets none whatever its flags say.
QString TRVView::LinearText() const
{
    QString text;
    const TRVItemContainer &items = FDocument->Items;
    for (int i = 0; i < items.Count(); ++i) {
        const TRVItem &item = items.Item(i);
        if (i > 0 && !item.SameAsPrev)
            text += item.BR ? LineBreak : ParaBreak;
        if (item.IsText())
            text += item.ItemText;
        else
            text += ObjectChar;
    }
    return text;
}

// Counts exactly what LinearText would write, without building the string. The two, with Locate
// and LinearOf, must change together, or positions would drift from the text.
int TRVView::LinearLength() const
{
    int n = 0;
    const TRVItemContainer &items = FDocument->Items;
    for (int i = 0; i < items.Count(); ++i) {
        const TRVItem &item = items.Item(i);
        if (i > 0 && !item.SameAsPrev)
            ++n;
        n += item.IsText() ? int(item.ItemText.size()) : 1;
    }
    return n;
}

// Turns a linear position into an item and an offset in it. With "ab" and "cd" on one line and "e"
// in the next paragraph, 2 gives item 0 offset 2, 4 gives item 1 offset 2, and 5, just past the
// break, gives item 2 offset 0. So offset 0 comes up only for the first item of a line; the edits
// below count on that.
TRVView::TItemPos TRVView::Locate(int Pos) const
{
    // A position at a break is the end of the item before it; one between
    // two items of a line is the end of the first.
    const TRVItemContainer &items = FDocument->Items;
    int at = 0;
    for (int i = 0; i < items.Count(); ++i) {
        const TRVItem &item = items.Item(i);
        if (i > 0 && !item.SameAsPrev)
            ++at;
        const int len = item.IsText() ? int(item.ItemText.size()) : 1;
        // The lower bound matters for a negative Pos, which lands at the start of the first item.
        if (Pos <= at + len)
            return {i, qMax(0, Pos - at)};
        at += len;
    }
    // Item -1 tells the caller that there are no items; it must be tested before it is used as an
    // index.
    if (items.Count() == 0)
        return {-1, 0};
    const TRVItem &last = items.Item(items.Count() - 1);
    // A position past the end becomes the end of the last item.
    return {items.Count() - 1, last.IsText() ? int(last.ItemText.size()) : 1};
}

// The way back from Locate. The start of an item inside a line and the end of the item before it
// share one position, so a round trip may come back with the earlier item. An ItemNo past the last
// item gives the length of the whole text.
int TRVView::LinearOf(int ItemNo, int Offset) const
{
    const TRVItemContainer &items = FDocument->Items;
    int at = 0;
    for (int i = 0; i < items.Count() && i <= ItemNo; ++i) {
        const TRVItem &item = items.Item(i);
        if (i > 0 && !item.SameAsPrev)
            ++at;
        if (i == ItemNo)
            return at + Offset;
        at += item.IsText() ? int(item.ItemText.size()) : 1;
    }
    return at;
}

// The style that text put in at Pos would take. Between two items of a line Locate picks the
// first, so typing goes on in the style of what stands before the caret.
int TRVView::StyleAt(int Pos) const
{
    const TRVItemContainer &items = FDocument->Items;
    const TItemPos p = Locate(Pos);
    if (p.Item < 0)
        return 0;
    if (items.Item(p.Item).IsText())
        return items.Item(p.Item).StyleNo;
    // A control: the text after it on its line, else before it.
    for (int i = p.Item + 1; i < items.Count() && items.Item(i).SameAsPrev; ++i)
        if (items.Item(i).IsText())
            return items.Item(i).StyleNo;
    // The search back ends at the item that begins the line, so a line holding only controls does
    // not borrow the style of the line above; it gets 0.
    for (int i = p.Item; i >= 0; --i) {
        if (items.Item(i).IsText())
            return items.Item(i).StyleNo;
        if (StartsPara(items.Item(i)))
            break;
    }
    return 0;
}

// Takes one item out while keeping the break before it. The first item of a line carries that
// break in its flags, so they pass to the next item on the line, or to an empty text if there is
// none. An item not asked for through Taken is destroyed here.
void TRVView::RemoveItemAt(int ItemNo, std::unique_ptr<TRVItem> *Taken)
{
    TRVItemContainer &items = FDocument->Items;
    TRVItem &item = items.Item(ItemNo);
    if (StartsPara(item)) {
        TRVItem *next = items.ItemOrNull(ItemNo + 1);
        if (next && next->SameAsPrev) {
            next->SameAsPrev = item.SameAsPrev;
            next->BR = item.BR;
            next->PageBreakBefore = item.PageBreakBefore;
        } else {
            // The paragraph's only item: an empty text keeps the paragraph.
            auto empty = std::make_unique<TRVItem>(item.IsText() ? item.StyleNo : StyleAt(LinearOf(ItemNo, 0)));
            empty->ParaNo = item.ParaNo;
            empty->SameAsPrev = item.SameAsPrev;
            empty->BR = item.BR;
            empty->PageBreakBefore = item.PageBreakBefore;
            items.Insert(ItemNo + 1, std::move(empty));
        }
    }
    std::unique_ptr<TRVItem> out = items.Take(ItemNo);
    // A control kept for undo stays out of sight until it is put back.
    if (auto *control = dynamic_cast<TQVKRVControlItemInfo *>(out.get()))
        if (auto *widget = qobject_cast<QWidget *>(control->Control()))
            widget->hide();
    if (Taken)
        *Taken = std::move(out);
}

// Cutting "abcd" at offset 2 leaves "ab" in place, puts "cd" after it as a follower on the same
// line, and returns the index of "cd". Only text is ever cut: any other item has length 1, so each
// offset in it is one of its ends.
int TRVView::SplitForInsert(int Pos, bool &Starts)
{
    // Returns the index before which a new item goes so that it stands at
    // Pos; Starts tells whether it then begins its paragraph.
    TRVItemContainer &items = FDocument->Items;
    Starts = false;
    if (items.Count() == 0) {
        Starts = true;
        return 0;
    }
    const TItemPos p = Locate(Pos);
    TRVItem &item = items.Item(p.Item);
    const int len = item.IsText() ? int(item.ItemText.size()) : 1;
    // Offset 0 means the item begins its line or is an empty text, so the new item goes before it
    // and may have to take over its break.
    if (p.Offset <= 0) {
        Starts = StartsPara(item);
        return p.Item;
    }
    if (p.Offset >= len)
        return p.Item + 1;
    // The tail carries the style and paragraph number of its head, so the cut changes neither the
    // linear text nor any position.
    auto tail = std::make_unique<TRVItem>(item.StyleNo);
    tail->ParaNo = item.ParaNo;
    tail->SameAsPrev = true;
    tail->ItemText = item.ItemText.mid(p.Offset);
    item.ItemText.truncate(p.Offset);
    items.Insert(p.Item + 1, std::move(tail));
    return p.Item + 1;
}

// Puts an item in without changing the number of breaks. With Starts the new item takes the break
// flags and paragraph number of the item standing there, which becomes a follower; without it the
// new item joins the line of the item before.
void TRVView::InsertItemAt(int Index, std::unique_ptr<TRVItem> Item, bool Starts)
{
    TRVItemContainer &items = FDocument->Items;
    if (Starts) {
        if (TRVItem *old = items.ItemOrNull(Index)) {
            Item->SameAsPrev = old->SameAsPrev;
            Item->BR = old->BR;
            Item->ParaNo = old->ParaNo;
            Item->PageBreakBefore = old->PageBreakBefore;
            old->SameAsPrev = true;
            old->BR = false;
            old->PageBreakBefore = false;
        } else {
            // Nothing stands at Index, so there is no break to take over and the new item opens a
            // line of its own with the ParaNo it came with.
            Item->SameAsPrev = false;
            Item->BR = false;
        }
    } else {
        Item->SameAsPrev = true;
        Item->BR = false;
        if (const TRVItem *prev = items.ItemOrNull(Index - 1))
            Item->ParaNo = prev->ParaNo;
    }
    items.Insert(Index, std::move(Item));
}

// Removes the positions From to To and returns their text. Styles gets one number for each
// character: the style for text, the paragraph number for a break. Items gets the objects in
// document order. PutText reads the same three, which is what lets a removed range be put back.
QString TRVView::TakeRange(int From, int To, std::vector<int> &Styles, std::vector<std::unique_ptr<TRVItem>> &Items)
{
    TRVItemContainer &items = FDocument->Items;
    QString removed;
    std::vector<int> styles;
    std::vector<std::unique_ptr<TRVItem>> taken;
    From = qMax(0, From);
    // The range is cut to the text, so a caller may pass one that runs past either end.
    To = qMin(To, LinearLength());
    // From the end backwards, so that the positions before the one worked
    // on stay where they are.
    while (To > From) {
        // Locate gives the item that holds the character just before To, or offset 0 when that
        // character is a break; each pass removes one break, one object or a piece of one text.
        const TItemPos p = Locate(To);
        TRVItem &item = items.Item(p.Item);
        if (p.Offset == 0) {
            // Before item p.Item: a break, or the end of the item before.
            if (p.Item > 0 && StartsPara(item)) {
                // Join the paragraph to the one before.
                removed.prepend(item.BR ? LineBreak : ParaBreak);
                // The paragraph number is about to be overwritten, so it is kept in the break's
                // slot of Styles for the undo.
                styles.insert(styles.begin(), item.ParaNo);
                TRVItem &prev = items.Item(p.Item - 1);
                // The joined line takes its paragraph number from the item that begins the line
                // before, found by walking back to it.
                int paraNo = item.ParaNo;
                for (int i = p.Item - 1; i >= 0; --i)
                    if (StartsPara(items.Item(i)) || i == 0) {
                        paraNo = items.Item(i).ParaNo;
                        break;
                    }
                item.SameAsPrev = true;
                item.BR = false;
                item.PageBreakBefore = false;
                // Every item up to the next break gets the new number; changing the first alone
                // would leave one line with two paragraph numbers.
                for (int i = p.Item; i < items.Count() && (i == p.Item || items.Item(i).SameAsPrev); ++i)
                    items.Item(i).ParaNo = paraNo;
                // Empty texts left inside the joined line go.
                if (item.IsText() && item.ItemText.isEmpty())
                    items.Delete(p.Item, 1);
                else if (prev.IsText() && prev.ItemText.isEmpty()) {
                    // The empty text was holding the break of the joined line, so the flags go to
                    // the item that stays before it is deleted. Joining an empty paragraph and
                    // "abc" leaves "abc" beginning the line.
                    item.SameAsPrev = prev.SameAsPrev;
                    item.BR = prev.BR;
                    item.PageBreakBefore = prev.PageBreakBefore;
                    items.Delete(p.Item - 1, 1);
                }
                // One step is enough although an item may have gone too: an empty text takes up no
                // position.
                --To;
                continue;
            }
            // Nothing before on this line at offset 0 of the first item.
            if (p.Item == 0)
                break;
        }
        if (!item.IsText()) {
            removed.prepend(ObjectChar);
            // The style of an object fills its slot so that Styles keeps one entry for each
            // character; PutText does not use it.
            styles.insert(styles.begin(), item.StyleNo);
            std::unique_ptr<TRVItem> out;
            RemoveItemAt(p.Item, &out);
            taken.insert(taken.begin(), std::move(out));
            --To;
            continue;
        }
        // For "hello" starting at position 3, with From 5 and To 7, the offset is 4, itemStart 3,
        // start 2 and count 2, so "ll" goes. If From lies before the item, start is 0 and the loop
        // goes on with what precedes it.
        const int itemStart = To - p.Offset;
        const int start = qMax(From, itemStart) - itemStart;
        const int count = p.Offset - start;
        // Positions map to the end of an item, never to the start of one
        // inside a line; should that ever fail, stop rather than spin.
        if (count <= 0)
            break;
        removed.prepend(item.ItemText.mid(start, count));
        styles.insert(styles.begin(), size_t(count), item.StyleNo);
        item.ItemText.remove(start, count);
        To -= count;
        // An emptied text goes unless it is alone on its line, where it has to stay to hold the
        // paragraph and give the caret a place. If it began a line with followers, RemoveItemAt
        // hands its break to the next one.
        if (item.ItemText.isEmpty()) {
            const TRVItem *next = items.ItemOrNull(p.Item + 1);
            if (!StartsPara(item) || (next && next->SameAsPrev))
                RemoveItemAt(p.Item, nullptr);
        }
    }
    Styles.insert(Styles.begin(), styles.begin(), styles.end());
    // Walking backwards while inserting at the front keeps the objects in document order.
    for (auto it = taken.rbegin(); it != taken.rend(); ++it)
        Items.insert(Items.begin(), std::move(*it));
    return removed;
}

// The counterpart of TakeRange: puts Text in at At, taking an object from Items for each object
// mark. The objects are moved out, so Items is left with null pointers. The text is worked through
// as breaks, objects and runs of one style, and pos follows the document while i follows Text.
void TRVView::PutText(int At, const QString &Text, const std::vector<int> &Styles,
                      std::vector<std::unique_ptr<TRVItem>> &Items)
{
    TRVItemContainer &items = FDocument->Items;
    size_t nextItem = 0;
    int pos = At;
    int i = 0;
    const int n = int(Text.size());
    while (i < n) {
        const QChar c = Text.at(i);
        // The number means a text style or, at a break, the number of the paragraph the break
        // opens.
        const int style = size_t(i) < Styles.size() ? Styles[size_t(i)] : StyleAt(pos);
        if (c == ParaBreak || c == LineBreak) {
            // Locate has no item to give in an empty document, so an empty text is made first to
            // be split.
            if (items.Count() == 0)
                items.AddEmptyText(StyleAt(pos));
            const TItemPos p = Locate(pos);
            TRVItem &item = items.Item(p.Item);
            const int len = item.IsText() ? int(item.ItemText.size()) : 1;
            const int textStyle = item.IsText() ? item.StyleNo : StyleAt(pos);
            if (p.Offset == 0 && !(item.IsText() && len == 0 && p.Item > 0 && !StartsPara(item))) {
                // At the start of an item: an empty text takes the old
                // break, the item starts the new paragraph.
                bool starts = false;
                const int idx = SplitForInsert(pos, starts);
                auto empty = std::make_unique<TRVItem>(textStyle);
                if (starts) {
                    InsertItemAt(idx, std::move(empty), true);
                    // InsertItemAt has just made the old item a follower of the empty text; it now
                    // gets the new break. Enter before "abc" so leaves an empty line with the old
                    // break and paragraph number, and "abc" below it.
                    TRVItem &moved = items.Item(idx + 1);
                    moved.SameAsPrev = false;
                    moved.BR = c == LineBreak;
                    moved.ParaNo = style;
                } else {
                    TRVItem &after = items.Item(idx);
                    after.SameAsPrev = false;
                    after.BR = c == LineBreak;
                    after.ParaNo = style;
                }
            } else {
                bool starts = false;
                const int idx = SplitForInsert(pos, starts);
                TRVItem *after = items.ItemOrNull(idx);
                // A break inside a line: what follows the cut becomes the new line, with its
                // paragraph number changed as far as the next break. "abcd" broken at 2 gives "ab"
                // and a line "cd", with no empty item between.
                if (after && after->SameAsPrev) {
                    after->SameAsPrev = false;
                    after->BR = c == LineBreak;
                    for (int k = idx; k < items.Count() && (k == idx || items.Item(k).SameAsPrev); ++k)
                        items.Item(k).ParaNo = style;
                } else {
                    // At the end of a line nothing can take the break, so an empty text holds the
                    // new line and gives the caret a place in it.
                    auto empty = std::make_unique<TRVItem>(textStyle);
                    empty->SameAsPrev = false;
                    empty->BR = c == LineBreak;
                    empty->ParaNo = style;
                    items.Insert(idx, std::move(empty));
                }
            }
            ++pos;
            ++i;
            continue;
        }
        if (c == ObjectChar) {
            // A mark with no object left for it puts nothing in, so pos stays where it is while i
            // moves on.
            if (nextItem < Items.size() && Items[nextItem]) {
                bool starts = false;
                const int idx = SplitForInsert(pos, starts);
                InsertItemAt(idx, std::move(Items[nextItem]), starts);
                // An empty text left before the control on its line goes.
                if (starts && idx + 1 < items.Count()) {
                    TRVItem &after = items.Item(idx + 1);
                    if (after.IsText() && after.ItemText.isEmpty()) {
                        const TRVItem *next = items.ItemOrNull(idx + 2);
                        if (!next || !next->SameAsPrev)
                            items.Delete(idx + 1, 1);
                    }
                }
                ++pos;
            }
            // Counted even when the entry was null, so that later marks still meet their own
            // objects.
            ++nextItem;
            ++i;
            continue;
        }
        // A run of text of one style.
        int j = i + 1;
        // The run ends at a break, an object or a change of style, so each piece put in fits a
        // single item.
        while (j < n) {
            const QChar d = Text.at(j);
            if (d == ParaBreak || d == LineBreak || d == ObjectChar)
                break;
            const int s = size_t(j) < Styles.size() ? Styles[size_t(j)] : style;
            if (s != style)
                break;
            ++j;
        }
        const QString run = Text.mid(i, j - i);
        if (items.Count() == 0)
            items.AddEmptyText(style);
        TItemPos p = Locate(pos);
        TRVItem *item = &items.Item(p.Item);
        // An empty text takes the style of the run and then holds it, instead of staying as an
        // empty item beside a new one.
        if (item->IsText() && item->ItemText.isEmpty())
            item->StyleNo = style;
        // At the end of an item, the text of the next on the line may fit.
        if (!(item->IsText() && item->StyleNo == style)) {
            // At a seam Locate gives the end of the first item, so the follower is tried as well.
            // Putting text of style 2 between "ab" in style 1 and "cd" in style 2 extends "cd" at
            // its front instead of making a third item.
            TRVItem *next = items.ItemOrNull(p.Item + 1);
            const int len = item->IsText() ? int(item->ItemText.size()) : 1;
            if (p.Offset >= len && next && next->SameAsPrev && next->IsText() && next->StyleNo == style) {
                item = next;
                p = {p.Item + 1, 0};
            }
        }
        if (item->IsText() && item->StyleNo == style) {
            item->ItemText.insert(p.Offset, run);
        } else {
            // Neither neighbour has the style, so the run becomes an item of its own, cutting the
            // text around it if it falls in the middle.
            bool starts = false;
            const int idx = SplitForInsert(pos, starts);
            auto text = std::make_unique<TRVItem>(style);
            text->ItemText = run;
            InsertItemAt(idx, std::move(text), starts);
        }
        pos += int(run.size());
        i = j;
    }
}

// Typing, deleting, pasting and input method commits all end here: the range is removed, Text is
// put in its place in the style found at From, and the change is kept as a step for undo. Empty
// Text makes it a deletion, and an empty range makes it an insertion.
void TRVView::Replace(int From, int To, const QString &Text, bool Typing)
{
    From = qBound(0, From, LinearLength());
    To = qBound(From, To, LinearLength());
    const int caretBefore = FCaret, anchorBefore = FAnchor;
    // Read before anything is removed, since afterwards the item at From may be gone or have
    // another style.
    const int style = StyleAt(From);
    // Typing continues the last step while it runs on from where it ended.
    if (Typing && From == To && !FUndo.empty()) {
        TEditStep &last = *FUndo.back();
        // A step at 5 holding "ab" ends at 7, so a letter typed at 7 joins it and one undo takes
        // back all three. A caret moved elsewhere, or a paragraph break, begins a new step.
        if (last.Typing && last.Pos + int(last.Inserted.size()) == From && !Text.contains(ParaBreak)) {
            std::vector<std::unique_ptr<TRVItem>> none;
            std::vector<int> styles(size_t(Text.size()), style);
            PutText(From, Text, styles, none);
            last.Inserted += Text;
            last.InsertedStyles.insert(last.InsertedStyles.end(), styles.begin(), styles.end());
            // A step waiting for redo counts positions in the text as it stood before this edit,
            // so it no longer fits.
            FRedo.clear();
            FCaret = FAnchor = From + int(Text.size());
            EditDone();
            RVTellReaderEdit(this, From, QString(), Text, caretBefore, anchorBefore);
            return;
        }
    }
    auto step = std::make_unique<TEditStep>();
    step->Pos = From;
    step->CaretBefore = FCaret;
    step->AnchorBefore = FAnchor;
    step->Typing = Typing;
    step->Removed = TakeRange(From, To, step->RemovedStyles, step->RemovedItems);
    step->Inserted = Text;
    step->InsertedStyles.assign(size_t(Text.size()), style);
    for (qsizetype k = 0; k < Text.size(); ++k)
        if (Text.at(k) == ParaBreak || Text.at(k) == LineBreak) {
            // A break stores a paragraph number where text stores a style; the number at From is
            // used, so a new paragraph carries on with that of the one it was split from.
            const TItemPos p = Locate(From);
            step->InsertedStyles[size_t(k)] = p.Item >= 0 ? FDocument->Items.Item(p.Item).ParaNo : 0;
        }
    // Pasted or typed text brings no objects.
    QString clean = Text;
    clean.replace(ObjectChar, QString());
    step->Inserted = clean;
    step->InsertedStyles.resize(size_t(clean.size()), style);
    std::vector<std::unique_ptr<TRVItem>> none;
    PutText(From, clean, step->InsertedStyles, none);
    FCaret = FAnchor = From + int(clean.size());
    // Copied because the step is handed to the undo list before the screen reader is told.
    const QString removed = step->Removed;
    // An edit that neither removed nor added anything leaves both the undo and the redo list as
    // they were.
    if (!step->Removed.isEmpty() || !step->Inserted.isEmpty()) {
        FUndo.push_back(std::move(step));
        FRedo.clear();
    }
    EditDone();
    RVTellReaderEdit(this, From, removed, clean, caretBefore, anchorBefore);
}

// Puts an object in place of the selection as one undo step. The view takes ownership of Item, and
// a null one is ignored.
void TRVView::InsertItem(std::unique_ptr<TRVItem> Item)
{
    if (!Item)
        return;
    const int From = SelectionStart();
    const int To = SelectionEnd();
    const int caretBefore = FCaret, anchorBefore = FAnchor;
    const int style = StyleAt(From);
    auto step = std::make_unique<TEditStep>();
    step->Pos = From;
    step->CaretBefore = FCaret;
    step->AnchorBefore = FAnchor;
    step->Removed = TakeRange(From, To, step->RemovedStyles, step->RemovedItems);
    step->Inserted = QString(ObjectChar);
    step->InsertedStyles.assign(1, style);
    std::vector<std::unique_ptr<TRVItem>> items;
    items.push_back(std::move(Item));
    // PutText moves the object into the document, so the step keeps just its mark; InsertedItems
    // is filled when an undo takes the object out again.
    PutText(From, step->Inserted, step->InsertedStyles, items);
    // Whatever the object is, it takes one position.
    FCaret = FAnchor = From + 1;
    const QString removed = step->Removed;
    FUndo.push_back(std::move(step));
    FRedo.clear();
    EditDone();
    RVTellReaderEdit(this, From, removed, QString(ObjectChar), caretBefore, anchorBefore);
}

// Undo and redo are the same exchange with the sides swapped: the "out" side is taken from the
// document and the "in" side put there. For a step at 4 with Removed "ab" and Inserted "xyz", undo
// takes 4 to 7 and puts "ab" at 4. Objects are moved, not copied, so each belongs either to the
// document or to the step.
void TRVView::ApplyStep(TEditStep &Step, bool Forward)
{
    QString &outText = Forward ? Step.Removed : Step.Inserted;
    std::vector<int> &outStyles = Forward ? Step.RemovedStyles : Step.InsertedStyles;
    std::vector<std::unique_ptr<TRVItem>> &outItems = Forward ? Step.RemovedItems : Step.InsertedItems;
    QString &inText = Forward ? Step.Inserted : Step.Removed;
    std::vector<int> &inStyles = Forward ? Step.InsertedStyles : Step.RemovedStyles;
    std::vector<std::unique_ptr<TRVItem>> &inItems = Forward ? Step.InsertedItems : Step.RemovedItems;
    outStyles.clear();
    outItems.clear();
    // The length of the old outText says how much to take, so that string must not be cleared
    // along with the styles and items above.
    outText = TakeRange(Step.Pos, Step.Pos + int(outText.size()), outStyles, outItems);
    PutText(Step.Pos, inText, inStyles, inItems);
    // PutText has moved the objects out, so only null pointers are left to drop.
    inItems.clear();
    if (Forward) {
        FCaret = FAnchor = Step.Pos + int(inText.size());
    } else {
        // Undo brings back the anchor too, so text that was selected when it was replaced is
        // selected again.
        FCaret = Step.CaretBefore;
        FAnchor = Step.AnchorBefore;
    }
}

void TRVView::Undo()
{
    if (FUndo.empty())
        return;
    std::unique_ptr<TEditStep> step = std::move(FUndo.back());
    FUndo.pop_back();
    const int caretBefore = FCaret, anchorBefore = FAnchor;
    ApplyStep(*step, false);
    // Otherwise letters typed after a redo would join this step instead of beginning their own.
    step->Typing = false;
    // Undone, the step's inserted text is what went and its removed text
    // what came back.
    const int pos = step->Pos;
    const QString went = step->Inserted, came = step->Removed;
    // The step changes lists before EditDone, so whoever handles Changed finds both lists up to
    // date.
    FRedo.push_back(std::move(step));
    EditDone();
    RVTellReaderEdit(this, pos, went, came, caretBefore, anchorBefore);
}

void TRVView::Redo()
{
    if (FRedo.empty())
        return;
    std::unique_ptr<TEditStep> step = std::move(FRedo.back());
    FRedo.pop_back();
    const int caretBefore = FCaret, anchorBefore = FAnchor;
    ApplyStep(*step, true);
    const int pos = step->Pos;
    const QString went = step->Removed, came = step->Inserted;
    FUndo.push_back(std::move(step));
    EditDone();
    RVTellReaderEdit(this, pos, went, came, caretBefore, anchorBefore);
}

// Also destroys the objects the steps were holding for undo.
void TRVView::ClearUndo()
{
    FUndo.clear();
    FRedo.clear();
}

// The common end of each edit, and its order matters: caret and anchor are brought inside the new
// text, Format lays it out, and only then can the caret's place be read from the layout to scroll
// to it. Changed comes last, when the view is consistent again.
void TRVView::EditDone()
{
    const int len = LinearLength();
    FCaret = qBound(0, FCaret, len);
    FAnchor = qBound(0, FAnchor, len);
    FDesiredX = -1;
    Format();
    RestartBlink();
    EnsureCaretVisible();
    emit Changed();
}

int TRVView::CharacterEdge(int Pos, int Direction) const
{
    return ClusterEdge(LinearText(), Pos, Direction);
}

void TRVView::SetCaretPos(int Pos, bool KeepAnchor)
{
    const int caretBefore = FCaret, anchorBefore = FAnchor;
    // Direction 0 brings a position inside a character back to its start and one outside the text
    // to the nearer end, so a caller need not check Pos.
    FCaret = CharacterEdge(Pos, 0);
    if (!KeepAnchor)
        FAnchor = FCaret;
    RestartBlink();
    EnsureCaretVisible();
    viewport()->update();
    RVTellReaderCaret(this, caretBefore, anchorBefore);
}

void TRVView::SelectAll()
{
    const int caretBefore = FCaret, anchorBefore = FAnchor;
    // The caret goes to the end without scrolling, so the reader keeps the place being viewed.
    FAnchor = 0;
    FCaret = LinearLength();
    viewport()->update();
    RVTellReaderCaret(this, caretBefore, anchorBefore);
}

QString TRVView::SelectedText() const
{
    QString text = LinearText().mid(SelectionStart(), SelectionEnd() - SelectionStart());
    // With the object marks gone the result may be shorter than the selection, so its length must
    // not be used to work out positions.
    text.remove(ObjectChar);
    text.replace(LineBreak, ParaBreak);
    return text;
}

void TRVView::InsertText(const QString &Text)
{
    // One UTF-16 unit with no selection counts as typing and may join the last step; longer text,
    // and text that replaces a selection, gets a step of its own.
    Replace(SelectionStart(), SelectionEnd(), Text, !HasSelection() && Text.size() == 1);
}

void TRVView::DeleteSelection()
{
    if (HasSelection())
        Replace(SelectionStart(), SelectionEnd(), QString(), false);
}

// Takes off a trailing accent alone, where DeleteForward removes the whole character. At the start
// of a line the unit before the caret is the break, and removing it joins the two lines.
void TRVView::DeleteBackward()
{
    if (HasSelection())
        DeleteSelection();
    else if (FCaret > 0)
        Replace(BackspaceFrom(LinearText(), FCaret), FCaret, QString(), false);
}

void TRVView::DeleteForward()
{
    if (HasSelection())
        DeleteSelection();
    else if (FCaret < LinearLength())
        Replace(FCaret, ClusterEdge(LinearText(), FCaret, 1), QString(), false);
}

void TRVView::CopyToClipboard() const
{
    if (HasSelection())
        QGuiApplication::clipboard()->setText(SelectedText());
}

// With no selection both calls do nothing, and the clipboard keeps what it had.
void TRVView::CutToClipboard()
{
    CopyToClipboard();
    DeleteSelection();
}

void TRVView::PasteFromClipboard()
{
    QString text = QGuiApplication::clipboard()->text();
    // The pair has to go before the single carriage return; the other way round "a\r\nb" would
    // come out with two breaks.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), ParaBreak);
    text.replace(QLatin1Char('\t'), QLatin1Char(' '));
    if (!text.isEmpty())
        Replace(SelectionStart(), SelectionEnd(), text, false);
}

// ---- geometry -----------------------------------------------------------------

QRect TRVView::CaretRectInLayout(int Pos) const
{
    // Gives the caret's place in layout coordinates, as a strip one pixel wide and as high as the
    // line. The result is a null rectangle when the layout has no piece for the item, which
    // callers test for.
    const TItemPos p = Locate(Pos);
    QRect result;
    if (p.Item < 0)
        return QRect(0, 0, 1, fontMetrics().height());
    const TRVItemContainer *root = &FDocument->Items;
    FLayout.ForEachPiece([&](const TRVPlacedPiece &pp) {
        // Positions count the items of the main document alone, so pieces inside table cells are
        // passed over; an item number there belongs to another list.
        if (pp.InCell || pp.Container != root || pp.Piece->ItemNo != p.Item)
            return true;
        const TRVPiece &piece = *pp.Piece;
        const QRect line = pp.LineRect;
        if (piece.Kind == TRVPiece::pkText) {
            // An item wrapped over several lines has a piece on each, and the offset picks the
            // piece.
            const int end = piece.TextStart + piece.TextLength;
            if (p.Offset < piece.TextStart || p.Offset > end)
                return true;
            const TRVRun &run = pp.Para->Runs[size_t(piece.Run)];
            const qreal dx =
                QFontMetricsF(run.Font).horizontalAdvance(run.Text.mid(piece.TextStart, p.Offset - piece.TextStart));
            // If one piece covers 0 to 5 and the next 5 to 9, offset 5 matches the first, the
            // search goes on, and the second overwrites the result. With no further piece the
            // first result stands.
            result = QRect(pp.Rect.left() + qRound(dx), line.top(), 1, line.height());
            // At a wrap the caret belongs to the start of the next line.
            return p.Offset == end;
        }
        // QRect::right() is the last column inside the rectangle, so the place after the object is
        // one further.
        const int x = p.Offset > 0 ? pp.Rect.right() + 1 : pp.Rect.left();
        result = QRect(x, line.top(), 1, line.height());
        return false;
    });
    return result;
}

QRect TRVView::CaretRect() const
{
    const QRect r = CaretRectInLayout(FCaret);
    return r.isNull() ? r : r.translated(ContentOrigin());
}

// Finds the text position nearest a point in two passes: the pieces of the nearest line are
// collected first, then the piece and the character are picked by x.
int TRVView::PositionAt(const QPoint &ViewportPos) const
{
    const QPoint pt = ViewportPos - ContentOrigin();
    const TRVItemContainer *root = &FDocument->Items;
    // The line nearest the point vertically, then the place nearest it in
    // that line.
    int bestDy = INT_MAX;
    int bestLineTop = 0;
    std::vector<TRVPlacedPiece> line;
    FLayout.ForEachPiece([&](const TRVPlacedPiece &pp) {
        if (pp.InCell || pp.Container != root)
            return true;
        const QRect lr = pp.LineRect;
        const int dy = pt.y() < lr.top() ? lr.top() - pt.y() : pt.y() > lr.bottom() ? pt.y() - lr.bottom() : 0;
        // A nearer line restarts the collection. At an equal distance another line replaces it
        // only when the point lies below, so the later one wins there.
        if (dy < bestDy || (dy == bestDy && lr.top() != bestLineTop && dy > 0 && pt.y() > lr.bottom())) {
            bestDy = dy;
            bestLineTop = lr.top();
            line.clear();
        }
        if (dy == bestDy && lr.top() == bestLineTop)
            line.push_back(pp);
        return true;
    });
    if (line.empty())
        return pt.y() < 0 ? 0 : LinearLength();
    // A point left of the whole line falls to its first piece; otherwise the last piece beginning
    // at or before the point is taken.
    const TRVPlacedPiece *target = &line.front();
    for (const TRVPlacedPiece &pp : line) {
        if (pt.x() >= pp.Rect.left())
            target = &pp;
    }
    const TRVPiece &piece = *target->Piece;
    if (piece.Kind == TRVPiece::pkText) {
        const TRVRun &run = target->Para->Runs[size_t(piece.Run)];
        const QFontMetricsF fm(run.Font);
        const int x = pt.x() - target->Rect.left();
        int best = piece.TextStart;
        qreal prev = 0;
        QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, run.Text);
        for (int k = 1; k <= piece.TextLength; ++k) {
            // Places inside a character with accents or a joined emoji are skipped, so a click
            // cannot put the caret there.
            characters.setPosition(piece.TextStart + k);
            if (!characters.isAtBoundary())
                continue;
            const qreal adv = fm.horizontalAdvance(run.Text.mid(piece.TextStart, k));
            // The border is the middle of the character: with edges at 10 and 20, x = 14 gives the
            // place at 10 and x = 16 the one at 20.
            if (x < (prev + adv) / 2)
                break;
            best = piece.TextStart + k;
            prev = adv;
        }
        // The end of a wrapped line is the start of the next.
        if (best == piece.TextStart + piece.TextLength && &line.back() == target
            && best < int(target->Item->ItemText.size()) && best > piece.TextStart)
            best -= target->Item->ItemText.at(best - 1).isSpace() ? 1 : 0;
        return LinearOf(piece.ItemNo, best);
    }
    // A click on the right half of an object goes after it, on the left half before it.
    const bool after = pt.x() > target->Rect.center().x() && piece.Kind != TRVPiece::pkBreak;
    return LinearOf(piece.ItemNo, after && target->Item->StyleNo < 0 ? 1 : 0);
}

// Aims a point at the wanted line and asks PositionAt what is there. Lines further off are
// estimated by the height of the current one.
int TRVView::MoveByLine(int Pos, int Lines) const
{
    const QRect r = CaretRectInLayout(Pos);
    if (r.isNull())
        return Pos;
    const int x = FDesiredX >= 0 ? FDesiredX : r.left();
    // With a line from 100 to 119, one line up aims at 99 and three up at 59; one down aims at 120
    // and three down at 160.
    const int y = Lines < 0 ? r.top() - 1 + (Lines + 1) * r.height() : r.bottom() + 1 + (Lines - 1) * r.height();
    if (y < 0)
        return 0;
    if (y >= FLayout.Height())
        return LinearLength();
    // PositionAt expects viewport coordinates and takes the origin off again.
    return PositionAt(QPoint(x, y) + ContentOrigin());
}

int TRVView::LineEdge(int Pos, bool End) const
{
    const QRect r = CaretRectInLayout(Pos);
    if (r.isNull())
        return Pos;
    const int y = r.center().y();
    // The x lies beyond either edge of any line, yet is only a quarter of the integer range, which
    // leaves room for the origin and the piece positions to be added or subtracted without
    // overflow.
    return PositionAt(QPoint(End ? INT_MAX / 4 : -INT_MAX / 4, y) + ContentOrigin());
}

int TRVView::WordLeft(int Pos) const
{
    const QString text = LinearText();
    int i = qMin(Pos, int(text.size()));
    // Skips what lies between words, breaks included, then the word itself: in "one, two" the
    // caret goes from 5 back to 0.
    while (i > 0 && !IsWordChar(text.at(i - 1)))
        --i;
    while (i > 0 && IsWordChar(text.at(i - 1)))
        --i;
    return ClusterEdge(text, i, 0);
}

int TRVView::WordRight(int Pos) const
{
    const QString text = LinearText();
    const int n = int(text.size());
    int i = qMax(0, Pos);
    while (i < n && IsWordChar(text.at(i)))
        ++i;
    // Goes on to the start of the next word, from 0 to 5 in "one, two", but halts before a
    // paragraph break so that the end of a paragraph is a stop of its own.
    while (i < n && !IsWordChar(text.at(i)) && text.at(i) != ParaBreak)
        ++i;
    // Nothing moved, as when the caret stands at a paragraph break; one character is crossed so
    // that repeated presses do not get stuck.
    if (i == Pos && i < n)
        return ClusterEdge(text, i, 1);
    // A stop inside a character is moved forward, not back, so that the result does not fall
    // behind the caret.
    return ClusterEdge(text, i, 0) < i ? ClusterEdge(text, i, 1) : i;
}

void TRVView::EnsureCaretVisible()
{
    const QRect r = CaretRectInLayout(FCaret);
    if (r.isNull())
        return;
    // Scroll positions count from above the top margin, layout positions from below it.
    const int top = r.top() + FDocument->TopMargin;
    const int bottom = r.bottom() + FDocument->TopMargin;
    const int h = viewport()->height();
    if (top < VScrollPos())
        SetVScrollPos(top);
    else if (bottom >= VScrollPos() + h)
        SetVScrollPos(bottom - h + 1);
}

void TRVView::RestartBlink()
{
    // Shown at once, so the caret stays visible while it is being moved or typed with.
    FCaretOn = true;
    // The platform gives the time of a full cycle, on and off, so the timer runs at half of it.
    // Zero or less means no blinking, and the caret then stays on.
    const int period = QApplication::cursorFlashTime() / 2;
    if (!FReadOnly && hasFocus() && period > 0)
        FBlink.start(period, this);
    else
        FBlink.stop();
    viewport()->update();
}

void TRVView::timerEvent(QTimerEvent *Event)
{
    if (Event->timerId() == FBlink.timerId()) {
        FCaretOn = !FCaretOn;
        const QRect r = CaretRect();
        // Repaints the caret's strip with a pixel to spare on each side, or the whole view when
        // the layout has no place for the caret.
        viewport()->update(r.isNull() ? viewport()->rect() : r.adjusted(-1, 0, 1, 0));
        return;
    }
    QAbstractScrollArea::timerEvent(Event);
}

void TRVView::focusInEvent(QFocusEvent *Event)
{
    QAbstractScrollArea::focusInEvent(Event);
    RestartBlink();
}

void TRVView::focusOutEvent(QFocusEvent *Event)
{
    QAbstractScrollArea::focusOutEvent(Event);
    FBlink.stop();
    viewport()->update();
}

// Works piece by piece in linear positions: each piece covers a to b, and the part shared with the
// selection is filled over the full height of the line.
void TRVView::PaintSelection(QPainter &Painter, const QPoint &Origin, const QRect &Clip) const
{
    if (!HasSelection() && !CaretShown())
        return;
    const TRVItemContainer *root = &FDocument->Items;
    if (HasSelection()) {
        const int from = SelectionStart(), to = SelectionEnd();
        const QColor back = palette().color(QPalette::Highlight).lighter(150);
        FLayout.ForEachPiece(
            [&](const TRVPlacedPiece &pp) {
                if (pp.InCell || pp.Container != root)
                    return true;
                const TRVPiece &piece = *pp.Piece;
                int a, b;
                if (piece.Kind == TRVPiece::pkText) {
                    a = LinearOf(piece.ItemNo, piece.TextStart);
                    b = a + piece.TextLength;
                } else {
                    a = LinearOf(piece.ItemNo, 0);
                    // An object covers one position. A piece of a text item that is not text
                    // itself covers none, so it is not lit.
                    b = a + (pp.Item->IsText() ? 0 : 1);
                }
                // A piece from 10 to 20 and a selection from 15 to 30 give 15 to 20; an empty
                // overlap is passed over.
                const int s = qMax(a, from), e = qMin(b, to);
                if (s >= e)
                    return true;
                int x0 = pp.Rect.left(), x1 = pp.Rect.right() + 1;
                if (piece.Kind == TRVPiece::pkText) {
                    const TRVRun &run = pp.Para->Runs[size_t(piece.Run)];
                    const QFontMetricsF fm(run.Font);
                    x0 = pp.Rect.left() + qRound(fm.horizontalAdvance(run.Text.mid(piece.TextStart, s - a)));
                    x1 = pp.Rect.left() + qRound(fm.horizontalAdvance(run.Text.mid(piece.TextStart, e - a)));
                }
                Painter.fillRect(QRect(x0, pp.LineRect.top(), x1 - x0, pp.LineRect.height()).translated(Origin), back);
                return true;
            },
            Clip);
    }
}

// ---- input --------------------------------------------------------------------

void TRVView::keyPressEvent(QKeyEvent *Event)
{
    if (FReadOnly) {
        QAbstractScrollArea::keyPressEvent(Event);
        return;
    }
    const bool shift = Event->modifiers() & Qt::ShiftModifier;
    const bool ctrl = Event->modifiers() & Qt::ControlModifier;
    // Vertical moves keep FDesiredX and any other move drops it, so the next one up or down starts
    // from the x of the caret. Shift leaves the anchor in place and so extends the selection.
    auto move = [&](int Pos, bool KeepX = false) {
        const int x = FDesiredX;
        SetCaretPos(Pos, shift);
        if (KeepX)
            FDesiredX = x;
        else
            FDesiredX = -1;
    };
    if (Event->matches(QKeySequence::Undo)) {
        Undo();
    } else if (Event->matches(QKeySequence::Redo)
               || (ctrl && Event->key() == Qt::Key_Y && !(Event->modifiers() & Qt::AltModifier))) {
        // Ctrl+Y works as redo even where the platform's own shortcut is another.
        Redo();
    } else if (Event->matches(QKeySequence::SelectAll)) {
        SelectAll();
    } else if (Event->matches(QKeySequence::Copy)) {
        CopyToClipboard();
    } else if (Event->matches(QKeySequence::Cut)) {
        CutToClipboard();
    } else if (Event->matches(QKeySequence::Paste)) {
        PasteFromClipboard();
    } else {
        switch (Event->key()) {
        case Qt::Key_Left:
            // An arrow without Shift first collapses the selection to its near edge instead of
            // moving on from the caret.
            if (HasSelection() && !shift)
                move(SelectionStart());
            else
                move(ctrl ? WordLeft(FCaret) : CharacterEdge(FCaret, -1));
            break;
        case Qt::Key_Right:
            if (HasSelection() && !shift)
                move(SelectionEnd());
            else
                move(ctrl ? WordRight(FCaret) : CharacterEdge(FCaret, 1));
            break;
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown: {
            // The x is read once, at the first vertical move, so crossing a short line does not
            // lose the column.
            if (FDesiredX < 0) {
                const QRect r = CaretRectInLayout(FCaret);
                FDesiredX = r.isNull() ? 0 : r.left();
            }
            int lines = Event->key() == Qt::Key_Up ? -1 : Event->key() == Qt::Key_Down ? 1 : 0;
            if (!lines) {
                const QRect r = CaretRectInLayout(FCaret);
                // A page is one line less than fits, so a line of the old page stays in sight: 400
                // pixels at 20 a line move by 19. The bounds guard against a zero line height and
                // a very low view.
                const int page = qMax(1, viewport()->height() / qMax(1, r.height()) - 1);
                lines = Event->key() == Qt::Key_PageUp ? -page : page;
            }
            move(MoveByLine(FCaret, lines), true);
            break;
        }
        case Qt::Key_Home: move(ctrl ? 0 : LineEdge(FCaret, false)); break;
        case Qt::Key_End: move(ctrl ? LinearLength() : LineEdge(FCaret, true)); break;
        case Qt::Key_Backspace:
            // At the start of the text WordLeft gives the caret itself, and the empty range leaves
            // no undo step.
            if (ctrl && !HasSelection())
                Replace(WordLeft(FCaret), FCaret, QString(), false);
            else
                DeleteBackward();
            break;
        case Qt::Key_Delete:
            if (ctrl && !HasSelection())
                Replace(FCaret, WordRight(FCaret), QString(), false);
            else
                DeleteForward();
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (FDocument->EditorOptions & rvoDoNotWantReturns) {
                // Left unaccepted, the key goes on to the parent widget, which may use Enter for
                // itself.
                Event->ignore();
                return;
            }
            // Shift+Enter breaks the line within the paragraph; Enter alone begins a new one.
            Replace(SelectionStart(), SelectionEnd(), shift ? QString(LineBreak) : QString(ParaBreak), false);
            break;
        case Qt::Key_Escape:
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            Event->ignore();
            return;
        default: {
            const QString text = Event->text();
            // The first character, not the first UTF-16 unit: an emoji comes
            // as one key event holding both halves of a surrogate pair.
            const char32_t first = text.isEmpty() ? 0 : text.at(0).isHighSurrogate() && text.size() > 1
                                                            ? QChar::surrogateToUcs4(text.at(0), text.at(1))
                                                            : char32_t(text.at(0).unicode());
            // A format character is typed too: the zero-width joiner that
            // builds an emoji sequence key by key, the non-joiner of Persian
            // keyboards, the direction marks of Arabic and Hebrew ones.
            const bool typed = QChar::isPrint(first) || QChar::category(first) == QChar::Other_Format;
            // Combinations with Ctrl or Alt are left to the base class, so a shortcut not handled
            // here does not type its letter.
            if (!text.isEmpty() && !ctrl && !(Event->modifiers() & Qt::AltModifier) && typed) {
                InsertText(text);
                break;
            }
            QAbstractScrollArea::keyPressEvent(Event);
            return;
        }
        }
    }
    Event->accept();
}

void TRVView::inputMethodEvent(QInputMethodEvent *Event)
{
    if (FReadOnly) {
        Event->ignore();
        return;
    }
    // Only committed text goes into the document: a dead key or a compose
    // sequence shows nothing until it is complete.
    if (!Event->commitString().isEmpty() || Event->replacementLength() > 0) {
        int from = SelectionStart(), to = SelectionEnd();
        // The replacement range counts from the caret: with the caret at 10, a start of -3 and a
        // length of 3 replace 7 to 10. When there is a selection, that is what gets replaced
        // instead.
        if (Event->replacementLength() > 0 && !HasSelection()) {
            from = qBound(0, FCaret + Event->replacementStart(), LinearLength());
            to = qBound(from, from + Event->replacementLength(), LinearLength());
        }
        Replace(from, to, Event->commitString(), from == to && Event->commitString().size() == 1);
    }
    Event->accept();
}

QVariant TRVView::inputMethodQuery(Qt::InputMethodQuery Query) const
{
    switch (Query) {
    case Qt::ImCursorRectangle: return CaretRect();
    case Qt::ImEnabled: return !FReadOnly;
    // The surrounding text is the whole linear text, so caret and anchor go out as they are, and
    // the offsets that come back in inputMethodEvent use the same count.
    case Qt::ImCursorPosition: return FCaret;
    case Qt::ImAnchorPosition: return FAnchor;
    case Qt::ImSurroundingText: return LinearText();
    case Qt::ImCurrentSelection: return SelectedText();
    default: return QAbstractScrollArea::inputMethodQuery(Query);
    }
}
