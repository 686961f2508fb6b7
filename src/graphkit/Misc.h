#pragma once
// Small numeric and geometric helpers of the graph kit. Integer arithmetic
// is checked (EIntOverflow "Integer overflow").

#include "graphkit/DoublePtList.h"

#include <QPoint>
#include <QRect>
#include <QString>

// X in fixed notation with at most 4 decimals, '.' as the point whatever
// the locale, trailing zeros and a trailing point removed ("2.5", "3",
// "0"); values closer to 0 than 1e-6 are "0"; "NAN", "INF" and "-INF" for
// the values that are not finite.
QString FloatToTrimmedStr(double X);
// sqrt(DX^2 + DY^2); the square sum must fit 32 bits, else EIntOverflow.
double IntHypot(int DX, int DY);
// Appends the four corners of the band Width pixels wide from P1 to P2:
// P1's left, P2's left, P2's right, P1's right (left of the direction of
// travel on the screen first).
void AddThickLineQuad(QPoint P1, QPoint P2, int Width, TDoublePtList &List);
// The angle of the vector (X, Y) in [0, 2 pi); 0 for the zero vector.
double VectorAngle(double Y, double X);
// arccos X for X in [0, 1].
double ArcCosine(double X);
// Base raised to Exponent: exact repeated products for whole exponents up to
// 100 in size, exp(Exponent ln Base) otherwise (so a negative base then
// raises EInvalidOp "Invalid floating point operation").
double PowerOf(double Base, double Exponent);
// R's stored corners := (min x, min y) and (max x, max y).
void PointsToRect(QPoint P1, QPoint P2, QRect &R);
// Even-odd rule; an empty list contains nothing.
bool PointInPolygon(const TDoublePtList &List, double X, double Y);
double MinDouble(double A, double B);
