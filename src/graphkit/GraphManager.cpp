/*
 * Turns a graph's pointer and key events into drawn objects. Clicks for the drawing tools arrive
 * through the cursor blob, and the tool collects points until it reports done; the finished object
 * is then styled, labelled and selected, which switches to the selection tool. That tool gets its
 * clicks and drags from the plot handlers instead. The graph's part list is the only record of
 * what is drawn, so counting, indexing and searching walk it afresh. An edit works on the selected
 * object, so it has to end before the tool or the selection changes.
 */
#include "graphkit/GraphManager.h"

#include "graphkit/GraphObjects.h"
#include "graphkit/GraphPlotRoutines.h"
#include "graphkit/KVGraphExprPt.h"
#include "graphkit/KVGraphParts.h"
#include "utils/KVStrUtils.h"

#include <cmath>
#include <limits>

// ---------------------------------------------------------------- tool base

void TAbstractGraphTool::AddPoint(bool &, double, double) {}
void TAbstractGraphTool::DrawPreview(Bitmap32 &, double, double) {}
IEditableGraphObject *TAbstractGraphTool::CreateObject()
{
    return nullptr;
}
void TAbstractGraphTool::SelectObject(IEditableGraphObject *) {}
QString TAbstractGraphTool::GetPrompt()
{
    return QString();
}
void TAbstractGraphTool::Move(double, double) {}
void TAbstractGraphTool::EndMove() {}
IEditableGraphObject *TAbstractGraphTool::GetSelectedObject()
{
    return nullptr;
}
void TAbstractGraphTool::Delete() {}
void TAbstractGraphTool::KeyDown(int &, Qt::KeyboardModifiers) {}

// A null component also gives 0, because qobject_cast passes null through; callers test for a
// negative tag, so 0 reads as not drawn by the user.
int ComponentTag(QObject *Component)
{
    if (auto *part = qobject_cast<TKVGraphPart *>(Component))
        return part->Tag();
    return 0;
}

// ------------------------------------------------------------------ manager

TGraphManager::TGraphManager(TKVCustomGraph *AGraph, TAbstractGraphFactory *AFactory)
    : m_graph(AGraph)
    , m_factory(AFactory)
{
    m_graph->SetClipFunctions(true);
    m_cursor = m_factory->CreateCursor(m_graph);
    m_cursor->SetVisible(false);
    m_cursor->OnMoved = [this](TKVGraphBlob *Sender, double &X, double &Y, TKVGraphBlobState State) {
        CursorMoved(Sender, X, Y, State);
    };
    m_cursor->OnPaintSymbol = [this](TKVGraphBlob *, Bitmap32 &Bitmap, double X, double Y) {
        PaintCursor(Bitmap, X, Y);
    };
    m_graph->SetFocusedBlob(m_cursor);
    m_graph->OnPlotClick = [this](TKVCustomGraph *, double X, double Y) { PlotMouseDown(X, Y); };
    m_graph->OnPlotMouseMove = [this](TKVCustomGraph *, Qt::KeyboardModifiers, double X, double Y) {
        PlotMouseMove(X, Y);
    };
    m_graph->OnMouseUp = [this](TKVCustomGraph *, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
        GraphMouseUp();
    };
    m_graph->OnKeyDown = [this](TKVCustomGraph *, int &Key, Qt::KeyboardModifiers Shift) { GraphKeyDown(Key, Shift); };
    // Runs with the default settings here; an owner that changes SnapMode, SnapX or SnapY
    // afterwards has to call it again.
    ApplySnap();
}

TGraphManager::~TGraphManager()
{
    // The handlers point at this manager; the graph may outlive it.
    if (m_graph) {
        m_graph->OnPlotClick = nullptr;
        m_graph->OnPlotMouseMove = nullptr;
        m_graph->OnMouseUp = nullptr;
        m_graph->OnKeyDown = nullptr;
    }
    // Checked apart from the graph because the cursor is a separate object held by its own guarded
    // pointer. Its handlers capture this manager and must not outlive it.
    if (m_cursor) {
        m_cursor->OnMoved = nullptr;
        m_cursor->OnPaintSymbol = nullptr;
    }
    // Release comes before the reset so that the tool can take its things off the graph while it
    // and the manager still exist.
    if (m_tool)
        m_tool->Release();
    m_tool.reset();
    m_retiredTool.reset();
}

