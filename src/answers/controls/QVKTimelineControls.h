#pragma once
// The time line's control: a read-only grid painted cell by cell. Grid row 0
// shows the period labels, grid row 1 is the axis (a solid tick and a
// three-pixel axis under a labelled period, a dashed axis without a tick
// under an unlabelled one), grid row r >= 2 shows series r - 1. Column 0
// holds the labels and is as wide as its widest text; every other column is
// the base width. Cells are drawn as equations when they parse, else as
// plain text, in the control's font.

#include "answers/QVKTimeline.h"
#include "equation/EqDocument.h"
#include "platform/paint/Paint.h"

#include <QWidget>

#include <memory>
#include <vector>

class QPainter;

class TQVKTimelineControl : public QWidget
{
public:
    explicit TQVKTimelineControl(QWidget *Parent = nullptr);
    ~TQVKTimelineControl() override;

    // The time line shown; not owned (the object owns this control).
    TQVKTimeline *Timeline = nullptr;

    // Keeps the evaluated texts and lays the grid out: one grid row more
    // than there are text rows, as many columns as text row 0 has cells.
    void SetCells(const TStringArray2D &Grid);
    // Widths are held between 0 and MaxColumnWidth, gaps between 0 and
    // MaxGap, so a hostile file cannot make the control huge.
    void SetBaseWidth(int Width);
    void SetGap(int Gap);
    void SetNumberFormat(bool SIComma, QChar SICommaChar, bool SICommaDecimal);

    // The text at a text position; empty outside the texts.
    QString GetCellText(int Row, int Col) const;
    int GridRowCount() const { return int(m_rowHeights.size()); }
    int ColCount() const { return int(m_colWidths.size()); }
    int ColWidth(int Col) const { return m_colWidths.at(Col); }
    int RowHeight(int Row) const { return m_rowHeights.at(Row); }
    // The rectangle of a grid cell in the control.
    QRect CellRect(int Col, int Row) const;

    const TKVEqFont &EqFont() const { return m_font; }
    void SetEqFont(const TKVEqFont &Font);
    // Paints the cells that meet Area (the whole grid for a null one) with
    // the control's top-left at the painter's origin (screen, print and
    // tests share it).
    void PaintTo(QPainter &Painter, const QRect &Area = QRect());

    static constexpr int MaxColumnWidth = 400;
    static constexpr int MaxGap = 200;

protected:
    void paintEvent(QPaintEvent *Event) override;
    void changeEvent(QEvent *Event) override;

private:
    // Column widths and row heights from the texts; the control takes their
    // sums (1 by 1 when there is no row).
    void LayoutCells();
    // Width and height of Text as shown: the equation's, or the plain
    // text's when it does not parse. An empty text measures as "0".
    QSize Measure(const QString &Text);
    void DrawText(TKVEqCanvas &Canvas, const QRect &R, int Col, const QString &Text);
    void DrawAxis(QPainter &Painter, const QRect &R, int Col);

    TStringArray2D m_cells;
    int m_baseWidth = 60;
    int m_gap = 4;
    TKVEqFont m_font;
    std::unique_ptr<TKVEqDocument> m_document;
    std::vector<int> m_colWidths;
    std::vector<int> m_rowHeights;
};

// The time line's row of the controls kinds table.
QObject *CreateTimelineControl(TQVKTimeline &Timeline, QObject *View, const QString &Params, const QString &PropertyName);
void UpdateTimelineControl(TQVKTimeline &Timeline, QObject *View, QObject *Control, int &Baseline);
// Gives Control the evaluated cells, the widths and the problem's number
// format; it lays itself out and repaints.
void FillTimelineControl(TQVKTimeline &Timeline, TQVKTimelineControl *Control);
