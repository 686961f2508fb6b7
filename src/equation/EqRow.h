#pragma once
// The horizontal sequence of the equation tree. Before a row measures
// itself it tidies its children: nested rows dissolve into it, adjacent text
// runs join and are split again by the plain-text lexer into numbers, names,
// functions and variables, and brackets are paired. It then sets its
// children on a common baseline, raising superscripts and lowering
// subscripts relative to whatever stands before them.

#include "equation/EqNode.h"

class TKVEqTextParser;

class TKVEqRow : public TKVEqList
{
public:
    // Margin is a percentage of em before the content; rows the editor
    // makes as free-standing boxes have 15, every other row 0.
    explicit TKVEqRow(int AMargin = 0) : Margin(AMargin) {}

    TKVEqMetrics CalcMetrics() override;
    void Arrange() override;
    void Paint(TKVEqCanvas &Canvas) override;
    void Invalidate() override;
    void InvalidateUp() override;
    TKVEqRow *AsRow() override { return this; }
    TKVEqRow *LastRow() override { return this; }
    TKVEqRow *FirstRow() override { return this; }
    bool ContainsPoint(int X, int Y) override;
    TKVEqNode *NodeAtPoint(int X, int Y) override;
    int CaretLength() override;
    bool IsFilled() override;
    bool IsInteger() override;
    bool IsNumeric() override;
    std::unique_ptr<TKVEqNode> Clone() const override;
    void WriteMarkup(QStringList &Lines, int Level) override;
    QString GetText() override;
    QString ClassName() const override { return QStringLiteral("TKVEqRow"); }

    // --- The caret and editing. The caret row receives caret and character
    // events and rewrites them in place (the row, position and anchor where
    // the caret ends up); see EqCaret.cpp.
    void MoveCaret(TKVEqCaretEvent &Event);
    void DeleteRange(TKVEqCaretEvent &Event) override;
    void DeleteAt(TKVEqCaretEvent &Event);
    void TypeChar(TKVEqCharEvent &Event);
    TKVEqNode *InsertNodes(TKVEqOwnedNodes Nodes, int Position) override;
    // Cuts the children between two positions out of the row (text runs are
    // split at the ends) and hands them to the caller, in order.
    TKVEqOwnedNodes ExtractRange(int A, int B);
    // Puts Nodes where the selection (Position, Anchor) was; the selection
    // goes into Nodes[Focus] (a construct's first row, or in place of a box
    // row). Answers the node the caret is placed after (CaretAfterInsert).
    TKVEqNode *ReplaceRange(TKVEqOwnedNodes Nodes, int Focus, int Position, int Anchor);
    QRect GetCaretRect(int Position) override;
    int CaretPosFromPoint(int X, int Y) override;
    QRect GetSelectionRect(int From, int To) override;
    void CaretAfterInsert(TKVEqRow *&Row, int &Position) override;
    void CaretLeftFrom(TKVEqNode *Child, TKVEqCaretEvent &Event) override;
    void CaretRightFrom(TKVEqNode *Child, TKVEqCaretEvent &Event) override;
    // The nearest box row among List's children after (direction
    // ckNextBox) or before (ckPrevBox) child Index, clamped to 0..count.
    static bool FindBoxRow(TKVEqList *List, int Index, int Direction, int &Found);
    // Where "at the end" of the row puts the caret: its CaretLength, or 0 in
    // an empty row (whose one position is its box).
    int EndPosition();

    // Caret positions; each measures the row first. OffsetOf(Index) raises
    // ERangeError for an index beyond the table.
    int OffsetOf(int Index);
    int ChildIndexAt(int Position);
    TKVEqNode *NodeBefore(int Position);
    bool IsBox() const { return Margin > 0; }

    // Set while a range of the row is cut out or replaced; adjacent text
    // runs are not joined meanwhile.
    bool Editing = false;
    int Margin = 0;

    // The lexer a row splits its runs with, set from the document.
    static void SetUpLexer(TKVEqTextParser &Lexer, TKVEqDocument *Doc);

protected:
    void CaretLeft(TKVEqCaretEvent &Event);
    void CaretRight(TKVEqCaretEvent &Event);
    void CaretUpDown(TKVEqCaretEvent &Event, bool Up);
    void CaretHome(TKVEqCaretEvent &Event);
    void CaretEnd(TKVEqCaretEvent &Event);
    void CaretNextBox(TKVEqCaretEvent &Event);
    void CaretPrevBox(TKVEqCaretEvent &Event);
    // The construct around this row is selected in the nearest row above it.
    void SelectEnclosingConstruct(TKVEqCaretEvent &Event);

    void Normalise();
    void MatchBrackets();
    void BuildCaretTable();
    // Height above the baseline and depth below it of Child, given the top
    // of the child before it (Prev).
    static int ChildTop(TKVEqNode *Child, int Prev, int &Depth);

    QList<int> m_caretTable;
    int m_childHint = 0;
};
