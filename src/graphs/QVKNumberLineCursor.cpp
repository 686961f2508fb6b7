/*
 * Lets a student answer by placing a point on a number line, and checks, stores and displays that
 * answer. The line is found by name through the problem; SetupCursor puts a movable cursor on its
 * control, CaptureResponse turns the cursor's place into Value, and CheckAnswer compares Value
 * with the listed points. LockAnswer then replaces the cursor with a fixed marker. Value is the
 * answer itself and may be an infinity, meaning a point past an end of the axis. Screen and print
 * each have their own cursor and marker, and the handlers put on controls must be removed by
 * Unhook before this object goes.
 */
#include "graphs/QVKNumberLineCursor.h"

#include "graphkit/KVGraphAxis.h"
#include "graphkit/KVGraphParts.h"
#include "graphs/KVNumberLine.h"
#include "graphs/QVKNumberLine.h"
#include "graphs/QVKPointList.h"
#include "graphs/QVKXYPointCursor.h"
#include "platform/xml/XmlDom.h"
#include "problem/IQVKProblemHost.h"
#include "problem/QVKObjectManager.h"
#include "utils/AttrReaders.h"
#include "utils/Exceptions.h"
#include "utils/FloatText.h"
#include "utils/KVMath.h"
#include "utils/KVStrUtils.h"

#include <QWidget>

#include <cmath>
#include <limits>

const char *const NumberLineCursorMovingText =
    "Use the arrow keys to move the graph cursor, then press enter to plot a point.";
const char *const NumberLineCursorUnfocusedText =
    "Click Check Answer, or click on the point to select it for moving or deleting.";
const char *const NumberLineCursorFocusedText = "Use the arrow keys to plot your point, then click Check Answer.";
const char *const NumberLineCursorFocusedTestText =
    "Use the arrow keys to plot your point, then click Next Question or Previous Question.";
const char *const NumberLineCursorTwiceText = "Attempt to create two NumberLine-Cursors at the same time.";

namespace {

constexpr double Infinity = std::numeric_limits<double>::infinity();

bool IsTag(TXmlNode Node, const char *Tag) { return Node.Name().compare(QLatin1String(Tag), Qt::CaseInsensitive) == 0; }
QString Attr(TXmlNode Element, const char *Name) { return Element.Attribute(QLatin1String(Name)); }

// Text of nothing but spaces counts as absent, but text that is written goes out untrimmed.
void SetIfText(TXmlNode Element, const char *Name, const QString &Text)
{
    if (!Text.trimmed().isEmpty())
        Element.SetAttribute(QLatin1String(Name), Text);
}

// The colours of a locked answer's marker.
constexpr TColor MarkerRightColor = 0x000000;
constexpr TColor MarkerWrongColor = RGBColor(191, 35, 36);
constexpr TColor MarkerBackground = RGBColor(154, 176, 216);

QWidget *HostWidget(TKVCustomGraph *Graph) { return Graph ? dynamic_cast<QWidget *>(Graph->Host()) : nullptr; }

// The x a marker or cursor is drawn at: an infinity stands 10 pixels' worth
// of axis units beyond that end of the line.
double DrawnX(TKVCustomGraph *Graph, double X)
{
    if (std::isfinite(X))
        return X;
    // On an axis from -10 to 10 where 10 pixels cover 0.5 units, minus infinity is drawn at -10.5
    // and infinity at 10.5.
    const TKVGraphAxis *axis = Graph->AxisX();
    const double d = axis->PixelsToUnits(10);
    return X < 0 ? axis->Minimum() - d : axis->Maximum() + d;
}

} // namespace

// ---------------------------------------------------------------------------
// TQVKNumberLineCursor: document side

TQVKNumberLineCursor::TQVKNumberLineCursor(TQVKObjectHolder *AOwner)
    : TQVKInputObject(AOwner), Points(std::make_unique<TQVKPointList>(nullptr))
{
    ElementName = QStringLiteral("nlcursor");
    for (TQVKExpression *e : {&Start, &Increment, &Tolerance})
        e->BlankIsZero = true;
}

TQVKNumberLineCursor::~TQVKNumberLineCursor()
{
    // The control outlives the answer in some teardowns: its handlers must
    // not call back into a freed answer.
    Unhook();
    HideResponseHint();
}

