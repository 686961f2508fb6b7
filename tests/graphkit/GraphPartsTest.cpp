// Graph parts: label placement in each location unit, formula labels (and
// the "!ERROR" they show when the formula does not parse), axis value
// labels, hit tests, shapes, and the setters' change rules.

#include "GraphFrameSupport.h"

#include "equation/EqDocument.h"

#include <cmath>

namespace {

// The default 400 x 300 frame: plot (70, 20)-(330, 280), 13 pixels a unit,
// the origin at (200, 150). Fake text: "Ab" is 17 x 13 at level 2.
struct LabelFixture
{
    std::unique_ptr<TKVXYGraph> g = fakeGraph();
    TKVGraphLabel *label = new TKVGraphLabel(g.get());
    LabelFixture()
    {
        label->SetText(QStringLiteral("Ab"));
        g->PaintBuffer();
    }
};

} // namespace

TEST(GraphLabel, PlacementInEachLocationUnit)
{
    struct Case
    {
        const char *name;
        TKVGraphLocationUnits units;
        double x, y;
        TKVGRShape symbol;
        TAlignment h;
        TKVVAlignment v;
        QRect text;
    };
    using U = TKVGraphLocationUnits;
    const Case cases[] = {
        // Anchor (226, 98); the gap is the symbol's size 3 plus the margin 2.
        {"plot coordinates, right of and below the marker", U::PlotCoords, 2, 4, grCircle, taLeftJustify, taTop,
         QRect(231, 103, 17, 13)},
        {"plot coordinates, left of and above", U::PlotCoords, 2, 4, grCircle, taRightJustify, taBottom,
         QRect(204, 80, 17, 13)},
        {"plot coordinates, centred", U::PlotCoords, 2, 4, grNone, taCenter, taMiddle, QRect(218, 92, 17, 13)},
        // Anchor (200, 150): half the width from the left, half the height
        // from the bottom; no symbol, so the gap is the margin alone.
        {"percent of the control", U::GraphPercent, 50, 50, grNone, taRightJustify, taBottom,
         QRect(181, 135, 17, 13)},
        // Anchor (239, 150) on the X axis line; below the tick (5) and the
        // margin (2), no horizontal gap.
        {"on the X axis", U::XAxis, 3, 99, grNone, taCenter, taTop, QRect(231, 157, 17, 13)},
        {"on the X axis with a symbol", U::XAxis, 3, 99, grSquare, taLeftJustify, taTop, QRect(239, 155, 17, 13)},
        // Anchor (200, 189) on the Y axis line; right of the tick and margin.
        {"on the Y axis", U::YAxis, 99, -3, grNone, taLeftJustify, taMiddle, QRect(207, 183, 17, 13)},
        {"on the Y axis, left", U::YAxis, 99, -3, grNone, taRightJustify, taTop, QRect(176, 189, 17, 13)},
    };
    for (const Case &c : cases) {
        LabelFixture f;
        f.label->SetLocationUnits(c.units);
        f.label->SetLocationX(c.x);
        f.label->SetLocationY(c.y);
        f.label->SetSymbol(c.symbol);
        f.label->SetHAlignment(c.h);
        f.label->SetVAlignment(c.v);
        f.g->PaintBuffer();
        EXPECT_EQ(f.label->TextRect(), c.text) << c.name;
        // The text is drawn there: the fake glyph boxes ("Ab": two 7 x 10
        // boxes) lie inside the rectangle.
        const QRect t = c.text;
        EXPECT_EQ(inkIn(f.g->Buffer(), t.left(), t.top(), t.left() + 7, t.top() + 10), 70) << c.name;
    }
}

TEST(GraphLabel, TickMarksOnTheAxes)
{
    struct Case
    {
        TKVGraphLocationUnits units;
        TAlignment h;
        TKVVAlignment v;
        QPoint end;       // the tick's last pixel
        QPoint beyond;    // one past it
    };
    using U = TKVGraphLocationUnits;
    const Case cases[] = {
        {U::XAxis, taCenter, taTop, QPoint(239, 155), QPoint(239, 156)},
        {U::XAxis, taCenter, taBottom, QPoint(239, 145), QPoint(239, 144)},
        {U::YAxis, taLeftJustify, taMiddle, QPoint(205, 189), QPoint(206, 189)},
        {U::YAxis, taRightJustify, taMiddle, QPoint(195, 189), QPoint(194, 189)},
    };
    for (const Case &c : cases) {
        LabelFixture f;
        f.label->SetText(QString());
        f.label->SetSymbol(grNone);
        f.label->SetSymbolColor(clRed);
        f.label->SetLocationUnits(c.units);
        f.label->SetLocationX(3);
        f.label->SetLocationY(-3);
        f.label->SetHAlignment(c.h);
        f.label->SetVAlignment(c.v);
        f.g->PaintBuffer();
        EXPECT_EQ(f.g->Buffer().pixel(c.end.x(), c.end.y()), 0xFFFF0000u) << c.end.x() << "," << c.end.y();
        EXPECT_EQ(f.g->Buffer().pixel(c.beyond.x(), c.beyond.y()), 0xFFFFFFFFu);
    }
}

