#pragma once
// Tables: a grid of cells, each cell a container of items. A cell that spans
// several rows or columns covers the cells to its right and below; covered
// cells do not exist (null) until the span is undone.

#include "platform/richtext/RVItem.h"
#include "platform/richtext/RVStyle.h"

#include <vector>

enum class TRVTableBorderStyle { Raised, Lowered, Color, RaisedColor, LoweredColor };
enum class TRVItemBackgroundStyle { Color, Stretch, Tile, Center };
enum class TRVCellVAlign { Top, Middle, Bottom, Default };

// TRVTableItemInfo.Options
enum : unsigned {
    rvtoEditing = 1u << 0,
    rvtoRowSizing = 1u << 1,
    rvtoColSizing = 1u << 2,
    rvtoRowSelect = 1u << 3,
    rvtoColSelect = 1u << 4,
    rvtoRTFSaveCellPixelBestWidth = 1u << 5,
    rvtoRTFAllowAutofit = 1u << 6,
    rvtoHideGridLines = 1u << 7,
    rvtoOverlappingCorners = 1u << 8,
    rvtoCellBelowBorders = 1u << 9,
    rvtoIgnoreContentWidth = 1u << 10,
    rvtoIgnoreContentHeight = 1u << 11,
};
// TRVTableItemInfo.PrintOptions
enum : unsigned { rvtoHalftoneBorders = 1, rvtoRowsSplit = 2, rvtoWhiteBackground = 4 };

class TRVTableCellData
{
public:
    TRVTableCellData() { Items.AddEmptyText(); }

    TRVItemContainer Items;
    int RowSpan = 1;
    int ColSpan = 1;
    int BestWidth = 0;
    int BestHeight = 0;
    TColor Color = rvcolors::clNone;
    TColor BorderColor = rvcolors::clNone;
    TColor BorderLightColor = rvcolors::clNone;
    TRVCellVAlign VAlign = TRVCellVAlign::Default;
    TRVBooleanRect VisibleBorders;
    TRVItemBackgroundStyle BackgroundStyle = TRVItemBackgroundStyle::Color;
    QString BackgroundImageFileName;
    TRVPicture BackgroundImage;
};

class TRVTableRow
{
public:
    TRVCellVAlign VAlign = TRVCellVAlign::Top;
    std::vector<std::unique_ptr<TRVTableCellData>> Cells;
};

class TRVTableItemInfo : public TRVItem
{
public:
    // Tables above this many rows or columns are refused by the readers of
    // stored text (a table is built cell by cell in memory).
    static constexpr int MaxRowsOrCols = 1000;
    // Nor may the tables of one stored text hold more cells than this in all:
    // each cell is an item container of its own, and a text of a few bytes
    // could otherwise ask for millions of them.
    static constexpr long long MaxCellsPerText = 100000;

    TRVTableItemInfo(int Rows, int Cols);

    int RowCount() const { return int(Rows.size()); }
    int ColCount() const { return Rows.empty() ? 0 : int(Rows[0].Cells.size()); }
    // The cell at (Row, Col), or null for a covered cell or a place outside.
    TRVTableCellData *Cell(int Row, int Col) const;
    // Spans the cell at (Row, Col) over ColSpan columns and RowSpan rows; the
    // span is cut where it would leave the table or reach a cell that is
    // covered or spans itself. The covered cells' items are dropped.
    void MergeCells(int Row, int Col, int ColSpan, int RowSpan);

    std::vector<TRVTableRow> Rows;

    int BestWidth = 0;
    TColor Color = rvcolors::clWindow;
    TColor BorderColor = rvcolors::clWindowText;
    TColor BorderLightColor = rvcolors::clBtnHighlight;
    TRVTableBorderStyle BorderStyle = TRVTableBorderStyle::Raised;
    int BorderWidth = 0;
    int BorderHSpacing = 2;
    int BorderVSpacing = 2;
    TColor CellBorderColor = rvcolors::clWindowText;
    TColor CellBorderLightColor = rvcolors::clBtnHighlight;
    TRVTableBorderStyle CellBorderStyle = TRVTableBorderStyle::Lowered;
    int CellBorderWidth = 0;
    int CellHSpacing = 2;
    int CellVSpacing = 2;
    int CellPadding = 1;
    bool HOutermostRule = false;
    bool VOutermostRule = false;
    TColor HRuleColor = rvcolors::clWindowText;
    TColor VRuleColor = rvcolors::clWindowText;
    int HRuleWidth = 0;
    int VRuleWidth = 0;
    int HeadingRowCount = 0;
    unsigned Options = rvtoEditing | rvtoRowSizing | rvtoColSizing | rvtoRowSelect | rvtoColSelect;
    unsigned PrintOptions = rvtoHalftoneBorders | rvtoRowsSplit;
    QString TextColSeparator = QStringLiteral("\r\n");
    QString TextRowSeparator = QStringLiteral("\r\n");
    QString ImageFileName;
    TRVItemBackgroundStyle BackgroundStyle = TRVItemBackgroundStyle::Color;
    TRVPicture BackgroundImage;
};
