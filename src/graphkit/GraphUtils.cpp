/*
 * Draws styled lines, ellipses, marker symbols, arrow heads and text by turning each request into
 * calls on Bitmap32, the fixed-point polygon and ellipse fillers, or the text renderer. Points
 * arrive mostly in fixed point, with the pixel in the upper 16 bits, and become doubles where a
 * line call needs them. DrawStyledPolyline is the main junction: it sends solid lines of some
 * width to the band filler, other styles to DrawStippledPolyline, and draws thin solid lines
 * itself. Stipple and pen position live in the bitmap, so what one call leaves there is what the
 * next one finds.
 */
#include "graphkit/GraphUtils.h"

#include "utils/CheckedInt.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace graphkit_detail;

void SetLineStylePattern(Bitmap32 &Bitmap, TKVGRLineStyle Style, Color32 Color)
{
    // An ordinal outside the table is pulled to its nearest end, so a style read as 7 draws as
    // grDashDot and the index stays inside LineStylePatterns.
    const int index = std::clamp(int(Style), int(grSolid), int(grDashDot));
    const char *pattern = LineStylePatterns[index];
    std::vector<Color32> colors;
    colors.reserve(std::strlen(pattern));
    // A gap is a colour with alpha 0, not a missing entry, so the stipple keeps one entry per
    // pixel step: "1100" gives two coloured entries and two transparent ones.
    for (const char *c = pattern; *c; ++c)
        colors.push_back(*c == '1' ? Color : 0x00FFFFFFu);
    Bitmap.setStipple(colors);
}

void DrawGraphSymbol(Bitmap32 &Bitmap, TKVGRShape Shape, Fixed X, Fixed Y, Color32 LineColor, Color32 FillColor,
                     bool Filled, int Size)
{
    if (Shape == grNone)
        return;
    const int s = checkedFixed(Size);
    const Fixed L = checkedSub(X, s), T = checkedSub(Y, s), R = checkedAdd(X, s), B = checkedAdd(Y, s);
    // The fill goes down first and the outline over it, so the edge keeps the line colour even
    // where the two overlap.
    const auto polygon = [&](std::initializer_list<TFixedPoint> Pts) {
        const std::span<const TFixedPoint> pts(Pts.begin(), Pts.size());
        if (Filled)
            DrawFixedPoly(Bitmap, pts, FillColor, 15, true, pfAlternate);
        DrawFixedPoly(Bitmap, pts, LineColor, 3, true, pfAlternate);
    };
    const auto line = [&](Fixed X1, Fixed Y1, Fixed X2, Fixed Y2) {
        Bitmap.lineAA(fixedToReal(X1), fixedToReal(Y1), fixedToReal(X2), fixedToReal(Y2), LineColor, false);
    };
    switch (Shape) {
    case grNone:
        break;
    case grCircle: {
        const TFixedRect box{L, T, R, B};
        if (Filled)
            DrawEllipse(Bitmap, box, FillColor, 15);
        // A disc filled in the line colour gets no outline, since a second antialiased pass in the
        // same colour would only thicken its soft edge.
        if (!(Filled && FillColor == LineColor))
            DrawEllipse(Bitmap, box, LineColor, 3);
        break;
    }
    case grSquare:
        polygon({{L, T}, {R, T}, {R, B}, {L, B}});
        break;
    case grDiamond:
        polygon({{X, T}, {L, Y}, {X, B}, {R, Y}});
        break;
    case grTriangle:
        polygon({{L, B}, {X, T}, {R, B}});
        break;
    case grCross:
        // The false passed by the line helper leaves out the end pixel, so the start is moved in
        // by one pixel to match. In a box from 0 to 8 the strokes run from (1, 1) towards (8, 8)
        // and from (1, 7) towards (8, 0).
        line(checkedAdd(L, FixedOne), checkedAdd(T, FixedOne), R, B);
        line(checkedAdd(L, FixedOne), checkedSub(B, FixedOne), R, T);
        break;
    case grPlus: {
        // Both bars are shifted half a pixel, up and to the left: with X at 10 the vertical bar
        // runs at 9.5.
        const Fixed halfPixel = FixedOne / 2;
        line(L, checkedSub(Y, halfPixel), R, checkedSub(Y, halfPixel));
        line(checkedSub(X, halfPixel), T, checkedSub(X, halfPixel), B);
        break;
    }
    }
}

// ------------------------------------------------------------------ text