// The handlers on the graph and its cursors capture this object, so each one is emptied here. The
// pointers are guarded and read as null once a control has been freed, which makes the call
// harmless after the view is gone and when repeated.
void TQVKNumberLineCursor::Unhook()
{
    if (auto *g = qobject_cast<TKVCustomGraph *>(m_hookedGraph.data())) {
        g->OnKeyDown = nullptr;
        g->OnLabelEnter = nullptr;
        g->OnLabelLeave = nullptr;
    }
    m_hookedGraph = nullptr;
    for (TQVKXYPointCursor *c : {Cursor.data(), PrintCursor.data()})
        if (c) {
            c->OnMoved = nullptr;
            c->OnFocusGained = nullptr;
            c->OnFocusLost = nullptr;
        }
}

// The expressions and the point list keep their own link to the problem, so it has to be handed on
// whenever the problem changes.
void TQVKNumberLineCursor::SetProblem(TQVKProblem *AProblem)
{
    TQVKInputObject::SetProblem(AProblem);
    for (TQVKExpression *e : {&Start, &Increment, &Tolerance})
        e->Problem = ProblemHost();
    Points->SetProblem(ProblemHost());
}

void TQVKNumberLineCursor::ReadFromXML(TXmlNode Element)
{
    TQVKInputObject::ReadFromXML(Element);
    Graph = Attr(Element, "graph").trimmed();
    Format = Attr(Element, "format");
    Start.SetText(Attr(Element, "start"));
    Increment.SetText(Attr(Element, "increment"));
    Tolerance.SetText(Attr(Element, "tolerance"));
    ClearGraph = AttrToBool(Attr(Element, "clear"), false);
    Show = AttrToBool(Attr(Element, "show"), false);
    // Emptied first, so that reading a second time does not add to the points of the first.
    Points->Clear();
    for (TXmlNode c = Element.FirstChild(); c; c = c.NextSibling())
        if (c.IsElement() && IsTag(c, "points"))
            Points->ReadFromXML(c);
}

void TQVKNumberLineCursor::WriteToXML(TXmlNode Element)
{
    TQVKInputObject::WriteToXML(Element);
    SetIfText(Element, "graph", Graph);
    SetIfText(Element, "format", Format);
    SetIfText(Element, "start", Start.Text());
    SetIfText(Element, "increment", Increment.Text());
    SetIfText(Element, "tolerance", Tolerance.Text());
    if (ClearGraph)
        Element.SetAttribute(QStringLiteral("clear"), QStringLiteral("1"));
    if (Show)
        Element.SetAttribute(QStringLiteral("show"), QStringLiteral("1"));
    if (Points->Count() > 0)
        Points->WriteToXML(Element.AppendElement(QStringLiteral("points")));
}

void TQVKNumberLineCursor::Clear()
{
    TQVKInputObject::Clear();
    Points->Clear();
}

// Unhook must come before the pointers are cleared, since it reaches the cursors through them.
// Nothing is deleted here: the parts stay with their graphs and only this object's references are
// dropped.
void TQVKNumberLineCursor::ClearResponse()
{
    TQVKInputObject::ClearResponse();
    // The cursor and markers are the old controls'; a new page makes its own.
    Unhook();
    AnswerMarker = nullptr;
    PrintMarker = nullptr;
    Cursor = nullptr;
    PrintCursor = nullptr;
    HideResponseHint();
}

double TQVKNumberLineCursor::EvaluateExpr(TQVKExpression &Expr, double Default)
{
    // A setting that cannot be worked out takes its default and is logged
    // for the author; the student's answer is never lost over it.
    try {
        TQVKValue v;
        Expr.Evaluate(v);
        return v.ToReal();
    } catch (const Exception &e) {
        if (ProblemHost())
            ProblemHost()->LogMessage(QStringLiteral("%1: %2").arg(Name(), e.Message), false);
        return Default;
    }
}

// Before there is a response, Value follows the start expression and moves with new variable
// values. Once Checked is set, as LoadResponse does, the stored answer must not be overwritten by
// the start.
void TQVKNumberLineCursor::Evaluate()
{
    TQVKInputObject::Evaluate();
    if (!Checked)
        Value = EvaluateExpr(Start);
}

// Any listed point is accepted as an answer, but the first one stands for the solution when a
// single value has to be shown. Without points the result is 0.
double TQVKNumberLineCursor::CorrectX()
{
    if (Points->Count() == 0)
        return 0;
    return EvaluateExpr(Points->GetPoint(0)->X);
}

