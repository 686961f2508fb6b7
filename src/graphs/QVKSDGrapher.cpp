// The graph-drawing answer's reading, writing, grading and the problem's
// services (see QVKSDGrapher.h for why the graph control lives elsewhere).

#include "graphs/QVKSDGrapher.h"

#include "expr/QVKExprObject.h"
#include "expr/QVKValue.h"
#include "problem/IQVKProblemHost.h"
#include "problem/QVKObjectManager.h"
#include "utils/AttrReaders.h"
#include "utils/KVStrUtils.h"

#include <cmath>
#include <limits>

// The position of a word is the object type's number: TypeIndex turns a word into its position,
// and writing and StandIn turn the number back into the word. "curve3" is 7, for example.
// Reordering the list would change the type of every object read or written.
const char *const SDObjectTypeNames[13] = {"line",   "circle", "parabola",    "point",  "triangle",
                                           "rectangle", "polygon", "curve3", "curve4", "lineorcurve",
                                           "arrow1", "arrow2", "region"};

namespace {

QString Attr(TXmlNode E, const char *Name) { return E.Attribute(QLatin1String(Name)); }
void Set(TXmlNode E, const char *Name, const QString &Value) { E.SetAttribute(QLatin1String(Name), Value); }
bool IsTag(TXmlNode N, const char *Tag) { return N.Name().compare(QLatin1String(Tag), Qt::CaseInsensitive) == 0; }

// Letter case and outer blanks do not matter, so " Circle " gives 1. A missing or unknown word
// counts as a line rather than failing the read.
int TypeIndex(const QString &Word)
{
    for (int i = 0; i < 13; ++i)
        if (Word.trimmed().compare(QLatin1String(SDObjectTypeNames[i]), Qt::CaseInsensitive) == 0)
            return i;
    return sdLine;
}

// The edit object a rule's reference to a required object is checked
// against when the rule is read.
std::unique_ptr<TQVKXYGraphEditObject> StandIn(std::uint8_t Type)
{
    // A line-or-curve requirement accepts several classes and has no class of its own, so a line
    // stands for it; its rules can therefore use only properties a line passes. The result may be
    // null, and the caller checks for that.
    switch (Type) {
    case sdLine:
    case sdLineOrCurve:
        return std::make_unique<TQVKXYGraphEditLine>();
    default:
        return CreateEditObject(QLatin1String(SDObjectTypeNames[Type]), nullptr);
    }
}

} // namespace

// One bit mask per object type, in the order of SDObjectTypeNames. The mask of "lineorcurve" is
// the union of line, curve3 and curve4: 0x0001 | 0x0080 | 0x0100 = 0x0181. A polygon has no bit,
// and a type outside the table gives 0 as well.
std::uint16_t SDObjectKindBits(std::uint8_t ObjectType)
{
    static const std::uint16_t Bits[13] = {0x0001, 0x0002, 0x000C, 0x0010, 0x0020, 0x0040, 0x0000,
                                           0x0080, 0x0100, 0x0181, 0x0200, 0x0400, 0x1000};
    return ObjectType < 13 ? Bits[ObjectType] : 0;
}

// Tells whether a drawn object may stand for a required type. The test goes by class through
// dynamic_cast, so derived classes pass too and a null object satisfies nothing. Three types
// accept more than their own class: line, curve3 and line-or-curve.
bool SDKindSatisfies(std::uint8_t ObjectType, TQVKXYGraphEditObject *O)
{
    // The null pointer passed in only carries the class to test for; it is not dereferenced.
    const auto is = [O](auto *Tag) { return dynamic_cast<decltype(Tag)>(O) != nullptr; };
    switch (ObjectType) {
    case sdLine:
        if (is((TQVKXYGraphEditLine *)nullptr))
            return true;
        // A parabola that has degenerated is accepted where a line is required; a proper one is
        // not.
        if (auto *p = dynamic_cast<TQVKXYGraphEditParabola *>(O))
            return p->IsDegenerate();
        return false;
    case sdCircle: return is((TQVKXYGraphEditCircle *)nullptr);
    case sdParabola: return is((TQVKXYGraphEditParabola *)nullptr);
    case sdPoint: return is((TQVKXYGraphEditPoint *)nullptr);
    case sdTriangle: return is((TQVKXYGraphEditTriangle *)nullptr);
    case sdRectangle: return is((TQVKXYGraphEditRectangle *)nullptr);
    case sdPolygon: return is((TQVKXYGraphEditPolygon *)nullptr);
    case sdCurve3:
        if (is((TQVKXYGraphEditCurve3 *)nullptr))
            return true;
        // A curve through four points also passes as a curve3 as long as it does not change its
        // bend. The reverse does not hold: sdCurve4 below accepts its own class only.
        if (is((TQVKXYGraphEditCurve4 *)nullptr)) {
            try {
                return O->HasNoInflections();
            } catch (const std::exception &) {
                return false; // a vertical step: not a smooth curve
            }
        }
        return false;
    case sdCurve4: return is((TQVKXYGraphEditCurve4 *)nullptr);
    case sdLineOrCurve:
        return is((TQVKXYGraphEditLine *)nullptr) || is((TQVKXYGraphEditCurve3 *)nullptr) ||
               is((TQVKXYGraphEditCurve4 *)nullptr);
    case sdArrow1: return is((TQVKXYGraphEditArrow1 *)nullptr);
    case sdArrow2: return is((TQVKXYGraphEditArrow2 *)nullptr);
    case sdRegion: return is((TQVKXYGraphEditRegion *)nullptr);
    default: return false;
    }
}

