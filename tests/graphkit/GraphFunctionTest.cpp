// Function and scatter plots: sampling per pixel, gaps found by bisection,
// asymptotes, arrow heads, range handlers, scatter runs and markers.

#include "GraphFrameSupport.h"

#include "graphkit/KVGraphFunction.h"

#include <cmath>
#include <limits>
#include <stdexcept>

namespace {

constexpr Color32 WhitePx = 0xFFFFFFFFu;
constexpr TColor BlueC = 0xFF0000; // TColor is $BBGGRR
constexpr TColor RedC = 0x0000FF;

// A square graph on -10..10 both ways, painted once so that the axes know
// their pixels.
std::unique_ptr<TKVXYGraph> squareGraph(int Size = 321)
{
    auto g = fakeGraph(Size, Size);
    g->AxisX()->SetRange(-10, 10);
    g->AxisY()->SetRange(-10, 10);
    g->PaintBuffer();
    return g;
}

// The plot alone on a white bitmap of the graph's size.
Bitmap32 paintAlone(TKVCustomGraph &G, TKVGraphPart &Plot)
{
    Bitmap32 b(G.Width(), G.Height());
    b.clear(WhitePx);
    Plot.Paint(b, false, 0xFFFFFFFFu);
    return b;
}

bool inked(const Bitmap32 &B, int X, int Y)
{
    return X >= 0 && Y >= 0 && X < B.width() && Y < B.height() && B.pixel(X, Y) != WhitePx;
}

int inkedInColumn(const Bitmap32 &B, int X, int Y1, int Y2)
{
    int n = 0;
    for (int y = std::min(Y1, Y2); y <= std::max(Y1, Y2); ++y)
        n += inked(B, X, y);
    return n;
}

TKVGraphFunction *function(TKVCustomGraph &G, std::function<double(double)> F)
{
    auto *f = new TKVGraphFunction(&G);
    f->SetColor(BlueC);
    f->OnGetFuncValue = [F](TKVGraphFunction *, double T, TKVGraphPt &Pt) {
        const double y = F(T);
        if (!std::isfinite(y))
            return false;
        Pt.Y = y;
        return true;
    };
    return f;
}

} // namespace

TEST(GraphFunction, ReciprocalDrawsTwoBranchesWithoutAChord)
{
    auto g = squareGraph();
    auto *ax = g->AxisX();
    // An odd pixel span: no sample falls on x = 0, so only the asymptote
    // test can keep the chord out.
    ASSERT_EQ(std::abs(ax->ValueToPixel(10) - ax->ValueToPixel(-10)) % 2, 1);
    auto *f = function(*g, [](double X) { return 1 / X; });
    const int x0 = ax->ValueToPixel(0);
    const int yTop = g->AxisY()->ValueToPixel(5), yBottom = g->AxisY()->ValueToPixel(-5);

    f->SetCheckAsymptote(false);
    const Bitmap32 chord = paintAlone(*g, *f);
    EXPECT_GT(inkedInColumn(chord, x0, yTop, yBottom) + inkedInColumn(chord, x0 + 1, yTop, yBottom), 5);

    f->SetCheckAsymptote(true);
    const Bitmap32 split = paintAlone(*g, *f);
    for (int x = x0 - 1; x <= x0 + 1; ++x)
        EXPECT_EQ(inkedInColumn(split, x, yTop, yBottom), 0) << x;
    // Each branch runs off the plot: down left of the asymptote, up right
    // of it.
    const int bottom = g->PlotRect.Bottom, top = g->PlotRect.Top;
    bool leftOff = false, rightOff = false;
    for (int x = x0 - 3; x <= x0; ++x)
        leftOff = leftOff || inked(split, x, bottom);
    for (int x = x0; x <= x0 + 3; ++x)
        rightOff = rightOff || inked(split, x, top);
    EXPECT_TRUE(leftOff);
    EXPECT_TRUE(rightOff);
    // The hit test follows the sampled curve on both sides.
    EXPECT_NEAR(f->DistanceTo(ax->ValueToPixel(1), g->AxisY()->ValueToPixel(1)), 0, 1.5);
    EXPECT_NEAR(f->DistanceTo(ax->ValueToPixel(-2), g->AxisY()->ValueToPixel(-0.5)), 0, 1.5);
}

