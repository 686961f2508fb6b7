/*
 * Turns keys, typed characters and mouse points into edits of an owned equation tree, with a caret
 * that is a row plus two offsets in it. An edit takes a snapshot first, changes the tree through
 * the caret row, lets Settle lay it out and pull the caret back into it, then tells the view and
 * the OnChanged handler. The construct commands differ only in the nodes they build;
 * InsertCommandNodes does the rest. Caret keys and deletions go to the row as event objects, and
 * the answer written into the event becomes the new caret.
 */
#include "equation/EqEditorCore.h"

#include "equation/EqConstructs.h"
#include "equation/EqLeaves.h"
#include "equation/KVEqUtils.h"
#include "platform/text/CodePage1252.h"

#include <algorithm>

using namespace KVEqUtils;

namespace {

// The width of the box rows the commands make, in percent of em.
constexpr int kBoxMargin = 15;

// Compares addresses and never reads Node, so Settle can ask about a caret row that has already
// been destroyed. Only lists are searched below the root, so a leaf is not found.
bool Contains(TKVEqList *List, const TKVEqNode *Node)
{
    if (List == Node)
        return true;
    for (TKVEqNode *child : List->GetChildren())
        if (auto *list = dynamic_cast<TKVEqList *>(child); list && Contains(list, Node))
            return true;
    return false;
}

// Builds the vector by push_back because an initializer list cannot hold move-only pointers. The
// fold runs left to right, so the first argument gets index 0, which the callers' Focus numbers
// count on.
template <class... T> TKVEqOwnedNodes Nodes(std::unique_ptr<T>... N)
{
    TKVEqOwnedNodes out;
    (out.push_back(std::move(N)), ...);
    return out;
}

} // namespace

// ---------------------------------------------------------------------------
// TKVEqUndo

TKVEqUndo::TKVEqUndo(TKVEqDocument &Doc, TKVEqRow *Row, int APosition, int AAnchor, bool ATyping)
    : Position(APosition), Anchor(AAnchor), Typing(ATyping)
{
    std::unique_ptr<TKVEqNode> copy = Doc.Clone();
    Document.reset(static_cast<TKVEqDocument *>(copy.release()));
    // Walking up and prepending gives the indices from the root down: a row that is child 0 of the
    // root's child 2 gets the path 2, 0. The root has no parent and adds nothing.
    for (TKVEqNode *n = Row; n && n->Parent(); n = n->Parent())
        Path.prepend(n->Parent()->IndexOf(n));
    // The copy has the same shape as the original, so the same indices lead to the matching row.
    // If a step does not fit, the copy's root stands in.
    TKVEqNode *node = Document.get();
    for (int i : std::as_const(Path)) {
        auto *list = dynamic_cast<TKVEqList *>(node);
        node = list && i >= 0 && i < list->GetCount() ? list->GetChild(i) : nullptr;
        if (!node)
            break;
    }
    CaretRow = node ? node->AsRow() : nullptr;
    if (!CaretRow)
        CaretRow = Document.get();
}

// ---------------------------------------------------------------------------
// TKVEqEditorCore

TKVEqEditorCore::TKVEqEditorCore() : m_document(std::make_unique<TKVEqDocument>())
{
    m_document->Editable = true;
    m_document->SetColorTokens(true);
    m_caretRow = m_document.get();
}

TKVEqEditorCore::~TKVEqEditorCore() = default;

void TKVEqEditorCore::Repaint()
{
    if (View)
        View->EqRepaint();
}

void TKVEqEditorCore::UpdateCaret()
{
    if (View)
        View->EqUpdateCaret();
}

void TKVEqEditorCore::AdjustSize()
{
    Settle();
    if (View)
        View->EqAdjustSize();
}

void TKVEqEditorCore::Changed()
{
    if (OnChanged)
        OnChanged();
}

void TKVEqEditorCore::UndoChanged()
{
    if (OnUndoChanged)
        OnUndoChanged();
}

