// The bar chart: its element read and written, the axes and category
// labels, the size it asks for, bar rectangles and their pixels, the legend
// and the log lines of failing settings.

#include "ChartTestProblem.h"

#include "graphkit/KVGraphColor.h"
#include "graphs/KVBarChart.h"
#include "graphs/QVKBarChart.h"
#include "support/BitmapProbe.h"

#include <gtest/gtest.h>

namespace {

QString Chart3(const QString &Attrs, const QString &Axis = QStringLiteral("<axis min=\"0\" max=\"100\" tickspacing=\"10\"/>"))
{
    return QStringLiteral("<BarChart name=\"c\" ") + Attrs + QStringLiteral(">") + Axis +
           QStringLiteral("<bar value=\"30\" color=\"clRed\" text=\"Rent\"/>"
                          "<bar value=\"60\" color=\"clBlue\" text=\"Wages\"/>"
                          "<bar value=\"90\" color=\"clGreen\" text=\"Power\"/></BarChart>");
}

class BarChart : public ::testing::Test
{
protected:
    ChartTestProblem P;
    TKVBarChart Chart;

    TQVKBarChart *Load(const QString &Xml, const QString &Objects = QString())
    {
        auto *c = dynamic_cast<TQVKBarChart *>(P.Load(Xml, Objects));
        if (c)
            c->ConfigureControl(&Chart);
        Chart.PaintBuffer();
        return c;
    }
    QStringList CategoryLabels()
    {
        TKVGraphAxis *a = Chart.GetCategoryAxis();
        a->ClearTickList();
        a->BuildTickList();
        QStringList l;
        for (int i = 0; i < a->TickList()->Count(); ++i)
            l << a->TickList()->Items(i).LabelText;
        return l;
    }
    Color32 Centre(int Bar)
    {
        const QRect r = Chart.GetBar(Bar)->BarRect();
        return Chart.Buffer().pixel(r.center().x(), r.center().y());
    }
};

} // namespace

// A new chart: 20-pixel bars 5 pixels apart, an 80-pixel value axis from 0
// to 100 by 5, grid and legend on.
TEST_F(BarChart, NewChartHasItsConstructorSettings)
{
    TQVKBarChart fresh(nullptr);
    for (const char *v : {"10", "50"}) {
        auto bar = std::make_unique<TQVKBarPiece>(&fresh);
        bar->Value = QLatin1String(v);
        bar->Color = clRed;
        fresh.Bars.push_back(std::move(bar));
    }
    fresh.ConfigureControl(&Chart);
    Chart.PaintBuffer();
    EXPECT_TRUE(Chart.ShowGrid());
    EXPECT_TRUE(Chart.Legend().Visible());
    EXPECT_EQ(Chart.GetAxis(), Chart.AxisY());
    EXPECT_EQ(Chart.GetAxis()->Minimum(), 0);
    EXPECT_EQ(Chart.GetAxis()->Maximum(), 100);
    EXPECT_EQ(Chart.GetAxis()->TickSpacing(), 5);
    EXPECT_EQ(Chart.PlotRect.Height(), 80);
    EXPECT_EQ(Chart.PlotRect.Width(), 2 * 20 + 10);
    const QRect a = Chart.GetBar(0)->BarRect(), b = Chart.GetBar(1)->BarRect();
    EXPECT_EQ(a.width() - 1, 20);
    EXPECT_NEAR(b.left() - a.left(), 20 + 5, 1); // a bar and its gap, up to rounding of the edges
    EXPECT_EQ(a.bottom(), Chart.PlotRect.Bottom);
    EXPECT_EQ(b.top(), Chart.GetAxis()->ValueToPixel(50));
}

