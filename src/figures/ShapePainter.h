#pragma once
// How figure elements reach pixels. Elements compute world points (y up);
// TViewPort maps them to window pixels (y down) and back, and a
// TShapePainter draws lines, arcs, ellipses and point arrays in its fore
// colour (outlines) and back colour (fills). TGR32ShapePainter draws into a
// Bitmap32 it does not own (the figure control's, or a test's), and paints
// the optional background grid in the stages its control composes.
//
// Nothing here includes a widget header: the same painting fills a control
// on screen, a rendered page and a test's PNG.

#include "graphkit/KVGraphColor.h"
#include "graphkit/VectorHelpers.h"
#include "platform/paint/Bitmap32.h"
#include "platform/paint/Paint.h"

#include <QHash>
#include <QPoint>
#include <QRect>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

class RasterFont;

// Makes the raster font that draws a font description.
using TRasterFontFactory = std::function<std::unique_ptr<RasterFont>(const TKVEqFont &Font)>;

// The outline an element hands to the painter: its colour and, for hit
// tests of polylines, its width in pixels.
struct TPen
{
    TColor Color = clBlack;
    int Width = 1;
};

// The fill an element hands to the painter.
struct TBrush
{
    TColor Color = clWhite;
};

enum TViewPortMode { ISOTROPIC, ANISOTROPIC };

// World rectangle (WorldLeft, WorldBottom, WorldWidth, WorldHeight) shown
// in the window rectangle (WindowLeft, WindowTop, WindowWidth,
// WindowHeight). Rounding is to the nearest integer, ties to even. Any
// result that is not a finite number or does not fit an int (a zero world
// size, a scale of 1e300) gives (0, 0) for the whole point or size.
class TViewPort
{
public:
    int WindowLeft = 0;
    int WindowTop = 0;
    int WindowWidth = 0;
    int WindowHeight = 0;
    double WorldLeft = 0;
    double WorldBottom = 0;
    double WorldWidth = 0;
    double WorldHeight = 0;
    TViewPortMode Mode = ISOTROPIC;
    bool Autosize = false; // stored only
    bool Stretch = false;  // stored only
    TPen Pen;              // not used for mapping
    TBrush Brush;

    void WorldToWindow(QPoint &Point, double X, double Y) const;
    // The pixel extent of a world extent; y comes out negated.
    void WorldToWindowSize(QPoint &Size, double W, double H) const;
    // The world extent of a pixel extent; y comes out negated.
    void WindowToWorldSize(QPoint Size, double &W, double &H) const;
};

// Rounds half to even; false when V is not finite or outside int.
bool RoundToInt(double V, int &Result);

// The abstract drawing interface. The base implements the rectangle
// shapes by the frame and fill primitives.
class TShapePainter
{
public:
    virtual ~TShapePainter() = default;