// Brings tree, layout and caret back into agreement; offsets and rectangles are only meaningful
// after it. m_verifiedAt starts at the largest value, so the first call does the full work.
void TKVEqEditorCore::Settle()
{
    m_document->SetPosition(DocumentOffset, DocumentOffset);
    // Laying out an unchanged tree still visits every node; a measured and
    // arranged root means nothing below it waits.
    if (!m_document->HasMetrics() || !m_document->IsArranged() || m_document->ChangeCount() != m_verifiedAt)
        m_document->EnsureLayout();
    // Nested rows that were filled dissolve into their row when it is laid
    // out, and a host may replace the content; a caret left in a row that
    // has gone goes back to the root. Only an edit can take a row away.
    if (!m_caretRow || m_document->ChangeCount() != m_verifiedAt) {
        // This test needs the layout above to be finished, since that is what dissolves filled
        // rows.
        if (!m_caretRow || !Contains(m_document.get(), m_caretRow)) {
            m_caretRow = m_document.get();
            m_position = m_anchor = m_caretRow->EndPosition();
        }
        m_verifiedAt = m_document->ChangeCount();
    }
    // An empty row has the single caret place 0. Otherwise both ends are held within the row:
    // offset 5 in a row of caret length 3 becomes 3.
    const int end = m_caretRow->GetCount() == 0 ? 0 : m_caretRow->CaretLength();
    m_position = std::clamp(m_position, 0, end);
    m_anchor = std::clamp(m_anchor, 0, end);
}

void TKVEqEditorCore::CollapseSelection()
{
    m_anchor = m_position;
    Repaint();
    UpdateCaret();
}

// --- Undo

void TKVEqEditorCore::PushUndo()
{
    m_undo.push_back(std::make_unique<TKVEqUndo>(*m_document, m_caretRow, m_position, m_anchor, false));
    UndoChanged();
}

// The snapshot is taken before the first character of a run, so typing "abc" leaves one step and a
// single Undo removes all three letters.
void TKVEqEditorCore::PushTypingUndo()
{
    if (!m_undo.empty() && m_undo.back()->Typing)
        return; // consecutive typing merges into one step
    m_undo.push_back(std::make_unique<TKVEqUndo>(*m_document, m_caretRow, m_position, m_anchor, true));
    UndoChanged();
}

// Only the flag of the newest step is dropped; the step stays, and the next typed character finds
// it closed and pushes its own.
void TKVEqEditorCore::ClearTypingMerge()
{
    if (!m_undo.empty())
        m_undo.back()->Typing = false;
}

void TKVEqEditorCore::Undo()
{
    if (m_undo.empty())
        return;
    // The step is taken off the stack for good and kept alive here until its nodes have been moved
    // out. Nothing is stored for a redo.
    std::unique_ptr<TKVEqUndo> step = std::move(m_undo.back());
    m_undo.pop_back();
    // The document keeps its settings, handlers, container and font; only
    // its content is the snapshot's.
    m_caretRow = m_document.get();
    // The caret already points at the root here, because this call takes away the row it stood in.
    m_document->Clear();
    TKVEqDocument &copy = *step->Document;
    while (copy.GetCount() > 0)
        m_document->Insert(copy.Extract(0), -1);
    // The path is followed again in the live tree instead of using the step's CaretRow: for a
    // caret in the root that is the copy itself, which goes away with the step.
    TKVEqNode *node = m_document.get();
    for (int i : std::as_const(step->Path)) {
        auto *list = dynamic_cast<TKVEqList *>(node);
        node = list && i >= 0 && i < list->GetCount() ? list->GetChild(i) : nullptr;
        if (!node)
            break;
    }
    m_caretRow = node && node->AsRow() ? node->AsRow() : m_document.get();
    // The offsets are taken over unchecked; the Settle inside AdjustSize clamps them to the row.
    m_position = step->Position;
    m_anchor = step->Anchor;
    AdjustSize();
    UpdateCaret();
    UndoChanged();
    Changed();
    Repaint();
}

// --- Text