// An explicit tolerance wins. Otherwise it comes from the number of decimals in the format: two
// decimals give 10 to the power -2, or 0.01, while a format without decimals, or no format, gives
// 0.
double TQVKNumberLineCursor::GetTolerance()
{
    if (!Tolerance.IsEmpty())
        return EvaluateExpr(Tolerance);
    if (Format.isEmpty())
        return 0;
    const int d = ParseNumberTemplate(Format).Decimals;
    return d > 0 ? std::pow(10.0, -d) : 0;
}

// The answer's own increment comes first, then the tick spacing of its number line, so that the
// cursor steps from tick to tick by default. With no line to ask, the step is 1.
double TQVKNumberLineCursor::GetIncrement()
{
    // An increment that cannot be worked out moves by whole units.
    if (!Increment.Text().trimmed().isEmpty())
        return EvaluateExpr(Increment, 1);
    if (TQVKNumberLine *line = GetNumberLine()) {
        TQVKExpression e = TQVKExpression::CreateWithVariables(ProblemHost());
        e.SetText(line->TickSpacingText);
        return EvaluateExpr(e, 1);
    }
    return 1;
}

// Infinities are handled before the number format, which is meant for finite values, and come out
// as markup entities. Without a problem the shared formatting routine does the work with the
// currDollar setting.
QString TQVKNumberLineCursor::FormatValue(double X)
{
    if (std::isinf(X))
        return X > 0 ? QStringLiteral("&inf;") : QStringLiteral("-&inf;");
    const QString format = Format.isEmpty() ? QStringLiteral("#") : Format;
    return ProblemHost() ? ProblemHost()->FormatNumber(format, X) : FormatNumberText(format, currDollar, X);
}

// Only the x of each listed point is compared, since the line has no second coordinate to answer
// with. One match is enough, and an empty list matches nothing.
bool TQVKNumberLineCursor::IsValueListed()
{
    const double t = GetTolerance();
    // A listed value that cannot be worked out matches nothing.
    const double NaN = std::numeric_limits<double>::quiet_NaN();
    for (int i = 0; i < Points->Count(); ++i)
        if (FloatsEqual(EvaluateExpr(Points->GetPoint(i)->X, NaN), Value, t))
            return true;
    return false;
}

// The response is captured before the comparison, otherwise the check would judge the place the
// cursor had at the last capture. The points are all or nothing, and Correct, set here, later
// decides where LockAnswer puts its marker and in which colour.
TQVKAnswerStatus TQVKNumberLineCursor::CheckAnswer(TQVKControlInfo *Info)
{
    TQVKInputObject::CheckAnswer(Info);
    CaptureResponse(Info);
    TQVKAnswerStatus status = qvkAnswerCorrect;
    if (!IsValueListed()) {
        status = qvkAnswerIncorrect;
        // Another try: the cursor takes the keys again.
        if (Cursor)
            Cursor->SetFocused(true);
    }
    Correct = status == qvkAnswerCorrect;
    EarnedPoints = Correct ? GetPoints() : 0;
    return status;
}

// Parent serves only to reach the document that creates the element; the new element is returned
// without being appended here.
TXmlNode TQVKNumberLineCursor::SaveResponse(TXmlNode Parent)
{
    TXmlNode data = Parent.OwnerDocument()->CreateElement(QStringLiteral("data"));
    data.SetAttribute(QStringLiteral("value"), FloatToStr(Value));
    return data;
}

// Both infinities are recognised by name, in any letter case, before the text is tried as a
// number. NaN is turned down because it could match no listed point. An exception is swallowed, so
// a bad record cannot stop the page from loading.
void TQVKNumberLineCursor::LoadResponse(TXmlNode Element)
{
    try {
        const QString text = Attr(Element, "value").trimmed();
        double v = 0;
        if (text.compare(QLatin1String("-INF"), Qt::CaseInsensitive) == 0)
            v = -Infinity;
        else if (text.compare(QLatin1String("INF"), Qt::CaseInsensitive) == 0)
            v = Infinity;
        else if (!TryStrToFloat(text, v) || std::isnan(v))
            return; // a damaged record leaves the answer as it was
        // The two are set together and only after the text has been understood: without Checked,
        // the next Evaluate would replace the restored value by the start.
        Value = v;
        Checked = true;
    } catch (const std::exception &) {
    }
}

void TQVKNumberLineCursor::GetResponseValue(TQVKValue &AValue)
{
    AValue = TQVKValue::FromData(Value, FormatValue(Value));
}

void TQVKNumberLineCursor::GetCorrectValue(TQVKValue &AValue)
{
    const double x = CorrectX();
    AValue = TQVKValue::FromData(x, FormatValue(x));
}

