// An xygraph's data graph: the "datagraph" element read and written back,
// and the chosen series turned into scatter parts and axis settings of a
// real XY graph control in each plot mode.

#include "XYGraphProblem.h"
#include "support/WrittenXml.h"

#include "graphkit/KVGraphAxis.h"
#include "graphkit/KVGraphFunction.h"
#include "graphkit/QVKXYGraphControl.h"
#include "graphs/QVKDataGraph.h"
#include "graphs/QVKXYGraph.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// The axes are spelled just as the graph writes them, attribute order included, because this text
// stands both in the input and in the expected output of the round trips. Its maximum of 10 also
// differs from the X series' 2006, which tells the graph's own X axis from one taken from the
// data.
const QString Axes = QStringLiteral(R"(<xaxis title="" min="-10" max="10" tickspacing="2"/>)"
                                    R"(<yaxis title="" min="-10" max="10" tickspacing="2"/>)");

// Wraps Children after the axes. The same wrapper builds the input and the expectation, so a
// round-trip test differs only in the children it names, and empty Children stand for a graph
// written with its axes alone.
QString GraphXml(const QString &Children)
{
    return QStringLiteral(R"(<xygraph title="" xminarrow="0" xmaxarrow="1" yminarrow="0" ymaxarrow="1">)") + Axes +
           Children + QStringLiteral("</xygraph>");
}

QString RoundTrip(const QString &Xml)
{
    // A new graph for each call, so nothing read for one case can show up in the text of the next.
    TQVKXYGraph g(nullptr);
    g.LoadFromStream(Xml.toUtf8());
    return Written(&g);
}

// An array of the given element expressions, with a comments text.
QString ArrayXml(const char *Name, std::initializer_list<const char *> Items, const char *Comments = "")
{
    // Both arguments are put in by one arg call, so a "%2" inside Name would stay as it is.
    // Nothing is escaped: names, comments and expressions must hold no quotes, ampersands or angle
    // brackets.
    QString s = QStringLiteral(R"(<array name="%1" comments="%2">)").arg(QLatin1String(Name), QLatin1String(Comments));
    for (const char *i : Items)
        s += QStringLiteral(R"(<data expr="%1"/>)").arg(QLatin1String(i));
    return s + QStringLiteral("</array>");
}

} // namespace

TEST(DataGraphXml, ElementRoundTrip)
{
    const struct
    {
        // Children only; GraphXml adds the graph around both. In the numbers case
        // 0.123456789012345678 is rounded at the 15th digit, giving ...346, and inc="x", which is
        // no number, comes back as 0.
        const char *In, *Out;
    } cases[] = {
        // Nothing in it: read as empty and not written back.
        {"<datagraph/>", ""},
        {"<datagraph numbersets=\"5\"></datagraph>", ""},
        // A blank X array name and no Y series is still empty.
        {"<datagraph numbersets=\"3\"><XSeries arrayname=\"  \"/></datagraph>", ""},
        // Numbers as 15-digit general text, "format" only when set.
        {"<datagraph><XSeries arrayname=\"yr\" min=\"0\" max=\"1e20\" inc=\"0.1\" format=\"#\"/>"
         "<YSeries arrayname=\"a\" min=\"-2.5\" max=\"0.123456789012345678\" inc=\"x\"/>"
         "<YSeries arrayname=\"b\"/></datagraph>",
         "<datagraph><XSeries arrayname=\"yr\" min=\"0\" max=\"1E20\" inc=\"0.1\" format=\"#\"/>"
         "<YSeries arrayname=\"a\" min=\"-2.5\" max=\"0.123456789012346\" inc=\"0\"/>"
         "<YSeries arrayname=\"b\" min=\"0\" max=\"0\" inc=\"0\"/></datagraph>"},
        // A Y series alone makes it worth writing; "numbersets" when not 5;
        // tags in any case; the later X series wins.
        {"<DATAGRAPH numbersets=\"2\"><xseries arrayname=\"first\"/><yseries arrayname=\"a\"/>"
         "<XSeries arrayname=\"second\" min=\"1\"/></DATAGRAPH>",
         "<datagraph numbersets=\"2\"><XSeries arrayname=\"second\" min=\"1\" max=\"0\" inc=\"0\"/>"
         "<YSeries arrayname=\"a\" min=\"0\" max=\"0\" inc=\"0\"/></datagraph>"},
    };
    for (const auto &c : cases) {
        const QString out = RoundTrip(GraphXml(QLatin1String(c.In)));
        EXPECT_EQ(out, GraphXml(QLatin1String(c.Out))) << c.In;
    }
}