void TGraphManager::SelectTool(int Index)
{
    if (m_readOnly)
        Index = 0;
    // Must come before the switch: EndEdit finds the edited object by asking the current tool for
    // its selection.
    EndEdit();
    std::unique_ptr<TAbstractGraphTool> fresh = m_factory->CreateTool(Index);
    if (m_tool) {
        m_tool->Release();
        // The assignment frees the tool retired at the previous switch and keeps the current one
        // alive, as one of its methods may be what called this.
        m_retiredTool = std::move(m_tool);
    }
    m_toolIndex = Index;
    m_tool = std::move(fresh);
    if (m_tool)
        m_tool->SetManager(this);
    if (m_cursor) {
        // Only the drawing tools show the cursor. With no tool, or with the selection tool, it is
        // hidden.
        if (m_tool && m_toolIndex != 1) {
            m_cursor->SetVisible(true);
            m_cursor->SetPlain(false);
            m_graph->SetFocusedBlob(m_cursor);
            // The fill tool shows its own marker instead of the cross; the
            // blob stands in for the pointer over the plot either way.
            if (m_toolIndex == 14)
                m_cursor->SetPlain(true);
            m_cursor->ShowCursor = false;
        } else {
            m_cursor->SetVisible(false);
        }
    }
    if (OnToolChanged)
        OnToolChanged(this);
    // NaN empties the cursor text, so coordinates from the previous tool do not linger.
    SetCursorPoint(std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::quiet_NaN());
    DoPromptChanged();
}

void TGraphManager::SetReadOnly(bool Value)
{
    if (Value == m_readOnly)
        return;
    m_readOnly = Value;
    // Also tells the palette, which offers its tools again or no more.
    SelectTool(0);
}

// Both the part and the component the object reports must have a negative tag. Obj may be null,
// and it is written only when the result is true.
bool TGraphManager::IsUserDrawn(TKVGraphPart *Part, IEditableGraphObject **Obj) const
{
    if (!Part || Part->Tag() >= 0)
        return false;
    auto *o = dynamic_cast<IEditableGraphObject *>(Part);
    if (!o || ComponentTag(o->GetComponent()) >= 0)
        return false;
    if (Obj)
        *Obj = o;
    return true;
}

void TGraphManager::ClearAll()
{
    EndEdit();
    // Dropping the tool first releases its selection before the objects it could refer to are
    // deleted.
    SelectTool(0);
    int i = 0;
    // Freeing a part takes it (and its label) out of the graph's lists, so
    // the index moves on only past parts that stay.
    while (i < m_graph->GetPartCount()) {
        IEditableGraphObject *o = nullptr;
        if (IsUserDrawn(m_graph->GetPart(i), &o))
            delete o->GetComponent();
        else
            ++i;
    }
    DoObjectsChanged();
}

// Uses the same test as GetObjects, GetObject and IndexOfObject, so the count and the indices
// agree as long as the part list does not change.
int TGraphManager::GetObjectCount() const
{
    int n = 0;
    for (int i = 0; i < m_graph->GetPartCount(); ++i) {
        TKVGraphPart *p = m_graph->GetPart(i);
        n += p->Tag() < 0 && dynamic_cast<IEditableGraphObject *>(p);
    }
    return n;
}

void TGraphManager::SetLabelList(const QStringList &List)
{
    m_labelTexts = List;
    m_labelTexts.removeDuplicates();
}

std::vector<IEditableGraphObject *> TGraphManager::GetObjects() const
{
    std::vector<IEditableGraphObject *> objects;
    for (int i = 0; i < m_graph->GetPartCount(); ++i) {
        TKVGraphPart *p = m_graph->GetPart(i);
        if (p->Tag() >= 0)
            continue;
        if (auto *o = dynamic_cast<IEditableGraphObject *>(p))
            objects.push_back(o);
    }
    return objects;
}

// Index counts down over the drawn objects only. With parts plot, line, plot, circle, index 1
// drops to 0 at the line and returns the circle. An index past the last object gives null.
IEditableGraphObject *TGraphManager::GetObject(int Index) const
{
    if (Index < 0)
        return nullptr;
    for (int i = 0; i < m_graph->GetPartCount(); ++i) {
        TKVGraphPart *p = m_graph->GetPart(i);
        if (p->Tag() >= 0)
            continue;
        if (auto *o = dynamic_cast<IEditableGraphObject *>(p)) {
            if (Index == 0)
                return o;
            --Index;
        }
    }
    return nullptr;
}

