// An xygraph in a problem, configured onto a real XY graph control: which
// parts each component builds from the problem's values, what goes to the
// problem log when a value fails, and pixels of the painted picture.

#include "../graphkit/GraphFrameSupport.h"

#include "expr/QVKValue.h"
#include "graphkit/KVGraphFunction.h"
#include "graphkit/QVKXYGraphControl.h"
#include "XYGraphProblem.h"
#include "graphs/QVKXYGraph.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// One control serves the whole test, so a second Load configures the same C again, and the counts
// checked afterwards also show that the parts of the earlier graph are gone. Members are destroyed
// in reverse order, so C goes before Problem, which holds the graph that configured it.
class XYGraphBuild : public ::testing::Test
{
protected:
    // The members exist by the time the constructor body runs, so C gets its fake text before any
    // graph is configured onto it.
    XYGraphBuild() { useFakeText(C); }

    // Loads a problem whose graph "g" has Body, and configures C from it.
    TQVKXYGraph *Load(const QString &Body, const QString &Attrs = QString(), const QString &Objects = QString())
    {
        G = Problem.Load(Body, Attrs, Objects);
        // When the fragment does not load, C keeps whatever the previous graph put there and the
        // caller gets null.
        if (G)
            G->ConfigureControl(&C, false);
        return G;
    }
    QStringList LogLines() const { return Problem.LogLines(); }
    // Null when the plot at Index is of another class. Index counts functions and scatters
    // together, in the order the control holds them, so a data plot after a function plot is
    // Scatter(1).
    TKVGraphFunction *Function(int Index) const { return dynamic_cast<TKVGraphFunction *>(C.GetPlot(Index)); }
    TKVGraphScatter *Scatter(int Index) const { return dynamic_cast<TKVGraphScatter *>(C.GetPlot(Index)); }
    // Masks off the alpha byte, so that colours compare by red, green and blue alone. The text is
    // hexadecimal without leading zeros: blue 255 gives "ff", and a failed check prints it in that
    // form.
    static QString Rgb(Color32 P) { return QString::number(P & 0xFFFFFF, 16); }
    static QString Rgb(int R, int G, int B) { return Rgb(color32(R, G, B)); }

    XYGraphProblem Problem;
    TQVKXYGraphControl C;
    TQVKXYGraph *G = nullptr;
};

// The only value allowed is 7, so ~a is the same on every draw and results such as 14 or 3.5 can
// be checked exactly.
const QString Var7 =
    QStringLiteral(R"(<var name="a" type="int"><constraint><incl><expr>7</expr></incl></constraint></var>)");

} // namespace

// The line a*x + b*y = c is solved for the variable with the larger coefficient, so a steep line
// is a function of y and a flat one a function of x. With b = 0 it must run along y, as solving
// for y would divide by zero.
TEST_F(XYGraphBuild, LinearPlotRunsAlongTheSteeperAxis)
{
    const struct
    {
        const char *A, *B, *C;
        TKVGraphFunctionType Type;
        // V is the free coordinate: y for ftFofY, x for ftFofX. In the first case y = 2 gives x =
        // (4 - 2)/2 = 1; in the second x = 2 gives y = (4 - 2)/2 = 1.
        double V, X, Y;
    } cases[] = {
        {"2", "1", "4", ftFofY, 2, 1, 2},   // |a/b| = 2: x = (4 - y)/2
        {"1", "2", "4", ftFofX, 2, 2, 1},   // y = (4 - x)/2
        {"3", "0", "6", ftFofY, 5, 2, 5},   // b = 0: x = c/a
        {"1", "1", "3", ftFofY, 1, 2, 1},   // |a/b| = 1 still along y
        {"~nosuch", "1", "3", ftFofY, 0, 0, 0}, // a fails: along y, no value
    };
    for (const auto &c : cases) {
        Load(QStringLiteral(R"(<plot type="linear" a="%1" b="%2" c="%3"/>)")
                 .arg(QLatin1String(c.A), QLatin1String(c.B), QLatin1String(c.C)));
        TKVGraphFunction *f = Function(0);
        ASSERT_NE(f, nullptr) << c.A;
        EXPECT_EQ(f->FunctionType(), c.Type) << c.A << " " << c.B;
        TKVGraphPt p;
        const bool ok = f->Evaluate(c.V, p);
        // Wrapping one side in QByteArray makes this a comparison of text; two plain char pointers
        // would compare addresses.
        EXPECT_EQ(ok, QByteArray(c.A) != "~nosuch") << c.A;
        if (ok) {
            EXPECT_DOUBLE_EQ(p.X, c.X) << c.A << " " << c.B;
            EXPECT_DOUBLE_EQ(p.Y, c.Y) << c.A << " " << c.B;
        }
    }
}

