// The xygraph element read and written back: every attribute and child with
// its write condition, the defaults that differ between a new graph and a
// read one, and what reading drops.

#include "support/WrittenXml.h"

#include "graphs/GraphKinds.h"
#include "graphs/QVKXYGraph.h"
#include "problem/ProblemKinds.h"
#include "problem/QVKProblem.h"
#include "utils/Exceptions.h"

#include <gtest/gtest.h>

namespace {

// Reads the text into a graph that belongs to no problem and writes it out again. Values such as
// "~a" are therefore expected back as they were typed, not replaced by numbers.
QString RoundTrip(const QString &Xml)
{
    TQVKXYGraph g(nullptr);
    g.LoadFromStream(Xml.toUtf8());
    return Written(&g);
}

// The two axes as they are written for a graph whose input names none: -10 to 10 in steps of 2,
// with an empty title.
const QString Axes = QStringLiteral(R"(<xaxis title="" min="-10" max="10" tickspacing="2"/>)"
                                    R"(<yaxis title="" min="-10" max="10" tickspacing="2"/>)");
// These four are written for every graph, even when the input has none of them, so they appear in
// each expected text.
const QString Arrows = QStringLiteral(R"(xminarrow="0" xmaxarrow="1" yminarrow="0" ymaxarrow="1")");

// Builds the expected text in the writer's order: Attrs before the title, then the arrows, then
// the axes and Children. Attributes that are written after the title, such as zoombtn, cannot be
// passed in Attrs. The three texts go into one arg() call, so a percent sign inside one of them is
// not taken for a place marker.
QString Graph(const QString &Children, const QString &Attrs = QString())
{
    return QStringLiteral("<xygraph%1 title=\"\" %2>%3</xygraph>")
        .arg(Attrs.isEmpty() ? QString() : QLatin1Char(' ') + Attrs, Arrows, Axes + Children);
}

} // namespace