int TGraphManager::IndexOfObject(IEditableGraphObject *Obj) const
{
    if (!Obj)
        return -1;
    int n = 0;
    for (int i = 0; i < m_graph->GetPartCount(); ++i) {
        TKVGraphPart *p = m_graph->GetPart(i);
        if (p->Tag() >= 0)
            continue;
        if (auto *o = dynamic_cast<IEditableGraphObject *>(p)) {
            if (o == Obj)
                return n;
            ++n;
        }
    }
    return -1;
}

// The smallest distance wins, and on a tie the earlier part stays because the comparison is
// strict. With a tolerance of 5, lines at distances 3 and 2 give the second one.
IEditableGraphObject *TGraphManager::FindObjectAt(double X, double Y) const
{
    IEditableGraphObject *result = nullptr;
    int best = 30000;
    for (int i = 0; i < m_graph->GetPartCount(); ++i) {
        IEditableGraphObject *o = nullptr;
        if (!IsUserDrawn(m_graph->GetPart(i), &o))
            continue;
        const int d = o->HitDistance(X, Y);
        // A negative distance means not near or not computable, so it must not be taken for a very
        // close hit.
        if (d < 0 || d > HitTolerance)
            continue;
        // A point, text or fill seed is small and drawn over the lines: it
        // wins whenever it is within reach.
        if (o->GetPointCount() == 1) {
            // Setting best to 0 shuts out every later object with several points, since no
            // distance is below 0. A later one-point object within reach still replaces this one.
            result = o;
            best = 0;
        } else if (d < best) {
            result = o;
            best = d;
        }
    }
    return result;
}

IEditableGraphObject *TGraphManager::GetSelectedObject() const
{
    return m_tool ? m_tool->GetSelectedObject() : nullptr;
}

// Switches tools even when the selection tool is already active, so the old selection goes with
// the old tool. A null Obj leaves nothing selected. On a read-only drawing SelectTool turns the 1
// into 0.
void TGraphManager::SelectObject(IEditableGraphObject *Obj)
{
    SelectTool(1);
    if (m_tool && Obj)
        m_tool->SelectObject(Obj);
    DoPromptChanged();
}

void TGraphManager::DeleteSelected()
{
    if (!m_tool)
        return;
    // The edit has to finish while its object still exists.
    EndEdit();
    m_tool->Delete();
}

void TGraphManager::BeginEdit(IEditableGraphObject *Obj)
{
    // Selecting again would replace the tool and end a running edit, so it is skipped when Obj is
    // already selected.
    if (GetSelectedObject() != Obj)
        SelectObject(Obj);
    // Editing is set only if the object accepts, so a refusal leaves later drags and EndEdit calls
    // unaffected.
    if (Obj && Obj->BeginEdit(this))
        Editing = true;
}

void TGraphManager::EndEdit()
{
    if (!Editing)
        return;
    {
        // Clears the flag on leaving the block, even if the object's EndEdit throws. The flag is
        // therefore already down when the change is announced, and a handler that calls EndEdit
        // again returns at once.
        struct Clear
        {
            bool &Flag;
            ~Clear() { Flag = false; }
        } clear{Editing};
        if (IEditableGraphObject *o = GetSelectedObject())
            o->EndEdit();
    }
    DoDrawingChanged();
}

QString TGraphManager::GetPrompt() const
{
    // No tool to choose, nothing to follow.
    if (m_readOnly)
        return QString();
    if (m_tool)
        return m_tool->GetPrompt();
    return m_factory->GetPrompt(100);
}

void TGraphManager::SetCursorPoint(double X, double Y)
{
    if (std::isnan(X) || std::isnan(Y))
        m_cursorText.clear();
    else
        m_cursorText = QStringLiteral("(") + FormatSignificant(3, X) + QStringLiteral(",") + FormatSignificant(3, Y) +
                       QStringLiteral(")");
    // Raised on every call, even if the text came out the same.
    if (OnCursorTextChanged)
        OnCursorTextChanged(this);
}

