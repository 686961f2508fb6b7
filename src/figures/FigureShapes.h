#pragma once
// The shape kinds of a figure: line, rectangle, arc, ellipse, polygon and
// polyline. Each draws its unit shape through the painter and viewport, is
// read and written as its own XML element, imports one instruction of the
// figure text format, and answers hit tests in world coordinates.
//
// Unit shapes: a line runs from (0,0) to (1,0); a rectangle is the square
// (0,0)-(1,1); an arc is the quarter ellipse centred at (0,1) from (0,0) to
// (1,1); an ellipse is inscribed in the unit square; polygons and polylines
// keep their points normalised into it.
//
// Window point buffers hold at most MaxWindowPoints points; a shape that
// would need more raises ERangeError before anything is allocated.

#include "figures/FigureElement.h"
#include "figures/FigureStyles.h"

#include <QPoint>

#include <array>
#include <vector>

constexpr int MaxWindowPoints = 16001;

// Shared by the element kinds' readers and writers: the placement
// attributes ("shiftx" to "inserty", "angle" when ReadAngle, "width" and
// "height" unless ScaleDefault is null, and "color"); the new element Tag
// under Parent with "name" and the placement attributes; the hit test of
// the unit square under local . P.
void ReadPlacement(TAbstractElement &E, TXmlNode Element, const QString &ScaleDefault, bool ReadAngle);
TXmlNode WriteStart(TAbstractElement &E, TXmlNode Parent, const char *Tag);
bool UnitSquareHit(TAbstractElement &E, TFigureMatrix &P, double X, double Y);

class TLineElement : public TAbstractElement
{
public:
    explicit TLineElement(TAbstractElement *AParent);

    TLineArrowStyle ArrowStyle = arNone;
    TLineStyle Style = lnSolid;
    int Thickness = 1;
    int ArrowSize = 11;
    // The arrows of the last paint, in window pixels: tip, one side, the
    // notch where the shaft stops, the other side.
    std::array<QPoint, 4> HeadArrow{};
    std::array<QPoint, 4> TailArrow{};

    QString GetKindName() const override { return QStringLiteral("Line"); }
    // A line has no height: its ScaleY stays "0".
    void SetScaleY(const QString &) override {}
    void Paint(TShapePainter &Painter, const TViewPort &ViewPort, TFigureMatrix &P) override;
    bool HitTest(const TViewPort &ViewPort, TFigureMatrix &P, double X, double Y) override;
    void ReadFromXML(TXmlNode Element) override;
    void WriteToXML(TXmlNode Parent) override;
    void ImportText(const QString &Line) override;

    // The arrow pointing at Tip along the direction from From.
    void ComputeArrowHead(std::array<QPoint, 4> &Arrow, QPoint From, QPoint Tip) const;
};

class TRectangleElement : public TAbstractElement
{
public:
    explicit TRectangleElement(TAbstractElement *AParent);
    TLineStyle Style = lnSolid;

    QString GetKindName() const override { return QStringLiteral("Rect"); }
    void Paint(TShapePainter &Painter, const TViewPort &ViewPort, TFigureMatrix &P) override;
    bool HitTest(const TViewPort &ViewPort, TFigureMatrix &P, double X, double Y) override;
    void ReadFromXML(TXmlNode Element) override;
    void WriteToXML(TXmlNode Parent) override;
    void ImportText(const QString &Line) override;
};

class TArcElement : public TAbstractElement
{
public:
    explicit TArcElement(TAbstractElement *AParent);
    // Set by the text format only: 0, 90, 180 or 270.
    int ArcAngle = 0;

    QString GetKindName() const override { return QStringLiteral("Arc"); }
    void Paint(TShapePainter &Painter, const TViewPort &ViewPort, TFigureMatrix &P) override;
    bool HitTest(const TViewPort &ViewPort, TFigureMatrix &P, double X, double Y) override;
    void ReadFromXML(TXmlNode Element) override;
    void WriteToXML(TXmlNode Parent) override;
    void ImportText(const QString &Line) override;
};

class TEllipseElement : public TAbstractElement
{
public:
    explicit TEllipseElement(TAbstractElement *AParent);

    QString GetKindName() const override { return QStringLiteral("Ellipse"); }
    void Paint(TShapePainter &Painter, const TViewPort &ViewPort, TFigureMatrix &P) override;
    bool HitTest(const TViewPort &ViewPort, TFigureMatrix &P, double X, double Y) override;
    void ReadFromXML(TXmlNode Element) override;
    void WriteToXML(TXmlNode Parent) override;
    void ImportText(const QString &Line) override;

    // The count becomes Count; the buffer is kept while it holds Count
    // and Count is at least half of it, else made again 1.25 times Count.
    // More than MaxWindowPoints raises ERangeError first.
    void EnsurePointBuffer(int Count);
    // The polygon of the last paint that drew one.
    int PointCount() const { return m_Count; }
    int PointCapacity() const { return int(m_Buffer.size()); }
    const QPoint *WindowPoints() const { return m_Buffer.data(); }

private:
    std::vector<QPoint> m_Buffer;
    int m_Count = 0;
};

class TPolyElement : public TAbstractElement
{
public:
    explicit TPolyElement(TAbstractElement *AParent);
    TLineStyle Style = lnSolid;

    // Normalised into the unit square.
    const TDoublePtList &Points() const { return m_Points; }
    void SetPoints(const TDoublePtList &Points);
    // Points in the parent's world coordinates: normalised into their
    // bounding box, whose size becomes the scales and whose lower-left
    // corner is returned in Corner; the drawing stays in place.
    void SetWorldPoints(const TDoublePtList &Points, TDoublePt &Corner);
    // Maps the points into the window buffer.
    void Paint(TShapePainter &Painter, const TViewPort &ViewPort, TFigureMatrix &P) override;
    const std::vector<QPoint> &WindowPoints() const { return m_Window; }

protected:
    void ReadPoints(TXmlNode Element);
    void WritePoints(TXmlNode Element);
    // The transformed points of the local matrix in front of P.
    void WorldPoints(TFigureMatrix &P, TDoublePtList &Result);

    TDoublePtList m_Points;
    std::vector<QPoint> m_Window;
};

class TPolygonElement : public TPolyElement
{
public:
    explicit TPolygonElement(TAbstractElement *AParent) : TPolyElement(AParent) {}

    QString GetKindName() const override { return QStringLiteral("Polygon"); }
    void Paint(TShapePainter &Painter, const TViewPort &ViewPort, TFigureMatrix &P) override;
    bool HitTest(const TViewPort &ViewPort, TFigureMatrix &P, double X, double Y) override;
    void ReadFromXML(TXmlNode Element) override;
    void WriteToXML(TXmlNode Parent) override;
    void ImportText(const QString &Line) override;
};

class TPolylineElement : public TPolyElement
{
public:
    explicit TPolylineElement(TAbstractElement *AParent);

    QString GetKindName() const override { return QStringLiteral("Polyline"); }
    void Paint(TShapePainter &Painter, const TViewPort &ViewPort, TFigureMatrix &P) override;
    bool HitTest(const TViewPort &ViewPort, TFigureMatrix &P, double X, double Y) override;
    void ReadFromXML(TXmlNode Element) override;
    void WriteToXML(TXmlNode Parent) override;
};
