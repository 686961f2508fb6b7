/*
 * Holds the rules for a variable's value as expression texts and carries them between XML, memory
 * and a one-line summary. Reading passes limits, inclusions and exclusions through the public Add
 * methods, which give each new expression the current problem and BlankIsZero. Evaluation happens
 * in ConditionHolds alone; the other expressions are just stored here for whoever chooses the
 * value. A change of problem has to go through SetProblem, because the expressions hold their own
 * pointer to it.
 */
#include "problem/QVKConstraint.h"

#include "expr/QVKValue.h"
#include "problem/QVKElement.h"
#include "problem/QVKNamedObject.h"
#include "problem/QVKProblem.h"

namespace {

// Both tables are indexed by TQVKConstraintKind, and FindKindKey's result is cast back to it, so
// their order must match the enum.
const char *const KindKeys[] = {"gt", "ge", "lt", "le"};
const char *const KindSymbols[] = {">", ">=", "<", "<="};

bool IsTag(TXmlNode Node, const char *Tag) { return Node.Name().compare(QLatin1String(Tag), Qt::CaseInsensitive) == 0; }

int FindKindKey(const QString &Text)
{
    for (int i = 0; i < 4; ++i)
        if (Text.compare(QLatin1String(KindKeys[i]), Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// "[a,b]" for several texts, the text alone for one.
QString ListText(const std::vector<std::unique_ptr<TQVKExpression>> &List)
{
    QStringList texts;
    for (const auto &e : List)
        texts << e->Text();
    return texts.size() == 1 ? texts.first() : QLatin1Char('[') + texts.join(QLatin1Char(',')) + QLatin1Char(']');
}

void AppendPart(QString &Text, const QString &Part)
{
    if (!Text.isEmpty())
        Text += QStringLiteral(", ");
    Text += Part;
}

// One "expr" child per expression, inside a new element Tag.
void WriteExprList(TXmlNode Parent, const char *Tag, const std::vector<std::unique_ptr<TQVKExpression>> &List)
{
    TXmlNode list = Parent.AppendElement(QLatin1String(Tag));
    for (const auto &e : List)
        list.AppendElement(QStringLiteral("expr")).AppendText(e->Text());
}

// Hands over the text of the direct "expr" children in document order; other children are passed
// over without a message.
template <class F>
void ForEachExpr(TXmlNode Element, F Add)
{
    for (TXmlNode child = Element.FirstChild(); child; child = child.NextSibling())
        if (child.IsElement() && IsTag(child, "expr"))
            Add(child.TextContent());
}

} // namespace

QString ConstraintKindKey(TQVKConstraintKind Kind) { return QLatin1String(KindKeys[Kind]); }
QString ConstraintKindSymbol(TQVKConstraintKind Kind) { return QLatin1String(KindSymbols[Kind]); }

// MakeExpression builds its result without a problem, so the pointer is set in the body once both
// members exist.
TQVKConstraint::TQVKConstraint(TQVKProblem *AProblem)
    : Condition(MakeExpression(QString())), RelPrimeTo(MakeExpression(QString())), m_Problem(AProblem)
{
    Condition.Problem = AProblem;
    RelPrimeTo.Problem = AProblem;
}

TQVKExpression TQVKConstraint::MakeExpression(const QString &Text) const
{
    TQVKExpression e(nullptr, Text);
    e.BlankIsZero = true;
    return e;
}

// m_Problem serves expressions added later; the ones already held carry their own pointer and must
// be updated one by one.
void TQVKConstraint::SetProblem(TQVKProblem *AProblem)
{
    m_Problem = AProblem;
    Condition.Problem = AProblem;
    RelPrimeTo.Problem = AProblem;
    for (auto &limit : Limits)
        limit->Expression.Problem = AProblem;
    for (auto &e : Inclusions)
        e->Problem = AProblem;
    for (auto &e : Exclusions)
        e->Problem = AProblem;
}

void TQVKConstraint::AddLimit(TQVKConstraintKind Kind, const QString &Text, int Position)
{
    auto limit = std::make_unique<TQVKConstraintLimit>();
    limit->Kind = Kind;
    limit->Expression.Problem = m_Problem;
    limit->Expression.BlankIsZero = true;
    limit->Expression.SetText(Text);
    // A position at or past the end appends too: with two limits, 1 inserts between them and 2
    // appends.
    if (Position < 0 || size_t(Position) >= Limits.size())
        Limits.push_back(std::move(limit));
    else
        Limits.insert(Limits.begin() + Position, std::move(limit));
}

namespace {
void AddExpr(std::vector<std::unique_ptr<TQVKExpression>> &List, TQVKProblem *Problem, const QString &Text,
             int Position, bool MathMode)
{
    auto e = std::make_unique<TQVKExpression>(Problem, Text);
    e->BlankIsZero = true;
    // The flags are set when the expression is added; switching MathMode later leaves earlier
    // entries as they are.
    if (MathMode) {
        e->ParenthesizeValues = true;
        e->RawMath = true;
    }
    if (Position < 0 || size_t(Position) >= List.size())
        List.push_back(std::move(e));
    else
        List.insert(List.begin() + Position, std::move(e));
}
} // namespace

void TQVKConstraint::AddInclusion(const QString &Text, int Position)
{
    AddExpr(Inclusions, m_Problem, Text, Position, MathMode);
}

void TQVKConstraint::AddExclusion(const QString &Text, int Position)
{
    AddExpr(Exclusions, m_Problem, Text, Position, MathMode);
}

// An index outside the list is ignored.
void TQVKConstraint::DeleteLimit(int Index)
{
    if (Index >= 0 && size_t(Index) < Limits.size())
        Limits.erase(Limits.begin() + Index);
}

// Limits, inclusions and exclusions are added to those already held, while the prime flag,
// Condition and RelPrimeTo are replaced. An exception leaves in place whatever was read before it.
void TQVKConstraint::ReadFromXML(TXmlNode Element)
{
    PrimeOnly = AttrToBool(Element.Attribute(QStringLiteral("prime")), false);
    for (TXmlNode child = Element.FirstChild(); child; child = child.NextSibling()) {
        if (!child.IsElement()) {
            if (m_Problem)
                m_Problem->LogUnknownNode(child);
            continue;
        }
        if (IsTag(child, "limits")) {
            for (TXmlNode limit = child.FirstChild(); limit; limit = limit.NextSibling()) {
                // Other nodes in the list are passed over, but a limit of unknown type ends the
                // whole read with an exception.
                if (!limit.IsElement() || !IsTag(limit, "limit"))
                    continue;
                const QString type = limit.Attribute(QStringLiteral("type"));
                const int kind = FindKindKey(type);
                if (kind < 0)
                    throw TQVKConstraintException(QStringLiteral("Invalid type <%1> for limit constraint").arg(type));
                AddLimit(TQVKConstraintKind(kind), limit.TextContent());
            }
        } else if (IsTag(child, "incl")) {
            ForEachExpr(child, [this](const QString &Text) { AddInclusion(Text); });
        } else if (IsTag(child, "excl")) {
            ForEachExpr(child, [this](const QString &Text) { AddExclusion(Text); });
        } else if (IsTag(child, "cond")) {
            Condition.SetText(child.TextContent());
        } else if (IsTag(child, "rprime")) {
            RelPrimeTo.SetText(child.TextContent());
        } else if (IsTag(child, "cvalue")) {
            // A short-lived reader: each "expr" goes where the type says.
            const QString type = child.Attribute(QStringLiteral("type"));
            const int kind = FindKindKey(type);
            const auto same = [&type](const char *Key) { return type.compare(QLatin1String(Key), Qt::CaseInsensitive) == 0; };
            // Checked before any child is read, so a wrong type raises even without an "expr"
            // inside, and the final else below can only mean "ne".
            if (kind < 0 && !same("cond") && !same("eq") && !same("ne"))
                throw TQVKConstraintException(QStringLiteral("Invalid type <%1> for constraint").arg(type));
            // With type "ge" and the texts 1 and 5, two >= limits are added; under "cond" each
            // text replaces the one before, so the last stays.
            ForEachExpr(child, [&](const QString &Text) {
                if (kind >= 0)
                    AddLimit(TQVKConstraintKind(kind), Text);
                else if (same("cond"))
                    Condition.SetText(Text);
                else if (same("eq"))
                    AddInclusion(Text);
                else
                    AddExclusion(Text);
            });
        }
    }
}

// Unset parts write nothing. Limits read from a "cvalue" come out under "limits", and its "eq" and
// "ne" texts under "incl" and "excl", so a document may change form when it is saved again.
void TQVKConstraint::WriteToXML(TXmlNode Element)
{
    if (PrimeOnly)
        Element.SetAttribute(QStringLiteral("prime"), QStringLiteral("1"));
    if (!Condition.IsEmpty())
        Element.AppendElement(QStringLiteral("cond")).AppendText(Condition.Text());
    if (!RelPrimeTo.IsEmpty())
        Element.AppendElement(QStringLiteral("rprime")).AppendText(RelPrimeTo.Text());
    if (!Limits.empty()) {
        TXmlNode limits = Element.AppendElement(QStringLiteral("limits"));
        for (const auto &limit : Limits) {
            TXmlNode l = limits.AppendElement(QStringLiteral("limit"));
            l.SetAttribute(QStringLiteral("type"), ConstraintKindKey(limit->Kind));
            l.AppendText(limit->Expression.Text());
        }
    }
    if (!Inclusions.empty())
        WriteExprList(Element, "incl", Inclusions);
    if (!Exclusions.empty())
        WriteExprList(Element, "excl", Exclusions);
}

bool TQVKConstraint::ConditionHolds()
{
    if (Condition.IsEmpty())
        return true;
    // The conversion to a boolean sits inside the try as well, so a failure there gets the same
    // prefix.
    try {
        TQVKValue value;
        Condition.Evaluate(value);
        return value.ToBoolean();
    } catch (const Exception &e) {
        throw Exception(QStringLiteral("Constraint conditional error: ") + e.Message);
    }
}

bool TQVKConstraint::Varies() const
{
    // One inclusion with an exclusion beside it still answers false; no inclusion, or two, answers
    // true. Exclusions and the condition have no say.
    return Inclusions.size() != 1 || !Limits.empty() || !RelPrimeTo.IsEmpty() || PrimeOnly;
}

QString TQVKConstraint::GetText() const
{
    // A condition a>0 with limits gt 1 and le 9 and the prime flag reads "?(a>0) , >1, <=9,
    // Prime"; the blank before the first comma comes from the condition's own part.
    QString text;
    if (!Condition.IsEmpty())
        AppendPart(text, QStringLiteral("?(") + Condition.Text() + QStringLiteral(") "));
    QStringList limits;
    for (const auto &limit : Limits)
        limits << ConstraintKindSymbol(limit->Kind) + limit->Expression.Text();
    if (!limits.isEmpty())
        AppendPart(text, limits.join(QStringLiteral(", ")));
    if (!Inclusions.empty())
        AppendPart(text, QLatin1Char('=') + ListText(Inclusions));
    if (!Exclusions.empty())
        AppendPart(text, QStringLiteral("<>") + ListText(Exclusions));
    if (PrimeOnly)
        AppendPart(text, QStringLiteral("Prime"));
    if (!RelPrimeTo.IsEmpty())
        AppendPart(text, QStringLiteral("RPrime[") + RelPrimeTo.Text() + QLatin1Char(']'));
    return text;
}

void TQVKInitialValues::SetProblem(TQVKProblem *AProblem)
{
    // Keeps the pointer for values added later and passes it to those already held.
    m_Problem = AProblem;
    for (auto &e : Items)
        e->Problem = AProblem;
}

void TQVKInitialValues::Add(const QString &Text)
{
    auto e = std::make_unique<TQVKExpression>(m_Problem, Text);
    e->BlankIsZero = true;
    Items.push_back(std::move(e));
}

// Without items the brackets are still written: "IV[]".
QString TQVKInitialValues::GetText() const
{
    QStringList texts;
    for (const auto &e : Items)
        texts << e->Text();
    return QStringLiteral("IV[") + texts.join(QLatin1Char(',')) + QLatin1Char(']');
}
