// The pie chart: its element read and written, the legend texts of each
// label format, the size it asks for, and the pixels of its sectors and
// legend.

#include "ChartTestProblem.h"

#include "support/BitmapProbe.h"
#include "graphkit/KVGraphColor.h"
#include "graphkit/KVGraphWidget.h"
#include "graphs/KVPieChart.h"
#include "graphs/QVKPieChart.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <numbers>

namespace {

// A chart of two pieces "A" = First and "B" = Second with a legend element
// of LegendAttrs (no legend element when LegendAttrs is null).
QString TwoPieces(const QString &First, const QString &Second, const char *LegendAttrs,
                  const QString &ChartAttrs = QString())
{
    // ChartAttrs and LegendAttrs are pasted in as written, so they must be well-formed attributes.
    // The two values go in through one arg call on the data part alone, so a percent sign in a
    // value or in the attributes is not taken for a marker.
    QString xml = QStringLiteral("<piechart name=\"c\" ") + ChartAttrs + QStringLiteral(">");
    if (LegendAttrs)
        xml += QStringLiteral("<legend ") + QLatin1String(LegendAttrs) + QStringLiteral("/>");
    xml += QStringLiteral("<data desc=\"A\" color=\"clRed\" value=\"%1\"/>"
                          "<data desc=\"B\" color=\"clBlue\" value=\"%2\"/></piechart>")
               .arg(First, Second);
    return xml;
}

// P holds the loaded problem and Chart is a control without a window that Load fills from it.
// Chart lives through a whole test, so each further Load has to replace what the one before it
// left there.
class PieChart : public ::testing::Test
{
protected:
    ChartTestProblem P;
    TKVPieChart Chart;

    // Returns null when the text gives no pie chart. Chart then keeps its earlier contents, so
    // tests assert the result before they look at Chart.
    TQVKPieChart *Load(const QString &Xml, const QString &Objects = QString())
    {
        auto *c = dynamic_cast<TQVKPieChart *>(P.Load(Xml, Objects));
        if (c)
            c->ConfigureControl(&Chart);
        return c;
    }
    QStringList LegendTexts()
    {
        QStringList l;
        for (int i = 0; i < Chart.PieceCount(); ++i)
            l << Chart.FormatLegendText(Chart.GetPiece(i));
        return l;
    }
    Color32 At(int X, int Y)
    {
        Chart.PaintBuffer();
        return Chart.Buffer().pixel(X, Y);
    }
    // The pixel at Fraction of the radius from the centre, at Degrees
    // (counter-clockwise from the right, as the sectors turn).
    Color32 AtAngle(double Degrees, double Fraction = 0.6)
    {
        // The pie is the unit circle of the plot: value 0 maps to the centre and value 1 to the
        // rim. With r = 60, the default fraction at 45 degrees gives lround(60 * 0.6 * 0.7071) =
        // 25 pixels each way. The sine is subtracted because pixel rows grow downwards.
        Chart.PaintBuffer();
        const int cx = Chart.AxisX()->ValueToPixel(0), cy = Chart.AxisY()->ValueToPixel(0);
        const int r = Chart.AxisX()->ValueToPixel(1) - cx;
        const double a = Degrees * std::numbers::pi / 180;
        return At(cx + int(std::lround(r * Fraction * std::cos(a))), cy - int(std::lround(r * Fraction * std::sin(a))));
    }
};

// Pixels read from the buffer are Color32, so the kit's colour constants are converted once for
// comparing.
const Color32 Red = Color32Of(clRed), Blue = Color32Of(clBlue), White = Color32Of(clWhite);

} // namespace