// Inputs written in the writer's own order come back unchanged.
TEST(XYGraphXml, CanonicalElementsComeBackUnchanged)
{
    // The texts are compared whole, so the order of attributes and children counts as much as
    // their values. Blank values are covered as well: a label with empty x and y is kept, and so
    // is a point with only one blank coordinate. The escaped "&gt;" in condexpr has to be escaped
    // again on writing.
    const QString cases[] = {
        Graph(QString()),
        QStringLiteral(R"(<xygraph grid="1" size="custom" width="300" height="120" style="ti82" titlepos="top" )"
                       R"(title="T ~a" anisotropic="1" squaregraph="1" zoombtn="None" graphlinks="g2,g3" )"
                       R"(xminarrow="1" xmaxarrow="0" yminarrow="1" ymaxarrow="0" hidexaxis="1" hideyaxis="1" )"
                       R"(hidexticks="1" hideyticks="1">)") +
            Axes + QStringLiteral("</xygraph>"),
        QStringLiteral(R"(<xygraph title="" xminarrow="0" xmaxarrow="1" yminarrow="0" ymaxarrow="1">)"
                       R"(<xaxis labelspacing="3" title="units" min="0" max="~m" tickspacing="~m/4" below="1" )"
                       R"(format="#,###" location="min" labelorigin="max" enlargedticks="1" labelspacingenlarged="1" )"
                       R"(tickspacingenlarged="~m/8" formatenlarged="#.#" labeloriginenlarged="min" )"
                       R"(hideticksenlarged="1"/>)"
                       R"(<yaxis title="$" min="0" max="5" tickspacing="1" vertical="1" location="max"/></xygraph>)"),
        // Plots of every kind, with the shared attributes in their order.
        Graph(QStringLiteral(
            R"(<plot hide="1" label="f" title="the f" linecolor="clRed" linestyle="Dashed" shiftcolor="clBlue" )"
            R"(noregion="1" arrowbegin="1" arrowend="1" type="function" fx="1/x" min="-1" max="~b" )"
            R"(customlimits="1"/>)"
            R"(<plot linecolor="clBlack" linestyle="Solid" type="parametric" xt="cos(t)*2" yt="sin(t)*2" min="0" )"
            R"(max="6.28"/>)"
            R"(<plot linecolor="$00123456" linestyle="Dotted" type="linear" a="2" b="1" c="4"/>)"
            R"(<plot linecolor="clBlack" linestyle="Dashdot" type="data" symbols="Triangle" fillsymbol="1" )"
            R"(symbolcolor="clRed" symbolbg="clYellow" drawlines="1" symbolsize="4">)"
            R"(<data><pt x="1" y=""/><pt x="~a" y="~b"/></data></plot>)"
            R"(<plot linecolor="clBlack" linestyle="Solid" type="normal" mu="0" sd="1" min="-3" max="3" x1value="1" )"
            R"(x2value="" x1format="#.#" customlimits="1">)"
            R"(<signeg3marker linecolor="clBlack" linestyle="Solid"/><signeg2marker linecolor="clBlack" linestyle="Solid"/>)"
            R"(<signeg1marker linecolor="clBlack" linestyle="Solid"/><mumarker linecolor="clRed" linestyle="Dashed" )"
            R"(showline="1" labeltick="1" includemu="1" offset="3"/><sig1marker linecolor="clBlack" linestyle="Solid"/>)"
            R"(<sig2marker linecolor="clBlack" linestyle="Solid"/><sig3marker linecolor="clBlack" linestyle="Solid"/>)"
            R"(<x1marker linecolor="clBlack" linestyle="Solid"/><x2marker linecolor="clBlack" linestyle="Solid"/></plot>)"
            R"(<plot linecolor="clBlack" linestyle="Solid" type="histogram" relative="1" dataset="1" showpolygon="1" )"
            R"(showhistogram="1" dataarray="marks"><data><pt x="0" y="10" fillcolor="clNone" linecolor="clBlack" )"
            R"(datalabel="low"/></data></plot>)")),
        // Labels, regions, shapes and ticks in the writer's order.
        Graph(QStringLiteral(
            R"(<label label="L" x="1" y="2" symbols="Square" fillsymbol="1" symbolcolor="clRed" symbolbg="clBlue" )"
            R"(text="hi ~a" labelcolor="clGreen" valign="Middle" halign="Center" units="intersect" size="5" )"
            R"(formula="1" intfuncs="1" extendx="1" extendy="1" labelx="1" labely="1" labelxtext="a" labelytext="b" )"
            R"(plotint1="p1" plotint2="p2"/>)"
            R"(<label x="" y=""/>)"
            R"(<region hide="1" x="1" y="2" color="clLime" xoff="3" yoff="-1"/>)"
            R"(<shape title="box" linecolor="clNone" fillcolor="clRed" condlinecolor="clBlue" condfillcolor="clYellow" )"
            R"(condexpr="~a &gt; 1"><data><pt x="0" y="0"/><pt x="1" y=""/></data></shape>)"
            R"(<xtick value="~be" label="BE" format="#.#" type="major" align="Left" hidegrid="1"/>)"
            R"(<ytick value="3" type="minor"/>)")),
    };
    // Compared as std::string so that a failure prints readable text.
    for (const QString &xml : cases)
        EXPECT_EQ(RoundTrip(xml).toStdString(), xml.toStdString());
}

