// The time line's control, and the timeline's operations that make and fill
// it.

#include "answers/controls/QVKTimelineControls.h"

#include "platform/paint/QtPaint.h"
#include "problem/IQVKProblemHost.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <numeric>

// m_document is a scratch document shared by all cells: Measure and DrawText each set its text
// anew, so the text and layout it holds are those of the last cell handled. Set a text before
// reading a size from it.
TQVKTimelineControl::TQVKTimelineControl(QWidget *Parent)
    : QWidget(Parent), m_document(std::make_unique<TKVEqDocument>())
{
    m_document->Measurer = QtEqMeasurer();
    m_document->Container = this;
    m_document->SetFont(m_font);
    m_document->SetColorTokens(false);
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName(QStringLiteral("Time line"));
    // Qt gives a disabled widget no mouse or keyboard input, which with NoFocus keeps the grid
    // read-only; it is still painted.
    setEnabled(false);
    resize(1, 1);
}

TQVKTimelineControl::~TQVKTimelineControl() = default;

void TQVKTimelineControl::SetCells(const TStringArray2D &Grid)
{
    m_cells = Grid;
    LayoutCells();
    update();
}

void TQVKTimelineControl::SetBaseWidth(int Width)
{
    m_baseWidth = std::clamp(Width, 0, MaxColumnWidth);
    LayoutCells();
    update();
}

void TQVKTimelineControl::SetGap(int Gap)
{
    m_gap = std::clamp(Gap, 0, MaxGap);
    LayoutCells();
    update();
}

// Neither lays out nor repaints: the flags count from the next text the document is given. Call it
// before a setter that lays out, as FillTimelineControl does, or the sizes already kept stay as
// they were measured.
void TQVKTimelineControl::SetNumberFormat(bool SIComma, QChar SICommaChar, bool SICommaDecimal)
{
    m_document->SIComma = SIComma;
    m_document->SICommaChar = SICommaChar;
    m_document->SICommaDecimal = SICommaDecimal;
}

void TQVKTimelineControl::SetEqFont(const TKVEqFont &Font)
{
    m_font = Font;
    m_document->SetFont(Font);
    LayoutCells();
    update();
}

// Row is a text row, not a grid row: grid row 0 reads text row 0, the axis has none, and grid row
// 2 reads text row 1. A row shorter than Col reads as empty, so rows of uneven length need no
// padding.
QString TQVKTimelineControl::GetCellText(int Row, int Col) const
{
    if (Row < 0 || Row >= int(m_cells.size()))
        return QString();
    return m_cells[Row].value(Col);
}

// Takes the column first, unlike GetCellText, and both must be existing grid positions. With
// column widths 40, 60 and 60, column 2 starts at x = 100.
QRect TQVKTimelineControl::CellRect(int Col, int Row) const
{
    const int x = std::accumulate(m_colWidths.begin(), m_colWidths.begin() + Col, 0);
    const int y = std::accumulate(m_rowHeights.begin(), m_rowHeights.begin() + Row, 0);
    return QRect(x, y, m_colWidths.at(Col), m_rowHeights.at(Row));
}

QSize TQVKTimelineControl::Measure(const QString &Text)
{
    const QString text = Text.isEmpty() ? QStringLiteral("0") : Text;
    try {
        m_document->SetText(text);
        m_document->EnsureLayout();
        return QSize(m_document->GetWidth(), m_document->GetHeight());
    } catch (const std::exception &) {
        // DrawText falls back in the same way, so the room reserved here is that of the text drawn
        // there.
        return m_document->GetMeasurer()->GetTextExtent(m_font, text);
    }
}

