#pragma once
// The equation tree. Every equation the player shows or edits is a tree of
// TKVEqNode: a TKVEqDocument (itself a row) holding leaves and constructs,
// constructs holding rows. Nodes are measured and arranged lazily: the
// metrics and positions are cached until a change invalidates them upwards,
// so painting an unchanged equation measures nothing.
//
// Ownership: a list owns its children (raw pointers, freed by the list); a
// node owns its metrics and its own font. A node destroyed while it still
// has a parent first unlinks itself from that parent.
//
// Geometry is in integer pixels, y downwards; a node paints in its own
// coordinates with (0, 0) at its top-left corner and the baseline at
// y = ascent.

#include "platform/paint/Paint.h"

#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

#include <memory>

class TKVEqList;
class TKVEqRow;
class TKVEqDocument;
class TKVEqNode;

using TKVEqNodeList = QList<TKVEqNode *>;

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

    // --- The operations every node class implements or inherits.
    virtual TKVEqMetrics CalcMetrics() = 0;
    virtual void Arrange() = 0;
    virtual void Paint(TKVEqCanvas &Canvas) = 0;
    virtual void Draw(TKVEqCanvas &Canvas);
    virtual void Invalidate();
    virtual void InvalidateUp();
    virtual void EnsureLayout();
    virtual void SetPosition(int ALeft, int ATop);
    virtual bool ContainsPoint(int X, int Y);
    virtual TKVEqNode *NodeAtPoint(int X, int Y);
    virtual QRect GetCaretRect(int Position);
    virtual int CaretPosFromPoint(int X, int Y);
    virtual TKVEqRow *LastRow();
    virtual TKVEqRow *FirstRow();
    virtual TKVEqNode *InsertNodes(const TKVEqNodeList &Nodes, int Position);
    virtual QString GetDescription();
    virtual void DeleteRange(TKVEqCaretEvent &Event);
    virtual int CaretLength();
    virtual bool IsEmpty();
    virtual bool IsNumeric();
    virtual void CaretAfterInsert(TKVEqRow *&Row, int &Position);
    virtual QRect GetSelectionRect(int From, int To);
    virtual void MakeOwnFont();
    virtual void SetScriptSize();
    virtual void ChangeSize(int Amount);
    virtual void SplitAt(int Position);
    virtual std::unique_ptr<TKVEqNode> Clone() const = 0;
    virtual void WriteMarkup(QStringList &Lines, int Level) = 0;
    virtual QString GetText() = 0;
    virtual bool IsBalanced();
    virtual bool IsFilled();
    virtual bool IsInteger();

    virtual QString ClassName() const = 0;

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
    bool HasMetrics() const { return m_metrics != nullptr; }
    // The stored position, without laying anything out.
    int Left() const { return m_left; }
    int Top() const { return m_top; }
    bool IsArranged() const { return m_arranged; }

    TKVEqList *Parent() const { return m_parent; }
    TKVEqDocument *GetDocument();
    TKVEqRow *GetEnclosingRow();

    // --- Fonts.
    const TKVEqFont &GetFont() const;
    TKVEqFont *OwnFont() const { return m_ownFont.get(); }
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

    TKVEqList *m_parent = nullptr;
    std::unique_ptr<TKVEqMetrics> m_metrics;
    bool m_measuring = false;
    int m_left = 0;
    int m_top = 0;
    std::unique_ptr<TKVEqFont> m_ownFont;
    bool m_freedByParent = false;
    bool m_arranged = false;
};

// A node with an ordered list of children that it owns.
class TKVEqList : public TKVEqNode
{
public:
    ~TKVEqList() override;

    void Draw(TKVEqCanvas &Canvas) override;
    void Invalidate() override;
    void EnsureLayout() override;
    TKVEqNode *NodeAtPoint(int X, int Y) override;
    void SetScriptSize() override;
    bool IsBalanced() override;
    bool IsFilled() override;

    virtual void PaintChildren(TKVEqCanvas &Canvas);
    virtual void SetContent(const TKVEqNodeList &Nodes);
    // The caret leaves a child to the left or right; the rows answer these.
    virtual void CaretLeftFrom(TKVEqNode *Child, TKVEqCaretEvent &Event);
    virtual void CaretRightFrom(TKVEqNode *Child, TKVEqCaretEvent &Event);
    virtual void Clear();

    int GetCount() const { return int(m_children.size()); }
    TKVEqNode *GetChild(int Index) const { return m_children.at(Index); }
    int IndexOf(const TKVEqNode *Node) const;
    TKVEqNode *LastChild() const { return m_children.isEmpty() ? nullptr : m_children.last(); }
    TKVEqNodeList GetChildren() const { return m_children; }

    // Takes ownership of a detached node, or moves an attached one here.
    // Appends when Index < 0 or Index >= count.
    void Insert(TKVEqNode *Node, int Index);
    template <class T> T *Add(T *Node)
    {
        Insert(Node, -1);
        return Node;
    }
    template <class T> T *Add(std::unique_ptr<T> Node) { return Add(Node.release()); }
    // Raises Exception "Could not add child to list at this position."
    // unless 0 <= Index + 1 <= count.
    void InsertAfterIndex(TKVEqNode *Node, int Index);
    void InsertNodesAfter(const TKVEqNodeList &Nodes, TKVEqNode *Reference);
    void InsertNodesBefore(const TKVEqNodeList &Nodes, TKVEqNode *Reference);
    void AppendNodes(const TKVEqNodeList &Nodes);
    // Unlinks without freeing; the caller owns the result.
    std::unique_ptr<TKVEqNode> Remove(TKVEqNode *Node);
    std::unique_ptr<TKVEqNode> Extract(int Index);
    void FreeChildren();
    void CopyChildrenFrom(const TKVEqList &Other);

protected:
    // Removes and frees a child without invalidating this list; used while
    // the list is being measured and rebuilds itself.
    void DropChild(int Index);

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
    void SetContent(const TKVEqNodeList &Nodes) override;
    QString GetText() override;
    void WriteMarkup(QStringList &Lines, int Level) override;

    TKVEqRow *GetRow(int Index) const;
    TKVEqRow *AddRow(TKVEqRow *Row);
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