// Inputs that are read with defaults, spellings or omissions of their own.
TEST(XYGraphXml, ReadingNormalisesAndDrops)
{
    // Spellings are normalised: "yes" becomes 1, "Large" becomes "large" and "north-west" becomes
    // "North-West". A custom size without measures gets 230 x 230, while a width without
    // size="custom" is dropped, as are values that equal the defaults, such as titlepos="bottom".
    // An axis that is present loses the defaults of an absent one: with min="1" alone, max and
    // tickspacing come out empty, not as 10 and 2. Two data elements are joined into one, so the
    // points 1,2 and 3,4 end up in the same list.
    const struct
    {
        // Out starts from Graph() and is adjusted with replace() where that helper cannot place
        // something: zoombtn goes between the title and the arrows, and one axis is exchanged for
        // another. The shiftcolor 255 is the number for clRed, so it equals the line colour and is
        // left out.
        const char *In;
        QString Out;
    } cases[] = {
        // Absent grid reads off and stays unwritten; arrows always written.
        {"<xygraph/>", Graph(QString())},
        {R"(<xygraph grid="yes" size="Large" zoombtn="north-west"/>)",
         Graph(QString(), QStringLiteral(R"(grid="1" size="large")"))
             .replace(QStringLiteral("title=\"\" xmin"), QStringLiteral("title=\"\" zoombtn=\"North-West\" xmin"))},
        {R"(<xygraph size="custom"/>)", Graph(QString(), QStringLiteral(R"(size="custom" width="230" height="230")"))},
        {R"(<xygraph width="500" zoombtn="North-East" style="plain" titlepos="bottom"/>)", Graph(QString())},
        // Without enlargedticks the enlarged attributes are not even read.
        {R"(<xygraph><xaxis min="1" tickspacingenlarged="5" formatenlarged="#" hideticksenlarged="1" format=""/></xygraph>)",
         Graph(QString()).replace(QStringLiteral(R"(<xaxis title="" min="-10" max="10" tickspacing="2"/>)"),
                                  QStringLiteral(R"(<xaxis title="" min="1" max="" tickspacing=""/>)"))},
        // Unknown children and plot types, blank points and ticks go.
        {R"(<xygraph><curve/><plot type="curve" fx="x"/><datagraph/><xtick value=" "/>)"
         R"(<plot type="Data" linecolor="clRed"><data><pt x="" y=" "/><pt x="1" y="2"/></data><data><pt x="3" y="4"/></data></plot>)"
         R"(<region/></xygraph>)",
         Graph(QStringLiteral(R"(<plot linecolor="clRed" linestyle="Solid" type="data"><data><pt x="1" y="2"/>)"
                              R"(<pt x="3" y="4"/></data></plot><region x="0" y="0" color="clRed" xoff="0" yoff="0"/>)"))},
        // Reference names are trimmed when written; a shift colour equal to
        // the line colour is not written.
        {R"(<xygraph><plot label=" p " title=" t " linecolor="clRed" shiftcolor="255" type="linear"/></xygraph>)",
         Graph(QStringLiteral(
             R"(<plot label="p" title="t" linecolor="clRed" linestyle="Solid" type="linear" a="" b="" c=""/>)"))},
    };
    for (const auto &c : cases)
        EXPECT_EQ(RoundTrip(QString::fromUtf8(c.In)).toStdString(), c.Out.toStdString()) << c.In;
}

TEST(XYGraphXml, NewAndReadObjectsHaveDifferentDefaults)
{
    // Nothing is read here, so these are the constructors' own values: grid on, circles, filled
    // and joined by lines.
    TQVKXYGraph fresh(nullptr);
    EXPECT_TRUE(fresh.Grid);
    TQVKXYPlotData made(&fresh);
    EXPECT_EQ(made.Symbols, xySymCircle);
    EXPECT_TRUE(made.DrawLines);
    EXPECT_TRUE(made.FillSymbol);

    TQVKXYGraph ti(nullptr);
    // Set before the plot is made, because the plot picks its default symbol from the graph's
    // style on construction: a square here, a circle above.
    ti.Style = 1;
    EXPECT_EQ(TQVKXYPlotData(&ti).Symbols, xySymSquare);

    // For a read object a missing attribute means off or none, whatever the constructor had set. A
    // grid that is on must therefore be written, or it would be lost at the next reading.
    TQVKXYGraph read(nullptr);
    read.LoadFromStream("<xygraph><plot type=\"data\"/></xygraph>");
    EXPECT_FALSE(read.Grid);
    ASSERT_EQ(read.PlotCount(), 1);
    auto *data = dynamic_cast<TQVKXYPlotData *>(read.GetPlot(0));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->Symbols, xySymNone);
    EXPECT_FALSE(data->DrawLines);
    EXPECT_FALSE(data->FillSymbol);
}

TEST(XYGraphXml, HistogramClassWithoutAColourStopsTheReading)
{
    // A missing linecolor and one that is no colour must both fail, although fillcolor is valid.
    // An explicit "clNone" is accepted as a fillcolor, as the histogram among the unchanged
    // elements shows.
    for (const char *attrs : {R"(fillcolor="clRed")", R"(fillcolor="clRed" linecolor="purple-ish")"}) {
        TQVKXYGraph g(nullptr);
        const QString xml = QStringLiteral(R"(<xygraph><plot type="histogram"><data><pt x="0" y="1" %1/></data>)"
                                           R"(</plot></xygraph>)")
                                .arg(QLatin1String(attrs));
        EXPECT_THROW(g.LoadFromStream(xml.toUtf8()), EConvertError) << attrs;
    }
}

