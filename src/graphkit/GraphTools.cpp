/*
 * Turns clicks into new graph objects and lets the student select, drag, nudge and delete existing
 * ones. A drawing tool stores points through AddPoint until it reports Done; CreateObject then
 * copies them into an object from the manager's factory, and DrawPreview shows the unfinished
 * shape up to the cursor. The selection tool puts a group of handles over the chosen object and
 * works on the handles first: during a drag only they move, and the object's points are written at
 * the drop or on a key step. Its selected object, that object's component and the handle group
 * must be set and cleared together.
 */
#include "graphkit/GraphTools.h"

#include "graphkit/AbstractGraphObject.h"
#include "graphkit/GraphObjectFactory.h"
#include "graphkit/GraphPlotRoutines.h"
#include "graphkit/GraphTextObject.h"
#include "graphkit/GraphUtils.h"
#include "graphkit/KVGraphExprPt.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace {

constexpr float PreviewWidth = 1.2f;

// Both coordinates must match. The three-point previews use it to notice a cursor resting on a
// stored point, where the third corner would add nothing.
bool samePoint(double X, double Y, const TKVGraphPt &P)
{
    return PlotSameValue(X, P.X) && PlotSameValue(Y, P.Y);
}

// Copies the rows of R from Source onto Target as they are (alpha
// included).
void copyRect(const Bitmap32 &Source, Bitmap32 &Target, QRect R)
{
    // R means the same pixels in both bitmaps, so cutting it to both rectangles keeps the row
    // pointers below inside their buffers even when the sizes differ.
    R = R.intersected(Source.rect()).intersected(Target.rect());
    if (R.isEmpty())
        return;
    // QRect::bottom() is the last row inside the rectangle, hence <=: a top of 10 and a height of
    // 5 give rows 10 to 14.
    for (int y = R.top(); y <= R.bottom(); ++y)
        std::memcpy(Target.scanLine(y) + R.left(), Source.scanLine(y) + R.left(),
                    std::size_t(R.width()) * sizeof(Color32));
}

} // namespace

// ------------------------------------------------------------- line tool

void TLineGraphTool::AddPoint(bool &Done, double X, double Y)
{
    // A click on a tool that is already full stores nothing but still reports Done.
    if (GetPointCount() < NeededPoints())
        StorePoint(MakeGraphPt(X, Y));
    Done = GetPointCount() == NeededPoints();
}

// The number picks what the factory creates: both arrows give 10, the end arrow alone 9, anything
// else 0.
int TLineGraphTool::Kind() const
{
    if (StartArrow && EndArrow)
        return 10;
    return EndArrow ? 9 : 0;
}

// Stored is the number of points already placed, so the prompt asks for the next one. 0 means
// there is nothing to ask, and GetPrompt turns it into an empty string.
int TLineGraphTool::PromptId(int Stored) const
{
    return Stored == 0 ? 101 : Stored == 1 ? 102 : 0;
}

QString TLineGraphTool::GetPrompt()
{
    const int id = PromptId(GetPointCount());
    return id ? Manager->Factory()->GetPrompt(id) : QString();
}

// Returns null while points are still wanted or when the factory makes nothing, so callers must
// test the result.
IEditableGraphObject *TLineGraphTool::CreateObject()
{
    if (GetPointCount() != NeededPoints())
        return nullptr;
    IEditableGraphObject *obj = Manager->Factory()->CreateObject(Manager->Graph(), Kind());
    if (!obj)
        return nullptr;
    for (const TKVGraphPt &p : Points) {
        TKVGraphExprPt *e = obj->AddPoint();
        // The evaluator goes on before the point is written, so the expression point never holds a
        // text without one.
        e->OnEvaluate = &TGraphManager::EvaluateText;
        e->SetPoint(p);
    }
    // The texts were written after the object was made.
    Manager->Graph()->GraphChanged();
    return obj;
}

TKVGRLineStyle TLineGraphTool::ManagerStyle() const
{
    return Manager->IsDashed() ? grDashed : grSolid;
}

