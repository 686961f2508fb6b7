// TQVKPrinter: the pagination of one problem's pieces (see QVKPrinter.h).
//
// Every piece is formatted page by page against the height left below the
// current position; a piece that runs past a page continues on a new one,
// which repeats the question label with "(cont.)". Frames get boxes in the
// problem's inactive border colour, open at the bottom where they go on and
// at the top where they came from.

#include "shell/QVKPrinter.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace {

bool ReportFits(IRVReport *R, int Height)
{
    return R->Finished() && Height >= R->LastPageHeight();
}

// The arrangement the block's frames are printed in: the layout's own, or
// the one it falls back to with fewer frames than it places.
TQVKLayoutType Arrangement(const TQVKPrintBlock &Block)
{
    return LayoutTypeForFrames(Block.LayoutType, int(Block.Frames.size()));
}

QFont LabelFont(int DpiY)
{
    QFont f(QStringLiteral("Times New Roman"));
    f.setPixelSize(qMax(1, qRound(11.0 * DpiY / 72.0)));
    return f;
}

} // namespace

int TQVKPrinter::Indent() const
{
    return qRound(FDpiX * 0.75);
}

int TQVKPrinter::Gap() const
{
    return qRound(FDpiY * BlockGap);
}

int TQVKPrinter::ExtrasWidth(const TQVKPrintBlock &Block) const
{
    const int column = FContentWidth - Indent();
    const auto &w = Block.FrameWidths;
    if (w.empty())
        return column;
    int reach = *std::max_element(w.begin(), w.end());
    // The frames of the second column, right of the first.
    const auto right = [&](int Column, size_t Frame) {
        if (Frame < w.size())
            reach = qMax(reach, FrameX(Block, Column) - Indent() + w[Frame]);
    };
    const TQVKLayoutType type = Arrangement(Block);
    switch (type) {
    case qvkLayoutLeftRight:
        right(1, 1);
        break;
    case qvkLayoutSplitTop:
    case qvkLayoutSplitLeft:
    case qvkLayoutSplitRight:
        right(1, 1);
        if (type == qvkLayoutSplitRight)
            right(1, 2);
        break;
    case qvkLayoutSplitBottom: right(1, 2); break;
    default: break;
    }
    return qMax(1, qMin(column, reach));
}

int TQVKPrinter::FrameX(const TQVKPrintBlock &Block, int Column) const
{
    // Columns sit side by side from the content column on: the second
    // starts after the first one's width, whatever its own width is.
    int x = Indent();
    if (Column > 0 && !Block.FrameWidths.empty()) {
        const size_t first = Arrangement(Block) == qvkLayoutSplitBottom ? 1 : 0;
        for (int c = 0; c < Column && first + size_t(c) < Block.FrameWidths.size(); ++c)
            x += Block.FrameWidths[first + size_t(c)] + Gap();
    }
    return x;
}

void TQVKPrinter::BeginPagination()
{
    ResetPages();
    SavedPageCount = 0;
    FBlockPage = 0;
    Trace.clear();
}

void TQVKPrinter::FinishPagination()
{
    if (!FPages.empty()) {
        FPages.back()->Close();
        if (BatchMode && !ScratchFolder.isEmpty())
            SavePageFile();
    }
}

int TQVKPrinter::PageIndex() const
{
    return SavedPageCount + int(FPages.size()) - 1;
}

QPainter &TQVKPrinter::Canvas()
{
    if (FPages.empty())
        StartNewPage();
    return FPages.back()->Canvas();
}

void TQVKPrinter::StartNewPage()
{
    if (!FPages.empty()) {
        FPages.back()->Close();
        if (BatchMode && !ScratchFolder.isEmpty())
            SavePageFile();
    }
    FPages.push_back(std::make_unique<TPrintPage>(QSize(FContentWidth, FContentHeight), FDpiX, FDpiY));
    PageY = 0;
    if (FBlockPage > 0 && !QuestionLabel.isEmpty())
        DrawQuestionLabel(0, QuestionLabel, true);
}

void TQVKPrinter::CheckPageLimit(int N)
{
    if (N > MaxBlockPages)
        throw TQVKPrinterAbortException();
}

