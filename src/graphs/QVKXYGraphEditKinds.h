#pragma once
// The edit-object kinds: one per figure the drawing tools make, and the
// polyline standing for a plot of the graph. Each fixes its type word, the
// drawn kind it becomes and the points the checks work on: sample points
// (the figure traced), vertices and path points (the segments a point is
// tested against).
//
// An arrow is a line and a region is a point (class derivation), so every
// test for a line accepts arrows and every test for a point accepts regions.

#include "graphs/QVKXYGraphEditObject.h"

// Kind bits: 1 shifted left by the drawn kind.
constexpr std::uint16_t KindBit(int DrawnKind) { return std::uint16_t(1u << DrawnKind); }

// Two points on the line. A line stands for the whole line, clipped to the
// axis rectangle; arrows are segments.
class TQVKXYGraphEditLine : public TQVKXYGraphEditObject
{
public:
    explicit TQVKXYGraphEditLine(IQVKEditObjectOwner *AOwner = nullptr);
    bool IsInfinite = true;
    IEditableGraphObject *CreateGraphObject(TGraphManager *Manager) override;
    TKVGraphPtArray GetSamplePoints() override;
    TKVGraphPtArray GetPathPoints() override;
    double XOfY(double Y) override;
    double YOfX(double X) override;
    void GetMidPoint(TQVKValue &Result) override;
    const TQVKPropChain &PropertyChain() const override;
    // A point asked about an infinite line; other cases as the base.
    bool TestSide(int Direction, const TQVKValue &Arg) override;
    // Two coinciding points stand for the vertical line through them.
    bool PassesThrough(double X, double Y) override;

    // (y1 - y0)/(x1 - x0); a vertical line raises.
    double Slope();
    // Every segment of the other object's defining points within the angle
    // tolerance of this line; false for an unknown object or one of fewer
    // than two points.
    bool IsParallelToObject(const TQVKValue &Ref);
    bool IsParallelToPoints(const TQVKValue &A, const TQVKValue &B);
    // Both defining points lie on y = M x + B.
    bool IsLine(double M, double B);

protected:
    virtual int DrawnKind() const { return 0; }
};

class TQVKXYGraphEditArrow1 : public TQVKXYGraphEditLine
{
public:
    explicit TQVKXYGraphEditArrow1(IQVKEditObjectOwner *AOwner = nullptr);
    const TQVKPropChain &PropertyChain() const override;

protected:
    int DrawnKind() const override { return 9; }
};

class TQVKXYGraphEditArrow2 : public TQVKXYGraphEditLine
{
public:
    explicit TQVKXYGraphEditArrow2(IQVKEditObjectOwner *AOwner = nullptr);

protected:
    int DrawnKind() const override { return 10; }
};

// Centre, then a point on the circle.
class TQVKXYGraphEditCircle : public TQVKXYGraphEditObject
{
public:
    explicit TQVKXYGraphEditCircle(IQVKEditObjectOwner *AOwner = nullptr);
    IEditableGraphObject *CreateGraphObject(TGraphManager *Manager) override;
    // Hypot of the two points' differences; 0 without two points.
    double Radius() const;
    const TQVKPropChain &PropertyChain() const override;
    // A single point asked about; other cases as the base.
    bool TestSide(int Direction, const TQVKValue &Arg) override;
    // On the circle, not on the path from the centre.
    bool PassesThrough(double X, double Y) override;
    bool IsTangentTo(const TQVKValue &Args) override;
    bool HasRadius(double R);
    // Every point of an object, or a pair, inside the radius shortened
    // (lengthened) by a small margin.
    bool Contains(const TQVKValue &Arg);
    bool DoesNotContain(const TQVKValue &Arg);
    bool IsCircle(const TQVKValue &Centre, double R);
};

// Vertex, then a second point; ParabolaType 0 opens up or down, 1 left or
// right.
class TQVKXYGraphEditParabola : public TQVKXYGraphEditObject
{
public:
    explicit TQVKXYGraphEditParabola(IQVKEditObjectOwner *AOwner = nullptr);
    std::uint8_t ParabolaType = 0;
    IEditableGraphObject *CreateGraphObject(TGraphManager *Manager) override;
    void WriteToXML(TXmlNode Element) override;
    void ReadFromXML(TXmlNode Element) override;
    TKVGraphPtArray GetSamplePoints() override;
    // At the y (x) of a defining point, that point's x (y).
    double XOfY(double Y) override;
    double YOfX(double X) override;
    int DrawnKind() const { return ParabolaType == 0 ? 2 : 3; }
    const TQVKPropChain &PropertyChain() const override;
    bool TestSide(int Direction, const TQVKValue &Arg) override;
    bool PassesThrough(double X, double Y) override;
    bool IsTangentTo(const TQVKValue &Args) override;

