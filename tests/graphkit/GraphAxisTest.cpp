// Axes: value and pixel conversion, the tick list and its labels, the room
// the axis texts need, and where ticks and labels are drawn.

#include "GraphFrameSupport.h"

#include "graphkit/KVFormatFloat.h"

#include <QStringList>

#include <limits>

namespace {

// A 400 x 300 frame whose axes run over the whole control, the Y axis line
// crossing the X axis in the middle (as the frame places them while it
// measures).
std::unique_ptr<TKVXYGraph> axisGraph()
{
    // The Y pixel range runs from 300 down to 0 because pixel rows count downwards while values
    // grow upwards. With both axes going from -10 to 10, one unit is 20 pixels across and 15
    // pixels up.
    auto g = fakeGraph(400, 300);
    g->PlotRect = TKVRect{0, 0, 400, 300};
    g->AxisX()->SetPixelRange(0, 400);
    g->AxisY()->SetPixelRange(300, 0);
    g->PositionAxes();
    return g;
}

// Every tick's value, "M" after a major tick's, its label in brackets.
QString describe(const TKVGraphTickList &L)
{
    // Keeps the list's own order and does not sort, so the expected texts also fix the order in
    // which ticks are added. A major tick at -8 with its label reads "-8M[-8]".
    QStringList out;
    for (int i = 0; i < L.Count(); ++i) {
        const TKVGraphTick &t = L.Items(i);
        QString s = QString::number(t.Value);
        if (t.TickType == ttMajor)
            s += QStringLiteral("M");
        if (!t.LabelText.isEmpty())
            s += QStringLiteral("[%1]").arg(t.LabelText);
        out << s;
    }
    return out.join(u' ');
}

} // namespace

TEST(GraphAxis, TickListsByLabelSpacing)
{
    struct Case
    {
        const char *name;
        int labelSpacing;
        bool crossed; // the Y axis is visible and crosses inside the plot
        const char *ticks;
    };
    // A positive spacing n makes every n-th tick from the origin major and labelled: ticks are 2
    // apart, so spacing 2 labels -8, -4, 0, 4 and 8. Negative spacings keep all ticks minor and
    // append labelled ones after them, which is why -10 and 10 appear twice. When the other axis
    // crosses at 0, that tick is left out together with its label.
    const Case cases[] = {
        {"default, crossed: no tick at the crossing", 2, true,
         "-10 -8M[-8] -6 -4M[-4] -2 2 4M[4] 6 8M[8] 10"},
        {"default, not crossed", 2, false, "-10 -8M[-8] -6 -4M[-4] -2 0M[0] 2 4M[4] 6 8M[8] 10"},
        {"spacing 0: all minor", 0, false, "-10 -8 -6 -4 -2 0 2 4 6 8 10"},
        {"spacing -1: ends labelled", -1, false,
         "-10 -8 -6 -4 -2 0 2 4 6 8 10 -10M[-10] 10M[10]"},
        {"spacing -2: origin too", -2, false, "-10 -8 -6 -4 -2 0 2 4 6 8 10 -10M[-10] 10M[10] 0M[0]"},
    };
    for (const Case &c : cases) {
        auto g = axisGraph();
        g->AxisY()->SetVisible(c.crossed);
        g->AxisX()->SetLabelSpacing(c.labelSpacing);
        g->AxisX()->BuildTickList();
        EXPECT_EQ(describe(*g->AxisX()->TickList()), QString::fromLatin1(c.ticks)) << c.name;
    }
}

TEST(GraphAxis, VerticalAxisLeavesOutItsCrossingTick)
{
    // The X axis is visible and crosses at 0, so 0 is missing here too.
    auto g = axisGraph();
    g->AxisY()->BuildTickList();
    EXPECT_EQ(describe(*g->AxisY()->TickList()), QStringLiteral("-10 -8M[-8] -6 -4M[-4] -2 2 4M[4] 6 8M[8] 10"));
}

