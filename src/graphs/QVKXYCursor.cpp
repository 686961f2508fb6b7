// The XY cursor answer's element, saved answer, grading and texts, and the
// problem's services its controls unit asks for.

#include "graphs/QVKXYCursor.h"

#include "expr/QVKValue.h"
#include "graphs/QVKXYGraph.h"
#include "platform/paint/Paint.h"
#include "problem/IQVKProblemHost.h"
#include "problem/QVKObjectManager.h"
#include "utils/AttrReaders.h"
#include "utils/FloatText.h"
#include "utils/HostHooks.h"
#include "utils/KVMath.h"

#include <QWidget>

namespace {

QString Attr(TXmlNode E, const char *Name) { return E.Attribute(QLatin1String(Name)); }
void Set(TXmlNode E, const char *Name, const QString &Value) { E.SetAttribute(QLatin1String(Name), Value); }
// The comparison ignores case, so a child written "Points" is read the same as "points".
bool IsTag(TXmlNode N, const char *Tag) { return N.Name().compare(QLatin1String(Tag), Qt::CaseInsensitive) == 0; }

// Both start coordinates are built here so that they share one setting: BlankIsZero is on before
// any text is set, because startx and starty may be absent from the element.
TQVKExpression StartExpression(IQVKProblem *Problem)
{
    TQVKExpression e(Problem);
    e.BlankIsZero = true;
    return e;
}

} // namespace

// The initialisers already call ProblemHost(), which works because the base class is constructed
// before the members. SetProblem later replaces the host they got here.
TQVKXYCursor::TQVKXYCursor(TQVKObjectHolder *AOwner)
    : TQVKInputObject(AOwner), StartX(StartExpression(ProblemHost())),
      StartY(StartExpression(ProblemHost())), Points(ProblemHost())
{
    ElementName = QStringLiteral("xycursor");
}

TQVKXYCursor::~TQVKXYCursor()
{
    // Hint is a QPointer, so it reads null once the popup has been destroyed elsewhere, and
    // deleting null does nothing.
    delete Hint.data();
    ReleaseGraphParts();
}

void TQVKXYCursor::SetProblem(TQVKProblem *AProblem)
{
    // The inherited call comes first because the lines below ask ProblemHost() again and must get
    // the host that belongs to the new problem.
    TQVKInputObject::SetProblem(AProblem);
    StartX.Problem = ProblemHost();
    StartY.Problem = ProblemHost();
    Points.SetProblem(ProblemHost());
}

// ---- reading and writing ---------------------------------------------------------

void TQVKXYCursor::ReadFromXML(TXmlNode Element)
{
    TQVKInputObject::ReadFromXML(Element);
    Graph = Attr(Element, "graph");
    Format = Attr(Element, "format");
    StartX.SetText(Attr(Element, "startx"));
    StartY.SetText(Attr(Element, "starty"));
    ClearGraph = AttrToBool(Attr(Element, "clear"), false);
    Show = AttrToBool(Attr(Element, "show"), false);
    CustomCorrectAnswer = AttrToBool(Attr(Element, "customcorrectanswer"), false);
    // The custom texts are read only under their flag. Without it, the fields keep whatever they
    // held before, so test the flag before using them.
    if (CustomCorrectAnswer) {
        CustomAnswerX = Attr(Element, "customanswerx");
        CustomAnswerY = Attr(Element, "customanswery");
    }
    // Several "points" children add up.
    Points.Clear();
    for (TXmlNode c : Element.Children(TXmlNodeType::Element))
        if (IsTag(c, "points"))
            Points.ReadFromXML(c);
}

void TQVKXYCursor::WriteToXML(TXmlNode Element)
{
    TQVKInputObject::WriteToXML(Element);
    const auto setText = [&Element](const char *Name, const QString &Text) {
        // The trimmed text only decides whether to write; the attribute gets the text as it
        // stands. "  " is left out, while " g1 " is written with its spaces, which GetXYGraph
        // trims when it looks the name up.
        if (!Text.trimmed().isEmpty())
            Set(Element, Name, Text);
    };
    setText("graph", Graph);
    setText("format", Format);
    setText("startx", StartX.Text());
    setText("starty", StartY.Text());
    // Flags are written only when on, since ReadFromXML takes an absent one as false.
    if (ClearGraph)
        Set(Element, "clear", QStringLiteral("1"));
    if (Show)
        Set(Element, "show", QStringLiteral("1"));
    if (CustomCorrectAnswer) {
        Set(Element, "customcorrectanswer", QStringLiteral("1"));
        Set(Element, "customanswerx", CustomAnswerX);
        Set(Element, "customanswery", CustomAnswerY);
    }
    // All points go into one element, even when they were read from several "points" children.
    if (Points.Count() > 0)
        Points.WriteToXML(Element.AppendElement(QStringLiteral("points")));
}

TXmlNode TQVKXYCursor::SaveResponse(TXmlNode Parent)
{
    // The element is made by Parent's document but not appended here; it is handed back to the
    // caller.
    TXmlNode data = Parent.OwnerDocument()->CreateElement(QStringLiteral("data"));
    // The numbers are saved through FloatToStr and not through Format, so a display template does
    // not shape what LoadResponse reads back.
    Set(data, "valuex", FloatToStr(ValueX));
    Set(data, "valuey", FloatToStr(ValueY));
    return data;
}