// A pre-drawn object of more points than any drawing has keeps the first
// ones, with a warning.
TEST(XYGraphXml, APreDrawnObjectPastThePointCapKeepsItsFirstPoints)
{
    // A problem creates its objects by element name from the registered kinds, so these calls must
    // come before LoadFromStream. Each test that loads a whole problem makes them itself and so
    // can run alone.
    RegisterProblemObjectKinds();
    RegisterGraphObjectKinds();
    // Exactly the cap must pass without a word; three more must give the warning and still leave
    // the cap's number of points.
    for (int count : {EditObjectMaxPoints, EditObjectMaxPoints + 3}) {
        QString points;
        // x counts upward, so the x of the last kept point tells that the first points were kept
        // and not the last ones.
        for (int i = 0; i < count; ++i)
            points += QStringLiteral(R"(<point x="%1" y="%2"/>)").arg(i).arg(i % 7);
        TQVKProblem p;
        p.LoadFromStream(QStringLiteral("<qvk><objects><xygraph name=\"g\"><drawobjects><object type=\"polygon\">%1"
                                        "</object></drawobjects></xygraph></objects></qvk>")
                             .arg(points)
                             .toUtf8());
        auto *g = dynamic_cast<TQVKXYGraph *>(p.FindObject(QStringLiteral("g")));
        ASSERT_NE(g, nullptr) << count;
        ASSERT_EQ(g->DrawObjects.size(), 1u) << count;
        EXPECT_EQ(g->DrawObjects[0]->GetPointCount(), EditObjectMaxPoints) << count;
        // Coordinates are kept as text, so the expected number is turned into a string.
        EXPECT_EQ(g->DrawObjects[0]->GetPoint(EditObjectMaxPoints - 1)->X, QString::number(EditObjectMaxPoints - 1));
        // LoadMessages can be null when there was nothing to report, which counts as an empty
        // list. The filter leaves other messages out of the comparison.
        const QStringList said =
            p.LoadMessages ? p.LoadMessages->filter(QStringLiteral("keeps at most")) : QStringList();
        // The whole list is compared, so a second warning would fail as well. The text spells out
        // 1000 while the loop uses EditObjectMaxPoints; if the constant changes, this text has to
        // change too.
        EXPECT_EQ(said, count > EditObjectMaxPoints ? QStringList{QStringLiteral(
                            "[Warning] Graph g keeps at most 1000 points in a pre-drawn object; the rest is left out.")}
                                                    : QStringList())
            << count;
    }
}

TEST(XYGraphXml, KindIsRegistered)
{
    RegisterProblemObjectKinds();
    RegisterGraphObjectKinds();
    TQVKProblem p;
    p.LoadFromStream(R"(<qvk><objects><xygraph name="g"/></objects></qvk>)");
    // The cast gives null both when no object of that name is found and when it is of another
    // type, so one check covers both.
    EXPECT_NE(dynamic_cast<TQVKXYGraph *>(p.FindObject(QStringLiteral("g"))), nullptr);
}

// Pre-drawn objects past the cap are left out, with one warning; up to the
// cap nothing is said.
TEST(XYGraphXml, PreDrawnObjectsPastTheCapAreLeftOutWithOneWarning)
{
    RegisterProblemObjectKinds();
    RegisterGraphObjectKinds();
    for (int count : {1000, 1007}) {
        QString objects;
        // The objects fill rows of 20: number 999, the last one kept, is at x = 19, y = 49, while
        // number 1006, the last of the longer input, is at x = 6. The x of 19 checked below thus
        // shows that the surplus was cut from the end.
        for (int i = 0; i < count; ++i)
            objects += QStringLiteral(R"(<object type="point"><point x="%1" y="%2"/></object>)").arg(i % 20).arg(i / 20);
        TQVKProblem p;
        p.LoadFromStream(
            QStringLiteral("<qvk><objects><xygraph name=\"g\"><drawobjects>%1</drawobjects></xygraph></objects></qvk>")
                .arg(objects)
                .toUtf8());
        auto *g = dynamic_cast<TQVKXYGraph *>(p.FindObject(QStringLiteral("g")));
        ASSERT_NE(g, nullptr) << count;
        ASSERT_EQ(g->DrawObjects.size(), 1000u) << count;
        EXPECT_EQ(g->DrawObjects.back()->GetPoint(0)->X, QLatin1String("19")) << count;
        const QStringList said = p.LoadMessages ? p.LoadMessages->filter(QStringLiteral("keeps at most")) : QStringList();
        // Seven objects are left out in the longer input, yet exactly one message is expected, not
        // one for each.
        EXPECT_EQ(said, count > 1000 ? QStringList{QStringLiteral(
                                           "[Warning] Graph g keeps at most 1000 pre-drawn objects; the rest is left out.")}
                                     : QStringList())
            << count;
    }
}