TEST(DataGraphXml, WrittenAfterTheComponentsAndBeforeTheTicks)
{
    // The input has the tick first and the plot last, the reverse of the order expected, so the
    // test cannot pass by the elements merely keeping the order they were read in.
    const QString in = GraphXml(QStringLiteral(
        R"(<xtick value="1"/><datagraph><XSeries arrayname="x"/></datagraph><plot linecolor="clBlack" type="data"/>)"));
    const QString out = RoundTrip(in);
    const int plot = out.indexOf(QLatin1String("<plot"));
    const int dg = out.indexOf(QLatin1String("<datagraph"));
    const int tick = out.indexOf(QLatin1String("<xtick"));
    // indexOf gives -1 for a missing element. With plot at 0 or more, the two comparisons below
    // also prove that the datagraph and the tick were written.
    ASSERT_GE(plot, 0);
    EXPECT_LT(plot, dg);
    EXPECT_LT(dg, tick);
}

TEST(DataGraphModel, ChoiceAndEmptiness)
{
    TQVKXYGraph g(nullptr);
    EXPECT_FALSE(g.HasDataGraph());
    // Asking for the data graph creates it, yet HasDataGraph stays false until there is something
    // in it: a caller may look at it without making the graph write an element.
    TQVKDataGraph *d = g.GetDataGraph();
    EXPECT_EQ(d, g.GetDataGraph()); // made once
    EXPECT_TRUE(d->IsEmpty());
    EXPECT_FALSE(g.HasDataGraph());

    // The argument is the position to insert at; -1 and a position past the end both append. The
    // list goes from b to a, b and then to a, b, c.
    d->AddDataSet(-1)->ArrayName = QStringLiteral("b");
    d->AddDataSet(0)->ArrayName = QStringLiteral("a");
    d->AddDataSet(99)->ArrayName = QStringLiteral("c");
    ASSERT_EQ(d->DataSetCount(), 3);
    EXPECT_EQ(d->GetDataSet(0)->ArrayName, QLatin1String("a"));
    EXPECT_EQ(d->GetDataSet(2)->ArrayName, QLatin1String("c"));
    EXPECT_TRUE(g.HasDataGraph());

    // Series 1 goes on axis 1, not 0, so that the loop after ClearChoice can see the axis being
    // reset as well as the choice.
    d->ChooseDataSet(1, 1);
    d->ChooseDataSet(5, 1); // out of range: ignored
    d->ChooseDataSet(-1, 0);
    EXPECT_TRUE(d->GetDataSet(1)->Chosen);
    EXPECT_EQ(d->GetDataSet(1)->Axis, 1);
    EXPECT_FALSE(d->GetDataSet(0)->Chosen);
    d->ClearChoice();
    for (int i = 0; i < d->DataSetCount(); ++i) {
        EXPECT_FALSE(d->GetDataSet(i)->Chosen);
        EXPECT_EQ(d->GetDataSet(i)->Axis, 0);
    }

    g.Clear();
    EXPECT_FALSE(g.HasDataGraph());
}

