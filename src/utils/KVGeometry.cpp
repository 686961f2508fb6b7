#include "utils/KVGeometry.h"

#include <cmath>

TKVGraphPt MakeGraphPt(double X, double Y)
{
    return TKVGraphPt{X, Y};
}

bool IntersectSegments(const TKVGraphPt &A1, const TKVGraphPt &A2, const TKVGraphPt &B1,
                       const TKVGraphPt &B2, TKVGraphPt &R, double Tolerance)
{
    const double dAX = A2.X - A1.X;
    const double dAY = A2.Y - A1.Y;
    const double dBX = B2.X - B1.X;
    const double dBY = B2.Y - B1.Y;
    const double det = dAX * dBY - dAY * dBX;
    // A NaN determinant fails this test too, so it falls through to the
    // range checks below, which reject it.
    if (std::fabs(det) <= 1e-12)
        return false;

    const double ex = A1.X - B1.X;
    const double ey = A1.Y - B1.Y;
    const double tA = (ey * dBX - ex * dBY) / det;
    const double tB = (ey * dAX - ex * dAY) / det;

    // Written so that a NaN parameter fails the test.
    const auto inRange = [Tolerance](double t) { return t >= -Tolerance && t <= 1.0 + Tolerance; };
    if (!inRange(tA) || !inRange(tB))
        return false;

    const TKVGraphPt hit{A1.X + tA * dAX, A1.Y + tA * dAY};
    if (!std::isfinite(hit.X) || !std::isfinite(hit.Y))
        return false;
    R = hit;
    return true;
}