TEST_F(BarChart, AbsentFlagsReadAsOffAndWrittenOnlyWhenOn)
{
    TQVKBarChart *c = Load(Chart3(QString()));
    ASSERT_TRUE(c);
    EXPECT_FALSE(Chart.ShowGrid());
    EXPECT_FALSE(Chart.Legend().Visible());
    EXPECT_EQ(ChartTestProblem::Written(c).toStdString(),
              "<BarChart title=\"\"><axis title=\"\" min=\"0\" max=\"100\" tickspacing=\"10\"/>"
              "<bar linecolor=\"clBlack\" color=\"clRed\" value=\"30\" text=\"Rent\"/>"
              "<bar linecolor=\"clBlack\" color=\"clBlue\" value=\"60\" text=\"Wages\"/>"
              "<bar linecolor=\"clBlack\" color=\"clGreen\" value=\"90\" text=\"Power\"/></BarChart>");

    c = Load(QStringLiteral(
        "<barchart name=\"c\" grid=\"1\" legend=\"yes\" useletters=\"1\" zerobar=\"1\" orientation=\"HORIZONTAL\" "
        "barwidth=\"12\" barheight=\"300\" bargap=\"40\" title=\"Sales ~x\">"
        "<AXIS labelspacing=\"3\" title=\"$\" titlevertical=\"1\" min=\"-10\" max=\"x\" tickspacing=\"2\"/>"
        "<bar hide=\"1\" value=\"1\" hidelegend=\"1\" linecolor=\"$00102030\"/>"
        "<Label hide=\"1\" x=\"1\" y=\"2\" symbols=\"diamond\" fillsymbol=\"1\" symbolcolor=\"clRed\" "
        "symbolbg=\"clBlue\" text=\"t\" labelcolor=\"clGreen\" valign=\"middle\" halign=\"center\" units=\"Graph\" "
        "size=\"5\" formula=\"1\" intfuncs=\"1\"/><label x=\"a\" y=\"b\"/><other/></barchart>"),
        QStringLiteral("<var name=\"x\" value=\"50\"/>"));
    ASSERT_TRUE(c);
    EXPECT_EQ(c->ElementName, QStringLiteral("BarChart"));
    const QString written = ChartTestProblem::Written(c);
    EXPECT_EQ(written.toStdString(),
              "<BarChart grid=\"1\" legend=\"1\" useletters=\"1\" zerobar=\"1\" title=\"Sales ~x\" barwidth=\"12\" "
              "barheight=\"300\" bargap=\"40\" orientation=\"horizontal\">"
              "<axis labelspacing=\"3\" title=\"$\" titlevertical=\"1\" min=\"-10\" max=\"x\" tickspacing=\"2\"/>"
              "<bar hide=\"1\" linecolor=\"$00102030\" color=\"clBlack\" value=\"1\" text=\"\" hidelegend=\"1\"/>"
              "<label hide=\"1\" x=\"1\" y=\"2\" symbols=\"Diamond\" fillsymbol=\"1\" symbolcolor=\"clRed\" "
              "symbolbg=\"clBlue\" text=\"t\" labelcolor=\"clGreen\" valign=\"Middle\" halign=\"Center\" "
              "units=\"graph\" size=\"5\" formula=\"1\" intfuncs=\"1\"/>"
              "<label x=\"a\" y=\"b\"/></BarChart>");
    EXPECT_EQ(P.RoundTrip(c).toStdString(), written.toStdString());
}

