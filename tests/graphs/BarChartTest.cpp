// The bar chart: its element read and written, the axes and category
// labels, the size it asks for, bar rectangles and their pixels, the legend
// and the log lines of failing settings.

#include "ChartTestProblem.h"

#include "graphkit/KVGraphColor.h"
#include "graphs/ChartWidget.h"
#include "graphs/KVBarChart.h"
#include "graphs/QVKBarChart.h"
#include "support/BitmapProbe.h"

#include <QImage>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

#include <gtest/gtest.h>

namespace {

QString Chart3(const QString &Attrs, const QString &Axis = QStringLiteral("<axis min=\"0\" max=\"100\" tickspacing=\"10\"/>"))
{
    return QStringLiteral("<BarChart name=\"c\" ") + Attrs + QStringLiteral(">") + Axis +
           QStringLiteral("<bar value=\"30\" color=\"clRed\" text=\"Rent\"/>"
                          "<bar value=\"60\" color=\"clBlue\" text=\"Wages\"/>"
                          "<bar value=\"90\" color=\"clGreen\" text=\"Power\"/></BarChart>");
}

// N red bars valued 1 to 9 and again, every tenth blue, lettered. With
// LegendEvery a legend shows every LegendEvery-th bar ("day" and its
// number); the others are hidden from it.
QString ManyBars(int N, int LegendEvery = 0)
{
    QString xml = QStringLiteral("<BarChart name=\"c\" useletters=\"1\"%1><axis min=\"0\" max=\"10\" "
                                 "tickspacing=\"1\"/>")
                      .arg(LegendEvery ? QStringLiteral(" legend=\"1\"") : QString());
    for (int i = 0; i < N; ++i)
        xml += QStringLiteral("<bar value=\"%1\" color=\"%2\" text=\"day %3\"%4/>")
                   .arg(1 + i % 9)
                   .arg(i % 10 == 9 ? QStringLiteral("clBlue") : QStringLiteral("clRed"))
                   .arg(i + 1)
                   .arg(LegendEvery && i % LegendEvery ? QStringLiteral(" hidelegend=\"1\"") : QString());
    return xml + QStringLiteral("</BarChart>");
}

// Whether every pixel of Area (pixels of Whole) is the same in Part, which
// holds Area alone.
::testing::AssertionResult SamePixels(const Bitmap32 &Whole, const Bitmap32 &Part, const QRect &Area)
{
    if (Part.width() != Area.width() || Part.height() != Area.height())
        return ::testing::AssertionFailure() << "area bitmap is " << Part.width() << "x" << Part.height();
    for (int y = 0; y < Area.height(); ++y)
        for (int x = 0; x < Area.width(); ++x)
            if (Part.pixel(x, y) != Whole.pixel(Area.x() + x, Area.y() + y))
                return ::testing::AssertionFailure() << "differs at " << Area.x() + x << "," << Area.y() + y;
    return ::testing::AssertionSuccess();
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
    // A point inside bar I just off the category axis (bars 25 pixels
    // apart, in the coordinates of the whole chart).
    QPoint BarBase(int I) const
    {
        const TKVRect &p = Chart.PlotRect;
        return Chart.Orientation() == barVertical ? QPoint(p.Left + 25 * I + 12, p.Bottom - 3)
                                                  : QPoint(p.Left + 3, p.Top + 25 * I + 12);
    }
    // The length of the run of colour C through P, across the bars (along
    // X for vertical bars).
    static int RunThrough(const Bitmap32 &B, QPoint P, bool AlongX, Color32 C)
    {
        const QPoint step = AlongX ? QPoint(1, 0) : QPoint(0, 1);
        if (!B.rect().contains(P) || B.pixel(P.x(), P.y()) != C)
            return 0;
        int n = 1;
        for (QPoint q = P + step; B.rect().contains(q) && B.pixel(q.x(), q.y()) == C; q += step)
            ++n;
        for (QPoint q = P - step; B.rect().contains(q) && B.pixel(q.x(), q.y()) == C; q -= step)
            ++n;
        return n;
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

// A legend with letters leaves room for the widest tag: past "Z" the tags
// grow to "AA:" and "AD:", and each row's text starts after its tag's ink
// with a gap, never over it.
TEST_F(BarChart, LegendTagsPastZLeaveRoomForTheirText)
{
    ASSERT_TRUE(Load(ManyBars(30, 1)));
    const TKVBarLegend &l = Chart.Legend();
    ASSERT_GT(l.TagWidth, l.BoxSize) << "two-letter tags are wider than the box";
    EXPECT_GE(l.Width, l.TagWidth + l.MaxTextWidth + 5);
    const Bitmap32 &b = Chart.Buffer();
    const Color32 paper = Color32Of(Chart.PlotColor());
    const int x = Chart.PlotRect.Left + l.LabelSpacing() + 2;
    const int textLeft = x + l.TagWidth + 5;
    const int top = Chart.Height() - l.Height;
    const auto inkIn = [&](int Row, int From, int To) {
        const int y0 = top + l.LabelSpacing() + Row * (l.RowHeight + l.LabelSpacing());
        for (int y = y0; y < y0 + l.RowHeight; ++y)
            for (int c = From; c < To; ++c)
                if (b.pixel(c, y) != paper)
                    return true;
        return false;
    };
    for (int row : {0, 25, 26, 29}) { // "A:", "Z:", "AA:", "AD:"
        SCOPED_TRACE(row);
        EXPECT_TRUE(inkIn(row, x, x + l.TagWidth)) << "the tag";
        EXPECT_FALSE(inkIn(row, x + l.TagWidth + 1, textLeft)) << "the gap before the text";
        EXPECT_TRUE(inkIn(row, textLeft, textLeft + l.MaxTextWidth)) << "the text";
    }
    Bitmap32 legend(l.Width, l.Height);
    b.drawTo(legend, legend.rect(), QRect(Chart.PlotRect.Left, top, l.Width, l.Height), Bitmap32::Resample::Nearest);
    writeEnlargedPng(legend, "charts", "bars-legend-past-z");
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
    // Hostile sizes: the bar run keeps the size it asks for (3 bars of
    // 100,000 pixels and their gaps), the value axis of 100,000 x 1000
    // pixels is cut to the longest side a chart may have, and nothing of
    // the picture's size is allocated.
    ASSERT_TRUE(Load(Chart3(QStringLiteral("barwidth=\"100000\" barheight=\"100000\""))));
    EXPECT_GT(Chart.Width(), 375000);
    EXPECT_LT(Chart.Width(), 375000 + 200);
    EXPECT_EQ(Chart.Height(), TKVBarChart::MaxControlSide);
    EXPECT_TRUE(Chart.Buffer().isEmpty());
    // A legend of 1,000 rows (the most bars a chart keeps) under a plot of
    // 1,000 bars: the chart is as long as both ask for.
    QString many = QStringLiteral("<BarChart name=\"c\" legend=\"1\" useletters=\"1\">");
    for (int i = 0; i < 2000; ++i)
        many += QStringLiteral("<bar value=\"%1\" text=\"bar %1\"/>").arg(i % 7 - 3);
    ASSERT_TRUE(Load(many + QStringLiteral("</BarChart>")));
    EXPECT_EQ(Chart.BarCount(), 1000);
    EXPECT_GT(Chart.Width(), 25000);
    EXPECT_GT(Chart.Height(), 80 + 1000 * Chart.Legend().RowHeight);
}

// Many bars keep the size their count asks for, however long: 300 bars of
// 20 pixels with 5-pixel gaps make a 7,500-pixel plot, 1,000 bars one of
// 25,000 pixels, vertical or horizontal, and the last bar is as wide as
// the first and painted in its colour (far past the 10,000 pixels the
// axes reach from the picture's corner).
TEST_F(BarChart, ManyBarsAreLaidOutAtTheirFullSize)
{
    struct Case
    {
        int Bars;
        const char *Orientation;
    } cases[] = {{300, "vertical"}, {1000, "vertical"}, {1000, "horizontal"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.Bars) + " " + c.Orientation);
        QString xml = QStringLiteral("<BarChart name=\"c\" orientation=\"%1\"><axis min=\"0\" max=\"10\" "
                                     "tickspacing=\"1\"/>")
                          .arg(QLatin1String(c.Orientation));
        for (int i = 0; i < c.Bars; ++i)
            xml += QStringLiteral("<bar value=\"%1\" color=\"clRed\"/>").arg(1 + i % 9);
        ASSERT_TRUE(Load(xml + QStringLiteral("</BarChart>")));
        const bool vertical = Chart.Orientation() == barVertical;
        const int run = c.Bars * 25;
        EXPECT_EQ(vertical ? Chart.PlotRect.Width() : Chart.PlotRect.Height(), run);
        EXPECT_EQ(vertical ? Chart.PlotRect.Height() : Chart.PlotRect.Width(), 80);
        ASSERT_EQ(Chart.Buffer().width(), Chart.Width());
        ASSERT_EQ(Chart.Buffer().height(), Chart.Height());
        // 20 pixels and the frame's, as rounding falls.
        const QRect first = Chart.GetBar(0)->BarRect();
        EXPECT_NEAR(vertical ? first.width() : first.height(), 21, 1);
        // Every bar's inside, probed just off the axis where all of them
        // are coloured: 20 pixels less the frame's two, as rounding of
        // the edges falls, the first and the last alike.
        for (int i : {0, c.Bars / 2, c.Bars - 1}) {
            SCOPED_TRACE(i);
            EXPECT_NEAR(RunThrough(Chart.Buffer(), BarBase(i), vertical, Color32Of(clRed)), 19, 1);
        }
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

// Any area of a long chart paints exactly what the whole picture holds
// there, wherever its corner lies: across the 10,000 pixels the axes reach
// from a corner, across the seams of the buffer's own areas, at the far
// end; the legend and the category letters included.
TEST_F(BarChart, AreasPaintWhatTheWholePictureHolds)
{
    ASSERT_TRUE(Load(ManyBars(600, 60)));
    ASSERT_GT(Chart.Width(), 15000);
    ASSERT_EQ(Chart.LegendCount(), 10);
    ASSERT_FALSE(Chart.Buffer().isEmpty());
    const int w = Chart.Width(), h = Chart.Height();
    const QRect areas[] = {
        {0, 0, 300, h},                                           // the start
        {9990, 0, 40, h},                                         // across 10,000
        {TKVCustomGraph::AreaSide - 7, 5, 20, h - 10},            // odd, across a seam of the buffer's areas
        {w - 500, 0, 500, h},                                     // the far end
        {12000, Chart.PlotRect.Bottom - 10, 700, h - Chart.PlotRect.Bottom + 10}, // legend rows and letters
    };
    std::vector<QRect> painted;
    Chart.OnPaintArea = [&](const QRect &A) { painted.push_back(A); };
    Bitmap32 area;
    for (const QRect &a : areas) {
        SCOPED_TRACE(a.x());
        painted.clear();
        const QRect got = Chart.PaintArea(area, a);
        // Grown to start on even pixels, and no more.
        EXPECT_EQ(got, QRect(QPoint(a.left() & ~1, a.top() & ~1), a.bottomRight()));
        EXPECT_EQ(painted, std::vector<QRect>{got});
        EXPECT_TRUE(SamePixels(Chart.Buffer(), area, got));
    }
    // The layout is the whole chart's again afterwards.
    EXPECT_EQ(Chart.PaintOrigin(), QPoint());
    EXPECT_EQ(Chart.GetAxis()->StartPixel(), Chart.PlotRect.Bottom);
    EXPECT_EQ(Chart.GetCategoryAxis()->StartPixel(), Chart.PlotRect.Left);
    writeEnlargedPng(area, "charts", "bars-far-end-area");
}

// The far bars of a 1,000-bar chart painted by themselves: as wide as the
// first ones (19 pixels inside their frame, as rounding falls), in their
// own colours, every tenth blue.
TEST_F(BarChart, FarBarsArePaintedAtFullWidth)
{
    ASSERT_TRUE(Load(ManyBars(1000)));
    const QRect a(Chart.PlotRect.Left + 25 * 980, 0, 25 * 20, Chart.Height());
    Bitmap32 area;
    const QPoint shift = -Chart.PaintArea(area, a).topLeft();
    for (int i = 980; i < 1000; ++i) {
        SCOPED_TRACE(i);
        const Color32 c = Color32Of(i % 10 == 9 ? clBlue : clRed);
        EXPECT_NEAR(RunThrough(area, BarBase(i) + shift, true, c), 19, 1);
    }
    // The last letters are under their bars.
    EXPECT_EQ(BarCategoryLetter(1000), QStringLiteral("ALL"));
}

// A chart window shows a long chart tile by tile, only where it is
// exposed: scrolled to its far end in a small view, it never paints a tile
// larger than the window's tile or outside what the view shows, never
// keeps the whole picture, and shows the far bars whole.
TEST_F(BarChart, WindowPaintsOnlyWhatItShows)
{
    auto *c = dynamic_cast<TQVKBarChart *>(P.Load(ManyBars(1000, 1)));
    ASSERT_TRUE(c);
    auto *chart = new TKVBarChart;
    QScrollArea view;
    auto *widget = new TKVChartWidget(chart);
    view.setWidget(widget);
    c->ConfigureControl(chart);
    ASSERT_EQ(widget->size(), QSize(chart->Width(), chart->Height()));
    ASSERT_GT(widget->width(), 25000);
    view.resize(640, 400);
    view.show();
    view.horizontalScrollBar()->setValue(view.horizontalScrollBar()->maximum());
    std::vector<QRect> painted;
    chart->OnPaintArea = [&](const QRect &A) { painted.push_back(A); };
    const QImage shot = view.viewport()->grab().toImage();
    const QRect shown = widget->visibleRegion().boundingRect();
    ASSERT_GT(shown.left(), 24000);
    ASSERT_FALSE(painted.empty());
    for (const QRect &r : painted) {
        EXPECT_LE(r.width(), TKVGraphWidget::WindowTileSide);
        EXPECT_LE(r.height(), TKVGraphWidget::WindowTileSide);
        EXPECT_TRUE(shown.contains(r)) << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
    }
    EXPECT_TRUE(chart->Buffer().isEmpty());
    // The last bar, 19 pixels of red inside its frame, at the view's right.
    const QPoint base = QPoint(chart->PlotRect.Left + 25 * 998 + 12, chart->PlotRect.Bottom - 3) - shown.topLeft();
    ASSERT_TRUE(shot.rect().contains(base));
    int run = 0;
    for (int x = base.x() - 15; x < base.x() + 15; ++x)
        run += shot.pixel(x, base.y()) == QColor(Qt::red).rgb() ? 1 : 0;
    EXPECT_NEAR(run, 19, 1);
    shot.save(probePngPath("charts", "window-far-end"), "PNG");
}

// Printed, a long chart paints only the part of it within the page's clip,
// and that part as the window shows it.
TEST_F(BarChart, PrintedChartPaintsOnlyWhatThePageShows)
{
    auto *c = dynamic_cast<TQVKBarChart *>(P.Load(ManyBars(1000)));
    ASSERT_TRUE(c);
    auto *chart = new TKVBarChart;
    TKVChartWidget widget(chart);
    c->ConfigureControl(chart);
    ASSERT_TRUE(widget.CanPrint());
    QImage page(600, 300, QImage::Format_ARGB32_Premultiplied);
    page.fill(Qt::white);
    std::vector<QRect> painted;
    chart->OnPaintArea = [&](const QRect &A) { painted.push_back(A); };
    {
        QPainter painter(&page);
        painter.setClipRect(QRect(0, 0, 600, 300));
        // The chart placed so that its part from x = 24,500 is on the page.
        widget.PrintTo(painter, QRect(-24500, 10, widget.width(), widget.height()));
    }
    ASSERT_FALSE(painted.empty());
    const QRect onPage(24500, 0, 600, 290);
    for (const QRect &r : painted)
        EXPECT_TRUE(onPage.contains(r)) << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
    Bitmap32 area;
    const QRect probe(24500, 0, std::min(600, chart->Width() - 24500), std::min(290, chart->Height()));
    chart->PaintArea(area, probe);
    const QImage expected = area.toImage();
    for (int y = 0; y < probe.height(); ++y)
        for (int x = 0; x < probe.width(); ++x)
            ASSERT_EQ(page.pixel(x, y + 10), expected.pixel(x, y)) << x << "," << y;
    // A chart that fits a window prints as any control does.
    TKVChartWidget small(new TKVBarChart);
    EXPECT_FALSE(small.CanPrint());
}
