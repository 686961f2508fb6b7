// The caret side of the equation tree: how the caret walks rows and
// constructs, where it is drawn, what a click or a typed character does,
// and how ranges are deleted, cut out and replaced.
//
// The editor never moves the caret itself. It hands a caret event or a
// character event to the row that holds the caret, the nodes rewrite the
// event in place, and the editor takes the row, position and anchor from
// it. A request that cannot move leaves the event as it came.

#include "equation/EqConstructs.h"
#include "equation/EqDocument.h"
#include "equation/EqLeaves.h"
#include "equation/EqRow.h"
#include "equation/KVEqUtils.h"

#include <algorithm>

using namespace KVEqUtils;

namespace {

// A null node gives false, as dynamic_cast passes null through.
bool IsConstruct(TKVEqNode *Node)
{
    return dynamic_cast<TKVEqComposite *>(Node) != nullptr;
}

bool IsConstructOrRow(TKVEqNode *Node)
{
    return Node && (Node->AsRow() || IsConstruct(Node));
}

// Puts the caret at the start or the end of a row the caret enters.
void EnterStart(TKVEqCaretEvent &Event, TKVEqRow *Row)
{
    // Only the row and the position are set; the event's anchor keeps its old value.
    Event.Node = Row;
    Event.Position = 0;
}

// For an empty row EndPosition is 0, so entering at the end and at the start come to the same
// place.
void EnterEnd(TKVEqCaretEvent &Event, TKVEqRow *Row)
{
    Event.Node = Row;
    Event.Position = Row->EndPosition();
}

// An event for a child's own DeleteRange, so that what the child writes
// into it (a request to be selected) does not move the caret of the row.
TKVEqCaretEvent ChildEvent(const TKVEqCaretEvent &Event, int Position, int Anchor)
{
    // The child works on this copy, with positions counted from its own start. The caller must
    // copy back whatever it wants to keep, as DeleteAt does with Changed.
    TKVEqCaretEvent e(Event.Kind, Position, Anchor, Event.Node);
    e.Select = Event.Select;
    return e;
}

} // namespace

// ---------------------------------------------------------------------------
// Leaving a child

void TKVEqList::CaretLeftFrom(TKVEqNode *Child, TKVEqCaretEvent &Event)
{
    // Without a Child the count is used, so the caret enters the last child. From child 1 of two
    // it goes to the end of child 0's last row; from child 0, or from a node not found, it goes up
    // to the parent.
    const int i = Child ? IndexOf(Child) : GetCount();
    if (i <= 0) {
        if (m_parent)
            m_parent->CaretLeftFrom(this, Event);
        return;
    }
    // A child that has no row leaves the event untouched, and the caret stays.
    if (TKVEqRow *row = m_children.at(i - 1)->LastRow())
        EnterEnd(Event, row);
}

void TKVEqList::CaretRightFrom(TKVEqNode *Child, TKVEqCaretEvent &Event)
{
    // Here a missing Child means past the end, so the request goes up. An index of -1 passes the
    // test below and leads into child 0.
    const int i = Child ? IndexOf(Child) : GetCount();
    if (i + 1 < GetCount() && i >= -1) {
        if (TKVEqRow *row = m_children.at(i + 1)->FirstRow())
            EnterStart(Event, row);
        return;
    }
    if (m_parent)
        m_parent->CaretRightFrom(this, Event);
}

void TKVEqComposite::CaretLeftFrom(TKVEqNode *Child, TKVEqCaretEvent &Event)
{
    // With the select flag, moving out of a construct selects the whole of it in its row instead
    // of entering a neighbour. At offset 3 and length 1, moving left gives Position 3 and Anchor
    // 4, so the moving end lies on the side of travel.
    auto *row = m_parent ? m_parent->AsRow() : nullptr;
    if (Event.Select && row) {
        const int i = row->IndexOf(this);
        Event.Node = row;
        Event.Position = row->OffsetOf(i);
        Event.Anchor = row->OffsetOf(i + 1);
        return;
    }
    TKVEqList::CaretLeftFrom(Child, Event);
}

void TKVEqComposite::CaretRightFrom(TKVEqNode *Child, TKVEqCaretEvent &Event)
{
    // The mirror of leaving left: the anchor takes the front edge and the caret the back edge, so
    // 3 and 4 come out as Anchor 3 and Position 4.
    auto *row = m_parent ? m_parent->AsRow() : nullptr;
    if (Event.Select && row) {
        const int i = row->IndexOf(this);
        Event.Node = row;
        Event.Anchor = row->OffsetOf(i);
        Event.Position = row->OffsetOf(i + 1);
        return;
    }
    TKVEqList::CaretRightFrom(Child, Event);
}

