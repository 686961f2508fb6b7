#pragma once
// A set of contours in pixel coordinates, the shape Bitmap32 fills. Besides
// holding points it turns paths into thick strokes: outline() takes the
// polygon's edges as paths to stroke and grow() turns paths into a band of a
// given width that fills with the non-zero rule. The containers only grow,
// so a polygon reused for shape after shape stops allocating.

#include <QPointF>

#include <span>
#include <vector>

class Polygon32
{
public:
    // Closed: every contour's last point joins its first (a polygon); open:
    // the contours are polylines (only matters for outline and grow).
    bool closed() const { return m_closed; }
    void setClosed(bool Closed) { m_closed = Closed; }

    void clear();
    // Starts a new contour; points added go to the last contour.
    void newContour();
    void add(QPointF P);
    void add(double X, double Y) { add(QPointF(X, Y)); }
    void addContour(std::span<const QPointF> Points);

    int contourCount() const { return int(m_ends.size()); }
    std::span<const QPointF> contour(int I) const;
    const std::vector<QPointF> &points() const { return m_points; }
    bool isEmpty() const { return m_points.empty(); }

    // The polygon's edges as paths to stroke, into Result: each contour once,
    // closed or open as this polygon is.
    void outline(Polygon32 &Result) const;
    // The band Width pixels wide around this polygon's paths (Width / 2 on
    // either side), into Result, to be filled with the non-zero rule: one
    // quadrilateral per edge and a wedge on the outer side of each corner,
    // all turning the same way, so that overlaps never cancel. Corners are
    // mitred up to twice the half width, bevelled beyond; open ends are cut
    // square at the end points. EdgeSharpness is accepted for callers that
    // pass one and does not change the result.
    void grow(double Width, Polygon32 &Result, double EdgeSharpness = 0) const;

private:
    void addQuad(QPointF A, QPointF B, QPointF C, QPointF D);
    void addTriangle(QPointF A, QPointF B, QPointF C);

    std::vector<QPointF> m_points;
    std::vector<int> m_ends; // one past the last point of each contour
    bool m_closed = true;
};
