/*
 * Maps tool indices and object kinds to new tools, drawn objects, handles, colours and prompts,
 * and implements the two blobs used for selection. An index, kind or prompt id without a case
 * yields null or an empty string. A blob group passes visibility, painting and hit tests on to its
 * members, and clears the graph's pointers to a member before that member is gone. The label frame
 * takes its place from the text object's display rectangle each time it is painted or hit, so it
 * stores no position of its own.
 */
#include "graphkit/GraphObjectFactory.h"

#include "graphkit/GraphObjects.h"
#include "graphkit/GraphTextObject.h"
#include "graphkit/GraphTools.h"
#include "graphkit/VectorHelpers.h"

#include <QChildEvent>

#include <cstdlib>

// ----------------------------------------------------------------- factory

std::unique_ptr<TAbstractGraphTool> TGraphObjectFactory::CreateTool(int ToolIndex)
{
    // Tool indices run two ahead of the kinds in CreateObject: tool 2 and kind 0 are the extended
    // line, tool 15 and kind 13 the polygon. Index 1, the selection tool, draws nothing and has no
    // kind. A new figure needs a case in both switches to keep the two in step.
    switch (ToolIndex) {
    case 1: return std::make_unique<TSelectionTool>();
    case 2: {
        auto t = std::make_unique<TLineGraphTool>();
        t->ExtendLine = true;
        return t;
    }
    case 3: return std::make_unique<TCircleGraphTool>();
    case 4:
    case 5: {
        auto t = std::make_unique<TParabolaGraphTool>();
        t->ParabolaType = ToolIndex == 5 ? 1 : 0;
        return t;
    }
    case 6: return std::make_unique<TPointGraphTool>();
    case 7: return std::make_unique<TTriangleGraphTool>();
    case 8: return std::make_unique<TRectangleGraphTool>();
    case 9: return std::make_unique<TCurve3GraphTool>();
    case 10: return std::make_unique<TCurve4GraphTool>();
    case 11: return std::make_unique<TArrowLineGraphTool>();
    case 12: return std::make_unique<TDblArrowLineGraphTool>();
    case 13: return std::make_unique<TTextGraphTool>();
    case 14: return std::make_unique<TRegionGraphTool>();
    case 15: return std::make_unique<TPolygonGraphTool>();
    default: return nullptr;
    }
}

TGraphCursor *TGraphObjectFactory::CreateCursor(QObject *Owner)
{
    return new TGraphCursor(Owner);
}

IEditableGraphObject *TGraphObjectFactory::CreateObject(QObject *Owner, int Kind)
{
    IEditableGraphObject *obj = nullptr;
    switch (Kind) {
    case 0: {
        auto *o = new TGraphLineObject(Owner);
        // The plain line is the one kind extended here. The arrow lines, kinds 9 and 10, keep what
        // their constructors set, which is arrow flags only.
        o->SetExtendLine(true);
        obj = o;
        break;
    }
    case 1: obj = new TGraphCircleObject(Owner); break;
    case 2:
    case 3: {
        auto *o = new TGraphParabolaObject(Owner);
        o->SetParabolaType(Kind == 3 ? ptLeftRight : ptUpDown);
        obj = o;
        break;
    }
    case 4: {
        auto *o = new TGraphPointObject(Owner);
        o->SetDrawLines(false);
        o->SetDrawValues(false);
        obj = o;
        break;
    }
    case 5: obj = new TGraphTriangleObject(Owner); break;
    case 6: obj = new TGraphRectangleObject(Owner); break;
    case 7: obj = new TGraphCurve3Object(Owner); break;
    case 8: obj = new TGraphCurveXObject(Owner); break;
    case 9: obj = new TGraphArrowLineObject(Owner); break;
    case 10: obj = new TGraphDblArrowLineObject(Owner); break;
    case 11: obj = new TGraphTextObject(Owner); break;
    case 12: obj = new TGraphRegionObject(Owner); break;
    case 13: obj = new TGraphPolygonObject(Owner); break;
    default: return nullptr;
    }
    // The tag belongs to the graph part behind the interface, so it is reached through
    // GetComponent. Unknown kinds have already returned, so obj is not null here. CreateText skips
    // this step, which is why its text objects differ from those of kind 11.
    if (auto *part = qobject_cast<TKVGraphPart *>(obj->GetComponent()))
        part->SetTag(-1);
    return obj;
}

TKVGraphBlob *TGraphObjectFactory::CreateHandle(QObject *Owner, int Kind)
{
    auto *h = new TGraphHandle(Owner);
    if (Kind == 4)
        h->Round = true;
    if (Kind == 12)
        h->NoSymbol = true;
    return h;
}

IEditableGraphObject *TGraphObjectFactory::CreateText(QObject *Owner)
{
    return new TGraphTextObject(Owner);
}