// Gives the points as the author typed them, so an x of "a+1" shows as the expression;
// GetSolutionValuesText gives the numbers. Whatever the base class adds follows on its own lines.
void TQVKNumberLineCursor::GetSolutionsText(QString &Text)
{
    QStringList lines;
    for (int i = 0; i < Points->Count(); ++i) {
        TQVKPoint *p = Points->GetPoint(i);
        lines << QLatin1Char('(') + p->X.Text() + QLatin1Char(',') + p->Y.Text() + QLatin1Char(')');
    }
    QString rest;
    TQVKInputObject::GetSolutionsText(rest);
    if (!rest.isEmpty())
        lines << rest;
    Text = lines.join(QStringLiteral("\r\n"));
}

void TQVKNumberLineCursor::GetSolutionValuesText(QString &Text)
{
    QStringList lines;
    for (int i = 0; i < Points->Count(); ++i) {
        TQVKPoint *p = Points->GetPoint(i);
        lines << QLatin1Char('(') + FormatValue(EvaluateExpr(p->X)) + QLatin1Char(',') +
                     FormatValue(EvaluateExpr(p->Y)) + QLatin1Char(')');
    }
    QString rest;
    TQVKInputObject::GetSolutionValuesText(rest);
    if (!rest.isEmpty())
        lines << rest;
    Text = lines.join(QStringLiteral("\r\n"));
}

// The first condition that holds picks the text: a cursor still moving, then one without focus,
// and only for a focused, plotted cursor does test mode matter. After LockAnswer has deleted the
// cursor the text is empty.
void TQVKNumberLineCursor::GetInstructionText(TQVKControlInfo *, const QList<TQVKNamedObject *> &, bool TestMode,
                                              QString &Text)
{
    Text.clear();
    if (!Cursor)
        return;
    const char *line = Cursor->State() == 0       ? NumberLineCursorMovingText
                       : !Cursor->Focused()     ? NumberLineCursorUnfocusedText
                       : TestMode               ? NumberLineCursorFocusedTestText
                                                : NumberLineCursorFocusedText;
    Text = QString::fromLatin1(line);
}

// ---------------------------------------------------------------------------
// TQVKNumberLineCursor: the number line and the field

TQVKNumberLine *TQVKNumberLineCursor::GetNumberLine() const
{
    // The line is looked up by name on each call instead of being kept, so it cannot go stale. An
    // object of that name that is not a number line gives null, like a missing one.
    if (!ProblemHost() || Graph.isEmpty())
        return nullptr;
    return dynamic_cast<TQVKNumberLine *>(ProblemHost()->FindObject(Graph));
}

TKVNumberLine *TQVKNumberLineCursor::GetLineControl() const
{
    TQVKNumberLine *line = GetNumberLine();
    return line ? line->GetControl() : nullptr;
}

QWidget *TQVKNumberLineCursor::GetLineWidget() const { return HostWidget(GetLineControl()); }

TQVKXYPointCursor *TQVKNumberLineCursor::GetCurrentCursor() const
{
    return ProblemHost() && ProblemHost()->IsPrinting() ? PrintCursor.data() : Cursor.data();
}

TKVGraphLabel *TQVKNumberLineCursor::GetCurrentMarker() const
{
    return ProblemHost() && ProblemHost()->IsPrinting() ? PrintMarker.data() : AnswerMarker.data();
}

bool TQVKNumberLineCursor::HasDisplayCursor() const { return !Cursor.isNull(); }

QObject *TQVKNumberLineCursor::GetFocusControl() const
{
    TQVKXYPointCursor *c = GetCurrentCursor();
    return c ? HostWidget(c->GetGraph()) : nullptr;
}

// Returns the answer that a cursor at X stands for and sets the grid for its next step. On an axis
// from -10 to 10, X = 12 sets origin 10 and interval 2, so one step back lands on 10, and the
// result is infinity. X = 10 still counts as inside: the grid runs from 0 by the increment and X
// itself is returned.
double TQVKNumberLineCursor::SnapPastEnds(TQVKXYPointCursor *Sender, double X)
{
    TKVCustomGraph *g = Sender ? Sender->GetGraph() : nullptr;
    if (!g)
        return X;
    const double min = g->AxisX()->Minimum();
    const double max = g->AxisX()->Maximum();
    // Beyond an end the step is the way back, and the grid passes through
    // that end, so that one arrow press puts the cursor exactly on it. Inside,
    // the increment from the origin.
    if (X < min) {
        Sender->SetSnapOriginX(min);
        Sender->SetSnapIntervalX(std::fabs(X - min));
        return -Infinity;
    }
    if (X <= max) {
        Sender->SetSnapOriginX(0);
        Sender->SetSnapIntervalX(GetIncrement());
        return X;
    }
    Sender->SetSnapOriginX(max);
    Sender->SetSnapIntervalX(std::fabs(X - max));
    return Infinity;
}

