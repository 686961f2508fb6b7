/*
 * Flattens an equation's tree into one line of text with caret and anchor offsets, and serves that
 * line to screen readers through Qt. A recursive walk starts at the document row and appends what
 * each node paints, going into hosted editors as well. The accessible object keeps no copy and
 * walks the tree again at each query, while EqTellReader compares a fresh walk with the caller's
 * last one and sends the difference as events. Offsets are UTF-16 units inside the walk and are
 * turned into characters on the way to the reader.
 */
#include "equation/EqAccessible.h"

#include "equation/EqConstructs.h"
#include "equation/EqDocument.h"
#include "equation/EqEditorWidget.h"
#include "equation/EqLeaves.h"
#include "equation/EqRow.h"
#include "platform/ui/ReaderText.h"

#include <QAccessibleWidget>
#include <QApplication>

#include <algorithm>

namespace {

// Declared ahead because the walk is mutually recursive: a row appends its children, and a child
// may hold further rows.
void AppendNode(TKVEqNode *Node, const TKVEqEditorCore &Core, TKVEqShownText &Out);

// Appends Row's text; in the caret row it also finds where the caret and
// the anchor fall: inside a typed run at their own character, elsewhere at a
// node's edge.
void PlaceInRow(TKVEqRow *Row, const TKVEqEditorCore &Core, TKVEqShownText &Out)
{
    // Only one row holds the caret, and Position and Anchor count within that row. Other rows just
    // add their text, so the offsets are found at whatever depth the caret row lies.
    const bool caretRow = Row == Core.CaretRow();
    int pos = 0;
    for (int i = 0; i < Row->GetCount(); ++i) {
        TKVEqNode *child = Row->GetChild(i);
        const int length = child->CaretLength();
        // Where the child's text will begin. It must be read before AppendNode, which makes
        // Out.Text longer.
        const int start = int(Out.Text.size());
        if (caretRow) {
            if (Core.Position() == pos)
                Out.Caret = start;
            if (Core.Anchor() == pos)
                Out.Anchor = start;
        }
        AppendNode(child, Core, Out);
        if (caretRow) {
            const int end = int(Out.Text.size());
            const bool run = child->AsText() != nullptr;
            // Handles a position strictly between the child's edges. In the run "123" that starts
            // at offset 4 with pos 0, position 2 gives 4 + 2 = 6; the minimum keeps the offset
            // within what was really painted. In a child that is no run, the offset falls to the
            // child's end.
            auto inside = [&](int P, int &Offset) {
                if (P > pos && P < pos + length)
                    Offset = run ? std::min(start + (P - pos), end) : end;
            };
            inside(Core.Position(), Out.Caret);
            inside(Core.Anchor(), Out.Anchor);
        }
        pos += length;
    }
    // The loop tests only the front edge and the inside of a child, so the position after the last
    // one is settled here. An empty row comes here too, and its caret lands where the row stands
    // in the outer text.
    if (caretRow) {
        if (Core.Position() >= pos)
            Out.Caret = int(Out.Text.size());
        if (Core.Anchor() >= pos)
            Out.Anchor = int(Out.Text.size());
    }
}

// What stands between (or before) a construct's boxes as it is drawn.
QString BoxSeparator(const QString &Command, int Box)
{
    // A prefix test, so one rule serves all commands that begin with DIV: boxes 1 and 2 read
    // "1/2". For Sup, Sub and RT the sign comes before box 0, as in "^2".
    if (Command.startsWith(QLatin1String("DIV")))
        return Box == 1 ? QStringLiteral("/") : QString();
    if (Command == QLatin1String("Sup"))
        return Box == 0 ? QStringLiteral("^") : QString();
    if (Command == QLatin1String("Sub"))
        return Box == 0 ? QStringLiteral("_") : QString();
    if (Command == QLatin1String("RT"))
        return Box == 0 ? QStringLiteral("\u221A") : QString();
    return Box > 0 ? QStringLiteral(" ") : QString();
}

// The order of the tests matters: an operator with no padding fails the third test and falls
// through to the last branch, where it is painted without blanks around it.
void AppendNode(TKVEqNode *Node, const TKVEqEditorCore &Core, TKVEqShownText &Out)
{
    if (TKVEqRow *row = Node->AsRow()) {
        PlaceInRow(row, Core, Out);
    } else if (auto *composite = dynamic_cast<TKVEqComposite *>(Node)) {
        const QString command = composite->GetCommandName();
        for (int i = 0; i < composite->GetCount(); ++i) {
            Out.Text += BoxSeparator(command, i);
            AppendNode(composite->GetChild(i), Core, Out);
        }
    } else if (auto *op = dynamic_cast<TKVEqOp *>(Node); op && op->Pad > 0) {
        // An operator drawn with room on either side reads as a word of
        // its own.
        TKVEqTextRecorder recorder;
        op->Paint(recorder);
        if (!recorder.Text.isEmpty())
            Out.Text += QLatin1Char(' ') + recorder.Text + QLatin1Char(' ');
    } else if (TKVEqObject *box = Node->AsObject()) {
        // The hosted editor is read by its own core, and only its text is kept: its caret and
        // anchor count in another text and would mean nothing in Out.
        auto *editor = dynamic_cast<TKVEqEditor *>(box->GetControl());
        const QString shown = editor ? EqShownText(editor->Core()).Text : QString();
        Out.Text += shown.isEmpty() ? QStringLiteral("box") : shown;
    } else {
        // A typed run, a character, an operator, a symbol: what it paints.
        TKVEqTextRecorder recorder;
        // Painting into a recorder gives the characters as drawn, so the reader's text follows the
        // node's own Paint.
        Node->Paint(recorder);
        Out.Text += recorder.Text;
    }
}

// Tells the operators that divide a formula into a left and a right side for EqBoxPlaceName. A
// node that is no operator gives false.
bool IsRelation(const TKVEqNode *Node)
{
    const auto *op = dynamic_cast<const TKVEqOp *>(Node);
    if (!op)
        return false;
    switch (op->Code) {
    case 6: case 8: case 9: case 10: case 11: case 12: case 16: case 17:
        return true;
    default:
        return false;
    }
}

// The boxes (hosted editors) inside Node, in the order they are drawn.
void CollectBoxes(TKVEqNode *Node, QList<QObject *> &Boxes)
{
    // Adds to Boxes without clearing it, so a caller can gather several nodes into one list and
    // read a box's rank from its index.
    if (TKVEqObject *box = Node->AsObject()) {
        Boxes << box->Control();
    } else if (TKVEqList *list = Node->AsList()) {
        for (int i = 0; i < list->GetCount(); ++i)
            CollectBoxes(list->GetChild(i), Boxes);
    }
}

// "first box" .. "tenth box", then "box 11" on.
QString NthBox(int N)
{
    static const char *const words[] = {"first", "second", "third", "fourth", "fifth",
                                        "sixth", "seventh", "eighth", "ninth", "tenth"};
    // N counts from 1: 10 takes words[9], "tenth box", and 11 becomes "box 11".
    return N >= 1 && N <= 10 ? QLatin1String(words[N - 1]) + QStringLiteral(" box") : QStringLiteral("box %1").arg(N);
}

// What Qt asks on a reader's behalf about one editor. Positions that come in or go out are in
// characters and are converted at this border.
class TKVEqEditorAccessible : public QAccessibleWidget, public TReaderPlainText
{
public:
    explicit TKVEqEditorAccessible(TKVEqEditor *Editor) : QAccessibleWidget(Editor, QAccessible::EditableText) {}

