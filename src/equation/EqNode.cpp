#include "equation/EqNode.h"

#include "equation/EqConstructs.h"
#include "equation/EqDocument.h"
#include "equation/EqRow.h"
#include "utils/Exceptions.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <new>
#include <thread>
#include <vector>

const TKVEqFont &EqSharedDefaultFont()
{
    static const TKVEqFont font;
    return font;
}

int EqPercentOf(int P, int Em)
{
    // P * Em / 100 rounded, halves to the even neighbour, in integers.
    const long long n = (long long)P * Em;
    long long q = n / 100, r = n % 100;
    if (r < 0) { // floor division
        r += 100;
        --q;
    }
    if (r > 50 || (r == 50 && (q & 1)))
        ++q;
    return int(q);
}

// ---------------------------------------------------------------------------
// The node pool

#if defined(__SANITIZE_ADDRESS__)
#define LEDGERLY_EQ_NODE_POOL 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LEDGERLY_EQ_NODE_POOL 0
#endif
#endif
#ifndef LEDGERLY_EQ_NODE_POOL
#define LEDGERLY_EQ_NODE_POOL 1
#endif

namespace {

#if LEDGERLY_EQ_NODE_POOL
// Free lists by size in steps of 16 bytes, carved from chunks of 64 KB that
// are kept for the life of the process, up to MaxChunks of them (16 MB);
// past that, nodes come from the general heap. A node is returned to the
// list of its size; whether it came from a chunk is told by its address.
// (Under AddressSanitizer the pool is left out, so that a freed node is
// still caught when used.)
class TNodePool
{
public:
    void *Allocate(std::size_t Size)
    {
        if (Size > MaxSize)
            return ::operator new(Size);
        const std::size_t cls = (Size + Granule - 1) / Granule;
        TLock lock(m_Busy);
        if (TFree *f = m_Free[cls]) {
            m_Free[cls] = f->Next;
            return f;
        }
        const std::size_t bytes = cls * Granule;
        if (m_Left < bytes) {
            if (m_Chunks.size() >= MaxChunks)
                return ::operator new(Size);
            char *chunk = static_cast<char *>(::operator new(ChunkBytes));
            m_Chunks.insert(std::upper_bound(m_Chunks.begin(), m_Chunks.end(), chunk), chunk);
            m_Next = chunk;
            m_Left = ChunkBytes;
        }
        void *p = m_Next;
        m_Next += bytes;
        m_Left -= bytes;
        return p;
    }

    void Free(void *P, std::size_t Size)
    {
        if (!P)
            return;
        if (Size > MaxSize) {
            ::operator delete(P);
            return;
        }
        TLock lock(m_Busy);
        char *c = static_cast<char *>(P);
        const auto it = std::upper_bound(m_Chunks.begin(), m_Chunks.end(), c);
        if (it == m_Chunks.begin() || c >= *std::prev(it) + ChunkBytes) {
            ::operator delete(P);
            return;
        }
        const std::size_t cls = (Size + Granule - 1) / Granule;
        m_Free[cls] = new (P) TFree{m_Free[cls]};
    }

private:
    static constexpr std::size_t Granule = 16;
    static constexpr std::size_t MaxSize = 512;
    static constexpr std::size_t ChunkBytes = 64 * 1024;
    static constexpr std::size_t MaxChunks = 256;
    struct TFree
    {
        TFree *Next;
    };
    // Nodes are made and freed by whichever thread lays an equation out;
    // the pool's own work is a few instructions, so a spin lock does.
    struct TLock
    {
        explicit TLock(std::atomic_flag &F) : Flag(F)
        {
            while (Flag.test_and_set(std::memory_order_acquire))
                while (Flag.test(std::memory_order_relaxed))
                    std::this_thread::yield();
        }
        ~TLock() { Flag.clear(std::memory_order_release); }
        std::atomic_flag &Flag;
    };
    std::atomic_flag m_Busy;
    TFree *m_Free[MaxSize / Granule + 1] = {};
    char *m_Next = nullptr;
    std::size_t m_Left = 0;
    std::vector<char *> m_Chunks; // sorted by address
};

// Never destroyed: nodes freed while the program ends still find it.
TNodePool &NodePool()
{
    static TNodePool *pool = new TNodePool;
    return *pool;
}
#endif

} // namespace