namespace {

// Translates the DT_ bits into the text renderer's own flags, one by one. Bits without a
// counterpart here, such as DT_SINGLELINE and DT_NOPREFIX, are dropped without effect.
unsigned textFlags(unsigned Flags)
{
    unsigned f = TextFlag::Left;
    if (Flags & DT_CENTER)
        f |= TextFlag::Center;
    if (Flags & DT_VCENTER)
        f |= TextFlag::VCenter;
    if (Flags & DT_WORDBREAK)
        f |= TextFlag::WordBreak;
    if (Flags & DT_CALCRECT)
        f |= TextFlag::CalcRect;
    return f;
}

} // namespace

void DrawAntialiasedText(Bitmap32 &Bitmap, const RasterFont &Font, const QString &Text, int AALevel, Color32 Color,
                         QRect &Rect, unsigned Flags)
{
    drawText(Bitmap, Font, Text, std::clamp(AALevel, 0, 4), Color, Rect, textFlags(Flags));
}

void MeasureAntialiasedText(const RasterFont &Font, const QString &Text, int AALevel, QPoint &Size)
{
    const QSize s = measureText(Font, Text, std::clamp(AALevel, 0, 4));
    Size = QPoint(s.width(), s.height());
}

void MeasureWrappedText(const RasterFont &Font, const QString &Text, int AALevel, int Width, QPoint &Size)
{
    const QSize s = measureWrappedText(Font, Text, std::clamp(AALevel, 0, 4), Width);
    Size = QPoint(s.width(), s.height());
}

void NormalizeRect(QRect &Rect)
{
    // Works on the stored edges through getCoords and setCoords, not on widths, and treats each
    // axis alone: left 9 and right 3 become 3 and 9 while top and bottom stay as they are.
    int l, t, r, b;
    Rect.getCoords(&l, &t, &r, &b);
    if (l > r)
        std::swap(l, r);
    if (t > b)
        std::swap(t, b);
    Rect.setCoords(l, t, r, b);
}

// ----------------------------------------------------------------- lines

Bitmap32 &MoveToFixed(Bitmap32 &Bitmap, Fixed X, Fixed Y)
{
    Bitmap.moveTo(fixedToReal(X), fixedToReal(Y));
    return Bitmap;
}

void LineToIfMoved(Bitmap32 &Bitmap, Fixed X, Fixed Y)
{
    // Both positions are floored to whole pixels before the distance is taken, so what counts is a
    // change of pixel. On one row, 3.2 to 3.9 draws nothing, while 3.9 to 4.1 counts as a step of
    // 1 and is drawn.
    const QPointF pen = Bitmap.penPos();
    const double dx = double(X >> 16) - std::floor(pen.x());
    const double dy = double(Y >> 16) - std::floor(pen.y());
    if (std::trunc(std::sqrt(dx * dx + dy * dy)) == 0)
        return;
    Bitmap.lineToAAStippled(fixedToReal(X), fixedToReal(Y));
}

void DrawArrowHead(Bitmap32 &Bitmap, TFixedPoint From, TFixedPoint Tip, Color32 Color, int Size)
{
    const double fx = fixedToReal(From.X), fy = fixedToReal(From.Y);
    const double tx = fixedToReal(Tip.X), ty = fixedToReal(Tip.Y);
    double len;
    if (From.Y == Tip.Y)
        len = std::fabs(fx - tx);
    else if (From.X == Tip.X)
        len = std::fabs(fy - ty);
    else
        len = std::hypot(fx - tx, fy - ty);
    // With From equal to Tip the direction stays (0, 0), which avoids a division by zero and lets
    // all three corners fall together on Tip.
    double ux = 0, uy = 0;
    if (std::fabs(len) > 1e-12) {
        ux = (tx - fx) / len;
        uy = (fy - ty) / len; // y up
    }
    // (bx, by) is the middle of the base, and the corners lie a third of Size to each side of it.
    // From (0, 0) to a tip at (30, 0) with Size 9, the base is at x = 21 and the corners are (21,
    // -3) and (21, 3). Since uy points up, its sign is turned for pixel rows.
    const double bx = tx - Size * ux, by = ty + Size * uy;
    const double w = Size / 3.0;
    const TFixedPoint pts[] = {Tip,
                               {realToFixed(bx - w * uy), realToFixed(by - w * ux)},
                               {realToFixed(bx + w * uy), realToFixed(by + w * ux)}};
    DrawFixedPoly(Bitmap, pts, Color, 5, true, pfAlternate);
}