// The labelformat words select formats by their place in the word list, so
// "fraction" shows the decimal share and "decimal" the reduced fraction.
TEST_F(PieChart, LegendTextsFollowTheFormatWordsPosition)
{
    // Most rows use 1 and 3, a total of 4, so A's share reads 25%, 0.25 or 1/4 by format. The row
    // with 2 and 6 has the same shares and shows that 2/8 is reduced.
    struct Case
    {
        const char *Legend; // null: no legend element
        QString First, Second;
        QStringList Expected;
    } cases[] = {
        {nullptr, "1", "3", {"A 25%", "B 75%"}},
        {"labelformat=\"percent\"", "1", "3", {"A 25%", "B 75%"}},
        {"labelformat=\"fraction\"", "1", "3", {"A 0.25", "B 0.75"}},
        {"labelformat=\"decimal\"", "1", "3", {"A 1/4", "B 3/4"}},
        {"labelformat=\"decimal\"", "2", "6", {"A 1/4", "B 3/4"}},
        {"labelformat=\"datavalues\"", "1.5", "3", {"A 1.5", "B 3"}},
        {"labelformat=\"lableonly\"", "1", "3", {"A", "B"}},
        {"", "1", "3", {"A 0.25", "B 0.75"}},                  // legend without labelformat
        {"labelformat=\"bogus\"", "1", "3", {"A 0.25", "B 0.75"}}, // unknown word
        {"labelformat=\"percent\" valueformat=\"##.#\"", "1", "2", {"A 33.3%", "B 66.7%"}},
        // A total of 0: shares cannot be given, data values still can.
        {"labelformat=\"percent\"", "0", "0", {"A ????", "B ????"}},
        {"labelformat=\"decimal\"", "0", "0", {"A ????", "B ????"}},
        {"labelformat=\"datavalues\"", "0", "0", {"A 0", "B 0"}},
        {"labelformat=\"percent\"", "2", "-2", {"A ????", "B ????"}},
        // A value that cannot be computed counts as 0.
        {"labelformat=\"datavalues\"", "1/0+", "4", {"A 0", "B 4"}},
        {"labelformat=\"percent\"", "nosuchname", "4", {"A 0%", "B 100%"}},
    };
    for (const Case &c : cases) {
        // A null Legend needs its own text here, since a std::string must not be built from a null
        // pointer.
        SCOPED_TRACE(std::string(c.Legend ? c.Legend : "(no legend)") + " " + c.First.toStdString() + "," +
                     c.Second.toStdString());
        ASSERT_TRUE(Load(TwoPieces(c.First, c.Second, c.Legend)));
        EXPECT_EQ(LegendTexts(), c.Expected);
    }
}

TEST_F(PieChart, NanAndEmptyTextsGiveMarksNotCrashes)
{
    // This chart is built by hand, without a problem, because the NaN is to reach the piece
    // directly instead of through an expression.
    TKVPieChart chart;
    chart.Legend().SetLabelFormat(lfPercent);
    auto *a = new TKVPiePiece(&chart);
    auto *b = new TKVPiePiece(&chart);
    a->SetPieValue(std::numeric_limits<double>::quiet_NaN());
    b->SetPieValue(1);
    EXPECT_EQ(chart.FormatLegendText(b), QStringLiteral("????")); // the NaN poisons the total
    chart.Legend().SetLabelFormat(lfFraction);
    EXPECT_EQ(chart.FormatLegendText(a), QStringLiteral("????"));
    // With the NaN gone both pieces are 1, so the total is 2 and the last check expects 1/2.
    a->SetPieValue(1);
    b->SetText(QString(10000, QLatin1Char('x')));
    chart.Resize(300, 200);
    chart.PaintBuffer(); // a legend far wider than the control draws what fits
    EXPECT_EQ(chart.FormatLegendText(a), QStringLiteral("1/2"));
}

TEST_F(PieChart, ReadingKeepsDefaultsForBadValues)
{
    // Words are read without regard to case or surrounding blanks, as "Medium" and " LARGE " show.
    // An unknown word or a number that cannot be read falls back to the default: "huge" to small,
    // "middle" to right, "abc" to 10. The format has two defaults: lfPercent without a legend
    // element, lfDecimal with one that names no format.
    struct Case
    {
        QString Xml;
        TQVKPieSize Size;
        TKVPieLegendLabelFormat Format;
        int Spacing, LabelSpacing;
        TKVPieLegendAlign Align;
        bool Visible;
    } cases[] = {
        {"<piechart name=\"c\"/>", psSmall, lfPercent, 10, 5, lpRight, true},
        {"<piechart name=\"c\" size=\"Medium\"><legend spacing=\"abc\"/></piechart>", psMedium, lfDecimal, 10, 5,
         lpRight, true},
        {"<piechart name=\"c\" size=\" LARGE \"><legend spacing=\"3\" labelspacing=\"x\" align=\"top\"/></piechart>",
         psLarge, lfDecimal, 3, 5, lpTop, true},
        {"<piechart name=\"c\" size=\"huge\"><legend visible=\"false\" align=\"middle\" labelspacing=\"7\"/>"
         "</piechart>",
         psSmall, lfDecimal, 10, 7, lpRight, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Xml.toStdString());
        TQVKPieChart *pie = Load(c.Xml);
        ASSERT_TRUE(pie);
        EXPECT_EQ(pie->Size, c.Size);
        EXPECT_EQ(pie->Legend.LabelFormat, c.Format);
        EXPECT_EQ(pie->Legend.LegendSpacing, c.Spacing);
        EXPECT_EQ(pie->Legend.LabelSpacing, c.LabelSpacing);
        EXPECT_EQ(pie->Legend.LegendAlign, c.Align);
        EXPECT_EQ(pie->Legend.Visible, c.Visible);
        // PieSize is the diameter, so it is twice the radius that belongs to the size word.
        EXPECT_EQ(Chart.PieSize(), 2 * TQVKPieChart::Radius(c.Size));
    }
}