void *TKVEqNode::operator new(std::size_t Size)
{
#if LEDGERLY_EQ_NODE_POOL
    return NodePool().Allocate(Size);
#else
    return ::operator new(Size);
#endif
}

void TKVEqNode::operator delete(void *Node, std::size_t Size)
{
#if LEDGERLY_EQ_NODE_POOL
    NodePool().Free(Node, Size);
#else
    (void)Size;
    ::operator delete(Node);
#endif
}

// ---------------------------------------------------------------------------
// TKVEqNode

namespace {
// Starts at 1 so that a node's cache (epoch 0) is never taken as current
// before its first lookup.
quint64 g_fontEpoch = 1;
} // namespace

void TKVEqNode::FontsMoved()
{
    ++g_fontEpoch;
}

void TKVEqNode::EngageOwnFont(const TKVEqFont &Font)
{
    m_ownFont.emplace(Font);
    if (m_passesFont)
        FontsMoved();
    NoteLayoutBelow();
}

void TKVEqNode::DropOwnFont()
{
    if (!m_ownFont)
        return;
    m_ownFont.reset();
    if (m_passesFont)
        FontsMoved();
}

TKVEqNode::~TKVEqNode()
{
    // Only the owning list frees an attached node, and it unlinks it first.
    Q_ASSERT(!m_parent);
}

void TKVEqNode::PaintWithOwnFont(TKVEqCanvas &Canvas)
{
    const TKVEqFont savedFont = Canvas.Font;
    const TKVEqPen savedPen = Canvas.Pen;
    Canvas.Font = *m_ownFont;
    Canvas.Pen.Color = m_ownFont->Color;
    Paint(Canvas);
    Canvas.Font = savedFont;
    Canvas.Pen = savedPen;
}

void TKVEqNode::Draw(TKVEqCanvas &Canvas)
{
    EnsureLayout();
    if (m_ownFont)
        PaintWithOwnFont(Canvas);
    else
        Paint(Canvas);
}

void TKVEqNode::Invalidate()
{
    m_metrics.reset();
    m_arranged = false;
    if (m_parent)
        DropOwnFont();
}

void TKVEqNode::InvalidateUp()
{
    TKVEqNode::Invalidate();
    if (m_parent && m_parent->HasMetrics()) {
        m_parent->InvalidateUp();
        return;
    }
    // The change has gone as far up as it needs to; the document learns
    // that its content is no longer the text it last parsed.
    if (TKVEqDocument *doc = GetDocument())
        doc->NoteChange();
}

const TKVEqMetrics *TKVEqNode::GetMetrics()
{
    // While the node arranges its children, a control it places can report a
    // new size and ask for the layout again from inside that pass; measuring
    // now would normalise the children the pass is walking. The node is
    // measured again after the pass, at the next layout.
    if (!m_metrics && !m_measuring && !m_arranging) {
        m_measuring = true;
        m_arranged = false;
        try {
            const TKVEqMetrics metrics = CalcMetrics();
            m_metrics = metrics;
            NoteLayoutBelow();
        } catch (...) {
            m_measuring = false;
            throw;
        }
        m_measuring = false;
    }
    return m_metrics ? &*m_metrics : nullptr;
}

void TKVEqNode::NoteLayoutBelow()
{
    for (TKVEqNode *p = m_parent; p && !p->m_layoutBelow; p = p->m_parent)
        p->m_layoutBelow = true;
}

void TKVEqNode::EnsureLayout()
{
    if (m_arranging)
        return;
    GetMetrics();
    if (m_metrics && !m_arranged) {
        m_arranged = true;
        m_arranging = true;
        try {
            Arrange();
        } catch (...) {
            m_arranging = false;
            throw;
        }
        m_arranging = false;
    }
}

void TKVEqNode::SetPosition(int ALeft, int ATop)
{
    m_left = ALeft;
    m_top = ATop;
}

bool TKVEqNode::ContainsPoint(int X, int Y)
{
    return X >= 0 && X < GetWidth() && Y >= 0 && Y < GetHeight();
}

TKVEqNode *TKVEqNode::NodeAtPoint(int X, int Y)
{
    EnsureLayout();
    return ContainsPoint(X - m_left, Y - m_top) ? this : nullptr;
}

