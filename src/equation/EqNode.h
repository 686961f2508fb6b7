#pragma once
// The equation tree. Every equation the player shows or edits is a tree of
// TKVEqNode: a TKVEqDocument (itself a row) holding leaves and constructs,
// constructs holding rows. Nodes are measured and arranged lazily: the
// metrics and positions are cached until a change invalidates them upwards,
// so painting an unchanged equation measures nothing.
//
// Ownership runs one way: a list owns its children, and nothing else does.
// A node enters a list as a std::unique_ptr (Insert, Add, InsertAfterIndex,
// the node-list insertions) and leaves it as one (Remove, Extract); the
// caller then owns it and frees it by dropping the pointer. Every other
// pointer to a node (Parent(), GetChild(), GetChildren(), the caret's row,
// the document's placeholder list) is a non-owning view, valid while the
// node stays in its tree. A node is never deleted while it has a parent.
// A node also owns its metrics and its own font.
//
// Geometry is in integer pixels, y downwards; a node paints in its own
// coordinates with (0, 0) at its top-left corner and the baseline at
// y = ascent.
//
// Where the bodies live: the nodes and lists in EqNode.cpp, the row in
// EqRow.cpp, the leaves in EqLeaves.cpp, the constructs in EqConstructs.cpp
// and EqConstructsLayout.cpp; the caret side of every node kind (moves,
// clicks, typing, range edits) in EqCaret.cpp.

#include "platform/paint/Paint.h"

#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

class TKVEqList;
class TKVEqRow;
class TKVEqDocument;
class TKVEqNode;

// A non-owning view of nodes (children of a list, nodes to visit).
using TKVEqNodeList = QList<TKVEqNode *>;
// Nodes handed over to a list, in order; the list takes them all.
using TKVEqOwnedNodes = std::vector<std::unique_ptr<TKVEqNode>>;

// Measurement of a node: depth below and height above the baseline, width,
// and the em the node measured its own spacing with.
struct TKVEqMetrics
{
    int Descent = 0;
    int Ascent = 0;
    int Width = 0;
    int Em = 0;

    TKVEqMetrics() = default;
    TKVEqMetrics(int AAscent, int ADescent, int AWidth, int AEm)
        : Descent(ADescent), Ascent(AAscent), Width(AWidth), Em(AEm)
    {
    }
    int Height() const { return Ascent + Descent; }
    bool operator==(const TKVEqMetrics &Other) const = default;
};

// A caret request handed to the row that holds the caret; nodes rewrite it
// in place (the row where the caret ends up, its position and anchor).
class TKVEqCaretEvent
{
public:
    enum : quint8 { ckDelete, ckLeft, ckRight, ckUp, ckDown, ckHome, ckEnd, ckNextBox, ckPrevBox };

    TKVEqCaretEvent(quint8 AKind, int APosition, int AAnchor, TKVEqRow *ARow)
        : Kind(AKind), Node(ARow), Position(APosition), Anchor(AAnchor)
    {
    }

    quint8 Kind;
    TKVEqRow *Node;
    int Position;
    int Anchor;
    bool Select = false;
    bool Changed = false;
};

// A typed character for a row; Row is null on return when it was refused.
class TKVEqCharEvent
{
public:
    TKVEqCharEvent(QChar AChar, int APosition, TKVEqRow *ARow) : Char(AChar), Row(ARow), Position(APosition) {}

    QChar Char;
    TKVEqRow *Row;
    int Position;
};

// The font every node uses when neither it nor an ancestor has one:
// "Times New Roman", 20 points.
const TKVEqFont &EqSharedDefaultFont();

// Percent of an em: round(P * Em / 100), halves to the even neighbour.
int EqPercentOf(int P, int Em);

class TKVEqNode
{
public:
    TKVEqNode() = default;
    TKVEqNode(const TKVEqNode &) = delete;
    TKVEqNode &operator=(const TKVEqNode &) = delete;
    virtual ~TKVEqNode();

    // Nodes come from a pool of their own that keeps the memory of freed
    // nodes for the next ones (up to a bound), rather than from the general
    // heap: a long equation built and freed again and again would otherwise
    // have its pages handed back to the system and faulted in afresh every
    // time, which costs more than laying it out.
    static void *operator new(std::size_t Size);
    static void operator delete(void *Node, std::size_t Size);