// A part is built when the formula has text and, under customlimits, both limits have text too; a
// max of one blank counts as missing. A wrong variable does not prevent the part: it shows up on
// evaluation, where the part returns no value and the graph's own Evaluate throws.
TEST_F(XYGraphBuild, FunctionPlotNeedsItsTextsAndItsOneVariable)
{
    const struct
    {
        const char *Attrs;
        bool Part;
    } cases[] = {
        {R"(fx="")", false},
        {R"(fx="x^2" customlimits="1" min="0" max=" ")", false},
        {R"(fx="x^2" customlimits="1" min="0" max="3")", true},
        {R"(fx="x^2" min="0")", true},
    };
    for (const auto &c : cases) {
        Load(QStringLiteral(R"(<plot type="function" %1/>)").arg(QLatin1String(c.Attrs)));
        // Each pass loads a graph with a single plot, so the count tells directly whether this
        // plot became a part.
        EXPECT_EQ(C.GetPlotCount(), c.Part ? 1 : 0) << c.Attrs;
    }

    Load(QStringLiteral(R"(<plot type="function" fx="X*~a"/><plot type="function" fx="y+1"/>)"
                        R"(<plot type="parametric" xt="t" yt="x" min="0" max="1"/>)"),
         QString(), Var7);
    TKVGraphPt p;
    ASSERT_TRUE(Function(0)->Evaluate(2, p));
    // 2 * 7 = 14: the capital X is taken as the plot's variable x, and ~a is replaced by the
    // problem's value.
    EXPECT_DOUBLE_EQ(p.Y, 14);
    EXPECT_FALSE(Function(1)->Evaluate(2, p));
    EXPECT_FALSE(Function(2)->Evaluate(0.5, p));
    auto *fy = dynamic_cast<TQVKXYPlotFunc *>(G->GetPlot(1));
    TQVKValue v;
    // The part only returned false above; going through the graph brings out the message.
    // ADD_FAILURE covers the case in which nothing is thrown.
    try {
        G->Evaluate(fy->Fx, v);
        ADD_FAILURE() << "y accepted";
    } catch (const std::exception &e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(
            QStringLiteral("Invalid variable name: y. Expression must be a function of x.")))
            << e.what();
    }
    auto *param = dynamic_cast<TQVKXYPlotParam *>(G->GetPlot(2));
    try {
        // A parametric plot has t as its one variable, so the x that a function plot accepts is
        // refused here, and the message names t.
        G->Evaluate(param->Yt, v);
        ADD_FAILURE() << "x accepted in a parametric plot";
    } catch (const std::exception &e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(
            QStringLiteral("Invalid variable name: x. Expression must be a function of t.")));
    }
}

// An array in a point stands for as many points as it has elements, paired by index with an array
// in the other coordinate. What cannot be paired or evaluated stays in the list as a gap, which
// keeps the points around it from being joined.
TEST_F(XYGraphBuild, DataPointsExpandArraysAndLeaveGaps)
{
    const QString arrays = QStringLiteral(
        R"(<array name="three"><data expr="1"/><data expr="2"/><data expr="3"/></array>)"
        R"(<array name="five"><data expr="10"/><data expr="20"/><data expr="30"/><data expr="40"/><data expr="50"/></array>)");
    Load(QStringLiteral(R"(<plot type="data"><data><pt x="~three" y="~five"/><pt x="1" y=""/><pt x="~three" y="4"/>)"
                        R"(<pt x="~nosuch" y="1"/><pt x="5" y="~a"/></data></plot>)"),
         QString(), Var7 + arrays);
    auto *d = dynamic_cast<TQVKXYPlotData *>(G->GetPlot(0));
    ASSERT_NE(d, nullptr);
    // Five values come from the first point, as the longer array sets the number, and one from
    // each of the other four: 5 + 4 = 9. An array against the single value 4 is thus one gap and
    // not three points.
    ASSERT_EQ(d->ValueCount(), 9);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(d->GetValue(i).X, i + 1);
        EXPECT_EQ(d->GetValue(i).Y, 10 * (i + 1));
    }
    // Entries 3 and 4 are the elements of "five" without a partner; 5 has the blank y, 6 the array
    // against a single value, and 7 the failing x.
    for (int i = 3; i < 8; ++i)
        EXPECT_TRUE(std::isnan(d->GetValue(i).X)) << i;
    // The y survives although its x is missing, so a gap is recognised by the NaN in X and not by
    // Y.
    EXPECT_EQ(d->GetValue(4).Y, 50);
    EXPECT_EQ(d->GetValue(8).X, 5);
    EXPECT_EQ(d->GetValue(8).Y, 7);
    // The part breaks its line at every gap.
    TKVGraphPt p;
    EXPECT_TRUE(Scatter(0)->GetDataValue(0, p));
    EXPECT_FALSE(Scatter(0)->GetDataValue(3, p));
}