void TQVKXYCursor::LoadResponse(TXmlNode Element)
{
    // A value that does not read stops here: what was read stays, and the
    // answer stays unchecked so that the next evaluation restores the start.
    double v = 0;
    if (!TryStrToFloat(Attr(Element, "valuex").trimmed(), v))
        return;
    ValueX = v;
    if (!TryStrToFloat(Attr(Element, "valuey").trimmed(), v))
        return;
    ValueY = v;
    Checked = true;
}

// ---- values ------------------------------------------------------------------------

double TQVKXYCursor::EvaluateNumber(TQVKExpression &Expr)
{
    Expr.Problem = ProblemHost();
    TQVKValue v;
    Expr.Evaluate(v);
    return v.ToReal();
}

void TQVKXYCursor::Evaluate()
{
    TQVKInputObject::Evaluate();
    // A checked answer keeps the student's point. Otherwise each evaluation puts the start point
    // back over ValueX and ValueY.
    if (Checked)
        return;
    ValueX = EvaluateNumber(StartX);
    ValueY = EvaluateNumber(StartY);
}

void TQVKXYCursor::Clear()
{
    TQVKInputObject::Clear();
    Points.Clear();
}

void TQVKXYCursor::ClearResponse()
{
    TQVKInputObject::ClearResponse();
    // Markers and cursors are only forgotten, since the graph controls own them. The hint is
    // deleted because this answer disposes of it itself.
    AnswerMarker.clear();
    PrintMarker.clear();
    Cursor.clear();
    PrintCursor.clear();
    delete Hint.data();
}

TQVKXYGraph *TQVKXYCursor::GetXYGraph() const
{
    IQVKProblemHost *p = ProblemHost();
    if (!p)
        return nullptr;
    // An object of that name that is not an xygraph also gives null, so callers need just one
    // test.
    return dynamic_cast<TQVKXYGraph *>(p->FindObject(Graph.trimmed()));
}

QString TQVKXYCursor::FormatCoordinate(double Value) const
{
    // The template matters only with a host; without one the plain FloatToStr text is returned
    // whatever Format says.
    const QString format = Format.isEmpty() ? QStringLiteral("#") : Format;
    if (IQVKProblemHost *p = ProblemHost())
        return p->FormatNumber(format, Value);
    return FloatToStr(Value);
}

QString TQVKXYCursor::PointText(double X, double Y) const
{
    return QLatin1Char('(') + FormatCoordinate(X) + QLatin1Char(',') + FormatCoordinate(Y) + QLatin1Char(')');
}

QString TQVKXYCursor::CustomText() const
{
    IQVKProblemHost *p = ProblemHost();
    // Without a host the custom texts are used exactly as written, with their references
    // unexpanded.
    const QString x = p ? p->ExpandVariablesEx(CustomAnswerX, 0) : CustomAnswerX;
    const QString y = p ? p->ExpandVariablesEx(CustomAnswerY, 0) : CustomAnswerY;
    return QLatin1Char('(') + x + QLatin1Char(',') + y + QLatin1Char(')');
}

void TQVKXYCursor::FirstPoint(double &X, double &Y)
{
    // Both outputs are set before anything can return or raise, so the caller never reads them
    // uninitialised.
    X = 0;
    Y = 0;
    if (Points.Count() == 0)
        return;
    TQVKPoint *p = Points.GetPoint(0);
    p->SetProblem(ProblemHost());
    X = p->EvaluateX();
    Y = p->EvaluateY();
}

bool TQVKXYCursor::IsPointListed()
{
    for (int i = 0; i < Points.Count(); ++i) {
        TQVKPoint *p = Points.GetPoint(i);
        p->SetProblem(ProblemHost());
        // Both coordinates must match the same point. With (1,2) and (3,4) listed, the answer
        // (1,4) fails on y at the first and on x at the second, so it is not listed.
        if (FloatsEqual(p->EvaluateX(), ValueX, 0) && FloatsEqual(p->EvaluateY(), ValueY, 0))
            return true;
    }
    return false;
}

double TQVKXYCursor::EvaluateTickSpacing(bool YAxis)
{
    TQVKXYGraph *g = GetXYGraph();
    if (!g)
        return 1;
    try {
        const double v = g->EvaluateDouble(YAxis ? g->YAxis.TickSpacing : g->XAxis.TickSpacing);
        // An infinite or NaN spacing becomes 1, like a missing graph or a failed evaluation, so
        // the caller gets a finite step.
        return std::isfinite(v) ? v : 1;
    } catch (const std::exception &) {
        return 1;
    }
}

// ---- checking ------------------------------------------------------------------------

