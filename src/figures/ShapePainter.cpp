/*
 * Maps world coordinates to window pixels and draws lines, arcs, ellipses, polygons, text and a
 * grid into a bitmap. TViewPort computes one scale per axis, rounds through RoundToInt and falls
 * back to zeros when a result cannot be represented. The painter keeps its own current point,
 * colours and font cache; the drawing calls do nothing until a buffer is set. Point arrays pass
 * through two scratch lists, one in fixed point for antialiased outlines and one in real numbers
 * for fills and plain lines. Filled shapes paint the back colour first and the outline over it.
 */
#include "figures/ShapePainter.h"

#include "graphkit/DoublePtList.h"
#include "graphkit/GraphUtils.h"
#include "graphkit/Misc.h"
#include "platform/paint/QtPaint.h"
#include "platform/paint/RasterFont.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

bool RoundToInt(double V, int &Result)
{
    // nearbyint rounds ties to even in the default rounding mode; a value
    // outside int would make the cast undefined, so it is refused first.
    if (!std::isfinite(V))
        return false;
    // Ties go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. The range is tested on the
    // rounded value, so 2147483647.4 is still accepted as 2147483647.
    const double r = std::nearbyint(V);
    if (r < double(std::numeric_limits<int>::min()) || r > double(std::numeric_limits<int>::max()))
        return false;
    Result = int(r);
    return true;
}

namespace {

// False when a scale is not a finite number (a zero world size): the whole
// mapping then fails, whichever scale the mode would have taken.
bool Scales(const TViewPort &V, double &SX, double &SY)
{
    // Pixels per world unit. A 200 by 100 window over a 10 by 10 world gives 20 and 10; ISOTROPIC
    // then uses 10 for both, so the whole world rectangle fits without distortion.
    SX = double(V.WindowWidth) / V.WorldWidth;
    SY = double(V.WindowHeight) / V.WorldHeight;
    if (!std::isfinite(SX) || !std::isfinite(SY))
        return false;
    if (V.Mode == ISOTROPIC)
        SX = SY = std::min(SX, SY);
    return true;
}

} // namespace

void TViewPort::WorldToWindow(QPoint &Point, double X, double Y) const
{
    double sx = 0, sy = 0;
    int px = 0, py = 0;
    // Both coordinates must succeed. px already includes the window's left edge, while py is still
    // a height counted upwards from the bottom of the window.
    if (!Scales(*this, sx, sy) || !RoundToInt((X - WorldLeft) * sx + WindowLeft, px) || !RoundToInt((Y - WorldBottom) * sy, py)) {
        Point = QPoint(0, 0);
        return;
    }
    // Turns the height into a row counted downwards. With WindowTop 0, WindowHeight 100 and py 30
    // the row is 70. The sum of three ints can leave the int range, so it is formed in long long
    // and checked before the cast.
    const long long y = (long long)WindowTop + WindowHeight - py;
    if (y < std::numeric_limits<int>::min() || y > std::numeric_limits<int>::max()) {
        Point = QPoint(0, 0);
        return;
    }
    Point = QPoint(px, int(y));
}

void TViewPort::WorldToWindowSize(QPoint &Size, double W, double H) const
{
    double sx = 0, sy = 0;
    int w = 0, h = 0;
    // The smallest int has no positive counterpart, so negating it below would overflow; it is
    // refused like any other misfit.
    if (!Scales(*this, sx, sy) || !RoundToInt(W * sx, w) || !RoundToInt(H * sy, h) || h == std::numeric_limits<int>::min()) {
        Size = QPoint(0, 0);
        return;
    }
    Size = QPoint(w, -h);
}

void TViewPort::WindowToWorldSize(QPoint Size, double &W, double &H) const
{
    // World units per pixel. A window without width or height gives an infinite or undefined
    // ratio, and both results then become zero.
    double rx = WorldWidth / double(WindowWidth);
    double ry = WorldHeight / double(WindowHeight);
    if (!std::isfinite(rx) || !std::isfinite(ry)) {
        W = H = 0;
        return;
    }
    if (Mode == ISOTROPIC)
        rx = ry = std::min(rx, ry);
    W = Size.x() * rx;
    H = -double(Size.y()) * ry;
    // A finite ratio can still overflow in the multiplication, and then neither extent is kept.
    if (!std::isfinite(W) || !std::isfinite(H))
        W = H = 0;
}