// A segment counts the end with the smaller x and not the other, so a vertex between two segments
// that run on in x is met once: peak at 2 gives one point. At the tip of turn both segments end at
// their larger x, so x = 2 gives none. The last point of the line is still met, as peak at 4
// shows.
TEST(XYGraphPolyline, PointsAtXTakeEachSegmentsLowerEnd)
{
    const TKVGraphPtArray peak = {MakeGraphPt(0, 0), MakeGraphPt(2, 2), MakeGraphPt(4, 0)};
    const TKVGraphPtArray turn = {MakeGraphPt(0, 0), MakeGraphPt(2, 2), MakeGraphPt(0, 4)};
    const struct
    {
        const TKVGraphPtArray *Line;
        double X;
        // The expected y values stand in the order of the segments; turn at 1 is met going out at
        // y = 1 and coming back at y = 3.
        std::vector<double> Ys;
    } cases[] = {
        {&peak, 2, {2}}, {&peak, 4, {0}}, {&peak, 5, {}},   {&peak, 0, {0}},
        {&peak, 1, {1}}, {&turn, 1, {1, 3}}, {&turn, 2, {}}, {&turn, 0, {0, 4}},
    };
    for (const auto &c : cases) {
        const TKVGraphPtArray r = PointsOnPolylineAtX(*c.Line, c.X);
        ASSERT_EQ(r.size(), c.Ys.size()) << c.X;
        for (size_t i = 0; i < r.size(); ++i) {
            EXPECT_DOUBLE_EQ(r[i].X, c.X);
            EXPECT_DOUBLE_EQ(r[i].Y, c.Ys[i]) << c.X;
        }
    }
    // Along y the roles swap; a gap meets nothing.
    const TKVGraphPtArray r = PointsOnPolylineAtY(turn, 3);
    // Only the segment from (2, 2) to (0, 4) spans y = 3, and halfway along it x is 1.
    ASSERT_EQ(r.size(), 1u);
    EXPECT_DOUBLE_EQ(r[0].X, 1);
    // Joining (0, 0) to (4, 4) across the gap would give a point at (1, 1), so the empty result
    // shows that both segments touching the NaN point are skipped.
    EXPECT_TRUE(PointsOnPolylineAtX({MakeGraphPt(0, 0), MakeGraphPt(NAN, NAN), MakeGraphPt(4, 4)}, 1).empty());
}

TEST_F(XYGraphBuild, LabelPlacement)
{
    Load(QStringLiteral(R"(<plot label="up" type="data"><data><pt x="0" y="0"/><pt x="4" y="4"/></data></plot>)"
                        R"(<plot label="down" type="data"><data><pt x="0" y="4"/><pt x="4" y="0"/></data></plot>)"
                        R"(<plot label="far" type="data"><data><pt x="0" y="9"/><pt x="4" y="9"/></data></plot>)"
                        R"~(<label text="pair" x="(2,7)" y="(2,7)"/>)~"
                        R"(<label text="xt" units="xtick" x="3" y="5"/>)"
                        R"(<label text="yt" units="ytick" x="6" y="2.5"/>)"
                        R"(<label text="cross" units="intersect" plotint1="up" plotint2="DOWN"/>)"
                        R"(<label text="none" units="intersect" plotint1="up" plotint2="far"/>)"
                        R"(<label text="pct" units="graph" x="50" y="25" labelcolor="clRed"/>)"));
    // Six labels are given and five are built: "up" climbs from (0, 0) to (4, 4) while "far" stays
    // at y = 9, so the two never meet and "none" has no place.
    ASSERT_EQ(C.GetLabelCount(), 5);
    const struct
    {
        const char *Text;
        // A pair written in both attributes gives its first number to x and its second to y. For
        // "xtick" and "ytick" the x attribute is the position along the axis, so "yt" with x = 6
        // stands at y = 6 on the y axis. "up" and "DOWN" cross at (2, 2); plot names match without
        // regard to case.
        double X, Y;
        TKVGraphLocationUnits Units;
        // For tick labels the y attribute is no position but a distance added to the usual margin
        // of 2: 5 + 2 = 7 for "xt", and 2.5 rounded to 2, plus 2, makes 4 for "yt".
        int Margin;
    } want[] = {
        {"pair", 2, 7, TKVGraphLocationUnits::PlotCoords, 2},
        {"xt", 3, 0, TKVGraphLocationUnits::XAxis, 7},
        {"yt", 0, 6, TKVGraphLocationUnits::YAxis, 4}, // 2.5 goes to the even 2
        {"cross", 2, 2, TKVGraphLocationUnits::PlotCoords, 2},
        {"pct", 50, 25, TKVGraphLocationUnits::GraphPercent, 2},
    };
    for (int i = 0; i < 5; ++i) {
        TKVGraphLabel *l = C.GetLabel(i);
        EXPECT_EQ(l->Text(), QLatin1String(want[i].Text));
        EXPECT_NEAR(l->LocationX(), want[i].X, 1e-9) << want[i].Text;
        EXPECT_NEAR(l->LocationY(), want[i].Y, 1e-9) << want[i].Text;
        EXPECT_EQ(l->LocationUnits(), want[i].Units) << want[i].Text;
        EXPECT_EQ(l->LabelMargin(), want[i].Margin) << want[i].Text;
        // None of the labels names a font, so these are the defaults.
        EXPECT_EQ(l->Font().Name, QStringLiteral("Times New Roman"));
        EXPECT_EQ(l->Font().Size, 10);
    }
    EXPECT_EQ(C.GetLabel(4)->Font().Color, QColor(255, 0, 0));
}