    virtual void SetPen(const TPen &Pen) = 0;
    virtual void SetBrush(const TBrush &Brush) = 0;
    virtual void SetThickness(int Value) = 0;
    virtual int GetThickness() const = 0;
    virtual void SetForeColor(TColor Color) = 0;
    virtual TColor GetForeColor() const = 0;
    virtual void SetBackColor(TColor Color) = 0;
    virtual TColor GetBackColor() const = 0;
    // 0..255; values outside are clamped.
    virtual void SetForeAlpha(int Alpha) = 0;
    virtual void SetBackAlpha(int Alpha) = 0;
    virtual int GetWidth() const = 0;
    virtual int GetHeight() const = 0;
    // The font of the following TextExtent and TextOut calls.
    virtual void SetFont(const TKVEqFont &Font) = 0;
    virtual void TextExtent(const QString &Text, QPoint &Size) = 0;
    virtual void Clear() = 0;
    virtual void ClearTo(TColor Color) = 0;
    virtual void TextOut(int X, int Y, const QString &Text) = 0;
    virtual void MoveTo(int X, int Y) = 0;
    // Thickness 1 is a one-pixel line and moves the current point; any
    // other thickness is a band of that width and leaves it.
    virtual void LineTo(int X, int Y, int Thickness) = 0;
    virtual void FrameRect(int X1, int Y1, int X2, int Y2) { FrameRectR(QRect(QPoint(X1, Y1), QPoint(X2, Y2))); }
    virtual void FrameRectR(const QRect &R) = 0;
    // Filled as given (an inverted rectangle fills nothing).
    virtual void FillRect(int X1, int Y1, int X2, int Y2) = 0;
    virtual void FillRectR(const QRect &R) = 0;
    virtual void Rectangle(int X1, int Y1, int X2, int Y2) { FrameRect(X1, Y1, X2, Y2); }
    virtual void RectangleR(const QRect &R) { FrameRectR(R); }
    virtual void FilledRectangle(int X1, int Y1, int X2, int Y2)
    {
        FilledRectangleR(QRect(QPoint(X1, Y1), QPoint(X2, Y2)));
    }
    virtual void FilledRectangleR(const QRect &R)
    {
        FillRectR(R);
        FrameRectR(R);
    }
    // Angles in degrees, counter-clockwise with y up; see ArcR.
    virtual void Arc(int X1, int Y1, int X2, int Y2, double StartAngle, double EndAngle) = 0;
    virtual void ArcR(const QRect &R, double StartAngle, double EndAngle) = 0;
    virtual void Ellipse(int X1, int Y1, int X2, int Y2) = 0;
    virtual void EllipseR(const QRect &R) = 0;
    virtual void FilledEllipse(int X1, int Y1, int X2, int Y2) = 0;
    virtual void FilledEllipseR(const QRect &R) = 0;
    virtual void Polyline(std::span<const QPoint> Points) = 0;
    virtual void Polygon(std::span<const QPoint> Points) = 0;
    virtual void FilledPolygon(std::span<const QPoint> Points) = 0;
};

// Draws into Buffer (not owned; null draws nothing). A QRect stands for
// its two corners as stored: R.left(), R.top() and R.right(), R.bottom(),
// so QRect(QPoint(10, 10), QPoint(30, 20)) is the rectangle from (10, 10)
// to (30, 20), its right and bottom edges exclusive where pixels are
// filled, exactly as the int overloads take (X1, Y1, X2, Y2).
class TGR32ShapePainter : public TShapePainter
{
public:
    TGR32ShapePainter();
    ~TGR32ShapePainter() override;

    Bitmap32 *Buffer() const { return m_Buffer; }
    void SetBuffer(Bitmap32 *Buffer) { m_Buffer = Buffer; }

    bool AntialiasShapes = false;
    bool AntialiasText = false;
    // What Clear fills with, taken as a 32-bit pixel as it is: the default
    // $FFFFFF is white with alpha 0, so a cleared figure shows what lies
    // below it.
    TColor Color = 0xFFFFFF;
    Color32 ForeColor32 = 0xFF000000u;
    Color32 BackColor32 = 0xFFFFFFFFu;
    // Text of TextOut and TextExtent; null measures nothing and draws
    // nothing (not owned).
    const RasterFont *Font = nullptr;
    // SetFont points Font at a raster font of this painter's own, made by
    // FontFactory (Qt's fonts unless a test sets another) once per
    // description and kept while the painter lives: a figure repainted with
    // the same labels resolves no font twice. Setting the factory drops the
    // fonts made so far (and Font, when it was one of them).
    void SetFont(const TKVEqFont &Font) override;
    void SetFontFactory(TRasterFontFactory Factory);

    // The background grid, off until GridVisible: columns every GridSizeX
    // pixels from the left edge and rows every GridSizeY pixels up from the
    // last row; dots at the crossings, or connected lines with GridConnect.
    // Drawn under the figure, or over it with GridOverlay.
    Color32 GridColor = 0xFFBFBFBFu;
    bool GridOverlay = true;
    int GridSizeX = 10;
    int GridSizeY = 10;
    bool GridConnect = false;
    bool GridVisible() const { return m_GridVisible; }
    void SetGridVisible(bool Visible) { m_GridVisible = Visible; }
    // The stages a control composes: stage 0 clears Target to opaque white;
    // the grid is drawn in stage 2 under the figure, or stage 3 over it
    // with GridOverlay. Other stages draw nothing.
    void PaintGrid(Bitmap32 &Target, int StageNum);

