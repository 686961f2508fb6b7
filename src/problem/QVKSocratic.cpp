#include "problem/QVKSocratic.h"

#include "problem/QVKElement.h"
#include "problem/QVKProblem.h"
#include "problem/QVKStep.h"

#include <cmath>

namespace {

bool Is(const QString &A, const char *B) { return A.compare(QLatin1String(B), Qt::CaseInsensitive) == 0; }

QString XmlEscaped(const QString &Text) { return Text.toHtmlEscaped(); }

} // namespace

int RoundHalfEven(double Value)
{
    const double floor = std::floor(Value);
    const double diff = Value - floor;
    double result;
    if (diff > 0.5)
        result = floor + 1;
    else if (diff < 0.5)
        result = floor;
    else
        result = std::fmod(floor, 2.0) == 0 ? floor : floor + 1;
    return int(result);
}

// ---------------------------------------------------------------------------

TQVKSocraticHint::TQVKSocraticHint(TQVKSocraticStep *AOwner)
    : SocraticStep(AOwner), Condition(AOwner && AOwner->Step ? AOwner->Step->GetProblem() : nullptr)
{
}

TQVKProblem *TQVKSocraticHint::GetProblem() const
{
    return SocraticStep && SocraticStep->Step ? SocraticStep->Step->GetProblem() : nullptr;
}

bool TQVKSocraticHint::IsSolutionHint() const { return SocraticStep && SocraticStep->SolutionHint.get() == this; }

QString TQVKSocraticHint::GetText() const
{
    if (IsSolutionHint() && Text.isEmpty())
        return QStringLiteral("Show the complete solution");
    return Text;
}

QString TQVKSocraticHint::GetSummary() const
{
    if (!Summary.isEmpty())
        return Summary;
    if (!Text.isEmpty())
        return Text;
    return IsSolutionHint() ? QStringLiteral("Solution") : QString();
}

int TQVKSocraticHint::GetAvailablePoints() const
{
    TQVKProblem *problem = GetProblem();
    if (Group.isEmpty() || !problem)
        return Points;
    return std::max(0, Points - problem->GetGroupPoints(Group));
}

int TQVKSocraticHint::GetPointValue() const
{
    TQVKProblem *problem = GetProblem();
    const double multiplier = problem ? problem->PointMultiplier : 1.0;
    int value = RoundHalfEven(GetAvailablePoints() * multiplier);
    if (IsSolutionHint() && problem) {
        value = std::min(value, problem->GetSocraticPointsLeft());
        if (problem->FindElement(Target))
            value = std::min(value, problem->SocMaxPoints);
    }
    return value;
}

void TQVKSocraticHint::Assign(const TQVKSocraticHint &Source)
{
    if (&Source == this)
        return;
    Text = Source.GetText();
    Condition.SetText(Source.Condition.Text());
    Target = Source.Target;
    Points = Source.GetAvailablePoints();
    Summary = Source.GetSummary();
    Link = Source.Link;
    Taken = Source.Taken;
    Group = Source.Group;
    SocraticStep = Source.SocraticStep;
}

QString TQVKSocraticHint::HeaderXml(int PointValue) const
{
    QString xml = QStringLiteral("<rvxml><document><text textstyle=\"HintHeader\" parastyle=\"HintHeader\">")
                  + XmlEscaped(GetSummary()) + QStringLiteral("(") + QString::number(PointValue)
                  + QStringLiteral(" points)</text>");
    if (Link)
        xml += QStringLiteral("<text textstyle=\"_Hyperlink\" hint=\"") + XmlEscaped(Target) + QStringLiteral("\">")
               + XmlEscaped(GetSummary()) + QStringLiteral("</text>");
    return xml + QStringLiteral("</document></rvxml>");
}

void TQVKSocraticHint::Select()
{
    TQVKProblem *problem = GetProblem();
    if (!problem)
        return;
    const int value = GetPointValue();
    if (!Group.isEmpty())
        problem->AddGroupPoints(Group, value);
    problem->AddTakenHint(GetText(), value);
    problem->RecordSocraticNavigation(Target);
    problem->StoreAnswers();
    if (Link) {
        problem->ShowHintLink(HeaderXml(value), value);
        Taken = true;
    } else {
        problem->NavigateSocratic(Target, value, HeaderXml(value), IsSolutionHint());
    }
}

void TQVKSocraticHint::SelectInto(TRVDocument &Editor, QObject *View)
{
    TQVKProblem *problem = GetProblem();
    if (!problem)
        return;
    const int value = GetPointValue();
    if (!Group.isEmpty())
        problem->AddGroupPoints(Group, value);
    problem->AddTakenHint(GetText(), value);
    problem->RecordSocraticNavigation(Target);
    if (Link) {
        problem->RenderHintLink(Editor, View, HeaderXml(value), value);
        if (!problem->Printing)
            Taken = true;
    } else {
        problem->RenderSocraticSteps(Editor, View, Target, HeaderXml(value), value);
    }
}

void TQVKSocraticHint::ReadFromXML(TXmlNode Element)
{
    Text = Element.Attribute(QStringLiteral("text"));
    Summary = Element.Attribute(QStringLiteral("summary"));
    Condition.SetText(Element.Attribute(QStringLiteral("cond")));
    Target = Element.Attribute(QStringLiteral("nav"));
    Points = AttrToInt(Element.Attribute(QStringLiteral("points")), 0);
    Link = AttrToBool(Element.Attribute(QStringLiteral("link")), false);
    Group = Element.Attribute(QStringLiteral("group"));
}

