// The shape kinds: what their text-format instructions store, how they
// paint (arrows, the ellipse as a polygon or axis-aligned, dashed
// outlines), their hit tests, the limits on window points, and one picture
// of a figure holding every kind painted through its control.

#include "figures/FigureControl.h"
#include "figures/FigureShapes.h"
#include "figures/QVKFigure.h"

#include "support/BitmapProbe.h"
#include "support/ScriptedPresenter.h"
#include "utils/Exceptions.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Checks the figure shapes through their visible results: instructions are imported as text, or
// elements are built by hand, and then the stored placement texts, painted pixels, window points
// and hit results are compared with values worked out by hand. Text-format y runs down and is
// scaled by 0.78125, while stored positions run up from the figure's bottom edge, so the expected
// numbers pass through both steps. Painting goes through Painted, which needs the figure's size
// set beforehand and leaves computed points in the elements for later checks. Tests that call
// Paint or HitTest directly prepare a view port and an identity matrix first.
constexpr Color32 White = 0xFFFFFFFFu;

// A figure's own painting into a bitmap of its size over opaque white.
struct Painted
{
    // The bitmap takes its size from the figure here, so Width and Height must be set before a
    // Painted is made; changing them later does not resize it.
    explicit Painted(TQVKFigure &Fig) : Bitmap(Fig.Width, Fig.Height)
    {
        Painter.SetBuffer(&Bitmap);
        // Painting also updates the elements themselves: tests read arrow points and ellipse
        // polygons from the figure after this call.
        Fig.PaintTo(Painter, ViewPort);
        Bitmap32 shown(Fig.Width, Fig.Height);
        shown.clear(White);
        // Blending lets the white show through wherever the figure left transparent pixels, so a
        // test can find ink by comparing with White.
        Bitmap.setDrawMode(Bitmap32::DrawMode::Blend);
        Bitmap.drawTo(shown, 0, 0);
        Bitmap = std::move(shown);
    }
    // Declared before Painter, which holds its address, so it is destroyed after the painter. A
    // copied Painted would have a painter still pointing into the original.
    Bitmap32 Bitmap;
    TGR32ShapePainter Painter;
    TViewPort ViewPort;
};

// With the figure 100 high, a y becomes 100 - y * 0.78125, so 0 gives 100 and 64 gives 50. The
// position is the line's first point and the length goes into the x scale. The last case runs from
// (0, 50) to (50, 100): length sqrt(5000) = 70.7107, angle 45. The second runs down from 100 to
// 50, hence -90.
TEST(FigureShapes, TextLinesStorePlacement)
{
    struct Case
    {
        const char *Line;
        const char *Length, *Rotation, *PositionX, *PositionY;
    } cases[] = {
        {"LINE, 0, 0, 100, 0, SOLID, 1", "100", "0", "0", "100"},
        {"LINE, 10, 0, 10, 64, SOLID, 1", "50", "-90", "10", "100"},
        {"LINE, 10, 64, 10, 0, SOLID, 1", "50", "90", "10", "50"},
        {"LINE, 0, 64, 50, 0, DOTTED, 2", "70.7107", "45", "0", "50"},
    };
    for (const Case &c : cases) {
        TQVKFigure fig(nullptr);
        fig.ImportText(QString::fromLatin1(c.Line));
        auto *l = dynamic_cast<TLineElement *>(fig.Children.at(0));
        ASSERT_TRUE(l);
        EXPECT_EQ(l->ScaleXText(), QString::fromLatin1(c.Length)) << c.Line;
        EXPECT_EQ(l->ScaleYText(), QStringLiteral("0")) << c.Line;
        EXPECT_EQ(l->RotationText(), QString::fromLatin1(c.Rotation)) << c.Line;
        EXPECT_EQ(l->PositionXText(), QString::fromLatin1(c.PositionX)) << c.Line;
        EXPECT_EQ(l->PositionYText(), QString::fromLatin1(c.PositionY)) << c.Line;
    }
}