    void SetPen(const TPen &Pen) override { SetForeColor(Pen.Color); }
    void SetBrush(const TBrush &Brush) override { SetBackColor(Brush.Color); }
    void SetThickness(int Value) override { m_Thickness = Value; }
    int GetThickness() const override { return m_Thickness; }
    void SetForeColor(TColor C) override;
    TColor GetForeColor() const override;
    void SetBackColor(TColor C) override;
    TColor GetBackColor() const override;
    void SetForeAlpha(int Alpha) override;
    void SetBackAlpha(int Alpha) override;
    int GetWidth() const override { return m_Buffer ? m_Buffer->width() : 0; }
    int GetHeight() const override { return m_Buffer ? m_Buffer->height() : 0; }
    void TextExtent(const QString &Text, QPoint &Size) override;
    void Clear() override;
    void ClearTo(TColor C) override;
    void TextOut(int X, int Y, const QString &Text) override;
    void MoveTo(int X, int Y) override;
    void LineTo(int X, int Y, int Thickness) override;
    // A thin line in the bitmap's stipple pattern from the current point;
    // the current point stays.
    void StippledLineTo(int X, int Y);
    void FrameRectR(const QRect &R) override;
    void FillRect(int X1, int Y1, int X2, int Y2) override;
    void FillRectR(const QRect &R) override;
    void Arc(int X1, int Y1, int X2, int Y2, double StartAngle, double EndAngle) override;
    void ArcR(const QRect &R, double StartAngle, double EndAngle) override;
    void Ellipse(int X1, int Y1, int X2, int Y2) override;
    void EllipseR(const QRect &R) override;
    void FilledEllipse(int X1, int Y1, int X2, int Y2) override;
    void FilledEllipseR(const QRect &R) override;
    void Polyline(std::span<const QPoint> Points) override;
    void Polygon(std::span<const QPoint> Points) override;
    void FilledPolygon(std::span<const QPoint> Points) override;

    QPoint CurrentPoint() const { return m_Current; }

    // The quarter arc's centre by the start angle rounded down: 0 the
    // lower-left corner, 90 lower-right, 180 upper-right, 270 upper-left;
    // false (Centre untouched) for other angles.
    static bool CornerCentre(int Left, int Top, int Right, int Bottom, double StartAngle, QPoint &Centre);

private:
    void ArcCorners(int Left, int Top, int Right, int Bottom, double StartAngle, double EndAngle);
    void EllipseCorners(int X1, int Y1, int X2, int Y2, bool Filled);
    void ToFixed(std::span<const QPoint> Points);

    Bitmap32 *m_Buffer = nullptr;
    int m_Thickness = 1;
    QPoint m_Current;
    bool m_GridVisible = false;
    TRasterFontFactory m_FontFactory;
    QHash<QString, std::shared_ptr<RasterFont>> m_Fonts;
    // The description SetFont last resolved, and what it resolved to: labels
    // of one figure mostly share a font, and building the key is most of
    // the lookup.
    std::optional<TKVEqFont> m_LastFont;
    const RasterFont *m_LastMade = nullptr;
    TArrayOfFixedPoint m_Fixed; // scratch, reused between shapes
    std::vector<QPointF> m_Real;
};

// Lines through Points (16.16 fixed point) that follow Bitmap's stipple
// pattern, antialiased; back to the first point when Closed. A single
// point with Closed sets that one pixel; fewer than two points draw
// nothing more. A stipple of one entry (a solid line) is drawn in Color,
// so a solid pattern left behind by another shape never recolours the
// line.
void DrawFixedPolyline(Bitmap32 &Bitmap, std::span<const TFixedPoint> Points, Color32 Color, bool Closed);
void DrawFixedPolyPolyline(Bitmap32 &Bitmap, const TArrayOfArrayOfFixedPoint &Polys, Color32 Color, bool Closed);