void TKVEqEditorCore::SetText(const QString &Text)
{
    // The caret leaves its row before parsing, which may replace the content.
    m_caretRow = m_document.get();
    m_position = m_anchor = 0;
    try {
        m_document->SetText(Text);
    } catch (...) {
        // After a syntax error the document holds what was read so far, so size and picture must
        // follow it before the exception goes on to the caller.
        AdjustSize();
        Repaint();
        throw;
    }
    AdjustSize();
    m_caretRow = m_document.get();
    m_position = m_anchor = 0;
    Repaint();
    UpdateCaret();
}

void TKVEqEditorCore::Clear()
{
    m_caretRow = m_document.get();
    m_position = m_anchor = 0;
    m_document->Clear();
    // Dropping the snapshots means a Clear cannot be undone, unlike the commands and keys.
    m_undo.clear();
    AdjustSize();
    CollapseSelection();
    UndoChanged();
    Changed();
}

// --- Commands

void TKVEqEditorCore::InsertCommandNodes(TKVEqOwnedNodes Nodes, int Focus)
{
    // Checked before PushUndo, so a rejected call leaves no step behind.
    if (Focus < 0 || Focus >= int(Nodes.size()) || !Nodes[Focus])
        return;
    PushUndo();
    Settle();
    TKVEqRow *parent = m_caretRow->Parent() ? m_caretRow->Parent()->AsRow() : nullptr;
    // A command that starts with a box of its own, such as a mixed number, does not replace the
    // box the caret is in; its nodes go inside.
    const bool firstIsBox = Nodes.front() && Nodes.front()->AsRow() && Nodes.front()->AsRow()->IsBox();
    if (m_caretRow->IsBox() && parent && !firstIsBox) {
        // A command typed into an empty box replaces the box.
        TKVEqRow *box = m_caretRow;
        // The offset must be read while the box is still a child of the parent; after Remove there
        // is no index to look up.
        m_position = m_anchor = parent->OffsetOf(parent->IndexOf(box));
        m_caretRow = parent;
        parent->Remove(box);
    }
    TKVEqNode *result = nullptr;
    if (HasSelection()) {
        result = m_caretRow->ReplaceRange(std::move(Nodes), Focus, m_position, m_anchor);
    } else {
        // The plain pointer is fetched before the vector is moved away; the node itself stays at
        // the same address in the tree.
        result = Nodes[Focus].get();
        m_caretRow->InsertNodes(std::move(Nodes), m_position);
    }
    // Only a node that ended up in the tree can say where the caret goes. It gets local copies, so
    // the members change only after it has answered.
    if (result && result->Parent()) {
        TKVEqRow *row = m_caretRow;
        int position = m_position;
        result->CaretAfterInsert(row, position);
        m_caretRow = row;
        m_position = position;
    }
    // Until CollapseSelection runs, m_anchor is still an offset from before the insertion. Settle
    // merely clamps it, and then it is overwritten with m_position.
    AdjustSize();
    CollapseSelection();
    Changed();
}

void TKVEqEditorCore::InsertSqrt()
{
    InsertCommandNodes(Nodes(std::make_unique<TKVEqSqrt>()), 0);
}

void TKVEqEditorCore::InsertNthRoot()
{
    InsertCommandNodes(Nodes(std::make_unique<TKVEqSqrt>(true)), 0);
}

void TKVEqEditorCore::InsertFraction()
{
    InsertCommandNodes(Nodes(std::make_unique<TKVEqDivide>()), 0);
}

void TKVEqEditorCore::InsertAbs()
{
    InsertCommandNodes(Nodes(std::make_unique<TKVEqABS>()), 0);
}

// With the caret in an empty exponent, kind 1 is refused and kind 2 allowed. As soon as the
// exponent has content, both are allowed.
bool TKVEqEditorCore::CanInsertScript(int ScriptKind) const
{
    TKVEqList *parent = m_caretRow->Parent();
    return !(m_caretRow->GetCount() == 0 && parent && parent->ScriptKind() == ScriptKind);
}

void TKVEqEditorCore::InsertSuperscript()
{
    // Authoring skips the nesting rule. A refusal happens before InsertCommandNodes, so it adds no
    // undo step.
    if (m_document->Authoring || CanInsertScript(1))
        InsertCommandNodes(Nodes(std::make_unique<TKVEqSuperScript>()), 0);
}

