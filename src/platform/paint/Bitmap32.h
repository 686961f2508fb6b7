#pragma once
// A 32-bit raster of our own: every graph, chart, cursor and figure is
// painted into one, and some of its pixels are read back as data (the
// region pass of a graph keeps colour in pixels whose alpha is 0 and
// flood-fills by exact colour). The pixels are therefore stored
// non-premultiplied, 0xAARRGGBB in one 32-bit word, and every operation
// below says exactly what it writes.
//
// Coordinates. One-pixel and antialiased lines take pixel centres: the
// point (3, 4) is the middle of pixel (3, 4), so a line between whole
// coordinates is crisp. Polygon fills take pixel areas: pixel (x, y) covers
// [x, x + 1) x [y, y + 1) and is sampled at its centre, so a polygon with
// corners (10, 10) and (20, 20) fills pixels 10 to 19 on both axes. Callers
// that hold 16.16 fixed-point positions convert with fixedToReal().
//
// Every drawing operation is clipped to the bitmap. Shapes blend their
// colour over the pixels (an opaque colour replaces them); the few
// operations that write a colour as it is, alpha and all, say so.
//
// Speed: drawing reuses scratch buffers that only grow, so after the first
// shapes of a size nothing is allocated per shape. The buffers are shared by
// all bitmaps of a thread; drawing is not re-entrant.
//
// A bitmap is shown, saved and drawn on by Qt through image(): a QImage of
// the same memory in Format_ARGB32, whose layout is this one's.

#include <QImage>
#include <QPointF>
#include <QRect>

#include <cstdint>
#include <span>
#include <vector>

// 0xAARRGGBB, not premultiplied.
using Color32 = std::uint32_t;

constexpr Color32 color32(int r, int g, int b, int a = 255)
{
    return (Color32(a & 0xFF) << 24) | (Color32(r & 0xFF) << 16) | (Color32(g & 0xFF) << 8) | Color32(b & 0xFF);
}
constexpr int alphaOf(Color32 c) { return int(c >> 24); }
constexpr int redOf(Color32 c) { return int((c >> 16) & 0xFF); }
constexpr int greenOf(Color32 c) { return int((c >> 8) & 0xFF); }
constexpr int blueOf(Color32 c) { return int(c & 0xFF); }

// The colour Src with alpha Alpha (0..255) laid over Dst, both not
// premultiplied. The result's alpha is Alpha + Dst.alpha * (1 - Alpha); its
// colour is the alpha-weighted mix, so a colour laid over a transparent
// pixel keeps its own colour (a layer cleared to transparent white and drawn
// on stays free of white fringes).
Color32 blendColor32(Color32 Dst, Color32 Src, int Alpha);

// 16.16 fixed-point pixel positions (value x 65536).
using Fixed = std::int32_t;
constexpr double fixedToReal(Fixed v) { return v / 65536.0; }
Fixed realToFixed(double v);

class Polygon32;

class Bitmap32
{
public:
    // How this bitmap is put onto another by drawTo() and by layers: Opaque
    // copies the pixels as they are; Blend lays them over the target, their
    // alpha scaled by the master alpha.
    enum class DrawMode { Opaque, Blend };
    enum class FillRule { EvenOdd, NonZero };
    enum class Resample { Nearest, Linear };
    // Whether an operation replaces the pixels with its colour as it is
    // (alpha included) or blends the colour over them.
    enum class Combine { Replace, Blend };
    // The kinds of polyline: one-pixel; antialiased with its corners on
    // whole pixels; antialiased at sub-pixel positions.
    enum class LineKind { Plain, Antialiased, SubPixel };

    Bitmap32() = default;
    Bitmap32(int Width, int Height);

    // Resizing keeps nothing of the old pixels; the new ones are 0.
    void setSize(int Width, int Height);
    int width() const { return m_width; }
    int height() const { return m_height; }
    bool isEmpty() const { return m_width <= 0 || m_height <= 0; }
    QRect rect() const { return QRect(0, 0, m_width, m_height); }