TQVKSDRule::TQVKSDRule(TQVKSDGrapher *AGrapher)
    : Grapher(AGrapher), Message(std::make_unique<TQVKMessage>(AGrapher->TQVKNamedObject::Problem))
{
    // The hook must be in place before the condition's text is read, because names in it are
    // checked at that moment. The handlers keep a pointer to the grapher, so a rule must not
    // outlive it.
    Grapher->HookExpression(Message->Condition);
}

TQVKSDGrapher::TQVKSDGrapher(TQVKObjectHolder *AOwner) : TQVKInputObject(AOwner)
{
    ElementName = QStringLiteral("sdgrapher");
}

TQVKSDGrapher::~TQVKSDGrapher() = default;

// ---- reading and writing ---------------------------------------------------------

void TQVKSDGrapher::ReadFromXML(TXmlNode Element)
{
    // Lists are appended to, not replaced, so an object that is read again needs Clear first.
    TQVKInputObject::ReadFromXML(Element);
    Graph = Attr(Element, "graph").trimmed();
    ClearGraph = AttrToBool(Attr(Element, "clear"), false);
    SampleAnswer = AttrToBool(Attr(Element, "sampleanswer"), false);
    // The number is the word's position: 0 grid, 1 none, 2 custom. WriteToXML relies on the same
    // numbers.
    Snap = std::uint8_t(AttrToEnum(Attr(Element, "snap"), {"grid", "none", "custom"}, 0));
    SnapX = AttrToFloat(Attr(Element, "snapx"), 0);
    SnapY = AttrToFloat(Attr(Element, "snapy"), 0);
    FormulaLabels = AttrToBool(Attr(Element, "formulalabels"), false);
    HidePointValues = AttrToBool(Attr(Element, "hidepointvalues"), false);
    // Children are taken in document order. A rule's names are checked as it is read, so the
    // "reqobject" elements it mentions have to come before it.
    for (TXmlNode c = Element.FirstChild(); c; c = c.NextSibling()) {
        if (!c.IsElement())
            continue;
        if (IsTag(c, "reqobject")) {
            auto o = std::make_unique<TQVKSDObject>();
            o->Name = Attr(c, "name").trimmed();
            // TypeIndex gives 0 to 12, so a type that was read is a valid index into the tables.
            o->ObjectType = std::uint8_t(TypeIndex(Attr(c, "type")));
            o->RequireLabel = AttrToBool(Attr(c, "requirelabel"), false);
            o->Dashed = AttrToBool(Attr(c, "dashed"), false);
            o->ShowPoints = AttrToBool(Attr(c, "showpoints"), false);
            o->Label = Attr(c, "label");
            RequiredObjects.push_back(std::move(o));
        } else if (IsTag(c, "rule")) {
            auto r = std::make_unique<TQVKSDRule>(this);
            r->Message->ReadFromXML(c);
            Rules.push_back(std::move(r));
        } else if (IsTag(c, "answer")) {
            // Several "answer" elements add up in one list, and the warning looks at the whole
            // list so far.
            ReadEditObjects(c, this, AnswerObjects);
            if (AnyPointsLeftOut(AnswerObjects))
                WarnPointsLeftOut();
        } else if (IsTag(c, "label")) {
            const QString v = Attr(c, "value").trimmed();
            if (!v.isEmpty())
                Labels.append(v);
        }
    }
}

void TQVKSDGrapher::WriteToXML(TXmlNode Element)
{
    TQVKInputObject::WriteToXML(Element);
    if (!Graph.trimmed().isEmpty())
        Set(Element, "graph", Graph.trimmed());
    if (ClearGraph)
        Set(Element, "clear", QStringLiteral("1"));
    if (SampleAnswer)
        Set(Element, "sampleanswer", QStringLiteral("1"));
    // Only settings that differ from the default are written; a grid snap (0) therefore leaves no
    // attribute, and reading gives 0 back.
    if (Snap == 1)
        Set(Element, "snap", QStringLiteral("none"));
    else if (Snap == 2)
        Set(Element, "snap", QStringLiteral("custom"));
    // Anything within 1e-12 of zero counts as zero and is left out; other steps are rounded to six
    // significant digits, so 0.12345678 comes back as 0.123457.
    if (std::fabs(SnapX) > 1e-12)
        Set(Element, "snapx", FormatSignificant(6, SnapX));
    if (std::fabs(SnapY) > 1e-12)
        Set(Element, "snapy", FormatSignificant(6, SnapY));
    if (FormulaLabels)
        Set(Element, "formulalabels", QStringLiteral("1"));
    if (HidePointValues)
        Set(Element, "hidepointvalues", QStringLiteral("1"));
    for (const auto &o : RequiredObjects) {
        TXmlNode e = Element.AppendElement(QStringLiteral("reqobject"));
        Set(e, "name", o->Name);
        // A number outside the table is written as "line", the same fallback that reading uses.
        Set(e, "type", QLatin1String(SDObjectTypeNames[o->ObjectType < 13 ? o->ObjectType : 0]));
        if (o->RequireLabel)
            Set(e, "requirelabel", QStringLiteral("1"));
        if (o->Dashed)
            Set(e, "dashed", QStringLiteral("1"));
        if (o->ShowPoints)
            Set(e, "showpoints", QStringLiteral("1"));
        if (!o->Label.trimmed().isEmpty())
            Set(e, "label", o->Label.trimmed());
    }
    // A rule with a blank condition is dropped here, and its message with it.
    for (const auto &r : Rules)
        if (!r->Message->Condition.Text().trimmed().isEmpty())
            r->Message->WriteToXML(Element.AppendElement(QStringLiteral("rule")));
    if (!AnswerObjects.empty())
        WriteEditObjects(Element.AppendElement(QStringLiteral("answer")), AnswerObjects);
    for (const QString &l : Labels)
        if (!l.trimmed().isEmpty())
            Set(Element.AppendElement(QStringLiteral("label")), "value", l);
}

