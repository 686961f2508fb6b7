#pragma once
// The one seam between equation layout and the pixels: fonts as plain data,
// a measurer that answers text metrics and extents, and a canvas with the few
// drawing calls the equation nodes make. Layout reads only TKVEqMeasurer, so
// tests can measure with fixed glyph boxes (TKVEqFakeMeasurer) and assert
// exact positions; painting goes to a TKVEqCanvas, which is either QPainter
// (EqQtGraphics.h) or a recorder that lists the calls.
//
// Coordinates are integer pixels, y downwards. Drawing follows the rules the
// node painters were written against: a line from P to Q leaves Q unset, a
// rectangle leaves out its right and bottom edges, an arc runs
// counter-clockwise from the radial through its start point to the radial
// through its end point.

#include <QColor>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

// A font as the equation model sees it. Size is in points; the pixel size
// is Size * PixelsPerInch / 72 rounded as the screen did it.
struct TKVEqFont
{
    QString Name = QStringLiteral("Times New Roman");
    int Size = 20;
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool StrikeOut = false;
    QColor Color = QColor(0, 0, 0);
    int PixelsPerInch = 96;

    int PixelSize() const;
    bool operator==(const TKVEqFont &Other) const = default;
};

// The text metrics the layout uses: ascent, descent and the internal leading
// that every leaf crops off its top.
struct TKVEqTextMetrics
{
    int Ascent = 0;
    int Descent = 0;
    int InternalLeading = 0;
};

class TKVEqMeasurer
{
public:
    virtual ~TKVEqMeasurer() = default;
    virtual TKVEqTextMetrics GetTextMetrics(const TKVEqFont &Font) = 0;
    // Width and height (ascent + descent) of Text in Font.
    virtual QSize GetTextExtent(const TKVEqFont &Font, const QString &Text) = 0;
};

// Fixed glyph boxes for tests and the fuzzer: with s the point size,
// ascent s, descent s div 4, internal leading s div 5, every character
// s div 2 wide except "m", which is (3 s) div 4 wide. The face and style do
// not matter, so layout numbers can be worked out by hand.
class TKVEqFakeMeasurer : public TKVEqMeasurer
{
public:
    TKVEqTextMetrics GetTextMetrics(const TKVEqFont &Font) override;
    QSize GetTextExtent(const TKVEqFont &Font, const QString &Text) override;
};

// The measurer nodes use when their document names none. It is the Qt
// measurer while a QGuiApplication exists (fonts need one) and the fake
// measurer otherwise, so headless tools never crash on a missing font
// database. SetDefaultEqMeasurer(nullptr) restores that choice.
TKVEqMeasurer *DefaultEqMeasurer();
void SetDefaultEqMeasurer(TKVEqMeasurer *Measurer);

enum class TKVEqBrushStyle { Solid, Clear };

struct TKVEqPen
{
    QColor Color = QColor(0, 0, 0);
    int Width = 1;
    bool operator==(const TKVEqPen &Other) const = default;
};

struct TKVEqBrush
{
    QColor Color = QColor(255, 255, 255);
    TKVEqBrushStyle Style = TKVEqBrushStyle::Solid;
    bool operator==(const TKVEqBrush &Other) const = default;
};

// The drawing surface. Font, Pen and Brush are the current selections, read
// at every call, so a node changes them by assignment and restores them the
// same way. The window origin is the point of the surface where (0, 0) of the
// node being painted lies.
class TKVEqCanvas
{
public:
    virtual ~TKVEqCanvas() = default;

    TKVEqFont Font;
    TKVEqPen Pen;
    TKVEqBrush Brush;

    QPoint Origin() const { return m_origin; }
    void MoveOrigin(int Dx, int Dy) { m_origin += QPoint(Dx, Dy); }

    // Text with the top of its character cell at y.
    virtual void TextOut(int X, int Y, const QString &Text) = 0;
    void MoveTo(int X, int Y) { m_pen = QPoint(X, Y); }
    // A line from the pen position to (X, Y); (X, Y) itself is not set.
    virtual void LineTo(int X, int Y) = 0;
    // Connected lines; the last point is not set.
    virtual void Polyline(const QList<QPoint> &Points) = 0;
    virtual void Arc(int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4) = 0;
    // Outline in the pen, inside in the brush; right and bottom edges excluded.
    virtual void Rectangle(int X1, int Y1, int X2, int Y2) = 0;
    virtual void FillRect(const QRect &R) = 0;
    virtual void Ellipse(int X1, int Y1, int X2, int Y2) = 0;
    virtual void Polygon(const QList<QPoint> &Points) = 0;

protected:
    QPoint m_origin;
    QPoint m_pen;
};

// Lists every call in absolute coordinates, one line each, for tests that
// check what a node paints: "TextOut 3,-4 \"x\" Times New Roman 20 #000000".
class TKVEqRecordingCanvas : public TKVEqCanvas
{
public:
    QStringList Calls;

    void TextOut(int X, int Y, const QString &Text) override;
    void LineTo(int X, int Y) override;
    void Polyline(const QList<QPoint> &Points) override;
    void Arc(int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4) override;
    void Rectangle(int X1, int Y1, int X2, int Y2) override;
    void FillRect(const QRect &R) override;
    void Ellipse(int X1, int Y1, int X2, int Y2) override;
    void Polygon(const QList<QPoint> &Points) override;

private:
    QString Points(const QList<QPoint> &Pts) const;
};