namespace {

// Each test loads a graph, sets the mode and choices on its data graph, calls Configure and then
// looks at the control C. Choices have to be made after Load, which replaces G, and before
// Configure, which turns them into parts and axis settings.
class DataGraphBuild : public ::testing::Test
{
protected:
    // A graph over arrays "x" (5 years), "a" (0..10, tick 2), "b" (0..20,
    // tick 5) and "s" (3 elements), with Series as its datagraph children.
    TQVKXYGraph *Load(const QString &Series, const QString &MoreObjects = QString())
    {
        // The arrays differ where the tests need it: "b" has a gap at its second element, "s" is
        // shorter than the years, and each has its own comments text, which is expected back as an
        // axis title or a part's hint.
        const QString objects = ArrayXml("x", {"2001", "2002", "2003", "2004", "2005"}, "Year") +
                                ArrayXml("a", {"1", "2", "3", "4", "5"}, "Sales") +
                                ArrayXml("b", {"10", "0/0", "12", "13", "14"}, "Costs") +
                                ArrayXml("s", {"7", "8", "9"}, "Short") + MoreObjects;
        G = Problem.Load(Axes + QStringLiteral("<datagraph>") + Series + QStringLiteral("</datagraph>"), QString(), objects);
        return G;
    }
    // Uses G unchecked, so a test must assert that Load succeeded first.
    void Configure() { G->ConfigureControl(&C, false); }
    // Plots of other kinds are passed over and the control's order is kept, so parts[k] belongs to
    // the k-th chosen series that could be plotted.
    std::vector<TKVGraphScatter *> Scatters() const
    {
        std::vector<TKVGraphScatter *> r;
        for (int i = 0; i < C.GetPlotCount(); ++i)
            if (auto *s = dynamic_cast<TKVGraphScatter *>(C.GetPlot(i)))
                r.push_back(s);
        return r;
    }
    // The points a part draws, as its handlers give them.
    static std::vector<TKVGraphPt> Points(TKVGraphScatter *S)
    {
        std::vector<TKVGraphPt> r;
        int start = 0, count = 0;
        S->GetDataRange(start, count);
        for (int i = start; i < count; ++i) {
            TKVGraphPt p;
            // A false return means that the position has no point to draw. It is left out here, so
            // the result can be shorter than the range: "b" has five positions and gives four
            // points.
            if (S->GetDataValue(i, p))
                r.push_back(p);
        }
        return r;
    }

    // The range 2000 to 2006 is wider than the years 2001 to 2005, so an axis showing it took it
    // from the series' attributes and not from the data.
    const QString XSet = QStringLiteral(R"(<XSeries arrayname="x" min="2000" max="2006" inc="1" format="0"/>)");
    // The tests choose series by position here: 0 is "a", 1 is "b", 2 is "s" and 3 names no array.
    // The last has the range -100 to 100 so that it would visibly widen a shared axis if it were
    // not left out.
    const QString YSets = QStringLiteral(R"(<YSeries arrayname="a" min="0" max="10" inc="2" format="#.0"/>)"
                                         R"(<YSeries arrayname="b" min="0" max="20" inc="5" format="#.0"/>)"
                                         R"(<YSeries arrayname="s" min="5" max="10" inc="1" format="#"/>)"
                                         R"(<YSeries arrayname="missing" min="-100" max="100" inc="1"/>)");
    XYGraphProblem Problem;
    // Declared after Problem and so destroyed before it: the control and its parts go while the
    // problem still exists. Keep this order.
    TQVKXYGraphControl C;
    TQVKXYGraph *G = nullptr;
};

} // namespace

TEST_F(DataGraphBuild, ModeNoneOnlyPlacesTheAlternateAxis)
{
    ASSERT_TRUE(Load(XSet + YSets));
    // A choice alone draws nothing: PlotMode is left at its initial value, so no part is expected
    // although "a" is chosen and exists.
    G->GetDataGraph()->ChooseDataSet(0, 0);
    Configure();
    EXPECT_TRUE(Scatters().empty());
    EXPECT_EQ(C.AltAxisY()->Location(), aoMaximum);
    EXPECT_DOUBLE_EQ(C.AxisY()->Maximum(), 10); // the graph's own axes
}