// Draw works on a scratch bitmap of the layer's full size, so it can use the layer's own pixel
// coordinates and run past the plot; only the plot rectangle is brought back.
void TLineGraphTool::DrawClipped(Bitmap32 &Layer, bool Transparent,
                                 const std::function<void(Bitmap32 &Scratch)> &Draw)
{
    TKVCustomGraph *g = Manager->Graph();
    Bitmap32 scratch;
    if (Transparent) {
        scratch.setSize(Layer.width(), Layer.height());
        scratch.clear(0x00000000u);
    } else {
        // Starting from a copy of the layer lets the shape mix with the real background, so the
        // plot area can simply be copied back over the layer.
        scratch = Layer;
    }
    Draw(scratch);
    const QRect plot = g->PlotRect.ToQRect();
    if (Transparent) {
        // Blended, so that what the layer already shows (the cursor's guide
        // lines) stays under the curve.
        scratch.setDrawMode(Bitmap32::DrawMode::Blend);
        scratch.drawTo(Layer, plot, plot);
    } else {
        copyRect(scratch, Layer, plot);
    }
    // The squares for the stored points go straight onto the layer after the clipping, so one on
    // the plot's border is not cut in half and none is hidden by the shape.
    for (const TKVGraphPt &p : Points)
        DrawHandleSquare(Layer, g->AxisX()->ValueToFixed(p.X), g->AxisY()->ValueToFixed(p.Y), false);
}

// Acts only with exactly one stored point, the far end being the cursor. Later stages of shapes
// with more points belong to DrawOwnPreview.
void TLineGraphTool::DrawLinePreview(Bitmap32 &Scratch, double X, double Y)
{
    if (GetPointCount() != 1)
        return;
    TKVCustomGraph *g = Manager->Graph();
    const Color32 c = Manager->GetPreviewColor();
    const TKVGraphPt p0 = GetPoint(0);
    if (ExtendLine)
        DrawExtendedLine(Scratch, g, c, p0.X, p0.Y, X, Y, ManagerStyle(), PreviewWidth);
    else
        DrawPlotLine(Scratch, g, c, p0.X, p0.Y, X, Y, ManagerStyle(), PreviewWidth);
    // The two arrow calls pass the same ends in opposite order, which is what puts the heads at
    // opposite ends of the line.
    if (EndArrow)
        PlotArrowHead(Scratch, g, p0, MakeGraphPt(X, Y), c, 15);
    if (StartArrow)
        PlotArrowHead(Scratch, g, MakeGraphPt(X, Y), p0, c, 15);
}

// Empty hook for shapes that need more than the two-point line. DrawPreview calls it after the
// line, on the same scratch, so what it draws lies on top and is clipped too.
void TLineGraphTool::DrawOwnPreview(Bitmap32 &, double, double) {}

void TLineGraphTool::DrawPreview(Bitmap32 &Bitmap, double X, double Y)
{
    DrawClipped(Bitmap, false, [&](Bitmap32 &Scratch) {
        DrawLinePreview(Scratch, X, Y);
        DrawOwnPreview(Scratch, X, Y);
    });
}

// ---------------------------------------------------------- other shapes

int TCircleGraphTool::PromptId(int Stored) const
{
    return Stored == 0 ? 105 : Stored == 1 ? 106 : 0;
}

// Before the first click the callback draws nothing. Replacing DrawPreview, rather than the hook,
// keeps the straight line of the line tool out of the picture.
void TCircleGraphTool::DrawPreview(Bitmap32 &Bitmap, double X, double Y)
{
    DrawClipped(Bitmap, false, [&](Bitmap32 &Scratch) {
        if (GetPointCount() == 1)
            DrawPlotCircle(Scratch, Manager->Graph(), Manager->GetPreviewColor(), GetPoint(0).X, GetPoint(0).Y, X, Y,
                           ManagerStyle(), PreviewWidth);
    });
}

int TParabolaGraphTool::PromptId(int Stored) const
{
    return Stored == 0 ? 103 : Stored == 1 ? 104 : 0;
}

void TParabolaGraphTool::DrawPreview(Bitmap32 &Bitmap, double X, double Y)
{
    // Asks for the transparent scratch, so the curve is blended over the layer instead of
    // replacing the plot area.
    DrawClipped(Bitmap, true, [&](Bitmap32 &Scratch) {
        if (GetPointCount() == 1)
            DrawPlotParabola(Scratch, Manager->Graph(), Manager->GetPreviewColor(), GetPoint(0).X, GetPoint(0).Y, X, Y,
                             ManagerStyle(), ParabolaType == 1, PreviewWidth);
    });
}

int TTriangleGraphTool::PromptId(int Stored) const
{
    // 0, 1 and 2 stored points give 109, 110 and 111; with all three placed there is no prompt.
    return Stored >= 0 && Stored <= 2 ? 109 + Stored : 0;
}