void TQVKPrinter::DrawQuestionLabel(int Y, const QString &Text, bool Cont)
{
    QPainter &p = Canvas();
    p.save();
    p.setFont(LabelFont(FDpiY));
    p.setPen(Qt::black);
    const QFontMetrics fm(p.font());
    const QRect area(0, Y, qRound(Indent() * 0.9), FContentHeight);
    const QRect used = fm.boundingRect(area, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, Text);
    p.drawText(QRect(area.left(), area.top(), area.width(), used.height()), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop,
               Text);
    if (Cont)
        p.drawText(0, Y + used.height() + fm.ascent(), QStringLiteral("(cont.)"));
    p.restore();
    if (Tracing) {
        Trace.push_back({TQVKPrintMark::mkLabel, PageIndex(), {}, 0, QRect(0, Y, area.width(), used.height()), 0, Text});
        if (Cont)
            Trace.push_back({TQVKPrintMark::mkLabel, PageIndex(), {}, 0, QRect(0, Y + used.height(), area.width(), fm.height()),
                             0, QStringLiteral("(cont.)")});
    }
}

void TQVKPrinter::DrawProblemSeparator(bool HasHeader)
{
    if (PageY <= 0 || HasHeader)
        return;
    const int y = PageY - qRound(FDpiY * 0.125);
    QPainter &p = Canvas();
    p.save();
    p.setPen(QPen(QColor(0x80, 0x80, 0x80), 1));
    p.drawLine(0, y, FContentWidth, y);
    p.restore();
    if (Tracing)
        Trace.push_back({TQVKPrintMark::mkSeparator, PageIndex(), {}, 0, QRect(0, y, FContentWidth, 1), 0, {}});
}

void TQVKPrinter::DrawBoxEdges(const QRect &R, unsigned Edges)
{
    QPainter &p = Canvas();
    p.save();
    // One screen pixel wide at the page's resolution.
    p.setPen(QPen(FBorderColor, qMax(1, qRound(double(FDpiY) / ScreenPixelsPerInch))));
    const int l = R.left(), t = R.top(), r = R.left() + R.width(), b = R.top() + R.height();
    if (Edges & TQVKPrintMark::beTop)
        p.drawLine(l, t, r + 1, t);
    if (Edges & TQVKPrintMark::beLeft)
        p.drawLine(l, t, l, b + 1);
    if (Edges & TQVKPrintMark::beBottom)
        p.drawLine(l, b, r + 1, b);
    if (Edges & TQVKPrintMark::beRight)
        p.drawLine(r, t, r, b + 1);
    p.restore();
    if (Tracing)
        Trace.push_back({TQVKPrintMark::mkBox, PageIndex(), {}, 0, R, Edges, {}});
}

void TQVKPrinter::DrawFrameBox(IRVReport *F, int Width, int PageNo)
{
    unsigned edges = TQVKPrintMark::beLeft | TQVKPrintMark::beRight;
    int end = FContentHeight;
    if (F->Finished()) {
        end = FY + F->LastPageHeight();
        edges |= TQVKPrintMark::beBottom;
    }
    if (PageNo == 1)
        edges |= TQVKPrintMark::beTop;
    DrawBoxEdges(QRect(FX, FY, Width, end - FY), edges);
}

void TQVKPrinter::DrawReport(IRVReport *R, const QString &Name, int X, int Y, int PageNo)
{
    R->DrawPageAt(X, Y, PageNo, Canvas(), false, FContentHeight - Y);
    if (Tracing)
        Trace.push_back({TQVKPrintMark::mkReport, PageIndex(), Name, PageNo,
                         QRect(X, Y, 0, qMin(R->LastPageHeight(), FContentHeight - Y)), 0, {}});
}

