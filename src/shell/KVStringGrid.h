#pragma once
// A string grid whose rows grow to show their word-wrapped cell text. Every
// cell is drawn word-wrapped, 2 pixels in from its left and top, ending in
// an ellipsis when the row is too low for it; AutoSizeRows makes every row
// as high as its tallest cell needs (never below the default row height).
// With AutoRowHeights, changing a column's width sizes the rows again.

#include <QTableWidget>

class TKVStringGrid : public QTableWidget
{
public:
    explicit TKVStringGrid(QWidget *Parent = nullptr);

    bool AutoRowHeights = true;
    static constexpr int DefaultRowHeight = 18;

    void AutoSizeRows();
    // The height Text needs in a cell of Width pixels.
    int CellTextHeight(const QString &Text, int Width) const;
    // The cell's text; empty for a cell never set.
    QString Cell(int Row, int Col) const;
    void SetCell(int Row, int Col, const QString &Text);
};