void TKVEqSqrt::CaretLeftFrom(TKVEqNode *Child, TKVEqCaretEvent &Event)
{
    // Without an index, or with the select flag, as any construct. From the
    // radicand (child 0) into the index (child 1); from the index out.
    if (GetCount() < 2 || Event.Select) {
        TKVEqComposite::CaretLeftFrom(Child, Event);
        return;
    }
    // The general walk follows child order, but here child 1 comes before child 0 as the caret
    // travels. Moving left therefore goes from 0 to the end of 1, and from 1 out to the parent.
    if (Child == GetRow(0)) {
        EnterEnd(Event, GetRow(1));
        return;
    }
    if (m_parent)
        m_parent->CaretLeftFrom(this, Event);
}

void TKVEqSqrt::CaretRightFrom(TKVEqNode *Child, TKVEqCaretEvent &Event)
{
    if (GetCount() < 2 || Event.Select) {
        TKVEqComposite::CaretRightFrom(Child, Event);
        return;
    }
    // Moving right runs the other way: from child 1 to the start of child 0, and from child 0 out.
    if (Child == GetRow(1)) {
        EnterStart(Event, GetRow(0));
        return;
    }
    if (m_parent)
        m_parent->CaretRightFrom(this, Event);
}

// A nested row or a construct at index i leaves into this row.
void TKVEqRow::CaretLeftFrom(TKVEqNode *Child, TKVEqCaretEvent &Event)
{
    // A child that is not found counts as the first one, so the offset lookups get no negative
    // index.
    const int i = std::max(0, Child ? IndexOf(Child) : GetCount());
    if (Event.Select) {
        Event.Node = this;
        Event.Position = OffsetOf(i);
        Event.Anchor = OffsetOf(std::min(i + 1, GetCount()));
        return;
    }
    // When the node before is itself a nested row, the caret goes straight into it, at its start
    // even though it came from the right.
    if (i > 0 && i <= GetCount() && m_children.at(i - 1)->AsRow()) {
        EnterStart(Event, m_children.at(i - 1)->AsRow());
        return;
    }
    // Otherwise the caret stops just before the child it left. With a run of length 2 in front of
    // it, that is position 2.
    Event.Node = this;
    Event.Position = OffsetOf(std::min(i, GetCount()));
}

void TKVEqRow::CaretRightFrom(TKVEqNode *Child, TKVEqCaretEvent &Event)
{
    const int i = std::max(0, Child ? IndexOf(Child) : GetCount());
    // The child is taken as one caret position wide, so the selection runs from its offset to one
    // further.
    if (Event.Select) {
        Event.Node = this;
        Event.Anchor = OffsetOf(std::min(i, GetCount()));
        Event.Position = Event.Anchor + 1;
        return;
    }
    const int j = i + 1;
    // Nothing follows the child, so the caret stops at the end of this row.
    if (j >= GetCount()) {
        Event.Node = this;
        Event.Position = CaretLength();
        return;
    }
    TKVEqNode *next = m_children.at(j);
    if (TKVEqRow *row = next->AsRow()) {
        EnterStart(Event, row);
        return;
    }
    // Leaving a nested row goes directly into a construct that follows it. Leaving a construct
    // does not: there the caret first stops between the two.
    if (Child && Child->AsRow() && IsConstruct(next)) {
        if (TKVEqRow *row = next->FirstRow()) {
            EnterStart(Event, row);
            return;
        }
    }
    Event.Node = this;
    Event.Position = OffsetOf(j);
}

// ---------------------------------------------------------------------------
// Moving

int TKVEqRow::EndPosition()
{
    // An empty row has the single position 0, whatever CaretLength gives for it.
    return m_children.isEmpty() ? 0 : CaretLength();
}

// Sends the event to the handler for its kind. Deleting comes through here too, and DeleteRange
// serves both a bare caret and a range. An unknown kind changes nothing.
void TKVEqRow::MoveCaret(TKVEqCaretEvent &Event)
{
    switch (Event.Kind) {
    case TKVEqCaretEvent::ckDelete: DeleteRange(Event); break;
    case TKVEqCaretEvent::ckLeft: CaretLeft(Event); break;
    case TKVEqCaretEvent::ckRight: CaretRight(Event); break;
    case TKVEqCaretEvent::ckUp: CaretUpDown(Event, true); break;
    case TKVEqCaretEvent::ckDown: CaretUpDown(Event, false); break;
    case TKVEqCaretEvent::ckHome: CaretHome(Event); break;
    case TKVEqCaretEvent::ckEnd: CaretEnd(Event); break;
    case TKVEqCaretEvent::ckNextBox: CaretNextBox(Event); break;
    case TKVEqCaretEvent::ckPrevBox: CaretPrevBox(Event); break;
    default: break;
    }
}