TEST(FigureShapes, TextShapesStoreBoxes)
{
    TQVKFigure fig(nullptr);
    fig.ImportText(QStringLiteral("RECT, 10, 20, 50, 65, FUNFILLED\n"
                                  "ELLIPSE, 50, 64, 20, 20, FSOLID\n"
                                  "ARC, 10, 0, 30, 64, 180\n"));
    auto *r = fig.Children.at(0);
    // y2 - 1 = 64 scales to 50; y1 = 20 to 16 (15.625 to even).
    EXPECT_EQ(r->ScaleXText(), QStringLiteral("40"));
    // 50 - 16 = 34. Both edges are rounded before they are subtracted; the unrounded difference of
    // 34.375 would not tell the two orders apart by itself.
    EXPECT_EQ(r->ScaleYText(), QStringLiteral("34"));
    EXPECT_EQ(r->PositionXText(), QStringLiteral("10"));
    // The position is the lower-left corner: the bottom edge lies 50 below the top of a figure 100
    // high.
    EXPECT_EQ(r->PositionYText(), QStringLiteral("50"));
    auto *e = fig.Children.at(1);
    EXPECT_EQ(e->ScaleXText(), QStringLiteral("40"));
    EXPECT_EQ(e->ScaleYText(), QStringLiteral("31")); // 40 * 0.78125 = 31.25
    // An insertion point of 0.5 puts the position at the ellipse's centre, so the centre's y of 64
    // gives 50 directly.
    EXPECT_EQ(e->InsertionXText(), QStringLiteral("0.5"));
    EXPECT_EQ(e->PositionYText(), QStringLiteral("50"));
    auto *a = dynamic_cast<TArcElement *>(fig.Children.at(2));
    EXPECT_EQ(a->ArcAngle, 180);
    // At angle 180 the box is stored mirrored: it starts at the right edge, x = 30, and its width
    // of -20 leads back to x = 10.
    EXPECT_EQ(a->ScaleXText(), QStringLiteral("-20"));
    EXPECT_EQ(a->ScaleYText(), QStringLiteral("50"));
    EXPECT_EQ(a->PositionXText(), QStringLiteral("30"));
    EXPECT_EQ(a->PositionYText(), QStringLiteral("50"));
}

TEST(FigureShapes, VerticalPolygonImportsFlat)
{
    TQVKFigure fig(nullptr);
    // The three points share x = 40, so the box has no width to divide by when the points are
    // brought to the unit range. They must come out as 0 there, with the whole extent kept in the
    // y scale.
    fig.ImportText(QStringLiteral("POLY, 3, 40, 0, 40, 32, 40, 64, FSOLID"));
    auto *p = dynamic_cast<TPolygonElement *>(fig.Children.at(0));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->ScaleXText(), QStringLiteral("0"));
    EXPECT_EQ(p->ScaleYText(), QStringLiteral("50"));
    for (int i = 0; i < p->Points().Count(); ++i)
        EXPECT_EQ(p->Points().GetX(i), 0);
    // NAN and INF contain one of these letters, which a plain decimal number does not, so a
    // division by the zero width would show up in the stored texts.
    for (const QString &t : {p->PositionXText(), p->PositionYText(), p->InsertionXText(), p->InsertionYText()})
        EXPECT_FALSE(t.contains(QLatin1String("N")) || t.contains(QLatin1String("I"))) << t.toStdString();
    EXPECT_EQ(p->PositionXText(), QStringLiteral("40"));
    EXPECT_EQ(p->PositionYText(), QStringLiteral("50"));
    // It paints as a vertical line from window (40, 0) to (40, 50).
    Painted out(fig);
    EXPECT_NE(out.Bitmap.pixel(40, 25), White);
    EXPECT_EQ(out.Bitmap.pixel(45, 25), White);
    EXPECT_EQ(out.Bitmap.pixel(40, 75), White);
}