QRect TKVEqNode::GetCaretRect(int Position)
{
    const QPoint origin = GetAbsoluteOrigin();
    const int x = Position == 0 ? origin.x() - 1 : origin.x() + GetWidth() - 1;
    return QRect(x, origin.y(), 1, GetHeight());
}

int TKVEqNode::CaretPosFromPoint(int X, int /*Y*/)
{
    return X > GetAbsoluteOrigin().x() + GetWidth() / 2 ? 1 : 0;
}

TKVEqRow *TKVEqNode::LastRow()
{
    return nullptr;
}

TKVEqRow *TKVEqNode::FirstRow()
{
    return nullptr;
}

TKVEqNode *TKVEqNode::InsertNodes(TKVEqOwnedNodes Nodes, int Position)
{
    if (!m_parent || Nodes.empty())
        return nullptr;
    TKVEqNode *first = Nodes.front().get();
    if (Position != 0)
        m_parent->InsertNodesAfter(std::move(Nodes), this);
    else
        m_parent->InsertNodesBefore(std::move(Nodes), this);
    return first;
}

QString TKVEqNode::GetDescription()
{
    return ClassName();
}

void TKVEqNode::DeleteRange(TKVEqCaretEvent &) {}

int TKVEqNode::CaretLength()
{
    return 1;
}

bool TKVEqNode::IsEmpty()
{
    return false;
}

bool TKVEqNode::IsNumeric()
{
    return false;
}

void TKVEqNode::CaretAfterInsert(TKVEqRow *&Row, int &Position)
{
    if (auto *row = dynamic_cast<TKVEqRow *>(m_parent)) {
        Row = row;
        Position = row->OffsetOf(row->IndexOf(this) + 1);
    }
}

QRect TKVEqNode::GetSelectionRect(int, int)
{
    return QRect(GetAbsoluteOrigin(), QSize(GetWidth(), GetHeight()));
}

void TKVEqNode::MakeOwnFont()
{
    const TKVEqFont &inherited = m_parent ? m_parent->GetFont() : EqSharedDefaultFont();
    if (!m_ownFont) {
        EngageOwnFont(inherited);
    } else if (m_ownFont->PixelsPerInch != inherited.PixelsPerInch) {
        // Keep the point size, take the resolution of the parent's font.
        m_ownFont->PixelsPerInch = inherited.PixelsPerInch;
    }
}

void TKVEqNode::SetScriptSize()
{
    Invalidate();
    MakeOwnFont();
    m_ownFont->Size = qMax(8, int(std::lrint(m_ownFont->Size * 0.66)));
}

void TKVEqNode::ChangeSize(int Amount)
{
    Invalidate();
    MakeOwnFont();
    m_ownFont->Size = qMax(1, m_ownFont->Size + Amount);
}

void TKVEqNode::SplitAt(int) {}

bool TKVEqNode::IsBalanced()
{
    return true;
}

bool TKVEqNode::IsFilled()
{
    return true;
}

bool TKVEqNode::IsInteger()
{
    return false;
}

int TKVEqNode::GetWidth()
{
    const TKVEqMetrics *m = GetMetrics();
    return m ? m->Width : 0;
}

int TKVEqNode::GetHeight()
{
    const TKVEqMetrics *m = GetMetrics();
    return m ? m->Height() : 0;
}

int TKVEqNode::GetAscent()
{
    const TKVEqMetrics *m = GetMetrics();
    return m ? m->Ascent : 0;
}

int TKVEqNode::GetDescent()
{
    const TKVEqMetrics *m = GetMetrics();
    return m ? m->Descent : 0;
}

int TKVEqNode::GetEm()
{
    const TKVEqMetrics *m = GetMetrics();
    return m ? m->Em : 0;
}

int TKVEqNode::PercentOfEm(int P)
{
    return EqPercentOf(P, GetEm());
}

static void LayOutUnarrangedAncestors(TKVEqNode *Node)
{
    TKVEqNode *top = Node;
    while (top->Parent() && !top->Parent()->IsArranged())
        top = top->Parent();
    if (top != Node || !top->IsArranged())
        top->EnsureLayout();
}

int TKVEqNode::GetLeft()
{
    LayOutUnarrangedAncestors(this);
    return m_left;
}

int TKVEqNode::GetTop()
{
    LayOutUnarrangedAncestors(this);
    return m_top;
}