void TKVEqRow::CaretLeft(TKVEqCaretEvent &Event)
{
    const int p = Event.Position;
    if (Event.Select && p > 0) {
        // The selection grows inside the row; constructs are not entered.
        Event.Position = p - 1;
        return;
    }
    // At the front the parent decides where to go. With the select flag set, that is how a
    // selection grows from inside a construct to the whole construct. The outermost row has no
    // parent and keeps the caret.
    if (p <= 0 || m_children.isEmpty()) {
        if (m_parent)
            m_parent->CaretLeftFrom(this, Event);
        return;
    }
    const int d = ChildIndexAt(p);
    if (d < 0)
        return;
    const bool atEnd = p >= CaretLength();
    const bool atStart = p == OffsetOf(d);
    // Only at a child's edge can the caret enter something. Take a run of length 2 and then a
    // fraction of length 1: at 3, the row's end, the child to the left is the fraction and its
    // last row is entered at the end. At 2 it is the run, which has no row to enter, so the caret
    // steps to 1.
    if (atStart || atEnd) {
        const int left = atEnd && !atStart ? d : d - 1;
        if (left >= 0 && left < GetCount()) {
            if (TKVEqRow *row = m_children.at(left)->LastRow()) {
                EnterEnd(Event, row);
                return;
            }
        }
    }
    Event.Position = p - 1;
}

void TKVEqRow::CaretRight(TKVEqCaretEvent &Event)
{
    const int p = Event.Position;
    const int length = CaretLength();
    // A growing selection steps over a construct as over one character and does not go inside.
    if (Event.Select && p < length && !m_children.isEmpty()) {
        Event.Position = p + 1;
        return;
    }
    if (p >= length || m_children.isEmpty()) {
        if (m_parent)
            m_parent->CaretRightFrom(this, Event);
        return;
    }
    const int d = ChildIndexAt(p);
    // Only the front edge of a child leads into it. Inside a run, or before a leaf without rows,
    // the caret moves on by one.
    if (d >= 0 && p == OffsetOf(d)) {
        if (TKVEqRow *row = m_children.at(d)->FirstRow()) {
            EnterStart(Event, row);
            return;
        }
    }
    Event.Position = p + 1;
}

void TKVEqRow::CaretUpDown(TKVEqCaretEvent &Event, bool Up)
{
    const int p = Event.Position;
    // The lefts and widths compared below are filled by layout, so the metrics must be brought up
    // to date first.
    GetMetrics();
    const QRect abs = GetCaretRect(p);
    const QPoint origin = GetAbsoluteOrigin();
    // Children give their left edge relative to the row, so the caret's rectangle is shifted from
    // absolute to row coordinates.
    const QRect r = abs.translated(-origin);
    TKVEqRow *target = nullptr;
    int best = 100000;
    for (TKVEqNode *c : std::as_const(m_children)) {
        if (c->ScriptKind() != (Up ? 1 : 2))
            continue;
        const int cl = c->GetLeft(), cr = c->GetLeft() + c->GetWidth();
        const int rRight = r.left() + r.width();
        int distance;
        // The distance is measured to the near edge. With the caret at 20 and 1 wide, a script
        // from 10 to 18 is 21 - 18 = 3 away and one that starts at 22 is 2 away, so the second
        // wins. A script that starts before the caret and ends beyond it gets 100000.
        if (cl < r.left())
            distance = rRight >= cr ? rRight - cr : 100000;
        else
            distance = cl - r.left();
        // Strictly less, so the first of two equal scripts is kept and a distance of 100000 is not
        // chosen.
        if (distance < best) {
            best = distance;
            target = c->FirstRow();
        }
    }
    // A script in this row comes before the rows of an enclosing stack, which are tried only when
    // no script fits.
    if (!target) {
        if (auto *stack = dynamic_cast<TKVEqStack *>(m_parent)) {
            const int index = stack->IndexOf(this);
            target = Up ? stack->RowAbove(index) : stack->RowBelow(index);
        }
    }
    if (!target)
        return;
    Event.Node = target;
    // The absolute left edge of the old caret is looked up in the target row, so the caret keeps
    // its column as nearly as the new row allows.
    Event.Position = target->CaretPosFromPoint(abs.left(), target->GetAbsoluteOrigin().y());
}

void TKVEqRow::CaretHome(TKVEqCaretEvent &Event)
{
    // The first press goes to the start of the row. A press at the start leaves through the
    // parent, and the zero below then applies to whichever row the event names by that time.
    if (Event.Position <= 0) {
        if (!m_parent)
            return;
        m_parent->CaretLeftFrom(this, Event);
    }
    Event.Position = 0;
}

void TKVEqRow::CaretEnd(TKVEqCaretEvent &Event)
{
    if (Event.Position < EndPosition()) {
        Event.Position = EndPosition();
        return;
    }
    if (!m_parent)
        return;
    m_parent->CaretRightFrom(this, Event);
    // Read from the event's row, not this one, since the parent may have moved the caret
    // elsewhere. If it did not, this is still the present row's end.
    Event.Position = Event.Node->EndPosition();
}