// Can be called repeatedly for the same page: an existing cursor is kept with its place, while its
// permission to move, the key handler and the focus are set again each time. Without a line
// control nothing happens.
void TQVKNumberLineCursor::SetupCursor(QObject *Field)
{
    TKVNumberLine *line = GetLineControl();
    if (!line)
        return;
    const bool printing = ProblemHost() && ProblemHost()->IsPrinting();
    if (ClearGraph) {
        // Another answer's parts on this line go; this answer's cursor stays
        // where the student left it.
        QList<TKVGraphPart *> others;
        // Tag -1 marks the parts that answers draw, as opposed to the line's own intervals and
        // labels, which have to stay.
        for (TKVGraphPart *p : line->findChildren<TKVGraphPart *>(Qt::FindDirectChildrenOnly))
            if (p->Tag() == -1 && p != GetCurrentCursor())
                others << p;
        qDeleteAll(others);
        line->GraphChanged();
    }
    QPointer<TQVKXYPointCursor> &slot = printing ? PrintCursor : Cursor;
    if (!slot) {
        auto *c = new TQVKXYPointCursor(line);
        // With this tag the cursor survives the ClearParts(-1) call in ConfigureControl, so
        // refreshing the number line does not remove the student's point.
        c->SetTag(-1);
        c->SetOneDimensional(true);
        c->SetState(TQVKXYPointCursor::csPlotted);
        // The handler holds the field through a guarded pointer, because the cursor belongs to the
        // line and can still report a move after the field has been freed.
        QPointer<QObject> field(Field);
        // The report's X and Y are the cursor's own place: the value past an
        // end is the answer's, never the cursor's.
        c->OnMoved = [field](TKVGraphBlob *Sender, double &X, double &, TKVGraphBlobState) {
            if (field)
                FieldCursorMoved(field, static_cast<TQVKXYPointCursor *>(Sender), X);
        };
        c->OnFocusGained = [this](QObject *) { CursorFocusChanged(); };
        c->OnFocusLost = [this](QObject *) { CursorFocusChanged(); };
        c->SetVisible(true);
        c->SetSnapIntervalX(GetIncrement());
        c->SetSnapIntervalY(100000);
        // Stored before the move below, so that a handler the move sets off already finds the
        // cursor in its member.
        slot = c;
        c->MoveTo(Value, 0, bsMoved);
    }
    // A handed-in or reviewed answer's mark stays where it was handed in.
    slot->CanMove = !(ProblemHost() && ProblemHost()->AnswersReadOnly());
    line->SetFocusedBlob(slot);
    line->OnKeyDown = [this](TKVCustomGraph *Sender, int &Key, Qt::KeyboardModifiers) { GraphKeyDown(Sender, Key); };
    // Remembered so that Unhook can take the key handler off this very graph, even if the name
    // lookup would by then give another control or none.
    m_hookedGraph = line;
    if (!printing)
        SetEmpty(false);
}

void TQVKNumberLineCursor::CursorFocusChanged()
{
    if (ProblemHost())
        ProblemHost()->NotifyChange();
}

// Enter works in two stages: the first press plots a moving cursor and drops its focus, and a
// press on a plotted cursor asks for the answer to be checked. Key is set to 0 to mark it as used.
// Delete is swallowed without effect, so the only point cannot be removed from the line.
void TQVKNumberLineCursor::GraphKeyDown(TKVCustomGraph *Sender, int &Key)
{
    if (Key == Qt::Key_Return || Key == Qt::Key_Enter) {
        Key = 0;
        if (!Cursor)
            return;
        if (Cursor->State() == TQVKXYPointCursor::csMoving) {
            Cursor->SetState(TQVKXYPointCursor::csPlotted);
            Cursor->SetFocused(false);
            SetEmpty(false);
        } else if (ProblemHost()) {
            ProblemHost()->RequestCheckAnswer(HostWidget(Sender));
        }
    } else if (Key == Qt::Key_Delete) {
        Key = 0;
    }
}