// A blank coordinate and a failing one differ: the blank counts as 0 and the shape is kept, the
// failing one drops the whole shape. For data plots a blank is a gap instead.
TEST_F(XYGraphBuild, ShapeColoursAndGaps)
{
    Load(QStringLiteral(
        R"(<shape><data><pt x="0" y="0"/><pt x="1" y=""/><pt x="1" y="1"/></data></shape>)"
        R"(<shape linecolor="clRed" fillcolor="clNone"><data><pt x="0" y="0"/><pt x="2" y="2"/></data></shape>)"
        R"(<shape><data><pt x="0" y="0"/><pt x="~nosuch" y="2"/></data></shape>)"
        R"(<shape fillcolor="clBlue" condfillcolor="clLime" condlinecolor="clNone" condexpr="~a &gt; 5">)"
        R"(<data><pt x="0" y="0"/><pt x="3" y="3"/></data></shape>)"
        R"(<shape fillcolor="clBlue" condfillcolor="clLime" condexpr="~nosuch"><data><pt x="0" y="0"/></data></shape>)"),
        QString(), Var7);
    // Five shapes are loaded. As the third is left out, the fourth is found at index 2 and the
    // fifth at index 3.
    ASSERT_EQ(C.GetShapeCount(), 4); // the one with a gap is not drawn
    TKVGraphShape *dflt = C.GetShape(0);
    EXPECT_TRUE(dflt->Filled());
    EXPECT_TRUE(dflt->Outlined());
    // With no colours given, a shape is both filled and outlined, and the fill is black.
    EXPECT_EQ(Rgb(dflt->FillColor()), Rgb(0, 0, 0));
    EXPECT_EQ(dflt->GetPoint(1).Y, 0); // a blank y is 0
    EXPECT_FALSE(C.GetShape(1)->Filled());
    EXPECT_EQ(Rgb(C.GetShape(1)->LineColor()), Rgb(255, 0, 0));
    TKVGraphShape *cond = C.GetShape(2);
    // 7 > 5 holds, so the conditional colours replace the ordinary ones: the fill goes from blue
    // to lime, and clNone as conditional line colour takes the outline away.
    EXPECT_EQ(Rgb(cond->FillColor()), Rgb(0, 255, 0));
    EXPECT_FALSE(cond->Outlined());
    EXPECT_EQ(Rgb(C.GetShape(3)->FillColor()), Rgb(0, 0, 255)); // a failing condition is false
}

TEST_F(XYGraphBuild, RegionSeedsAndOffsets)
{
    Load(QStringLiteral(R"(<region x="1" y="2" xoff="3" yoff="-2" color="clBlue"/><region/>)"
                        R"(<region hide="1" x="5" y="5"/>)"));
    // The third region is hidden and is not built; the second has no attributes at all and still
    // gets a place and a colour.
    ASSERT_EQ(C.GetRegionCount(), 2);
    // The control's offsets are twice those of the problem, sign kept: 3 becomes 6 and -2 becomes
    // -4.
    EXPECT_EQ(C.GetRegion(0)->OffsetX(), 6);
    EXPECT_EQ(C.GetRegion(0)->OffsetY(), -4);
    EXPECT_EQ(C.GetRegion(0)->LocationY(), 2);
    // These colours hold blue in the highest of the three bytes and red in the lowest, the reverse
    // of what Rgb compares. So clBlue is 0xFF0000, and the 255 of the region without a colour is
    // red.
    EXPECT_EQ(C.GetRegion(0)->Color(), 0xFF0000);
    EXPECT_EQ(C.GetRegion(1)->LocationX(), 0);
    EXPECT_EQ(C.GetRegion(1)->LocationY(), 0);
    EXPECT_EQ(C.GetRegion(1)->Color(), 255);
}

// A part whose value fails is left out and the rest of the graph is still configured, so one bad
// expression costs a single part or setting.
TEST_F(XYGraphBuild, FailuresAreLoggedAndTheGraphGoesOn)
{
    Load(QStringLiteral(R"(<xaxis min="~nosuch+" max="10" tickspacing="2"/>)"
                        R"(<label text="bad ~a" x="~nosuch" y="1"/><label text="good" x="1" y="1"/>)"
                        R"(<region x="~nosuch" y="1" color="clRed"/>)"),
         QString(), Var7);
    const QStringList log = LogLines();
    // Each of the three failures writes two lines, a heading and then its detail, in the order
    // axis, label, region. The details are only checked for being present.
    ASSERT_GE(log.size(), 6) << log.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(log[0], QStringLiteral("Error in object g setting xmin"));
    EXPECT_FALSE(log[1].isEmpty());
    // The heading quotes the label's text as written, with ~a not replaced by 7, so the author can
    // find it in the problem.
    EXPECT_EQ(log[2], QStringLiteral("Error creating graph label <bad ~a> for graph g."));
    EXPECT_FALSE(log[3].isEmpty());
    EXPECT_EQ(log[4], QStringLiteral("Error creating graph region <clRed at {~nosuch,1}> for graph g."));
    // An axis whose minimum fails stands at 0, not at the -10 of a graph without an "xaxis".
    EXPECT_EQ(C.AxisX()->Minimum(), 0);
    ASSERT_EQ(C.GetLabelCount(), 1);
    EXPECT_EQ(C.GetLabel(0)->Text(), QStringLiteral("good"));
}

TEST_F(XYGraphBuild, SizesAndStyles)
{
    const struct
    {
        const char *Attrs;
        // Custom sides are brought into the range 10 to 4000, so -5 gives 10 and 99999999 gives
        // 4000. The named sizes are square, except that the style ti82 lowers the height: 105 to
        // 70, and 230 to 140.
        int W, H;
        // The style ti82 shows no grid even when grid="1" asks for one.
        bool Grid;
    } cases[] = {
        {"", 105, 105, false},
        {R"(grid="1" size="medium")", 150, 150, true},
        {R"(size="large")", 230, 230, false},
        {R"(size="xlarge")", 320, 320, false},
        {R"(size="custom" width="300" height="120")", 300, 120, false},
        {R"(size="custom" width="-5" height="99999999")", 10, 4000, false},
        {R"(style="ti82" grid="1")", 105, 70, false},
        {R"(style="ti82" size="large")", 230, 140, false},
    };
    for (const auto &c : cases) {
        // The cases share one control, so a size or grid that the next configuration failed to set
        // would still be there from the case before.
        Load(QString(), QLatin1String(c.Attrs));
        EXPECT_EQ(C.Width(), c.W) << c.Attrs;
        EXPECT_EQ(C.Height(), c.H) << c.Attrs;
        EXPECT_EQ(C.ShowGrid(), c.Grid) << c.Attrs;
    }
}

