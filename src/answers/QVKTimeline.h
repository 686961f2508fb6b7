#pragma once
// The time line: a display object of periods along a horizontal axis with
// rows of values under it, as cash flows over periods are drawn. Row 0 of
// the cells holds the period labels; every further row is a data series,
// its label in cell 0 and one value per period after it. The texts are
// evaluated each time the object is shown: a cell whose expression yields a
// list spreads the list over the following cells of its row, any other cell
// shows its text with ~variable references expanded. It takes no answer.
//
// Sizes are bounded when reading (MaxTimelineRows, MaxTimelineCells): a
// larger "datarows", "datacols" or document is cut down with a warning in
// the load messages, and a list that would run past the last cell is cut
// there, so a hostile file can neither allocate without end nor make the
// control thousands of columns wide.

#include "problem/QVKNamedObject.h"

#include <QStringList>

#include <cstdint>
#include <vector>

using TStringArray = QStringList;
using TStringArray2D = std::vector<TStringArray>;

// The most rows (periods row included) and cells per row (label included)
// a time line keeps.
constexpr int MaxTimelineRows = 64;
constexpr int MaxTimelineCells = 128;

class TQVKTimeline : public TQVKNamedObject
{
public:
    explicit TQVKTimeline(TQVKObjectHolder *AOwner);

    // Row 0 the periods, rows 1.. the series; cell 0 of a row its label.
    TStringArray2D Cells;
    std::int32_t BaseWidth = 60; // pixel width of every period column
    std::int32_t Gap = 4;        // pixels added to every row's height
    std::int32_t DataRows = 3;   // rows the cells are made with when read
    std::int32_t DataCols = 5;   // cells per row they are made with

    void Assign(const TQVKNamedObject *Source) override;
    void ReadFromXML(TXmlNode Element) override;
    void WriteToXML(TXmlNode Element) override;
    // Made and refreshed by the time line's row of the controls kinds table.
    void UpdateControl(QObject *View, QObject *Control, int &Baseline) override;
    // 3 rows of 5 empty texts; the widths keep their values.
    void Clear() override;
    QObject *CreateControl(QObject *View, const QString &Params, const QString &PropertyName) override;
    bool IsOutputObject() override { return true; }

    // The texts to show, row by row: lists spread over the following cells,
    // NaN elements as empty texts, any other cell its expanded text (the
    // raw text when expansion fails). A row ends at MaxTimelineCells.
    TStringArray2D EvaluateCells();

private:
    // The cell at (Row, Col), made when it lies beyond the cells so far;
    // null (with one warning per load) past the caps.
    QString *CellAt(int Row, int Col);
    void ReadRow(TXmlNode Element, int Row);
    void Warn(const QString &Message);
    bool m_CapWarned = false;
};
