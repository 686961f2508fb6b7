/*
 * Keeps points whose coordinates are expression texts and evaluates them on demand. A list hands
 * its problem to each point it makes, and SetProblem passes a later change on to the points and
 * their expressions. Reading and writing go from the list to its points, one element each.
 */
#include "graphs/QVKPointList.h"

#include "expr/IQVKProblem.h"
#include "expr/QVKValue.h"

namespace {

double evaluate(TQVKExpression &Expr, IQVKProblem *Problem)
{
    // X and Y are public and can be replaced from outside, so the problem is set again before each
    // evaluation.
    Expr.Problem = Problem;
    TQVKValue v;
    Expr.Evaluate(v);
    return v.ToReal();
}

} // namespace

TQVKPoint::TQVKPoint(IQVKProblem *AProblem)
    : X(TQVKExpression::CreateWithVariables(AProblem)),
      Y(TQVKExpression::CreateWithVariables(AProblem)), m_problem(AProblem)
{}

void TQVKPoint::SetProblem(IQVKProblem *AProblem)
{
    m_problem = AProblem;
    X.Problem = AProblem;
    Y.Problem = AProblem;
}

double TQVKPoint::EvaluateX() { return evaluate(X, m_problem); }

double TQVKPoint::EvaluateY() { return evaluate(Y, m_problem); }

void TQVKPoint::ReadFromXML(TXmlNode Element)
{
    X.SetText(Element.Attribute(QStringLiteral("x")));
    Y.SetText(Element.Attribute(QStringLiteral("y")));
}

void TQVKPoint::WriteToXML(TXmlNode Element) const
{
    Element.SetAttribute(QStringLiteral("x"), X.Text());
    Element.SetAttribute(QStringLiteral("y"), Y.Text());
}

TQVKPointList::TQVKPointList(IQVKProblem *AProblem) : m_problem(AProblem) {}

void TQVKPointList::SetProblem(IQVKProblem *AProblem)
{
    m_problem = AProblem;
    for (auto &p : m_points)
        p->SetProblem(AProblem);
}

TQVKPoint *TQVKPointList::AddPoint(int Index)
{
    auto p = std::make_unique<TQVKPoint>(m_problem);
    TQVKPoint *raw = p.get();
    // With three points, Index 1 inserts before the second, while 3 or -1 appends.
    if (Index < 0 || Index >= Count())
        m_points.push_back(std::move(p));
    else
        m_points.insert(m_points.begin() + Index, std::move(p));
    // The list owns the point; the pointer stays good while other points are added, but not after
    // Clear.
    return raw;
}

void TQVKPointList::ReadFromXML(TXmlNode Element)
{
    // Points already in the list stay, so reading twice without Clear doubles them.
    for (TXmlNode child : Element.Children(TXmlNodeType::Element)) {
        if (child.Name().compare(QLatin1String("pt"), Qt::CaseInsensitive) == 0)
            AddPoint(-1)->ReadFromXML(child);
    }
}

void TQVKPointList::WriteToXML(TXmlNode Element) const
{
    for (const auto &p : m_points)
        p->WriteToXML(Element.AppendElement(QStringLiteral("pt")));
}