TEST(GraphAxis, TooManyTicksFallBackToTheEnds)
{
    struct Case
    {
        double min, max, spacing;
        const char *ticks;
    };
    // The first case asks for 20 / 0.001 = 20000 ticks. The second asks for 2e15 / 1e-5 = 2e20,
    // more than a 64-bit integer can hold, so the number has to be judged before it is converted
    // or counted.
    const Case cases[] = {
        {-10, 10, 0.001, "-10M[-10] 10M[10]"},
        // So many that a counter of ticks would overflow: still the ends.
        {-1e15, 1e15, 1e-5, "-1e+15M[-1000000000000000] 1e+15M[1000000000000000]"},
    };
    for (const Case &c : cases) {
        auto g = axisGraph();
        g->AxisY()->SetVisible(false);
        g->AxisX()->SetRange(c.min, c.max);
        g->AxisX()->SetTickSpacing(c.spacing);
        g->AxisX()->BuildTickList();
        EXPECT_EQ(describe(*g->AxisX()->TickList()), QString::fromLatin1(c.ticks)) << c.spacing;
    }
    // A spacing whose quotient is not even finite.
    auto g = axisGraph();
    g->AxisY()->SetVisible(false);
    // 2e300 / 1e-300 would be 2e600, which is infinity as a double; the fallback must catch that
    // as well.
    g->AxisX()->SetRange(-1e300, 1e300);
    g->AxisX()->SetTickSpacing(1e-300);
    g->AxisX()->BuildTickList();
    ASSERT_EQ(g->AxisX()->TickList()->Count(), 2);
    EXPECT_EQ(g->AxisX()->TickList()->Items(0).Value, -1e300);
}

TEST(GraphAxis, TickNumbersBeyondEveryIntegerStillWork)
{
    // Counted from an origin 1e30 away, the ticks of -1..1 are numbered
    // about 1e30, beyond every integer type; the one that rounding leaves
    // is still listed.
    auto g = axisGraph();
    g->AxisY()->SetVisible(false);
    g->AxisX()->SetRange(-1, 1);
    g->AxisX()->SetOrigin(aoCustom);
    // Doubles near 1e30 are about 1.4e14 apart, so the tick numbers for -1, 0 and 1 are all the
    // same double. Counting back from the origin gives 0, and it must be listed once, not three
    // times or endlessly.
    g->AxisX()->SetOriginValue(-1e30);
    g->AxisX()->SetTickSpacing(1);
    g->AxisX()->SetLabelSpacing(1);
    g->AxisX()->BuildTickList();
    EXPECT_EQ(describe(*g->AxisX()->TickList()), QStringLiteral("0M[0]"));
}

TEST(GraphAxis, MinimumJustAboveATickStillGetsIt)
{
    auto g = axisGraph();
    g->AxisY()->SetVisible(false);
    // This is the double just above 0.3. Starting strictly at or above the minimum would begin at
    // 0.4 and give seven ticks; a small tolerance keeps 0.3 and makes eight, up to 1.
    g->AxisX()->SetRange(0.30000000000000004, 1);
    g->AxisX()->SetTickSpacing(0.1);
    g->AxisX()->SetLabelSpacing(1);
    g->AxisX()->BuildTickList();
    const TKVGraphTickList &l = *g->AxisX()->TickList();
    ASSERT_EQ(l.Count(), 8);
    EXPECT_NEAR(l.Items(0).Value, 0.3, 1e-12);
    EXPECT_EQ(l.Items(0).LabelText, QStringLiteral("0.3"));
    EXPECT_EQ(l.Items(7).LabelText, QStringLiteral("1"));
}