QPoint TKVEqNode::GetAbsoluteOrigin()
{
    QPoint p;
    for (TKVEqNode *n = this; n; n = n->Parent())
        p += QPoint(n->GetLeft(), n->GetTop());
    return p;
}

TKVEqRow *TKVEqNode::GetEnclosingRow()
{
    for (TKVEqNode *n = Parent(); n; n = n->Parent())
        if (auto *row = dynamic_cast<TKVEqRow *>(n))
            return row;
    return nullptr;
}

const TKVEqFont &TKVEqNode::GetFont() const
{
    if (m_ownFont)
        return *m_ownFont;
    if (!m_parent)
        return EqSharedDefaultFont();
    // The parent's font lives in the parent (or an ancestor, or is the
    // shared default), so its address stays good until the epoch moves.
    if (!m_parentFont || m_fontEpoch != g_fontEpoch) {
        m_parentFont = &m_parent->GetFont();
        m_fontEpoch = g_fontEpoch;
    }
    return *m_parentFont;
}

void TKVEqNode::SetFont(const TKVEqFont &Font)
{
    if (!m_ownFont)
        EngageOwnFont(Font);
    *m_ownFont = Font;
    Invalidate();
}

TKVEqMeasurer *TKVEqNode::GetMeasurer()
{
    TKVEqDocument *doc = GetDocument();
    if (doc && doc->Measurer)
        return doc->Measurer;
    return DefaultEqMeasurer();
}

TKVEqTextMetrics TKVEqNode::GetTextMetrics()
{
    return GetMeasurer()->GetTextMetrics(GetFont());
}

TKVEqTextMetrics TKVEqNode::GetTextMetrics(const TKVEqFont &Font)
{
    return GetMeasurer()->GetTextMetrics(Font);
}

QSize TKVEqNode::GetTextExtent(const QString &Text)
{
    return GetMeasurer()->GetTextExtent(GetFont(), Text);
}

QSize TKVEqNode::GetTextExtent(const QString &Text, const TKVEqFont &Font)
{
    return GetMeasurer()->GetTextExtent(Font, Text);
}

// ---------------------------------------------------------------------------
// TKVEqList

TKVEqList::~TKVEqList()
{
    FreeChildren();
}

void TKVEqList::Draw(TKVEqCanvas &Canvas)
{
    TKVEqFont savedFont;
    TKVEqPen savedPen;
    const bool own = m_ownFont.has_value();
    if (own) {
        savedFont = Canvas.Font;
        savedPen = Canvas.Pen;
        Canvas.Font = *m_ownFont;
        Canvas.Pen.Color = m_ownFont->Color;
    }
    // Only this node is laid out here: each child lays itself out when it
    // is drawn, so drawing a tree visits every node once.
    TKVEqNode::EnsureLayout();
    PaintChildren(Canvas);
    // The list's own strokes go over its children, in the font selected
    // above.
    if (m_metrics)
        Paint(Canvas);
    if (own) {
        Canvas.Font = savedFont;
        Canvas.Pen = savedPen;
    }
}

void TKVEqList::Invalidate()
{
    TKVEqNode::Invalidate();
    // A subtree that holds no layout has nothing to drop: invalidating a
    // fresh construct from its own measuring costs nothing.
    if (!m_layoutBelow)
        return;
    for (TKVEqNode *child : std::as_const(m_children))
        child->Invalidate();
    m_layoutBelow = false;
}

void TKVEqList::EnsureLayout()
{
    TKVEqNode::EnsureLayout();
    for (TKVEqNode *child : std::as_const(m_children))
        child->EnsureLayout();
}

TKVEqNode *TKVEqList::NodeAtPoint(int X, int Y)
{
    EnsureLayout();
    const int px = X - m_left, py = Y - m_top;
    if (!ContainsPoint(px, py))
        return nullptr;
    for (TKVEqNode *child : std::as_const(m_children))
        if (child->ContainsPoint(px - child->m_left, py - child->m_top))
            return child->NodeAtPoint(px, py);
    return this;
}

void TKVEqList::SetScriptSize()
{
    TKVEqNode::SetScriptSize();
}

bool TKVEqList::IsBalanced()
{
    for (TKVEqNode *child : std::as_const(m_children))
        if (!child->IsBalanced())
            return false;
    return true;
}