void TQVKSDGrapher::Clear()
{
    TQVKInputObject::Clear();
    // FailedRule points into Rules and RuleObjects may point to a list of the caller's, so both
    // are reset before the lists are emptied.
    FailedRule = nullptr;
    RuleObjects = &DrawnObjects;
    DrawnObjects.clear();
    RequiredObjects.clear();
    Rules.clear();
    AnswerObjects.clear();
    Labels.clear();
    AvailableObjects.clear();
}

void TQVKSDGrapher::ClearResponse()
{
    TQVKInputObject::ClearResponse();
    DrawnObjects.clear();
}

void TQVKSDGrapher::TakeDrawing(TQVKEditObjectList Objects)
{
    // While m_Showing is set, the list handed in is discarded and the present drawing stays.
    if (m_Showing)
        return;
    DrawnObjects = std::move(Objects);
}

TXmlNode TQVKSDGrapher::SaveResponse(TXmlNode Parent)
{
    // The element is made by the parent's document but not appended here; attaching it is left to
    // the caller.
    TXmlNode data = Parent.OwnerDocument()->CreateElement(QStringLiteral("data"));
    WriteEditObjects(data, DrawnObjects);
    return data;
}

// Replaces the drawing by a saved one. Limits are applied after reading, so a record that breaks
// off and one that is too long both end as a usable list, the earliest objects being kept.
void TQVKSDGrapher::LoadResponse(TXmlNode Element)
{
    DrawnObjects.clear();
    try {
        ReadEditObjects(Element, this, DrawnObjects);
    } catch (const std::exception &) {
        // What was read stays; a damaged record costs only its tail.
    }
    if (DrawnObjects.size() > size_t(SDMaxDrawnObjects)) {
        DrawnObjects.resize(size_t(SDMaxDrawnObjects));
        if (ProblemHost())
            ProblemHost()->LogWarning(
                QStringLiteral("Graph answer %1 keeps at most %2 drawn objects; the rest is left out.")
                    .arg(Name())
                    .arg(SDMaxDrawnObjects));
    }
    if (AnyPointsLeftOut(DrawnObjects))
        WarnPointsLeftOut();
    // A restored response counts as checked even when nothing was drawn; Empty tells the two cases
    // apart.
    Checked = true;
    Empty = DrawnObjects.empty();
}

void TQVKSDGrapher::WarnPointsLeftOut()
{
    if (ProblemHost())
        ProblemHost()->LogWarning(
            QStringLiteral("Graph answer %1 keeps at most %2 points in a drawn object; the rest is left out.")
                .arg(Name())
                .arg(EditObjectMaxPoints));
}

TQVKMessage *TQVKSDGrapher::CreateMessage()
{
    // The answer's own messages get the same handlers as the rules, so their conditions can name
    // drawn objects too.
    TQVKMessage *m = TQVKInputObject::CreateMessage();
    HookExpression(m->Condition);
    return m;
}

// As values, the response and the correct answer are just object counts; whether the drawing is
// right is decided in CheckGraph.
void TQVKSDGrapher::GetResponseValue(TQVKValue &Value) { Value = TQVKValue::FromInteger(int(DrawnObjects.size())); }
void TQVKSDGrapher::GetCorrectValue(TQVKValue &Value) { Value = TQVKValue::FromInteger(int(AnswerObjects.size())); }

bool TQVKSDGrapher::ShowWrongMessage(TQVKControlInfo *Info, bool Modal, int &ModalResult)
{
    // The message of the rule that failed in the last CheckGraph goes first. Without such a rule,
    // or when its message has no steps, the base's wrong-answer handling takes over.
    if (FailedRule && FailedRule->Message->GetStepCount() > 0) {
        ModalResult = ShowAnswerMessage(FailedRule->Message.get(), Modal);
        return true;
    }
    return TQVKInputObject::ShowWrongMessage(Info, Modal, ModalResult);
}

void TQVKSDGrapher::GetInstructionText(TQVKControlInfo *, const QList<TQVKNamedObject *> &, bool, QString &Text)
{
    Text.clear();
    if (GraphWindowOpen)
        return;
    Text = QStringLiteral("To pop up your graph, click the Click to enlarge graph button.");
    const QString prompt = GraphToolPrompt();
    // Null and empty differ here: a null prompt keeps the general sentence, while an empty one
    // that is not null replaces it and leaves no instruction.
    if (!prompt.isNull())
        Text = prompt;
}

