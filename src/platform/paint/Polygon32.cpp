/*
 * Keeps all contours in one flat point array, with m_ends marking where each one stops, and builds
 * stroke bands from them. contour() cuts a view out of that array; grow() walks each view edge by
 * edge and hands quads and triangles to addQuad and addTriangle, which give them all the same
 * turning direction. Each such piece becomes a contour of its own in Result.
 */
#include "platform/paint/Polygon32.h"

#include <cmath>

void Polygon32::clear()
{
    m_points.clear();
    m_ends.clear();
}

void Polygon32::newContour()
{
    // The new contour starts empty: its end equals the current point count until points are added.
    m_ends.push_back(int(m_points.size()));
}

void Polygon32::add(QPointF P)
{
    // Adding a point to an empty polygon opens the first contour by itself.
    if (m_ends.empty())
        m_ends.push_back(0);
    m_points.push_back(P);
    m_ends.back() = int(m_points.size());
}

void Polygon32::addContour(std::span<const QPointF> Points)
{
    newContour();
    // Points must not view this polygon's own array, since the insertion may move that array.
    m_points.insert(m_points.end(), Points.begin(), Points.end());
    m_ends.back() = int(m_points.size());
}

std::span<const QPointF> Polygon32::contour(int I) const
{
    const int begin = I == 0 ? 0 : m_ends[std::size_t(I) - 1];
    return std::span<const QPointF>(m_points.data() + begin, std::size_t(m_ends[std::size_t(I)] - begin));
}

void Polygon32::outline(Polygon32 &Result) const
{
    // Result is emptied before this polygon is read, so it must be a different object.
    Result.clear();
    Result.m_closed = m_closed;
    for (int i = 0; i < contourCount(); ++i)
        Result.addContour(contour(i));
}

namespace {

double cross(QPointF A, QPointF B)
{
    return A.x() * B.y() - A.y() * B.x();
}

// Twice the signed area of a small polygon.
double signedArea(const QPointF *P, int N)
{
    double a = 0;
    for (int i = 0; i < N; ++i)
        a += cross(P[i], P[(i + 1) % N]);
    return a;
}

} // namespace

void Polygon32::addQuad(QPointF A, QPointF B, QPointF C, QPointF D)
{
    const QPointF q[4] = {A, B, C, D};
    newContour();
    // The corners are reversed when the area is negative. The square (0,0) (1,0) (1,1) (0,1) sums
    // to 2 and keeps its order.
    if (signedArea(q, 4) >= 0)
        m_points.insert(m_points.end(), {A, B, C, D});
    else
        m_points.insert(m_points.end(), {D, C, B, A});
    m_ends.back() = int(m_points.size());
}

void Polygon32::addTriangle(QPointF A, QPointF B, QPointF C)
{
    const QPointF t[3] = {A, B, C};
    newContour();
    if (signedArea(t, 3) >= 0)
        m_points.insert(m_points.end(), {A, B, C});
    else
        m_points.insert(m_points.end(), {C, B, A});
    m_ends.back() = int(m_points.size());
}

void Polygon32::grow(double Width, Polygon32 &Result, double /*EdgeSharpness*/) const
{
    Result.clear();
    Result.m_closed = true;
    const double h = std::fabs(Width) / 2;
    // Written as a negation so that a NaN width also ends here, with Result left empty.
    if (!(h > 0))
        return;

    for (int c = 0; c < contourCount(); ++c) {
        const std::span<const QPointF> pts = contour(c);
        // Consecutive equal points make no edge; the walk below steps over
        // them by looking for the next distinct point.
        const int n = int(pts.size());
        int first = -1, prev = -1;
        QPointF firstDir, prevDir;
        bool havePrev = false;

        // Fills the gap on the outer side of the corner at P, between an edge arriving along D1
        // and one leaving along D2, both unit vectors. The edge quads already overlap on the inner
        // side.
        auto join = [&](QPointF P, QPointF D1, QPointF D2) {
            const double cr = cross(D1, D2);
            const double dot = D1.x() * D2.x() + D1.y() * D2.y();
            if (std::fabs(cr) < 1e-12 && dot > 0)
                return; // straight on
            const QPointF n1(-D1.y(), D1.x()), n2(-D2.y(), D2.x());
            const double s = cr > 0 ? -1.0 : 1.0; // the outer side
            const QPointF o1 = P + s * h * n1, o2 = P + s * h * n2;
            QPointF m = n1 + n2;
            const double len = std::hypot(m.x(), m.y());
            if (len > 1e-12) {
                m /= len;
                // The mitre tip lies h / cosHalf from P. A right angle has cosHalf 0.707 and a tip
                // at 1.41 h; the 0.5 limit caps it at 2 h.
                const double cosHalf = m.x() * n1.x() + m.y() * n1.y();
                if (cosHalf >= 0.5) {
                    Result.addQuad(P, o1, P + s * (h / cosHalf) * m, o2);
                    return;
                }
            }
            Result.addTriangle(P, o1, o2);
        };

        for (int i = 0; i < n; ++i) {
            if (prev >= 0 && pts[std::size_t(i)] == pts[std::size_t(prev)])
                continue;
            if (prev < 0) {
                first = prev = i;
                continue;
            }
            const QPointF a = pts[std::size_t(prev)], b = pts[std::size_t(i)];
            QPointF d = b - a;
            d /= std::hypot(d.x(), d.y());
            const QPointF nrm(-d.y() * h, d.x() * h);
            Result.addQuad(a + nrm, b + nrm, b - nrm, a - nrm);
            if (havePrev)
                join(a, prevDir, d);
            else
                firstDir = d;
            prevDir = d;
            havePrev = true;
            prev = i;
        }
        // Without an edge, as when all points are equal, there is nothing to close.
        if (!havePrev || !m_closed)
            continue;
        // Closing edge from the last distinct point back to the first.
        const QPointF a = pts[std::size_t(prev)], b = pts[std::size_t(first)];
        if (a != b) {
            QPointF d = b - a;
            d /= std::hypot(d.x(), d.y());
            const QPointF nrm(-d.y() * h, d.x() * h);
            Result.addQuad(a + nrm, b + nrm, b - nrm, a - nrm);
            join(a, prevDir, d);
            join(b, d, firstDir);
        } else {
            // The contour repeats its first point at the end, so no closing edge is needed and
            // only one corner is left to fill.
            join(b, prevDir, firstDir);
        }
    }
}