// One stored point shows the first side, two show the filled triangle with the cursor as third
// corner. With the cursor on a stored corner the triangle has no area, so the side between the
// stored points is shown instead.
void TTriangleGraphTool::DrawOwnPreview(Bitmap32 &Scratch, double X, double Y)
{
    TKVCustomGraph *g = Manager->Graph();
    const Color32 c = Manager->GetPreviewColor();
    if (GetPointCount() == 1) {
        DrawPlotLine(Scratch, g, c, GetPoint(0).X, GetPoint(0).Y, X, Y, grSolid, PreviewWidth);
    } else if (GetPointCount() == 2) {
        const TKVGraphPt p0 = GetPoint(0), p1 = GetPoint(1);
        if (samePoint(X, Y, p0) || samePoint(X, Y, p1))
            DrawPlotLine(Scratch, g, c, p0.X, p0.Y, p1.X, p1.Y, grSolid, PreviewWidth);
        else
            FillPlotPolygon(Scratch, g, {p0, p1, MakeGraphPt(X, Y)}, c);
    }
}

int TRectangleGraphTool::PromptId(int Stored) const
{
    return Stored == 0 ? 112 : Stored == 1 ? 113 : 0;
}

void TRectangleGraphTool::DrawPreview(Bitmap32 &Bitmap, double X, double Y)
{
    DrawClipped(Bitmap, false, [&](Bitmap32 &Scratch) {
        if (GetPointCount() != 1)
            return;
        TKVCustomGraph *g = Manager->Graph();
        const Color32 c = Manager->GetPreviewColor();
        // The stored point and the cursor are opposite corners, and the polygon goes round them in
        // order so that its sides do not cross: (1,1) and (4,3) give (1,1), (4,1), (4,3), (1,3).
        const TKVGraphPt p0 = GetPoint(0);
        // With the cursor in line with the first corner there is no area
        // yet: show the side.
        if (!PlotSameValue(X, p0.X) && !PlotSameValue(Y, p0.Y))
            FillPlotPolygon(Scratch, g, {p0, MakeGraphPt(X, p0.Y), MakeGraphPt(X, Y), MakeGraphPt(p0.X, Y)}, c);
        else
            DrawPlotLine(Scratch, g, c, p0.X, p0.Y, X, Y, grSolid, PreviewWidth);
    });
}

int TCurve3GraphTool::PromptId(int Stored) const
{
    return Stored >= 0 && Stored <= 2 ? 114 + Stored : 0;
}

void TCurve3GraphTool::DrawOwnPreview(Bitmap32 &Scratch, double X, double Y)
{
    TKVCustomGraph *g = Manager->Graph();
    const Color32 c = Manager->GetPreviewColor();
    if (GetPointCount() == 1) {
        DrawPlotLine(Scratch, g, c, GetPoint(0).X, GetPoint(0).Y, X, Y, ManagerStyle(), PreviewWidth);
    } else if (GetPointCount() == 2) {
        // The cursor stands in for the third point. If it repeats a stored one, the straight
        // segment between the two stored points is drawn instead of a curve.
        const TKVGraphPt p0 = GetPoint(0), p1 = GetPoint(1);
        if (samePoint(X, Y, p0) || samePoint(X, Y, p1))
            DrawPlotLine(Scratch, g, c, p0.X, p0.Y, p1.X, p1.Y, ManagerStyle(), PreviewWidth);
        else
            DrawPlotCurve3(Scratch, g, {p0, p1, MakeGraphPt(X, Y)}, c, ManagerStyle(), PreviewWidth);
    }
}

int TCurve4GraphTool::PromptId(int Stored) const
{
    return Stored >= 0 && Stored <= 3 ? 117 + Stored : 0;
}

void TCurve4GraphTool::DrawOwnPreview(Bitmap32 &Scratch, double X, double Y)
{
    if (GetPointCount() == 0)
        return;
    TKVCustomGraph *g = Manager->Graph();
    const Color32 c = Manager->GetPreviewColor();
    // A copy, so that the cursor's position never ends up among the stored points.
    TKVGraphPtArray pts = Points;
    pts.push_back(MakeGraphPt(X, Y));
    // The curve needs three stored points and a cursor whose x differs from the last one's;
    // otherwise straight pieces join the points. With stored x values 0, 2 and 4, a cursor at x =
    // 4 gives the straight pieces.
    if (GetPointCount() > 2 && !PlotSameValue(X, Points.back().X))
        DrawPlotCurveX(Scratch, g, pts, c, ManagerStyle(), PreviewWidth);
    else
        DrawPlotPolyline(Scratch, g, pts, c, ManagerStyle(), PreviewWidth);
}

// Draws only a marker at the cursor, directly on the bitmap: without DrawClipped it is not cut at
// the plot's edge and no handle squares appear.
void TRegionGraphTool::DrawPreview(Bitmap32 &Bitmap, double X, double Y)
{
    TKVCustomGraph *g = Manager->Graph();
    DrawRegionMarker(Bitmap, g->AxisX()->ValueToPixel(X), g->AxisY()->ValueToPixel(Y),
                     Manager->Factory()->GetToolColor(14), false, 0);
}

// ----------------------------------------------------------------- polygon