TEST(FigureShapes, PolygonKeepsItsShape)
{
    TQVKFigure fig(nullptr);
    // In world units the corners are (10, 100), (90, 50) and (10, 50), with the right angle at the
    // last one.
    fig.ImportText(QStringLiteral("POLY, 3, 10, 0, 90, 64, 10, 64, FSOLID"));
    auto *p = dynamic_cast<TPolygonElement *>(fig.Children.at(0));
    EXPECT_EQ(p->ScaleXText(), QStringLiteral("80"));
    EXPECT_EQ(p->ScaleYText(), QStringLiteral("50"));
    EXPECT_EQ(p->PositionXText(), QStringLiteral("10"));
    EXPECT_EQ(p->PositionYText(), QStringLiteral("50"));
    TFigureMatrix m;
    MatrixSetIdentity(m);
    TViewPort v;
    fig.SetupViewPort(v);
    // Inside the triangle near its right angle, outside across its slope.
    TFigureMatrix c = m;
    EXPECT_TRUE(p->HitTest(v, c, 15, 55));
    // A fresh copy of the identity, so that nothing the first hit test did to its matrix reaches
    // the second.
    c = m;
    // The point lies inside the bounding box, 10 to 90 by 50 to 100, but above the slope, which is
    // at y = 56.25 for x = 80. A test against the box alone would report a hit.
    EXPECT_FALSE(p->HitTest(v, c, 80, 90));
}

TEST(FigureShapes, ColourWordsDrawWhatTheyAre)
{
    struct Case
    {
        const char *Word;
        Color32 Drawn;
    } cases[] = {
        {"YELLOW", 0xFF808000u}, {"GRAY", 0xFFFFFFFFu},     {"WHITE", 0xFFC0C0C0u},
        {"LIGHTCYAN", 0xFF94ADD6u}, {"black", 0xFF000000u}, {"PUCE", 0xFFFFFFFFu},
    };
    for (const Case &c : cases) {
        TQVKFigure fig(nullptr);
        fig.AntialiasShapes = false;
        // One arg call replaces both %1 markers, so outline and fill get the same word. The
        // rectangle covers window rows 8 to 70, which puts the pixel read at (50, 50) well inside
        // the fill.
        fig.ImportText(QStringLiteral("COLOR, %1, %1\nRECT, 10, 10, 90, 90, FSOLID").arg(QLatin1String(c.Word)));
        Painted out(fig);
        EXPECT_EQ(out.Bitmap.pixel(50, 50), c.Drawn) << c.Word;
    }
}

TEST(FigureShapes, EqualRadiiEllipseIsWider)
{
    TQVKFigure fig(nullptr);
    fig.Width = fig.Height = 200;
    fig.AntialiasShapes = false;
    // Equal radii give a width of 128 and a height of 128 * 0.78125 = 100, the ratio 1.28 expected
    // below. The centre's y of 128 falls on window row 100, so row 100 and column 100 run through
    // the middle.
    fig.ImportText(QStringLiteral("COLOR, BLACK, BLACK\nELLIPSE, 100, 128, 64, 64, FSOLID"));
    Painted out(fig);
    auto extent = [&](bool Horizontal) {
        int n = 0;
        for (int i = 0; i < 200; ++i)
            n += (Horizontal ? out.Bitmap.pixel(i, 100) : out.Bitmap.pixel(100, i)) != White;
        return n;
    };
    // The counts are whole pixels, so the ratio may miss 1.28 slightly: 129 by 101 gives 1.277.
    EXPECT_NEAR(double(extent(true)) / extent(false), 1.28, 0.03) << extent(true) << " x " << extent(false);
    writeEnlargedPng(out.Bitmap, "figures", "ellipse-equal-radii");
}