void TQVKPrinter::FitCheck(const TQVKPrintBlock &B)
{
    // Only a page that already holds something is left for a problem that
    // does not fit in its rest: the first problem of a job never follows an
    // empty page.
    if (!BatchMode || PageY <= 0)
        return;
    const int H = FContentHeight, gap = Gap();
    int y = PageY;
    bool fits = true;
    std::vector<IRVReport *> used;
    auto single = [&](IRVReport *R) {
        if (!fits || !R)
            return;
        used.push_back(R);
        R->FormatNextPage(H - y);
        fits = ReportFits(R, H - y);
        y += R->LastPageHeight() + gap;
    };
    auto side = [&](std::initializer_list<IRVReport *> Rs) {
        int tallest = 0;
        for (IRVReport *r : Rs) {
            if (!fits || !r)
                continue;
            used.push_back(r);
            r->FormatNextPage(H - y);
            fits = fits && ReportFits(r, H - y);
            tallest = qMax(tallest, r->LastPageHeight());
        }
        y += tallest + gap;
    };
    const auto &f = B.Frames;
    auto frame = [&](size_t i) { return i < f.size() ? f[i] : nullptr; };
    const TQVKLayoutType type = Arrangement(B);
    const bool split = type == qvkLayoutSplitTop || type == qvkLayoutSplitLeft || type == qvkLayoutSplitRight
                       || type == qvkLayoutSplitBottom;
    if (!split)
        single(B.QuestionHeader);
    switch (type) {
    case qvkLayoutFull: single(frame(0)); break;
    case qvkLayoutTopBottom: single(frame(0)); single(frame(1)); break;
    case qvkLayoutLeftRight: side({frame(0), frame(1)}); break;
    case qvkLayoutSplitTop: side({frame(0), frame(1)}); single(frame(2)); break;
    case qvkLayoutSplitLeft:
    case qvkLayoutSplitRight: {
        // The column with the lower frame stacks two pieces.
        IRVReport *upper = frame(type == qvkLayoutSplitLeft ? 0 : 1);
        IRVReport *other = frame(type == qvkLayoutSplitLeft ? 1 : 0);
        const int top = y;
        side({upper});
        single(frame(2));
        const int stacked = y;
        y = top;
        side({other});
        y = qMax(y, stacked);
        break;
    }
    case qvkLayoutSplitBottom: single(frame(0)); side({frame(1), frame(2)}); break;
    }
    if (AnswerTableUsed || PopupContentUsed)
        single(B.Extras);
    for (IRVReport *r : used)
        r->Reset();
    if (!fits)
        StartNewPage();
}

void TQVKPrinter::BeginProblem(const TQVKPrintBlock &B)
{
    DrawProblemSeparator(B.QuestionHeader != nullptr);
    FBlockPage = 0;
    FY = PageY;
    FX = Indent();
    if (B.QuestionHeader) {
        B.QuestionHeader->FormatNextPage(FContentHeight - FY);
        DrawReport(B.QuestionHeader, QStringLiteral("header"), 0, FY, 1);
        FY += B.QuestionHeader->LastPageHeight() + Gap();
    }
    if (!QuestionLabel.isEmpty())
        DrawQuestionLabel(FY, QuestionLabel, false);
}

void TQVKPrinter::Paginate(const TQVKPrintBlock &B, bool Force)
{
    FBlock = &B;
    FBorderColor = B.BorderColor;
    FBlockPage = 0;
    if (FPages.empty())
        StartNewPage();
    if (B.Frames.empty()) {
        // The extras alone (a problem that cannot be printed): they move to
        // a new page when they do not fit in the rest of this one.
        if (B.Extras && PageY > 0) {
            B.Extras->FormatNextPage(FContentHeight - PageY);
            const bool fits = ReportFits(B.Extras, FContentHeight - PageY);
            B.Extras->Reset();
            if (!fits)
                StartNewPage();
        }
        BeginProblem(B);
        DrawExtras(B, FY, true);
        FBlock = nullptr;
        return;
    }
    FitCheck(B);
    BeginProblem(B);
    // Each arrangement reads only the frames it places.
    switch (Arrangement(B)) {
    case qvkLayoutFull: LayoutFull(B); break;
    case qvkLayoutTopBottom: LayoutTopBottom(B); break;
    case qvkLayoutLeftRight: LayoutLeftRight(B); break;
    case qvkLayoutSplitTop: LayoutSplitTop(B); break;
    case qvkLayoutSplitLeft: LayoutSplitColumns(B, 0); break;
    case qvkLayoutSplitRight: LayoutSplitColumns(B, 1); break;
    case qvkLayoutSplitBottom: LayoutSplitBottom(B); break;
    }
    Q_UNUSED(Force);
    FBlock = nullptr;
}

void TQVKPrinter::NextBlockPage()
{
    if (FBlockPage > 0)
        StartNewPage();
    ++FBlockPage;
    CheckPageLimit(FBlockPage);
}