// Looks only at the direct children of List and does not test Index itself. Found is written only
// on success. A direction other than ckNextBox searches backwards.
bool TKVEqRow::FindBoxRow(TKVEqList *List, int Index, int Direction, int &Found)
{
    if (!List)
        return false;
    const int count = List->GetCount();
    // A child that was not found comes in as -1 and is treated as 0, so a forward search then
    // begins at child 1.
    Index = std::clamp(Index, 0, count);
    if (Direction == TKVEqCaretEvent::ckNextBox) {
        for (int i = Index + 1; i < count; ++i)
            if (TKVEqRow *row = List->GetChild(i)->AsRow(); row && row->IsBox()) {
                Found = i;
                return true;
            }
    } else {
        for (int i = std::min(Index, count) - 1; i >= 0; --i)
            if (TKVEqRow *row = List->GetChild(i)->AsRow(); row && row->IsBox()) {
                Found = i;
                return true;
            }
    }
    return false;
}

void TKVEqRow::CaretNextBox(TKVEqCaretEvent &Event)
{
    const int p = Event.Position;
    // At the end of this row the next box among its siblings is tried first, and only then does
    // the caret leave through the parent in the ordinary way.
    if (p >= EndPosition() || m_children.isEmpty()) {
        if (!m_parent)
            return;
        int found = 0;
        if (FindBoxRow(m_parent, m_parent->IndexOf(this), TKVEqCaretEvent::ckNextBox, found))
            EnterStart(Event, m_parent->GetChild(found)->AsRow());
        else
            m_parent->CaretRightFrom(this, Event);
        return;
    }
    const int c = ChildIndexAt(p);
    if (c < 0)
        return;
    TKVEqNode *x = m_children.at(c);
    int found = 0;
    // The order of preference: a box at the caret, a later box in this row, a construct that
    // starts at the caret, and last the far edge of the present child. In a plain run "12" at
    // position 1 only the last applies and gives 2.
    if (TKVEqRow *row = x->AsRow(); row && row->IsBox())
        EnterStart(Event, row);
    else if (FindBoxRow(this, c, TKVEqCaretEvent::ckNextBox, found))
        EnterStart(Event, m_children.at(found)->AsRow());
    else if (p == OffsetOf(c) && IsConstructOrRow(x) && x->FirstRow())
        EnterStart(Event, x->FirstRow());
    else
        Event.Position = OffsetOf(c + 1);
}

void TKVEqRow::CaretPrevBox(TKVEqCaretEvent &Event)
{
    const int p = Event.Position;
    int found = 0;
    if (p <= 0 || m_children.isEmpty()) {
        if (!m_parent)
            return;
        if (FindBoxRow(m_parent, m_parent->IndexOf(this), TKVEqCaretEvent::ckPrevBox, found))
            EnterStart(Event, m_parent->GetChild(found)->AsRow());
        else
            m_parent->CaretLeftFrom(this, Event);
        return;
    }
    const int a = ChildIndexAt(p);
    if (a < 0)
        return;
    TKVEqNode *x = m_children.at(a);
    const int o = OffsetOf(a);
    // The caret is inside the child or at its end. The search begins before this child, so if no
    // earlier box exists, the child's own last row is tried, and then its front edge.
    if (o < p) {
        if (FindBoxRow(this, a, TKVEqCaretEvent::ckPrevBox, found))
            EnterStart(Event, m_children.at(found)->AsRow());
        else if (IsConstructOrRow(x) && x->LastRow())
            EnterEnd(Event, x->LastRow());
        else
            Event.Position = o;
        return;
    }
    // At the front of the first child nothing in this row lies further left.
    if (a == 0) {
        if (m_parent)
            m_parent->CaretLeftFrom(this, Event);
        return;
    }
    // A box is entered at its start even when moving backwards; other rows are entered at their
    // end.
    if (FindBoxRow(this, a, TKVEqCaretEvent::ckPrevBox, found)) {
        EnterStart(Event, m_children.at(found)->AsRow());
        return;
    }
    TKVEqNode *y = m_children.at(a - 1);
    if (IsConstructOrRow(y) && y->LastRow())
        EnterEnd(Event, y->LastRow());
    else
        Event.Position = OffsetOf(a - 1);
}

// ---------------------------------------------------------------------------
// Caret and selection rectangles, clicks