// ---------------------------------------------------------------------------

TGR32ShapePainter::TGR32ShapePainter() = default;
TGR32ShapePainter::~TGR32ShapePainter() = default;

void TGR32ShapePainter::SetFontFactory(TRasterFontFactory Factory)
{
    // Font may also point at a raster font set from outside, which must stay. The comparison has
    // to come before the clear, because afterwards the cached fonts are gone and Font would
    // dangle.
    for (const auto &made : std::as_const(m_Fonts))
        if (Font == made.get())
            Font = nullptr;
    m_Fonts.clear();
    // The shortcut in SetFont is reset too; otherwise it could compare against a font that no
    // longer exists.
    m_LastFont.reset();
    m_LastMade = nullptr;
    m_FontFactory = std::move(Factory);
}

void TGR32ShapePainter::SetFont(const TKVEqFont &F)
{
    // The shortcut holds only while Font is still what SetFont last chose. After a direct
    // assignment to Font, the same description goes through the lookup again and restores the
    // cached font.
    if (Font && Font == m_LastMade && m_LastFont == F)
        return;
    // Each property that tells two fonts apart goes into the key: Arial, size 12, bold, at 96
    // pixels per inch gives "Arial|12|1000|96". A new property of the description that affects
    // drawing must be added here, or two different fonts would share one entry.
    const QString key = QStringLiteral("%1|%2|%3%4%5%6|%7")
                            .arg(F.Name)
                            .arg(F.Size)
                            .arg(int(F.Bold))
                            .arg(int(F.Italic))
                            .arg(int(F.Underline))
                            .arg(int(F.StrikeOut))
                            .arg(F.PixelsPerInch);
    auto it = m_Fonts.find(key);
    if (it == m_Fonts.end()) {
        std::unique_ptr<RasterFont> made =
            m_FontFactory ? m_FontFactory(F) : std::make_unique<QtRasterFont>(EqQtFont(F));
        // A null result from the factory is stored as well: Font is then null, text is skipped,
        // and the factory is not asked again for that description.
        it = m_Fonts.insert(key, std::shared_ptr<RasterFont>(std::move(made)));
    }
    Font = it->get();
    m_LastFont = F;
    m_LastMade = Font;
}

void TGR32ShapePainter::PaintGrid(Bitmap32 &Target, int StageNum)
{
    if (StageNum == 0) {
        Target.clear(0xFFFFFFFFu);
        return;
    }
    if (!m_GridVisible || (GridOverlay ? StageNum != 3 : StageNum != 2))
        return;
    // A grid step below one pixel would draw forever and show nothing.
    if (GridSizeX <= 0 || GridSizeY <= 0 || Target.isEmpty())
        return;
    // Rows are counted from the bottom, so a height of 25 with a step of 10 puts them at 24, 14
    // and 4.
    const int last = Target.height() - 1;
    if (GridConnect) {
        // The alpha is forced to 70 for lines, and to 200 for dots below. It is written back into
        // GridColor, so only the colour part of a caller's value counts.
        GridColor = (GridColor & 0x00FFFFFFu) | (70u << 24);
        for (int x = 0; x < Target.width(); x += GridSizeX)
            Target.line(x, 0, x, last, GridColor, true);
        for (int y = last; y >= 0; y -= GridSizeY)
            Target.line(0, y, Target.width() - 1, y, GridColor, true);
    } else {
        GridColor = (GridColor & 0x00FFFFFFu) | (200u << 24);
        for (int x = 0; x < Target.width(); x += GridSizeX)
            for (int y = last; y >= 0; y -= GridSizeY)
                Target.blendPixel(x, y, GridColor);
    }
}

// Replaces the whole pixel value including alpha, so SetForeAlpha or SetBackAlpha must come after
// the colour, and also after SetPen or SetBrush, which end up here.
void TGR32ShapePainter::SetForeColor(TColor C) { ForeColor32 = Color32Of(C); }
void TGR32ShapePainter::SetBackColor(TColor C) { BackColor32 = Color32Of(C); }