bool TKVEqList::IsFilled()
{
    for (TKVEqNode *child : std::as_const(m_children))
        if (!child->IsFilled())
            return false;
    return true;
}

void TKVEqList::PaintChildren(TKVEqCanvas &Canvas)
{
    for (TKVEqNode *child : std::as_const(m_children)) {
        Canvas.MoveOrigin(child->m_left, child->m_top);
        child->Draw(Canvas);
        Canvas.MoveOrigin(-child->m_left, -child->m_top);
    }
}

void TKVEqList::SetContent(TKVEqOwnedNodes) {}

// CaretLeftFrom and CaretRightFrom of the lists are with the caret, in
// EqCaret.cpp.

void TKVEqList::Clear()
{
    FreeChildren();
    InvalidateUp();
}

int TKVEqList::IndexOf(const TKVEqNode *Node) const
{
    if (!Node || Node->m_parent != this)
        return -1;
    // The node's last known place is right unless siblings came or went
    // before it since.
    const int hint = Node->m_indexHint;
    if (hint >= 0 && hint < m_children.size() && m_children.at(hint) == Node)
        return hint;
    const int i = int(m_children.indexOf(const_cast<TKVEqNode *>(Node)));
    Node->m_indexHint = i;
    return i;
}

namespace {
// Tells every node of a subtree which document it now belongs to.
void SetDocumentIn(TKVEqNode *Node, TKVEqDocument *Doc, TKVEqDocument *TKVEqNode::*Field)
{
    Node->*Field = Doc;
    if (TKVEqList *list = Node->AsList())
        for (int i = 0; i < list->GetCount(); ++i)
            SetDocumentIn(list->GetChild(i), Doc, Field);
}
} // namespace

void TKVEqList::Adopt(TKVEqNode *Node)
{
    Node->m_parent = this;
    FontsMoved();
    const bool newcomer = Node->m_document != m_document;
    if (newcomer)
        SetDocumentIn(Node, m_document, &TKVEqList::m_document);
    // A node that was in the document already has its placeholders listed;
    // they move to the end of the list, as any inserted placeholder does.
    if (m_document && (newcomer || m_document->GetControlCount() > 0))
        m_document->RegisterPlaceholdersIn(Node);
    if (Node->m_metrics || Node->m_ownFont || Node->m_layoutBelow)
        Node->NoteLayoutBelow();
}

TKVEqNodeList TKVEqList::ReleaseChildren()
{
    TKVEqNodeList children;
    children.swap(m_children);
    return children;
}

void TKVEqList::SetChildren(TKVEqNodeList Children)
{
    Q_ASSERT(m_children.isEmpty());
    m_children = std::move(Children);
    for (int i = 0; i < m_children.size(); ++i)
        m_children.at(i)->m_indexHint = i;
}

void TKVEqList::FreeTaken(TKVEqNode *Node)
{
    if (m_document)
        m_document->ForgetPlaceholdersIn(Node);
    Node->m_parent = nullptr;
    Node->m_document = nullptr;
    delete Node;
}

void TKVEqList::Insert(std::unique_ptr<TKVEqNode> Owned, int Index)
{
    if (!Owned)
        return;
    Q_ASSERT(!Owned->m_parent);
    TKVEqNode *Node = Owned.release(); // ownership passes to this list
    if (Index < 0 || Index >= m_children.size()) {
        Node->m_indexHint = int(m_children.size());
        m_children.append(Node);
    } else {
        Node->m_indexHint = Index;
        m_children.insert(Index, Node);
    }
    // Placeholders anywhere in the inserted subtree are listed once by the
    // document, at the end of its list.
    Adopt(Node);
    // A subtree measured elsewhere was measured in another font: all of it
    // measures again here (nothing to do for a subtree never measured).
    Node->Invalidate();
    Node->InvalidateUp();
}

void TKVEqList::InsertAfterIndex(std::unique_ptr<TKVEqNode> &&Node, int Index)
{
    if (Index + 1 >= 0 && Index + 1 < m_children.size())
        Insert(std::move(Node), Index + 1);
    else if (Index + 1 == m_children.size())
        Insert(std::move(Node), -1);
    else {
        // The caller still owns a node we refuse.
        throw EListError(QStringLiteral("Could not add child to list at this position."));
    }
}