void TKVEqEditorCore::InsertSubscript()
{
    if (m_document->Authoring || CanInsertScript(2))
        InsertCommandNodes(Nodes(std::make_unique<TKVEqSubScript>()), 0);
}

void TKVEqEditorCore::InsertSubSub()
{
    InsertCommandNodes(Nodes(std::make_unique<TKVEqSubScript>(), std::make_unique<TKVEqRow>(),
                             std::make_unique<TKVEqSubScript>()),
                       0);
}

void TKVEqEditorCore::InsertSupSub()
{
    InsertCommandNodes(Nodes(std::make_unique<TKVEqSupSub>()), 0);
}

void TKVEqEditorCore::InsertOverbar()
{
    InsertCommandNodes(Nodes(std::make_unique<TKVEqBAR>(0)), 0);
}

void TKVEqEditorCore::InsertDoubleOverbar()
{
    InsertCommandNodes(Nodes(std::make_unique<TKVEqBAR>(2)), 0);
}

void TKVEqEditorCore::InsertHat()
{
    InsertCommandNodes(Nodes(std::make_unique<TKVEqBAR>(14)), 0);
}

void TKVEqEditorCore::InsertIntegral()
{
    auto integral = std::make_unique<TKVEqIntegral>();
    integral->AddRow(); // lower limit
    integral->AddRow(); // upper limit
    InsertCommandNodes(Nodes(std::move(integral)), 0);
}

void TKVEqEditorCore::InsertSum()
{
    auto sum = std::make_unique<TKVEqSum>();
    sum->AddRow();
    sum->AddRow();
    InsertCommandNodes(Nodes(std::move(sum)), 0);
}

void TKVEqEditorCore::InsertMixedNumber()
{
    Settle();
    // The left end of the selection counts, whichever way it was made. If text stands directly
    // before it, an operator node is put in between to keep the whole-number box apart from that
    // text; the box then moves from index 0 to 1, and Focus with it.
    const int m = std::min(m_position, m_anchor);
    if (m > 0 && dynamic_cast<TKVEqText *>(m_caretRow->NodeBefore(m)))
        InsertCommandNodes(Nodes(std::make_unique<TKVEqOp>(1), std::make_unique<TKVEqRow>(kBoxMargin),
                                 std::make_unique<TKVEqDivide>()),
                           1);
    else
        InsertCommandNodes(Nodes(std::make_unique<TKVEqRow>(kBoxMargin), std::make_unique<TKVEqDivide>()), 0);
}

void TKVEqEditorCore::InsertPair()
{
    // Five nodes in a row: bracket, box, comma, box, bracket. Focus 1 is the first box, the place
    // to fill in first.
    InsertCommandNodes(Nodes(std::make_unique<TKVEqParen>(QLatin1Char('(')), std::make_unique<TKVEqRow>(kBoxMargin),
                             std::make_unique<TKVEqChar>(QLatin1Char(',')), std::make_unique<TKVEqRow>(kBoxMargin),
                             std::make_unique<TKVEqParen>(QLatin1Char(')'))),
                       1);
}

void TKVEqEditorCore::InsertSymbol(int Row)
{
    InsertCommandNodes(Nodes(std::make_unique<TKVEqSymbolW>(Row)), 0);
}

void TKVEqEditorCore::InsertOp(int Code)
{
    InsertCommandNodes(Nodes(std::make_unique<TKVEqOp>(Code)), 0);
}

// --- Keys