    // The result travels as a bare pointer, so the text interface must be cast to its own base
    // first; with several bases its address can differ from that of the object.
    void *interface_cast(QAccessible::InterfaceType Type) override
    {
        // An equation that only hosts the student's boxes is said by its
        // name: a reader says a text's line after its name, and would read
        // the equation twice on the way to each box.
        if (Type == QAccessible::TextInterface)
            return HostsBoxesOnly() ? nullptr : static_cast<QAccessibleTextInterface *>(this);
        return QAccessibleWidget::interface_cast(Type);
    }
    QString text(QAccessible::Text Kind) const override
    {
        // The value is the text exactly as walked. The name has its blanks folded, since padded
        // operators and box separators can leave several in a row.
        if (Kind == QAccessible::Value)
            return Shown().Text;
        // An equation that only hosts the student's boxes reads as drawn.
        if (Kind == QAccessible::Name && HostsBoxesOnly())
            return Shown().Text.simplified();
        return QAccessibleWidget::text(Kind);
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        // A widget that hands its keys on counts as having the focus in
        // Qt; only the one that takes them is focused for the reader.
        s.focused = QApplication::focusWidget() == widget();
        s.readOnly = Editor()->ReadOnly();
        s.editable = !s.readOnly;
        s.multiLine = false;
        s.selectableText = true;
        return s;
    }

