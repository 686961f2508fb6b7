#pragma once
// Drawing and distance routines in plot coordinates for the drawn figures,
// the drawing tools' previews and the grading of drawings. Points are in
// axis units; pixel conversions use the graph's X axis and its main Y axis.
// Nothing here raises on a degenerate figure: the operands are tested
// before a division or a square root, and a figure that cannot be computed
// falls back as each routine says.

#include "graphkit/GraphUtils.h"
#include "graphkit/KVGraphTypes.h"

#include <array>

class TKVCustomGraph;

// Equal within Epsilon; Epsilon 0 means a relative 1e-12 (at least 1e-12).
bool PlotSameValue(double A, double B, double Epsilon = 0);

// The line through (X1, Y1) and (X2, Y2) clipped to the rectangle, its end
// points ordered by x (the XMin side first); a vertical line runs from YMin
// to YMax.
void ExtendLineToRect(TKVGraphPt &P1, TKVGraphPt &P2, double XMin, double XMax, double YMin, double YMax, double X1,
                      double Y1, double X2, double Y2);
// 100 points of the parabola with its vertex at (VX, VY) through (PX, PY),
// opening up or down (or left or right), limited to the rectangle; two
// points along the axis of the parabola when it cannot be sampled.
void SampleParabola(TKVGraphPtArray &Result, bool LeftRight, double XMin, double XMax, double YMin, double YMax,
                    double VX, double VY, double PX, double PY);
void SampleParabolaFallback(TKVGraphPtArray &Result, bool LeftRight, double XMin, double XMax, double YMin,
                            double YMax, double VX, double VY, double PX, double PY);
// x(t) = AX t^2 + BX t + CX, y(t) likewise, through the three points at
// t = 0, t1 = (first chord / both chords) and 1.
void CalcCurve3Coefficients(const std::array<TKVGraphPt, 3> &Points, double &AX, double &BX, double &CX, double &AY,
                            double &BY, double &CY);
double DistanceToSegment(const TKVGraphPt &A, const TKVGraphPt &B, bool AsLine, double X, double Y);
// Degrees in 0..90 between the lines AB and CD; 0 for a zero-length line.
double AngleBetweenLines(const TKVGraphPt &A, const TKVGraphPt &B, const TKVGraphPt &C, const TKVGraphPt &D);
// Rounded pixel distances; -1 without a graph.
int PixelDistanceToPoint(TKVCustomGraph *Graph, const TKVGraphPt &P, double X, double Y);
int PixelDistance(TKVCustomGraph *Graph, double X1, double Y1, double X2, double Y2);
int PixelDistanceToSegment(TKVCustomGraph *Graph, const TKVGraphPt &A, const TKVGraphPt &B, bool AsLine, double X,
                           double Y);

void PlotArrowHead(Bitmap32 &Bitmap, TKVCustomGraph *Graph, const TKVGraphPt &From, const TKVGraphPt &Tip,
                   Color32 Color, int Size);
void DrawPlotLine(Bitmap32 &Bitmap, TKVCustomGraph *Graph, Color32 Color, double X1, double Y1, double X2, double Y2,
                  TKVGRLineStyle Style, float Width);
void DrawExtendedLine(Bitmap32 &Bitmap, TKVCustomGraph *Graph, Color32 Color, double X1, double Y1, double X2,
                      double Y2, TKVGRLineStyle Style, float Width);
void DrawPlotParabola(Bitmap32 &Bitmap, TKVCustomGraph *Graph, Color32 Color, double VX, double VY, double PX,
                      double PY, TKVGRLineStyle Style, bool LeftRight, float Width);
void DrawPlotCircle(Bitmap32 &Bitmap, TKVCustomGraph *Graph, Color32 Color, double CX, double CY, double PX,
                    double PY, TKVGRLineStyle Style, float Width);
// Antialiased even-odd fill, no outline.
void FillPlotPolygon(Bitmap32 &Bitmap, TKVCustomGraph *Graph, const TKVGraphPtArray &Points, Color32 Color);
void DrawPlotPolyline(Bitmap32 &Bitmap, TKVCustomGraph *Graph, const TKVGraphPtArray &Points, Color32 Color,
                      TKVGRLineStyle Style, float Width);
// The quadratic curve through three points, 100 samples.
void DrawPlotCurve3(Bitmap32 &Bitmap, TKVCustomGraph *Graph, const TKVGraphPtArray &Points, Color32 Color,
                    TKVGRLineStyle Style, float Width);
// Smallest pixel distance to the curve's 101-sample chords, or -1.
int HitDistanceCurve3(TKVCustomGraph *Graph, const TKVGraphPtArray &Points, double X, double Y);
// The spline through the points sorted by x, 100 samples.
void DrawPlotCurveX(Bitmap32 &Bitmap, TKVCustomGraph *Graph, const TKVGraphPtArray &Points, Color32 Color,
                    TKVGRLineStyle Style, float Width);
int HitDistanceCurveX(TKVCustomGraph *Graph, const TKVGraphPtArray &Points, double X, double Y);
// Divide (multiply) x by the x range and y by the y range.
void NormalizePlotPoints(TKVCustomGraph *Graph, TKVGraphPtArray &Points);
void DenormalizePlotPoints(TKVCustomGraph *Graph, TKVGraphPtArray &Points);

// The samples the curves are drawn (Count 100, t = i/99) and hit-tested
// (Count 101, t = i/100) on; empty when the points are not enough.
TKVGraphPtArray SampleCurve3(TKVCustomGraph *Graph, const TKVGraphPtArray &Points, int Count);
TKVGraphPtArray SampleCurveX(const TKVGraphPtArray &Points, int Count);
