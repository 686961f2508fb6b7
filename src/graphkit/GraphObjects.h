#pragma once
// The figures a student draws on a graph, one class per kind (the numbers
// are GetKind's, see EditableGraphObject.h); texts and labels are in
// GraphTextObject.h.
//
// Painting: the object's colour, opaque, 1.2 pixels wide in its line style;
// in the region pass (AsMask) lines and curves are drawn thin and solid in
// the mask colour and the filled kinds fill with it. Filled kinds fill with
// alpha 200. DrawShape (the outline while a handle is dragged) uses the
// colour it is given, 1.5 pixels wide. A kind with the wrong number of
// points, or with a point that is not a finite number, paints nothing and
// answers -1 to HitDistance.

#include "graphkit/AbstractGraphObject.h"

#include <QLatin1String>

// Lines, optionally extended across the plot and with arrow heads.
class TGraphLineObject : public TAbstractGraphObject
{
    Q_OBJECT
    Q_PROPERTY(bool ExtendLine READ ExtendLine WRITE SetExtendLine)
    Q_PROPERTY(bool StartArrow READ StartArrow WRITE SetStartArrow)
    Q_PROPERTY(bool EndArrow READ EndArrow WRITE SetEndArrow)
public:
    Q_INVOKABLE explicit TGraphLineObject(QObject *AOwner = nullptr);

    bool ExtendLine() const { return m_extendLine; }
    void SetExtendLine(bool V);
    bool StartArrow() const { return m_startArrow; }
    void SetStartArrow(bool V);
    bool EndArrow() const { return m_endArrow; }
    void SetEndArrow(bool V);

    void Paint(Bitmap32 &Bitmap, bool AsMask, Color32 MaskColor) override;
    void DrawShape(Bitmap32 &Bitmap, const TKVGraphPtArray &Points, Color32 Color) override;
    // Two points that coincide are taken as the vertical line through them.
    int HitDistance(double X, double Y) override;
    std::uint8_t GetKind() const override { return 0; }

private:
    void DrawFigure(Bitmap32 &Bitmap, const TKVGraphPtArray &P, Color32 Color, TKVGRLineStyle Style, float Width);
    bool m_extendLine = false;
    bool m_startArrow = false;
    bool m_endArrow = false;
};

class TGraphArrowLineObject : public TGraphLineObject
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TGraphArrowLineObject(QObject *AOwner = nullptr);
    std::uint8_t GetKind() const override { return 9; }
};

class TGraphDblArrowLineObject : public TGraphLineObject
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TGraphDblArrowLineObject(QObject *AOwner = nullptr);
    std::uint8_t GetKind() const override { return 10; }
};

// Centre and a point on the circle; drawn as an ellipse on unequal scales.
class TGraphCircleObject : public TAbstractGraphObject
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TGraphCircleObject(QObject *AOwner = nullptr);
    void Paint(Bitmap32 &Bitmap, bool AsMask, Color32 MaskColor) override;
    void DrawShape(Bitmap32 &Bitmap, const TKVGraphPtArray &Points, Color32 Color) override;
    int HitDistance(double X, double Y) override;
    std::uint8_t GetKind() const override { return 1; }
    int GetCenterHandle() const override { return 0; }
};

enum TParabolaType { ptUpDown, ptLeftRight };
inline constexpr QLatin1String ParabolaTypeNames[] = {QLatin1String("updown"), QLatin1String("leftright")};

// Vertex and a second point.
class TGraphParabolaObject : public TAbstractGraphObject
{
    Q_OBJECT
    Q_PROPERTY(int ParabolaType READ ParabolaTypeOrd WRITE SetParabolaTypeOrd)
public:
    Q_INVOKABLE explicit TGraphParabolaObject(QObject *AOwner = nullptr);
    TParabolaType ParabolaType() const { return m_type; }
    void SetParabolaType(TParabolaType V);
    void Paint(Bitmap32 &Bitmap, bool AsMask, Color32 MaskColor) override;
    void DrawShape(Bitmap32 &Bitmap, const TKVGraphPtArray &Points, Color32 Color) override;
    // The curve must cross a 5-pixel box around the point; then the
    // distance to the chord through the curve at the box's sides.
    int HitDistance(double X, double Y) override;
    std::uint8_t GetKind() const override { return m_type == ptLeftRight ? 3 : 2; }

private:
    int ParabolaTypeOrd() const { return int(m_type); }
    void SetParabolaTypeOrd(int V) { SetParabolaType(V == 1 ? ptLeftRight : ptUpDown); }
    TParabolaType m_type = ptUpDown;
};

// A dot, with dotted guide lines to the axes and the coordinates at the
// plot's edges; drawn outside the plot clipping and never marked.
class TGraphPointObject : public TAbstractGraphObject
{
    Q_OBJECT
    Q_PROPERTY(bool DrawLines READ DrawLines WRITE SetDrawLines)
    Q_PROPERTY(bool DrawValues READ DrawValues WRITE SetDrawValues)
public:
    Q_INVOKABLE explicit TGraphPointObject(QObject *AOwner = nullptr);
    bool DrawLines() const { return m_drawLines; }
    void SetDrawLines(bool V);
    bool DrawValues() const { return m_drawValues; }
    void SetDrawValues(bool V);
    void Paint(Bitmap32 &Bitmap, bool AsMask, Color32 MaskColor) override;
    void DrawShape(Bitmap32 &Bitmap, const TKVGraphPtArray &Points, Color32 Color) override;
    int HitDistance(double X, double Y) override;
    std::uint8_t GetKind() const override { return 4; }

private:
    bool m_drawLines = false;
    bool m_drawValues = false;
};

