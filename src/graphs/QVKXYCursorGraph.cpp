// The XY cursor answer on its graph: the point cursor, the graph's keys, the
// marker shown after locking and the hover over it. This unit sees the graph
// kit, not the problem or the equation widgets.

#include "graphs/QVKXYCursor.h"

#include "graphkit/KVGraphAxis.h"
#include "graphkit/KVGraphParts.h"
#include "graphkit/KVGraphWidget.h"
#include "graphkit/QVKXYGraphControl.h"
#include "graphs/FrmXYGrapher.h"
#include "graphs/QVKXYGraph.h"
#include "graphs/QVKXYPointCursor.h"
#include "problem/IQVKProblemHost.h"
#include "utils/QVKStrings.h"

#include <QWidget>

namespace {

// The marker's colours (the graph kit's colours are blue-green-red).
constexpr TColor MarkerWrongColor = 0x2423BF;      // red 191, 35, 36
constexpr TColor MarkerBackgroundColor = 0xD8B09A; // 154, 176, 216
// The tag of the parts the answers put on a graph.
constexpr int AnswerPartTag = -1;

TKVCustomGraph *GraphOf(QObject *Control) { return qobject_cast<TKVCustomGraph *>(Control); }

// Frees the graph's parts of the answers: an answer that clears the graph
// starts from the author's drawing alone.
void RemoveOwnParts(TKVCustomGraph *Graph)
{
    int i = 0;
    while (i < Graph->GetPartCount()) {
        TKVGraphPart *p = Graph->GetPart(i);
        if (p->Tag() == AnswerPartTag)
            delete p;
        else
            ++i;
    }
    Graph->GraphChanged();
}

} // namespace

QObject *TQVKXYCursor::CurrentGraphControl() const
{
    TQVKXYGraph *xy = GetXYGraph();
    return xy ? xy->GetControl() : nullptr;
}

QWidget *TQVKXYCursor::GraphWidget(QObject *GraphControl)
{
    TKVCustomGraph *g = GraphOf(GraphControl);
    return g ? dynamic_cast<QWidget *>(g->Host()) : nullptr;
}

TQVKXYPointCursor *TQVKXYCursor::GetCurrentCursor() const
{
    return ProblemPrinting() ? PrintCursor.data() : Cursor.data();
}

TKVGraphLabel *TQVKXYCursor::GetCurrentMarker() const
{
    return ProblemPrinting() ? PrintMarker.data() : AnswerMarker.data();
}

QWidget *TQVKXYCursor::GetFocusControl() const { return Cursor ? GraphWidget(Cursor->GetGraph()) : nullptr; }

void TQVKXYCursor::FocusCursor()
{
    if (!Cursor)
        return;
    Cursor->SetFocused(true);
    if (QWidget *w = GetFocusControl())
        w->setFocus(Qt::OtherFocusReason);
}

void TQVKXYCursor::AttachCursor(QObject *GraphControl, QObject *Field)
{
    TKVCustomGraph *g = GraphOf(GraphControl);
    TQVKXYGraph *xy = GetXYGraph();
    if (!g || !xy)
        return;
    if (QWidget *w = GraphWidget(g))
        w->setEnabled(true);
    if (ClearGraph)
        RemoveOwnParts(g);
    xy->CursorAttached = true;
    xy->OnEnlargeShow = [this](TFrmXYGrapher *W) { EnlargeShow(W); };
    xy->OnEnlargeAccepted = [this](TFrmXYGrapher *W) { EnlargeAccepted(W); };
    if (TQVKXYPointCursor *old = GetCurrentCursor()) {
        if (old->GetGraph() == g)
            return;
        // The graph was made anew while the old one lives on: the cursor
        // moves to the graph shown, at the answer's point.
        delete old;
    }
    auto *c = new TQVKXYPointCursor(g);
    if (ProblemPrinting())
        PrintCursor = c;
    else
        Cursor = c;
    c->SetState(TQVKXYPointCursor::csPlotted);
    // A handed-in or reviewed answer's point stays where it was handed in.
    c->CanMove = !(ProblemHost() && ProblemHost()->AnswersReadOnly());
    QPointer<QObject> field(Field);
    c->OnMoved = [this, field](TKVGraphBlob *, double &X, double &Y, TKVGraphBlobState) {
        if (field)
            FieldCursorMoved(field.data(), X, Y);
    };
    c->OnFocusGained = [this](QObject *S) { CursorFocusChanged(S); };
    c->OnFocusLost = [this](QObject *S) { CursorFocusChanged(S); };
    c->SetVisible(true);
    c->SetSnapIntervalX(EvaluateTickSpacing(false));
    c->SetSnapIntervalY(EvaluateTickSpacing(true));
    c->MoveTo(ValueX, ValueY, bsMoved);
    g->SetFocusedBlob(c);
    g->OnKeyDown = [this](TKVCustomGraph *S, int &Key, Qt::KeyboardModifiers) { GraphKeyDown(S, Key); };
    if (!ProblemPrinting())
        SetEmpty(false);
}