QRect TKVEqRow::GetCaretRect(int Position)
{
    // The rectangle is absolute. Metrics come first, as origins and sizes depend on them.
    GetMetrics();
    const QPoint origin = GetAbsoluteOrigin();
    if (m_children.isEmpty())
        return QRect(origin.x() + PercentOfEm(Margin) + 1, origin.y() + 1, 1, std::max(0, GetHeight() - 2));
    if (Position >= CaretLength())
        return QRect(origin.x() + GetWidth(), origin.y(), 1, GetHeight());
    const int c = ChildIndexAt(std::max(Position, 0));
    if (c < 0)
        return QRect();
    TKVEqNode *child = m_children.at(c);
    const int o = OffsetOf(c);
    // Inside a child the child draws the caret, with the position counted from its own start.
    if (Position > o)
        return child->GetCaretRect(Position - o);
    // Between two nodes the caret belongs to the leaf on its left, so it takes that leaf's height.
    // After a run of length 2 and before a fraction, position 2 is asked of the run as its
    // position 2.
    if (c > 0 && !IsConstructOrRow(m_children.at(c - 1)))
        return m_children.at(c - 1)->GetCaretRect(Position - OffsetOf(c - 1));
    // A script is small and shifted, so the caret before it follows the node on its left, even a
    // construct. With no such node it takes the height of the whole row.
    if (child->ScriptKind() != 0) {
        if (c > 0)
            return m_children.at(c - 1)->GetCaretRect(Position - OffsetOf(c - 1));
        return QRect(origin.x() - 1, origin.y(), 1, GetHeight());
    }
    const QPoint co = child->GetAbsoluteOrigin();
    return QRect(co.x() - 1, co.y(), 1, child->GetHeight());
}

// A point left of the first child or right of the last is given to that child, so a click outside
// the row still finds a place.
int TKVEqRow::CaretPosFromPoint(int X, int Y)
{
    GetMetrics();
    if (m_children.isEmpty())
        return 0;
    const int rx = X - GetAbsoluteOrigin().x();
    int index = -1;
    TKVEqNode *first = m_children.first();
    TKVEqNode *last = m_children.last();
    if (rx < first->GetLeft())
        index = 0;
    else if (rx > last->GetLeft() + last->GetWidth())
        index = GetCount() - 1;
    else
        for (int i = 0; i < GetCount(); ++i) {
            TKVEqNode *c = m_children.at(i);
            // The loop goes on after a hit, so on an edge shared by two children the right one
            // wins.
            if (rx >= c->GetLeft() && rx <= c->GetLeft() + c->GetWidth())
                index = i;
        }
    // A point in a gap between children matches none and gives position 0.
    if (index < 0)
        return 0;
    // The child gets the absolute point, not rx, because it takes off its own origin.
    return OffsetOf(index) + m_children.at(index)->CaretPosFromPoint(X, Y);
}

QRect TKVEqRow::GetSelectionRect(int From, int To)
{
    GetMetrics();
    if (From > To)
        std::swap(From, To);
    if (m_children.isEmpty())
        return QRect(GetAbsoluteOrigin(), QSize(GetWidth(), GetHeight()));
    const int first = ChildIndexAt(std::max(From, 0));
    const int last = ChildIndexAt(std::max(To, 0));
    // Starts as a null rectangle, which adds nothing to a union.
    QRect r;
    for (int i = first; i <= last && i >= 0; ++i) {
        TKVEqNode *c = m_children.at(i);
        const int o = OffsetOf(i);
        // Each child is asked in its own positions. For 1 to 3 over a run of length 2 and a
        // construct of length 1, the run gives its 1 to 2 and the construct all of itself.
        if (first == last)
            r |= c->GetSelectionRect(From - o, To - o);
        else if (i == first && From > o)
            r |= c->GetSelectionRect(From - o, c->CaretLength());
        else if (i == last && To < OffsetOf(i + 1)) {
            // When the range ends exactly where the last child starts, nothing of that child is
            // selected.
            if (To > o)
                r |= c->GetSelectionRect(0, To - o);
        } else
            r |= c->GetSelectionRect(0, c->CaretLength());
    }
    return r;
}

void TKVEqRow::CaretAfterInsert(TKVEqRow *&Row, int &Position)
{
    Row = this;
    Position = 0;
}

// ---------------------------------------------------------------------------
// Deleting

void TKVEqRow::SelectEnclosingConstruct(TKVEqCaretEvent &Event)
{
    // Climbs until the list above is a row. By then x is that row's child holding this one,
    // however many lists lie between.
    TKVEqNode *x = this;
    TKVEqList *a = m_parent;
    while (a && !a->AsRow()) {
        x = a;
        a = a->Parent();
    }
    // No row above, or this row is a direct child of one: there is no construct to select, and the
    // event stays as it came.
    if (!a || x == this)
        return;
    TKVEqRow *row = a->AsRow();
    Event.Node = row;
    Event.Anchor = row->OffsetOf(row->IndexOf(x));
    Event.Position = Event.Anchor + 1;
    Event.Select = true;
}