// Filled; hit (0) inside by the even-odd rule, else -1 whatever the
// tolerance.
class TGraphTriangleObject : public TAbstractGraphObject
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TGraphTriangleObject(QObject *AOwner = nullptr);
    void Paint(Bitmap32 &Bitmap, bool AsMask, Color32 MaskColor) override;
    void DrawShape(Bitmap32 &Bitmap, const TKVGraphPtArray &Points, Color32 Color) override;
    int HitDistance(double X, double Y) override;
    std::uint8_t GetKind() const override { return 5; }
};

// Two opposite corners of an axis-parallel filled rectangle; a flat one is
// drawn as a line.
class TGraphRectangleObject : public TAbstractGraphObject
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TGraphRectangleObject(QObject *AOwner = nullptr);
    void Paint(Bitmap32 &Bitmap, bool AsMask, Color32 MaskColor) override;
    void DrawShape(Bitmap32 &Bitmap, const TKVGraphPtArray &Points, Color32 Color) override;
    // 0 inside or on the border, else the distance to the nearest side.
    int HitDistance(double X, double Y) override;
    std::uint8_t GetKind() const override { return 6; }

private:
    void DrawFigure(Bitmap32 &Bitmap, const TKVGraphPtArray &P, Color32 Fill, float LineWidth);
};

// The quadratic parametric curve through three points.
class TGraphCurve3Object : public TAbstractGraphObject
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TGraphCurve3Object(QObject *AOwner = nullptr);
    void Paint(Bitmap32 &Bitmap, bool AsMask, Color32 MaskColor) override;
    void DrawShape(Bitmap32 &Bitmap, const TKVGraphPtArray &Points, Color32 Color) override;
    int HitDistance(double X, double Y) override;
    std::uint8_t GetKind() const override { return 7; }
};

// The cubic spline through the points sorted by x.
class TGraphCurveXObject : public TAbstractGraphObject
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TGraphCurveXObject(QObject *AOwner = nullptr);
    void Paint(Bitmap32 &Bitmap, bool AsMask, Color32 MaskColor) override;
    void DrawShape(Bitmap32 &Bitmap, const TKVGraphPtArray &Points, Color32 Color) override;
    int HitDistance(double X, double Y) override;
    std::uint8_t GetKind() const override { return 8; }
};

// Filled; hit as the triangle.
class TGraphPolygonObject : public TAbstractGraphObject
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TGraphPolygonObject(QObject *AOwner = nullptr);
    void Paint(Bitmap32 &Bitmap, bool AsMask, Color32 MaskColor) override;
    void DrawShape(Bitmap32 &Bitmap, const TKVGraphPtArray &Points, Color32 Color) override;
    int HitDistance(double X, double Y) override;
    std::uint8_t GetKind() const override { return 13; }
};

// A fill of the area around a seed point, bounded by the plotted curves: a
// region part of the graph with the drawn objects' interface. Its label
// has no leader line and follows every change of the seed.
class TGraphRegionObject : public TKVGraphRegion, public IEditableGraphObject
{
    Q_OBJECT
    Q_PROPERTY(QStringList Points READ WritePoints WRITE ReadPoints)
public:
    Q_INVOKABLE explicit TGraphRegionObject(QObject *AOwner = nullptr);
    ~TGraphRegionObject() override;

    int HitDistance(double X, double Y) override;
    int GetPointCount() const override { return m_points.Count(); }
    TKVGraphExprPt *GetPoint(int Index) const override { return m_points.Items(Index); }
    void SetPoint(int Index, double X, double Y) override;
    // The region marker at the first point (the colour is not used).
    void DrawShape(Bitmap32 &Bitmap, const TKVGraphPtArray &Points, Color32 Color) override;
    QObject *GetComponent() override { return this; }
    void SetColor(TColor C) override { TKVGraphRegion::SetColor(C); }
    TColor GetColor() const override { return Color(); }
    TKVGraphExprPt *AddPoint() override;
    bool GetMovable() const override { return Movable; }
    void SetMovable(bool Value) override { Movable = Value; }
    std::uint8_t GetLineStyle() const override { return 2; }
    void SetLineStyle(std::uint8_t) override {}
    bool BeginEdit(IGraphObjectManager *) override { return false; }
    bool EndEdit() override { return false; }
    std::uint8_t GetKind() const override { return 12; }
    void CreateLabel(IGraphObjectManager *Manager) override;
    void HandleMoving(int, double &, double &) override {}
    TGraphObjectLabel *GetLabel() const override;
    void GetLabelText(QString &Text) const override;
    void SetLabelText(IGraphObjectManager *Manager, const QString &Text) override;
    bool CanSelect() const override { return true; }
    void Click(IGraphObjectManager *, double, double) override {}
    int GetCenterHandle() const override { return -1; }
    void SetShowPoints(bool Value) override { ShowPoints = Value; }
    bool GetShowPoints() const override { return ShowPoints; }

    virtual void PointsChanged();
    // Seeds the fill at the first point; nothing without points.
    void Paint(Bitmap32 &Bitmap, bool AsMask, Color32 MaskColor) override;

    QStringList WritePoints() const;
    void ReadPoints(const QStringList &List);

    TKVGraphExprEvaluateEvent OnEvaluate;
    bool Movable = true;
    bool ShowPoints = false;

private:
    void SeedAtFirstPoint();
    TKVObjectList<TKVGraphExprPt> m_points;
    QPointer<TGraphObjectLabel> m_label;
};