bool TKVEqEditorCore::KeyDown(int Key, Qt::KeyboardModifiers Modifiers)
{
    if (ReadOnly || !Enabled)
        return false;
    Settle();
    const bool ctrl = Modifiers & Qt::ControlModifier;
    const bool shift = Modifiers & Qt::ShiftModifier;
    if (Key == Qt::Key_Delete || (Key == Qt::Key_Backspace && m_position >= 0)) {
        // DeleteKey takes no snapshot itself, so it is pushed here, even when there turns out to
        // be nothing to delete.
        PushUndo();
        DeleteKey(Key == Qt::Key_Backspace);
        return true;
    }
    // Tested before the caret keys below, where Shift with Up or Down would extend the selection
    // instead.
    if (shift && !ctrl && Key == Qt::Key_Up) {
        InsertSuperscript();
        return true;
    }
    if (shift && !ctrl && Key == Qt::Key_Down) {
        InsertSubscript();
        return true;
    }
    quint8 kind = 0;
    switch (Key) {
    case Qt::Key_Left: kind = TKVEqCaretEvent::ckLeft; break;
    case Qt::Key_Right: kind = TKVEqCaretEvent::ckRight; break;
    case Qt::Key_Up: kind = TKVEqCaretEvent::ckUp; break;
    case Qt::Key_Down: kind = TKVEqCaretEvent::ckDown; break;
    case Qt::Key_Home: kind = TKVEqCaretEvent::ckHome; break;
    case Qt::Key_End: kind = TKVEqCaretEvent::ckEnd; break;
    case Qt::Key_Tab: kind = shift ? TKVEqCaretEvent::ckPrevBox : TKVEqCaretEvent::ckNextBox; break;
    // Qt usually reports Shift+Tab as this key of its own, so both forms lead to the previous box.
    case Qt::Key_Backtab: kind = TKVEqCaretEvent::ckPrevBox; break;
    default: break;
    }
    if (kind != 0) {
        const bool isTab = Key == Qt::Key_Tab || Key == Qt::Key_Backtab;
        TKVEqCaretEvent event(kind, m_position, m_anchor, m_caretRow);
        // With Tab, Shift chooses the direction and must not start a selection.
        event.Select = shift && !isTab;
        const bool hadSelection = HasSelection();
        TKVEqRow *oldRow = m_caretRow;
        const int oldPosition = m_position, oldAnchor = m_anchor;
        m_caretRow->MoveCaret(event);
        m_anchor = event.Select ? event.Anchor : event.Position;
        m_caretRow = event.Node ? event.Node : m_caretRow;
        m_position = event.Position;
        // Moving within the row keeps the merge: characters typed before and after such a move
        // still undo together.
        if (m_caretRow != oldRow)
            ClearTypingMerge();
        Settle();
        // A selection that has just vanished needs a repaint too, or its highlight would stay on
        // screen.
        if (HasSelection() || hadSelection)
            Repaint();
        UpdateCaret();
        // Compared after Settle, so a move that was clamped back counts as none. The widget hands
        // Tab on to the next control when this is false.
        return m_caretRow != oldRow || m_position != oldPosition || m_anchor != oldAnchor;
    }
    if (ctrl)
        return CtrlShortcut(Key);
    return false;
}

bool TKVEqEditorCore::CtrlShortcut(int Key)
{
    switch (Key) {
    case Qt::Key_4: KeyPress(EqCurrencyChar(m_document->CurrencyType)); return true;
    case Qt::Key_6: InsertSymbol(32); return true;
    case Qt::Key_A: InsertSymbol(1); return true;
    case Qt::Key_B: InsertSymbol(2); return true;
    case Qt::Key_G: InsertSymbol(3); return true;
    case Qt::Key_I: InsertSymbol(39); return true;
    case Qt::Key_N: InsertSymbol(29); return true;
    case Qt::Key_O: InsertSymbol(8); return true;
    case Qt::Key_P: InsertSymbol(16); return true;
    case Qt::Key_U: InsertSymbol(30); return true;
    case Qt::Key_Z: Undo(); return true;
    // Reported as handled although nothing happens.
    case Qt::Key_Control:
    case Qt::Key_M:
    case Qt::Key_R: return true;
    default: return false;
    }
}