TEST(FigureShapes, ArrowsAndTheirShaft)
{
    TQVKFigure fig(nullptr);
    fig.Width = 100;
    fig.Height = 40;
    auto *l = fig.AddElement(std::make_unique<TLineElement>(&fig));
    l->SetScaleX(QStringLiteral("80"));
    l->SetPositionX(10);
    l->SetPositionY(20);
    l->ArrowStyle = arBoth;
    l->Thickness = 3;
    Painted out(fig);
    // Tips at the ends, 17 long; the notch 2/3 of that back.
    EXPECT_EQ(l->HeadArrow[0], QPoint(90, 20));
    // The barbs start 17 behind the tip, 90 - 17 = 73, and lie 6 to either side of the shaft. The
    // notch is 17 * 2 / 3 = 11.33 back, which rounds to x = 79.
    EXPECT_EQ(l->HeadArrow[1], QPoint(73, 14));
    EXPECT_EQ(l->HeadArrow[2], QPoint(79, 20));
    EXPECT_EQ(l->HeadArrow[3], QPoint(73, 26));
    EXPECT_EQ(l->TailArrow[0], QPoint(10, 20));
    EXPECT_EQ(l->TailArrow[2], QPoint(21, 20));
    EXPECT_NE(out.Bitmap.pixel(50, 20), White);
    // The shaft is 3 thick around row 20 and does not reach row 16, so ink here comes from the
    // arrow head.
    EXPECT_NE(out.Bitmap.pixel(75, 16), White); // the head is filled
    // Thin default arrows are 11 long.
    l->Thickness = 1;
    l->ArrowStyle = arHead;
    // Thickness and style are plain assignments; the arrow points follow with the next paint. Now
    // the barbs are at 90 - 11 = 79 and 4 to the side.
    Painted thin(fig);
    EXPECT_EQ(l->HeadArrow[1], QPoint(79, 16));
}

TEST(FigureShapes, EllipsePolygonOrAxisAligned)
{
    struct Case
    {
        const char *Angle;
        // A slanted ellipse is approximated by a polygon, while multiples of 90 degrees keep its
        // axes parallel to the window's and need no points.
        int Points; // 0: axis-aligned
    } cases[] = {{"30", 20}, {"-30", 20}, {"90", 0}, {"0", 0}, {"180", 0}};
    std::vector<std::vector<QPoint>> polygons;
    for (const Case &c : cases) {
        TQVKFigure fig(nullptr);
        fig.Width = fig.Height = 100;
        fig.AntialiasShapes = false;
        auto *e = fig.AddElement(std::make_unique<TEllipseElement>(&fig));
        e->SetScaleX(QStringLiteral("40"));
        e->SetScaleY(QStringLiteral("20"));
        e->SetInsertionX(0.5);
        e->SetInsertionY(0.5);
        e->SetPositionX(50);
        e->SetPositionY(50);
        e->SetRotation(QString::fromLatin1(c.Angle));
        Painted out(fig);
        EXPECT_EQ(e->PointCount(), c.Points) << c.Angle;
        if (c.Points) {
            EXPECT_EQ(e->PointCapacity(), 25) << c.Angle;
            // The points are copied because the element and its buffer go away with fig at the end
            // of this pass, and the two polygons are compared after the loop.
            polygons.emplace_back(e->WindowPoints(), e->WindowPoints() + e->PointCount());
        }
        if (QLatin1String(c.Angle) == QLatin1String("90")) {
            // An outline 20 wide and 40 high about the centre.
            auto column = [&](int X) {
                // The first inked pixel sets both ends and later ones move last, so ink at 30 and
                // 70 gives (30, 70) whatever lies between. A column without ink gives (-1, -1).
                int first = -1, last = -1;
                for (int y = 0; y < 100; ++y)
                    if (out.Bitmap.pixel(X, y) != White)
                        (first < 0 ? first : last) = y, last = y;
                return std::pair(first, last);
            };
            auto row = [&](int Y) {
                int first = -1, last = -1;
                for (int x = 0; x < 100; ++x)
                    if (out.Bitmap.pixel(x, Y) != White)
                        (first < 0 ? first : last) = x, last = x;
                return std::pair(first, last);
            };
            EXPECT_NEAR(column(50).second - column(50).first, 40, 1.5);
            EXPECT_NEAR(row(50).second - row(50).first, 20, 1.5);
            writeEnlargedPng(out.Bitmap, "figures", "ellipse-90");
        } else if (c.Points) {
            writeEnlargedPng(out.Bitmap, "figures", c.Angle[0] == '-' ? "ellipse-minus-30" : "ellipse-30");
        }
    }
    // -30 is the mirror of 30 across the horizontal axis, walked the
    // other way round.
    ASSERT_EQ(polygons.size(), 2u);
    for (std::size_t i = 0; i < 20; ++i) {
        // Point 0 is its own mirror image, and point 1 pairs with point 19. The modulo brings i =
        // 0 back to index 0; without it index 20 would be read, one past the end.
        const QPoint &m = polygons[0][(20 - i) % 20];
        EXPECT_EQ(polygons[1][i].x(), m.x()) << i;
        // Heights are compared relative to the centre row 50: a point 7 below it in one polygon
        // must be 7 above it in the other.
        EXPECT_EQ(polygons[1][i].y() - 50, 50 - m.y()) << i;
    }
}