// ---- grading ------------------------------------------------------------------------

void TQVKSDGrapher::HookExpression(TQVKExpression &Expr)
{
    // Connects an expression to this grapher in two ways: the check handler only tests that a
    // reference can be valid, while the evaluation handler fetches the value from the drawn
    // objects. Both capture the grapher by pointer, so the expression must be unhooked or
    // destroyed before the grapher is.
    Expr.SetObjectEvalHandler([this](const TQVKExprObject *Sender, const QString &Name, const QString &Member,
                                     const TQVKValue &Args,
                                     TQVKValue &Result) { GetObjectProperty(Sender, Name, Result, Args, Member); });
    Expr.SetObjectCheckHandler([this](const TQVKExprObject *, const QString &Name, const QString &Member,
                                      int ArgCount) { ResolveObjectReference(Name, ArgCount, Member); });
}

TQVKSDObject *TQVKSDGrapher::FindRequiredObject(const QString &Name)
{
    // Names are compared without regard to case, and the first of two equal names wins.
    for (const auto &o : RequiredObjects)
        if (o->Name.compare(Name, Qt::CaseInsensitive) == 0)
            return o.get();
    return nullptr;
}

TQVKXYGraphEditObject *TQVKSDGrapher::FindAvailableObject(const QString &Name)
{
    for (const auto &o : AvailableObjects)
        if (o->Name.compare(Name, Qt::CaseInsensitive) == 0)
            return o.get();
    return nullptr;
}

TQVKXYGraphEditObject *TQVKSDGrapher::FindRuleObject(const QString &Name)
{
    // Drawn objects hide a plot of the same name. They carry the names AssignRequiredNames gave
    // them last, so during a search the same name can mean a different drawn object from one
    // pairing to the next.
    if (RuleObjects)
        for (const auto &o : *RuleObjects)
            if (o->Name.compare(Name, Qt::CaseInsensitive) == 0)
                return o.get();
    return FindAvailableObject(Name);
}

namespace {

// A vertex is named by a whole number and needs a member: "3" with "x" gives N = 3, but "3" alone
// or "A" with "x" is an ordinary name.
bool IsVertexReference(const QString &Name, const QString &Member, int &N)
{
    bool ok = false;
    N = Name.trimmed().toInt(&ok);
    return ok && !Member.trimmed().isEmpty();
}

} // namespace

// Makes a grapher without an owner that only serves to look up the plots of one graph. FixedGraph
// takes the place of the lookup by name, and the plots are sampled at once, so later changes to
// the graph are not seen. The graph must outlive the result; with a null graph there is no problem
// and there are no plots.
std::unique_ptr<TQVKSDGrapher> MakeGraphResolver(TQVKXYGraph *Graph)
{
    auto r = std::make_unique<TQVKSDGrapher>(nullptr);
    r->FixedGraph = Graph;
    r->TQVKNamedObject::Problem = Graph ? static_cast<TQVKNamedObject *>(Graph)->Problem : nullptr;
    r->BuildAvailableObjects();
    return r;
}

void EvaluateWithResolver(TQVKExpression &Expr, TQVKSDGrapher *Resolver, TQVKValue &Value)
{
    // The handlers point to the resolver, so they have to go even when Evaluate raises; the
    // destructor sees to that. Handlers the expression had before are replaced and not put back.
    struct Unhook {
        TQVKExpression &E;
        ~Unhook()
        {
            E.SetObjectEvalHandler(nullptr);
            E.SetObjectCheckHandler(nullptr);
        }
    } unhook{Expr};
    Resolver->HookExpression(Expr);
    Expr.Evaluate(Value);
}

// Checks a reference without computing anything: it returns quietly if the name and member can be
// used and raises an exception if not. Vertex numbers pass only while a VertexHandler is set,
// since without one nothing could supply their values.
void TQVKSDGrapher::ResolveObjectReference(const QString &Name, int ArgCount, const QString &Member)
{
    int n = 0;
    if (VertexHandler && IsVertexReference(Name, Member, n))
        return;
    // A colon names another grapher of the same problem: "G2:A" asks grapher G2 to check A against
    // its own lists. Only the first colon splits, and the rest goes through the same method there.
    const qsizetype colon = Name.indexOf(QLatin1Char(':'));
    if (colon >= 0) {
        const QString other = Name.left(colon);
        IQVKProblemHost *p = ProblemHost();
        auto *g = p ? dynamic_cast<TQVKSDGrapher *>(p->FindObject(other)) : nullptr;
        if (!g)
            throw Exception(QStringLiteral("Reference to SDGrapher <%1> not found.").arg(other));
        g->ResolveObjectReference(Name.mid(colon + 1), ArgCount, Member);
        return;
    }
    std::unique_ptr<TQVKXYGraphEditObject> temp;
    TQVKXYGraphEditObject *obj = nullptr;
    // A required name has no drawn object behind it yet, so a temporary object of the required
    // type answers for its properties. Required names are looked up before the plots.
    if (TQVKSDObject *req = FindRequiredObject(Name)) {
        temp = StandIn(req->ObjectType);
        if (temp) {
            temp->Owner = this;
            temp->Name = req->Name;
        }
        obj = temp.get();
    } else {
        obj = FindAvailableObject(Name);
        // The empty list is the sign that nothing was sampled yet, so a graph with labelled plots
        // is built once and not again for each unknown name.
        if (!obj && GetXYGraph() && AvailableObjects.empty()) {
            // Rules are read before any check built the plots' polylines.
            BuildAvailableObjects();
            obj = FindAvailableObject(Name);
        }
    }
    if (!obj)
        throw Exception(QStringLiteral("Object <%1> not found in list of available objects.").arg(Name));
    // Without a member it is enough that the object exists.
    if (!Member.trimmed().isEmpty())
        obj->CheckProperty(Member, ArgCount);
}