void TKVEqRow::DeleteRange(TKVEqCaretEvent &Event)
{
    if (TKVEqRow *parent = m_parent ? m_parent->AsRow() : nullptr) {
        // A nested row (an empty box) is selected in its row first.
        Event.Node = parent;
        Event.Anchor = parent->OffsetOf(parent->IndexOf(this));
        Event.Position = Event.Anchor + 1;
        Event.Select = true;
        return;
    }
    const int from = std::min(Event.Position, Event.Anchor);
    const int to = std::max(Event.Position, Event.Anchor);
    if (from == to) {
        DeleteAt(Event);
        return;
    }
    // A position below 0 asks for something before this row's start, which only the enclosing
    // construct can answer. It is selected and not yet deleted.
    if (from < 0) {
        SelectEnclosingConstruct(Event);
        return;
    }
    if (m_children.isEmpty())
        return;
    const int first = ChildIndexAt(from);
    const int last = ChildIndexAt(std::min(to, CaretLength()));
    if (first < 0 || last < 0)
        return;
    // Offsets before anything changes.
    QList<int> offsets;
    // Holds one entry more than there are children, so that each child's end can be read as well
    // as its start. Deleting inside one child shortens it and would shift the offsets of those
    // after it.
    for (int i = first; i <= last + 1; ++i)
        offsets << OffsetOf(std::min(i, GetCount()));
    // Removal waits until the loop is over, since taking a child out at once would move the
    // indexes the loop runs on.
    QList<TKVEqNode *> remove;
    auto deleteIn = [&](TKVEqNode *c, int position, int anchor) {
        TKVEqCaretEvent e = ChildEvent(Event, position, anchor);
        c->DeleteRange(e);
        if (c->IsEmpty())
            remove << c;
    };
    // A child wholly covered goes; one partly covered deletes its own part and goes only if that
    // empties it. Take "123", "+" and "45" with the range 1 to 5: the run is cut from 1 to 3, the
    // operator goes, and "45" is cut from 0 to 1, leaving "1" and "5" with the caret at 1.
    for (int i = first; i <= last; ++i) {
        TKVEqNode *c = m_children.at(i);
        const int o = offsets.at(i - first), e = offsets.at(i - first + 1);
        if (first == last) {
            if (from == o && to >= e)
                remove << c;
            else
                deleteIn(c, to - o, from - o);
        } else if (i == first && from > o) {
            deleteIn(c, e - o, from - o);
        } else if (i == last) {
            if (to >= e)
                remove << c;
            else if (to > o)
                deleteIn(c, to - o, 0);
        } else {
            remove << c;
        }
    }
    for (TKVEqNode *c : std::as_const(remove))
        Remove(c); // freed as the pointer drops
    InvalidateUp();
    Event.Node = this;
    Event.Position = Event.Anchor = from;
    Event.Changed = true;
}

// Deletes what follows the caret, and is reached from DeleteRange when both ends are equal.
void TKVEqRow::DeleteAt(TKVEqCaretEvent &Event)
{
    const int p = Event.Position;
    const int anchor = Event.Anchor;
    if (p < 0) {
        SelectEnclosingConstruct(Event);
        return;
    }
    if (m_children.isEmpty()) {
        // An empty row in a construct has nothing to delete. With the flag set, leaving to the
        // right makes the parent select the whole construct.
        if (m_parent && IsConstruct(m_parent)) {
            Event.Select = true;
            m_parent->CaretRightFrom(this, Event);
        }
        return;
    }
    if (p >= CaretLength())
        return;
    const int c = ChildIndexAt(p);
    if (c < 0)
        return;
    TKVEqNode *x = m_children.at(c);
    const int o = OffsetOf(c);
    TKVEqCaretEvent e = ChildEvent(Event, p - o, anchor - o);
    // Cleared first, so that if the flag is set after the call, it is the child's own request.
    e.Select = false;
    x->DeleteRange(e);
    Event.Position = p;
    Event.Anchor = anchor;
    Event.Changed = Event.Changed || e.Changed;
    // A leaf that lost its last character must not stay behind as an empty node.
    if (x->IsEmpty()) {
        Remove(x);
        InvalidateUp();
    }
    if (e.Select) {
        // The node refused to go and asks to be selected; the next deletion
        // removes it.
        Event.Node = this;
        Event.Select = true;
        // For a construct at 2 this gives Anchor 2 and Position 3. The next deletion sees a range
        // that covers the child and takes it out whole.
        if (p < CaretLength())
            Event.Position = p + 1;
    }
}

// ---------------------------------------------------------------------------
// Typing and inserting

