/*
 * Provides the common base of graph objects defined by a list of expression points with an
 * optional label. Changes made through SetPoint, ReadPoints or SetLabelText end in PointsChanged,
 * which lets AnchorLabel place the label if its position is not yet set. Hit testing, shape
 * drawing, editing, moving and clicking have neutral defaults here for derived classes to replace.
 * The label belongs to the same parent as the object, but its lifetime is tied to the object.
 */
#include "graphkit/AbstractGraphObject.h"

#include "graphkit/GraphPlotRoutines.h"
#include "graphkit/GraphTextObject.h"

#include <cmath>

namespace GraphObjectPoints {

QStringList Write(const TKVObjectList<TKVGraphExprPt> &Points)
{
    QStringList out;
    for (int i = 0; i < Points.Count(); ++i)
        out << Points[i]->X + QChar(0) + Points[i]->Y;
    return out;
}

void Read(const QStringList &List, TKVObjectList<TKVGraphExprPt> &Points,
          const std::function<TKVGraphExprPt *()> &Add)
{
    Points.Clear();
    for (const QString &s : List) {
        // Words are separated by NUL and empty words skipped, so an empty
        // X text lets the Y text stand as X.
        const QStringList words = s.split(QChar(0), Qt::SkipEmptyParts);
        // Add must append the new point to Points itself, as AddPoint does for ReadPoints; here it
        // is only filled in. A missing word gives an empty text.
        TKVGraphExprPt *p = Add();
        p->X = words.value(0);
        p->Y = words.value(1);
    }
}

// Places the label at the rightmost point and aligns it by its height among the points. For (0,
// 0), (4, 2), (4, 1) the last point wins, its relative height is 0.5 and the label stays in the
// middle; at (4, 2) it would be 1 and give taTop.
void AnchorLabel(TGraphObjectLabel &Label, const TKVObjectList<TKVGraphExprPt> &Points)
{
    double minY = 0, maxY = 0;
    if (Points.Count() > 0) {
        if (Label.PositionSet())
            return;
        TKVGraphPt p = Points[0]->GetPoint();
        minY = maxY = p.Y;
        int ref = 0;
        for (int i = 1; i < Points.Count(); ++i) {
            const TKVGraphPt q = Points[i]->GetPoint();
            maxY = std::max(maxY, q.Y);
            minY = std::min(minY, q.Y);
            // The rightmost point; among equal x the last one.
            if (q.X >= p.X) {
                p = q;
                ref = i;
            }
        }
        Label.LabelPoint()->SetPoint(p);
        Label.SetRefPoint(ref);
        const TKVGraphPt r = Points[ref]->GetPoint();
        // p came from the reference point itself, so the label starts without an offset from it.
        Label.SetDX(p.X - r.X);
        Label.SetDY(p.Y - r.Y);
    }
    if (Label.PositionSet())
        return;
    Label.SetHAlignment(taLeftJustify);
    Label.SetVAlignment(taMiddle);
    try {
        // Points at one height leave no range to divide by, and the label keeps its middle
        // alignment.
        if (!PlotSameValue(minY, maxY)) {
            const double f = (Label.LabelPoint()->GetY() - minY) / (maxY - minY);
            if (f > 0.9)
                Label.SetVAlignment(taTop);
            else if (f < 0.1)
                Label.SetVAlignment(taBottom);
        }
    } catch (const std::exception &) {
        // Only the vertical alignment is lost; the label is still placed.
    }
    // From now on AnchorLabel returns early, so the label stays where it is when points or text
    // change.
    Label.SetPositionSet(true);
}

} // namespace GraphObjectPoints

TAbstractGraphObject::TAbstractGraphObject(QObject *AOwner)
    : TKVGraphCustomPlot(AOwner)
{
}

TAbstractGraphObject::~TAbstractGraphObject()
{
    // The label is a child of this object's parent, so destroying this object would not remove it
    // by itself.
    delete m_label.data();
}

TGraphObjectLabel *TAbstractGraphObject::GetLabel() const
{
    return m_label.data();
}

int TAbstractGraphObject::HitDistance(double, double)
{
    return -1;
}