void TQVKSDGrapher::GetObjectProperty(const TQVKExprObject *Sender, const QString &Name, TQVKValue &Value,
                                      const TQVKValue &Args, const QString &Member)
{
    // A name without a member yields a text such as "@A", which passes the object on by name.
    // Whether that name exists is not checked at this point.
    if (Member.isEmpty()) {
        Value = TQVKValue::FromString(QLatin1Char('@') + Name);
        return;
    }
    int n = 0;
    // The handler may decline by returning false; the number is then looked up as an ordinary
    // object name.
    if (VertexHandler && IsVertexReference(Name, Member, n) && VertexHandler(n, Member, Value))
        return;
    TQVKXYGraphEditObject *obj = FindRuleObject(Name);
    if (!obj)
        throw Exception(QStringLiteral("Object <%1> not found in SDGrapher <%2>.").arg(Name, this->Name()));
    // Emptied first so that a value still empty after the call means the property set nothing,
    // which is raised as an error instead of passing on the caller's old value.
    Value = TQVKValue();
    obj->GetProperty(Member, Args, Value);
    if (Value.IsEmpty()) {
        QString text;
        if (Sender)
            Sender->ToText(text);
        throw Exception(QStringLiteral("Error get result of <%1>.  Property does not exist").arg(text));
    }
}

// Permutation[i] is the index of the required object that drawn object i stands for. With required
// objects A and B, {1, 0} names the first drawn object B and the second A. If the lengths differ,
// all names are emptied so that no stale one remains.
void TQVKSDGrapher::AssignRequiredNames(const std::vector<int> &Permutation, TQVKEditObjectList &List)
{
    const bool same = List.size() == Permutation.size();
    for (size_t i = 0; i < List.size(); ++i)
        List[i]->Name = same ? RequiredObjects.at(size_t(Permutation[i]))->Name : QString();
}

namespace {

bool MatchesOne(const TQVKSDObject &S, TQVKXYGraphEditObject *O)
{
    // The label counts only when it is required, and then without regard to letter case.
    if (S.RequireLabel && O->Label.compare(S.Label, Qt::CaseInsensitive) != 0)
        return false;
    if (!SDKindSatisfies(S.ObjectType, O))
        return false;
    // The line style has to agree in both directions: a dashed drawing fails a requirement that is
    // not dashed, just as a solid one fails a dashed requirement.
    return S.Dashed == (O->LineStyle == 1);
}

} // namespace

bool TQVKSDGrapher::MatchesRequired(const std::vector<int> &Permutation, TQVKEditObjectList &List)
{
    // Lengths are compared first, as the loop reads one entry of Permutation per drawn object.
    if (Permutation.size() != List.size())
        return false;
    for (size_t i = 0; i < List.size(); ++i)
        if (!MatchesOne(*RequiredObjects.at(size_t(Permutation[i])), List[i].get()))
            return false;
    return true;
}

// Evaluates the rules with List as the drawn objects and returns how many hold. FirstFailed is the
// first failing rule whose message has steps to show, or simply the first failing one if
// AnyFailed. If rule 1 holds, rule 2 fails without steps and rule 3 fails with steps, the result
// is 1 and FirstFailed is rule 3, or rule 2 with AnyFailed. It can stay null although rules
// failed.
int TQVKSDGrapher::CountHoldingRules(TQVKSDRule *&FirstFailed, TQVKEditObjectList &List, bool AnyFailed)
{
    // A condition may raise, so the old list is put back by a destructor; otherwise RuleObjects
    // would go on pointing to the caller's list.
    struct Restore {
        TQVKSDGrapher *G;
        TQVKEditObjectList *Old;
        ~Restore() { G->RuleObjects = Old; }
    } restore{this, RuleObjects};
    RuleObjects = &List;
    FirstFailed = nullptr;
    int n = 0;
    for (const auto &r : Rules) {
        if (RuleHolds(r.get()))
            ++n;
        else if (!FirstFailed && (AnyFailed || r->Message->GetStepCount() > 0))
            FirstFailed = r.get();
    }
    return n;
}

bool TQVKSDGrapher::RuleHolds(TQVKSDRule *Rule)
{
    ++RuleEvaluations;
    return Rule->Message->ConditionHolds();
}

// Turns the per-check caches of point and axis texts on for its lifetime.
struct TSDCheckCacheScope
{
    TQVKSDGrapher *G;
    explicit TSDCheckCacheScope(TQVKSDGrapher *AG) : G(AG)
    {
        // Starts empty, so nothing from an earlier check can be reused.
        G->m_CheckCache = TQVKSDGrapher::TCheckCache();
        G->m_CheckCache.On = true;
    }
    // Point texts may refer to variables, whose values can change after the check. The cache is
    // therefore dropped here, also when the check ends by an exception.
    ~TSDCheckCacheScope() { G->m_CheckCache = TQVKSDGrapher::TCheckCache(); }
};