    Color32 *bits() { return m_pixels.data(); }
    const Color32 *bits() const { return m_pixels.data(); }
    Color32 *scanLine(int Y) { return m_pixels.data() + std::size_t(Y) * std::size_t(m_width); }
    const Color32 *scanLine(int Y) const { return m_pixels.data() + std::size_t(Y) * std::size_t(m_width); }
    // Unchecked access; the caller keeps (X, Y) inside the bitmap.
    Color32 pixel(int X, int Y) const { return scanLine(Y)[X]; }
    void setPixel(int X, int Y, Color32 C) { scanLine(Y)[X] = C; }
    // Checked: outside the bitmap a read gives 0 and a write does nothing.
    Color32 pixelChecked(int X, int Y) const;
    void setPixelChecked(int X, int Y, Color32 C);
    void blendPixel(int X, int Y, Color32 C);

    // The pixels as a QImage of the same memory (no copy). It stays valid
    // while the bitmap lives and is not resized; a QPainter may draw on it.
    QImage image();
    // A copy that owns its pixels, for saving or handing on.
    QImage toImage() const;
    // The pixels of Image, converted to non-premultiplied ARGB.
    static Bitmap32 fromImage(const QImage &Image);

    // Every pixel := C, as it is.
    void clear(Color32 C);

    DrawMode drawMode() const { return m_drawMode; }
    void setDrawMode(DrawMode M) { m_drawMode = M; }
    int masterAlpha() const { return m_masterAlpha; }
    void setMasterAlpha(int A) { m_masterAlpha = A < 0 ? 0 : (A > 255 ? 255 : A); }

    // Pen: the colour and position the ...To line operations use.
    Color32 penColor() const { return m_penColor; }
    void setPenColor(Color32 C) { m_penColor = C; }
    void moveTo(double X, double Y);
    QPointF penPos() const { return m_pen; }

    // Stipple pattern for the stippled lines: each pixel step takes the
    // colour at the counter's whole part (modulo the pattern length), then
    // the counter moves on by the step. The counter carries on from line to
    // line until it is reset, so a dashed polyline keeps its rhythm across
    // corners. A transparent entry ($00FFFFFF, say) leaves the pixel alone.
    // An empty pattern draws in the pen colour.
    void setStipple(std::span<const Color32> Pattern);
    void setStipple(std::initializer_list<Color32> Pattern);
    const std::vector<Color32> &stipple() const { return m_stipple; }
    double stippleCounter() const { return m_stippleCounter; }
    void setStippleCounter(double Counter) { m_stippleCounter = Counter; }
    double stippleStep() const { return m_stippleStep; }
    void setStippleStep(double Step) { m_stippleStep = Step; }
    void resetStipple() { m_stippleCounter = 0; }

    // One-pixel lines between pixel centres (ends rounded to whole pixels).
    // The end pixel is drawn only when DrawLast; a line of no length draws
    // its one pixel when DrawLast and nothing otherwise.
    void line(double X1, double Y1, double X2, double Y2, Color32 C, bool DrawLast);
    void lineStippled(double X1, double Y1, double X2, double Y2, bool DrawLast);
    // From the pen position in the pen colour, end pixel left out, so that
    // consecutive segments touch without drawing their shared pixel twice;
    // the pen moves to (X, Y).
    void lineTo(double X, double Y);
    void lineToStippled(double X, double Y);

    // Antialiased one-pixel lines at sub-pixel positions (coverage is split
    // between the two pixels nearest the line on each step).
    void lineAA(double X1, double Y1, double X2, double Y2, Color32 C, bool DrawLast);
    void lineAAStippled(double X1, double Y1, double X2, double Y2, bool DrawLast);
    void lineToAA(double X, double Y);
    void lineToAAStippled(double X, double Y);