void DrawStippledPolyline(Bitmap32 &Bitmap, std::span<const TFixedPoint> Points, Color32 Color,
                          TKVGRLineStyle Style, float Width)
{
    SetLineStylePattern(Bitmap, Style, Color);
    const std::size_t n = Points.size();
    if (n == 2) {
        // A lone segment is widened by two parallel copies.
        const double x1 = fixedToReal(Points[0].X), y1 = fixedToReal(Points[0].Y);
        const double x2 = fixedToReal(Points[1].X), y2 = fixedToReal(Points[1].Y);
        const double dist = std::hypot(x2 - x1, y2 - y1);
        double ux = 0, uy = 0;
        if (dist > 1e-12) {
            ux = (x2 - x1) / dist;
            uy = (y2 - y1) / dist;
        }
        // The copies are shifted by half of Width along the segment's normal: a horizontal segment
        // of Width 4 is drawn at y, y - 2 and y + 2.
        const double h = Width / 2.0;
        const double ox = h * uy, oy = -h * ux;
        for (const double k : {0.0, 1.0, -1.0}) {
            // The pattern restarts for each copy, so dashes and gaps line up across the width
            // instead of running on from the previous copy.
            Bitmap.resetStipple();
            Bitmap.lineAAStippled(x1 + k * ox, y1 + k * oy, x2 + k * ox, y2 + k * oy, true);
        }
    } else if (n > 2) {
        // Here the stipple counter is not reset between segments, so the dashes run on round the
        // corners. The last segment is drawn by itself because it alone includes its end pixel.
        // Width has no effect on three or more points.
        MoveToFixed(Bitmap, Points[0].X, Points[0].Y);
        for (std::size_t i = 1; i + 1 < n; ++i)
            Bitmap.lineToAAStippled(fixedToReal(Points[i].X), fixedToReal(Points[i].Y));
        Bitmap.lineAAStippled(fixedToReal(Points[n - 2].X), fixedToReal(Points[n - 2].Y),
                              fixedToReal(Points[n - 1].X), fixedToReal(Points[n - 1].Y), true);
    }
    Bitmap.setStipple({Color});
}

void ThinPolyline(std::span<const TFixedPoint> Points, TArrayOfFixedPoint &Result)
{
    Result.clear();
    const std::size_t n = Points.size();
    // The pixel column, rounded down (an arithmetic shift floors).
    const auto column = [](TFixedPoint P) { return P.X >> 16; };
    std::size_t i = 0;
    while (i < n) {
        const Fixed col = column(Points[i]);
        std::size_t end = i + 1, lo = i, hi = i;
        for (; end < n && column(Points[end]) == col; ++end) {
            if (Points[end].Y < Points[lo].Y)
                lo = end;
            if (Points[end].Y > Points[hi].Y)
                hi = end;
        }
        if (end - i <= 4) {
            Result.insert(Result.end(), Points.begin() + std::ptrdiff_t(i), Points.begin() + std::ptrdiff_t(end));
        } else {
            // These indices are already in path order, so equal ones are neighbours and the test
            // against last drops them. For y values 5, 9, 2, 4, 7, 6 the points kept are 5, 9, 2
            // and 6. Starting last at n, which no point has, lets the first one through.
            const std::size_t keep[4] = {i, std::min(lo, hi), std::max(lo, hi), end - 1};
            std::size_t last = n;
            for (const std::size_t k : keep)
                if (k != last) {
                    Result.push_back(Points[k]);
                    last = k;
                }
        }
        i = end;
    }
}