void TKVEqList::InsertNodesAfter(TKVEqOwnedNodes Nodes, TKVEqNode *Reference)
{
    const int i = IndexOf(Reference);
    if (i < 0)
        return;
    for (int k = 0; k < int(Nodes.size()); ++k)
        InsertAfterIndex(std::move(Nodes[k]), i + k);
}

void TKVEqList::InsertNodesBefore(TKVEqOwnedNodes Nodes, TKVEqNode *Reference)
{
    const int i = IndexOf(Reference);
    if (i < 0)
        return;
    for (int k = 0; k < int(Nodes.size()); ++k)
        Insert(std::move(Nodes[k]), i + k);
}

void TKVEqList::AppendNodes(TKVEqOwnedNodes Nodes)
{
    for (std::unique_ptr<TKVEqNode> &node : Nodes)
        Insert(std::move(node), -1);
}

std::unique_ptr<TKVEqNode> TKVEqList::Remove(TKVEqNode *Node)
{
    const int i = IndexOf(Node);
    if (i < 0)
        return nullptr;
    return Extract(i);
}

std::unique_ptr<TKVEqNode> TKVEqList::Extract(int Index)
{
    if (Index < 0 || Index >= m_children.size())
        return nullptr;
    TKVEqNode *node = m_children.at(Index);
    // A placeholder that leaves the tree, directly or inside a removed
    // construct, leaves the document's list: the list must never point at a
    // node the document no longer owns.
    if (TKVEqDocument *doc = GetDocument())
        doc->ForgetPlaceholdersIn(node);
    node->m_parent = nullptr;
    FontsMoved();
    if (node->m_document)
        SetDocumentIn(node, nullptr, &TKVEqList::m_document);
    m_children.removeAt(Index);
    InvalidateUp();
    return std::unique_ptr<TKVEqNode>(node);
}

void TKVEqList::FreeChildren()
{
    const TKVEqNodeList children = m_children;
    m_children.clear();
    TKVEqDocument *doc = children.isEmpty() ? nullptr : GetDocument();
    for (TKVEqNode *child : children) {
        if (doc)
            doc->ForgetPlaceholdersIn(child);
        // The document has let go of the whole subtree: what is freed below
        // never reaches back to it (it may be going itself).
        child->m_parent = nullptr;
        child->m_document = nullptr;
        delete child;
    }
}

void TKVEqList::DropChild(int Index)
{
    TKVEqNode *node = m_children.takeAt(Index);
    if (TKVEqDocument *doc = GetDocument())
        doc->ForgetPlaceholdersIn(node);
    node->m_parent = nullptr;
    node->m_document = nullptr;
    delete node;
}

void TKVEqList::CopyChildrenFrom(const TKVEqList &Other)
{
    FreeChildren();
    for (TKVEqNode *child : Other.m_children)
        Insert(child->Clone(), -1);
}

// ---------------------------------------------------------------------------
// TKVEqComposite

TKVEqMetrics TKVEqComposite::CalcMetrics()
{
    int ascent = 0, descent = 0, width = 0;
    for (TKVEqNode *child : std::as_const(m_children)) {
        ascent = qMax(ascent, child->GetAscent());
        descent = qMax(descent, child->GetDescent());
        width += child->GetWidth();
    }
    return TKVEqMetrics(ascent, descent, width, KVEqUtils::EmWidth(GetFont(), GetMeasurer()));
}

void TKVEqComposite::Arrange()
{
    int x = 0;
    const int ascent = GetAscent();
    for (TKVEqNode *child : std::as_const(m_children)) {
        child->SetPosition(x, ascent - child->GetAscent());
        x += child->GetWidth();
    }
}

void TKVEqComposite::Paint(TKVEqCanvas &) {}

TKVEqRow *TKVEqComposite::LastRow()
{
    return m_children.isEmpty() ? nullptr : m_children.last()->LastRow();
}

TKVEqRow *TKVEqComposite::FirstRow()
{
    return m_children.isEmpty() ? nullptr : m_children.first()->FirstRow();
}