void TKVEqEditorCore::KeyPress(QChar C)
{
    if (ReadOnly || !Enabled)
        return;
    if (C == QLatin1Char('^')) {
        InsertSuperscript();
        return;
    }
    if (C == QLatin1Char('_')) {
        InsertSubscript();
        return;
    }
    const int byte = CharToCp1252(C);
    // Control characters are dropped here: the widget also passes on the text of Backspace (8),
    // which KeyDown has already acted on. Above 126 only the euro, pound and yen signs pass,
    // tested by their code page bytes because the euro is U+20AC in Unicode but 128 there.
    if (C.unicode() < 32 || (C.unicode() > 126 && byte != 128 && byte != 163 && byte != 165))
        return;
    Settle();
    if (IsTextChar(C))
        PushTypingUndo();
    else
        PushUndo();
    // The deletion shares the step just pushed or merged into, so typing over a selection needs no
    // step of its own for it.
    if (HasSelection())
        DeleteKey(false);
    TKVEqCharEvent event(C, m_position, m_caretRow);
    m_caretRow->TypeChar(event);
    if (!event.Row)
        return; // refused: the undo step stays
    m_caretRow = event.Row;
    m_position = event.Position;
    AdjustSize();
    CollapseSelection();
    Changed();
}

void TKVEqEditorCore::TypeText(const QString &S)
{
    // Going through KeyPress means that "^" and "_" in S run the script commands, as they do from
    // the keyboard.
    for (QChar c : S)
        KeyPress(c);
    Repaint();
    AdjustSize();
}

void TKVEqEditorCore::DeleteKey(bool Backspace)
{
    Settle();
    const bool hadSelection = HasSelection();
    if (m_position >= 0) {
        // Backspace becomes a Delete one place further left: from 3 the caret goes to 2 and what
        // follows is removed. From 0 it goes to -1, which is handed to the row as it is; the max
        // calls below bring the result back to 0 or more.
        if (Backspace && !hadSelection)
            m_position = m_anchor = m_position - 1;
        TKVEqCaretEvent event(TKVEqCaretEvent::ckDelete, m_position, m_anchor, m_caretRow);
        m_caretRow->DeleteRange(event);
        m_caretRow = event.Node ? event.Node : m_caretRow;
        if (event.Select) {
            // The selection shows what the next deletion removes.
            m_anchor = std::max(event.Anchor, 0);
            m_position = std::max(event.Position, 0);
            AdjustSize();
            UpdateCaret();
            Repaint();
        } else {
            // After removing a selection the caret's place is read from the event's Anchor,
            // otherwise from its Position.
            m_position = std::max(hadSelection ? event.Anchor : event.Position, 0);
            AdjustSize();
            CollapseSelection();
        }
    }
    Changed();
}

// --- Mouse

void TKVEqEditorCore::MouseDown(int X, int Y)
{
    if (ReadOnly || !Enabled)
        return;
    Settle();
    TKVEqNode *hit = m_document->NodeAtPoint(X, Y);
    TKVEqRow *row = hit ? hit->AsRow() : nullptr;
    // A point that hits no row puts the caret in the root.
    if (!row)
        row = m_document.get();
    if (row != m_caretRow)
        ClearTypingMerge();
    m_caretRow = row;
    m_position = m_anchor = row->CaretPosFromPoint(X, Y);
    Settle();
    // Caret and anchor are already equal here. Without focus, taking it is enough, since the
    // widget updates its caret and repaints on focus.
    if (!View || View->EqFocused())
        CollapseSelection();
    else
        View->EqTakeFocus();
}

void TKVEqEditorCore::MouseMove(int X, int Y)
{
    if (ReadOnly || !Enabled)
        return;
    Settle();
    TKVEqNode *hit = m_document->NodeAtPoint(X, Y);
    // A drag moves m_position and leaves m_anchor where the button went down. Both are offsets in
    // one row, so a pointer over a different row changes nothing.
    if (!hit || hit != m_caretRow)
        return;
    m_position = m_caretRow->CaretPosFromPoint(X, Y);
    Settle();
    Repaint();
    UpdateCaret();
}

QRect TKVEqEditorCore::GetCaretBounds()
{
    Settle();
    QRect r = m_caretRow->GetCaretRect(m_position);
    if (HasSelection())
        r |= m_caretRow->GetCaretRect(m_anchor);
    return r;
}

QRect TKVEqEditorCore::GetSelectionBounds()
{
    Settle();
    if (!HasSelection())
        return QRect();
    // The ends are passed as they stand; after a drag to the left m_position is the smaller one.
    return m_caretRow->GetSelectionRect(m_position, m_anchor);
}