// Grades the drawing. The number of objects is compared first; then the drawn objects are paired
// with the required ones by type, line style and label, and the rules are evaluated under the
// pairings. The answer is correct if some pairing makes every rule hold. On the way out the drawn
// objects carry the names of the pairing that was chosen.
TQVKAnswerStatus TQVKSDGrapher::CheckGraph(TQVKControlInfo *Info)
{
    // Rules can name plots as well as drawn objects, so the plots are sampled anew before any rule
    // runs.
    BuildAvailableObjects();
    FailedRule = nullptr;
    PairingsTried = 0;
    RuleEvaluations = 0;
    // The status the base returns is not used; the returns below decide.
    TQVKInputObject::CheckAnswer(Info);

    const size_t R = RequiredObjects.size();
    const size_t D = DrawnObjects.size();
    // Nothing drawn counts as no answer only if something is required. With no required objects
    // and an empty drawing the check goes on, and the rules alone decide.
    if (R > 0 && D == 0)
        return qvkAnswerNone;
    // From here on both counts are equal, which the pairing relies on: it gives each drawn object
    // exactly one required object.
    if (D != R) {
        if (Info)
            Info->Message = D < R ? QStringLiteral("Not enough objects have been drawn.")
                                  : QStringLiteral("Too many objects have been drawn.");
        return qvkAnswerWrongCount;
    }
    if (Info)
        Info->Message.clear();

    // Opened after the early returns and kept to the end of the method, so every pairing shares
    // the evaluated points and axis ranges.
    TSDCheckCacheScope cache(this);
    struct Restore {
        TQVKSDGrapher *G;
        TQVKEditObjectList *Old;
        ~Restore() { G->RuleObjects = Old; }
    } restore{this, RuleObjects};
    RuleObjects = &DrawnObjects;

    // Which drawn object may stand for which required one, worked out once:
    // admissibility is a test per position, so a prefix that fails prunes
    // every pairing that starts with it, and the pairings that remain are
    // still met in lexicographic order.
    std::vector<std::vector<char>> fits(D, std::vector<char>(R, 0));
    for (size_t i = 0; i < D; ++i)
        for (size_t j = 0; j < R; ++j)
            fits[i][j] = MatchesOne(*RequiredObjects[j], DrawnObjects[i].get());

    const TSDPairingResult result = PlainSearch ? SearchPairingsPlain(fits) : SearchPairings(fits);
    Correct = result.Status == qvkAnswerCorrect;
    // This points into Rules, and ShowWrongMessage uses it after the check, so it is valid only
    // until Rules is cleared.
    FailedRule = Correct ? nullptr : result.Failed;
    EarnedPoints = Correct ? GetPoints() : 0;
    // The search renames the drawn objects for each pairing it tries. The names are set once more
    // so that they fit the reported pairing and not the last one tried.
    AssignRequiredNames(result.Best, DrawnObjects);
    return result.Status;
}

// Tries every admissible pairing until all rules hold, and otherwise reports the one with the most
// holding rules. Fits[i][j] says whether drawn object i may stand for required object j. The worst
// case is R! pairings, 120 for five objects that all fit each other, and each of them evaluates
// all rules.
TSDPairingResult TQVKSDGrapher::SearchPairingsPlain(const std::vector<std::vector<char>> &Fits)
{
    const size_t R = RequiredObjects.size();
    TSDPairingResult result;
    std::vector<int> perm(R);
    for (size_t i = 0; i < R; ++i)
        perm[i] = int(i);
    // If no pairing is admissible the search below reaches no end, and this order, first to first
    // and so on, is the one reported.
    result.Best = perm;
    // Below any possible count, so the first complete pairing is recorded even if none of its
    // rules holds.
    int bestCount = -1;
    std::vector<char> used(R, 0);
    // A negative MaxTries reports the last pairing tried instead of the best one; a pairing that
    // satisfies all rules still ends the search.
    const bool lastWins = MaxTries < 0;

    // Depth-first over positions, every admissible pairing in lexicographic
    // order; returns true at the first pairing under which every rule holds.
    const auto visit = [&](auto &&self, size_t Depth) -> bool {
        if (Depth == R) {
            ++PairingsTried;
            // Rules find drawn objects by name, so the names must be set before the rules are
            // counted.
            AssignRequiredNames(perm, DrawnObjects);
            TQVKSDRule *failed = nullptr;
            const int n = CountHoldingRules(failed, DrawnObjects, false);
            // Without rules this is 0 == 0, and the first admissible pairing is correct.
            if (n == int(Rules.size())) {
                result.Status = qvkAnswerCorrect;
                result.Best = perm;
                return true;
            }
            // The comparison is strict, so among equally good pairings the earliest stays. Failed
            // and Best are set together so that the message belongs to the reported pairing.
            if (n > bestCount || lastWins) {
                bestCount = n;
                result.Failed = failed;
                result.Best = perm;
            }
            return false;
        }
        for (size_t j = 0; j < R; ++j) {
            // Skipping here cuts off all pairings with this beginning: if the first of three drawn
            // objects fits only required object 2, at most 2 of the 6 orders are visited.
            if (used[j] || !Fits[Depth][j])
                continue;
            used[j] = 1;
            perm[Depth] = int(j);
            const bool stop = self(self, Depth + 1);
            // Released before the stop test, so used is restored on both ways out. perm needs no
            // undoing, as each position is overwritten before it is read again.
            used[j] = 0;
            if (stop)
                return true;
        }
        return false;
    };
    visit(visit, 0);
    return result;
}