TEST(GraphLabel, FormulaLaidOutByTheEquationModel)
{
    LabelFixture f;
    f.label->SetFormula(true);
    f.label->SetText(QStringLiteral("x+1"));
    f.label->SetSymbol(grNone);
    f.label->SetLocationX(2);
    f.label->SetLocationY(4);
    TKVEqDocument doc;
    doc.Measurer = &fakeEqMeasurer();
    doc.SetFont(f.label->Font());
    doc.SetText(QStringLiteral("x+1"));
    EXPECT_EQ(f.label->TextRect(), QRect(228, 100, doc.GetWidth(), doc.GetHeight()));
    f.g->PaintBuffer();
    const QRect r = f.label->TextRect();
    EXPECT_GT(inkIn(f.g->Buffer(), r.left(), r.top(), r.right() + 1, r.bottom() + 1), 10);
}

TEST(GraphLabel, FormulaThatDoesNotParseShowsError)
{
    const QString bad = QStringLiteral("@DIV{a;");
    {
        TKVEqDocument doc;
        doc.Measurer = &fakeEqMeasurer();
        ASSERT_ANY_THROW(doc.SetText(bad));
    }
    LabelFixture f;
    f.label->SetFormula(true);
    f.label->SetText(bad);
    f.label->SetSymbol(grNone);
    f.label->SetLocationX(2);
    f.label->SetLocationY(4);
    // "!ERROR" in the fake font: 6 characters, 49 x 13, at the formula's place.
    EXPECT_EQ(f.label->TextRect(), QRect(228, 100, 49, 13));
    EXPECT_NO_THROW(f.g->PaintBuffer());
    EXPECT_EQ(inkIn(f.g->Buffer(), 228, 100, 228 + 47, 110), 6 * 7 * 10);
}

TEST(GraphLabel, AxisValueLabelsAreFormattedLikeTicks)
{
    LabelFixture f;
    QList<double> formatted;
    f.g->OnFormatNumber = [&](TKVCustomGraph *, double V, const QString &) {
        formatted << V;
        return QStringLiteral("v");
    };
    f.label->SetText(QString());
    f.label->SetLocationX(2.5);
    f.label->SetLocationY(-3);
    f.label->SetLabelXAxis(true);
    f.label->SetLabelYAxis(true);
    f.label->SetLabelY(QStringLiteral("given"));
    f.label->SetSymbolColor(clRed);
    f.g->PaintBuffer();
    EXPECT_TRUE(formatted.contains(2.5));
    EXPECT_FALSE(formatted.contains(-3)); // LabelY is given
    // "v" (9 x 13) just above the X axis, 3 right of x = 2.5 (pixel 232.5,
    // rounded to the even 232): its glyph box is columns 235..241, rows
    // 134..143.
    const Bitmap32 &b = f.g->Buffer();
    EXPECT_EQ(b.pixel(235, 134), 0xFFFF0000u);
    EXPECT_EQ(b.pixel(241, 143), 0xFFFF0000u);
    EXPECT_NE(b.pixel(242, 143), 0xFFFF0000u);
    // "given" right of the Y axis line and above y = -3 (row 189):
    // top 189 - 13 - 3 = 173, left 200 + 3.
    EXPECT_EQ(b.pixel(203, 173), 0xFFFF0000u);
}

TEST(GraphLabel, AxisValueLabelMovesLeftAtThePlotEdge)
{
    LabelFixture f;
    f.label->SetText(QString());
    f.label->SetLocationX(9.5); // pixel 323.5, 324 rounded: "9.5" (25 wide) would pass 330
    f.label->SetLabelXAxis(true);
    f.label->SetSymbolColor(clRed);
    f.label->SetSymbol(grNone);
    f.g->PaintBuffer();
    // Left edge 324 - 25 - 3 = 296.
    EXPECT_EQ(f.g->Buffer().pixel(296, 134), 0xFFFF0000u);
    EXPECT_NE(f.g->Buffer().pixel(295, 134), 0xFFFF0000u);
    EXPECT_NE(f.g->Buffer().pixel(327, 134), 0xFFFF0000u);
}