// TColor keeps red in the lowest byte: red 0x10, green 0x20 and blue 0x30 give 0x302010. Alpha is
// dropped, so reading a colour and setting it again does not carry the transparency over.
static TColor ToTColor(Color32 C) { return TColor(redOf(C) | (greenOf(C) << 8) | (blueOf(C) << 16)); }

TColor TGR32ShapePainter::GetForeColor() const { return ToTColor(ForeColor32); }
TColor TGR32ShapePainter::GetBackColor() const { return ToTColor(BackColor32); }

static Color32 WithAlpha(Color32 C, int Alpha)
{
    // Without the clamp, bits above the low byte would be shifted out: 256 would become 0, fully
    // transparent, instead of 255.
    Alpha = std::clamp(Alpha, 0, 255);
    return (C & 0x00FFFFFFu) | (Color32(Alpha) << 24);
}

void TGR32ShapePainter::SetForeAlpha(int Alpha) { ForeColor32 = WithAlpha(ForeColor32, Alpha); }
void TGR32ShapePainter::SetBackAlpha(int Alpha) { BackColor32 = WithAlpha(BackColor32, Alpha); }

void TGR32ShapePainter::TextExtent(const QString &Text, QPoint &Size)
{
    Size = QPoint(0, 0);
    // Passes the same antialiasing value as TextOut, so that the measured size belongs to the text
    // as it is drawn.
    if (Font)
        MeasureAntialiasedText(*Font, Text, AntialiasText ? 2 : 0, Size);
}

void TGR32ShapePainter::Clear()
{
    if (m_Buffer)
        m_Buffer->clear(Color32(std::uint32_t(Color)));
}

void TGR32ShapePainter::ClearTo(TColor C)
{
    if (m_Buffer)
        m_Buffer->clear(Color32Of(C, 0));
}

void TGR32ShapePainter::TextOut(int X, int Y, const QString &Text)
{
    // Text starting beyond any bitmap is not seen; its rectangle's edges
    // would not fit an int.
    constexpr int far = 1 << 28;
    if (!m_Buffer || !Font || X < -far || X > far || Y < -far || Y > far)
        return;
    // The rectangle has no extent and only carries the top left corner that DT_LEFT and DT_TOP
    // align to. DT_NOPREFIX keeps an "&" in the text as a character.
    QRect r(X, Y, 0, 0);
    DrawAntialiasedText(*m_Buffer, *Font, Text, AntialiasText ? 2 : 0, ForeColor32, r, DT_LEFT | DT_TOP | DT_NOPREFIX);
}

void TGR32ShapePainter::MoveTo(int X, int Y)
{
    // The point is remembered even without a buffer, so a buffer set later still draws from the
    // right place.
    m_Current = QPoint(X, Y);
    if (m_Buffer)
        m_Buffer->moveTo(X, Y);
}

void TGR32ShapePainter::LineTo(int X, int Y, int Thickness)
{
    if (!m_Buffer)
        return;
    m_Buffer->setPenColor(ForeColor32);
    if (Thickness == 1) {
        // The bitmap's own position cannot be relied on, since outlines drawn in between move it;
        // the painter's current point decides where the line starts.
        m_Buffer->moveTo(m_Current.x(), m_Current.y());
        if (AntialiasShapes)
            m_Buffer->lineToAA(X, Y);
        else
            m_Buffer->lineTo(X, Y);
        m_Current = QPoint(X, Y);
        return;
    }
    TDoublePtList quad;
    // Any other thickness is drawn as a four-sided band, filled and then outlined in the fore
    // colour. m_Current is not advanced, so consecutive thick lines need a MoveTo between them.
    AddThickLineQuad(m_Current, QPoint(X, Y), Thickness, quad);
    m_Real.clear();
    for (int i = 0; i < quad.Count(); ++i)
        m_Real.emplace_back(quad.GetX(i), quad.GetY(i));
    m_Buffer->fillPolygon(m_Real, ForeColor32, Bitmap32::FillRule::EvenOdd, AntialiasShapes);
    m_Buffer->polyline(m_Real, ForeColor32, true,
                       AntialiasShapes ? Bitmap32::LineKind::SubPixel : Bitmap32::LineKind::Plain);
}