TEST_F(PieChart, WritingOmitsDefaultsAndEveryFormatReadsBack)
{
    TQVKPieChart *pie = Load(TwoPieces("1", "3", nullptr));
    ASSERT_TRUE(pie);
    // The title, the legend's visibility and its format are written even at their defaults, while
    // size, spacings and alignment are left out. The legend element appears although the text read
    // had none.
    EXPECT_EQ(ChartTestProblem::Written(pie).toStdString(),
              std::string("<piechart title=\"\"><legend visible=\"true\" labelformat=\"percent\"/>"
                             "<data desc=\"A\" color=\"clRed\" value=\"1\"/>"
                             "<data desc=\"B\" color=\"clBlue\" value=\"3\"/></piechart>"));
    // The loop needs the format values to run without gaps from lfPercent to lfLabelOnly, since f
    // also indexes PieLabelFormatWords below.
    for (int f = lfPercent; f <= lfLabelOnly; ++f) {
        SCOPED_TRACE(f);
        // Each pass loads the chart afresh, because the end of the pass before it loaded something
        // else into P.
        pie = Load(TwoPieces("1", "3", nullptr, QStringLiteral("size=\"large\" title=\"T ~x\" outlinecolor=\"$00102030\"")));
        ASSERT_TRUE(pie);
        pie->Legend.LabelFormat = TKVPieLegendLabelFormat(f);
        pie->Legend.LegendAlign = lpBottom;
        pie->Legend.LegendSpacing = 4;
        pie->Legend.LabelSpacing = 6;
        pie->Legend.Visible = false;
        // The blanks around the format are there to be trimmed: the written attribute has to be
        // "#.##".
        pie->Legend.ValueFormat = QStringLiteral("  #.##  ");
        const QString first = ChartTestProblem::Written(pie);
        EXPECT_TRUE(first.contains(QStringLiteral("labelformat=\"") + PieLabelFormatWords[f])) << first.toStdString();
        EXPECT_TRUE(first.contains(QStringLiteral("valueformat=\"#.##\""))) << first.toStdString();
        EXPECT_TRUE(first.contains(QStringLiteral("size=\"large\""))) << first.toStdString();
        // Reading the written text and writing it again must change nothing, which also covers the
        // spacings, alignment and visibility set above.
        EXPECT_EQ(P.RoundTrip(pie).toStdString(), first.toStdString());
        auto *again = dynamic_cast<TQVKPieChart *>(P.Load(QString()));
        EXPECT_EQ(again, nullptr);
    }
}

// The control holds the pie, the legend beside it and the title.
TEST_F(PieChart, AutoSizeHoldsPieLegendAndTitle)
{
    ASSERT_TRUE(Load(TwoPieces("1", "3", "labelformat=\"percent\"", "size=\"Medium\"")));
    EXPECT_EQ(Chart.PieSize(), 120);
    const int withLegend = Chart.Width();
    // The legend stands at the right by default, so the width must cover the pie's 120, the
    // default legend spacing of 10 and the legend's measured width.
    EXPECT_GE(withLegend, 120 + 10 + Chart.Legend().Width);
    EXPECT_GE(Chart.Height(), 120);
    Chart.PaintBuffer();
    // PlotRect is read after a paint and must stay the pie's exact square, however much room the
    // legend takes.
    EXPECT_EQ(Chart.PlotRect.Width(), 120);
    EXPECT_EQ(Chart.PlotRect.Height(), 120);

    ASSERT_TRUE(Load(TwoPieces("1", "3", "visible=\"false\"", "size=\"Medium\"")));
    // Without legend and title the control is square, 130 by 130, so a hidden legend takes up no
    // width.
    EXPECT_EQ(Chart.Width(), 120 + 10);
    EXPECT_EQ(Chart.Height(), 120 + 10);

    // The legend is hidden and the pie small, so it is the long title that pushes the width past
    // 200, up to the cap at most.
    ASSERT_TRUE(Load(TwoPieces("1", "3", "visible=\"false\"",
                               QStringLiteral("title=\"") + QString(60, QLatin1Char('W')) + QStringLiteral("\""))));
    EXPECT_GT(Chart.Width(), 200);
    EXPECT_LE(Chart.Width(), TKVPieChart::MaxControlSide);

    // A legend of thousands of rows asks for no more than the cap.
    QString many = QStringLiteral("<piechart name=\"c\">");
    for (int i = 0; i < 3000; ++i)
        many += QStringLiteral("<data desc=\"piece %1\" value=\"1\"/>").arg(i);
    ASSERT_TRUE(Load(many + QStringLiteral("</piechart>")));
    EXPECT_EQ(Chart.Height(), TKVPieChart::MaxControlSide);
    Chart.PaintBuffer();
}