TEST(GraphFunction, SquareRootStartsAtZeroFoundByBisection)
{
    auto g = squareGraph();
    double firstDefined = std::numeric_limits<double>::infinity();
    auto *f = new TKVGraphFunction(g.get());
    f->OnGetFuncValue = [&](TKVGraphFunction *, double T, TKVGraphPt &Pt) {
        if (T < 0)
            return false;
        firstDefined = std::min(firstDefined, T);
        Pt.Y = std::sqrt(T);
        return true;
    };
    const Bitmap32 b = paintAlone(*g, *f);
    EXPECT_GE(firstDefined, 0);
    EXPECT_LE(firstDefined, 1e-9);
    // The curve starts in the column of x = 0, not at the first sampled
    // column right of it; nothing left of it.
    const int x0 = g->AxisX()->ValueToPixel(0), y0 = g->AxisY()->ValueToPixel(0);
    EXPECT_TRUE(inked(b, x0, y0) || inked(b, x0, y0 - 1));
    EXPECT_EQ(inkedInColumn(b, x0 - 2, y0 - 5, y0 + 5), 0);
    // The undefined samples are marked as such.
    EXPECT_EQ(f->Pixels.front(), QPoint(TKVGraphFunction::Undefined, TKVGraphFunction::Undefined));
    EXPECT_NE(f->Pixels.back().x(), TKVGraphFunction::Undefined);
}

TEST(GraphFunction, RangeHandlerLimitsTheSamplesToItsSpan)
{
    auto g = squareGraph();
    QList<double> ts;
    auto *f = new TKVGraphFunction(g.get());
    f->OnGetFuncValue = [&](TKVGraphFunction *, double T, TKVGraphPt &Pt) {
        ts << T;
        Pt.Y = T;
        return true;
    };
    f->OnGetFuncRange = [](TKVGraphFunction *, double &Min, double &Max, int &N) {
        Min = -2;
        Max = 3;
        N = 7; // overridden: one sample per pixel column
    };
    double tMin, tMax;
    int n;
    f->GetRange(tMin, tMax, n);
    const int span = g->AxisX()->ValueToPixel(3) - g->AxisX()->ValueToPixel(-2);
    EXPECT_EQ(tMin, -2);
    EXPECT_EQ(tMax, 3);
    EXPECT_EQ(n, span + 1);
    paintAlone(*g, *f);
    ASSERT_EQ(ts.size(), span + 1);
    EXPECT_EQ(ts.front(), -2);
    EXPECT_NEAR(ts.back(), 3, 1e-12);
    EXPECT_EQ(int(f->Pixels.size()), span + 1);

    // A range beyond the axis is cut to it; f(y) samples per pixel row.
    f->OnGetFuncRange = [](TKVGraphFunction *, double &Min, double &, int &) { Min = -50; };
    f->SetFunctionType(ftFofY);
    f->GetRange(tMin, tMax, n);
    EXPECT_EQ(tMin, -10);
    EXPECT_EQ(tMax, 10);
    EXPECT_EQ(n, std::abs(g->AxisY()->ValueToPixel(10) - g->AxisY()->ValueToPixel(-10)) + 1);
}

