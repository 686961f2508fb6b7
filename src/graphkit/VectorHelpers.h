#pragma once
// Curved and thick shapes on a Bitmap32. Every shape is first written as a
// chain of cubic Bezier segments in 16.16 fixed-point pixels, flattened by
// midpoint subdivision down to a 2-pixel tolerance, and handed to one of the
// bitmap's polyline or polygon routines chosen by a style number. Graphs,
// number lines, pie charts, the palette, cursors and figures draw their
// ellipses, arcs, pies, rounded rectangles, smooth curves and turned text
// through here.
//
// Style numbers (bit 2 chooses outline or fill):
//   0, 2  one-pixel outline              1  antialiased outline, corners on
//   3     antialiased sub-pixel outline     whole pixels
//   4, 6  plain fill                     5, 7, 13  antialiased fill
//   15    plain fill, then an antialiased closed edge in the same colour
// Outlines honour the caller's Closed, fills its fill mode.
//
// Fixed-point arithmetic is done in 64 bits; a point that would leave the
// 32-bit range (only far off the bitmap) is clamped to it, so no input makes
// a signed overflow.
//
// The routines share scratch buffers that only grow: one drawing at a time
// (UI thread), and no drawing may call back into another.

#include "platform/paint/Bitmap32.h"
#include "platform/paint/RasterFont.h"

#include <QString>

#include <array>
#include <cstdint>
#include <span>
#include <vector>

struct TFixedPoint
{
    Fixed X = 0;
    Fixed Y = 0;
    friend bool operator==(const TFixedPoint &, const TFixedPoint &) = default;
};

using TArrayOfFixedPoint = std::vector<TFixedPoint>;
using TArrayOfArrayOfFixedPoint = std::vector<TArrayOfFixedPoint>;

struct TFixedRect
{
    Fixed Left = 0;
    Fixed Top = 0;
    Fixed Right = 0;
    Fixed Bottom = 0;
};

constexpr Fixed FixedOne = 65536;

// pfAlternate: even-odd; pfWinding: non-zero.
enum TPolyFillMode { pfAlternate = 0, pfWinding = 1 };

struct TG32Pen
{
    Color32 Color = 0xFF000000u;
    Fixed Width = FixedOne; // pen width in pixels x 65536
    std::uint8_t Style = 0; // carried for callers; not read here
    float EdgeSharpness = 0;
};

struct TG32Brush
{
    Color32 Color = 0xFFFFFFFFu;
    std::uint32_t Reserved = 0;
    bool Clear = false; // no fill
};

// The brush callers copy and adjust: opaque white, filled.
constexpr TG32Brush DefaultG32Brush{0xFFFFFFFFu, 0, false};

// An affine transformation as 3 x 3 floats, applied to a point (x, y) as
// x' = M[0][0] x + M[1][0] y + M[2][0], y' = M[0][1] x + M[1][1] y + M[2][1].
using TFloatMatrix = std::array<std::array<float, 3>, 3>;
constexpr TFloatMatrix IdentityFloatMatrix{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};

// One point array by style number (see above). An empty array draws nothing.
void DrawFixedPoly(Bitmap32 &Bitmap, std::span<const TFixedPoint> Points, Color32 Color, int Style, bool Closed,
                   TPolyFillMode FillMode);
// The same for several arrays at once (a fill takes them as one polygon,
// so holes work); empty arrays are passed over.
void DrawFixedPolyPoly(Bitmap32 &Bitmap, const TArrayOfArrayOfFixedPoint &Polys, Color32 Color, int Style,
                       bool Closed, TPolyFillMode FillMode);
// Fills the polygon with Brush (unless Brush.Clear), then lays a band of
// Pen.Width pixels along its edges in Pen.Color.
void DrawThickPolygon(Bitmap32 &Bitmap, std::span<const TFixedPoint> Points, bool Closed, const TG32Pen &Pen,
                      const TG32Brush &Brush, bool Antialiased, TPolyFillMode FillMode);

// A Bezier path is a start point and n >= 1 groups of (control, control,
// end). A path of another length, or one lying wholly beyond one side of
// the bitmap, draws nothing.
void DrawBezierPath(Bitmap32 &Bitmap, std::span<const TFixedPoint> Points, Color32 Color, int Style, bool Closed,
                    TPolyFillMode FillMode);