void TQVKXYCursor::DetachCursor()
{
    if (Cursor) {
        TKVCustomGraph *g = Cursor->GetGraph();
        delete Cursor.data();
        // Enter and Delete go back to the graph's own handling.
        if (g)
            g->OnKeyDown = nullptr;
    }
    if (TQVKXYGraph *xy = GetXYGraph()) {
        xy->CursorAttached = false;
        xy->OnEnlargeShow = nullptr;
        xy->OnEnlargeAccepted = nullptr;
    }
}

void TQVKXYCursor::ReleaseGraphParts()
{
    for (QPointer<TQVKXYPointCursor> *c : {&Cursor, &PrintCursor}) {
        if (c->isNull())
            continue;
        if (TKVCustomGraph *g = (*c)->GetGraph())
            g->OnKeyDown = nullptr;
        delete c->data();
    }
    for (QPointer<TKVGraphLabel> *m : {&AnswerMarker, &PrintMarker}) {
        if (m->isNull())
            continue;
        (*m)->OnEnter = nullptr;
        (*m)->OnLeave = nullptr;
    }
}

void TQVKXYCursor::EnlargeShow(TFrmXYGrapher *Window)
{
    if (!Window)
        return;
    Window->Format = Format.trimmed();
    if (!Cursor)
        return;
    Window->SetPointMode(true);
    TQVKXYPointCursor *w = Window->Cursor;
    if (!w)
        return;
    // The position line first, so that the move below writes it.
    Window->ShowPosition(Show);
    w->SetSnapIntervalX(Cursor->SnapIntervalX());
    w->SetSnapIntervalY(Cursor->SnapIntervalY());
    w->CanMove = Cursor->CanMove;
    w->MoveTo(Cursor->LocationX(), Cursor->LocationY(), bsMoved);
    w->SetState(Cursor->State());
    w->SetFocused(Cursor->Focused());
    w->ApplyState();
    w->SetVisible(true);
}

void TQVKXYCursor::EnlargeAccepted(TFrmXYGrapher *Window)
{
    // A handed-in copy's point stays where it was handed in, whatever the
    // window shows.
    if (!Cursor || !Window || !Window->Cursor || !ProblemAnswersEditable())
        return;
    TQVKXYPointCursor *w = Window->Cursor;
    // The move reaches the field and the answer's point as any move does.
    Cursor->MoveTo(w->LocationX(), w->LocationY(), bsMoved);
    Cursor->SetState(w->State());
    Cursor->SetFocused(w->Focused());
    Cursor->ApplyState();
    if (TKVCustomGraph *g = Cursor->GetGraph()) {
        if (QWidget *widget = GraphWidget(g))
            widget->setFocus(Qt::OtherFocusReason);
        g->Invalidate();
    }
    SetEmpty(Cursor->State() != TQVKXYPointCursor::csPlotted);
}