TEST(GraphFunction, NothingDrawnWhenUndefinedOrUnbounded)
{
    struct Case
    {
        const char *name;
        TKVGraphFunctionType type;
        std::function<bool(double, TKVGraphPt &)> value;
        TKVGraphOnGetFuncRange range;
    };
    const Case cases[] = {
        {"undefined everywhere", ftFofX, [](double, TKVGraphPt &) { return false; }, nullptr},
        {"handler throws", ftFofX, [](double, TKVGraphPt &) -> bool { throw std::runtime_error("no"); }, nullptr},
        {"parametric without a range", ftFofT,
         [](double T, TKVGraphPt &P) {
             P = {T, T};
             return true;
         },
         nullptr},
        {"parametric of one sample", ftFofT,
         [](double T, TKVGraphPt &P) {
             P = {T, T};
             return true;
         },
         [](TKVGraphFunction *, double &Min, double &Max, int &N) {
             Min = 0;
             Max = 1;
             N = 1;
         }},
    };
    for (const Case &c : cases) {
        auto g = squareGraph();
        auto *f = new TKVGraphFunction(g.get());
        f->SetFunctionType(c.type);
        f->OnGetFuncValue = [&c](TKVGraphFunction *, double T, TKVGraphPt &P) { return c.value(T, P); };
        f->OnGetFuncRange = c.range;
        const Bitmap32 b = paintAlone(*g, *f);
        bool any = false;
        for (int y = 0; y < b.height() && !any; ++y)
            for (int x = 0; x < b.width() && !any; ++x)
                any = inked(b, x, y);
        EXPECT_FALSE(any) << c.name;
        EXPECT_EQ(f->DistanceTo(160, 160), -1) << c.name;
    }
}

TEST(GraphFunction, ArrowHeadsPointOutwardAlongTheEndSegments)
{
    auto g = squareGraph();
    auto *f = function(*g, [](double) { return 0.0; });
    f->OnGetFuncRange = [](TKVGraphFunction *, double &Min, double &Max, int &) {
        Min = -5;
        Max = 5;
    };
    const int xb = g->AxisX()->ValueToPixel(-5), xe = g->AxisX()->ValueToPixel(5);
    const int y0 = g->AxisY()->ValueToPixel(0);
    const Bitmap32 plain = paintAlone(*g, *f);
    f->SetArrowBegin(true);
    const Bitmap32 begin = paintAlone(*g, *f);
    f->SetArrowEnd(true);
    const Bitmap32 both = paintAlone(*g, *f);
    // The heads' wide ends lie inside the curve's span, 3 pixels off the
    // line; nothing reaches beyond the tips.
    EXPECT_FALSE(inked(plain, xb + 8, y0 - 2));
    EXPECT_TRUE(inked(begin, xb + 8, y0 - 2) && inked(begin, xb + 8, y0 + 2));
    EXPECT_FALSE(inked(begin, xe - 8, y0 - 2));
    EXPECT_TRUE(inked(both, xe - 8, y0 - 2) && inked(both, xe - 8, y0 + 2));
    EXPECT_FALSE(inked(both, xb - 3, y0));
    EXPECT_FALSE(inked(both, xe + 3, y0));

    // A curve of one drawn point gets degenerate heads at that point.
    f->OnGetFuncValue = [](TKVGraphFunction *, double T, TKVGraphPt &Pt) {
        Pt.Y = 0;
        return T == -5.0; // the bisection finds no further defined point
    };
    const Bitmap32 dot = paintAlone(*g, *f);
    for (int y = 0; y < dot.height(); ++y)
        for (int x = 0; x < dot.width(); ++x)
            if (inked(dot, x, y)) {
                EXPECT_LE(std::abs(x - xb) + std::abs(y - y0), 2) << x << "," << y;
            }
}

TEST(GraphFunction, ParametricCurveUsesTheHandlersRangeAndCount)
{
    auto g = squareGraph();
    auto *f = new TKVGraphFunction(g.get());
    f->SetFunctionType(ftFofT);
    f->OnGetFuncRange = [](TKVGraphFunction *, double &Min, double &Max, int &N) {
        Min = 0;
        Max = 2 * M_PI;
        N = 73;
    };
    f->OnGetFuncValue = [](TKVGraphFunction *, double T, TKVGraphPt &Pt) {
        Pt = {5 * std::cos(T), 5 * std::sin(T)};
        return true;
    };
    const Bitmap32 b = paintAlone(*g, *f);
    EXPECT_EQ(f->Pixels.size(), 73u);
    EXPECT_TRUE(inked(b, g->AxisX()->ValueToPixel(0), g->AxisY()->ValueToPixel(5)));
    EXPECT_NEAR(f->DistanceTo(g->AxisX()->ValueToPixel(-5), g->AxisY()->ValueToPixel(0)), 0, 1);
}