void DrawThickBezierPath(Bitmap32 &Bitmap, std::span<const TFixedPoint> Points, bool Closed, const TG32Pen &Pen,
                         const TG32Brush &Brush, bool Antialiased, TPolyFillMode FillMode);
// Each path flattened on its own; paths that draw nothing are left out and
// the rest drawn together.
void DrawBezierPolyPath(Bitmap32 &Bitmap, const TArrayOfArrayOfFixedPoint &Paths, Color32 Color, int Style,
                        bool Closed, TPolyFillMode FillMode);
// The polyline a path flattens to against Bitmap's rectangle: the end
// points of the pieces, starting with the path's first point. False (and
// Result empty) when the path draws nothing.
bool FlattenBezierPath(const Bitmap32 &Bitmap, std::span<const TFixedPoint> Points, TArrayOfFixedPoint &Result);

// The ellipse inscribed in Rect.
void DrawEllipse(Bitmap32 &Bitmap, const TFixedRect &Rect, Color32 Color, int Style);
void DrawThickEllipse(Bitmap32 &Bitmap, const TFixedRect &Rect, const TG32Pen &Pen, const TG32Brush &Brush,
                      bool Antialiased);
// The 13 Bezier points of the ellipse inscribed in Rect, starting and
// ending at its left end and running through the top first.
void MakeRectEllipseBeziers(const TFixedRect &Rect, TArrayOfFixedPoint &Points);
// The same pattern around Center; Points is replaced.
void MakeEllipseBeziers(TFixedPoint Center, Fixed Width, Fixed Height, TArrayOfFixedPoint &Points);
// Turns every point about Center by Angle radians, counter-clockwise on
// the screen.
void RotateFixedPoints(TArrayOfFixedPoint &Points, TFixedPoint Center, double Angle);
void DrawRotatedEllipse(Bitmap32 &Bitmap, TFixedPoint Center, Fixed Width, Fixed Height, double Angle,
                        Color32 Color, int Style);

// Appends the elliptic arc from StartAngle to EndAngle (radians,
// counter-clockwise with y up) to Points: four points into an empty array,
// three more onto a path whose last point is the arc's start. An arc far
// shorter than a pixel, or one whose sweep is not a finite number, appends
// nothing; a sweep beyond a full turn is cut to one full turn.
void AppendArcBeziers(TFixedPoint Center, Fixed RX, Fixed RY, double StartAngle, double EndAngle,
                      TArrayOfFixedPoint &Points);
void DrawArc(Bitmap32 &Bitmap, TFixedPoint Center, Fixed RX, Fixed RY, double StartAngle, double EndAngle,
             Color32 Color, int Style);
void DrawEllipticPie(Bitmap32 &Bitmap, TFixedPoint Center, Fixed RX, Fixed RY, double StartAngle,
                     double EndAngle, Color32 Color, int Style);
void DrawPie(Bitmap32 &Bitmap, TFixedPoint Center, Fixed Radius, double StartAngle, double EndAngle, Color32 Color,
             int Style);
// The 22-point path of the rounded rectangle (begins at the top edge's
// right end and runs clockwise on the screen).
void MakeRoundRectBeziers(const TFixedRect &Rect, Fixed Radius, TArrayOfFixedPoint &Points);
void DrawRoundRect(Bitmap32 &Bitmap, const TFixedRect &Rect, Fixed Radius, Color32 Color, int Style);

// The cardinal spline through Points as a Bezier path (empty for fewer
// than 3 points); Tension 0 is the Catmull-Rom curve.
void BuildSmoothCurve(std::span<const TFixedPoint> Points, bool Closed, TArrayOfFixedPoint &Result, double Tension);
void DrawSmoothCurves(Bitmap32 &Bitmap, const TArrayOfArrayOfFixedPoint &Curves, Color32 Color, double Tension,
                      bool Closed, int Style);

// Text as glyph outlines drawn by style number. The glyphs keep the
// outline's own y-up orientation and pass through the matrix's linear part,
// so a matrix with M[1][1] = -1 draws upright text; (X, Y) is the start of
// the baseline and each glyph moves the pen along the transformed baseline.
void DrawTextOutline(Bitmap32 &Bitmap, const RasterFont &Font, Fixed X, Fixed Y, const QString &Text,
                     Color32 Color, int Style, const TFloatMatrix &Matrix);