QString TGraphObjectFactory::GetPrompt(int Id)
{
    // The two curves share texts: 114 to 116 ask for three points, 117 to 120 for four, and only
    // 119, the third point of the longer curve, has a text of its own. An unknown id gives a null
    // QString.
    switch (Id) {
    case 100: return QStringLiteral("Choose a tool in the palette and follow the instructions to create your graph.");
    case 101: return QStringLiteral("Click the graph to plot the first point on your line.");
    case 102: return QStringLiteral("Click the graph to plot the second point on your line.");
    case 103: return QStringLiteral("Click the graph to plot the vertex of your parabola.");
    case 104: return QStringLiteral("Click the graph to plot another point on your parabola.");
    case 105: return QStringLiteral("Click the graph to plot the center of your circle.");
    case 106: return QStringLiteral("Click the graph to plot another point on your circle.");
    case 107: return QStringLiteral("Click the graph to plot your point.");
    case 108: return QStringLiteral("Click a line or a point to select it.");
    case 109: return QStringLiteral("Click the graph to plot the first point of your triangle.");
    case 110: return QStringLiteral("Click the graph to plot the second point of your triangle.");
    case 111: return QStringLiteral("Click the graph to plot the last point of your triangle.");
    case 112: return QStringLiteral("Click the graph to plot one corner of your rectangle.");
    case 113: return QStringLiteral("Click the graph to plot the opposite corner of your rectangle.");
    case 114:
    case 117: return QStringLiteral("Click the graph to plot the first point of your curve.");
    case 115:
    case 118: return QStringLiteral("Click the graph to plot the second point of your curve.");
    case 116:
    case 120: return QStringLiteral("Click the graph to plot the last point of your curve.");
    case 119: return QStringLiteral("Click the graph to plot the third point of your curve.");
    case 121: return QStringLiteral("Click the graph to insert text.");
    case 122: return QStringLiteral("Click the region you would like to fill with color.");
    case 123: return QStringLiteral("Click the graph to plot the first point of your polygon.");
    case 124: return QStringLiteral("Click the graph to plot the second point of your polygon.");
    case 125: return QStringLiteral("Click the graph to plot the third point of your polygon.");
    case 126:
        return QStringLiteral("Click the graph to plot next point of polygon. Click at first point or hit ESC to finish "
                              "plotting.");
    default: return QString();
    }
}

TColor TGraphObjectFactory::GetObjectColor(IEditableGraphObject *Obj)
{
    // A null object counts as kind 0, which has no case and so takes the default colour.
    switch (Obj ? Obj->GetKind() : 0) {
    case 6:
    case 13: return 0x0070E03C;
    case 9:
    case 10: return 0x000000FF;
    case 12: return 0x00A6FFFF;
    default: return 0x00E0703C;
    }
}

Color32 TGraphObjectFactory::GetToolColor(int ToolIndex)
{
    return ToolIndex == 14 ? 0xFF4080FFu : 0x960000FFu;
}

TGraphLabelBlob *TGraphObjectFactory::CreateLabelBlob(QObject *Group, TGraphTextObject *TextObject)
{
    return new TGraphLabelBlob(Group, TextObject);
}

// -------------------------------------------------------------- blob group

TKVBlobGroup::TKVBlobGroup(QObject *AOwner)
    : TKVGraphBlob(AOwner)
{
}

// This has to happen in the destructor body. When ~QObject deletes the children later, the
// childEvent override of this class is no longer reached.
TKVBlobGroup::~TKVBlobGroup()
{
    // The members go with the group after this body; the graph must not
    // keep them as dragged or focused.
    for (QObject *c : children())
        Forget(c);
}

void TKVBlobGroup::Forget(QObject *Member)
{
    // Only addresses are compared. A removed member may already be inside its QObject destructor,
    // where a cast to a blob type would no longer succeed. Without a graph there are no pointers
    // to clear.
    TKVCustomGraph *g = GetGraph();
    if (!g)
        return;
    if (static_cast<QObject *>(g->DraggedBlob) == Member)
        g->DraggedBlob = nullptr;
    if (static_cast<QObject *>(g->FocusedBlob) == Member)
        g->FocusedBlob = nullptr;
    if (static_cast<QObject *>(g->FollowBlob) == Member)
        g->FollowBlob = nullptr;
}

void TKVBlobGroup::childEvent(QChildEvent *Event)
{
    TKVGraphBlob::childEvent(Event);
    if (Event->removed())
        Forget(Event->child());
    if (Event->added() || Event->removed())
        InvalidateGraph();
}

int TKVBlobGroup::GetMemberCount() const
{
    int n = 0;
    for (QObject *c : children())
        n += qobject_cast<TKVGraphBlob *>(c) != nullptr;
    return n;
}