TQVKAnswerStatus TQVKXYCursor::CheckAnswer(TQVKControlInfo *Info)
{
    TQVKInputObject::CheckAnswer(Info);
    // The response is captured before the comparison, because IsPointListed reads ValueX and
    // ValueY. After an evaluation error listed is still false, so the answer is graded incorrect.
    CaptureResponse(Info);
    bool listed = false;
    try {
        listed = IsPointListed();
    } catch (const std::exception &e) {
        // A correct point that cannot be evaluated matches nothing; the
        // author learns of it from the log.
        if (IQVKProblemHost *p = ProblemHost())
            p->LogMessage(QString::fromUtf8(e.what()), false);
    }
    const TQVKAnswerStatus status = listed ? qvkAnswerCorrect : qvkAnswerIncorrect;
    if (!listed)
        FocusCursor();
    // This agrees with the status chosen above only as long as qvkAnswerCorrect is zero.
    Correct = status == 0;
    // Points are set anew at each check, all or nothing, so a wrong check after a right one takes
    // them back to 0.
    EarnedPoints = Correct ? GetPoints() : 0;
    return status;
}

void TQVKXYCursor::GetResponseValue(TQVKValue &Value)
{
    Value = TQVKValue::FromOrderedPair(TQVKValue::FromData(ValueX, FormatCoordinate(ValueX)),
                                       TQVKValue::FromData(ValueY, FormatCoordinate(ValueY)));
}

void TQVKXYCursor::GetCorrectValue(TQVKValue &Value)
{
    double x = 0, y = 0;
    // Just the first listed point is reported, even when several are accepted, and (0, 0) when the
    // list is empty.
    FirstPoint(x, y);
    Value = TQVKValue::FromOrderedPair(TQVKValue::FromData(x, FormatCoordinate(x)),
                                       TQVKValue::FromData(y, FormatCoordinate(y)));
}

void TQVKXYCursor::GetSolutionsText(QString &Text)
{
    QStringList lines;
    for (int i = 0; i < Points.Count(); ++i) {
        const TQVKPoint *p = Points.GetPoint(i);
        // The expressions are shown as typed, not evaluated: x "a+1" and y "2" give "(a+1,2)".
        // GetSolutionValuesText gives the evaluated form.
        lines << QLatin1Char('(') + p->X.Text() + QLatin1Char(',') + p->Y.Text() + QLatin1Char(')');
    }
    QString inherited;
    TQVKInputObject::GetSolutionsText(inherited);
    if (!inherited.isEmpty())
        lines << inherited;
    Text = lines.join(QStringLiteral("\r\n"));
}

void TQVKXYCursor::GetSolutionValuesText(QString &Text)
{
    QStringList lines;
    for (int i = 0; i < Points.Count(); ++i) {
        TQVKPoint *p = Points.GetPoint(i);
        // The host is set before evaluating. Text is assigned only at the end, so an error raised
        // here leaves the caller's text as it was.
        p->SetProblem(ProblemHost());
        lines << PointText(p->EvaluateX(), p->EvaluateY());
    }
    QString inherited;
    TQVKInputObject::GetSolutionValuesText(inherited);
    if (!inherited.isEmpty())
        lines << inherited;
    Text = lines.join(QStringLiteral("\r\n"));
}

// ---- the problem's services ---------------------------------------------------------

bool TQVKXYCursor::ProblemPrinting() const { return ProblemHost() && ProblemHost()->IsPrinting(); }
// Without a host these state queries answer false, and the requests below do nothing.
bool TQVKXYCursor::ProblemTestMode() const { return ProblemHost() && ProblemHost()->InTestMode(); }
bool TQVKXYCursor::ProblemAnswersEditable() const
{
    return ProblemHost() && ProblemHost()->AnswersEditable();
}
void TQVKXYCursor::ProblemRequestCheck(QObject *Sender)
{
    if (ProblemHost())
        ProblemHost()->RequestCheckAnswer(Sender);
}
void TQVKXYCursor::ProblemNotifyChange()
{
    if (ProblemHost())
        ProblemHost()->NotifyChange();
}
// Adds the full worth without looking at Correct, so the caller decides when points are due.
void TQVKXYCursor::ProblemAddPoints()
{
    if (ProblemHost())
        ProblemHost()->AddAnswerPoints(GetPoints());
}
// The message goes through the presenter hook, not the problem, so it needs no host; without a
// presenter it is dropped.
void TQVKXYCursor::ProblemShowError(const QString &Message)
{
    if (IMessagePresenter *presenter = MessagePresenter())
        presenter->ShowMessageBox(Message, TMessageKind::Error);
}
void TQVKXYCursor::ProblemMarkWrongAnswersShown()
{
    if (ProblemHost())
        ProblemHost()->NoteWrongAnswersShown();
}
void TQVKXYCursor::ProblemRelayout()
{
    if (ProblemHost())
        ProblemHost()->Relayout();
}
// The colour leaves as a plain integer, so a unit without the problem's headers can use it. The
// fixed RGB value serves when there is no host.
std::uint32_t TQVKXYCursor::ProblemAnsweredColor() const
{
    return ProblemHost() ? std::uint32_t(ProblemHost()->GetAnsweredColor())
                                    : std::uint32_t(RGBColor(217, 226, 241));
}
TKVEqFont TQVKXYCursor::ProblemTextFont() const
{
    return ProblemHost() ? ProblemHost()->FirstStyleFont() : TKVEqFont();
}