TEST(FigureShapes, PointBuffersGrowAndShrink)
{
    TEllipseElement e(nullptr);
    e.EnsurePointBuffer(20);
    EXPECT_EQ(e.PointCapacity(), 25);
    // The buffer is kept while more than half of it is in use: 13 of 25 leaves it alone, 12 of 25
    // replaces it. New buffers have a quarter to spare, 20 + 5 = 25 and 12 + 3 = 15.
    e.EnsurePointBuffer(13);
    EXPECT_EQ(e.PointCapacity(), 25);
    e.EnsurePointBuffer(12);
    EXPECT_EQ(e.PointCapacity(), 15);
    e.EnsurePointBuffer(0);
    EXPECT_EQ(e.PointCapacity(), 0);
    // The request is refused with an exception and the capacity stays as it was, at 0.
    EXPECT_THROW(e.EnsurePointBuffer(16002), ERangeError);
    EXPECT_EQ(e.PointCapacity(), 0);
}

TEST(FigureShapes, TooManyWindowPointsRaise)
{
    TQVKFigure fig(nullptr);
    auto *e = fig.AddElement(std::make_unique<TEllipseElement>(&fig));
    e->SetScaleX(QStringLiteral("10000000"));
    e->SetScaleY(QStringLiteral("3000000"));
    // The slant matters: at 0 or 90 degrees the ellipse would be drawn axis-aligned and no polygon
    // points would be asked for, however large it is.
    e->SetRotation(QStringLiteral("10"));
    TGR32ShapePainter painter;
    Bitmap32 b(10, 10);
    painter.SetBuffer(&b);
    TViewPort v;
    fig.SetupViewPort(v);
    TFigureMatrix p;
    MatrixSetIdentity(p);
    EXPECT_THROW(fig.Paint(painter, v, p), ERangeError);
    // The limit is checked before memory is taken, so the failed paint leaves no buffer behind.
    EXPECT_EQ(e->PointCapacity(), 0);

    TQVKFigure poly(nullptr);
    auto *pg = poly.AddElement(std::make_unique<TPolygonElement>(&poly));
    TDoublePtList many;
    // The loop includes MaxWindowPoints itself and so adds one point too many. The coordinates
    // stay between 0 and 2, which makes the number of points the sole reason for the exception,
    // not their extent.
    for (int i = 0; i <= MaxWindowPoints; ++i)
        many.AddXY(i % 2, i % 3);
    pg->SetPoints(many);
    // Storing points does not compute window points, so the excess is reported by painting and not
    // by SetPoints.
    EXPECT_TRUE(pg->WindowPoints().empty());
    // The matrix is set again because the first Paint was left by an exception and may have
    // changed it.
    MatrixSetIdentity(p);
    EXPECT_THROW(poly.Paint(painter, v, p), ERangeError);
}