// ---- the graph's plots as polylines ----------------------------------------------------

TQVKXYGraph *TQVKSDGrapher::GetXYGraph() const
{
    if (FixedGraph)
        return FixedGraph;
    IQVKProblemHost *p = ProblemHost();
    if (!p || Graph.isEmpty())
        return nullptr;
    // The result is null also when the name belongs to an object that is not a graph.
    return dynamic_cast<TQVKXYGraph *>(p->FindObject(Graph));
}

// Samples each labelled plot into a polyline that rules can name by the plot's label. The old
// polylines are destroyed first, so pointers from FindAvailableObject do not survive a call.
void TQVKSDGrapher::BuildAvailableObjects()
{
    AvailableObjects.clear();
    TQVKXYGraph *g = GetXYGraph();
    if (!g)
        return;
    const auto newLine = [this](const QString &Name) {
        auto o = std::make_unique<TQVKXYGraphEditPolyline>(this);
        o->Name = Name;
        AvailableObjects.push_back(std::move(o));
        // The pointer stays good while the list grows, because the list holds pointers to the
        // objects.
        return AvailableObjects.back().get();
    };
    const auto add = [](TQVKXYGraphEditObject *L, const TKVGraphPt &P) {
        TKVGraphExprPt *pt = L->AddPoint();
        pt->SetX(P.X);
        pt->SetY(P.Y);
    };
    // These ranges serve where the graph does not set its own; the result of the call is not
    // tested.
    double xmin = -10, xmax = 10, ymin = -10, ymax = 10;
    g->GetAxisRanges(xmin, xmax, ymin, ymax);
    for (int i = 0; i < g->PlotCount(); ++i) {
        TQVKXYPlot *plot = g->GetPlot(i);
        // Rules refer to plots by label, so one without a label could not be named.
        if (plot->Label.trimmed().isEmpty())
            continue;
        try {
            if (auto *d = dynamic_cast<TQVKXYPlotData *>(plot)) {
                TQVKXYGraphEditObject *l = newLine(plot->Label);
                // Points with a NaN coordinate are left out, so the polyline joins their
                // neighbours directly.
                for (const TKVGraphPt &p : d->Values())
                    if (!std::isnan(p.X) && !std::isnan(p.Y))
                        add(l, p);
                if (d->StartPointCount() > 0) {
                    // The start points get a polyline of their own under the label with "$" in
                    // front, such as "$f" for the plot "f".
                    TQVKXYGraphEditObject *s = newLine(QLatin1Char('$') + plot->Label);
                    for (int k = 0; k < d->StartPointCount(); ++k)
                        add(s, d->GetStartPoint(k));
                }
            } else if (auto *pp = dynamic_cast<TQVKXYPlotParam *>(plot)) {
                TQVKXYGraphEditObject *l = newLine(plot->Label);
                double tmin = 0, tmax = 0;
                int n = 200;
                pp->GetRange(tmin, tmax, n);
                // At least 2 keeps the divisor n - 1 below from being zero; the upper bound limits
                // the work. From 0 to 10 with n = 5 the parameter takes 0, 2.5, 5, 7.5 and 10,
                // both ends included.
                n = std::clamp(n, 2, 100000);
                for (int k = 0; k < n; ++k) {
                    TKVGraphPt pt;
                    if (pp->GetValue(tmin + k * (tmax - tmin) / (n - 1), pt))
                        add(l, pt);
                }
            } else if (auto *f = dynamic_cast<TQVKXYPlotFunc *>(plot)) {
                TQVKXYGraphEditObject *l = newLine(plot->Label);
                // An end that GetRange leaves open stays infinite and is replaced by the axis end
                // below. On an axis from -10 to 10, a domain starting at 0 with no upper end is
                // sampled from 0 to 10.
                double a = -std::numeric_limits<double>::infinity(), b = std::numeric_limits<double>::infinity();
                f->GetRange(a, b);
                // The domain is cut to the axis in single precision, as the
                // graph draws it.
                if (float(xmin) > float(a))
                    a = xmin;
                if (float(xmax) < float(b))
                    b = xmax;
                const int n = 200;
                for (int k = 0; k < n; ++k) {
                    TKVGraphPt pt;
                    // Places where the function gives no value are skipped and leave no gap in the
                    // polyline.
                    if (f->GetValue(a + k * (b - a) / (n - 1), pt))
                        add(l, pt);
                }
            } else if (auto *lin = dynamic_cast<TQVKXYPlotLinear *>(plot)) {
                TQVKXYGraphEditObject *l = newLine(plot->Label);
                // Two points are enough for a straight line: where it meets the two ends of the y
                // axis range if it runs along y, else of the x range. Both are needed, or the
                // polyline stays empty.
                const bool alongY = lin->RunsAlongY();
                TKVGraphPt p0, p1;
                if (lin->GetValue(alongY, alongY ? ymin : xmin, p0) && lin->GetValue(alongY, alongY ? ymax : xmax, p1)) {
                    add(l, p0);
                    add(l, p1);
                }
            }
        } catch (const std::exception &) {
            // A plot that cannot be sampled offers what it gave so far.
        }
    }
}