void TKVEqComposite::CaretAfterInsert(TKVEqRow *&Row, int &Position)
{
    if (m_children.isEmpty()) {
        TKVEqNode::CaretAfterInsert(Row, Position);
        return;
    }
    TKVEqRow *target = nullptr;
    for (TKVEqNode *child : std::as_const(m_children))
        if (auto *row = dynamic_cast<TKVEqRow *>(child); row && row->GetCount() == 0) {
            target = row;
            break;
        }
    if (!target)
        target = GetRow(0);
    if (!target)
        return;
    Row = target;
    Position = target->GetCount() == 0 ? 0 : target->CaretLength();
}

void TKVEqComposite::DeleteRange(TKVEqCaretEvent &Event)
{
    // A construct is first selected as a whole; the next deletion removes it.
    Event.Select = true;
}

TKVEqNode *TKVEqComposite::NodeAtPoint(int X, int Y)
{
    TKVEqNode *hit = TKVEqList::NodeAtPoint(X, Y);
    if (hit != this)
        return hit;
    const int px = X - m_left, py = Y - m_top;
    TKVEqNode *best = nullptr;
    int bestDistance = 0;
    for (TKVEqNode *child : std::as_const(m_children)) {
        auto *row = dynamic_cast<TKVEqRow *>(child);
        if (!row)
            continue;
        const int top = row->Top(), left = row->Left();
        if (py < top || py >= top + row->GetHeight())
            continue;
        int d = 0;
        if (px < left)
            d = left - px;
        else if (px > left + row->GetWidth())
            d = px - (left + row->GetWidth());
        if (!best || d < bestDistance) {
            best = row;
            bestDistance = d;
        }
    }
    return best ? best->NodeAtPoint(px, py) : this;
}

void TKVEqComposite::SetContent(TKVEqOwnedNodes Nodes)
{
    if (TKVEqRow *row = GetRow(0))
        row->AppendNodes(std::move(Nodes));
}

QString TKVEqComposite::GetText()
{
    QStringList rows;
    for (TKVEqNode *child : std::as_const(m_children))
        rows << child->GetText();
    return QLatin1Char('@') + GetCommandName() + QLatin1Char('{') + rows.join(QLatin1Char(';')) + QLatin1Char('}');
}

void TKVEqComposite::WriteMarkup(QStringList &Lines, int Level)
{
    const QString indent(Level, QLatin1Char(' '));
    const QString tag = GetCommandName().toLower();
    Lines << indent + QStringLiteral("<m%1>").arg(tag);
    for (TKVEqNode *child : std::as_const(m_children))
        child->WriteMarkup(Lines, Level + 1);
    Lines << indent + QStringLiteral("</m%1>").arg(tag);
}

TKVEqRow *TKVEqComposite::GetRow(int Index) const
{
    if (Index < 0 || Index >= m_children.size())
        return nullptr;
    return dynamic_cast<TKVEqRow *>(m_children.at(Index));
}

TKVEqRow *TKVEqComposite::AddRow(std::unique_ptr<TKVEqRow> Row)
{
    return Add(std::move(Row));
}

TKVEqRow *TKVEqComposite::AddRow()
{
    return AddRow(std::make_unique<TKVEqRow>());
}

// ---------------------------------------------------------------------------
// TKVEqStack

// The row nearest to child Index on one side: the lowest row above it
// (tops from 0 up to its own) or the highest below it (tops down to the
// stack's height).
TKVEqRow *TKVEqStack::NearestRow(int Index, bool Above)
{
    if (Index < 0 || Index >= m_children.size())
        return nullptr;
    const int ref = m_children.at(Index)->GetTop();
    const int height = Above ? 0 : GetHeight();
    TKVEqRow *best = nullptr;
    int bestTop = 0;
    for (int i = 0; i < m_children.size(); ++i) {
        if (i == Index)
            continue;
        auto *row = dynamic_cast<TKVEqRow *>(m_children.at(i));
        if (!row)
            continue;
        const int t = row->GetTop();
        const bool inRange = Above ? (t < ref && t >= 0) : (t > ref && t <= height);
        if (inRange && (!best || (Above ? t > bestTop : t < bestTop))) {
            best = row;
            bestTop = t;
        }
    }
    return best;
}

TKVEqRow *TKVEqStack::RowAbove(int Index)
{
    return NearestRow(Index, true);
}

TKVEqRow *TKVEqStack::RowBelow(int Index)
{
    return NearestRow(Index, false);
}