void TQVKPrinter::DrawColumnBoxes(const TQVKPrintBlock &B, size_t FirstFrame, int Bottom)
{
    // Both columns are boxed to the same depth: a frame that has ended
    // keeps its empty box while the other goes on.
    const bool both = B.Frames[FirstFrame]->Finished() && B.Frames[FirstFrame + 1]->Finished();
    for (int c = 0; c < 2; ++c) {
        unsigned edges = TQVKPrintMark::beLeft | TQVKPrintMark::beRight;
        if (FBlockPage == 1)
            edges |= TQVKPrintMark::beTop;
        if (both)
            edges |= TQVKPrintMark::beBottom;
        DrawBoxEdges(QRect(FrameX(B, c), FY, B.FrameWidths[FirstFrame + size_t(c)], Bottom - FY), edges);
    }
}

void TQVKPrinter::PageFrame(const TQVKPrintBlock &B, size_t Index, bool SpareTopPage, TNextPageY NextY)
{
    IRVReport *f = B.Frames[Index];
    while (f->FormatNextPage(FContentHeight - FY)) {
        // A top frame has its count checked before it grows: it may take
        // one page more than any other piece.
        CheckPageLimit(SpareTopPage ? FBlockPage : FBlockPage + 1);
        ++FBlockPage;
        if (FBlockPage > 1)
            StartNewPage();
        DrawReport(f, QStringLiteral("frame%1").arg(Index), FX, FY, FBlockPage);
        DrawFrameBox(f, B.FrameWidths[Index], FBlockPage);
        FBottom = FY + f->LastPageHeight();
        if (NextY == TNextPageY::Top)
            FY = 0;
        else if (NextY == TNextPageY::PageStart)
            FY = PageY;
    }
}

void TQVKPrinter::LayoutFull(const TQVKPrintBlock &B)
{
    FBottom = FY;
    PageFrame(B, 0, false, TNextPageY::Same);
    FY = FBottom + Gap();
    DrawExtras(B, FY, false);
}

void TQVKPrinter::LayoutTopBottom(const TQVKPrintBlock &B)
{
    const int H = FContentHeight;
    PageFrame(B, 0, true, TNextPageY::Same);
    FY += B.Frames[0]->LastPageHeight() + Gap();
    if (FY >= H) {
        FY = 0;
        StartNewPage();
    }
    FBlockPage = 0;
    // An empty lower frame leaves the position below the upper one.
    FBottom = FY - Gap();
    PageFrame(B, 1, false, TNextPageY::Top);
    FY = FBottom + Gap();
    DrawExtras(B, FY, false);
}

void TQVKPrinter::PageColumns(const TQVKPrintBlock &B, bool ColumnBoxes)
{
    const int H = FContentHeight;
    bool done = false;
    while (!done) {
        NextBlockPage();
        FBottom = FY;
        done = true;
        for (size_t c = 0; c < B.Frames.size() && c < 2; ++c) {
            IRVReport *f = B.Frames[c];
            f->FormatNextPage(H - FY);
            // A frame that ended on an earlier page is neither drawn nor boxed.
            if (f->PagesCount() < FBlockPage)
                continue;
            FX = FrameX(B, int(c));
            DrawReport(f, QStringLiteral("frame%1").arg(c), FX, FY, FBlockPage);
            const bool fits = ReportFits(f, H - FY);
            if (ColumnBoxes) {
                // A column that goes on fills the page, so that both boxes
                // reach its foot.
                FBottom = qMax(FBottom, fits ? FY + f->LastPageHeight() : H);
            } else {
                DrawFrameBox(f, B.FrameWidths[c], FBlockPage);
                FBottom = qMax(FBottom, FY + f->LastPageHeight());
            }
            done = done && fits;
        }
        if (ColumnBoxes)
            DrawColumnBoxes(B, 0, FBottom);
    }
}

void TQVKPrinter::LayoutLeftRight(const TQVKPrintBlock &B)
{
    PageColumns(B, false);
    FX = Indent();
    FY = FBottom + Gap();
    DrawExtras(B, FY, false);
}

void TQVKPrinter::LayoutSplitTop(const TQVKPrintBlock &B)
{
    const int H = FContentHeight;
    PageColumns(B, true);
    FBlockPage = 0;
    FY = FBottom + Gap();
    FX = Indent();
    if (FY > H) {
        FY = 0;
        StartNewPage();
    }
    FBottom = FY;
    PageFrame(B, 2, false, TNextPageY::PageStart);
    FY = FBottom + Gap();
    DrawExtras(B, FY, false);
}