    // --- QAccessibleTextInterface: the shown text; the caret and the
    // selection are the student's to move by keys, so a reader reads them
    // but does not set them.
    void selection(int SelectionIndex, int *StartOffset, int *EndOffset) const override
    {
        // There is at most one selection, number 0. Other numbers and a bare caret give the empty
        // range 0 to 0.
        const TKVEqShownText shown = ShownInCharacters();
        if (SelectionIndex != 0 || shown.Caret == shown.Anchor) {
            *StartOffset = *EndOffset = 0;
            return;
        }
        *StartOffset = std::min(shown.Caret, shown.Anchor);
        *EndOffset = std::max(shown.Caret, shown.Anchor);
    }
    int selectionCount() const override
    {
        const TKVEqShownText shown = ShownInCharacters();
        return shown.Caret == shown.Anchor ? 0 : 1;
    }
    // Qt requires these setters to be defined; they are empty so that a request from the reader
    // leaves the editor's selection as it is.
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return ShownInCharacters().Caret; }
    void setCursorPosition(int) override {}
    QString text(int StartOffset, int EndOffset) const override
    {
        // A negative end means the end of the text, and the start is held at or below the end so
        // the length cannot be negative. With a letter, an emoji and a letter, characters 1 to 2
        // become units 1 to 3, the whole emoji.
        const QString all = Shown().Text;
        const int end = EndOffset < 0 ? int(all.size()) : ReaderUnits(all, EndOffset);
        const int start = std::min(ReaderUnits(all, std::max(StartOffset, 0)), end);
        return all.mid(start, end - start);
    }
    int characterCount() const override
    {
        const QString all = Shown().Text;
        return ReaderCharacters(all, int(all.size()));
    }
    // No geometry is offered: the rectangle is empty and no point maps to an offset.
    QRect characterRect(int) const override { return QRect(); }
    int offsetAtPoint(const QPoint &) const override { return -1; }
    void scrollToSubstring(int, int) override {}

private:
    // The cast holds because the constructor accepts nothing but a TKVEqEditor.
    TKVEqEditor *Editor() const { return static_cast<TKVEqEditor *>(widget()); }
    TKVEqShownText Shown() const { return EqShownText(Editor()->Core()); }
    // A reader counts characters, not UTF-16 units.
    TKVEqShownText ShownInCharacters() const
    {
        // Both offsets are converted against the text of the same walk, so they cannot disagree
        // with it.
        TKVEqShownText shown = Shown();
        shown.Caret = ReaderCharacters(shown.Text, shown.Caret);
        shown.Anchor = ReaderCharacters(shown.Text, shown.Anchor);
        return shown;
    }
    bool HostsBoxesOnly() const { return Editor()->ReadOnly() && Editor()->EqDocument()->GetControlCount() > 0; }
};

} // namespace

TKVEqShownText EqShownText(const TKVEqEditorCore &Core)
{
    // A core without a document gives empty text with both offsets 0.
    TKVEqShownText shown;
    if (TKVEqDocument *doc = Core.EqDocument())
        PlaceInRow(doc, Core, shown);
    return shown;
}