TEST_F(PieChart, SectorsTurnFromTheRightCounterClockwise)
{
    // A holds 1 of 4, so its sector runs from 0 to 90 degrees and B's from 90 to 360. The angles
    // lie clear of both borders, where the outline would be hit.
    ASSERT_TRUE(Load(TwoPieces("1", "3", "visible=\"false\"", "size=\"large\"")));
    EXPECT_EQ(AtAngle(45), Red);
    EXPECT_EQ(AtAngle(100), Blue);
    EXPECT_EQ(AtAngle(200), Blue);
    EXPECT_EQ(AtAngle(315), Blue);
    // At 45 degrees 1.3 radii come to about 0.92 of the radius along each axis, so the point is
    // outside the circle but still inside the square around it.
    EXPECT_EQ(AtAngle(45, 1.3), Color32Of(Chart.Color())); // outside the pie: the control's colour
    writeEnlargedPng(Chart.Buffer(), "charts", "pie-sectors");
}

TEST_F(PieChart, DegenerateTotalsDrawWholeCircles)
{
    struct Case
    {
        QString First, Second;
        const char *Extra;
        Color32 Inside;
    } cases[] = {
        {"0", "0", "", White},                 // total 0: one white circle
        {"-1", "-3", "", White},               // negative total too
        {"5", "0", "", Red},                   // both visible: a full red sector
        {"0", "0", "<data desc=\"C\" color=\"clGreen\" value=\"7\"/>", Color32Of(clGreen)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.First.toStdString() + "," + c.Second.toStdString());
        QString xml = TwoPieces(c.First, c.Second, "visible=\"false\"", "size=\"large\"");
        // The extra piece goes in just before the closing tag, which makes it the last one. In the
        // row that uses it, C has 7 of 7 and fills the circle.
        xml.insert(xml.indexOf(QStringLiteral("</piechart>")), QLatin1String(c.Extra));
        ASSERT_TRUE(Load(xml));
        // One angle in each quarter shows that the whole circle has a single colour.
        for (double a : {10.0, 100.0, 190.0, 280.0})
            EXPECT_EQ(AtAngle(a), c.Inside) << a;
        // The outline is black at the rim.
        int dark = 0;
        // The scan crosses the rim in steps of 0.02 radius and keeps the darkest pixel, because
        // rounding can put the line slightly off the exact radius. The low byte counts: white
        // gives 255 - 255 = 0, black gives 255.
        for (double f = 0.9; f <= 1.1; f += 0.02)
            dark = std::max(dark, 255 - int(AtAngle(30, f) & 0xFF));
        EXPECT_GT(dark, 128);
    }
}

TEST_F(PieChart, OneVisiblePieceIsAWholeCircle)
{
    TKVPieChart chart;
    chart.Resize(200, 200);
    chart.Legend().SetVisible(false);
    auto *a = new TKVPiePiece(&chart);
    auto *b = new TKVPiePiece(&chart);
    a->SetPieValue(1);
    a->SetColor(clRed);
    b->SetPieValue(3);
    b->SetVisible(false);
    EXPECT_EQ(chart.VisibleCount(), 1);
    // The hidden piece's 3 is left out of the total. If it counted, a would get only a quarter of
    // the circle.
    EXPECT_EQ(chart.Total(), 1);
    // The hidden piece still answers with an index, here 1, after the one visible piece before it.
    EXPECT_EQ(b->VisibleIndex(), 1);
    chart.PaintBuffer();
    const int cx = chart.AxisX()->ValueToPixel(0), cy = chart.AxisY()->ValueToPixel(0);
    const int r = chart.AxisX()->ValueToPixel(1) - cx;
    // Half a radius right, left, down and up of the centre. Only the first entry names std::pair,
    // and the others take their type from it.
    for (auto [dx, dy] : {std::pair{r / 2, 0}, {-r / 2, 0}, {0, r / 2}, {0, -r / 2}})
        EXPECT_EQ(chart.Buffer().pixel(cx + dx, cy + dy), Red) << dx << "," << dy;
}