TEST(GraphAxis, BuildTickListHandler)
{
    auto g = axisGraph();
    int calls = 0;
    // The bool is left as it was passed in, and the list then holds only what the handler added.
    g->AxisX()->OnBuildTickList = [&](TKVGraphAxis *, TKVGraphTickList *L, bool &) {
        ++calls;
        L->AddTickLabel(QStringLiteral("A"), taCenter, 1);
        L->AddMinorTick(2);
    };
    g->AxisX()->BuildTickList();
    EXPECT_EQ(describe(*g->AxisX()->TickList()), QStringLiteral("1[A] 2"));
    // A list that already exists is not built again, so the handler is not called a second time.
    g->AxisX()->BuildTickList(); // kept
    EXPECT_EQ(calls, 1);
    g->AxisX()->SetTickSpacing(1); // dropped, built again on next use
    // Asking for the list does not build it: after a change of setting it is null until
    // BuildTickList runs, so callers have to build first.
    EXPECT_EQ(g->AxisX()->TickList(), nullptr);

    g->AxisX()->OnBuildTickList = [](TKVGraphAxis *, TKVGraphTickList *L, bool &Default) {
        L->AddTickLabel(QStringLiteral("A"), taCenter, 1);
        // Setting Default to true keeps the handler's ticks and adds the built-in ones after them.
        // With spacing 5 those are -10, -5, 5 and 10, without 0 because the Y axis crosses there,
        // followed by the two labelled ends.
        Default = true;
    };
    g->AxisX()->SetLabelSpacing(-1);
    g->AxisX()->SetTickSpacing(5);
    g->AxisX()->BuildTickList();
    EXPECT_EQ(describe(*g->AxisX()->TickList()), QStringLiteral("1[A] -10 -5 5 10 -10M[-10] 10M[10]"));
}

TEST(GraphAxis, TickLabelsGoThroughTheFormatEvent)
{
    auto g = axisGraph();
    g->OnFormatNumber = [](TKVCustomGraph *, double V, const QString &F) {
        return QStringLiteral("%1|%2").arg(F).arg(V);
    };
    g->AxisX()->BuildTickList();
    // Item 0 is the minor tick at -10, which has no label; item 1 at -8 is the first that is
    // formatted.
    EXPECT_EQ(g->AxisX()->TickList()->Items(1).LabelText, QStringLiteral("##0.##|-8"));
}

TEST(GraphAxis, LinearConversions)
{
    auto g = axisGraph();
    TKVGraphAxis &x = *g->AxisX();
    TKVGraphAxis &y = *g->AxisY();
    // 400 pixels over 20 units give 20. The Y scale is negative, -300 / 20 = -15, because its
    // pixel range runs downwards.
    EXPECT_DOUBLE_EQ(x.Scale(), 20);
    EXPECT_DOUBLE_EQ(y.Scale(), -15);
    EXPECT_EQ(x.ValueToPixel(-10), 0);
    EXPECT_EQ(x.ValueToPixel(2.5), 250);
    EXPECT_EQ(y.ValueToPixel(0), 150);
    EXPECT_EQ(y.ValueToPixel(10), 0);
    // Fixed values hold 1/65536 of a pixel. (0.0125 + 10) * 20 = 200.25 pixels, and the quarter is
    // 16384. The way back below starts at 210.5 pixels: 210.5 / 20 - 10 = 0.525.
    EXPECT_EQ(x.ValueToFixed(0.0125), 200 * 65536 + 16384);
    EXPECT_DOUBLE_EQ(x.PixelToValue(300), 5);
    EXPECT_DOUBLE_EQ(y.PixelToValue(0), 10);
    EXPECT_DOUBLE_EQ(x.FixedToValue(210 * 65536 + 32768), 0.525);
    EXPECT_DOUBLE_EQ(x.PixelsToUnits(40), 2);
    // Limited to +-10000 pixels; a computation that overflows (a finite value
    // whose pixel is beyond the reals) or has no result gives 0 instead.
    {
        constexpr double Inf = std::numeric_limits<double>::infinity();
        struct Case
        {
            const char *name;
            TKVGraphAxis *axis;
            double value;
            int pixel;
            Fixed fixed;
        };
        // The line between limiting and overflow lies in the product with the scale: 1e306 * 20 is
        // still finite and is cut to 10000, while 1e308 * 20 is not and gives 0. An infinite value
        // passed in is told apart from such an overflow and goes to the limit on its side.
        const Case cases[] = {
            {"large", &x, 1e9, 10000, 10000 * 65536},
            {"large, vertical", &y, 1e9, -10000, -10000 * 65536},
            {"large negative", &x, -1e9, -10000, -10000 * 65536},
            {"largest finite still computes", &x, 1e306, 10000, 10000 * 65536},
            {"overflow", &x, 1e308, 0, 0},
            {"overflow, vertical", &y, 1e308, 0, 0},
            {"overflow below", &x, -1e308, 0, 0},
            {"overflow at the largest double", &x, std::numeric_limits<double>::max(), 0, 0},
            {"infinity is the limit", &x, Inf, 10000, 10000 * 65536},
            {"minus infinity is the limit", &x, -Inf, -10000, -10000 * 65536},
            {"NaN", &x, std::nan(""), 0, 0},
        };
        for (const Case &c : cases) {
            EXPECT_EQ(c.axis->ValueToPixel(c.value), c.pixel) << c.name;
            EXPECT_EQ(c.axis->ValueToFixed(c.value), c.fixed) << c.name;
        }
    }
    // Halves go to the even pixel.
    x.SetPixelRange(0, 40);
    EXPECT_EQ(x.ValueToPixel(-9.75), 0);  // 0.5
    EXPECT_EQ(x.ValueToPixel(-9.25), 2);  // 1.5
    EXPECT_EQ(x.ValueToPixel(-8.75), 2);  // 2.5
}

