#include "platform/richtext/RVReport.h"

#include "platform/richtext/RVRenderer.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <map>

TRVReportHelper::TRVReportHelper(TRVDocument &Document) : FDocument(Document) {}

TRVReportHelper::~TRVReportHelper() = default;

void TRVReportHelper::Init(int Width, int PixelsPerInch)
{
    FWidth = qMax(1, Width);
    FScale = PixelsPerInch > 0 ? double(PixelsPerInch) / LayoutPixelsPerInch : 1.0;
    const int layoutWidth = qMax(1, int(FWidth / FScale));
    const int text = qMax(1, layoutWidth - FDocument.LeftMargin - FDocument.RightMargin);
    const TRVStyle &style = FDocument.Style ? *FDocument.Style : FDefaultStyle;
    // A new width lays everything out anew.
    FLayout.Clear();
    FLayout.Format(FDocument.Items, style, text, LayoutPixelsPerInch);
    FTotal = FDocument.Items.Count() == 0 ? FDocument.TopMargin + FDocument.BottomMargin
                                          : FDocument.TopMargin + FLayout.Height() + FDocument.BottomMargin;
    CollectBreaks();
    FPages.clear();
}

void TRVReportHelper::CollectBreaks()
{
    FBreaks.clear();
    const int top = FDocument.TopMargin;
    for (const auto &para : FLayout.Root().Paras) {
        const int paraTop = top + para->Top;
        for (const TRVLine &line : para->Lines) {
            // The rows of a table are places to break too, where no cell
            // reaches across.
            for (int i = 0; i < line.PieceCount; ++i) {
                const TRVPiece &piece = para->Pieces[size_t(line.FirstPiece + i)];
                if (piece.Kind != TRVPiece::pkTable || piece.Table < 0 || piece.Table >= int(para->Tables.size()))
                    continue;
                const TRVTableLayout &table = *para->Tables[size_t(piece.Table)];
                const int tableTop = paraTop + line.Top + line.Baseline - piece.Ascent;
                std::map<int, int> rowBottom;
                for (const TRVCellLayout &cell : table.Cells)
                    rowBottom[cell.Row] = qMax(rowBottom[cell.Row], cell.Rect.bottom() + 1);
                for (const auto &entry : rowBottom) {
                    // A plain variable, not a structured binding: older
                    // compilers refuse to capture a binding in a lambda.
                    const int bottom = entry.second;
                    const bool crossed = std::any_of(table.Cells.begin(), table.Cells.end(), [&](const TRVCellLayout &c) {
                        return c.Rect.top() < bottom && c.Rect.bottom() + 1 > bottom;
                    });
                    if (!crossed)
                        FBreaks.push_back(tableTop + bottom);
                }
            }
            FBreaks.push_back(paraTop + line.Top + line.Height);
        }
        FBreaks.push_back(paraTop + para->Height);
    }
    FBreaks.push_back(FTotal);
    std::sort(FBreaks.begin(), FBreaks.end());
    FBreaks.erase(std::unique(FBreaks.begin(), FBreaks.end()), FBreaks.end());
    FBreaks.erase(std::remove_if(FBreaks.begin(), FBreaks.end(), [&](int b) { return b <= 0 || b > FTotal; }),
                  FBreaks.end());
}

int TRVReportHelper::TotalHeight() const
{
    return int(std::ceil(FTotal * FScale));
}

bool TRVReportHelper::FormatNextPage(int MaxHeight)
{
    const int start = FPages.empty() ? 0 : FPages.back().End;
    if (start >= FTotal)
        return false;
    MaxHeight = qMax(0, int(std::floor(MaxHeight / FScale)));
    auto first = std::upper_bound(FBreaks.begin(), FBreaks.end(), start);
    if (first == FBreaks.end())
        return false;
    // The lowest break within the height; the first one when none is.
    int end = *first;
    for (auto it = first; it != FBreaks.end() && *it - start <= MaxHeight; ++it)
        end = *it;
    TPage page{start, end, end - start};
    // What is left is the bottom margin alone: it goes with this page and
    // counts only as far as it fits.
    if (FTotal - end <= FDocument.BottomMargin && end < FTotal) {
        page.End = FTotal;
        page.Height = qMax(end - start, qMin(FTotal - start, MaxHeight));
    }
    FPages.push_back(page);
    return true;
}

bool TRVReportHelper::Finished() const
{
    return !FPages.empty() ? FPages.back().End >= FTotal : FTotal <= 0;
}

int TRVReportHelper::LastPageHeight() const
{
    return FPages.empty() ? 0 : int(std::ceil(FPages.back().Height * FScale));
}

void TRVReportHelper::DrawPageAt(int X, int Y, int PageNo, QPainter &Canvas, bool Preview, int Height)
{
    Q_UNUSED(Preview);
    if (PageNo < 1 || PageNo > int(FPages.size()))
        return;
    const TPage &page = FPages[size_t(PageNo - 1)];
    const int shown = qMax(0, qMin(page.Height, int(std::floor(Height / FScale))));
    if (shown == 0)
        return;
    Canvas.save();
    Canvas.translate(X, Y);
    Canvas.scale(FScale, FScale);
    const int layoutWidth = int(std::ceil(FWidth / FScale));
    Canvas.setClipRect(QRect(0, 0, layoutWidth, shown), Qt::IntersectClip);
    TRVPaintOptions options;
    options.Offset = QPoint(FDocument.LeftMargin, -page.Top + FDocument.TopMargin);
    options.Clip = QRect(0, page.Top - FDocument.TopMargin, layoutWidth, shown);
    options.PaintControls = true;
    options.PrintComponent = PrintComponent;
    TRVRenderer::Paint(FLayout, Canvas, options);
    Canvas.restore();
}

void TRVReportHelper::UndoLastPage()
{
    if (!FPages.empty())
        FPages.pop_back();
}

void TRVReportHelper::Reset()
{
    FPages.clear();
}