TEST(FigureShapes, HitTests)
{
    TQVKFigure fig(nullptr);
    fig.Width = fig.Height = 100;
    fig.ImportText(QStringLiteral("LINE, 10, 64, 90, 64, SOLID, 1\n"
                                  "RECT, 10, 10, 30, 30, FUNFILLED\n"
                                  "ELLIPSE, 70, 20, 10, 10, FSOLID\n"
                                  "ARC, 40, 0, 60, 25, 0\n"));
    auto *pl = fig.AddElement(std::make_unique<TPolylineElement>(&fig));
    TDoublePtList pts;
    pts.AddXY(0, 0);
    pts.AddXY(1, 1);
    pl->SetPoints(pts);
    pl->SetScaleX(QStringLiteral("20"));
    pl->SetScaleY(QStringLiteral("20"));
    pl->SetPositionX(60);
    pl->SetPositionY(20);
    TViewPort v;
    fig.SetupViewPort(v);
    // X and Y are world units, with y upwards. The reach of a thin line is sqrt(3 * 3 + 3 * 3) =
    // 4.243, hence a hit at 54.2 and a miss at 54.3. The polyline climbs at 45 degrees through
    // (70, 30), so a point 5.9 above it is 5.9 / sqrt(2) = 4.17 away and hits, while 6.1 gives
    // 4.31 and misses. The unfilled rectangle is hit in its interior as well.
    struct Case
    {
        int Element;
        double X, Y;
        bool Hit;
    } cases[] = {
        // A thin line: 3 pixels each way, the length of that extent.
        {0, 50, 50, true},   {0, 50, 54.2, true}, {0, 50, 54.3, false}, {0, 5, 50, false},
        {1, 20, 80, true},   {1, 5, 80, false},                                           // rectangle
        {2, 70, 84, true},   {2, 70, 70, false},                                          // ellipse's square
        {3, 45, 99, true},   {3, 65, 99, false},                                          // arc's square
        // The polyline's pen width 1 and 2 more, as for the line.
        {4, 70, 30, true},   {4, 70, 35.9, true}, {4, 70, 36.1, false},
    };
    for (const Case &c : cases) {
        TFigureMatrix p;
        MatrixSetIdentity(p);
        EXPECT_EQ(fig.Children.at(std::size_t(c.Element))->HitTest(v, p, c.X, c.Y), c.Hit)
            << c.Element << " at " << c.X << "," << c.Y;
    }
    std::vector<TAbstractElement *> hits;
    TFigureMatrix p;
    MatrixSetIdentity(p);
    // The point (50, 50) lies on the line and outside the other four shapes.
    fig.CollectHits(hits, v, p, 50, 50);
    EXPECT_EQ(hits.size(), 1u); // the figure, by its line
}

TEST(FigureShapes, DashedRectangleOutline)
{
    for (bool aa : {false, true}) {
        TQVKFigure fig(nullptr);
        fig.AntialiasShapes = aa;
        auto *r = fig.AddElement(std::make_unique<TRectangleElement>(&fig));
        r->SetScaleX(QStringLiteral("60"));
        r->SetScaleY(QStringLiteral("60"));
        r->SetPositionX(20);
        r->SetPositionY(20);
        r->Style = lnDashed;
        Painted out(fig);
        int ink = 0;
        // Row 20 is the top edge of the outline. The scan stays two pixels away from the corners,
        // where the vertical edges would add ink of their own.
        for (int x = 22; x < 78; ++x)
            ink += out.Bitmap.pixel(x, 20) != White;
        if (aa) {
            EXPECT_GT(ink, 20);
            // With antialiasing the gaps must show: some of the 56 pixels stay white, but enough
            // are inked to make up dashes.
            EXPECT_LT(ink, 40);
        } else {
            // Without antialiasing the dashed style has no effect here and the edge is solid over
            // the 56 pixels scanned.
            EXPECT_EQ(ink, 56);
        }
    }
}