int TPolygonGraphTool::PromptId(int Stored) const
{
    // A polygon has no fixed number of corners, so the prompt never runs out: 0, 1 and 2 stored
    // points give 123, 124 and 125, and from three on it stays 126.
    return Stored <= 2 ? 123 + Stored : 126;
}

// The first three clicks are stored wherever they fall, since fewer corners make no polygon. After
// that a click near the first corner closes the shape.
void TPolygonGraphTool::AddPoint(bool &Done, double X, double Y)
{
    Done = false;
    if (GetPointCount() < 3) {
        StorePoint(MakeGraphPt(X, Y));
        return;
    }
    // The distance is in pixels, so the closing zone looks the same at any axis scale. The closing
    // click is not stored, which would repeat the first corner: 7 pixels away closes, 8 adds a
    // corner.
    if (PixelDistance(Manager->Graph(), X, Y, GetPoint(0).X, GetPoint(0).Y) < 8)
        Done = true;
    else
        StorePoint(MakeGraphPt(X, Y));
}

// Does not check the number of points. AddPoint and KeyDown both see to it that at least three are
// stored before the polygon is finished.
IEditableGraphObject *TPolygonGraphTool::CreateObject()
{
    IEditableGraphObject *obj = Manager->Factory()->CreateObject(Manager->Graph(), Kind());
    if (!obj)
        return nullptr;
    for (const TKVGraphPt &p : Points) {
        TKVGraphExprPt *e = obj->AddPoint();
        e->OnEvaluate = &TGraphManager::EvaluateText;
        e->SetPoint(p);
    }
    Manager->Graph()->GraphChanged();
    return obj;
}

// The line runs through the corners to the cursor and is left open; it is not led back to the
// first corner.
void TPolygonGraphTool::DrawPreview(Bitmap32 &Bitmap, double X, double Y)
{
    DrawClipped(Bitmap, false, [&](Bitmap32 &Scratch) {
        if (GetPointCount() == 0)
            return;
        TKVGraphPtArray pts = Points;
        pts.push_back(MakeGraphPt(X, Y));
        DrawPlotPolyline(Scratch, Manager->Graph(), pts, Manager->GetPreviewColor(), grSolid, PreviewWidth);
    });
}

// Escape finishes the polygon with the corners placed so far, without a closing click. With fewer
// than three the key does nothing here.
void TPolygonGraphTool::KeyDown(int &Key, Qt::KeyboardModifiers)
{
    if (Key != Qt::Key_Escape || GetPointCount() < 3)
        return;
    TGraphManager *m = Manager;
    IEditableGraphObject *obj = CreateObject();
    if (!obj)
        return;
    obj->SetColor(m->GetObjectColor(obj));
    // LabelKinds is a bit mask, and bit 13 (value 8192) decides whether this object gets a label.
    // The label must exist before SelectObject, because the selection builds its handles from what
    // the object has then.
    if ((m->LabelKinds >> 13) & 1)
        m->CreateObjectLabel(obj);
    // This switches tools: the manager keeps this tool alive until we return.
    m->SelectObject(obj);
}

// ------------------------------------------------------------ selection

TSelectionTool::~TSelectionTool()
{
    // The handles' callbacks capture this tool, so they must not outlive it.
    Release();
}

// The selection is cleared before the handles go, so a callback that runs during their deletion
// finds nothing selected. Unlike Select(nullptr), this does not notify the manager.
void TSelectionTool::Release()
{
    m_selected = nullptr;
    m_selectedComponent = nullptr;
    FreeHandles();
}

// The member is cleared before the delete, so code reached from the group's destructor does not
// see a half-destroyed group.
void TSelectionTool::FreeHandles()
{
    if (TKVBlobGroup *h = m_handles) {
        m_handles = nullptr;
        delete h;
    }
}

// m_selected counts only while m_selectedComponent is set. Ask here instead of reading m_selected
// directly.
IEditableGraphObject *TSelectionTool::GetSelectedObject()
{
    return m_selectedComponent ? m_selected : nullptr;
}

// Select adds the label's handle after those of the points, so it is the last member. Keep that
// order.
TKVGraphBlob *TSelectionTool::LabelHandle() const
{
    if (!m_handles || !m_selectedComponent || !m_selected->GetLabel())
        return nullptr;
    return m_handles->GetMember(m_handles->GetMemberCount() - 1);
}

// Leaves out the label's handle: an object with two points and a label has three members, and the
// result is 2.
int TSelectionTool::PointHandleCount() const
{
    if (!m_handles)
        return 0;
    int n = m_handles->GetMemberCount();
    if (m_selectedComponent && m_selected->GetLabel())
        --n;
    return n;
}