// ---- the problem's services --------------------------------------------------------

double TQVKSDGrapher::EvaluatePointText(const QString &Text)
{
    // Each pairing evaluates the same point texts again, so during a check a text is computed once
    // and then looked up. Outside a check the cache is off and every call evaluates.
    if (m_CheckCache.On) {
        const auto it = m_CheckCache.Points.constFind(Text);
        if (it != m_CheckCache.Points.constEnd())
            return *it;
    }
    TQVKExpression e = TQVKExpression::CreateWithVariables(ProblemHost());
    e.SetText(Text);
    TQVKValue v;
    e.Evaluate(v);
    const double value = v.ToReal();
    // A text that fails is not kept: it raises again at each use, as it did.
    if (m_CheckCache.On)
        m_CheckCache.Points.insert(Text, value);
    return value;
}

bool TQVKSDGrapher::GetAxisRanges(double &XMin, double &XMax, double &YMin, double &YMax)
{
    TCheckCache &c = m_CheckCache;
    // A failed lookup is remembered as well, so the graph is asked once per check whatever the
    // outcome.
    if (c.On && c.AxesKnown) {
        // What a failing evaluation left in the four is given back too.
        XMin = c.XMin;
        XMax = c.XMax;
        YMin = c.YMin;
        YMax = c.YMax;
        return c.AxesOk;
    }
    TQVKXYGraph *g = GetXYGraph();
    const bool ok = g && g->GetAxisRanges(XMin, XMax, YMin, YMax);
    if (c.On) {
        c.AxesKnown = true;
        c.AxesOk = ok;
        c.XMin = XMin;
        c.XMax = XMax;
        c.YMin = YMin;
        c.YMax = YMax;
    }
    return ok;
}

// This and the queries below answer false when there is no problem host, as for a grapher made by
// MakeGraphResolver with a null graph.
bool TQVKSDGrapher::ProblemPrinting() const { return ProblemHost() && ProblemHost()->IsPrinting(); }
bool TQVKSDGrapher::ProblemReviewMode() const
{
    return ProblemHost() && ProblemHost()->InReviewMode();
}
bool TQVKSDGrapher::ProblemTestMode() const { return ProblemHost() && ProblemHost()->InTestMode(); }
bool TQVKSDGrapher::ProblemAnswersEditable() const
{
    return ProblemHost() && ProblemHost()->AnswersEditable();
}
bool TQVKSDGrapher::ProblemAnswersReadOnly() const
{
    return ProblemHost() && ProblemHost()->AnswersReadOnly();
}
bool TQVKSDGrapher::ProblemCheckInProgress() const
{
    return ProblemHost() && ProblemHost()->IsCheckInProgress();
}
void TQVKSDGrapher::SetProblemGraphWindowOpen(bool Value)
{
    // Set before the host is notified, because GetInstructionText reads it and gives no text while
    // the window is open.
    GraphWindowOpen = Value;
    if (IQVKProblemHost *p = ProblemHost()) {
        p->SetGraphWindowOpen(Value);
        p->NotifyChange();
    }
}
QObject *TQVKSDGrapher::ProblemPanel() const
{
    return ProblemHost() ? ProblemHost()->PanelObject() : nullptr;
}
bool TQVKSDGrapher::ProblemAllAnswered() const
{
    return ProblemHost() && ProblemHost()->AllAnswered();
}
void TQVKSDGrapher::ProblemRequestCheck(QObject *Sender)
{
    if (ProblemHost())
        ProblemHost()->RequestCheckAnswer(Sender);
}
void TQVKSDGrapher::ProblemAnswerChanged()
{
    // A host that has no objects is not told of the change.
    if (ProblemHost() && ProblemHost()->HasObjects())
        ProblemHost()->AnswerChanged();
}
void TQVKSDGrapher::ProblemLog(const QString &Line) const
{
    if (ProblemHost())
        ProblemHost()->LogMessage(Line, false);
}
void TQVKSDGrapher::ProblemMarkWrongAnswersShown()
{
    // In a problem of type qvkSocraticEx the showing of wrong answers is not noted.
    if (IQVKProblemHost *p = ProblemHost(); p && p->GetProblemType() != qvkSocraticEx)
        p->NoteWrongAnswersShown();
}
void TQVKSDGrapher::ProblemGraphHelp()
{
    if (ProblemHost())
        ProblemHost()->DoGraphHelp();
}
void TQVKSDGrapher::ProblemAddPoints()
{
    // Adds the full points without looking at Correct, so the caller has to decide whether they
    // are due.
    if (ProblemHost())
        ProblemHost()->AddAnswerPoints(GetPoints());
}
bool TQVKSDGrapher::ObjectAlive(TQVKNamedObject *Object) const
{
    // The pointer is only handed to the owner's IndexOf and not dereferenced here. Without an
    // owner the answer is false.
    return Object && Owner() && Owner()->IndexOf(Object) >= 0;
}