void DrawStyledPolyline(Bitmap32 &Bitmap, std::span<const TFixedPoint> Points, Color32 Color,
                        TKVGRLineStyle Style, float Width)
{
    if (Style == grSolid && std::fabs(Width) > 0.0001f) {
        // A run of many points in one pixel column strokes as its extremes
        // do; without this a huge data plot would take minutes to fill.
        if (Points.size() > 4) {
            // The buffer keeps its storage between calls on a thread. Points may refer to it from
            // here on, so nothing before the band is drawn may thin another polyline into it.
            thread_local TArrayOfFixedPoint thinned;
            ThinPolyline(Points, thinned);
            if (thinned.size() < Points.size())
                Points = thinned;
        }
        TG32Pen pen;
        pen.Color = Color;
        pen.Width = realToFixed(Width);
        pen.EdgeSharpness = 0;
        TG32Brush brush = DefaultG32Brush;
        brush.Clear = true;
        DrawThickPolygon(Bitmap, Points, false, pen, brush, true, pfAlternate);
        return;
    }
    const std::size_t n = Points.size();
    if (n < 2)
        return;
    if (Style != grSolid) {
        DrawStippledPolyline(Bitmap, Points, Color, Style, Width);
        return;
    }
    // Every segment in Color (not in whatever pen colour the bitmap had);
    // inner ends are left out so that no corner pixel is drawn twice.
    MoveToFixed(Bitmap, Points[0].X, Points[0].Y);
    for (std::size_t i = 1; i + 1 < n; ++i) {
        const QPointF pen = Bitmap.penPos();
        const double x = fixedToReal(Points[i].X), y = fixedToReal(Points[i].Y);
        Bitmap.lineAA(pen.x(), pen.y(), x, y, Color, false);
        Bitmap.moveTo(x, y);
    }
    // The final segment includes its end pixel, which the loop leaves out at the inner corners.
    // With two points the loop does not run and this call draws the whole line.
    Bitmap.lineAA(fixedToReal(Points[n - 2].X), fixedToReal(Points[n - 2].Y), fixedToReal(Points[n - 1].X),
                  fixedToReal(Points[n - 1].Y), Color, true);
}

void DrawStyledEllipse(Bitmap32 &Bitmap, const TFixedRect &Rect, Color32 Color, TKVGRLineStyle Style, float Width)
{
    if (std::fabs(Width) <= 0.0001f || Style != grSolid) {
        DrawEllipse(Bitmap, Rect, Color, 3);
        return;
    }
    TG32Pen pen;
    pen.Color = Color;
    pen.Width = realToFixed(Width);
    pen.EdgeSharpness = 0;
    TG32Brush brush = DefaultG32Brush;
    brush.Clear = true;
    DrawThickEllipse(Bitmap, Rect, pen, brush, true);
}

void DrawRegionMarker(Bitmap32 &Bitmap, int X, int Y, Color32 LineColor, bool Filled, Color32 FillColor)
{
    const auto pt = [&](int DX, int DY) -> TFixedPoint {
        return {checkedFixed(checkedAdd(X, DX)), checkedFixed(checkedAdd(Y, DY))};
    };
    // Offsets are whole pixels with y growing downwards: for a marker at (100, 50) the tile's
    // corners are (106, 50), (101, 55), (95, 51) and (99, 44).
    const TFixedPoint tile[] = {pt(6, 0), pt(1, 5), pt(-5, 1), pt(-1, -6)};
    if (Filled)
        DrawFixedPoly(Bitmap, tile, FillColor, 15, true, pfAlternate);
    DrawFixedPoly(Bitmap, tile, LineColor, 3, true, pfAlternate);
    const TFixedPoint a = pt(2, -1), b = pt(2, -9);
    Bitmap.lineAA(fixedToReal(a.X), fixedToReal(a.Y), fixedToReal(b.X), fixedToReal(b.Y), LineColor, true);
    const TFixedPoint flag[] = {pt(2, -2), pt(7, -1), pt(9, 1), pt(10, 5), pt(8, 5), pt(7, 1), pt(4, -1)};
    DrawFixedPoly(Bitmap, flag, LineColor, 15, true, pfAlternate);
}

double PointToSegmentDistance(int X, int Y, bool AsLine, double X1, double Y1, double X2, double Y2)
{
    const double x = X, y = Y;
    // Ends closer than about a thousandth of a pixel count as one point, even with AsLine, because
    // the division by the length below would have no usable direction.
    const double l2 = (X1 - X2) * (X1 - X2) + (Y1 - Y2) * (Y1 - Y2);
    const auto ends = [&] { return std::min(std::hypot(x - X1, y - Y1), std::hypot(x - X2, y - Y2)); };
    if (l2 <= 1e-6)
        return ends();
    // u is the foot of the perpendicular as a fraction of the segment. For (0, 0)-(10, 0), the
    // point (5, 3) has u = 0.5 and distance 3. The point (13, 4) has u = 1.3, so its distance is
    // 5, to the nearer end, or 4 with AsLine.
    const double u = ((x - X1) * (X2 - X1) + (y - Y1) * (Y2 - Y1)) / l2;
    if ((u >= 0 && u <= 1) || AsLine)
        return std::fabs((Y1 - y) * (X2 - X1) - (X1 - x) * (Y2 - Y1)) / std::sqrt(l2);
    return ends();
}
