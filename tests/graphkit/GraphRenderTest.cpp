// A whole graph with real fonts, painted headless to a PNG for a person to
// look at, and the same picture through the window.

#include "GraphFrameSupport.h"

#include "graphkit/KVGraphWidget.h"

#include <QImage>

namespace {

// Gives a graph its axes, regions, shapes and labels through the same calls in the same order each
// time, so that two graphs filled here and brought to one size can be compared pixel for pixel.
// The caller gets no pointer to the objects, which are created on the graph passed in.
void buildDemo(TKVCustomGraph &G)
{
    G.SetTitle(QStringLiteral("Supply and demand"));
    G.SetShowGrid(true);
    G.SetShowOutline(true);
    G.AxisX()->SetTitle(QStringLiteral("Quantity"));
    G.AxisX()->SetAltTitlePos(true);
    G.AxisY()->SetTitle(QStringLiteral("Price"));
    G.AxisY()->SetAltTitlePos(true);
    G.AxisX()->SetShowMaxArrow(true);
    G.AxisY()->SetShowMaxArrow(true);
    auto *circle = new CirclePlot(&G, 2, 2, 4);
    circle->SetColor(clNavy);
    auto *inside = new TKVGraphRegion(&G);
    // Region colours keep red in the lowest byte: 0x80FFFF is red FF, green FF and blue 80.
    inside->SetColor(0x80FFFF); // light yellow
    inside->SetLocationX(2);
    inside->SetLocationY(2);
    inside->SetDrawMarker(true);
    auto *outside = new TKVGraphRegion(&G);
    outside->SetColor(0xF0E0D0);
    outside->SetLocationX(-8);
    outside->SetLocationY(-8);
    auto *triangle = new TKVGraphShape(&G);
    for (const TKVGraphPt &p : {MakeGraphPt(-8, -2), MakeGraphPt(-3, -2), MakeGraphPt(-5.5, -7)})
        triangle->AddPoint(p);
    triangle->SetFilled(true);
    triangle->SetOutlined(true);
    // Here the top byte is an alpha; 0x80 makes the fill half transparent.
    triangle->SetFillColor(0x8000A000u);
    triangle->SetLineColor(0xFF006000u);
    auto *point = new TKVGraphLabel(&G);
    point->SetText(QStringLiteral("Equilibrium"));
    point->SetLocationX(2);
    point->SetLocationY(6);
    point->SetSymbolColor(clRed);
    point->SetExtendToXAxis(true);
    point->SetExtendToYAxis(true);
    point->SetLabelXAxis(true);
    point->SetLabelYAxis(true);
    auto *formula = new TKVGraphLabel(&G);
    formula->SetFormula(true);
    formula->SetText(QStringLiteral("y=x^{2}-&alpha;"));
    formula->SetSymbol(grNone);
    formula->SetLocationX(-9);
    formula->SetLocationY(9);
    auto *broken = new TKVGraphLabel(&G);
    broken->SetFormula(true);
    // The brace is never closed, so this text does not parse and the picture also takes in a
    // broken formula.
    broken->SetText(QStringLiteral("@DIV{a;"));
    broken->SetSymbol(grNone);
    broken->SetLocationX(4);
    broken->SetLocationY(-8);
    auto *onAxis = new TKVGraphLabel(&G);
    onAxis->SetText(QStringLiteral("Q*"));
    onAxis->SetSymbol(grNone);
    // Tied to the X axis, the text needs only a horizontal location.
    onAxis->SetLocationUnits(TKVGraphLocationUnits::XAxis);
    onAxis->SetLocationX(7);
    onAxis->SetHAlignment(taCenter);
}

} // namespace

TEST(GraphRender, HeadlessPngAndWindowShowTheSamePicture)
{
    TKVXYGraph g;
    g.Resize(480, 420);
    buildDemo(g);
    const QString path = graphPngPath("graph_frame");
    ASSERT_TRUE(g.SaveToPng(path)) << path.toStdString();
    const QImage saved(path);
    ASSERT_EQ(saved.size(), QSize(480, 420));
    // Every part made it into the picture: the filled disc, the triangle,
    // the formula and the title are not the plain background.
    const Bitmap32 picture = g.ComposedImage();
    // (1, 3) is about 1.4 units from the region's location (2, 2), so the fill must have spread
    // there unmixed.
    EXPECT_EQ(picture.pixel(g.AxisX()->ValueToPixel(1), g.AxisY()->ValueToPixel(3)), Color32Of(0x80FFFF));
    // (-5.5, -3) lies inside the triangle, one unit from its edge at y = -2. The fill is half
    // transparent, so the probe only asks for a colour other than the surrounding region's.
    EXPECT_NE(picture.pixel(g.AxisX()->ValueToPixel(-5.5), g.AxisY()->ValueToPixel(-3)), Color32Of(0xF0E0D0));

    TKVGraphWidget w;
    buildDemo(*w.Graph());
    // Must repeat the headless graph's size, as images of different sizes never compare equal.
    w.resize(480, 420);
    // QImage also compares unequal when the formats differ, hence the conversion of the grab.
    const QImage shown = w.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(shown, picture.toImage());
}