TEST_F(DataGraphBuild, MultipleSeriesShareOneYAxis)
{
    // The shared axis runs from the lowest minimum to the highest maximum. With {0, 1} the second
    // range widens the axis and the ticks 2 and 5 disagree, so spacing 0 goes with label spacing
    // -1. With {1, 2} the range 5 to 10 lies inside 0 to 20, so tick 5 stays, while "#.0" against
    // "#" leaves no common format.
    const struct
    {
        std::vector<int> Chosen;
        int Parts;
        double YMin, YMax, YTick;
        int YLabels;
        const char *YFormat;
    } cases[] = {
        {{0}, 1, 0, 10, 2, 1, "#.0"},
        // Ranges [0,10] tick 2 and [0,20] tick 5: 0..20, ticks off, ends labelled.
        {{0, 1}, 2, 0, 20, 0, -1, "#.0"},
        // A narrower range keeps the first one's ticks; another format clears it.
        {{1, 2}, 2, 0, 20, 5, 1, ""},
        // A series whose array is missing is left out.
        {{0, 3}, 1, 0, 10, 2, 1, "#.0"},
    };
    for (const auto &c : cases) {
        // Loading again drops the choices of the case before. The control is the same one
        // throughout, so the part count also shows that Configure replaces the old parts.
        ASSERT_TRUE(Load(XSet + YSets));
        TQVKDataGraph *d = G->GetDataGraph();
        d->PlotMode = dpmMultiple;
        for (int i : c.Chosen)
            d->ChooseDataSet(i, 0);
        Configure();
        const auto parts = Scatters();
        ASSERT_EQ(int(parts.size()), c.Parts) << c.Chosen.size();
        EXPECT_DOUBLE_EQ(C.AxisY()->Minimum(), c.YMin);
        EXPECT_DOUBLE_EQ(C.AxisY()->Maximum(), c.YMax);
        EXPECT_DOUBLE_EQ(C.AxisY()->TickSpacing(), c.YTick);
        EXPECT_EQ(C.AxisY()->LabelSpacing(), c.YLabels);
        EXPECT_EQ(C.AxisY()->ValueFormat(), QLatin1String(c.YFormat));
        // The X axis from the X series and its array's comments.
        EXPECT_DOUBLE_EQ(C.AxisX()->Minimum(), 2000);
        EXPECT_DOUBLE_EQ(C.AxisX()->Maximum(), 2006);
        EXPECT_DOUBLE_EQ(C.AxisX()->TickSpacing(), 1);
        EXPECT_EQ(C.AxisX()->Title(), QLatin1String("Year"));
        EXPECT_EQ(C.AxisX()->ValueFormat(), QLatin1String("0"));
        EXPECT_EQ(C.AxisX()->LabelSpacing(), 1);
        // Lines without symbols in the colour table's order.
        const TColor colors[] = {0xFF0000, 0x0000FF};
        // The table has two colours, enough because no case plots more than two series; a case
        // with three parts needs a third entry.
        for (size_t k = 0; k < parts.size(); ++k) {
            EXPECT_EQ(parts[k]->Color(), colors[k]);
            EXPECT_EQ(parts[k]->Symbols(), grNone);
            EXPECT_TRUE(parts[k]->DrawLines());
            EXPECT_TRUE(parts[k]->Visible());
        }
    }
}

TEST_F(DataGraphBuild, MultipleSeriesPointsSkipGapsAndStopAtTheShorterArray)
{
    ASSERT_TRUE(Load(XSet + YSets));
    TQVKDataGraph *d = G->GetDataGraph();
    d->PlotMode = dpmMultiple;
    d->ChooseDataSet(1, 0); // "b": its second element is 0/0
    d->ChooseDataSet(2, 0); // "s": 3 elements against 5 years
    Configure();
    const auto parts = Scatters();
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0]->Hint(), QLatin1String("Costs"));
    const auto b = Points(parts[0]);
    ASSERT_EQ(b.size(), 4u);
    EXPECT_DOUBLE_EQ(b[0].X, 2001);
    // The gap takes its year with it: 2002 is dropped and 12 stays paired with 2003, so later
    // points do not slide onto earlier years.
    EXPECT_DOUBLE_EQ(b[1].X, 2003);
    EXPECT_DOUBLE_EQ(b[1].Y, 12);
    // Started at -1 so that the values checked below must have been written by GetDataRange. The
    // expected count is the smaller of 5 years and 3 elements.
    int start = -1, count = -1;
    parts[1]->GetDataRange(start, count);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(count, 3);
    const auto s = Points(parts[1]);
    ASSERT_EQ(s.size(), 3u);
    EXPECT_DOUBLE_EQ(s[2].X, 2003);
    EXPECT_DOUBLE_EQ(s[2].Y, 9);
}

TEST_F(DataGraphBuild, NonFiniteCoordinatesAreSkipped)
{
    // "z" is the single Y series, hence index 0. Its first four elements give no finite number, so
    // just the fifth pair, 2005 and 4, is left.
    ASSERT_TRUE(Load(XSet + QStringLiteral(R"(<YSeries arrayname="z"/>)"),
                     ArrayXml("z", {"1/0", "-1/0", "0/0", "~nosuch", "4"})));
    TQVKDataGraph *d = G->GetDataGraph();
    d->PlotMode = dpmMultiple;
    d->ChooseDataSet(0, 0);
    Configure();
    const auto parts = Scatters();
    ASSERT_EQ(parts.size(), 1u);
    const auto pts = Points(parts[0]);
    ASSERT_EQ(pts.size(), 1u);
    EXPECT_DOUBLE_EQ(pts[0].X, 2005);
    EXPECT_DOUBLE_EQ(pts[0].Y, 4);
}