// Copies the step into the cursor. In grid mode that is the tick spacing at the time of the call,
// so a change of axis scale needs another call, while GetSnapX and GetSnapY read the axes each
// time. An unknown mode leaves the cursor as it was.
void TGraphManager::ApplySnap()
{
    if (!m_cursor)
        return;
    switch (SnapMode) {
    case 0:
        m_cursor->SetSnapIntervalX(m_graph->AxisX()->TickSpacing());
        m_cursor->SetSnapIntervalY(m_graph->AxisY()->TickSpacing());
        break;
    case 1:
        m_cursor->SetSnapIntervalX(0);
        m_cursor->SetSnapIntervalY(0);
        m_cursor->SnapToTicks = true;
        break;
    case 2:
        m_cursor->SetSnapIntervalX(SnapX);
        m_cursor->SetSnapIntervalY(SnapY);
        break;
    default: break;
    }
}

double TGraphManager::GetSnapX() const
{
    switch (SnapMode) {
    case 0: return m_graph->AxisX()->TickSpacing();
    case 2: return SnapX;
    default: return 0;
    }
}

double TGraphManager::GetSnapY() const
{
    switch (SnapMode) {
    case 0: return m_graph->AxisY()->TickSpacing();
    case 2: return SnapY;
    default: return 0;
    }
}

Color32 TGraphManager::GetPreviewColor() const
{
    // A drawing tool previews in its own colour; the rest handles the selection tool, whose colour
    // depends on what is selected.
    if (m_toolIndex != 1)
        return m_factory->GetToolColor(m_toolIndex);
    if (IEditableGraphObject *sel = GetSelectedObject()) {
        // Object kinds and tool indices are numbered differently: a point is kind 4 but tool 6.
        // Both arrow kinds, 9 and 10, take the colour of tool 11.
        if (sel->GetKind() == 4)
            return m_factory->GetToolColor(6);
        if (sel->GetKind() == 9 || sel->GetKind() == 10)
            return m_factory->GetToolColor(11);
    }
    return color32(255, 185, 40, 255);
}

double TGraphManager::EvaluateText(const QString &Text)
{
    return TKVGraphExprPt().Evaluate(Text);
}

void TGraphManager::DoPromptChanged()
{
    if (OnPromptChanged)
        OnPromptChanged(this);
}

void TGraphManager::DoObjectsChanged()
{
    if (OnObjectsChanged)
        OnObjectsChanged(this);
    // The general event comes last, after the more specific one has been handled.
    DoDrawingChanged();
}

void TGraphManager::DoObjectMoved()
{
    if (OnObjectMoved)
        OnObjectMoved(this);
    DoDrawingChanged();
}

void TGraphManager::DoDrawingChanged()
{
    if (OnDrawingChanged)
        OnDrawingChanged(this);
}

// ------------------------------------------------------------------ events

void TGraphManager::CursorMoved(TKVGraphBlob *, double &X, double &Y, TKVGraphBlobState State)
{
    // The cursor text follows the cursor whatever happens to the click. The
    // blob reports a move before it takes the new place, so the text shows
    // the reported position, which is where the cursor goes.
    struct Refresh
    {
        TGraphManager *M;
        // Held by reference, so the destructor reads the values as they stand when the handler
        // returns, by whichever path.
        double &X, &Y;
        ~Refresh()
        {
            // Finishing an object selects it, which hides the cursor and empties the text; the
            // visibility test keeps the old position from being written back.
            if (M->m_cursor && M->m_cursor->Visible())
                M->SetCursorPoint(X, Y);
        }
    } refresh{this, X, Y};
    if (State != bsMouseDown || !m_tool)
        return;
    TAbstractGraphTool *tool = m_tool.get();
    if (tool->GetPointCount() > 0) {
        const TKVGraphPt last = tool->GetPoint(tool->GetPointCount() - 1);
        // A second press on the spot of the last point, as in a double click, adds nothing. Both
        // coordinates must match, so a point straight above the last one still counts.
        if (PlotSameValue(X, last.X) && PlotSameValue(Y, last.Y))
            return;
    }
    bool done = false;
    tool->AddPoint(done, X, Y);
    if (done) {
        if (IEditableGraphObject *obj = tool->CreateObject()) {
            obj->SetColor(GetObjectColor(obj));
            obj->SetLineStyle(m_lineStyle);
            const int kind = obj->GetKind();
            // The mask has 16 bits, hence the limit on kind. With a mask of 16, kind 4 gives (16
            // >> 4) & 1 = 1 and shows its points, while kind 3 gives 2 & 1 = 0.
            if (kind < 16 && (ShowPointsKinds >> kind) & 1)
                obj->SetShowPoints(true);
            if (auto *point = qobject_cast<TGraphPointObject *>(obj->GetComponent()); point && HidePointValues)
                point->SetDrawValues(false);
            if (kind < 16 && (LabelKinds >> kind) & 1)
                CreateObjectLabel(obj);
            // Comes last because it retires the tool and raises the owner's events, which should
            // find the object with its colour, style and label in place. The local tool pointer is
            // not used after this.
            SelectObject(obj);
        }
    }
    DoPromptChanged();
}