void EqTellReader(TKVEqEditor *Editor, TKVEqShownText &Heard)
{
    // Heard is left as it was here, so the first call with a reader present compares with what was
    // stored last.
    if (!QAccessible::isActive())
        return;
    TKVEqShownText now = EqShownText(Editor->Core());
    if (now.Text != Heard.Text) {
        // The part that differs, between the common start and end.
        const QString &was = Heard.Text;
        const QString &is = now.Text;
        // From "12" to "112" the common start is 1 and the common end is 1, which leaves "1"
        // inserted at 1.
        int head = 0;
        while (head < was.size() && head < is.size() && was[head] == is[head])
            ++head;
        // The end scan stops at what the start scan left over. Without that bound "11" to "1"
        // would count the same character twice and give a negative length.
        int tail = 0;
        while (tail < was.size() - head && tail < is.size() - head && was[was.size() - 1 - tail] == is[is.size() - 1 - tail])
            ++tail;
        // Never half an emoji: the common start and end stop short of a
        // pair they would split.
        if (head > 0 && head < is.size() && is[head].isLowSurrogate())
            --head;
        // If the kept end would begin with the second half of a pair, that half goes back to the
        // changed part, so the event carries the whole character.
        if (tail > 0 && tail < is.size() - head && is[is.size() - tail].isLowSurrogate())
            --tail;
        const QString removed = was.mid(head, was.size() - head - tail);
        const QString inserted = is.mid(head, is.size() - head - tail);
        // The text before head is the same in both versions, so counting in the new one gives the
        // right place for removals too.
        const int at = ReaderCharacters(is, int(head));
        const int caret = ReaderCharacters(is, now.Caret);
        if (removed.isEmpty()) {
            QAccessibleTextInsertEvent event(Editor, at, inserted);
            event.setCursorPosition(caret);
            QAccessible::updateAccessibility(&event);
        } else if (inserted.isEmpty()) {
            QAccessibleTextRemoveEvent event(Editor, at, removed);
            event.setCursorPosition(caret);
            QAccessible::updateAccessibility(&event);
        } else {
            QAccessibleTextUpdateEvent event(Editor, at, removed, inserted);
            event.setCursorPosition(caret);
            QAccessible::updateAccessibility(&event);
        }
    }
    // The caret is told after the text, so the reader already knows the text that the offset
    // refers to.
    const int caret = ReaderCharacters(now.Text, now.Caret);
    if (now.Caret != now.Anchor && (now.Caret != Heard.Caret || now.Anchor != Heard.Anchor)) {
        QAccessibleTextSelectionEvent event(Editor, ReaderCharacters(now.Text, std::min(now.Caret, now.Anchor)),
                                            ReaderCharacters(now.Text, std::max(now.Caret, now.Anchor)));
        event.setCursorPosition(caret);
        QAccessible::updateAccessibility(&event);
    } else if (now.Caret != Heard.Caret || Heard.Caret != Heard.Anchor) {
        QAccessibleTextCursorEvent event(Editor, caret);
        QAccessible::updateAccessibility(&event);
    }
    Heard = std::move(now);
}

// Walks the top-level nodes of the owner's document, gathering boxes and noting the first relation
// sign on the way. In a formula with two boxes before "=" and one after, the last is "third box,
// right of =".
QString EqBoxPlaceName(TKVEqEditor *Box)
{
    TKVEqEditor *owner = Box ? Box->OwnerEditor() : nullptr;
    if (!owner)
        return QString();
    TKVEqDocument *doc = owner->EqDocument();
    QList<QObject *> boxes;
    int at = -1;
    QString relation;
    bool right = false;
    for (int i = 0; i < doc->GetCount(); ++i) {
        TKVEqNode *child = doc->GetChild(i);
        // Only the first sign divides the formula. A later one goes on to CollectBoxes.
        if (IsRelation(child) && relation.isEmpty()) {
            TKVEqTextRecorder recorder;
            child->Paint(recorder);
            relation = recorder.Text;
            continue;
        }
        CollectBoxes(child, boxes);
        // The side is decided at the moment the box turns up: right if the sign was already met.
        // The loop still runs on, because the total number of boxes and a sign further right are
        // needed for the name.
        if (at < 0 && boxes.contains(Box)) {
            at = int(boxes.indexOf(Box));
            right = !relation.isEmpty();
        }
    }
    if (at < 0)
        return QString();
    QString name = boxes.size() > 1 ? NthBox(at + 1) : QStringLiteral("box");
    if (!relation.isEmpty())
        name += (right ? QStringLiteral(", right of ") : QStringLiteral(", left of ")) + relation;
    return name;
}

QAccessibleInterface *EqEditorAccessibleFactory(const QString &, QObject *Object)
{
    // Null tells Qt that the object is not handled here, so it can ask another factory.
    if (auto *editor = dynamic_cast<TKVEqEditor *>(Object))
        return new TKVEqEditorAccessible(editor);
    return nullptr;
}

void InstallEqEditorAccessibleFactory()
{
    // The initialiser of a local static runs once, so later calls do not install the factory
    // again.
    static const bool installed = [] {
        QAccessible::installFactory(EqEditorAccessibleFactory);
        return true;
    }();
    (void)installed;
}