TEST_F(DataGraphBuild, TwoAxesModeShowsTheChosenAxes)
{
    const struct
    {
        // An axis shows when a plotted series uses it, and the Y axis also when nothing could be
        // plotted. So {3, 1}, whose array is missing, does not bring up the alternate axis, and
        // axis 7 is handled like 0.
        std::vector<std::pair<int, int>> Chosen; // series, axis
        bool YVisible, AltVisible;
        int Parts;
    } cases[] = {
        {{{1, 1}}, false, true, 1},          // only the alternate axis
        {{{0, 0}, {1, 1}}, true, true, 2},   // one on each
        {{}, true, false, 0},                // nothing chosen: the Y axis
        {{{3, 1}}, true, false, 0},          // chosen, but no array
        {{{0, 7}}, true, false, 1},          // an axis that is neither
    };
    for (const auto &c : cases) {
        ASSERT_TRUE(Load(XSet + YSets));
        TQVKDataGraph *d = G->GetDataGraph();
        d->PlotMode = dpmTwoAxes;
        for (const auto &[i, axis] : c.Chosen)
            d->ChooseDataSet(i, axis);
        Configure();
        EXPECT_EQ(C.AxisY()->Visible(), c.YVisible) << c.Chosen.size();
        EXPECT_EQ(C.AltAxisY()->Visible(), c.AltVisible) << c.Chosen.size();
        EXPECT_EQ(int(Scatters().size()), c.Parts);
        // Holds in every case, also those without a part: the X axis follows the X series as long
        // as its array exists.
        EXPECT_DOUBLE_EQ(C.AxisX()->Maximum(), 2006);
    }

    // The alternate axis takes its series' range, title and part colour.
    ASSERT_TRUE(Load(XSet + YSets));
    G->GetDataGraph()->PlotMode = dpmTwoAxes;
    G->GetDataGraph()->ChooseDataSet(0, 0);
    G->GetDataGraph()->ChooseDataSet(1, 1);
    Configure();
    const auto parts = Scatters();
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_FALSE(parts[0]->UseAltYAxis());
    EXPECT_TRUE(parts[1]->UseAltYAxis());
    TKVGraphAxis *alt = C.AltAxisY();
    EXPECT_DOUBLE_EQ(alt->Maximum(), 20);
    EXPECT_DOUBLE_EQ(alt->TickSpacing(), 5);
    EXPECT_EQ(alt->Title(), QLatin1String("Costs"));
    // Sharing the part's colour is what tells a reader which line belongs to the alternate axis.
    EXPECT_EQ(alt->Color(), parts[1]->Color());
    EXPECT_EQ(alt->LabelSpacing(), 1);
    EXPECT_EQ(C.AxisY()->Title(), QLatin1String("Sales"));
}

TEST_F(DataGraphBuild, TwoAxesModeWithoutTheXArrayHidesBothYAxes)
{
    // "a" exists and is chosen, but without the X array it has nothing to be plotted against.
    // Unlike the case with nothing chosen, the Y axis is hidden too.
    ASSERT_TRUE(Load(QStringLiteral(R"(<XSeries arrayname="nosuch"/>)") + YSets));
    G->GetDataGraph()->PlotMode = dpmTwoAxes;
    G->GetDataGraph()->ChooseDataSet(0, 0);
    Configure();
    EXPECT_FALSE(C.AxisY()->Visible());
    EXPECT_FALSE(C.AltAxisY()->Visible());
    EXPECT_TRUE(Scatters().empty());
}