TEST(GraphAxis, EmptyRangeKeepsAScaleOfOne)
{
    auto g = axisGraph();
    // An empty value range would mean dividing by zero, and an empty pixel range would give a
    // scale of 0, by which pixels could not be turned back into values. Both use 1 instead.
    g->AxisX()->SetRange(3, 3);
    EXPECT_DOUBLE_EQ(g->AxisX()->Scale(), 1);
    g->AxisX()->SetRange(0, 10);
    g->AxisX()->SetPixelRange(50, 50);
    EXPECT_DOUBLE_EQ(g->AxisX()->Scale(), 1);
}

TEST(GraphAxis, LogConversions)
{
    auto g = axisGraph();
    TKVGraphAxis &x = *g->AxisX();
    x.SetRange(1, 1000);
    x.SetAxisType(TKVGraphAxisType::Log);
    x.SetPixelRange(0, 300);
    // On a log axis the scale is pixels per decade: 1 to 1000 is three decades over 300 pixels.
    // Pixel 200 is therefore 10 squared = 100, and 100 pixels stand for a factor of 10, not for a
    // difference.
    EXPECT_DOUBLE_EQ(x.Scale(), 100);
    EXPECT_EQ(x.ValueToPixel(10), 100);
    EXPECT_EQ(x.ValueToPixel(1), 0);
    EXPECT_DOUBLE_EQ(x.PixelToValue(200), 100);
    EXPECT_DOUBLE_EQ(x.PixelsToUnits(100), 10);
    // Zero and negative values have no logarithm and give pixel 0 instead of raising.
    EXPECT_EQ(x.ValueToPixel(-1), 0);
    EXPECT_EQ(x.ValueToPixel(0), 0);
    EXPECT_EQ(x.ValueToFixed(-1), 0);
    // A log axis over a range that is not positive has no usable scale.
    x.SetRange(-1, 1000);
    EXPECT_DOUBLE_EQ(x.Scale(), 1);
    EXPECT_DOUBLE_EQ(x.PixelToValue(10), 0);
}

