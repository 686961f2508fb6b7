#pragma once
// Text drawn into a Bitmap32: glyph outlines, measuring and antialiased
// text all come from one font object, so what is measured is what is drawn.
//
// The real fonts come from Qt's raw fonts (QRawFont over the same font
// engine QFont and QFontMetricsF use), so a label measured here and an
// equation measured through Qt agree on every advance; the outlines are
// filled by Bitmap32's own polygon fill. FakeRasterFont draws every glyph as
// a box of fixed size, for tests that must not depend on installed fonts.

#include "platform/paint/Bitmap32.h"
#include "platform/paint/Polygon32.h"

#include <QFont>
#include <QHash>
#include <QRawFont>
#include <QRect>
#include <QSize>
#include <QStringView>
#include <QTransform>

class RasterFont
{
public:
    virtual ~RasterFont();
    // Above and below the baseline, in pixels; a line of text is
    // ascent + descent high, rounded up to whole pixels.
    virtual double ascent() const = 0;
    virtual double descent() const = 0;
    // The pen advance of Text on one line, in pixels.
    virtual double advance(QStringView Text) const = 0;
    // Appends the glyph outlines of Text to Out, one contour per glyph
    // contour, curves flattened. A point q of the text (x along the
    // baseline from 0, y down) lands at Origin + Transform.map(q). Fill the
    // result with the non-zero rule.
    virtual void appendOutline(QStringView Text, QPointF Origin, const QTransform &Transform,
                               Polygon32 &Out) const = 0;
    // Appends the lines the font draws along Text (its underline and its
    // strike-out, each a rectangle as long as the text's advance), mapped
    // as appendOutline maps the glyphs. Glyph outlines carry no such lines.
    // Fill them on their own: their winding need not agree with the
    // glyphs'. None by default.
    virtual void appendLines(QStringView Text, QPointF Origin, const QTransform &Transform, Polygon32 &Out) const;
};

class QtRasterFont final : public RasterFont
{
public:
    // Font is resolved by Qt (fontconfig): a family that is not installed
    // falls back to the closest installed face.
    explicit QtRasterFont(const QFont &Font);
    bool isValid() const { return m_raw.isValid(); }
    const QRawFont &rawFont() const { return m_raw; }

    double ascent() const override;
    double descent() const override;
    double advance(QStringView Text) const override;
    void appendOutline(QStringView Text, QPointF Origin, const QTransform &Transform,
                       Polygon32 &Out) const override;
    // The font's underline and strike-out, where and as thick as Qt draws
    // them.
    void appendLines(QStringView Text, QPointF Origin, const QTransform &Transform, Polygon32 &Out) const override;

private:
    const Polygon32 &glyph(quint32 Index) const;

    QRawFont m_raw;
    bool m_underline = false;
    bool m_strikeOut = false;
    // Below the baseline (underline) and above it (strike-out), in pixels;
    // both lines are m_lineWidth thick.
    double m_underlinePos = 0;
    double m_strikeOutPos = 0;
    double m_lineWidth = 1;
    // Flattened outlines by glyph index, at the font's pixel size.
    mutable QHash<quint32, Polygon32> m_glyphs;
};

// Every character advances Advance pixels; every character but the space is
// a solid box from the pen position to one pixel short of the next, from
// Ascent above the baseline down to the baseline.
class FakeRasterFont final : public RasterFont
{
public:
    FakeRasterFont(int Advance = 8, int Ascent = 10, int Descent = 3);
    double ascent() const override { return m_ascent; }
    double descent() const override { return m_descent; }
    double advance(QStringView Text) const override;
    void appendOutline(QStringView Text, QPointF Origin, const QTransform &Transform,
                       Polygon32 &Out) const override;

private:
    int m_advance, m_ascent, m_descent;
};

// Placement and measuring flags of drawText.
namespace TextFlag {
constexpr unsigned Left = 0;
// Each line centred in the rectangle's width, and the text block too.
constexpr unsigned Center = 0x1;
// The text block centred in the rectangle's height.
constexpr unsigned VCenter = 0x2;
// Lines broken at spaces so that they fit the rectangle's width; a word
// longer than the width keeps a line of its own.
constexpr unsigned WordBreak = 0x4;
// Measure only: Rect receives the size the text would take.
constexpr unsigned CalcRect = 0x8;
} // namespace TextFlag

// Antialiased text in the manner of a supersampled renderer of level
// AALevel (clamped to 0..4): the text is laid out at 2^AALevel times the
// size, and its box is that size divided down plus one pixel of width for
// the partial pixel (level 0: the plain size). Line breaks ('\n') always
// start a new line.
//
// drawText lays the text over Bitmap in the colour's lower 24 bits with the
// colour's alpha as master alpha, its box placed at Rect's top-left corner
// (moved to centre it with Center and VCenter). With CalcRect nothing is
// drawn and Rect keeps its top-left corner and takes the size of the box.
void drawText(Bitmap32 &Bitmap, const RasterFont &Font, QStringView Text, int AALevel, Color32 Color,
              QRect &Rect, unsigned Flags);
// The box of Text on one line.
QSize measureText(const RasterFont &Font, QStringView Text, int AALevel);
// The box of Text broken to Width.
QSize measureWrappedText(const RasterFont &Font, QStringView Text, int AALevel, int Width);
// Text as filled glyph outlines, baseline start at Origin, mapped through
// Transform (see RasterFont::appendOutline).
void fillTextOutline(Bitmap32 &Bitmap, const RasterFont &Font, QStringView Text, QPointF Origin,
                     const QTransform &Transform, Color32 Color, bool Antialiased);