void TQVKXYCursor::GraphKeyDown(TKVCustomGraph *Sender, int &Key)
{
    if (Key == Qt::Key_Return || Key == Qt::Key_Enter) {
        Key = 0;
        if (!Cursor)
            return;
        if (Cursor->State() == TQVKXYPointCursor::csMoving) {
            Cursor->SetState(TQVKXYPointCursor::csPlotted);
            Cursor->SetFocused(false);
            SetEmpty(false);
        } else {
            ProblemRequestCheck(Sender);
        }
    } else if (Key == Qt::Key_Delete) {
        Key = 0;
    }
}

void TQVKXYCursor::CursorFocusChanged(QObject *Sender)
{
    if (Sender && Sender == Cursor.data())
        ProblemNotifyChange();
}

void TQVKXYCursor::GetInstructionText(TQVKControlInfo *, const QList<TQVKNamedObject *> &, bool TestMode, QString &Text)
{
    Text.clear();
    TQVKXYPointCursor *c = GetCurrentCursor();
    if (!c)
        return;
    if (c->State() == TQVKXYPointCursor::csMoving)
        Text = LoadQVKString(sqvkGraphCursorMovePlot);
    else if (c->Focused())
        Text = LoadQVKString(TestMode ? sqvkGraphCursorMoveTest : sqvkGraphCursorMove);
    else
        Text = LoadQVKString(sqvkGraphCursorPlotted);
}

void TQVKXYCursor::CaptureResponse(TQVKControlInfo *)
{
    if (ProblemAnswersEditable() && Cursor) {
        ValueX = Cursor->LocationX();
        ValueY = Cursor->LocationY();
    }
}

void TQVKXYCursor::ClearAnswer(TQVKControlInfo *Info)
{
    TQVKInputObject::ClearAnswer(Info);
    TQVKXYPointCursor *c = GetCurrentCursor();
    if (!c)
        return;
    double x = 0, y = 0;
    try {
        x = EvaluateNumber(StartX);
        y = EvaluateNumber(StartY);
    } catch (const std::exception &) {
        x = y = 0; // a start that cannot be worked out: the origin
    }
    c->MoveTo(x, y, bsMoved);
}

void TQVKXYCursor::PlaceAnswerMarker(QObject *GraphControl)
{
    TKVCustomGraph *g = GraphOf(GraphControl);
    if (!g)
        return;
    TKVGraphLabel *m = GetCurrentMarker();
    if (!m) {
        m = new TKVGraphLabel(g);
        if (ProblemPrinting())
            PrintMarker = m;
        else
            AnswerMarker = m;
        m->SetTag(AnswerPartTag);
        m->SetSymbol(grCircle);
        m->SetSymbolSize(4);
        m->SetFillSymbol(true);
        m->SetSymbolColor(Correct ? clBlack : MarkerWrongColor);
        m->SetSymbolBackground(MarkerBackgroundColor);
        m->OnEnter = [this](TKVCustomGraph *, TKVGraphLabel *L, bool &) { MarkerEnter(L); };
        m->OnLeave = [this](TKVCustomGraph *, TKVGraphLabel *, bool &) { MarkerLeave(); };
    }
    if (Correct) {
        m->SetLocationX(ValueX);
        m->SetLocationY(ValueY);
    } else if (Points.Count() > 0) {
        try {
            double x = 0, y = 0;
            FirstPoint(x, y);
            m->SetLocationX(x);
            m->SetLocationY(y);
        } catch (const std::exception &) {
            // A correct point that cannot be worked out leaves the marker.
        }
    }
    m->SetVisible(true);
    g->GraphChanged();
}

void TQVKXYCursor::MarkerEnter(TKVGraphLabel *Label)
{
    MarkerLeave();
    if (!Finished || Correct || !Label || Label != AnswerMarker.data())
        return;
    TKVCustomGraph *g = Label->GetGraph();
    if (!g)
        return;
    const QPoint pixel(g->AxisX()->ValueToPixel(Label->LocationX()), g->AxisY()->ValueToPixel(Label->LocationY()));
    ShowResponseHint(GraphWidget(g), pixel + QPoint(10, 10));
}

void TQVKXYCursor::MarkerLeave() { delete Hint.data(); }