TEST(GraphAxis, CrossingPixels)
{
    auto g = axisGraph();
    // An axis's crossing is measured along the other axis: the Y axis crosses at x = 0, pixel 200
    // of 400. After the change below, the X axis crosses at y = 5, which is 300 - 15 * 15 = 75.
    EXPECT_EQ(g->AxisY()->GetCrossingPixel(), 200);
    EXPECT_EQ(g->AxisX()->GetCrossingPixel(), 150);
    g->AxisY()->SetLocation(aoMinimum);
    g->AxisX()->SetLocation(aoCustom);
    g->AxisX()->SetLocationValue(5);
    EXPECT_EQ(g->AxisY()->GetCrossingPixel(), 0);
    EXPECT_EQ(g->AxisX()->GetCrossingPixel(), 75);
    g->AxisY()->SetLocation(aoMaximum);
    EXPECT_DOUBLE_EQ(g->AxisY()->GetCrossingValue(), 10);
}

TEST(GraphAxis, MarginNeeds)
{
    // Labels of the fake font: "-8" is 17 x 13 at antialias level 2.
    struct Case
    {
        const char *name;
        std::function<void(TKVXYGraph &)> setup;
        int axis; // 0 X, 1 Y
        TKVMarginNeeds needs;
    };
    // The needs are listed as left, top, right, bottom. At the left edge the Y labels need their
    // 17 pixels of width plus 5, and at the bottom edge the X labels need their height of 13 plus
    // 5. In the middle of the plot the labels lie mostly or wholly inside it, so little or nothing
    // is needed there. Hidden labels need the same room as shown ones, as the equal numbers of the
    // two left edge cases show.
    const Case cases[] = {
        {"Y crossing in the middle", [](TKVXYGraph &) {}, 1, {3, 6, 0, 6}},
        {"X crossing in the middle", [](TKVXYGraph &) {}, 0, {0, 0, 0, 0}},
        {"Y at the left edge", [](TKVXYGraph &G) { G.AxisY()->SetLocation(aoMinimum); }, 1, {22, 6, 0, 6}},
        {"X at the bottom edge", [](TKVXYGraph &G) { G.AxisX()->SetLocation(aoMinimum); }, 0, {0, 0, 0, 18}},
        {"X at the bottom with arrows",
         [](TKVXYGraph &G) {
             G.AxisX()->SetLocation(aoMinimum);
             G.AxisX()->SetShowMaxArrow(true);
             G.AxisX()->SetShowMinArrow(true);
         },
         0, {15, 0, 15, 18}},
        {"Y at the right edge, ticks right", [](TKVXYGraph &G) { G.AxisY()->SetLocation(aoMaximum); }, 1,
         {0, 6, 24, 6}},
        {"Y with a title", [](TKVXYGraph &G) { G.AxisY()->SetTitle(QStringLiteral("y")); }, 1, {3, 18, 0, 6}},
        {"X with a title", [](TKVXYGraph &G) { G.AxisX()->SetTitle(QStringLiteral("xx")); }, 0, {0, 0, 22, 0}},
        {"hidden labels still count",
         [](TKVXYGraph &G) {
             G.AxisY()->SetLocation(aoMinimum);
             G.AxisY()->HideLabels = true;
         },
         1, {22, 6, 0, 6}},
        {"invisible", [](TKVXYGraph &G) { G.AxisY()->SetVisible(false); }, 1, {0, 0, 0, 0}},
    };
    for (const Case &c : cases) {
        auto g = axisGraph();
        c.setup(*g);
        // axisGraph placed the axes before setup changed their location, so they must be placed
        // again before measuring.
        g->PositionAxes();
        // GetMarginNeeds takes a bitmap, but only the returned numbers are checked, so one pixel
        // is enough.
        Bitmap32 b(1, 1);
        TKVGraphAxis *a = c.axis == 0 ? g->AxisX() : g->AxisY();
        const TKVMarginNeeds n = a->GetMarginNeeds(b);
        EXPECT_EQ(n.Left, c.needs.Left) << c.name;
        EXPECT_EQ(n.Top, c.needs.Top) << c.name;
        EXPECT_EQ(n.Right, c.needs.Right) << c.name;
        EXPECT_EQ(n.Bottom, c.needs.Bottom) << c.name;
    }
}