TEST(FigureShapes, EveryKindThroughTheControl)
{
    TQVKFigure fig(nullptr);
    fig.Width = 240;
    fig.Height = 160;
    fig.ImportText(QStringLiteral("COLOR, BLUE, LIGHTCYAN\n"
                                  "RECT, 10, 10, 90, 70, FSOLID\n"
                                  "COLOR, RED, YELLOW\n"
                                  "ELLIPSE, 150, 50, 40, 25, FSOLID\n"
                                  "COLOR, GREEN, LIGHTGREEN\n"
                                  "POLY, 4, 20, 120, 80, 110, 90, 190, 30, 170, FSOLID\n"
                                  "COLOR, MAGENTA, WHITE\n"
                                  "ARC, 120, 110, 180, 190, 0\n"
                                  "COLOR, BLACK, WHITE\n"
                                  "LINE, 10, 200, 230, 200, SOLID, 2\n"));
    // The imported line is the last child only until the next AddElement, so it is fetched before
    // the polyline is added.
    auto *l = dynamic_cast<TLineElement *>(fig.Children.back());
    l->ArrowStyle = arBoth;
    auto *pl = fig.AddElement(std::make_unique<TPolylineElement>(&fig));
    TDoublePtList pts;
    // Seven points make a zigzag over the unit square, x rising from 0 to 1 while y alternates
    // between 0 and 1; the scales below stretch it to 60 by 30.
    for (int i = 0; i <= 6; ++i)
        pts.AddXY(i / 6.0, i % 2);
    pl->SetPoints(pts);
    pl->SetScaleX(QStringLiteral("60"));
    pl->SetScaleY(QStringLiteral("30"));
    pl->SetPositionX(170);
    pl->SetPositionY(20);
    pl->Style = lnDashed;
    pl->ForeColor = clNavy;
    auto *e = fig.AddElement(std::make_unique<TEllipseElement>(&fig));
    e->SetScaleX(QStringLiteral("50"));
    e->SetScaleY(QStringLiteral("20"));
    e->SetInsertionX(0.5);
    e->SetInsertionY(0.5);
    e->SetPositionX(200);
    e->SetPositionY(100);
    e->SetRotation(QStringLiteral("30"));

    TFigureControl control;
    int baseline = 0;
    // The update gives the control the figure's size and content, so it has to come before Compose
    // and grab.
    fig.UpdateControl(nullptr, &control, baseline);
    EXPECT_EQ(control.size(), QSize(240, 160));
    Bitmap32 shown;
    control.Compose(shown);
    writeEnlargedPng(shown, "figures", "every-kind");
    // The rectangle's light cyan fill and blue edge, the ellipse's dark
    // yellow, the polygon's light green, the line's black, white elsewhere.
    // (Text-format y runs down and is scaled by 0.78125.)
    EXPECT_EQ(shown.pixel(50, 30), 0xFF94ADD6u);
    // The top edge is at y = 10 * 0.78125, rounded to row 8. Antialiasing mixes the edge with its
    // surroundings, so the colour is compared with a tolerance, unlike the fills.
    EXPECT_COLOR_NEAR(shown.pixel(50, 8), 0xFF000080u, 60);
    EXPECT_EQ(shown.pixel(150, 39), 0xFF808000u);
    EXPECT_EQ(shown.pixel(50, 110), 0xFF00FF00u);
    EXPECT_COLOR_NEAR(shown.pixel(120, 156), 0xFF000000u, 40);
    EXPECT_EQ(shown.pixel(120, 140), 0xFFFFFFFFu);
    // The line ends at x = 230, so this pixel on its own row is just past the arrow tip and must
    // stay white.
    EXPECT_EQ(shown.pixel(235, 156), 0xFFFFFFFFu);

    // What the widget paints on screen is the composed picture.
    const QImage grabbed = control.grab().toImage();
    ASSERT_EQ(grabbed.size(), QSize(240, 160));
    EXPECT_EQ(grabbed.pixelColor(50, 30), QColor(148, 173, 214));
    EXPECT_EQ(grabbed.pixelColor(235, 156), QColor(Qt::white));

    // The size is the figure's: an update puts back a control resized by
    // its view.
    control.resize(10, 10);
    fig.UpdateControl(nullptr, &control, baseline);
    EXPECT_EQ(control.size(), QSize(240, 160));
    // Another object's control is left alone.
    QObject other;
    // A plain QObject has no size or picture to check; the test passes here if the call returns
    // without an exception.
    fig.UpdateControl(nullptr, &other, baseline);
}

} // namespace