TEST_F(DataGraphBuild, ScatterDiagramPlotsOneSeriesAgainstAnother)
{
    const struct
    {
        // Both are positions among the Y series; the XSeries element plays no part in this mode.
        // In {1, 0} the values of "b" become the X coordinates, so its 0/0 costs one of five
        // points.
        int X, Y;
        bool Lines;
        int Points; // -1: no part
    } cases[] = {
        {0, 2, true, 3},   // lengths 5 and 3 give 3 points
        {1, 0, false, 4},  // "b" has a 0/0: that point is skipped
        {0, 3, false, -1}, // the Y array is missing
        {9, 0, false, -1}, // no such series
    };
    for (const auto &c : cases) {
        ASSERT_TRUE(Load(XSet + YSets));
        TQVKDataGraph *d = G->GetDataGraph();
        d->PlotMode = dpmScatter;
        d->XIndex = c.X;
        d->YIndex = c.Y;
        d->ScatterLines = c.Lines;
        Configure();
        const auto parts = Scatters();
        if (c.Points < 0) {
            EXPECT_TRUE(parts.empty()) << c.X << "," << c.Y;
            // The control is shared by the cases, and {1, 0} left it at 20, the maximum of "b".
            // Finding 10 after it shows that Configure sets the axis again even when no part is
            // made.
            EXPECT_DOUBLE_EQ(C.AxisX()->Maximum(), 10); // left as the graph set it
            continue;
        }
        ASSERT_EQ(parts.size(), 1u) << c.X << "," << c.Y;
        TKVGraphScatter *s = parts[0];
        EXPECT_EQ(int(Points(s).size()), c.Points);
        EXPECT_EQ(s->DrawLines(), c.Lines);
        EXPECT_EQ(s->Color(), TColor(0xFF0000));
        EXPECT_EQ(s->SymbolColor(), TColor(0xFF0000));
        EXPECT_EQ(s->SymbolBackground(), TColor(0xFF0000));
        EXPECT_TRUE(s->FillSymbols());
        EXPECT_EQ(s->SymbolSize(), 3);
        EXPECT_EQ(s->Symbols(), grCircle);
        // Safe to dereference here because the cases with a bad position, such as 9, have already
        // left the loop above.
        const TQVKDataGraphSet &xs = *d->GetDataSet(c.X);
        const TQVKDataGraphSet &ys = *d->GetDataSet(c.Y);
        EXPECT_DOUBLE_EQ(C.AxisX()->Maximum(), xs.Max);
        EXPECT_DOUBLE_EQ(C.AxisY()->Minimum(), ys.Min);
        EXPECT_DOUBLE_EQ(C.AxisY()->TickSpacing(), ys.Inc);
    }
}

TEST_F(DataGraphBuild, ZeroTickSpacingLabelsOnlyTheEnds)
{
    // 1e-13 is not zero but has to count as zero: over a range of 6 it would ask for some 6e13
    // ticks.
    ASSERT_TRUE(Load(QStringLiteral(R"(<XSeries arrayname="x" min="2000" max="2006" inc="1e-13"/>)") + YSets));
    TQVKDataGraph *d = G->GetDataGraph();
    d->PlotMode = dpmMultiple;
    d->ChooseDataSet(0, 0);
    Configure();
    EXPECT_EQ(C.AxisX()->LabelSpacing(), -1);
}

TEST_F(DataGraphBuild, Ti82GraphMapsTheSeriesColours)
{
    ASSERT_TRUE(Load(XSet + YSets));
    // Style has to be set before Configure, which picks the colours. The same two series get
    // 0xFF0000 and 0x0000FF in the test of the shared Y axis; here both become 0.
    G->Style = 1;
    TQVKDataGraph *d = G->GetDataGraph();
    d->PlotMode = dpmMultiple;
    d->ChooseDataSet(0, 0);
    d->ChooseDataSet(1, 0);
    Configure();
    for (TKVGraphScatter *s : Scatters())
        EXPECT_EQ(s->Color(), TColor(0));
}

TEST_F(DataGraphBuild, ReconfiguringKeepsEveryControlReadingItsOwnArrays)
{
    ASSERT_TRUE(Load(XSet + YSets));
    TQVKDataGraph *d = G->GetDataGraph();
    d->PlotMode = dpmMultiple;
    d->ChooseDataSet(0, 0);
    Configure();
    TQVKXYGraphControl other;
    // Both controls are configured from this one data graph. Changing the choice must not reach
    // into C, whose part still has the 5 points of "a" while the other control shows the 3 of "s".
    d->ClearChoice();
    d->ChooseDataSet(2, 0);
    G->ConfigureControl(&other, false);
    // Each part still reads the array it was made for.
    ASSERT_EQ(Scatters().size(), 1u);
    EXPECT_EQ(Points(Scatters()[0]).size(), 5u);
    ASSERT_EQ(other.GetPlotCount(), 1);
    EXPECT_EQ(Points(dynamic_cast<TKVGraphScatter *>(other.GetPlot(0))).size(), 3u);
    Configure(); // C's old parts freed, new ones made
    ASSERT_EQ(Scatters().size(), 1u);
    EXPECT_EQ(Points(Scatters()[0]).size(), 3u);
}