// Category labels show only when the legend does not name the bars.
TEST_F(BarChart, CategoryLabelsDependOnLegendAndLetters)
{
    struct Case
    {
        const char *Attrs;
        QStringList Labels;
    } cases[] = {
        {"legend=\"1\"", {}},
        {"", {"Rent", "Wages", "Power"}},
        {"legend=\"1\" useletters=\"1\"", {"A", "B", "C"}},
        {"useletters=\"1\"", {"A", "B", "C"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Attrs);
        ASSERT_TRUE(Load(Chart3(QLatin1String(c.Attrs))));
        EXPECT_EQ(CategoryLabels(), c.Labels);
    }
    EXPECT_EQ(BarCategoryLetter(26), QStringLiteral("Z"));
    EXPECT_EQ(BarCategoryLetter(27), QStringLiteral("AA"));
    EXPECT_EQ(BarCategoryLetter(703), QStringLiteral("AAA"));
}

TEST_F(BarChart, HorizontalBarsRunDownFromTheTop)
{
    ASSERT_TRUE(Load(Chart3(QStringLiteral("orientation=\"horizontal\" useletters=\"1\""))));
    EXPECT_EQ(Chart.GetAxis(), Chart.AxisX());
    EXPECT_EQ(Chart.GetAxis()->Maximum(), 100);
    const QRect a = Chart.GetBar(0)->BarRect(), b = Chart.GetBar(1)->BarRect(), c = Chart.GetBar(2)->BarRect();
    EXPECT_LT(a.bottom(), b.top());
    EXPECT_LT(b.bottom(), c.top());
    EXPECT_EQ(a.left(), Chart.PlotRect.Left);
    EXPECT_LT(a.width(), b.width());
    EXPECT_EQ(a.height() - 1, 20);
    EXPECT_EQ(Chart.PlotRect.Width(), 80);
    EXPECT_EQ(Centre(0), Color32Of(clRed));
    EXPECT_EQ(Centre(2), Color32Of(clGreen));
    // The category axis line is drawn again over the bars' left edges.
    EXPECT_EQ(Chart.Buffer().pixel(a.left(), a.center().y()), Color32Of(Chart.GetCategoryAxis()->Color()));
    writeEnlargedPng(Chart.Buffer(), "charts", "bars-horizontal");
}

TEST_F(BarChart, BarsStartAtTheAxisMinimumUnlessZeroBar)
{
    const QString axis = QStringLiteral("<axis min=\"-10\" max=\"10\" tickspacing=\"5\"/>");
    const QString bars = QStringLiteral("<bar value=\"-5\" color=\"clRed\"/><bar value=\"5\" color=\"clBlue\"/>");
    struct Case
    {
        const char *Attrs;
        double From;
    } cases[] = {{"", -10}, {"zerobar=\"1\"", 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Attrs);
        ASSERT_TRUE(Load(QStringLiteral("<BarChart name=\"c\" %1>").arg(QLatin1String(c.Attrs)) + axis + bars +
                         QStringLiteral("</BarChart>")));
        TKVGraphAxis *v = Chart.GetAxis();
        const QRect neg = Chart.GetBar(0)->BarRect(), pos = Chart.GetBar(1)->BarRect();
        // A negative bar hangs from 0 with ZeroBar, else grows from -10.
        EXPECT_EQ(neg.top(), std::min(v->ValueToPixel(c.From), v->ValueToPixel(-5)));
        EXPECT_EQ(neg.bottom(), std::max(v->ValueToPixel(c.From), v->ValueToPixel(-5)));
        EXPECT_EQ(pos.top(), v->ValueToPixel(5));
        EXPECT_EQ(pos.bottom(), v->ValueToPixel(c.From));
        EXPECT_EQ(Centre(0), Color32Of(clRed));
        EXPECT_EQ(Centre(1), Color32Of(clBlue));
    }
    writeEnlargedPng(Chart.Buffer(), "charts", "bars-zerobar");
}

TEST_F(BarChart, HiddenFromLegendKeepsItsLetter)
{
    ASSERT_TRUE(Load(QStringLiteral(
        "<BarChart name=\"c\" legend=\"1\" useletters=\"1\"><axis min=\"0\" max=\"10\" tickspacing=\"1\"/>"
        "<bar value=\"3\" color=\"clRed\" text=\"Rent\"/><bar value=\"4\" color=\"clBlue\" hidelegend=\"1\"/>"
        "<bar value=\"5\" color=\"clGreen\" text=\"Power\"/><bar hide=\"1\" value=\"9\"/></BarChart>")));
    EXPECT_EQ(Chart.BarCount(), 3); // the hidden bar is not made at all
    EXPECT_EQ(Chart.LegendCount(), 2);
    EXPECT_EQ(CategoryLabels(), (QStringList{"A", "B", "C"}));
    EXPECT_EQ(Centre(1), Color32Of(clBlue));
    const TKVBarLegend &l = Chart.Legend();
    EXPECT_EQ(l.Height, l.LabelSpacing() + 2 * l.RowHeight + 2 * l.LabelSpacing());
    EXPECT_GE(Chart.Height() - l.Height, Chart.PlotRect.Bottom); // the legend strip lies below the plot
    writeEnlargedPng(Chart.Buffer(), "charts", "bars-letters-legend");
}

TEST_F(BarChart, LegendRowsShowBarColours)
{
    ASSERT_TRUE(Load(Chart3(QStringLiteral("legend=\"1\" grid=\"1\" title=\"Expenses\""))));
    const TKVBarLegend &l = Chart.Legend();
    const int top = Chart.Height() - l.Height;
    const int x = Chart.PlotRect.Left + l.LabelSpacing() + 2 + l.BoxSize / 2;
    for (int row = 0; row < 3; ++row) {
        const int y = top + l.LabelSpacing() + row * (l.RowHeight + l.LabelSpacing()) + 2 + l.BoxSize / 2;
        EXPECT_EQ(Chart.Buffer().pixel(x, y), Color32Of(Chart.GetBar(row)->Color())) << row;
    }
    EXPECT_GE(Chart.Width(), l.Width);
    writeEnlargedPng(Chart.Buffer(), "charts", "bars-vertical");
}

TEST_F(BarChart, SizeFollowsBarWidthAndHeight)
{
    struct Case
    {
        const char *Attrs;
        int PlotW, PlotH;
    } cases[] = {
        {"", 3 * 20 + 15, 80},
        {"barheight=\"200\"", 75, 40},
        {"barwidth=\"10\" bargap=\"100\"", 60, 40},
        {"barheight=\"-50\"", 75, 1},        // no value axis length left
        {"barwidth=\"-5\"", 1, 1},           // negative widths become 0
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Attrs);
        ASSERT_TRUE(Load(Chart3(QLatin1String(c.Attrs))));
        EXPECT_EQ(Chart.PlotRect.Width(), c.PlotW);
        EXPECT_EQ(Chart.PlotRect.Height(), c.PlotH);
    }
    // Hostile sizes are capped: long on both sides, the chart becomes the
    // square of the pixel budget.
    ASSERT_TRUE(Load(Chart3(QStringLiteral("barwidth=\"100000\" barheight=\"100000\""))));
    EXPECT_EQ(Chart.Width(), 4000);
    EXPECT_EQ(Chart.Height(), 4000);
    QString many = QStringLiteral("<BarChart name=\"c\" legend=\"1\" useletters=\"1\">");
    for (int i = 0; i < 2000; ++i)
        many += QStringLiteral("<bar value=\"%1\" text=\"bar %1\"/>").arg(i % 7 - 3);
    ASSERT_TRUE(Load(many + QStringLiteral("</BarChart>")));
    EXPECT_LE(Chart.Width(), TKVBarChart::MaxControlSide);
    EXPECT_LE(Chart.Height(), TKVBarChart::MaxControlSide);
    EXPECT_LE(qint64(Chart.Width()) * Chart.Height(), TKVBarChart::MaxControlPixels);
}