void TQVKSocraticHint::WriteToXML(TXmlNode Element) const
{
    auto put = [&](const char *Name, const QString &Value) {
        if (!Value.isEmpty())
            Element.SetAttribute(QLatin1String(Name), Value);
    };
    put("text", Text);
    put("summary", Summary);
    put("cond", Condition.Text());
    put("nav", Target);
    put("group", Group);
    if (Points != 0)
        Element.SetAttribute(QStringLiteral("points"), QString::number(Points));
    if (Link)
        Element.SetAttribute(QStringLiteral("link"), QStringLiteral("1"));
}

// ---------------------------------------------------------------------------

TQVKSocraticStep::TQVKSocraticStep(TQVKStep *AStep) : Step(AStep)
{
    RestartHint = std::make_unique<TQVKSocraticHint>(this);
    RestartHint->Text = QStringLiteral("Restart with new numbers for a maximum of 50 points");
    RestartHint->Target = QStringLiteral("<restart>");
    SolutionHint = std::make_unique<TQVKSocraticHint>(this);
    SolutionHint->Points = 100;
    SolutionHint->Target = QStringLiteral("Solution");
}

TQVKSocraticStep::~TQVKSocraticStep() = default;

void TQVKSocraticStep::ReadFromXML(TXmlNode Element)
{
    NavTo = Element.Attribute(QStringLiteral("navto"));
    if (Step && NavTo.compare(Step->Name, Qt::CaseInsensitive) == 0)
        NavTo.clear();
    SolutionHint->Target.clear();
    SolutionHint->Points = AttrToInt(Element.Attribute(QStringLiteral("solnpts")), 100);
    SolutionHint->Target = Element.Attribute(QStringLiteral("solnstep"));
    SolutionHint->Text = Element.Attribute(QStringLiteral("solntext"));
    Hints.clear();
    IncHints.clear();
    for (TXmlNode child = Element.FirstChild(); child; child = child.NextSibling()) {
        if (!child.IsElement())
            continue;
        if (Is(child.Name(), "hint"))
            AddHint()->ReadFromXML(child);
        else if (Is(child.Name(), "hintinc"))
            AddIncHint()->ReadFromXML(child);
    }
}

void TQVKSocraticStep::WriteToXML(TXmlNode Element) const
{
    if (!NavTo.isEmpty())
        Element.SetAttribute(QStringLiteral("navto"), NavTo);
    if (SolutionHint->Points != 100)
        Element.SetAttribute(QStringLiteral("solnpts"), QString::number(SolutionHint->Points));
    if (!SolutionHint->Target.isEmpty())
        Element.SetAttribute(QStringLiteral("solnstep"), SolutionHint->Target);
    if (!SolutionHint->Text.isEmpty())
        Element.SetAttribute(QStringLiteral("solntext"), SolutionHint->Text);
    for (const auto &hint : Hints)
        hint->WriteToXML(Element.AppendElement(QStringLiteral("hint")));
    for (const auto &hint : IncHints)
        hint->WriteToXML(Element.AppendElement(QStringLiteral("hintinc")));
}

namespace {
TQVKSocraticHint *AddTo(std::vector<std::unique_ptr<TQVKSocraticHint>> &List, TQVKSocraticStep *Owner, int Index)
{
    auto hint = std::make_unique<TQVKSocraticHint>(Owner);
    TQVKSocraticHint *result = hint.get();
    if (Index < 0 || Index >= int(List.size()))
        List.push_back(std::move(hint));
    else
        List.insert(List.begin() + Index, std::move(hint));
    return result;
}
} // namespace

TQVKSocraticHint *TQVKSocraticStep::AddHint(int Index) { return AddTo(Hints, this, Index); }
TQVKSocraticHint *TQVKSocraticStep::AddIncHint(int Index) { return AddTo(IncHints, this, Index); }

TQVKSocraticHint *TQVKSocraticStep::GetHint(int Index) const
{
    return Index >= 0 && Index < GetHintCount() ? Hints[std::size_t(Index)].get() : nullptr;
}

TQVKSocraticHint *TQVKSocraticStep::GetIncHint(int Index) const
{
    return Index >= 0 && Index < GetIncHintCount() ? IncHints[std::size_t(Index)].get() : nullptr;
}

TQVKSocraticHint *TQVKSocraticStep::FindHint(const QString &Target) const
{
    for (const auto *list : {&Hints, &IncHints})
        for (const auto &hint : *list)
            if (hint->Target.compare(Target, Qt::CaseInsensitive) == 0)
                return hint.get();
    if (RestartHint->Target.compare(Target, Qt::CaseInsensitive) == 0)
        return RestartHint.get();
    if (SolutionHint->Target.compare(Target, Qt::CaseInsensitive) == 0)
        return SolutionHint.get();
    return nullptr;
}

TQVKElement *TQVKSocraticStep::GetSolutionStep() const
{
    TQVKProblem *problem = Step ? Step->GetProblem() : nullptr;
    return problem && !SolutionHint->Target.isEmpty() ? problem->FindElement(SolutionHint->Target) : nullptr;
}

void TQVKSocraticStep::ResetTaken()
{
    for (const auto *list : {&Hints, &IncHints})
        for (const auto &hint : *list)
            hint->Taken = false;
}