std::unique_ptr<TKVEqNode> TKVEqDocument::NodeForChar(QChar C) const
{
    // The first match wins, so the order is the rule: operators, parentheses kept as text,
    // brackets, the blank, text characters, then the rest of printable ASCII. Null means the
    // character cannot be typed here.
    int code = 0;
    if (CharToOp(C, code))
        return std::make_unique<TKVEqOp>(code);
    if ((C == QLatin1Char('(') || C == QLatin1Char(')')) && AllowNegParens)
        return std::make_unique<TKVEqText>(QString(C));
    if (IsBracketChar(C))
        return std::make_unique<TKVEqParen>(C);
    if (C == QLatin1Char(' ')) {
        // Where the blank is the document's comma character, it becomes text like the digits
        // around it instead of a node of its own.
        if (CommaChar() == QLatin1Char(' '))
            return std::make_unique<TKVEqText>(QString(C));
        return std::make_unique<TKVEqChar>(C);
    }
    if (IsTextChar(C))
        return std::make_unique<TKVEqText>(QString(C));
    if (C.unicode() >= 33 && C.unicode() <= 126)
        return std::make_unique<TKVEqChar>(C);
    return nullptr;
}

namespace {

// Whether the character just before Position in Row is the document's
// currency sign.
bool CurrencyBefore(TKVEqRow &Row, TKVEqDocument &Doc, int Position)
{
    if (Position <= 0)
        return false;
    // Looks up the node that holds the character before the caret, then that character's index in
    // it. In "$5" with the caret at 1, the node starts at 0 and the index is 0.
    const int index = Row.ChildIndexAt(Position - 1);
    if (index < 0)
        return false;
    const QChar currency = EqCurrencyChar(Doc.CurrencyType);
    TKVEqNode *x = Row.GetChild(index);
    const int at = Position - 1 - Row.OffsetOf(index);
    if (auto *text = dynamic_cast<TKVEqText *>(x))
        return at >= 0 && at < text->Text.size() && text->Text.at(at) == currency;
    if (auto *single = dynamic_cast<TKVEqChar *>(x))
        return at == 0 && single->Char == currency;
    return false;
}

} // namespace

void TKVEqRow::TypeChar(TKVEqCharEvent &Event)
{
    const int p = Event.Position;
    const QChar c = Event.Char;
    if (c == QLatin1Char('=') && !m_children.isEmpty()) {
        // Before the row's end the lookup gives the child after the caret, so one is taken off to
        // reach the child before it. At the end it already gives the last child.
        int a = ChildIndexAt(p);
        if (p < CaretLength() && a > 0)
            --a;
        if (a >= 0) {
            auto *op = dynamic_cast<TKVEqOp *>(m_children.at(a));
            // The difference of 1 makes sure the caret stands right behind the operator. With an
            // operator at 0, "45" at 1 and the caret at 2, the difference is 2, so the "=" is
            // typed as usual.
            if (op && (op->Code == 8 || op->Code == 9) && p - OffsetOf(a) == 1) {
                op->SetCode(op->Code == 8 ? 10 : 11);
                InvalidateUp();
                // The operator only changes its code and nothing is inserted, so the event's row
                // and position stay valid.
                return;
            }
        }
    }
    TKVEqDocument *doc = GetDocument();
    if (c == QLatin1Char(' ') && doc && doc->AllowDollarNumbers && CurrencyBefore(*this, *doc, p)) {
        // The player writes amounts with a padding blank after the sign
        // ("$ 572.66"); a student copying that blank stays in the amount.
        Event.Row = nullptr;
        return;
    }
    std::unique_ptr<TKVEqNode> node = doc ? doc->NodeForChar(c) : nullptr;
    // A null row in the event reports that the character was not taken.
    if (!node) {
        Event.Row = nullptr;
        return;
    }
    if (m_children.isEmpty()) {
        if (TKVEqRow *parent = m_parent ? m_parent->AsRow() : nullptr) {
            // The box dissolves into its row at the next layout.
            Event.Row = parent;
            // Worked out before the insertion, while this row is still a child at a known offset.
            // The caret lands behind the new character in the outer row.
            Event.Position = parent->OffsetOf(parent->IndexOf(this)) + 1;
        } else {
            Event.Position = p + 1;
        }
        Insert(std::move(node), -1);
        return;
    }
    const int index = ChildIndexAt(p);
    TKVEqNode *x = m_children.at(index);
    const int o = OffsetOf(index);
    TKVEqOwnedNodes nodes;
    nodes.push_back(std::move(node));
    TKVEqRow *row = x->AsRow();
    if (!row) {
        // A leaf decides for itself how to take the node at this place within it.
        x->InsertNodes(std::move(nodes), p - o);
    } else if (row->IsBox() || index == 0) {
        // Before the box; also before a nested row that no node precedes,
        // so that nothing typed is lost.
        Insert(std::move(nodes.front()), index);
    } else {
        // The nested row is no box, so the character goes to the node in front of it, at a
        // position counted from that node's start.
        TKVEqNode *before = m_children.at(index - 1);
        before->InsertNodes(std::move(nodes), p - OffsetOf(index - 1));
    }
    InvalidateUp();
    Event.Position = p + 1;
}