// Many bars keep the size their count asks for up to the side the axes
// can place pixels on (10,000): 300 bars of 20 pixels with 5-pixel gaps
// make a 7,500-pixel plot; 1,000 bars fill the longest side with narrower
// bars, every one of them drawn.
TEST_F(BarChart, ManyBarsAreLaidOutAtTheirFullSize)
{
    struct Case
    {
        int Bars;
        int PlotWidth; // 0: the chart is as wide as a side may be
        int BarWidth;  // 0: narrower than asked for, but a bar
    } cases[] = {{300, 7500, 21}, {1000, 0, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Bars);
        QString xml = QStringLiteral("<BarChart name=\"c\"><axis min=\"0\" max=\"10\" tickspacing=\"1\"/>");
        for (int i = 0; i < c.Bars; ++i)
            xml += QStringLiteral("<bar value=\"%1\" color=\"clRed\"/>").arg(1 + i % 9);
        ASSERT_TRUE(Load(xml + QStringLiteral("</BarChart>")));
        if (c.PlotWidth)
            EXPECT_EQ(Chart.PlotRect.Width(), c.PlotWidth);
        else
            EXPECT_EQ(Chart.Width(), TKVBarChart::MaxControlSide);
        EXPECT_EQ(Chart.PlotRect.Height(), 80);
        EXPECT_EQ(Chart.Buffer().width(), Chart.Width());
        const QRect last = Chart.GetBar(c.Bars - 1)->BarRect();
        if (c.BarWidth)
            EXPECT_NEAR(last.width(), c.BarWidth, 1) << "20 pixels and the frame's, as rounding falls";
        else
            EXPECT_GT(last.width(), 3);
        EXPECT_LT(last.right(), Chart.Width());
        EXPECT_EQ(Centre(c.Bars - 1), Color32Of(clRed));
    }
}

TEST_F(BarChart, FailingSettingsAreLoggedOrRaised)
{
    ASSERT_TRUE(Load(Chart3(QString(), QStringLiteral("<axis min=\"nosuch(\" max=\"100\" tickspacing=\"10\"/>"))));
    EXPECT_EQ(Chart.GetAxis()->Minimum(), 0);
    EXPECT_TRUE(P.LogLines().contains(QStringLiteral("Error in object c setting min"))) << P.LogLines().join('\n').toStdString();

    ASSERT_TRUE(Load(Chart3(QString()).replace(QStringLiteral("</BarChart>"),
                                               QStringLiteral("<label x=\"1+\" y=\"2\" text=\"Peak\"/>"
                                                              "<label x=\"1\" y=\"2\" text=\"Fine\"/></BarChart>"))));
    EXPECT_TRUE(P.LogLines().contains(QStringLiteral("Error creating graph label <Peak> for graph c.")))
        << P.LogLines().join('\n').toStdString();
    EXPECT_EQ(Chart.GetLabelCount(), 1);

    auto *c = dynamic_cast<TQVKBarChart *>(
        P.Load(QStringLiteral("<BarChart name=\"c\"><bar value=\"1+\"/></BarChart>")));
    ASSERT_TRUE(c);
    EXPECT_ANY_THROW(c->ConfigureControl(&Chart));
    EXPECT_TRUE(Chart.AutoSize());
}