void TGR32ShapePainter::StippledLineTo(int X, int Y)
{
    if (!m_Buffer)
        return;
    m_Buffer->moveTo(m_Current.x(), m_Current.y());
    m_Buffer->lineToAAStippled(X, Y);
    // Puts the bitmap's position back to the start, in step with m_Current, which was not changed.
    m_Buffer->moveTo(m_Current.x(), m_Current.y());
}

void TGR32ShapePainter::FrameRectR(const QRect &R)
{
    if (!m_Buffer)
        return;
    // The corners may come in any order: (30, 20) to (10, 10) frames the same area as (10, 10) to
    // (30, 20).
    const int l = std::min(R.left(), R.right()), r = std::max(R.left(), R.right());
    const int t = std::min(R.top(), R.bottom()), b = std::max(R.top(), R.bottom());
    m_Buffer->frameRect(l, t, r, b, ForeColor32);
}

void TGR32ShapePainter::FillRect(int X1, int Y1, int X2, int Y2)
{
    if (m_Buffer)
        m_Buffer->fillRect(X1, Y1, X2, Y2, BackColor32);
}

void TGR32ShapePainter::FillRectR(const QRect &R)
{
    // Sorts the corners before filling, unlike FillRect, which passes them on as they come.
    const int l = std::min(R.left(), R.right()), r = std::max(R.left(), R.right());
    const int t = std::min(R.top(), R.bottom()), b = std::max(R.top(), R.bottom());
    FillRect(l, t, r, b);
}

bool TGR32ShapePainter::CornerCentre(int Left, int Top, int Right, int Bottom, double StartAngle, QPoint &Centre)
{
    if (!std::isfinite(StartAngle))
        return false;
    // Rounding down lets 90.7 count as 90. The clamp keeps the cast to int defined for huge
    // angles, and its limits -1 and 361 both end in the default case.
    switch (int(std::clamp(std::floor(StartAngle), -1.0, 361.0))) {
    case 0:
        Centre = QPoint(Left, Bottom);
        return true;
    case 90:
        Centre = QPoint(Right, Bottom);
        return true;
    case 180:
        Centre = QPoint(Right, Top);
        return true;
    case 270:
        Centre = QPoint(Left, Top);
        return true;
    default:
        return false;
    }
}

void TGR32ShapePainter::ArcCorners(int Left, int Top, int Right, int Bottom, double StartAngle, double EndAngle)
{
    if (!m_Buffer)
        return;
    // Only the quarter arcs of the four corners are drawn; another start
    // angle has no centre.
    QPoint c;
    if (!CornerCentre(Left, Top, Right, Bottom, StartAngle, c))
        return;
    // The arc is centred on one corner and reaches the neighbouring ones. For (10, 10) to (30, 20)
    // and start angle 0 the centre is (10, 20) with radii 20 and 10. Subtracting in double avoids
    // an int overflow for corners far apart.
    const double rx = double(Right) - Left, ry = double(Bottom) - Top;
    DrawArc(*m_Buffer, TFixedPoint{realToFixed(c.x()), realToFixed(c.y())}, realToFixed(rx), realToFixed(ry),
            StartAngle * std::numbers::pi / 180, EndAngle * std::numbers::pi / 180, ForeColor32,
            AntialiasShapes ? 3 : 1);
}

void TGR32ShapePainter::Arc(int X1, int Y1, int X2, int Y2, double StartAngle, double EndAngle)
{
    ArcCorners(X1, Y1, X2, Y2, StartAngle, EndAngle);
}

void TGR32ShapePainter::ArcR(const QRect &R, double StartAngle, double EndAngle)
{
    ArcCorners(R.left(), R.top(), R.right(), R.bottom(), StartAngle, EndAngle);
}

void TGR32ShapePainter::EllipseCorners(int X1, int Y1, int X2, int Y2, bool Filled)
{
    if (!m_Buffer)
        return;
    const TFixedRect r{realToFixed(std::min(X1, X2)), realToFixed(std::min(Y1, Y2)), realToFixed(std::max(X1, X2)),
                       realToFixed(std::max(Y1, Y2))};
    // The fill comes first; in the other order it would cover the inner part of the outline.
    if (Filled)
        DrawEllipse(*m_Buffer, r, BackColor32, AntialiasShapes ? 15 : 4);
    DrawEllipse(*m_Buffer, r, ForeColor32, AntialiasShapes ? 3 : 1);
}