// Rebuilds the handles for a newly chosen object; null or an object that cannot be selected ends
// the selection. The current object is left as it is, so forcing a rebuild takes Select(nullptr)
// first. The manager is notified in each case.
void TSelectionTool::Select(IEditableGraphObject *Obj)
{
    if (!Obj) {
        m_selected = nullptr;
        m_selectedComponent = nullptr;
        FreeHandles();
    } else if (Obj == GetSelectedObject()) {
        // Already selected: nothing to rebuild.
    } else if (Obj->CanSelect()) {
        m_selected = Obj;
        m_selectedComponent = Obj->GetComponent();
        KeyMoving = false;
        FreeHandles();
        TKVCustomGraph *g = Manager->Graph();
        auto *group = new TKVBlobGroup(g);
        m_handles = group;
        // The selected shape is painted with the handles, from their positions, so a drag shows
        // the new shape before the object changes.
        group->OnPaint = [this](TKVGraphBlob *, Bitmap32 &Bitmap) { PaintSelection(Bitmap); };
        const int count = Obj->GetPointCount();
        for (int p = 0; p < count; ++p) {
            // Handles are made in point order, so member i belongs to point i. Move, EndMove and
            // PaintSelection rely on this.
            TKVGraphBlob *h = Manager->Factory()->CreateHandle(group, Obj->GetKind());
            h->OnFocusGained = [this](QObject *S) { HandleFocusChanged(S); };
            h->OnFocusLost = [this](QObject *S) { HandleFocusChanged(S); };
            double x = std::numeric_limits<double>::quiet_NaN(), y = x;
            try {
                x = Obj->GetPoint(p)->GetX();
                y = Obj->GetPoint(p)->GetY();
            } catch (const std::exception &) {
                // A point that does not evaluate: its handle sits at the
                // axis' start.
            }
            // The handle is placed before OnMoved is attached, so this first placement does not
            // reach HandleMoved as a move.
            h->SetLocationX(x);
            h->SetLocationY(y);
            h->OnMoved = [this](TKVGraphBlob *S, double &X, double &Y, TKVGraphBlobState State) {
                HandleMoved(S, X, Y, State);
            };
            h->SetVisible(true);
            // The tag takes the point's index to HandleMoved.
            h->SetTag(p);
            h->SetSnapIntervalX(Manager->GetSnapX());
            h->SetSnapIntervalY(Manager->GetSnapY());
            h->SnapToTicks = true;
            h->CanMove = Obj->GetMovable();
            // The handle of a one-point object gets the focus at once and its position is shown.
            // With more points none is singled out, and a NaN x stands for no cursor point.
            if (count == 1) {
                g->SetFocusedBlob(h);
                Manager->SetCursorPoint(h->LocationX(), h->LocationY());
            } else {
                Manager->SetCursorPoint(std::numeric_limits<double>::quiet_NaN(), 0);
            }
        }
        if (TGraphObjectLabel *label = Obj->GetLabel()) {
            auto *factory = dynamic_cast<TGraphObjectFactory *>(Manager->Factory());
            // Label handles come from the concrete factory class, not the interface, so an object
            // with a label cannot be selected with another kind of factory.
            if (!factory)
                throw std::bad_cast();
            TKVGraphBlob *lh = factory->CreateLabelBlob(group, label);
            try {
                lh->SetLocationX(label->LabelPoint()->GetX());
                lh->SetLocationY(label->LabelPoint()->GetY());
            } catch (const std::exception &) {
            }
            lh->OnMoved = [this](TKVGraphBlob *S, double &X, double &Y, TKVGraphBlobState State) {
                LabelMoved(S, X, Y, State);
            };
            lh->SetVisible(true);
            // -1 is no point index, so this handle is never mistaken for one of the object's
            // points.
            lh->SetTag(-1);
            lh->SnapToTicks = false;
            lh->CanMove = true;
        }
    } else {
        m_selected = nullptr;
        m_selectedComponent = nullptr;
        Manager->SetCursorPoint(std::numeric_limits<double>::quiet_NaN(), 0);
        FreeHandles();
    }
    Manager->DoObjectsChanged();
}

// A click here selects instead of placing a point, so Done stays false. The object gets its Click
// first; a click on the one already selected then starts editing, and any other click moves the
// selection or, on empty ground, clears it.
void TSelectionTool::AddPoint(bool &Done, double X, double Y)
{
    Done = false;
    IEditableGraphObject *hit = Manager->FindObjectAt(X, Y);
    if (hit)
        hit->Click(Manager, X, Y);
    if (hit == GetSelectedObject())
        Manager->BeginEdit(hit);
    else
        Select(hit);
}