TEST(GraphScatter, RunsBreakAtUndefinedPoints)
{
    auto g = squareGraph();
    auto *s = new TKVGraphScatter(g.get());
    s->StoreData = true;
    s->AddDataPoint(-1, 0, 0);
    s->AddDataPoint(-1, 2, 4);
    s->AddDataPoint(1, 1, 1); // inserted between
    int start = -1, count = -1;
    s->GetDataRange(start, count);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(count, 3);
    paintAlone(*g, *s);
    auto fx = [&](double X, double Y) { return TFixedPoint{g->AxisX()->ValueToFixed(X), g->AxisY()->ValueToFixed(Y)}; };
    ASSERT_EQ(s->DrawnRuns.size(), 1u);
    EXPECT_EQ(s->DrawnRuns[0], (std::vector<TFixedPoint>{fx(0, 0), fx(1, 1), fx(2, 4)}));
    TKVGraphPt p;
    EXPECT_FALSE(s->GetDataValue(3, p));

    // Fed by events with index 1 undefined: point 0 alone, then 2 and 3.
    auto *e = new TKVGraphScatter(g.get());
    e->OnGetDataRange = [](TKVGraphScatter *, int &Start, int &N) {
        Start = 0;
        N = 4;
    };
    e->OnGetDataValue = [](TKVGraphScatter *, int I, TKVGraphPt &Pt) {
        if (I == 3)
            throw std::runtime_error("bad point"); // counts as undefined too
        Pt = {double(I), double(I)};
        return I != 1;
    };
    paintAlone(*g, *e);
    ASSERT_EQ(e->DrawnRuns.size(), 2u);
    EXPECT_EQ(e->DrawnRuns[0], (std::vector<TFixedPoint>{fx(0, 0)}));
    EXPECT_EQ(e->DrawnRuns[1], (std::vector<TFixedPoint>{fx(2, 2)}));
    // Distances run along the drawn segments only.
    EXPECT_NEAR(s->DistanceTo(g->AxisX()->ValueToPixel(0.5), g->AxisY()->ValueToPixel(0.5)), 0, 1);
    EXPECT_EQ(e->DistanceTo(160, 160), -1);
}

TEST(GraphScatter, MarkersOutsideTheAxesAreLeftOutButJoined)
{
    auto g = squareGraph();
    auto *s = new TKVGraphScatter(g.get());
    s->SetColor(BlueC);
    s->SetSymbols(grSquare);
    s->SetSymbolColor(RedC);
    s->SetSymbolBackground(RedC);
    s->StoreData = true;
    s->AddDataPoint(-1, 0, 0);
    s->AddDataPoint(-1, 10.5, 0);
    const Bitmap32 b = paintAlone(*g, *s);
    const int y0 = g->AxisY()->ValueToPixel(0);
    const int xIn = g->AxisX()->ValueToPixel(0), xOut = g->AxisX()->ValueToPixel(10.5);
    EXPECT_EQ(b.pixel(xIn, y0), 0xFFFF0000u);
    EXPECT_TRUE(inked(b, xOut - 1, y0));
    EXPECT_NE(b.pixel(xOut - 1, y0), 0xFFFF0000u); // line, no marker
    EXPECT_FALSE(inked(b, xOut, y0 - 3));
    // Within 1e-6 of the range still counts as inside.
    auto *edge = new TKVGraphScatter(g.get());
    edge->SetSymbols(grSquare);
    edge->SetSymbolColor(RedC);
    edge->SetSymbolBackground(RedC);
    edge->SetDrawLines(false);
    edge->StoreData = true;
    edge->AddDataPoint(-1, 10 + 5e-7, 0);
    const Bitmap32 e = paintAlone(*g, *edge);
    EXPECT_EQ(e.pixel(g->AxisX()->ValueToPixel(10), y0), 0xFFFF0000u);
    // Without lines the points make one run and distances are to points.
    ASSERT_EQ(edge->DrawnRuns.size(), 1u);
    const double px = fixedToReal(g->AxisX()->ValueToFixed(10 + 5e-7)), py = fixedToReal(g->AxisY()->ValueToFixed(0));
    EXPECT_NEAR(edge->DistanceTo(int(px) + 3, int(py) + 4), std::hypot(int(px) + 3 - px, int(py) + 4 - py), 1e-9);
}