// The style overrides the colours given for plots, symbols, labels and regions alike. Clearly
// coloured attributes are used so that an override that stops working gives a value other than 0.
TEST_F(XYGraphBuild, Ti82DrawsEveryPlotInBlack)
{
    Load(QStringLiteral(R"(<plot type="function" fx="x" linecolor="clRed"/>)"
                        R"(<plot type="data" linecolor="clRed" symbolcolor="clBlue"><data><pt x="1" y="1"/></data></plot>)"
                        R"(<label text="t" x="1" y="1" labelcolor="clRed"/><region x="1" y="1" color="clRed"/>)"),
         QStringLiteral(R"(style="ti82")"));
    EXPECT_EQ(Function(0)->Color(), 0);
    EXPECT_EQ(Scatter(1)->Color(), 0);
    EXPECT_EQ(Scatter(1)->SymbolColor(), 0);
    EXPECT_EQ(Scatter(1)->Symbols(), grNone); // read without "symbols"
    EXPECT_EQ(C.GetLabel(0)->Font().Color, QColor(0, 0, 0));
    EXPECT_EQ(C.GetRegion(0)->Color(), 0);
    // The axes change with the style too: a label spacing of 0 in place of the -1 a default x axis
    // gets, no arrow at the maximum, and a font of their own.
    EXPECT_EQ(C.AxisX()->LabelSpacing(), 0);
    EXPECT_FALSE(C.AxisX()->ShowMaxArrow());
    EXPECT_EQ(C.AxisX()->LabelFont().Name, QStringLiteral("Courier New"));
}