void TAbstractGraphObject::DrawShape(Bitmap32 &, const TKVGraphPtArray &, Color32)
{
}

bool TAbstractGraphObject::BeginEdit(IGraphObjectManager *)
{
    return false;
}

bool TAbstractGraphObject::EndEdit()
{
    return false;
}

void TAbstractGraphObject::HandleMoving(int, double &, double &)
{
}

void TAbstractGraphObject::Click(IGraphObjectManager *, double, double)
{
}

TKVGraphExprPt *TAbstractGraphObject::AddPoint()
{
    auto *p = new TKVGraphExprPt;
    // The point takes the handler the object has at this moment, so OnEvaluate should be set
    // before points are added.
    p->OnEvaluate = OnEvaluate;
    m_points.Add(p);
    return p;
}

void TAbstractGraphObject::SetPoint(int Index, double X, double Y)
{
    if (Index < 0 || Index >= m_points.Count())
        return;
    m_points[Index]->SetX(X);
    m_points[Index]->SetY(Y);
    PointsChanged();
}

std::uint8_t TAbstractGraphObject::GetLineStyle() const
{
    if (!HasLineStyle)
        return 2;
    // Reports 0 for solid, 1 for any other style and 2 for an object without one. SetLineStyle
    // turns 1 into dashed, so writing back the value read from a dotted line makes it dashed.
    return LineStyle() == grSolid ? 0 : 1;
}

void TAbstractGraphObject::SetLineStyle(std::uint8_t Style)
{
    if (!HasLineStyle)
        return;
    TKVGraphCustomPlot::SetLineStyle(Style == 1 ? grDashed : grSolid);
}

void TAbstractGraphObject::CreateLabel(IGraphObjectManager *Manager)
{
    // A second call keeps the existing label, which lets SetLabelText call this without checking.
    if (m_label)
        return;
    auto *label = new TGraphObjectLabel(parent());
    m_label = label;
    label->SetFormula(Manager && Manager->FormulaLabels());
    label->ParentObject = this;
    label->SetTag(-1);
    label->AddPoint();
    // Comes last because anchoring writes to the label's point and alignment.
    PointsChanged();
}

void TAbstractGraphObject::GetLabelText(QString &Text) const
{
    Text = m_label ? m_label->Text() : QString();
}

void TAbstractGraphObject::SetLabelText(IGraphObjectManager *Manager, const QString &Text)
{
    CreateLabel(Manager);
    m_label->SetTextQuietly(Text);
    PointsChanged();
}

void TAbstractGraphObject::PointsChanged()
{
    if (m_label)
        GraphObjectPoints::AnchorLabel(*m_label, m_points);
}

void TAbstractGraphObject::Paint(Bitmap32 &Bitmap, bool, Color32)
{
    if (ShowPoints)
        PaintPoints(Bitmap);
}

void TAbstractGraphObject::PaintPoints(Bitmap32 &Bitmap)
{
    if (!GetGraph())
        return;
    const Color32 c = OpaqueColor();
    // At most the first two points are marked. Values that are not finite are skipped, as they
    // have no fixed-point position.
    for (int i = 0; i < std::min(2, m_points.Count()); ++i) {
        const TKVGraphPt p = m_points[i]->GetPoint();
        if (std::isfinite(p.X) && std::isfinite(p.Y))
            DrawGraphSymbol(Bitmap, grCircle, XToFixed(p.X), YToFixed(p.Y), c, c, true, 3);
    }
}

QStringList TAbstractGraphObject::WritePoints() const
{
    return GraphObjectPoints::Write(m_points);
}

void TAbstractGraphObject::ReadPoints(const QStringList &List)
{
    GraphObjectPoints::Read(List, m_points, [this] { return AddPoint(); });
    // Runs once after the whole list is read. Anchoring after each point would fix the label at
    // the first one, since a position once set is kept.
    PointsChanged();
}

TKVGraphPtArray TAbstractGraphObject::PlotPoints() const
{
    // The values are computed now, so the array does not follow later changes to the expressions.
    TKVGraphPtArray out;
    out.reserve(std::size_t(m_points.Count()));
    for (int i = 0; i < m_points.Count(); ++i)
        out.push_back(m_points[i]->GetPoint());
    return out;
}