TKVGraphBlob *TKVBlobGroup::GetMember(int Index) const
{
    // Index counts blobs only, in child order. With children blob, timer, blob, GetMember(1)
    // passes over the timer and returns the second blob. An index past the end gives null, so
    // loops stay below GetMemberCount, which counts by the same cast.
    if (Index < 0)
        return nullptr;
    for (QObject *c : children())
        if (auto *b = qobject_cast<TKVGraphBlob *>(c)) {
            if (Index == 0)
                return b;
            --Index;
        }
    return nullptr;
}

void TKVBlobGroup::SetVisible(bool Value)
{
    // Overwrites the members' own visibility, so a member hidden on its own shows again when the
    // group is shown.
    TKVGraphBlob::SetVisible(Value);
    for (int i = 0; i < GetMemberCount(); ++i)
        GetMember(i)->SetVisible(Value);
}

void TKVBlobGroup::Paint(Bitmap32 &Bitmap, bool AsMask, Color32 MaskColor)
{
    // The event runs first, so whatever it draws lies beneath the members.
    if (OnPaint)
        OnPaint(this, Bitmap);
    for (int i = 0; i < GetMemberCount(); ++i) {
        TKVGraphBlob *m = GetMember(i);
        if (m->Visible())
            m->Paint(Bitmap, AsMask, MaskColor);
    }
}

TKVGraphBlob *TKVBlobGroup::HitTest(double X, double Y)
{
    for (int i = 0; i < GetMemberCount(); ++i) {
        TKVGraphBlob *m = GetMember(i);
        if (!m->Visible())
            continue;
        // Returns what the member answers rather than the member itself, so a group nested in this
        // one still yields its inner handle. Where members overlap, the one made first wins.
        if (TKVGraphBlob *hit = m->HitTest(X, Y))
            return hit;
    }
    return nullptr;
}

// -------------------------------------------------------------- label blob

TGraphLabelBlob::TGraphLabelBlob(QObject *Group, TGraphTextObject *ATextObject)
    : TKVGraphShapeBlob(Group)
    , TextObject(ATextObject)
{
    ApplyStyle();
}

void TGraphLabelBlob::ApplyStyle()
{
    // Runs on construction and on each gain or loss of focus, before the base class reacts, so
    // other values set in between do not last past a focus change.
    SetShowVertLine(false);
    SetShowHorzLine(false);
    SetFollowMouse(false);
    StickyFocus = false;
    SetSize(2);
    Changed();
}

void TGraphLabelBlob::DoFocusGained()
{
    ApplyStyle();
    TKVGraphShapeBlob::DoFocusGained();
}

void TGraphLabelBlob::DoFocusLost()
{
    ApplyStyle();
    TKVGraphShapeBlob::DoFocusLost();
}

TKVGraphBlob *TGraphLabelBlob::HitTest(double X, double Y)
{
    TKVCustomGraph *g = GetGraph();
    if (!g || !TextObject)
        return nullptr;
    const int px = g->AxisX()->ValueToPixel(X), py = g->AxisY()->ValueToPixel(Y);
    TKVRect r;
    try {
        r = TextObject->DisplayTextRect();
    } catch (const std::exception &) {
        return nullptr;
    }
    // The edges are sorted because the band tests below need left <= right and top <= bottom.
    const int left = std::min(r.Left, r.Right), right = std::max(r.Left, r.Right);
    const int top = std::min(r.Top, r.Bottom), bottom = std::max(r.Top, r.Bottom);
    // The frame band only: a click inside the box belongs to the label.
    const bool side = top + 5 < py && py < bottom - 5;
    // For a box from (100, 40) to (180, 60), the pixel (103, 50) is 3 from the left edge and hits,
    // while (140, 50) is at least 10 from each edge and misses. Corners count through the top and
    // bottom bands, which reach past the sides. A box 10 pixels high or less has no side band left
    // and is hit through those two alone.
    const bool across = left - 5 < px && px < right + 5;
    if ((std::abs(px - left) <= 5 && side) || (std::abs(px - right) <= 5 && side) ||
        (std::abs(py - top) <= 5 && across) || (std::abs(py - bottom) <= 5 && across))
        return this;
    return nullptr;
}

void TGraphLabelBlob::PaintSymbol(Bitmap32 &Bitmap, TFixedPoint)
{
    // The centre passed in is not used, since the frame follows the text rectangle. If the text
    // cannot be laid out, no frame is drawn and the exception stops here, as in HitTest.
    if (!TextObject || !GetGraph())
        return;
    TKVRect r;
    try {
        r = TextObject->DisplayTextRect();
    } catch (const std::exception &) {
        return;
    }
    const QPointF pts[] = {QPointF(r.Left, r.Top), QPointF(r.Left, r.Bottom), QPointF(r.Right, r.Bottom),
                           QPointF(r.Right, r.Top)};
    Bitmap.polyline(pts, Color32Of(0x808080), true, Bitmap32::LineKind::Plain);
}