// Rebuilds both size lists from nothing, so it must run after any change of texts, font, gap or
// base width. Painting reads these lists and measures no rows or columns itself.
void TQVKTimelineControl::LayoutCells()
{
    m_colWidths.clear();
    m_rowHeights.clear();
    if (m_cells.empty()) {
        // Nothing to size the columns from: an empty control that takes no
        // room in the text.
        resize(1, 1);
        return;
    }
    // Text row 0 alone sets the number of columns; cells beyond it in longer rows are neither
    // measured nor drawn.
    const int cols = int(m_cells[0].size());
    m_colWidths.assign(cols, m_baseWidth);
    if (cols > 0)
        m_colWidths[0] = 0;
    const int gridRows = int(m_cells.size()) + 1;
    for (int r = 0; r < gridRows; ++r) {
        // The axis row has no text; it is as tall as an empty cell, so its
        // tick runs the height of a line of text.
        const int textRow = r == 0 ? 0 : r - 1;
        // The axis takes its height here and skips the loop below. Other rows start at 0 and grow
        // to their tallest cell, where an empty cell still counts as a line, since Measure takes
        // it as "0".
        int height = r == 1 || cols == 0 ? Measure(QString()).height() : 0;
        for (int c = 0; r != 1 && c < cols; ++c) {
            const QSize size = Measure(GetCellText(textRow, c));
            height = std::max(height, size.height());
            if (c == 0)
                m_colWidths[0] = std::max(m_colWidths[0], size.width());
        }
        // The gap is added once to each row. DrawText centres its content in the full height, so
        // the gap ends up split above and below the text.
        m_rowHeights.push_back(height + m_gap);
    }
    const int width = std::accumulate(m_colWidths.begin(), m_colWidths.end(), 0);
    const int height = std::accumulate(m_rowHeights.begin(), m_rowHeights.end(), 0);
    resize(std::max(1, width), std::max(1, height));
}

void TQVKTimelineControl::DrawText(TKVEqCanvas &Canvas, const QRect &R, int Col, const QString &Text)
{
    if (Text.isEmpty())
        return;
    TKVEqCanvas &canvas = Canvas;
    canvas.Brush.Style = TKVEqBrushStyle::Clear;
    canvas.Pen.Color = m_font.Color;
    bool isEquation = true;
    QSize content;
    try {
        m_document->SetText(Text);
        m_document->EnsureLayout();
        content = QSize(m_document->GetWidth(), m_document->GetHeight());
    } catch (const std::exception &) {
        isEquation = false;
        content = m_document->GetMeasurer()->GetTextExtent(m_font, Text);
    }
    // A text wider than its column spills equally to both sides: content of 80 in a width of 60
    // starts at R.left() - 10. Column widths are not raised for it, column 0 excepted.
    const int x = Col == 0 ? R.left() : R.left() + (R.width() - content.width()) / 2;
    const int y = R.top() + (R.height() - content.height()) / 2;
    if (!isEquation) {
        canvas.Font = m_font;
        canvas.TextOut(x, y, Text);
        return;
    }
    // The document draws itself at 0, 0, so the canvas origin is moved to the cell instead. It has
    // to be moved back, because the same canvas serves the cells that follow.
    canvas.MoveOrigin(x, y);
    m_document->SetPosition(0, 0);
    m_document->Draw(canvas);
    canvas.MoveOrigin(-x, -y);
}

void TQVKTimelineControl::DrawAxis(QPainter &Painter, const QRect &R, int Col)
{
    // Half the gap is left free at each end, the odd pixel below. For a row at top 0 with height
    // 25 and gap 5, the tick covers y 2 to 21 and the axis, with ym = 12, covers 11 to 13.
    const int y1 = R.top() + m_gap / 2;
    const int y2 = R.top() + R.height() - (m_gap - m_gap / 2);
    const int ym = (y1 + y2) / 2;
    const int middle = R.left() + R.width() / 2;
    const int right = R.left() + R.width();
    const int last = ColCount() - 1;
    // The line starts at the middle of the first period and stops at the middle of the last, so no
    // stub sticks out beyond their ticks; columns between are crossed in full.
    int from = R.left(), to = right;
    if (Col == 1)
        from = middle;
    else if (Col == last)
        to = middle;
    const bool labelled = !GetCellText(0, Col).isEmpty();
    // Filled pixel runs rather than stroked lines, so that the pixels do not
    // hang on the pen's end-point rules.
    const QColor ink = m_font.Color;
    if (labelled) {
        Painter.fillRect(QRect(middle, y1, 1, std::max(0, y2 - y1)), ink);
        // A column of width 0 is allowed, which leaves no run to fill.
        if (to > from)
            Painter.fillRect(QRect(from, ym - 1, to - from, 3), ink);
        return;
    }
    // The dash runs on from column to column: 18 pixels on, 6 off, counted
    // from the control's left edge.
    for (int x = from; x < to; ++x)
        if (x % 24 < 18)
            Painter.fillRect(QRect(x, ym - 1, 1, 3), ink);
}

