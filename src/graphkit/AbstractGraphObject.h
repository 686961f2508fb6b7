#pragma once
// The base of the figures a student draws on a graph (every kind but the
// fill region, which is a region part; see GraphObjects.h). A drawn object
// is a plot part of its graph: the graph owns it and paints it among its
// plots. Its defining points are expression texts in plot units; painting
// evaluates them.
//
// An object may carry a label (a separate graph part with the same owner).
// The object frees its label; a label freed first is simply forgotten. The
// label is anchored at the object's rightmost point the first time the
// points change after it exists; once placed it stays where it is.
//
// The points travel with the object when the graph's parts are copied: the
// "Points" property holds one string per point, the X text, a NUL and the
// Y text.

#include "graphkit/EditableGraphObject.h"
#include "graphkit/KVGraphExprPt.h"
#include "graphkit/KVGraphParts.h"
#include "utils/KVObjectList.h"

#include <QPointer>
#include <QStringList>

class TAbstractGraphObject : public TKVGraphCustomPlot, public IEditableGraphObject
{
    Q_OBJECT
    Q_PROPERTY(QStringList Points READ WritePoints WRITE ReadPoints)
public:
    explicit TAbstractGraphObject(QObject *AOwner = nullptr);
    ~TAbstractGraphObject() override;

    // IEditableGraphObject
    int HitDistance(double X, double Y) override;
    int GetPointCount() const override { return m_points.Count(); }
    TKVGraphExprPt *GetPoint(int Index) const override { return m_points.Items(Index); }
    void SetPoint(int Index, double X, double Y) override;
    void DrawShape(Bitmap32 &Bitmap, const TKVGraphPtArray &Points, Color32 Color) override;
    QObject *GetComponent() override { return this; }
    void SetColor(TColor C) override { TKVGraphCustomPlot::SetColor(C); }
    TColor GetColor() const override { return Color(); }
    TKVGraphExprPt *AddPoint() override;
    bool GetMovable() const override { return Movable; }
    void SetMovable(bool Value) override { Movable = Value; }
    std::uint8_t GetLineStyle() const override;
    void SetLineStyle(std::uint8_t Style) override;
    bool BeginEdit(IGraphObjectManager *Manager) override;
    bool EndEdit() override;
    void CreateLabel(IGraphObjectManager *Manager) override;
    void HandleMoving(int Index, double &X, double &Y) override;
    TGraphObjectLabel *GetLabel() const override;
    void GetLabelText(QString &Text) const override;
    void SetLabelText(IGraphObjectManager *Manager, const QString &Text) override;
    bool CanSelect() const override { return true; }
    void Click(IGraphObjectManager *Manager, double X, double Y) override;
    int GetCenterHandle() const override { return -1; }
    void SetShowPoints(bool Value) override { ShowPoints = Value; }
    bool GetShowPoints() const override { return ShowPoints; }

    // Anchors the label (see above).
    virtual void PointsChanged();

    // Marks the first two defining points when ShowPoints; every kind
    // paints its figure first and then calls this.
    void Paint(Bitmap32 &Bitmap, bool AsMask, Color32 MaskColor) override;
    void PaintPoints(Bitmap32 &Bitmap);

    // The "Points" property.
    QStringList WritePoints() const;
    void ReadPoints(const QStringList &List);

    // The evaluated points; a point whose texts do not evaluate makes this
    // raise (painting then skips the object).
    TKVGraphPtArray PlotPoints() const;
    // The object's colour as an opaque 32-bit colour.
    Color32 OpaqueColor() const { return Color32Of(Color()); }

    TKVGraphExprEvaluateEvent OnEvaluate;
    bool Movable = true;
    bool HasLineStyle = true;
    bool ShowPoints = false;

private:
    TKVObjectList<TKVGraphExprPt> m_points;
    QPointer<TGraphObjectLabel> m_label;
};

// Shared by the drawn objects and the fill region.
namespace GraphObjectPoints {
QStringList Write(const TKVObjectList<TKVGraphExprPt> &Points);
// Clears Points and adds one point per string through Add.
void Read(const QStringList &List, TKVObjectList<TKVGraphExprPt> &Points,
          const std::function<TKVGraphExprPt *()> &Add);
// The label anchoring of a drawn object (rightmost point, alignment by
// where that point lies between the lowest and highest y).
void AnchorLabel(TGraphObjectLabel &Label, const TKVObjectList<TKVGraphExprPt> &Points);
} // namespace GraphObjectPoints