TKVEqNode *TKVEqRow::InsertNodes(TKVEqOwnedNodes Nodes, int Position)
{
    if (Nodes.empty())
        return nullptr;
    // Taken before the list is moved away. The pointer stays good because ownership moves, not the
    // node.
    TKVEqNode *first = Nodes.front().get();
    if (m_children.isEmpty()) {
        AppendNodes(std::move(Nodes));
        return first;
    }
    const int d = ChildIndexAt(std::max(Position, 0));
    // At a child's front edge the nodes go before it; further in, or at its end, the child places
    // them.
    if (Position <= OffsetOf(d))
        InsertNodesBefore(std::move(Nodes), m_children.at(d));
    else
        m_children.at(d)->InsertNodes(std::move(Nodes), Position - OffsetOf(d));
    InvalidateUp();
    return first;
}

TKVEqOwnedNodes TKVEqRow::ExtractRange(int A, int B)
{
    if (A > B)
        std::swap(A, B);
    TKVEqOwnedNodes out;
    if (m_children.isEmpty() || A == B)
        return out;
    Editing = true;
    A = std::clamp(A, 0, CaretLength());
    B = std::clamp(B, 0, CaretLength());
    // Cuts the children that the two ends fall inside, so the range is made of whole nodes.
    // Splitting changes the number of children, so the index is looked up anew for each end.
    // "1234" from 1 to 3 becomes "123" and "4", then "1", "23" and "4".
    for (int at : {B, A}) {
        const int i = ChildIndexAt(at);
        if (i >= 0 && at > OffsetOf(i) && at < OffsetOf(i + 1)) {
            m_children.at(i)->SplitAt(at - OffsetOf(i));
            InvalidateUp();
        }
    }
    const int f = ChildIndexAt(A);
    int g = ChildIndexAt(B);
    // The range stops before index g. At the row's end the lookup would give the last child and
    // leave it out, so the count is used.
    if (B >= CaretLength())
        g = GetCount();
    // The same index is taken out each time, because the children behind it move down by one.
    for (int i = f; i < g; ++i)
        out.push_back(Extract(f));
    InvalidateUp();
    Editing = false;
    return out;
}

// Puts Nodes in place of the selection and gives the selection to the node at Focus. With "23"
// selected in "1234" and the nodes "(", a box and ")", the row becomes "1", "(", "23", ")", "4"
// and the ")" is returned.
TKVEqNode *TKVEqRow::ReplaceRange(TKVEqOwnedNodes Nodes, int Focus, int Position, int Anchor)
{
    // Tested before the row is touched, so a bad Focus leaves the equation unchanged.
    if (Focus < 0 || Focus >= int(Nodes.size()) || !Nodes[Focus])
        return nullptr;
    TKVEqOwnedNodes selection = ExtractRange(Anchor, Position);
    // ExtractRange may have cleared the flag on its way out, so it is set again for the insertion.
    Editing = true;
    // The row is shorter after the cut, so the start of the range is clamped to its new length.
    const int m = std::clamp(std::min(Anchor, Position), 0, CaretLength());
    QList<TKVEqNode *> views;
    // Plain pointers are kept because the owners are moved into the row below, while Focus must
    // still be found by its index.
    for (const std::unique_ptr<TKVEqNode> &n : Nodes)
        views << n.get();
    int e = 0;
    if (m_children.isEmpty()) {
        AppendNodes(std::move(Nodes));
    } else {
        e = ChildIndexAt(m);
        TKVEqNode *reference = m_children.at(e);
        if (m <= OffsetOf(e))
            InsertNodesBefore(std::move(Nodes), reference);
        else
            InsertNodesAfter(std::move(Nodes), reference);
    }
    TKVEqNode *focus = views.at(Focus);
    TKVEqNode *result = focus;
    if (TKVEqRow *box = focus->AsRow()) {
        // The selection takes the place of the box.
        int at = IndexOf(box);
        // The nodes go in one by one at the box's index and push it to the right. It is removed
        // only afterwards, so the index holds.
        for (std::unique_ptr<TKVEqNode> &n : selection)
            Insert(std::move(n), at++);
        Remove(box);
        // The box no longer exists, so another node is returned: the one after it in Nodes, else
        // the child now at the index where the insertion began, or null past the end.
        if (Focus + 1 < views.size())
            result = views.at(Focus + 1);
        else
            result = e < GetCount() ? m_children.at(e) : nullptr;
    } else if (auto *construct = dynamic_cast<TKVEqComposite *>(focus)) {
        // The construct takes over the selected nodes and is itself the result.
        construct->SetContent(std::move(selection));
    } else {
        selection.clear(); // a leaf takes no content
    }
    Editing = false;
    InvalidateUp();
    return result;
}