TEST_F(XYGraphBuild, AxesFromTheProblem)
{
    // No "xaxis": -10..10 by 2, labels at the ends only.
    Load(QStringLiteral(R"(<yaxis min="~a" max="~a*3" tickspacing="~a/2" title="y ~a" format="#.#"/>)"), QString(),
         Var7);
    EXPECT_EQ(C.AxisX()->Minimum(), -10);
    EXPECT_EQ(C.AxisX()->Maximum(), 10);
    EXPECT_EQ(C.AxisX()->TickSpacing(), 2);
    EXPECT_EQ(C.AxisX()->LabelSpacing(), -1);
    // The attributes are expressions over the problem's values: 7, 7*3 = 21 and 7/2 = 3.5. The
    // last shows that the division keeps its fraction although a is an int.
    EXPECT_EQ(C.AxisY()->Minimum(), 7);
    EXPECT_EQ(C.AxisY()->Maximum(), 21);
    EXPECT_EQ(C.AxisY()->TickSpacing(), 3.5);
    EXPECT_EQ(C.AxisY()->Title(), QStringLiteral("y 7"));
    EXPECT_EQ(C.AxisY()->ValueFormat(), QStringLiteral("#.#"));
    EXPECT_FALSE(C.AltAxisY()->Visible());
}

TEST_F(XYGraphBuild, HiddenTicksKeepTheExtraOnes)
{
    Load(QStringLiteral(R"(<xtick value="3" label="three"/><xtick value="~a" type="major"/><xtick value="~nosuch"/>)"
                        R"(<ytick value="1" format="#.00"/>)"),
         QStringLiteral(R"(hidexticks="1")"), Var7);
    // The tick lists are read after a paint, here as in PaintedPixels; keep that order.
    C.PaintBuffer();
    TKVGraphTickList *x = C.AxisX()->TickList();
    ASSERT_NE(x, nullptr);
    // Three extra ticks are given, but the one whose value fails is left out. Regular ticks would
    // raise the count above 2, so this also proves them hidden.
    ASSERT_EQ(x->Count(), 2);
    EXPECT_EQ(x->Items(0).LabelText, QStringLiteral("three"));
    EXPECT_EQ(x->Items(0).Value, 3);
    EXPECT_EQ(x->Items(1).Value, 7);
    EXPECT_EQ(x->Items(1).TickType, ttMajor);
    EXPECT_EQ(C.AxisX()->LabelSpacing(), 0);
    // The y axis keeps its regular ticks and adds the extra one.
    TKVGraphTickList *y = C.AxisY()->TickList();
    ASSERT_NE(y, nullptr);
    EXPECT_GT(y->Count(), 1);
    // The extra tick comes ahead of the regular ones. The expected text is taken from the graph's
    // own formatter, so the test does not depend on how "#.00" writes a 1.
    EXPECT_EQ(y->Items(0).LabelText, G->FormatNumber(QStringLiteral("#.00"), 1));
}

// A region fills up to the lines of the plots around it, so a graph with a region builds its
// hidden plots too, as invisible parts. Without a region they would serve nothing and are left
// out.
TEST_F(XYGraphBuild, HiddenPlotsAreBuiltOnlyForRegions)
{
    const QString hidden = QStringLiteral(R"(<plot hide="1" type="function" fx="x"/>)");
    Load(hidden);
    EXPECT_EQ(C.GetPlotCount(), 0);
    Load(hidden + QStringLiteral(R"(<region x="1" y="5"/>)"));
    ASSERT_EQ(C.GetPlotCount(), 1);
    EXPECT_FALSE(C.GetPlot(0)->Visible());
}

TEST_F(XYGraphBuild, NormalCurveMarkers)
{
    Load(QStringLiteral(R"(<plot type="normal" mu="1" sd="~s" x1value="2.5" noregion="1">)"
                        R"(<sig1marker labeltick="1"/><mumarker labeltick="1" showline="1" linecolor="clRed"/>)"
                        R"(<x1marker labeltick="1" offset="4"/></plot>)"),
         QString(), QStringLiteral(R"(<var name="s" type="int"><constraint><incl><expr>2</expr></incl></constraint></var>)"));
    // The labels come in a fixed order, mu, sigma, x1, although sig1marker is written first in the
    // problem.
    ASSERT_EQ(C.GetLabelCount(), 3);
    EXPECT_EQ(C.GetLabel(0)->Text(), QStringLiteral("&mu;"));
    EXPECT_EQ(C.GetLabel(1)->Text(), QStringLiteral("+&sigma;"));
    // One standard deviation above the mean: 1 + 2 = 3.
    EXPECT_EQ(C.GetLabel(1)->LocationX(), 3);
    EXPECT_EQ(C.GetLabel(2)->Text(), QStringLiteral("2.5"));
    // The marker's offset is added to the usual margin: 4 + 2 = 6.
    EXPECT_EQ(C.GetLabel(2)->LabelMargin(), 6);
    ASSERT_EQ(C.GetPlotCount(), 2); // the mu line and the curve
    // Plot colours keep red in the lowest byte, so 0x0000FF is clRed. The line of the marker
    // precedes the curve, which is why the curve is Function(1).
    EXPECT_EQ(Scatter(0)->Color(), 0x0000FF);
    TKVGraphPt p;
    ASSERT_TRUE(Function(1)->Evaluate(1, p));
    // At the mean the exponential factor is 1, which leaves the height 1/(sd * sqrt(2 * pi)),
    // about 0.1995 for sd = 2.
    EXPECT_NEAR(p.Y, 1 / (2 * std::sqrt(2 * M_PI)), 1e-12);

    // sd = 0: no markers and no curve.
    Load(QStringLiteral(R"(<plot type="normal" mu="1" sd="0" noregion="1"><mumarker labeltick="1"/></plot>)"));
    EXPECT_EQ(C.GetLabelCount(), 0);
    ASSERT_EQ(C.GetPlotCount(), 1);
    // The curve's part is still built and counted, but with no spread there is nothing to divide
    // by and it gives no value at any x tried here.
    EXPECT_FALSE(Function(0)->Evaluate(1, p));
}

// The graph has no "xaxis" and so runs from -10 to 10. A marker at 15 lies within the data, which
// reach 20, but outside the axis.
TEST_F(XYGraphBuild, MarkersOutsideTheAxesAddNoLabel)
{
    Load(QStringLiteral(R"(<plot type="data"><data><pt x="0" y="0"/><pt x="20" y="20"/></data></plot>)"));
    TQVKXYPlot *d = G->GetPlot(0);
    d->AddMarker(0, nullptr, 0, 5)->Color = 0xFF;
    d->AddMarker(0, nullptr, 0, 15);
    // The two positions differ by about 5e-14 and count as the same, so the existing marker is
    // returned and the count stays at 2. Rounding in a computed position therefore adds no second
    // marker.
    EXPECT_EQ(d->AddMarker(0, nullptr, 0, 5 * (1 + 1e-14)), d->GetMarker(0));
    EXPECT_EQ(d->MarkerCount(), 2);
    // Markers become labels while the control is configured, so this has to run again after they
    // are added.
    G->ConfigureControl(&C, false);
    ASSERT_EQ(C.GetLabelCount(), 1);
    EXPECT_EQ(C.GetLabel(0)->LocationX(), 5);
    EXPECT_TRUE(C.GetLabel(0)->ExtendToXAxis());
    EXPECT_EQ(C.GetLabel(0)->SymbolColor(), 0xFF);
}

TEST(XYGraphHistogram, CountsIntoHalfOpenClasses)
{
    // The bounds are plain numbers, so the graph can be loaded with no problem around it.
    TQVKXYGraph g(nullptr);
    g.LoadFromStream(R"(<xygraph><plot type="histogram" dataset="1"><data>)"
                     R"(<pt x="0" y="10" fillcolor="clRed" linecolor="clBlack"/>)"
                     R"(<pt x="20" y="10" fillcolor="clRed" linecolor="clBlack"/>)"
                     R"(<pt x="20" y="30" fillcolor="clRed" linecolor="clBlack"/></data></plot></xygraph>)");
    auto *h = dynamic_cast<TQVKXYPlotHistogram *>(g.GetPlot(0));
    ASSERT_NE(h, nullptr);
    std::vector<double> heights, lo, hi;
    h->ComputeHeights({10, 30, 35}, heights, lo, hi);
    // The value 10 lies on the border of the first two classes and goes to the upper one, so the
    // first stays empty. 30 is the upper end of the last class, which does include it, and 35
    // falls outside them all.
    EXPECT_EQ(heights, (std::vector<double>{0, 1, 1}));
    EXPECT_EQ(lo[1], 10); // bounds in either order
    h->Relative = true;
    h->ComputeHeights({10, 30, 35}, heights, lo, hi);
    // The divisor is the number of values given, 3, including the 35 that is in no class, so the
    // relative heights add up to 2/3 and not to 1.
    EXPECT_DOUBLE_EQ(heights[1], 1.0 / 3);
    EXPECT_DOUBLE_EQ(heights[2], 1.0 / 3);
    h->Relative = false;
    // Without DataSet the numbers are not counted but are themselves the heights, in class order;
    // the third class has no number and gets 0.
    h->DataSet = false;
    h->ComputeHeights({4, 6}, heights, lo, hi);
    EXPECT_EQ(heights, (std::vector<double>{4, 6, 0}));
}

// Pixels of painted graphs: a curve with an asymptote, a shaded region and
// histogram bars.
TEST_F(XYGraphBuild, PaintedPixels)
{
    Load(QStringLiteral(R"(<xaxis min="-5" max="5" tickspacing="1"/><yaxis min="-5" max="5" tickspacing="1"/>)"
                        R"(<plot type="function" fx="1/x" linecolor="clRed"/>)"),
         QStringLiteral(R"(size="large")"));
    C.PaintBuffer();
    const Bitmap32 &b = C.Buffer();
    const int x0 = C.AxisX()->ValueToPixel(0);
    // Pixel rows grow downwards, so the larger value gives the first row. Stopping at 4.5 keeps
    // the loop inside axes that end at 5.
    const int top = C.AxisY()->ValueToPixel(4.5), bottom = C.AxisY()->ValueToPixel(-4.5);
    // No line joins the two branches across the asymptote.
    for (int y = top; y <= bottom; ++y)
        EXPECT_NE(Rgb(b.pixel(x0, y)), Rgb(255, 0, 0)) << y;
    // The curve passes through (1, 1).
    bool red = false;
    // The drawn line may lie a pixel off the rounded position, so the nine pixels around it are
    // searched. Much red with little green tells the curve from a white background, which has much
    // green, and from black, which has no red.
    const int px = C.AxisX()->ValueToPixel(1), py = C.AxisY()->ValueToPixel(1);
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy)
            red = red || ((b.pixel(px + dx, py + dy) >> 16 & 0xFF) > 0x80 && (b.pixel(px + dx, py + dy) >> 8 & 0xFF) < 0x80);
    EXPECT_TRUE(red);

    // A region between two lines fills up to them and no further.
    Load(QStringLiteral(R"(<xaxis min="0" max="10" tickspacing="1"/><yaxis min="0" max="10" tickspacing="1"/>)"
                        R"(<plot type="linear" a="0" b="1" c="3"/><plot type="linear" a="0" b="1" c="6"/>)"
                        R"(<region x="5" y="4.5" color="clLime"/>)"),
         QStringLiteral(R"(size="large")"));
    C.PaintBuffer();
    // The two lines are y = 3 and y = 6 and the region starts from (5, 4.5). Probing at x = 2
    // shows that the colour has spread sideways; 4 and 5.5 lie between the lines, 7 and 2 beyond
    // them.
    const int rx = C.AxisX()->ValueToPixel(2);
    EXPECT_EQ(Rgb(C.Buffer().pixel(rx, C.AxisY()->ValueToPixel(4))), Rgb(0, 255, 0));
    EXPECT_EQ(Rgb(C.Buffer().pixel(rx, C.AxisY()->ValueToPixel(5.5))), Rgb(0, 255, 0));
    EXPECT_NE(Rgb(C.Buffer().pixel(rx, C.AxisY()->ValueToPixel(7))), Rgb(0, 255, 0));
    EXPECT_NE(Rgb(C.Buffer().pixel(rx, C.AxisY()->ValueToPixel(2))), Rgb(0, 255, 0));

    // Histogram bars from an array: [0,10) holds 2 values, [10,20] one.
    Load(QStringLiteral(R"(<xaxis min="0" max="20" tickspacing="5"/><yaxis min="0" max="4" tickspacing="1"/>)"
                        R"(<plot type="histogram" dataarray="v" dataset="1" showhistogram="1"><data>)"
                        R"(<pt x="0" y="10" fillcolor="clBlue" linecolor="clNone" datalabel="low"/>)"
                        R"(<pt x="10" y="20" fillcolor="clRed" linecolor="clNone" datalabel="high"/></data></plot>)"),
         QStringLiteral(R"(size="large" anisotropic="1")"),
         QStringLiteral(R"(<array name="v"><data expr="1"/><data expr="9"/><data expr="20"/></array>)"));
    C.PaintBuffer();
    const Bitmap32 &h = C.Buffer();
    // Goes through the axes as they stand at the call, so it fits the picture only after the graph
    // is configured and painted.
    const auto at = [&](double X, double Y) { return Rgb(h.pixel(C.AxisX()->ValueToPixel(X), C.AxisY()->ValueToPixel(Y))); };
    // Each bar is probed half a unit below and half a unit above its top: the blue one of height 2
    // at 1.5 and 2.5, the red one of height 1 at 0.5 and 1.5.
    EXPECT_EQ(at(5, 1.5), Rgb(0, 0, 255));
    EXPECT_NE(at(5, 2.5), Rgb(0, 0, 255));
    EXPECT_EQ(at(15, 0.5), Rgb(255, 0, 0));
    EXPECT_NE(at(15, 1.5), Rgb(255, 0, 0));
    // The class labels stand at the class midpoints.
    TKVGraphTickList *x = C.AxisX()->TickList();
    ASSERT_NE(x, nullptr);
    bool low = false;
    // The list may hold other ticks as well, so the label is searched for at any index; its value
    // is (0 + 10)/2 = 5.
    for (int i = 0; i < x->Count(); ++i)
        low = low || (x->Items(i).LabelText == QStringLiteral("low") && x->Items(i).Value == 5);
    EXPECT_TRUE(low);
}

// The hostile seed of the problem fuzzer: huge and negative sizes, a tick
// spacing of 1e-300 over a range of 1e300, texts that do not parse or divide
// by zero, colours that are none. The graph loads without the histogram
// whose class colour is no colour, configures, logs and paints.
TEST_F(XYGraphBuild, HostileGraphShowsWhatItCan)
{
    XYGraphProblem p;
    TQVKXYGraph *g =
        p.LoadFile(QStringLiteral(LEDGERLY_TEST_DATA "/../fuzz/corpus/problem/xygraph_hostile.qvk"), QStringLiteral("huge"));
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(p.LoadFile(QStringLiteral(LEDGERLY_TEST_DATA "/../fuzz/corpus/problem/xygraph_hostile.qvk"),
                         QStringLiteral("broken")),
              nullptr);
    // Loading "broken" replaced the problem that g came from, so the graph is loaded again before
    // g is used.
    g = p.LoadFile(QStringLiteral(LEDGERLY_TEST_DATA "/../fuzz/corpus/problem/xygraph_hostile.qvk"), QStringLiteral("huge"));
    g->ConfigureControl(&C, false);
    // The sizes end at the same limits as in SizesAndStyles, 4000 above and 10 below.
    EXPECT_EQ(C.Width(), 4000);
    EXPECT_EQ(C.Height(), 10);
    C.PaintBuffer();
    // A height of 10 leaves hardly any room for a plot, so the same graph is painted once more at
    // an ordinary size.
    C.Resize(400, 400);
    C.PaintBuffer();
    EXPECT_TRUE(p.LogLines().contains(QStringLiteral("Error creating graph label <@SQRT{> for graph huge.")))
        << p.LogLines().join(QLatin1Char('\n')).toStdString();
    // Thousands of classes are counted without trouble.
    TQVKXYPlotHistogram hist(g);
    for (int i = 0; i < 5000; ++i) {
        auto c = std::make_unique<TQVKXyPlotHistogramPoint>(g);
        // Class i runs from i to i + 1, so the classes adjoin without gaps and the index of a
        // class is its lower bound.
        c->X.SetText(QString::number(i));
        c->Y.SetText(QString::number(i + 1));
        hist.Classes.push_back(std::move(c));
    }
    std::vector<double> heights, lo, hi;
    hist.ComputeHeights({1, 2, 4999.5, 5000}, heights, lo, hi);
    EXPECT_EQ(heights[1], 1);
    // 4999.5 lies inside the last class, and 5000 is its upper end, which the last class includes.
    // The 2 goes to class 2, which leaves class 1 with a single value.
    EXPECT_EQ(heights[4999], 2);
}

// Pre-drawn objects come onto the control as drawn objects tagged 0 (not
// the student's, which the manager lists), with the selection tool picked;
// a reconfiguration makes them afresh rather than twice.
TEST_F(XYGraphBuild, PreDrawnObjectsJoinTheDrawing)
{
    Load(QStringLiteral(R"(<drawobjects><object type="line" useexpr="1"><point x="~a" y="0"/><point x="0" y="2"/></object>)"
                        R"(<object type="point"><point x="1" y="1"/></object><object type="hexagon"/></drawobjects>)"),
         QString(), Var7);
    // Three objects are listed; "hexagon" is not a known type and is passed over without stopping
    // the load.
    ASSERT_EQ(G->DrawObjects.size(), 2u);
    // The control holds other parts too, so each one is asked whether it is also an editable
    // object; the cast gives null for the rest.
    const auto drawn = [&] {
        std::vector<IEditableGraphObject *> objects;
        for (int i = 0; i < C.GetPartCount(); ++i)
            if (auto *o = dynamic_cast<IEditableGraphObject *>(C.GetPart(i)))
                objects.push_back(o);
        return objects;
    };
    std::vector<IEditableGraphObject *> objects = drawn();
    ASSERT_EQ(objects.size(), 2u) << LogLines().join(QLatin1Char('\n')).toStdString();
    for (IEditableGraphObject *o : objects)
        EXPECT_EQ(dynamic_cast<TKVGraphPart *>(o->GetComponent())->Tag(), 0);
    EXPECT_EQ(C.Manager()->GetObjectCount(), 0);
    EXPECT_EQ(C.Manager()->ToolIndex(), 1);
    bool seven = false;
    // The order of the objects is left open, so the line is recognised by its two points, and the
    // count is tested before a point is read. Its first x is ~a, that is 7.
    for (IEditableGraphObject *o : objects)
        seven = seven || (o->GetPointCount() == 2 && o->GetPoint(0)->GetPoint().X == 7);
    EXPECT_TRUE(seven);
    G->ConfigureControl(&C, false);
    // The parts are gathered afresh, because the pointers in objects belong to the earlier
    // configuration. A count of 4 would mean that the old ones had stayed.
    EXPECT_EQ(drawn().size(), 2u);
}