void TQVKTimelineControl::PaintTo(QPainter &Painter, const QRect &Area)
{
    const QRect area = Area.isNull() ? rect() : Area;
    const QColor background(255, 255, 255);
    Painter.fillRect(area, background);
    // Only the cells the area meets: a wide time line in a scrolled page is
    // mostly out of sight.
    // One canvas for every cell: it resolves the font once.
    TKVEqQtCanvas canvas(&Painter);
    int top = 0;
    // The row's height is added in the loop header so that a skipped row still moves top on. It
    // must be added before r is raised, or the next row's height would be used; the column loop
    // works alike.
    for (int r = 0; r < GridRowCount(); top += m_rowHeights[r], ++r) {
        // QRect::bottom() is the last pixel inside: an area with top 20 and height 10 ends at 29,
        // so a row starting at 30 is skipped, as is one that ends just at 20.
        if (top > area.bottom() || top + m_rowHeights[r] <= area.top())
            continue;
        int left = 0;
        for (int c = 0; c < ColCount(); left += m_colWidths[c], ++c) {
            const QRect cell(left, top, m_colWidths[c], m_rowHeights[r]);
            if (!cell.intersects(area))
                continue;
            if (r == 1) {
                if (c > 0)
                    DrawAxis(Painter, cell, c);
            } else {
                DrawText(canvas, cell, c, GetCellText(r == 0 ? 0 : r - 1, c));
            }
        }
    }
}

void TQVKTimelineControl::paintEvent(QPaintEvent *Event)
{
    QPainter painter(this);
    PaintTo(painter, Event->rect());
}

void TQVKTimelineControl::changeEvent(QEvent *Event)
{
    QWidget::changeEvent(Event);
    // The rich-text item gives its text style as the widget's font: the
    // cells take it, as the words around the time line have it.
    if (Event->type() != QEvent::FontChange || !testAttribute(Qt::WA_SetFont))
        return;
    const TKVEqFont font = EqFontWithQtFont(m_font, this->font());
    // Without this test a font change that leaves the cell font equal would measure the whole grid
    // again.
    if (!(font == m_font))
        SetEqFont(font);
}

// ---- the timeline's control operations -------------------------------------

QObject *CreateTimelineControl(TQVKTimeline &Timeline, QObject *View, const QString &, const QString &)
{
    // A View that is null or no widget gives a control without a parent, which Qt then does not
    // delete along with a parent.
    auto *control = new TQVKTimelineControl(qobject_cast<QWidget *>(View));
    control->Timeline = &Timeline;
    if (Timeline.Problem)
        control->SetEqFont(Timeline.ProblemHost()->FirstStyleFont());
    return control;
}

// Control must not be null. The number format goes first because it lays nothing out itself, and
// the cells go last: the gap and width setters lay out the old texts, and SetCells then gives the
// final sizes.
void FillTimelineControl(TQVKTimeline &Timeline, TQVKTimelineControl *Control)
{
    Control->Timeline = &Timeline;
    if (IQVKProblemHost *problem = Timeline.ProblemHost())
        Control->SetNumberFormat(problem->SICommaFormatting(), problem->GetSICommaChar(), problem->SICommaDecimal());
    Control->SetGap(Timeline.Gap);
    Control->SetBaseWidth(Timeline.BaseWidth);
    Control->SetCells(Timeline.EvaluateCells());
}

// A Control that is null or of another type is passed over, and the baseline argument is left as
// the caller set it.
void UpdateTimelineControl(TQVKTimeline &Timeline, QObject *, QObject *Control, int &)
{
    if (auto *control = dynamic_cast<TQVKTimelineControl *>(Control))
        FillTimelineControl(Timeline, control);
}