    // --- Layout and painting.
    // Measures the node from scratch (its children through their cached
    // metrics); called by GetMetrics when nothing is cached.
    virtual TKVEqMetrics CalcMetrics() = 0;
    // Places the children (SetPosition) once the metrics are known.
    virtual void Arrange() = 0;
    // Paints the node itself in its own coordinates, with the canvas origin
    // at its top-left corner.
    virtual void Paint(TKVEqCanvas &Canvas) = 0;
    // Paints the node with its own font selected, then (for lists) its
    // children; what a parent calls.
    virtual void Draw(TKVEqCanvas &Canvas);
    // Drops the cached metrics and arrangement of this node (and, for
    // lists, of its subtree).
    virtual void Invalidate();
    // Drops the cached layout of this node and of every ancestor: what a
    // change inside the node calls.
    virtual void InvalidateUp();
    // Measures and arranges whatever is not cached, top-down.
    virtual void EnsureLayout();
    // Sets the stored position relative to the parent.
    virtual void SetPosition(int ALeft, int ATop);

    // --- Hit testing and the caret. Positions are caret positions within
    // the node (0 before it, CaretLength() after it for a leaf).
    virtual bool ContainsPoint(int X, int Y);
    // The innermost node under (X, Y) in the parent's coordinates, or null.
    virtual TKVEqNode *NodeAtPoint(int X, int Y);
    virtual QRect GetCaretRect(int Position);
    virtual int CaretPosFromPoint(int X, int Y);
    // The last and first row the caret can enter, or null for a leaf.
    virtual TKVEqRow *LastRow();
    virtual TKVEqRow *FirstRow();
    virtual int CaretLength();
    // Where the caret goes after this node was inserted.
    virtual void CaretAfterInsert(TKVEqRow *&Row, int &Position);
    virtual QRect GetSelectionRect(int From, int To);

    // --- Editing.
    // Puts Nodes into the parent at caret position Position of this node
    // (before it at 0, after it otherwise; a text run splits). The parent
    // takes them all; returns the first node inserted, or null when nothing
    // was (no parent or no nodes), in which case the nodes are freed.
    virtual TKVEqNode *InsertNodes(TKVEqOwnedNodes Nodes, int Position);
    // Deletes the caret event's range within the node, or selects the node
    // (Event.Select) where it must be selected before it goes.
    virtual void DeleteRange(TKVEqCaretEvent &Event);
    // Splits a text run in two at Position; other nodes ignore it.
    virtual void SplitAt(int Position);

    // --- Fonts. A node without a font of its own uses its ancestor's.
    virtual void MakeOwnFont();
    // The script size: smaller than the surrounding text.
    virtual void SetScriptSize();
    virtual void ChangeSize(int Amount);

    // --- Content.
    // A deep copy, detached (no parent); the caller owns it.
    virtual std::unique_ptr<TKVEqNode> Clone() const = 0;
    // The node as equation markup lines, indented by Level.
    virtual void WriteMarkup(QStringList &Lines, int Level) = 0;
    // The node in the equation text format.
    virtual QString GetText() = 0;
    // A one-line description for debugging views.
    virtual QString GetDescription();
    virtual bool IsEmpty();
    virtual bool IsNumeric();
    // Brackets matched within the node.
    virtual bool IsBalanced();
    // Every box of the node is filled.
    virtual bool IsFilled();
    virtual bool IsInteger();

    virtual QString ClassName() const = 0;

    // Class tests for the row's loops over its children, cheaper than a
    // dynamic_cast that fails.
    virtual TKVEqRow *AsRow() { return nullptr; }
    virtual TKVEqList *AsList() { return nullptr; }
    virtual class TKVEqObject *AsObject() { return nullptr; }
    virtual class TKVEqText *AsText() { return nullptr; }
    virtual class TKVEqParen *AsParen() { return nullptr; }
    // How the row raises the node: 0 not a script, 1 a superscript, 2 a
    // subscript.
    virtual int ScriptKind() const { return 0; }

    // --- Metrics and position, computed on demand.
    // Null only while the node itself is being measured.
    const TKVEqMetrics *GetMetrics();
    int GetWidth();
    int GetHeight();
    int GetAscent();
    int GetDescent();
    int GetEm();
    // Current positions: unarranged ancestors are laid out first.
    int GetLeft();
    int GetTop();
    QPoint GetAbsoluteOrigin();
    bool HasMetrics() const { return m_metrics.has_value(); }
    // The stored position, without laying anything out.
    int Left() const { return m_left; }
    int Top() const { return m_top; }
    bool IsArranged() const { return m_arranged; }

