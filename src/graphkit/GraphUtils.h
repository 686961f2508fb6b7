#pragma once
// The graph drawing vocabulary shared by graphs, charts and figures: line
// styles with their stipple patterns, marker symbols, alignments and the
// words that store them in documents; antialiased text; styled polylines
// and ellipses, arrow heads, the region marker; the distance used for hit
// tests.
//
// Integer arithmetic here is checked: a result outside 32 bits raises
// EIntOverflow ("Integer overflow"), which ends the drawing call.

#include "equation/EqAlign.h"
#include "graphkit/VectorHelpers.h"

#include <QLatin1String>
#include <QPoint>
#include <QRect>
#include <QString>

// Stored as ordinals; the name tables below follow the same order.
enum TKVGRLineStyle { grSolid, grDashed, grDotted, grDashDot };
enum TKVGRShape { grNone, grCircle, grSquare, grDiamond, grCross, grPlus, grTriangle };

inline constexpr QLatin1String LineStyleNames[] = {QLatin1String("Solid"), QLatin1String("Dashed"),
                                                    QLatin1String("Dotted"), QLatin1String("Dashdot")};
inline constexpr QLatin1String ShapeNames[] = {QLatin1String("None"),    QLatin1String("Circle"),
                                                QLatin1String("Square"),  QLatin1String("Diamond"),
                                                QLatin1String("Cross"),   QLatin1String("Plus"),
                                                QLatin1String("Triangle")};
inline constexpr QLatin1String VAlignmentNames[] = {QLatin1String("Top"), QLatin1String("Bottom"),
                                                     QLatin1String("Middle")};
inline constexpr QLatin1String HAlignmentNames[] = {QLatin1String("Left"), QLatin1String("Right"),
                                                     QLatin1String("Center")};

// One character per pixel step: '1' is drawn in the line colour, anything
// else leaves the pixel alone.
inline constexpr const char *LineStylePatterns[] = {"1", "111111000000", "1100", "1111110000110000"};

// Placement and measuring flags of DrawAntialiasedText (the values of the
// classic DrawText flags, which documents and callers pass on).
constexpr unsigned DT_LEFT = 0x0;
constexpr unsigned DT_TOP = 0x0;
constexpr unsigned DT_CENTER = 0x1;
constexpr unsigned DT_VCENTER = 0x4;
constexpr unsigned DT_WORDBREAK = 0x10;
constexpr unsigned DT_SINGLELINE = 0x20;
constexpr unsigned DT_NOPREFIX = 0x800;
constexpr unsigned DT_CALCRECT = 0x400;

// Sets Bitmap's stipple from Style's pattern in Color (the counter starts
// over).
void SetLineStylePattern(Bitmap32 &Bitmap, TKVGRLineStyle Style, Color32 Color);

// The marker Shape centred on (X, Y), Size pixels from the centre to each
// side of its box.
void DrawGraphSymbol(Bitmap32 &Bitmap, TKVGRShape Shape, Fixed X, Fixed Y, Color32 LineColor, Color32 FillColor,
                     bool Filled, int Size);

// Text in Font, supersampled at 2^AALevel on each axis (AALevel clamped to
// 0..4). With DT_CALCRECT nothing is drawn and Rect keeps its top-left
// corner and takes the text's size; otherwise the text is laid over Bitmap
// in Color's lower 24 bits with its top byte as master alpha, at Rect's
// top-left corner, centred in Rect's width with DT_CENTER and in its height
// with DT_VCENTER. DT_WORDBREAK breaks lines to Rect's width.
void DrawAntialiasedText(Bitmap32 &Bitmap, const RasterFont &Font, const QString &Text, int AALevel, Color32 Color,
                         QRect &Rect, unsigned Flags);
// The size of Text on one line as DrawAntialiasedText draws it
// (X = width, Y = height).
void MeasureAntialiasedText(const RasterFont &Font, const QString &Text, int AALevel, QPoint &Size);
// The size of Text broken to Width.
void MeasureWrappedText(const RasterFont &Font, const QString &Text, int AALevel, int Width, QPoint &Size);

// Swaps the stored edges so that left <= right and top <= bottom.
void NormalizeRect(QRect &Rect);

Bitmap32 &MoveToFixed(Bitmap32 &Bitmap, Fixed X, Fixed Y);
// A stippled antialiased line from the pen position to (X, Y), skipped when
// the two are less than a whole pixel apart (the pen then stays put).
void LineToIfMoved(Bitmap32 &Bitmap, Fixed X, Fixed Y);

// A filled antialiased arrow head with its point at Tip, Size pixels long,
// pointing away from From.
void DrawArrowHead(Bitmap32 &Bitmap, TFixedPoint From, TFixedPoint Tip, Color32 Color, int Size);
// A polyline in Style's stipple (a segment alone is drawn three times, side
// by side over Width); afterwards the bitmap's stipple is solid Color.
void DrawStippledPolyline(Bitmap32 &Bitmap, std::span<const TFixedPoint> Points, Color32 Color,
                          TKVGRLineStyle Style, float Width);
// Points whose x falls into the same pixel column as their neighbours' are
// cut down to the run's first and last point and its lowest and highest,
// in their own order: a run of a few points is kept whole. The band of a
// line a pixel or more wide covers the same pixels either way, and a data
// plot of a million points strokes a polyline of a few per column.
void ThinPolyline(std::span<const TFixedPoint> Points, TArrayOfFixedPoint &Result);
// Solid with a width: a band (of the thinned polyline); solid of width 0: a
// thin antialiased line; other styles: stippled.
void DrawStyledPolyline(Bitmap32 &Bitmap, std::span<const TFixedPoint> Points, Color32 Color,
                        TKVGRLineStyle Style, float Width);
// Only solid ellipses of a width are thick; the rest are thin antialiased
// outlines (dashed styles are not drawn dashed).
void DrawStyledEllipse(Bitmap32 &Bitmap, const TFixedRect &Rect, Color32 Color, TKVGRLineStyle Style, float Width);
// The region marker glyph (a tilted tile with a flag) at pixel (X, Y).
void DrawRegionMarker(Bitmap32 &Bitmap, int X, int Y, Color32 LineColor, bool Filled, Color32 FillColor);

// Distance from (X, Y) to the segment (X1, Y1)-(X2, Y2), or to its line
// when AsLine.
double PointToSegmentDistance(int X, int Y, bool AsLine, double X1, double Y1, double X2, double Y2);