    // A polyline through Points (closing back to the first when Closed).
    void polyline(std::span<const QPointF> Points, Color32 C, bool Closed, LineKind Kind);
    void polyPolyline(const Polygon32 &Paths, Color32 C, bool Closed, LineKind Kind);

    // Rectangles: (X1, Y1) inclusive, (X2, Y2) exclusive; an empty or
    // inverted rectangle draws nothing. The frame is the one-pixel border
    // just inside the rectangle.
    void fillRect(int X1, int Y1, int X2, int Y2, Color32 C, Combine How = Combine::Blend);
    void fillRect(const QRect &R, Color32 C, Combine How = Combine::Blend)
    {
        fillRect(R.left(), R.top(), R.left() + R.width(), R.top() + R.height(), C, How);
    }
    void frameRect(int X1, int Y1, int X2, int Y2, Color32 C);

    // Polygon fill. Every contour is closed implicitly. Antialiased fills
    // sample each pixel row on 8 sub-rows and measure the exact horizontal
    // coverage on each; plain fills take the pixels whose centres are inside.
    // Clip, when given, limits the pixels touched further.
    void fillPolygon(std::span<const QPointF> Points, Color32 C, FillRule Rule, bool Antialiased,
                     const QRect *Clip = nullptr);
    void fillPolygon(const Polygon32 &Polygon, Color32 C, FillRule Rule, bool Antialiased,
                     const QRect *Clip = nullptr);
    // Antialiased fills keep the coverage they computed, by their exact
    // outline, rule and clip: the same outline filled again at the same place
    // (an unchanged figure or label painted again) lays the kept coverage
    // down in its colour instead of scanning the outline, with the very same
    // pixels. A few megabytes a thread at most; when they are full the kept
    // fills are dropped and keeping starts afresh. Off, nothing is kept or
    // looked up (for measuring the scan itself); on by default.
    static void setFillCoverageKept(bool Kept);

    // Fills the 4-connected area around (X, Y) whose pixels are exactly
    // Surface with Fill, written as it is (a fill may carry alpha 0 to be
    // told apart from drawn pixels). Nothing happens when the seed is outside
    // the bitmap, is not Surface, or Fill equals Surface.
    void floodFill(int X, int Y, Color32 Surface, Color32 Fill);

    // Puts this bitmap onto Target by this bitmap's draw mode and master
    // alpha: the whole of it at (X, Y), or SrcRect of it into DstRect of
    // Target, stretched when the sizes differ. Linear resampling averages
    // with alpha as weight, so transparent pixels lend no colour. A bitmap
    // drawn onto itself is left as it is.
    void drawTo(Bitmap32 &Target, int X, int Y) const;
    void drawTo(Bitmap32 &Target, const QRect &DstRect, const QRect &SrcRect,
                Resample Filter = Resample::Nearest) const;

private:
    Color32 nextStippleColor();
    void skipStipple(long long Steps);
    // Lines walk only the steps inside the bitmap; Next gives the colour of
    // a step drawn, Skip passes over steps outside (the stipple moves on).
    template <class Next, class Skip>
    void plainLine(long long X1, long long Y1, long long X2, long long Y2, bool DrawLast, Next N, Skip S);
    template <class Next, class Skip>
    void wuLine(double X1, double Y1, double X2, double Y2, bool DrawLast, Next N, Skip S);
    void fillEdges(Color32 C, FillRule Rule, bool Antialiased, const QRect *Clip);
    void blendSpan(int Y, int X1, int X2, Color32 C);

    int m_width = 0;
    int m_height = 0;
    std::vector<Color32> m_pixels;
    DrawMode m_drawMode = DrawMode::Opaque;
    int m_masterAlpha = 255;
    Color32 m_penColor = 0xFF000000u;
    QPointF m_pen;
    std::vector<Color32> m_stipple;
    double m_stippleCounter = 0;
    double m_stippleStep = 1;
};