    TKVEqList *Parent() const { return m_parent; }
    // The document the node belongs to, null outside one. Kept by the lists
    // as nodes come and go, so that measuring and inserting never walk up
    // the tree to find it.
    TKVEqDocument *GetDocument() const { return m_document; }
    TKVEqRow *GetEnclosingRow();

    // --- Fonts.
    const TKVEqFont &GetFont() const;
    const TKVEqFont *OwnFont() const { return m_ownFont ? &*m_ownFont : nullptr; }
    void SetFont(const TKVEqFont &Font);

    int PercentOfEm(int P);
    int PercentOfEm(int P, int Em) const { return EqPercentOf(P, Em); }

    // Measuring goes through the document's measurer (the default one for
    // nodes outside a document).
    TKVEqMeasurer *GetMeasurer();
    TKVEqTextMetrics GetTextMetrics();
    TKVEqTextMetrics GetTextMetrics(const TKVEqFont &Font);
    QSize GetTextExtent(const QString &Text);
    QSize GetTextExtent(const QString &Text, const TKVEqFont &Font);

protected:
    friend class TKVEqList;

    // Selects this node's own font on the canvas and paints; restores after.
    void PaintWithOwnFont(TKVEqCanvas &Canvas);

    // Records that this node or something below it holds cached layout or
    // an own font, on this node and every ancestor (stopping at the first
    // that already knows), so that invalidating a subtree that was never
    // measured costs nothing.
    void NoteLayoutBelow();

    TKVEqList *m_parent = nullptr;
    // The root document, or null; set by the list that takes the node.
    TKVEqDocument *m_document = nullptr;
    // Where the node last stood in its parent's children: the list checks
    // it first when asked for the node's index.
    mutable int m_indexHint = 0;
    // Something below this node may hold metrics, an arrangement or an own
    // font; cleared when Invalidate has gone through the whole subtree.
    bool m_layoutBelow = false;
    // Set by the lists: only a node that can have children passes its font
    // on.
    bool m_passesFont = false;
    // The effective font of the parent, as last looked up, valid while the
    // process-wide font epoch is unchanged: the epoch moves whenever a node
    // that passes its font on gains or drops an own font, and whenever a
    // node changes parent, so a lookup climbs one level at most.
    mutable const TKVEqFont *m_parentFont = nullptr;
    mutable quint64 m_fontEpoch = 0;
    // Marks every cached parent font stale.
    static void FontsMoved();
    // Engages or drops the own font, keeping the font caches right.
    void EngageOwnFont(const TKVEqFont &Font);
    void DropOwnFont();
    // Held in the node: measuring allocates nothing for them.
    std::optional<TKVEqMetrics> m_metrics;
    bool m_measuring = false;
    // Set while Arrange walks the children: see GetMetrics.
    bool m_arranging = false;
    int m_left = 0;
    int m_top = 0;
    std::optional<TKVEqFont> m_ownFont;
    bool m_arranged = false;
};

// A node with an ordered list of children that it owns (and alone frees).
class TKVEqList : public TKVEqNode
{
public:
    TKVEqList() { m_passesFont = true; }
    ~TKVEqList() override;

    TKVEqList *AsList() override { return this; }

    void Draw(TKVEqCanvas &Canvas) override;
    void Invalidate() override;
    void EnsureLayout() override;
    TKVEqNode *NodeAtPoint(int X, int Y) override;
    void SetScriptSize() override;
    bool IsBalanced() override;
    bool IsFilled() override;

    virtual void PaintChildren(TKVEqCanvas &Canvas);
    // Fills the list with Nodes (a construct: its first row); the list
    // takes them all.
    virtual void SetContent(TKVEqOwnedNodes Nodes);
    // The caret leaves a child to the left or right; the rows answer these.
    virtual void CaretLeftFrom(TKVEqNode *Child, TKVEqCaretEvent &Event);
    virtual void CaretRightFrom(TKVEqNode *Child, TKVEqCaretEvent &Event);
    virtual void Clear();