QString TSelectionTool::GetPrompt()
{
    IEditableGraphObject *sel = GetSelectedObject();
    if (!sel)
        return Manager->Factory()->GetPrompt(108);
    // 11 is the kind of TGraphTextObject, which is edited in place.
    if (sel->GetKind() == 11)
        return QStringLiteral("Click on the current text, enter new text, and press ENTER.");
    return QStringLiteral(
        "An object is selected.  Delete it, change style, or move it with keyboard arrow keys or by dragging.");
}

// DX and DY count from the object's stored points, not from where the handles are now, so
// successive calls do not add up: with a point at x = 2, calls with 0.5 and then 1 end at 3, not
// 3.5. The object itself changes only in EndMove.
void TSelectionTool::Move(double DX, double DY)
{
    IEditableGraphObject *sel = GetSelectedObject();
    if (!sel || !m_handles)
        return;
    TKVBlobGroup *group = m_handles;
    const int n = std::min(PointHandleCount(), sel->GetPointCount());
    // saved holds the handles before this step, for going back; base holds the object's own
    // points, which the shift is added to.
    std::vector<TKVGraphPt> saved(static_cast<std::size_t>(n)), base(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        TKVGraphBlob *h = group->GetMember(i);
        saved[std::size_t(i)] = MakeGraphPt(h->LocationX(), h->LocationY());
        try {
            base[std::size_t(i)] = sel->GetPoint(i)->GetPoint();
        } catch (const std::exception &) {
            // Leaves before any handle has moved, so a point that does not evaluate cannot tear
            // the shape apart.
            return;
        }
    }
    group->DisableRedraw = true;
    bool stood = false;
    // Per axis: the object moves rigidly or not at all, so one handle held
    // by the axis range or the snapping holds them all.
    for (int axis = 0; axis < 2; ++axis) {
        // m_handles is tested on each turn because moving a handle runs callbacks, and group must
        // not be used once the handles are gone.
        for (int i = 0; i < n && m_handles; ++i) {
            TKVGraphBlob *h = group->GetMember(i);
            if (axis == 0)
                h->MoveTo(base[std::size_t(i)].X + DX, saved[std::size_t(i)].Y, bsMoved);
            else
                h->MoveTo(h->LocationX(), base[std::size_t(i)].Y + DY, bsMoved);
        }
        if (!m_handles)
            return;
        // A handle that stayed, or one that moved by another amount than the
        // rest (held by the axis range), holds the axis.
        bool blocked = false;
        double offset = 0;
        for (int i = 0; i < n; ++i) {
            TKVGraphBlob *h = group->GetMember(i);
            const double now = axis == 0 ? h->LocationX() : h->LocationY();
            const double was = axis == 0 ? saved[std::size_t(i)].X : saved[std::size_t(i)].Y;
            if (i == 0)
                offset = now - was;
            // The first handle's shift is the measure for the rest. With handles at x = 1 and 9, a
            // range ending at 10 and a DX of 2, the shifts are 2 and 1, so the axis is blocked.
            blocked = blocked || PlotSameValue(now, was) || !PlotSameValue(now - was, offset, 1e-9);
        }
        if (blocked) {
            // Only this axis goes back. The other keeps its shift, so the object can slide along
            // the edge of the range.
            for (int i = 0; i < n; ++i) {
                TKVGraphBlob *h = group->GetMember(i);
                if (axis == 0)
                    h->MoveTo(saved[std::size_t(i)].X, h->LocationY(), bsMoved);
                else
                    h->MoveTo(h->LocationX(), saved[std::size_t(i)].Y, bsMoved);
            }
        } else {
            stood = true;
        }
    }
    group->DisableRedraw = false;
    if (stood) {
        group->Redraw();
        if (IKVGraphHost *host = Manager->Graph()->Host())
            host->GraphUpdate();
    }
}

// Writes the handle positions into the object's points and has the graph rebuilt once for all of
// them. The label's handle lies beyond the point count and is not written.
void TSelectionTool::EndMove()
{
    IEditableGraphObject *sel = GetSelectedObject();
    if (!sel || !m_handles || m_handles->GetMemberCount() < sel->GetPointCount())
        return;
    for (int i = 0; i < sel->GetPointCount(); ++i) {
        TKVGraphBlob *h = m_handles->GetMember(i);
        sel->SetPoint(i, h->LocationX(), h->LocationY());
    }
    Manager->Graph()->GraphChanged();
}