void TGraphManager::PaintCursor(Bitmap32 &Bitmap, double X, double Y)
{
    if (m_tool)
        m_tool->DrawPreview(Bitmap, X, Y);
}

void TGraphManager::PlotMouseDown(double X, double Y)
{
    m_buttonDown = true;
    m_downX = X;
    m_downY = Y;
    // The pixel position is kept beside the plot position so that PlotMouseMove can tell a real
    // move from jitter within one pixel.
    m_downPixelX = m_graph->AxisX()->ValueToPixel(X);
    m_downPixelY = m_graph->AxisY()->ValueToPixel(Y);
    EndEdit();
    // Only the selection tool takes its click here. Drawing tools get theirs through CursorMoved,
    // and passing it on from both places would offer the same point twice.
    if (m_toolIndex == 1 && m_tool) {
        bool done = false;
        m_tool->AddPoint(done, X, Y);
        DoPromptChanged();
    }
    // Read after the click has been handled, so one press can select an object and start dragging
    // it.
    m_dragObject = GetSelectedObject();
    // The guarded pointer shows whether the object still exists; once it is deleted, DragObject
    // gives null instead of a dangling pointer.
    m_dragComponent = m_dragObject ? m_dragObject->GetComponent() : nullptr;
}

void TGraphManager::PlotMouseMove(double X, double Y)
{
    if (!m_buttonDown || Editing || !m_tool)
        return;
    IEditableGraphObject *sel = GetSelectedObject();
    // The selection must still be the object the press landed on, otherwise a selection changed in
    // mid-drag would start moving another object.
    if (!sel || sel != DragObject() || !sel->GetMovable())
        return;
    const int px = m_graph->AxisX()->ValueToPixel(X), py = m_graph->AxisY()->ValueToPixel(Y);
    if (px == m_downPixelX && py == m_downPixelY)
        return;
    Dragged = true;
    m_downPixelX = px;
    m_downPixelY = py;
    // The pixel position advances with each step but m_downX and m_downY do not, so the offsets
    // are totals from the press. A press at x = 1 followed by moves to 1.5 and 2 passes 0.5 and
    // then 1.
    m_tool->Move(X - m_downX, Y - m_downY);
}

void TGraphManager::GraphMouseUp()
{
    m_buttonDown = false;
    m_dragObject = nullptr;
    m_dragComponent = nullptr;
    if (m_tool && Dragged) {
        // The tool finishes the move before the owner is told, so handlers see the final position.
        // Dragged is still true while they run.
        m_tool->EndMove();
        DoObjectMoved();
    } else {
        // A label dragged by its handle has its new offset by now.
        DoDrawingChanged();
    }
    Dragged = false;
}

void TGraphManager::GraphKeyDown(int &Key, Qt::KeyboardModifiers Shift)
{
    // Space plots the point under the drawing cursor as a left press there
    // would, so that a graph can be drawn without a mouse.
    if (Key == Qt::Key_Space && m_tool && m_toolIndex != 1 && m_cursor && m_cursor->Visible()) {
        Key = 0;
        // Moving the cursor to its own location with the mouse-down state sends the point through
        // CursorMoved, the path a real click takes.
        m_cursor->MoveTo(m_cursor->LocationX(), m_cursor->LocationY(), bsMouseDown);
        return;
    }
    // Space also ends up here when the selection tool is active or the cursor is hidden.
    if (m_tool)
        m_tool->KeyDown(Key, Shift);
}