TEST_F(PieChart, LegendBoxesShowPieceColoursOnTheirSide)
{
    for (const char *align : {"right", "left", "top", "bottom"}) {
        SCOPED_TRACE(align);
        // The temporary byte array lives until the whole expression ends, so the pointer from
        // constData stays valid while TwoPieces copies the text.
        ASSERT_TRUE(Load(TwoPieces("1", "3", (QStringLiteral("align=\"") + align + "\"").toLatin1().constData(),
                                   "size=\"medium\" title=\"Costs\"")));
        Chart.PaintBuffer();
        const TKVRect &p = Chart.PlotRect;
        const TKVPieLegend &l = Chart.Legend();
        // The legend's corner is worked out from the pie's square as painted. At the sides it
        // starts level with the pie's top; above and below it is centred on the pie. The paint has
        // to come first, as PlotRect and the legend's measures are read here.
        int left = 0, top = 0;
        switch (l.LegendAlign()) {
        case lpLeft: left = p.Left - l.LegendSpacing() - l.Width; top = p.Top; break;
        case lpRight: left = p.Right + l.LegendSpacing(); top = p.Top; break;
        case lpTop: left = (p.Left + p.Right - l.Width) / 2; top = p.Top - l.Height - l.LegendSpacing(); break;
        case lpBottom: left = (p.Left + p.Right - l.Width) / 2; top = p.Bottom + l.LegendSpacing(); break;
        }
        // The legend must lie within the control before pixels are read at places computed from
        // it.
        ASSERT_GE(left, 0);
        ASSERT_GE(top, 0);
        ASSERT_LE(left + l.Width, Chart.Width());
        ASSERT_LE(top + l.Height, Chart.Height());
        // This is the middle of the first piece's colour box. The second row's box lies one text
        // height and one label spacing lower.
        const int x = left + l.LabelSpacing() + 2 + l.BoxSize / 2;
        const int y0 = top + l.LabelSpacing() + 2 + l.BoxSize / 2;
        EXPECT_EQ(Chart.Buffer().pixel(x, y0), Red);
        EXPECT_EQ(Chart.Buffer().pixel(x, y0 + l.MaxTextHeight + l.LabelSpacing()), Blue);
        writeEnlargedPng(Chart.Buffer(), "charts", (std::string("pie-legend-") + align).c_str());
    }
}

// The control a problem places is a disabled white graph window that takes
// the size its chart asks for through the host.
TEST_F(PieChart, ControlWindowTakesTheChartsSize)
{
    // P is used directly here, so the fixture's own Chart stays out of this test and the checks
    // below concern the graph inside the widget.
    auto *pie = dynamic_cast<TQVKPieChart *>(P.Load(TwoPieces("1", "3", nullptr, "size=\"large\"")));
    ASSERT_TRUE(pie);
    // The control is made without a parent, so the test owns it. As a local it is destroyed before
    // the fixture's problem.
    std::unique_ptr<QObject> control(pie->MakeControl(nullptr, QString(), QString()));
    auto *widget = qobject_cast<TKVGraphWidget *>(control.get());
    ASSERT_TRUE(widget);
    EXPECT_FALSE(widget->isEnabled());
    int baseline = 0;
    pie->UpdateControl(nullptr, widget, baseline);
    auto *chart = qobject_cast<TKVPieChart *>(widget->Graph());
    ASSERT_TRUE(chart);
    EXPECT_EQ(chart->Color(), clWhite);
    int w = 0, h = 0;
    // CanAutoSize gives the size the chart wants, and both the widget and the chart inside it must
    // already have it after UpdateControl.
    chart->CanAutoSize(w, h);
    EXPECT_EQ(widget->size(), QSize(w, h));
    EXPECT_EQ(QSize(chart->Width(), chart->Height()), QSize(w, h));
    EXPECT_EQ(chart->PieceCount(), 2);
    pie->UpdateControl(nullptr, widget, baseline); // filled again, not added to
    EXPECT_EQ(chart->PieceCount(), 2);
}