void TQVKPrinter::LayoutSplitColumns(const TQVKPrintBlock &B, int LowerColumn)
{
    const int H = FContentHeight;
    const int firstY = FY;
    size_t current[2] = {0, 1};
    // The page of each frame drawn last: the lower frame of a column starts
    // its own count where the upper one ends.
    bool done = false;
    while (!done) {
        NextBlockPage();
        FBottom = 0;
        done = true;
        for (int c = 0; c < 2; ++c) {
            size_t fi = current[c];
            IRVReport *f = B.Frames[fi];
            FY = FBlockPage == 1 ? firstY : 0;
            if (!f->FormatNextPage(H - FY))
                continue;
            FX = FrameX(B, c);
            DrawReport(f, QStringLiteral("frame%1").arg(fi), FX, FY, f->PagesCount());
            FBottom = qMax(FBottom, FY + f->LastPageHeight());
            if (c == LowerColumn && fi != 2 && f->Finished()) {
                DrawFrameBox(f, B.FrameWidths[fi], f->PagesCount());
                FY += f->LastPageHeight() + Gap();
                fi = current[c] = 2;
                f = B.Frames[2];
                f->FormatNextPage(H - FY);
                DrawReport(f, QStringLiteral("frame2"), FX, FY, 1);
                FBottom = qMax(FBottom, FY + f->LastPageHeight());
            }
            if (!f->Finished())
                done = false;
            DrawFrameBox(f, B.FrameWidths[fi], f->PagesCount());
        }
    }
    FX = Indent();
    FY = FBottom + Gap();
    DrawExtras(B, FY, false);
}

void TQVKPrinter::LayoutSplitBottom(const TQVKPrintBlock &B)
{
    const int H = FContentHeight;
    PageFrame(B, 0, true, TNextPageY::Same);
    FBlockPage = 0;
    FY += B.Frames[0]->LastPageHeight() + Gap();
    FX = Indent();
    if (FY > H) {
        FY = 0;
        StartNewPage();
    }
    bool done = false;
    while (!done) {
        NextBlockPage();
        FBottom = FY;
        int boxEnd = FY;
        done = true;
        for (int c = 0; c < 2; ++c) {
            IRVReport *f = B.Frames[size_t(c + 1)];
            f->FormatNextPage(H - FY);
            if (f->PagesCount() < FBlockPage)
                continue;
            FX = FrameX(B, c);
            DrawReport(f, QStringLiteral("frame%1").arg(c + 1), FX, FY, FBlockPage);
            boxEnd = qMax(boxEnd, f->Finished() ? FY + f->LastPageHeight() : H);
            FBottom = qMax(FBottom, FY + f->LastPageHeight());
            done = done && f->Finished();
        }
        DrawColumnBoxes(B, 1, boxEnd);
        FY = PageY;
    }
    FX = Indent();
    FY = FBottom + Gap();
    DrawExtras(B, FY, false);
}

void TQVKPrinter::DrawExtras(const TQVKPrintBlock &B, int Y, bool Force)
{
    IRVReport *e = B.Extras;
    if (!e || !(AnswerTableUsed || PopupContentUsed || Force)) {
        PageY = Y;
        return;
    }
    const int H = FContentHeight;
    FY = Y;
    FX = Indent();
    if (FY > H) {
        FY = 0;
        StartNewPage();
    }
    FBlockPage = 0;
    FBottom = FY;
    while (e->FormatNextPage(H - FY)) {
        if (FBlockPage == 0) {
            // Extras that fit on a page of their own move there whole; at
            // the top of a page already there is nowhere better to go.
            if (!ReportFits(e, H - FY) && FY > 0) {
                StartNewPage();
                e->UndoLastPage();
                FY = 0;
                e->FormatNextPage(H);
            }
        } else {
            StartNewPage();
        }
        ++FBlockPage;
        CheckPageLimit(FBlockPage);
        DrawReport(e, QStringLiteral("extras"), FX, FY, e->PagesCount());
        FBottom = FY + e->LastPageHeight();
        FY = 0;
    }
    PageY = FBottom;
}
