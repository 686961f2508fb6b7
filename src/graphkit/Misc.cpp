/*
 * Formats numbers as short text, measures lines and angles, raises powers and tests points against
 * polygons. The functions keep no state between calls; results go back by value, or into the list
 * or rectangle the caller passes. Integer steps that could overflow go through checked helpers and
 * raise instead of wrapping, and several floating-point cases with no finite real result raise
 * too.
 */
#include "graphkit/Misc.h"

#include "utils/CheckedInt.h"
#include "utils/Exceptions.h"

#include <cmath>
#include <numbers>

using namespace graphkit_detail;

QString FloatToTrimmedStr(double X)
{
    if (std::isnan(X))
        return QStringLiteral("NAN");
    if (std::isinf(X))
        return X > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    if (std::fabs(X) < 1e-6)
        X = 0;
    QString s = QString::number(X, 'f', 4);
    // Four decimals were written, so the loop stops at the point at the latest and cannot eat
    // zeros of the whole part: 100 goes from "100.0000" to "100." and then to "100".
    while (s.endsWith(u'0'))
        s.chop(1);
    if (s.endsWith(u'.'))
        s.chop(1);
    // A value that rounds to zero carries no sign.
    if (s == QLatin1String("-0"))
        s = QStringLiteral("0");
    return s;
}

double IntHypot(int DX, int DY)
{
    // Both squares and their sum are checked one by one: a leg of 46340 still fits when squared,
    // 46341 raises.
    const int sum = checkedInt(std::int64_t(checkedInt(std::int64_t(DX) * DX)) +
                               checkedInt(std::int64_t(DY) * DY));
    return std::sqrt(double(sum));
}

void AddThickLineQuad(QPoint P1, QPoint P2, int Width, TDoublePtList &List)
{
    // Width 3 gives an offset of 1 to each side; Width 1 gives 0, which lays both sides on the
    // line itself.
    const double h = checkedSub(Width, 1) / 2.0;
    const int dx = checkedSub(P2.x(), P1.x()), dy = checkedSub(P2.y(), P1.y());
    const double len = IntHypot(dx, dy);
    double ux = 0, uy = 0;
    // Coinciding ends have no direction: ux and uy stay 0 and all four corners fall on P1.
    if (len > 1e-12) {
        ux = dx / len;
        uy = dy / len;
    }
    const double x1 = P1.x(), y1 = P1.y(), x2 = P2.x(), y2 = P2.y();
    List.AddXY(x1 + h * uy, y1 - h * ux);
    List.AddXY(x2 + h * uy, y2 - h * ux);
    List.AddXY(x2 - h * uy, y2 + h * ux);
    List.AddXY(x1 - h * uy, y1 + h * ux);
}

double VectorAngle(double Y, double X)
{
    constexpr double pi = std::numbers::pi;
    if (X > 0) {
        const double a = std::atan(Y / X);
        return Y < 0 ? a + 2 * pi : a;
    }
    if (X < 0)
        return std::atan(Y / X) + pi;
    if (Y > 0)
        return pi / 2;
    if (Y < 0)
        return 3 * pi / 2;
    return 0;
}

double ArcCosine(double X)
{
    if (X == 0)
        return std::numbers::pi / 2;
    const double r = 1 - X * X;
    if (r < 0)
        throw EInvalidOp(QStringLiteral("Invalid floating point operation"));
    return std::atan(std::sqrt(r) / X);
}

double PowerOf(double Base, double Exponent)
{
    // Round (ties to even) only where the value fits; beyond it the
    // exponent is no small whole number anyway.
    if (std::fabs(Exponent) < 1e9) {
        const double n = std::nearbyint(Exponent);
        // Large whole exponents of either sign take the exp path, so that no
        // exponent costs more than 100 steps.
        if (std::fabs(n - Exponent) < 1e-6 && n <= 100 && n >= -100) {
            double r = 1;
            if (n >= 0) {
                for (int i = 0; i < int(n); ++i)
                    r *= Base;
            } else {
                for (int i = 0; i < int(-n); ++i) {
                    if (Base == 0)
                        throw EZeroDivide(QStringLiteral("Floating point division by zero"));
                    r /= Base;
                }
            }
            return r;
        }
    }
    if (Base == 0)
        return 0;
    if (Base < 0)
        throw EInvalidOp(QStringLiteral("Invalid floating point operation"));
    const double r = std::exp(Exponent * std::log(Base));
    // Infinity is an error only when it came from finite operands; an infinite one passes through.
    if (std::isinf(r) && std::isfinite(Base) && std::isfinite(Exponent))
        throw EOverflow(QStringLiteral("Floating point overflow"));
    return r;
}

void PointsToRect(QPoint P1, QPoint P2, QRect &R)
{
    R.setCoords(std::min(P1.x(), P2.x()), std::min(P1.y(), P2.y()), std::max(P1.x(), P2.x()),
                std::max(P1.y(), P2.y()));
}

bool PointInPolygon(const TDoublePtList &List, double X, double Y)
{
    bool inside = false;
    const int n = List.Count();
    for (int i = 0, j = n - 1; i < n; j = i++) {
        const double xi = List.GetX(i), yi = List.GetY(i), xj = List.GetX(j), yj = List.GetY(j);
        // An edge counts at its smaller Y but not at its larger, so a corner shared by two rising
        // edges is crossed once. A horizontal edge never qualifies, which keeps the divisor from
        // being zero.
        if (((yi <= Y && Y < yj) || (yj <= Y && Y < yi)) && (xj - xi) * (Y - yi) / (yj - yi) + xi > X)
            inside = !inside;
    }
    return inside;
}

double MinDouble(double A, double B)
{
    return A < B ? A : B;
}