    // A second point level with (straight above) the vertex: the parabola
    // was drawn as a line.
    bool IsHorizontalLine();
    bool IsVerticalLine();
    bool IsDegenerate() { return IsHorizontalLine() || IsVerticalLine(); }
    bool IsUp();
    bool IsDown();
    bool IsLeft();
    bool IsRight();
    // "H" or "V", the vertex (h, k), the factor a.
    bool IsParabola(const TQVKValue &Args);
    // P on the concave (convex) side beyond the tolerance.
    bool IsInside(const TKVGraphPt &P);
    bool IsOutside(const TKVGraphPt &P);
};

class TQVKXYGraphEditPoint : public TQVKXYGraphEditObject
{
public:
    explicit TQVKXYGraphEditPoint(IQVKEditObjectOwner *AOwner = nullptr);
    IEditableGraphObject *CreateGraphObject(TGraphManager *Manager) override;
    const TQVKPropChain &PropertyChain() const override;
    // About an infinite line, a parabola or a circle that object answers
    // the opposite question.
    bool TestSide(int Direction, const TQVKValue &Arg) override;
};

// Where the fill starts; its colour is always the fill colour.
class TQVKXYGraphEditRegion : public TQVKXYGraphEditPoint
{
public:
    explicit TQVKXYGraphEditRegion(IQVKEditObjectOwner *AOwner = nullptr);
    IEditableGraphObject *CreateGraphObject(TGraphManager *Manager) override;
    void ReadFromXML(TXmlNode Element) override;
};

// The anchor point; Text carries the words.
class TQVKXYGraphEditText : public TQVKXYGraphEditObject
{
public:
    explicit TQVKXYGraphEditText(IQVKEditObjectOwner *AOwner = nullptr);
    QString Text;
    IEditableGraphObject *CreateGraphObject(TGraphManager *Manager) override;
    const TQVKPropChain &PropertyChain() const override;
    void WriteToXML(TXmlNode Element) override;
    void ReadFromXML(TXmlNode Element) override;
};

class TQVKXYGraphEditTriangle : public TQVKXYGraphEditObject
{
public:
    explicit TQVKXYGraphEditTriangle(IQVKEditObjectOwner *AOwner = nullptr);
    IEditableGraphObject *CreateGraphObject(TGraphManager *Manager) override;
    const TQVKPropChain &PropertyChain() const override;
};

// Two opposite corners of an axis-parallel rectangle; the path is their
// diagonal.
class TQVKXYGraphEditRectangle : public TQVKXYGraphEditObject
{
public:
    explicit TQVKXYGraphEditRectangle(IQVKEditObjectOwner *AOwner = nullptr);
    IEditableGraphObject *CreateGraphObject(TGraphManager *Manager) override;
    void ReadFromXML(TXmlNode Element) override;
    // (x0, y0), (x0, y1), (x1, y1), (x1, y0).
    TKVGraphPtArray GetVertices() override;
    const TQVKPropChain &PropertyChain() const override;
};

// The corners in order; the path is the open chain.
class TQVKXYGraphEditPolygon : public TQVKXYGraphEditObject
{
public:
    explicit TQVKXYGraphEditPolygon(IQVKEditObjectOwner *AOwner = nullptr);
    IEditableGraphObject *CreateGraphObject(TGraphManager *Manager) override;
};

// Start, a middle point, end of a quadratic parametric curve.
class TQVKXYGraphEditCurve3 : public TQVKXYGraphEditObject
{
public:
    explicit TQVKXYGraphEditCurve3(IQVKEditObjectOwner *AOwner = nullptr);
    IEditableGraphObject *CreateGraphObject(TGraphManager *Manager) override;
    // 100 samples of the curve fitted on the points normalised by the axis
    // ranges (-10..10 without a graph).
    TKVGraphPtArray GetSamplePoints() override;
    // The middle point above (below) the chord of the ends.
    bool IsConcave() override;
    bool IsConvex() override;
    const TQVKPropChain &PropertyChain() const override;
};

// The spline through the points sorted by x.
class TQVKXYGraphEditCurve4 : public TQVKXYGraphEditObject
{
public:
    explicit TQVKXYGraphEditCurve4(IQVKEditObjectOwner *AOwner = nullptr);
    IEditableGraphObject *CreateGraphObject(TGraphManager *Manager) override;
    // 100 samples from the smallest to the largest x.
    TKVGraphPtArray GetSamplePoints() override;
    // Points 1 and 2 above (below) the chord of points 0 and 3.
    bool IsConcave() override;
    bool IsConvex() override;
    const TQVKPropChain &PropertyChain() const override;
};

// The sample points of a plot; never drawn and never written.
class TQVKXYGraphEditPolyline : public TQVKXYGraphEditObject
{
public:
    explicit TQVKXYGraphEditPolyline(IQVKEditObjectOwner *AOwner = nullptr);
};
