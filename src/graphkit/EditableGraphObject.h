#pragma once
// What the drawing manager, its tools and the grading of drawings ask of a
// figure the student drew, so that none of them depends on a concrete kind.
// A drawn object is a graph part and the graph owns it: the interface is
// found on a part by dynamic_cast and carries no ownership.
//
// Kinds (GetKind): 0 line, 1 circle, 2 parabola up/down, 3 parabola
// left/right, 4 point, 5 triangle, 6 rectangle, 7 curve through three
// points, 8 curve through the points sorted by x, 9 arrow, 10 double arrow,
// 11 text (labels too), 12 fill region, 13 polygon.

#include "graphkit/KVGraphColor.h"
#include "graphkit/KVGraphTypes.h"

#include <QString>
#include <QStringList>

#include <cstdint>

class QObject;
class TKVCustomGraph;
class TKVGraphExprPt;
class TGraphObjectLabel;

// What a drawn object asks of the drawing manager: the graph it draws on,
// whether new labels are formulas, the texts a label's menu offers, the
// end of an in-place edit (which the manager routes back to the object),
// and word that the object changed itself (a label picked from its menu).
class IGraphObjectManager
{
public:
    virtual ~IGraphObjectManager() = default;
    virtual TKVCustomGraph *Graph() const = 0;
    virtual bool FormulaLabels() const = 0;
    virtual QStringList LabelTexts() const = 0;
    virtual void EndEdit() = 0;
    virtual void DrawingChanged() {}
};

class IEditableGraphObject
{
public:
    // Pixels from a point in plot units to the figure; -1 when not near or
    // not computable.
    virtual int HitDistance(double X, double Y) = 0;
    virtual int GetPointCount() const = 0;
    // An index outside the points raises EListError.
    virtual TKVGraphExprPt *GetPoint(int Index) const = 0;
    // Sets a point's texts (4 significant digits) and re-anchors the label;
    // an index outside the points does nothing.
    virtual void SetPoint(int Index, double X, double Y) = 0;
    // The figure for an explicit set of points (the outline shown while a
    // handle is dragged).
    virtual void DrawShape(Bitmap32 &Bitmap, const TKVGraphPtArray &Points, Color32 Color) = 0;
    virtual QObject *GetComponent() = 0;
    virtual void SetColor(TColor Color) = 0;
    virtual TColor GetColor() const = 0;
    // A new point "0", "0" at the end of the list.
    virtual TKVGraphExprPt *AddPoint() = 0;
    virtual bool GetMovable() const = 0;
    virtual void SetMovable(bool Value) = 0;
    // 0 solid, 1 dashed, 2 the kind has no line style.
    virtual std::uint8_t GetLineStyle() const = 0;
    virtual void SetLineStyle(std::uint8_t Style) = 0;
    virtual bool BeginEdit(IGraphObjectManager *Manager) = 0;
    virtual bool EndEdit() = 0;
    virtual std::uint8_t GetKind() const = 0;
    virtual void CreateLabel(IGraphObjectManager *Manager) = 0;
    // A handle is being dragged to (X, Y); a kind may constrain it.
    virtual void HandleMoving(int Index, double &X, double &Y) = 0;
    virtual TGraphObjectLabel *GetLabel() const = 0;
    virtual void GetLabelText(QString &Text) const = 0;
    virtual void SetLabelText(IGraphObjectManager *Manager, const QString &Text) = 0;
    virtual bool CanSelect() const = 0;
    virtual void Click(IGraphObjectManager *Manager, double X, double Y) = 0;
    // The index of the point that moves the whole figure, or -1.
    virtual int GetCenterHandle() const = 0;
    virtual void SetShowPoints(bool Value) = 0;
    virtual bool GetShowPoints() const = 0;

protected:
    ~IEditableGraphObject() = default;
};