// Runs while Sender still has its old location. X and Y are the proposed one, and changing them
// here changes where the handle ends up.
void TSelectionTool::HandleMoved(TKVGraphBlob *Sender, double &X, double &Y, TKVGraphBlobState State)
{
    IEditableGraphObject *sel = GetSelectedObject();
    if (!sel || !m_handles)
        return;
    // A step that is not from the keyboard ends the nudge, so the label follows its point again.
    if (State != bsKeyMove)
        KeyMoving = false;
    const int tag = Sender->Tag();
    sel->HandleMoving(tag, X, Y);
    if (tag >= 0 && tag == sel->GetCenterHandle() && sel->GetPointCount() > 1 && m_handles->GetMemberCount() > 1) {
        // The centre carries the other point along; where that point could
        // go decides where the centre goes, so the pair stays rigid.
        try {
            const TKVGraphPt p0 = sel->GetPoint(0)->GetPoint(), p1 = sel->GetPoint(1)->GetPoint();
            // The pair is point 0, the centre, and point 1. With them at x = 0 and 3 and the
            // centre dragged to 5, the other handle is asked to go to 8; if it is held at 6 it
            // moved by 3, so the centre goes to 3.
            TKVGraphBlob *h1 = m_handles->GetMember(1);
            h1->MoveTo(X + p1.X - p0.X, Y + p1.Y - p0.Y, State);
            X = p0.X + (h1->LocationX() - p1.X);
            Y = p0.Y + (h1->LocationY() - p1.Y);
        } catch (const std::exception &) {
        }
    }
    // Only a drop or a key step changes the object. Drag steps stay in the handles, which spares
    // rebuilding the picture each time.
    if ((State == bsMouseUp || State == bsKeyMove) && tag >= 0 && sel->GetMovable()) {
        sel->SetPoint(tag, X, Y);
        Manager->Graph()->GraphChanged();
        Manager->DoObjectMoved();
    }
    // The label follows only the point its offset is measured from, by the same shift. Not during
    // a nudge: there the label's handle gets its own key step and would move twice.
    if (TGraphObjectLabel *label = sel->GetLabel(); label && !KeyMoving && tag == label->RefPoint() &&
                                                    (State == bsMouseDrag || State == bsMoved || State == bsKeyMove)) {
        if (TKVGraphBlob *lh = LabelHandle())
            lh->MoveTo(lh->LocationX() + X - Sender->LocationX(), lh->LocationY() + Y - Sender->LocationY(), bsMoved);
    }
    if (Sender->Focused())
        Manager->SetCursorPoint(X, Y);
}

void TSelectionTool::LabelMoved(TKVGraphBlob *, double &X, double &Y, TKVGraphBlobState State)
{
    IEditableGraphObject *sel = GetSelectedObject();
    TGraphObjectLabel *label = sel ? sel->GetLabel() : nullptr;
    if (!label)
        return;
    // The anchor follows every move, but only a drag of the label itself changes its reference
    // point and offset; when carried along it keeps both.
    label->LabelPoint()->SetPoint(MakeGraphPt(X, Y));
    if (State == bsMouseDrag) {
        // The label keeps its offset from the defining point nearest to it.
        TKVCustomGraph *g = Manager->Graph();
        // -1 means no point has evaluated yet. If none does, the reference point and offset stay
        // as they were.
        int best = -1, bestD = 0;
        for (int i = 0; i < sel->GetPointCount(); ++i) {
            try {
                const TKVGraphPt p = sel->GetPoint(i)->GetPoint();
                const int d = i == 0 ? PixelDistance(g, p.X, p.Y, X, Y)
                                     : PixelDistance(g, p.X, p.Y, label->CenterX(), label->CenterY());
                if (best < 0 || d < bestD) {
                    best = i;
                    bestD = d;
                }
            } catch (const std::exception &) {
            }
        }
        if (best >= 0) {
            const TKVGraphPt p = sel->GetPoint(best)->GetPoint();
            label->SetRefPoint(best);
            label->SetDX(X - p.X);
            label->SetDY(Y - p.Y);
        }
        label->SetPositionSet(true);
    }
    // Carried along by a drag step, the label's frame (in the handles'
    // layer) shows where it goes; the picture is rebuilt once, at the drop,
    // as for the object itself.
    if (State != bsMoved)
        Manager->Graph()->GraphChanged();
}

// Serves both gaining and losing the focus; the handle's own state tells which. Without a focused
// handle the cursor point is cleared.
void TSelectionTool::HandleFocusChanged(QObject *Sender)
{
    auto *h = qobject_cast<TKVGraphBlob *>(Sender);
    if (h && h->Focused())
        Manager->SetCursorPoint(h->LocationX(), h->LocationY());
    else
        Manager->SetCursorPoint(std::numeric_limits<double>::quiet_NaN(), 0);
}