    int GetCount() const { return int(m_children.size()); }
    TKVEqNode *GetChild(int Index) const { return m_children.at(Index); }
    int IndexOf(const TKVEqNode *Node) const;
    TKVEqNode *LastChild() const { return m_children.isEmpty() ? nullptr : m_children.last(); }
    // A view of the children; the list keeps owning them.
    TKVEqNodeList GetChildren() const { return m_children; }

    // Takes a detached node (to move a node from another list, Remove it
    // there first). Appends when Index < 0 or Index >= count; null is
    // ignored.
    void Insert(std::unique_ptr<TKVEqNode> Node, int Index);
    // Appends and answers the node, still typed, as a view.
    template <class T> T *Add(std::unique_ptr<T> Node)
    {
        T *view = Node.get();
        Insert(std::move(Node), -1);
        return view;
    }
    // Raises Exception "Could not add child to list at this position."
    // unless 0 <= Index + 1 <= count; a refused node stays with the caller.
    void InsertAfterIndex(std::unique_ptr<TKVEqNode> &&Node, int Index);
    // Insert Nodes in order after or before Reference, a child of this
    // list; when Reference is not a child, nothing is inserted and the
    // nodes are freed.
    void InsertNodesAfter(TKVEqOwnedNodes Nodes, TKVEqNode *Reference);
    void InsertNodesBefore(TKVEqOwnedNodes Nodes, TKVEqNode *Reference);
    void AppendNodes(TKVEqOwnedNodes Nodes);
    // Unlinks without freeing; the caller owns the result (null when Node is
    // not a child, or Index is out of range).
    std::unique_ptr<TKVEqNode> Remove(TKVEqNode *Node);
    std::unique_ptr<TKVEqNode> Extract(int Index);
    // Frees every child.
    void FreeChildren();
    void CopyChildrenFrom(const TKVEqList &Other);

protected:
    // Removes and frees a child without invalidating this list; used while
    // the list is being measured and rebuilds itself.
    void DropChild(int Index);
    // Makes a detached node this list's child without putting it in the
    // children or invalidating anything: parent, document and placeholder
    // bookkeeping only. For a list that rebuilds its children in one pass.
    void Adopt(TKVEqNode *Node);
    // Frees a node that this list has already taken out of its children.
    void FreeTaken(TKVEqNode *Node);
    // Empties the children and hands them over, still this list's (their
    // parent is unchanged); a list that rebuilds itself puts them back with
    // SetChildren, frees them with FreeTaken, or another list Adopts them.
    TKVEqNodeList ReleaseChildren();
    // Installs children that this list has Adopted, in order.
    void SetChildren(TKVEqNodeList Children);

    // Owned: every node here is freed by this list and by nothing else.
    TKVEqNodeList m_children;
};

// A construct: its children are rows, created by its constructors.
class TKVEqComposite : public TKVEqList
{
public:
    virtual QString GetCommandName() const = 0;

    // A construct without a layout of its own shows its rows side by side
    // on a common baseline and draws no strokes.
    TKVEqMetrics CalcMetrics() override;
    void Arrange() override;
    void Paint(TKVEqCanvas &Canvas) override;

    TKVEqRow *LastRow() override;
    TKVEqRow *FirstRow() override;
    void CaretAfterInsert(TKVEqRow *&Row, int &Position) override;
    void DeleteRange(TKVEqCaretEvent &Event) override;
    TKVEqNode *NodeAtPoint(int X, int Y) override;
    void SetContent(TKVEqOwnedNodes Nodes) override;
    // With the select flag the construct is selected whole in the row that
    // holds it; otherwise the caret walks its rows in child order.
    void CaretLeftFrom(TKVEqNode *Child, TKVEqCaretEvent &Event) override;
    void CaretRightFrom(TKVEqNode *Child, TKVEqCaretEvent &Event) override;
    QString GetText() override;
    void WriteMarkup(QStringList &Lines, int Level) override;

    TKVEqRow *GetRow(int Index) const;
    TKVEqRow *AddRow(std::unique_ptr<TKVEqRow> Row);
    // Adds a new empty row.
    TKVEqRow *AddRow();
};

// A construct whose rows are stacked, so the caret moves between them with
// Up and Down.
class TKVEqStack : public TKVEqComposite
{
public:
    virtual TKVEqRow *RowAbove(int Index);
    virtual TKVEqRow *RowBelow(int Index);

private:
    TKVEqRow *NearestRow(int Index, bool Above);
};