// Reads the screen cursor only, never the print one, and leaves Value alone when answers may not
// be edited, so a locked or reviewed answer keeps its stored value.
void TQVKNumberLineCursor::CaptureResponse(TQVKControlInfo *)
{
    if (!Cursor || !ProblemHost() || !ProblemHost()->AnswersEditable())
        return;
    double x = Cursor->LocationX();
    if (TKVCustomGraph *g = Cursor->GetGraph()) {
        // The margin of 1e-8 absorbs rounding at the ends. On an axis up to 10, a cursor at
        // 10.000000001 still counts as being on the end, while one at 10.5 means infinity.
        if (x < g->AxisX()->Minimum() - 1e-8)
            x = -Infinity;
        else if (x > g->AxisX()->Maximum() + 1e-8)
            x = Infinity;
    }
    Value = x;
}

void TQVKNumberLineCursor::ClearAnswer(TQVKControlInfo *Info)
{
    TQVKInputObject::ClearAnswer(Info);
    if (TQVKXYPointCursor *c = GetCurrentCursor())
        c->MoveTo(EvaluateExpr(Start), 0, bsMoved);
}

// Expects Correct to be settled, because the marker's place and colour depend on it. Only the key
// handler is taken off the graph; the label handlers set by ShowAnswerMarker must stay, as they
// bring up the hint over the marker.
void TQVKNumberLineCursor::LockAnswer(TQVKControlInfo *Info)
{
    TQVKInputObject::LockAnswer(Info);
    ShowAnswerMarker();
    if (Cursor) {
        // The graph is fetched while the cursor still exists, since it is needed for the redraw
        // after the deletion. Deleting the cursor also turns the guarded member to null, which the
        // other methods test for.
        TKVCustomGraph *g = Cursor->GetGraph();
        delete Cursor.data();
        if (g)
            g->GraphChanged();
    }
    if (auto *g = qobject_cast<TKVCustomGraph *>(m_hookedGraph.data()))
        g->OnKeyDown = nullptr;
    // Without a control in Info, the field remembered in m_field is painted instead.
    QObject *field = Info && Info->Control ? Info->Control.data() : m_field.data();
    PaintFieldAnswered(field, ProblemHost());
}

// A right answer is marked where the student put it, a wrong one at the first listed point, so the
// marker then shows the solution and not the student's place. The marker is made once for the
// screen and once for print, and reused on later calls.
void TQVKNumberLineCursor::ShowAnswerMarker()
{
    TKVNumberLine *g = GetLineControl();
    if (!g)
        return;
    const bool printing = ProblemHost() && ProblemHost()->IsPrinting();
    QPointer<TKVGraphLabel> &slot = printing ? PrintMarker : AnswerMarker;
    if (!slot) {
        auto *m = new TKVGraphLabel(g);
        // Tagged like the cursor, so that ConfigureControl leaves the marker on the line.
        m->SetTag(-1);
        m->SetSymbol(grCircle);
        m->SetSymbolSize(4);
        m->SetFillSymbol(true);
        m->SetSymbolColor(Correct ? MarkerRightColor : MarkerWrongColor);
        m->SetSymbolBackground(MarkerBackground);
        slot = m;
    }
    g->OnLabelEnter = [this](TKVCustomGraph *Sender, TKVGraphLabel *Label, bool &) { MarkerEnter(Sender, Label); };
    g->OnLabelLeave = [this](TKVCustomGraph *, TKVGraphLabel *, bool &) { MarkerLeave(); };
    m_hookedGraph = g;
    slot->SetLocationX(DrawnX(g, Correct ? Value : CorrectX()));
    slot->SetLocationY(0);
    slot->SetVisible(true);
    g->GraphChanged();
}

// Any earlier hint is closed first, even if no new one follows. A hint appears only for a
// finished, wrong answer and only over this answer's screen marker; the number line's own labels
// raise the same event and are passed over.
void TQVKNumberLineCursor::MarkerEnter(TKVCustomGraph *Sender, TKVGraphLabel *Label)
{
    HideResponseHint();
    if (!Finished || Correct || !Label || Label != AnswerMarker || !Sender)
        return;
    QWidget *w = HostWidget(Sender);
    if (!w)
        return;
    // The marker's axis position becomes a pixel in the widget and then a screen position, moved
    // 10 pixels right and down so that the hint does not cover the marker.
    const QPoint pixel(Sender->AxisX()->ValueToPixel(Label->LocationX()),
                       Sender->AxisY()->ValueToPixel(Label->LocationY()));
    ShowResponseHint(w->mapToGlobal(pixel + QPoint(10, 10)));
}

void TQVKNumberLineCursor::MarkerLeave() { HideResponseHint(); }