// The room for the labels at both ends of the X axis is the same however
// long the plot: past the 10,000 pixels painted places are limited to, the
// far label still counts where it truly is.
TEST(GraphAxis, MarginNeedsOfALongAxisCountItsFarLabel)
{
    TKVMarginNeeds needs[2];
    // At 30000 pixels the far label lies beyond the painting limit. Measured from a place cut to
    // 10000, it would seem to lie deep inside the plot and would need no room on the right.
    const int lengths[2] = {400, 30000};
    for (int i = 0; i < 2; ++i) {
        auto g = fakeGraph(lengths[i], 300);
        g->PlotRect = TKVRect{0, 0, lengths[i], 300};
        g->AxisX()->SetPixelRange(0, lengths[i]);
        g->AxisY()->SetPixelRange(300, 0);
        g->AxisX()->SetLocation(aoMinimum);
        g->AxisX()->SetLabelSpacing(-1); // labelled ends
        g->PositionAxes();
        Bitmap32 b(1, 1);
        needs[i] = g->AxisX()->GetMarginNeeds(b);
    }
    // Without this, two results that both left out the far label would also compare equal.
    EXPECT_GT(needs[0].Right, 0);
    EXPECT_EQ(needs[1], needs[0]);
}

TEST(GraphAxis, FormatFloatPatterns)
{
    struct Case
    {
        const char *pattern;
        double value;
        const char *text;
    };
    // In a pattern 0 always prints a digit and # only one that is needed; semicolons separate the
    // forms for positive, negative and zero values, so -1234.5 takes the bracketed form without a
    // minus sign. The double for 2.005 is slightly below it, yet 2.01 is expected: rounding goes
    // by the decimal digits, not by the exact binary value. A value that rounds to zero shows no
    // sign.
    const Case cases[] = {
        {"##0.##", -8, "-8"},         {"##0.##", 0.3, "0.3"},         {"##0.##", 2.345, "2.35"},
        {"##0.##", 1e-9, "0"},        {"##0.##", -1e-9, "0"},         {"0.00", 1.5, "1.50"},
        {"#,##0", 1234567, "1,234,567"}, {"0.0E+00", 12345, "1.2E+04"}, {"0.0E-00", 0.00123, "1.2E-03"},
        {"#.##", 0.5, ".5"},          {"$#,##0.00;($#,##0.00)", -1234.5, "($1,234.50)"},
        {"0;-0;\"zero\"", 0, "zero"}, {"0 \"km\"", 12, "12 km"},       {"##0.##", 2.005, "2.01"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FormatFloat(QString::fromLatin1(c.pattern), c.value), QString::fromLatin1(c.text))
            << c.pattern << " " << c.value;
    EXPECT_EQ(FormatFloat(QStringLiteral("##0.##"), std::nan("")), QStringLiteral("NAN"));
}

TEST(GraphAxis, TheAlternateAxisSpansThePlotAfterLayout)
{
    // Laid out without an aspect rule, the alternate Y axis once kept the
    // whole control's height, so its labels ran past the plot's ends.
    auto g = fakeGraph(400, 300);
    g->AxisY()->SetMinimum(0);
    g->AxisY()->SetMaximum(10);
    g->AltAxisY()->SetMinimum(0);
    g->AltAxisY()->SetMaximum(70);
    g->AltAxisY()->SetVisible(true);
    // The layout is worked out during painting, so the plot rectangle and the pixel conversions
    // are only read after this call.
    g->PaintBuffer();
    const TKVRect plot = g->PlotRect;
    ASSERT_LT(plot.Top, plot.Bottom);
    // Proves that the layout left a margin at the top. If the plot filled the control, an axis
    // still spanning the whole control would pass the checks below.
    EXPECT_GT(plot.Top, 0);
    // The two axes have different ranges, 0 to 10 and 0 to 70, but their minimums must share one
    // pixel row and their maximums another.
    EXPECT_EQ(g->AltAxisY()->ValueToPixel(0), g->AxisY()->ValueToPixel(0));
    EXPECT_EQ(g->AltAxisY()->ValueToPixel(70), g->AxisY()->ValueToPixel(10));
}