void TSelectionTool::KeyDown(int &Key, Qt::KeyboardModifiers)
{
    if (Key == Qt::Key_Delete) {
        Delete();
        return;
    }
    const bool enter = Key == Qt::Key_Return || Key == Qt::Key_Enter;
    // Without a focused handle the arrow keys move the whole object and Enter deselects it. With
    // one, the arrows are left alone here.
    if (!Manager->Graph()->FocusedBlob) {
        if (enter && !Manager->EnterHandled)
            Select(nullptr);
        switch (Key) {
        case Qt::Key_Left: Nudge(-1, 0); break;
        // Up is +1 because plot y grows upwards, unlike pixel rows.
        case Qt::Key_Up: Nudge(0, 1); break;
        case Qt::Key_Right: Nudge(1, 0); break;
        case Qt::Key_Down: Nudge(0, -1); break;
        default: break;
        }
    } else if (enter && !Manager->EnterHandled) {
        if (IEditableGraphObject *sel = GetSelectedObject()) {
            // Select ignores the object already selected, so it is cleared first to have its
            // handles rebuilt; the object ends up selected as before.
            Select(nullptr);
            Select(sel);
        }
    }
}

// Moves every handle, the label's included, by one key step. If one of them cannot move, all go
// back, so the shape is never bent.
void TSelectionTool::Nudge(int DX, int DY)
{
    IEditableGraphObject *sel = GetSelectedObject();
    if (!sel || !sel->GetMovable() || !m_handles)
        return;
    KeyMoving = true;
    TKVBlobGroup *group = m_handles;
    const int n = group->GetMemberCount();
    std::vector<TKVGraphPt> old(static_cast<std::size_t>(n));
    bool stuck = false;
    for (int i = 0; i < n; ++i) {
        TKVGraphBlob *h = group->GetMember(i);
        old[std::size_t(i)] = MakeGraphPt(h->LocationX(), h->LocationY());
        h->MoveByKey(DX, DY);
        // Compared exactly: a handle that stayed still holds the very same numbers.
        stuck = stuck || (h->LocationX() == old[std::size_t(i)].X && h->LocationY() == old[std::size_t(i)].Y);
    }
    // The steps already made may have been written to the object, so the way back uses bsKeyMove
    // too, which makes HandleMoved store the old points again.
    if (stuck)
        for (int i = 0; i < n; ++i)
            group->GetMember(i)->MoveTo(old[std::size_t(i)].X, old[std::size_t(i)].Y, bsKeyMove);
}

void TSelectionTool::Delete()
{
    IEditableGraphObject *sel = GetSelectedObject();
    if (sel) {
        FreeHandles();
        // The index must be read while the object still exists. It then selects whichever object
        // takes that place, or the last one: deleting index 2 of three gives min(2, 1) = 1, and
        // deleting the only object gives -1 and selects nothing.
        int index = Manager->IndexOfObject(sel);
        m_selected = nullptr;
        m_selectedComponent = nullptr;
        delete sel->GetComponent();
        index = std::min(index, Manager->GetObjectCount() - 1);
        if (index >= 0)
            Select(Manager->GetObject(index));
        Manager->DoPromptChanged();
        // Without a neighbour Select is not called, so the manager is notified here.
        if (!GetSelectedObject())
            Manager->DoObjectsChanged();
    }
    if (Manager->GetObjectCount() == 0 && Manager->ToolIndex() == 1)
        Manager->SelectTool(0);
}

// Draws the object's shape through the handles' positions instead of its stored points, which is
// how a drag is shown. The label's handle is not a point of the shape and is left out.
void TSelectionTool::PaintSelection(Bitmap32 &Bitmap)
{
    IEditableGraphObject *sel = GetSelectedObject();
    if (!sel || !m_handles)
        return;
    TKVGraphPtArray pts;
    const int n = PointHandleCount();
    for (int i = 0; i < n; ++i) {
        TKVGraphBlob *h = m_handles->GetMember(i);
        pts.push_back(MakeGraphPt(h->LocationX(), h->LocationY()));
    }
    TKVCustomGraph *g = Manager->Graph();
    Bitmap32 scratch(Bitmap.width(), Bitmap.height());
    scratch.clear(0x00000000u);
    sel->DrawShape(scratch, pts, Manager->GetPreviewColor());
    auto *plot = qobject_cast<TKVGraphCustomPlot *>(sel->GetComponent());
    // A plot that is not clipped may draw outside the plot rectangle, so the whole scratch is
    // copied. The copy replaces pixels, empty ones included.
    if (plot && plot->NoClip()) {
        copyRect(scratch, Bitmap, scratch.rect());
    } else {
        QRect r = g->PlotRect.ToQRect();
        // Takes in one more column and row at the right and bottom; copyRect cuts the rectangle to
        // the bitmaps, so this cannot run past their edge.
        r.setRight(r.right() + 1);
        r.setBottom(r.bottom() + 1);
        copyRect(scratch, Bitmap, r);
    }
}