TEST(GraphLabel, HitRadiusIsTheSymbolSize)
{
    LabelFixture f;
    f.label->SetLocationX(2);
    f.label->SetLocationY(4); // (226, 98)
    f.label->SetSymbol(grNone);
    f.label->SetSymbolSize(4);
    EXPECT_TRUE(f.label->HitTest(230, 94));
    EXPECT_FALSE(f.label->HitTest(231, 98));
    f.label->SetLocationUnits(TKVGraphLocationUnits::GraphPercent);
    f.label->SetLocationX(25);
    f.label->SetLocationY(10); // (100, 270)
    EXPECT_TRUE(f.label->HitTest(100, 270));
    f.label->SetVisible(false);
    EXPECT_FALSE(f.label->HitTest(100, 270));
    TKVGraphLabel loose;
    EXPECT_FALSE(loose.HitTest(0, 0));
}

TEST(GraphLabel, NaNLocationsCompareEqual)
{
    LabelFixture f;
    const double nan = std::nan("");
    f.label->SetLocationX(nan);
    EXPECT_TRUE(f.g->Stale);
    f.g->PaintBuffer();
    f.label->SetLocationX(nan);
    EXPECT_FALSE(f.g->Stale);
    f.label->SetLocationX(1);
    EXPECT_TRUE(f.g->Stale);
    // A label at no number paints without harm, in every unit.
    f.label->SetLocationY(nan);
    for (auto u : {TKVGraphLocationUnits::PlotCoords, TKVGraphLocationUnits::GraphPercent,
                   TKVGraphLocationUnits::XAxis, TKVGraphLocationUnits::YAxis}) {
        f.label->SetLocationX(nan);
        f.label->SetLocationUnits(u);
        f.label->SetLabelXAxis(true);
        EXPECT_NO_THROW(f.g->PaintBuffer());
        EXPECT_FALSE(f.label->HitTest(-50, -50));
    }
}

TEST(GraphLabel, OnTopLabelsPaintLast)
{
    auto g = fakeGraph();
    auto make = [&](TColor C) {
        auto *l = new TKVGraphLabel(g.get());
        l->SetText(QStringLiteral("M"));
        l->SetSymbol(grNone);
        TKVEqFont font = l->Font();
        font.Color = QColor(C & 0xFF, (C >> 8) & 0xFF, (C >> 16) & 0xFF);
        l->SetFont(font);
        return l;
    };
    make(clRed)->SetOnTop(true);
    make(clBlue);
    g->PaintBuffer();
    const QRect r = g->GetLabel(0)->TextRect();
    EXPECT_EQ(g->Buffer().pixel(r.left() + 2, r.top() + 2), 0xFFFF0000u);
}

TEST(GraphShape, FillOutlineAndDistance)
{
    auto g = fakeGraph();
    auto *s = new TKVGraphShape(g.get());
    for (const TKVGraphPt &p : {MakeGraphPt(0, 0), MakeGraphPt(4, 0), MakeGraphPt(4, 4), MakeGraphPt(0, 4)})
        s->AddPoint(p);
    s->SetFilled(true);
    s->SetFillColor(0xFF00FF00u);
    g->PaintBuffer();
    // The square (200, 98)-(252, 150): filled inside, nothing outside.
    EXPECT_EQ(g->Buffer().pixel(230, 120), 0xFF00FF00u);
    EXPECT_EQ(g->Buffer().pixel(260, 120), 0xFFFFFFFFu);
    EXPECT_EQ(s->DistanceTo(230, 120), 0);
    EXPECT_EQ(s->DistanceTo(260, 120), -1);

    s->SetFilled(false);
    s->SetOutlined(true);
    s->SetLineColor(0xFFFF0000u);
    g->PaintBuffer();
    EXPECT_EQ(g->Buffer().pixel(230, 120), 0xFFFFFFFFu);
    EXPECT_NE(g->Buffer().pixel(252, 120), 0xFFFFFFFFu);
    // A shape is never a region boundary.
    auto *r = new TKVGraphRegion(g.get());
    r->SetLocationX(8);
    r->SetLocationY(8);
    g->PaintBuffer();
    EXPECT_EQ(g->Buffer().pixel(230, 120), 0xFFFF0000u);
}

TEST(GraphParts, ChangesReachTheGraphOnlyWhenTheValueDiffers)
{
    auto g = fakeGraph();
    auto *r = new TKVGraphRegion(g.get());
    g->PaintBuffer();
    r->SetColor(255);
    r->SetMarkerCOlor(0x7F000000u);
    EXPECT_FALSE(g->Stale);
    r->SetDrawMarker(true);
    EXPECT_TRUE(g->Stale);
    g->PaintBuffer();
    r->SetUseAltYAxis(true);
    EXPECT_TRUE(g->Stale);
    EXPECT_EQ(r->GetYAxis(), g->AltAxisY());
    // A part on no graph changes quietly.
    TKVGraphRegion loose;
    loose.SetColor(1);
    EXPECT_EQ(loose.GetGraph(), nullptr);
}
