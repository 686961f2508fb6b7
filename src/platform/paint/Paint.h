#pragma once
// The one seam between layout and the pixels, shared by every layer that
// measures or draws (the equation model now; rich text, graphs, figures and
// printing later): fonts, pens and brushes as plain data, a measurer that
// answers text metrics and extents, and a canvas with the few drawing calls
// the painters make. Layout reads only TKVEqMeasurer, so tests can measure
// with fixed glyph boxes (TKVEqFakeMeasurer, FakePaint.h) and assert exact
// positions; painting goes to a TKVEqCanvas, which is either QPainter
// (QtPaint.h) or a recorder that lists the calls (FakePaint.h).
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

// The measurer layout uses when its document names none: the one the host
// installed with SetDefaultEqMeasurer (the player installs the Qt measurer,
// QtEqMeasurer() of QtPaint.h, once its application object exists), or the
// fake measurer when none is installed, so that a tool that installs nothing
// still lays out without a font database. Which measurer is used is always
// the choice of whoever creates the document or view, never guessed from the
// presence of an application object. SetDefaultEqMeasurer(nullptr) goes back
// to the fake measurer. The measurer is not owned. (A host hook, listed in
// utils/HostHooks.h.)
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
    // One line of text in R: at R's top, placed left, right or centred in
    // R's width, cut with an ellipsis at the end when it does not fit.
    enum TTextAlign { taLeft = 0, taRight = 1, taCenter = 2 };
    virtual void TextRect(const QRect &R, const QString &Text, TTextAlign Align) = 0;

protected:
    QPoint m_origin;
    QPoint m_pen;
};