void TGR32ShapePainter::Ellipse(int X1, int Y1, int X2, int Y2) { EllipseCorners(X1, Y1, X2, Y2, false); }
void TGR32ShapePainter::EllipseR(const QRect &R) { EllipseCorners(R.left(), R.top(), R.right(), R.bottom(), false); }
void TGR32ShapePainter::FilledEllipse(int X1, int Y1, int X2, int Y2) { EllipseCorners(X1, Y1, X2, Y2, true); }
void TGR32ShapePainter::FilledEllipseR(const QRect &R)
{
    EllipseCorners(R.left(), R.top(), R.right(), R.bottom(), true);
}

void TGR32ShapePainter::ToFixed(std::span<const QPoint> Points)
{
    // Both lists are overwritten by each shape, and LineTo reuses m_Real as well, so nothing may
    // hold on to them between calls.
    m_Fixed.clear();
    m_Real.clear();
    for (const QPoint &p : Points) {
        m_Fixed.push_back(TFixedPoint{realToFixed(p.x()), realToFixed(p.y())});
        m_Real.emplace_back(p.x(), p.y());
    }
}

void TGR32ShapePainter::Polyline(std::span<const QPoint> Points)
{
    if (!m_Buffer)
        return;
    ToFixed(Points);
    if (AntialiasShapes)
        DrawFixedPolyline(*m_Buffer, m_Fixed, ForeColor32, false);
    else
        m_Buffer->polyline(m_Real, ForeColor32, false, Bitmap32::LineKind::Plain);
}

void TGR32ShapePainter::Polygon(std::span<const QPoint> Points)
{
    if (!m_Buffer)
        return;
    ToFixed(Points);
    if (AntialiasShapes)
        DrawFixedPolyline(*m_Buffer, m_Fixed, ForeColor32, true);
    else
        m_Buffer->polyline(m_Real, ForeColor32, true, Bitmap32::LineKind::Plain);
}

void TGR32ShapePainter::FilledPolygon(std::span<const QPoint> Points)
{
    if (!m_Buffer)
        return;
    ToFixed(Points);
    // With the even-odd rule, areas the outline encloses twice stay empty, such as the middle of a
    // five-pointed star drawn in one stroke.
    m_Buffer->fillPolygon(m_Real, BackColor32, Bitmap32::FillRule::EvenOdd, AntialiasShapes);
    if (AntialiasShapes)
        DrawFixedPolyline(*m_Buffer, m_Fixed, ForeColor32, true);
    else
        m_Buffer->polyline(m_Real, ForeColor32, true, Bitmap32::LineKind::Plain);
}

// ---------------------------------------------------------------------------

void DrawFixedPolyline(Bitmap32 &Bitmap, std::span<const TFixedPoint> Points, Color32 Color, bool Closed)
{
    if (Points.size() == 1 && Closed) {
        int x = 0, y = 0;
        if (RoundToInt(fixedToReal(Points[0].X), x) && RoundToInt(fixedToReal(Points[0].Y), y))
            Bitmap.blendPixel(x, y, Color);
        return;
    }
    if (Points.size() < 2)
        return;
    // An empty stipple and one of a single entry both count as solid.
    const bool solid = Bitmap.stipple().size() <= 1;
    Bitmap.setPenColor(Color);
    Bitmap.moveTo(fixedToReal(Points[0].X), fixedToReal(Points[0].Y));
    auto to = [&](const TFixedPoint &p) {
        if (solid)
            Bitmap.lineToAA(fixedToReal(p.X), fixedToReal(p.Y));
        else
            Bitmap.lineToAAStippled(fixedToReal(p.X), fixedToReal(p.Y));
    };
    for (std::size_t i = 1; i < Points.size(); ++i)
        to(Points[i]);
    // The closing segment is added here, so callers must not repeat the first point at the end.
    if (Closed)
        to(Points[0]);
}

void DrawFixedPolyPolyline(Bitmap32 &Bitmap, const TArrayOfArrayOfFixedPoint &Polys, Color32 Color, bool Closed)
{
    // Each list is drawn on its own with no line joining it to the next; an empty list draws
    // nothing.
    for (const TArrayOfFixedPoint &p : Polys)
        DrawFixedPolyline(Bitmap, p, Color, Closed);
}
