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
    FTextWidth = text;
    FTotal = FDocument.Items.Count() == 0 ? FDocument.TopMargin + FDocument.BottomMargin
                                          : FDocument.TopMargin + FLayout.Height() + FDocument.BottomMargin;
    CollectSegments(text);
    CollectBreaks();
    FPages.clear();
}

void TRVReportHelper::CollectSegments(int TextWidth)
{
    // FTotal comes in as the document's height and leaves as the printed one.
    FSegments.clear();
    int printed = 0, cursor = 0;
    const auto plain = [&](int To) {
        if (To > cursor) {
            FSegments.push_back(TSegment{printed, To - cursor, To - cursor, cursor, To - cursor, 1.0, 0, false});
            printed += To - cursor;
            cursor = To;
        }
    };
    const int top = FDocument.TopMargin;
    for (const auto &para : FLayout.Root().Paras) {
        if (para->BoxRight <= TextWidth)
            continue;
        for (const TRVLine &line : para->Lines) {
            int right = 0;
            for (int i = 0; i < line.PieceCount; ++i) {
                const TRVPiece &piece = para->Pieces[size_t(line.FirstPiece + i)];
                if (TRVLayout::IsBox(piece, FDocument.Items))
                    right = qMax(right, piece.X + piece.Width);
            }
            if (right <= TextWidth)
                continue;
            const int lineTop = top + para->Top + line.Top;
            plain(lineTop);
            const double fit = double(TextWidth) / right;
            if (fit >= MinFitScale) {
                const int h = qMax(1, int(std::ceil(line.Height * fit)));
                FSegments.push_back(TSegment{printed, h, h, lineTop, line.Height, fit, 0, false});
                printed += h;
            } else {
                const int bands = (right + TextWidth - 1) / TextWidth;
                for (int k = 0; k < bands; ++k) {
                    const int gap = k + 1 < bands ? BandGap : 0;
                    FSegments.push_back(TSegment{printed, line.Height + gap, line.Height, lineTop, line.Height, 1.0,
                                                 k * TextWidth, true});
                    printed += line.Height + gap;
                }
            }
            cursor = lineTop + line.Height;
        }
    }
    plain(FTotal);
    FTotal = printed;
}

void TRVReportHelper::CollectBreaks()
{
    FBreaks.clear();
    std::vector<int> forced;
    const int top = FDocument.TopMargin;
    for (const auto &para : FLayout.Root().Paras) {
        const int paraTop = top + para->Top;
        // An item with a page break before it starts a page, unless nothing
        // comes before it.
        const TRVItem *first = FDocument.Items.ItemOrNull(para->FirstItem);
        if (first && first->PageBreakBefore && para.get() != FLayout.Root().Paras.front().get())
            forced.push_back(paraTop);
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
    std::sort(FBreaks.begin(), FBreaks.end());
    // The breaks found are the document's: those in a stretch printed as
    // laid out move with it; a wide line breaks after itself or each band.
    std::vector<int> printed;
    printed.reserve(FBreaks.size() + FSegments.size());
    FForcedBreaks.clear();
    for (const TSegment &seg : FSegments) {
        if (seg.Scale != 1.0 || seg.Band) {
            printed.push_back(seg.Top + seg.Height);
            // A wide line right after another starts its paragraph here.
            if (seg.Shift == 0 && std::binary_search(forced.begin(), forced.end(), seg.DocTop))
                FForcedBreaks.push_back(seg.Top);
            continue;
        }
        const auto from = std::upper_bound(FBreaks.begin(), FBreaks.end(), seg.DocTop);
        for (auto it = from; it != FBreaks.end() && *it <= seg.DocTop + seg.Height; ++it)
            printed.push_back(seg.Top + *it - seg.DocTop);
        // A paragraph starts in a stretch printed as laid out (a wide line
        // is cut off its paragraph's top, which stays in the stretch above).
        const auto at = std::lower_bound(forced.begin(), forced.end(), seg.DocTop);
        for (auto it = at; it != forced.end() && *it <= seg.DocTop + seg.Height; ++it)
            FForcedBreaks.push_back(seg.Top + *it - seg.DocTop);
    }
    FBreaks = std::move(printed);
    FForcedBreaks.erase(std::unique(FForcedBreaks.begin(), FForcedBreaks.end()), FForcedBreaks.end());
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
    // A page break before an item ends the page there.
    if (const auto forced = std::upper_bound(FForcedBreaks.begin(), FForcedBreaks.end(), start);
        forced != FForcedBreaks.end() && *forced < end)
        end = *forced;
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
    for (const TSegment &seg : FSegments) {
        const int from = qMax(page.Top, seg.Top), to = qMin(page.Top + shown, seg.Top + seg.Shown);
        if (from < to)
            DrawSegment(seg, from, to, page, Canvas, X, Y);
    }
}

void TRVReportHelper::DrawSegment(const TSegment &Segment, int From, int To, const TPage &Page, QPainter &Canvas, int X,
                                  int Y)
{
    Canvas.save();
    Canvas.translate(X, Y);
    Canvas.scale(FScale, FScale);
    const int layoutWidth = int(std::ceil(FWidth / FScale));
    const int left = FDocument.LeftMargin;
    // A band shows its own part of the text area: the margin only beside
    // the first, nothing of its neighbours.
    QRect clip(0, From - Page.Top, layoutWidth, To - From);
    if (Segment.Band)
        clip = Segment.Shift > 0 ? QRect(left, clip.top(), FTextWidth, clip.height())
                                 : QRect(0, clip.top(), left + FTextWidth, clip.height());
    Canvas.setClipRect(clip, Qt::IntersectClip);
    Canvas.translate(0, From - Page.Top);
    Canvas.scale(Segment.Scale, Segment.Scale);
    // The document's line at the top of this part.
    const int docTop = int(std::floor(Segment.DocTop + (From - Segment.Top) / Segment.Scale));
    TRVPaintOptions options;
    options.Offset = QPoint(qRound(left / Segment.Scale) - Segment.Shift, FDocument.TopMargin - docTop);
    // Exactly the document's part this segment shows: a paragraph below it
    // (a control that paints past the painter's clip) waits for its own.
    const int docEnd = qMin(Segment.DocTop + Segment.DocHeight, docTop + int(std::ceil((To - From) / Segment.Scale)));
    options.Clip = QRect(Segment.Shift - left, docTop - FDocument.TopMargin,
                         int(std::ceil(layoutWidth / Segment.Scale)), qMax(1, docEnd - docTop));
    options.ClipLines = true;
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
