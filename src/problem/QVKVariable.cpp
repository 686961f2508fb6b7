/*
 * Gives a variable of a problem its value and shows that value as text, markup or the content of a
 * control. The value is chosen on demand: EnsureValue does nothing while a value is there or held,
 * and otherwise starts the chooser for the variable's type. A chooser merges the constraints that
 * apply into one working constraint, then takes an initial value or makes a random pick, and
 * variables with the same group id agree on a position through the object manager. ResetValue
 * makes the next demand choose again, whereas a value loaded or imported is marked Held and stays
 * until ClearHeldValue.
 */
#include "problem/QVKVariable.h"

#include "expr/QVKData.h"
#include "expr/QVKExpression.h"
#include "problem/QVKArray.h"
#include "problem/QVKMathText.h"
#include "problem/QVKObjectManager.h"
#include "problem/QVKProblem.h"
#include "utils/FloatText.h"
#include "utils/KVMath.h"

#include <QSize>
#include <QVariant>

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <utility>

namespace {

// In the order of TQVKVarType: VarTypeKey indexes with the type, and ReadFromXML casts the index
// back to it. The loop there counts to 5, so a new key needs that number changed too.
const char *const TypeKeys[] = {"int", "real", "text", "symbolic", "math"};

bool IsTag(TXmlNode Node, const char *Tag) { return Node.Name().compare(QLatin1String(Tag), Qt::CaseInsensitive) == 0; }
bool IsBlankText(const QString &Text) { return Text.trimmed().isEmpty(); }

// Clears Evaluating however the choice ends.
struct TEvaluatingGuard
{
    // Choosers report failure by throwing. If the flag stayed set after that, the next demand
    // would be taken for a circular reference.
    bool &Flag;
    explicit TEvaluatingGuard(bool &F) : Flag(F) { Flag = true; }
    ~TEvaluatingGuard() { Flag = false; }
};

// Evaluates afresh on each call, as the two helpers below do, and lets evaluation and conversion
// errors pass to the caller.
QString ValueText(TQVKExpression &Expression)
{
    TQVKValue v;
    Expression.Evaluate(v);
    return v.ToText();
}

double ValueNumber(TQVKExpression &Expression)
{
    TQVKValue v;
    Expression.Evaluate(v);
    return v.ToReal();
}

int ValueInteger(TQVKExpression &Expression)
{
    TQVKValue v;
    Expression.Evaluate(v);
    return v.ToInteger();
}

// The caller picks the case rule, since the value types do not agree on whether letter case
// counts.
bool ContainsText(const QStringList &List, const QString &Text, Qt::CaseSensitivity Cs)
{
    for (const QString &s : List)
        if (s.compare(Text, Cs) == 0)
            return true;
    return false;
}

// A drawn integer bound, kept inside the 32-bit range the prime pick works in.
int ClampToInt(double X)
{
    // Converting a double outside the int range is undefined, so infinite and huge bounds are
    // caught first. Minus infinity becomes INT_MIN + 1.
    if (X <= double(INT_MIN) + 1)
        return INT_MIN + 1;
    if (X >= double(INT_MAX) - 1)
        return INT_MAX - 1;
    return int(X);
}

// The texts of the exclusions, and those of the inclusions that no
// exclusion names, each with its position in the inclusion list; texts and
// math values compare their exclusions without and with letter case.
struct TInclusionChoice
{
    QStringList Excluded;
    QList<QPair<QString, int>> Entries;
};

TInclusionChoice IncludedTexts(const TQVKConstraint &W, Qt::CaseSensitivity Cs)
{
    // The exclusions must be complete before the first inclusion is tested against them.
    TInclusionChoice c;
    for (const auto &e : W.Exclusions)
        c.Excluded << ValueText(*e);
    for (size_t k = 0; k < W.Inclusions.size(); ++k) {
        const QString t = ValueText(*W.Inclusions[k]);
        // The index kept is the one in the full list, because group members share positions in the
        // full list. With inclusions a, b, c and b excluded, the entries are (a, 0) and (c, 2).
        if (!ContainsText(c.Excluded, t, Cs))
            c.Entries.append({t, int(k)});
    }
    return c;
}

} // namespace

QString VarTypeKey(TQVKVarType Type) { return QLatin1String(TypeKeys[Type]); }

// The initial values start without a problem; SetProblem supplies it later.
TQVKVariable::TQVKVariable(TQVKObjectHolder *AOwner) : TQVKNamedObject(AOwner), InitialValues(nullptr)
{
    ElementName = QStringLiteral("var");
}

TQVKVariable::~TQVKVariable() = default;

// ---------------------------------------------------------------------------
// Protocol

void TQVKVariable::SetProblem(TQVKProblem *AProblem)
{
    // The constraints and initial values hold expressions of their own, so they must be moved to
    // the new problem together with the variable.
    TQVKNamedObject::SetProblem(AProblem);
    InitialValues.SetProblem(AProblem);
    for (auto &c : Constraints)
        c->SetProblem(AProblem);
}

void TQVKVariable::ClearHeldValue()
{
    // Drops the hold as well as the value, so the next EnsureValue makes a fresh choice.
    Held = false;
    Value = TQVKValue();
}

void TQVKVariable::Evaluate() { EnsureValue(); }

void TQVKVariable::ResetValue()
{
    // A held value came from a saved response or another exercise, and a new random draw must not
    // replace it.
    if (!Held)
        Value = TQVKValue();
}

// A held value outlasts this call, because ResetValue leaves it alone.
void TQVKVariable::Clear()
{
    TQVKNamedObject::Clear();
    Constraints.clear();
    ResetValue();
}

void TQVKVariable::ReadFromXML(TXmlNode Element)
{
    TQVKNamedObject::ReadFromXML(Element);
    const QString type = Element.Attribute(QStringLiteral("type"));
    // Stays -1 when no key matches, which covers a missing type as well, so a variable without a
    // known type stops the load.
    int kind = -1;
    for (int i = 0; i < 5; ++i)
        if (type.compare(QLatin1String(TypeKeys[i]), Qt::CaseInsensitive) == 0)
            kind = i;
    if (kind < 0)
        throw TQVKConstraintException(QStringLiteral("Invalid type <%1> for variable <%2>").arg(type, Name()));
    // Must come before SetFormat, which falls back on a default format that depends on the type.
    VarType = TQVKVarType(kind);
    SetFormat(Element.Attribute(QStringLiteral("format")));
    GroupId = Element.Attribute(QStringLiteral("group"));
    EmptyExpr = Element.Attribute(QStringLiteral("emptyexpr"));
    UseMathServer = AttrToBool(Element.Attribute(QStringLiteral("usemma")), false);
    for (TXmlNode child = Element.FirstChild(); child; child = child.NextSibling()) {
        if (!child.IsElement()) {
            if (Problem)
                Problem->LogUnknownNode(child);
        } else if (IsTag(child, "constraint")) {
            // Read completely before it joins the list, so a constraint that throws while being
            // read is not left there half filled.
            auto c = std::make_unique<TQVKConstraint>(Problem);
            c->ReadFromXML(child);
            Constraints.push_back(std::move(c));
        } else if (IsTag(child, "initvalues")) {
            // Other nodes inside "initvalues" are ignored, so a value's position counts the "expr"
            // elements alone.
            for (TXmlNode e = child.FirstChild(); e; e = e.NextSibling())
                if (e.IsElement() && IsTag(e, "expr"))
                    InitialValues.Add(e.TextContent());
        }
    }
}

void TQVKVariable::WriteToXML(TXmlNode Element)
{
    TQVKNamedObject::WriteToXML(Element);
    Element.SetAttribute(QStringLiteral("type"), VarTypeKey(VarType));
    if (!Format.isEmpty())
        Element.SetAttribute(QStringLiteral("format"), Format);
    // Blank settings are left out, since a missing attribute reads as an empty string.
    if (!IsBlankText(GroupId))
        Element.SetAttribute(QStringLiteral("group"), GroupId);
    if (!IsBlankText(EmptyExpr))
        Element.SetAttribute(QStringLiteral("emptyexpr"), EmptyExpr);
    // Written for math variables alone, although the reader accepts the attribute on any type.
    if (VarType == vkMath && UseMathServer)
        Element.SetAttribute(QStringLiteral("usemma"), QStringLiteral("1"));
    for (const auto &c : Constraints)
        c->WriteToXML(Element.AppendElement(QStringLiteral("constraint")));
    if (InitialValues.Count() > 0) {
        TXmlNode iv = Element.AppendElement(QStringLiteral("initvalues"));
        for (const auto &e : InitialValues.Items)
            iv.AppendElement(QStringLiteral("expr")).AppendText(e->Text());
    }
}

// Rewrites the formatted text of a number as equation markup. The three forms are tried in order
// and the first match wins, so a number with both a separator and a currency sign takes the
// separator form and keeps its sign inside.
void TQVKVariable::GetValueText(QString &Text)
{
    EnsureValue();
    QString t = Value.ToText();
    if ((VarType == vkInt || VarType == vkReal) && Problem) {
        const QString separator = Problem->GetThousandsSeparator();
        const QChar currency = CurrencyChar(Problem->CurrencyType());
        const QString trimmed = t.trimmed();
        if (!separator.isEmpty() && t.contains(separator)) {
            // Removes the separator's characters one by one. With a comma as separator, "1,200"
            // becomes 1200 inside the CNUM command.
            QString bare = t;
            for (const QChar c : separator)
                bare.remove(c);
            t = QStringLiteral("@CNUM{") + bare + QLatin1Char('}');
        } else if (t.contains(currency)) {
            // Works on a copy, since remove changes the string it is called on.
            t = QStringLiteral("@CURR{") + QString(t).remove(currency) + QLatin1Char('}');
        } else if (trimmed.startsWith(QLatin1Char('(')) && trimmed.indexOf(QLatin1Char(')')) == trimmed.size() - 1) {
            // The first closing bracket must also be the last character, so "(5)" is rewritten
            // around 5, while "(1)(2)" stays as it is.
            t = QStringLiteral("@NEGP{") + trimmed.mid(1, trimmed.size() - 2) + QLatin1Char('}');
        }
        // Has to follow the separator step, so that the comma found is the decimal one: with a
        // full stop as separator, "1.200,5" has become 1200,5 by now and ends as 1200.5.
        if (Problem->SICommaDecimal()) {
            const qsizetype comma = t.indexOf(QLatin1Char(','));
            if (comma >= 0)
                t[comma] = QLatin1Char('.');
        }
    }
    // Tested last, so that an empty value drops whatever markup was built above.
    if (IsEmptyValue())
        t.clear();
    Text = t;
}

// Parses the value's text as an expression and returns its markup. An empty text skips the parse.
void TQVKVariable::GetEqText(QString &Text)
{
    EnsureValue();
    QString t = Value.ToText();
    if (!t.isEmpty()) {
        try {
            TQVKExpression e(Problem, t);
            QString markup;
            e.GetMarkup(markup);
            t = markup;
        } catch (const Exception &) {
            // The value shows as typed when it is no expression.
        }
    }
    if (IsEmptyValue())
        t.clear();
    Text = t;
}

// Leaves the empty variant when there is no expression. BlankIsZero is set before evaluating so
// that it is in force for this expression.
void TQVKVariable::GetEmptyValue(TQVKValue &AValue)
{
    AValue = TQVKValue();
    if (IsBlankText(EmptyExpr))
        return;
    TQVKExpression e(Problem, EmptyExpr);
    e.BlankIsZero = true;
    e.Evaluate(AValue);
}

// Only a variable with an "emptyexpr" can show as nothing: without one, the
// empty value is the empty variant, which a real value never is (a value of
// 0 would otherwise count as empty and vanish from the page).
bool TQVKVariable::IsEmptyValue()
{
    // Arrays are never compared, and an empty value is turned away here, so ValueEquals sees one
    // actual value at least.
    if (IsBlankText(EmptyExpr) || Value.IsEmpty() || Value.IsArray())
        return false;
    // Evaluated outside the try, so an error in the expression itself reaches the caller. A
    // comparison that fails just means that the value is not the empty one.
    TQVKValue empty;
    GetEmptyValue(empty);
    try {
        return ValueEquals(Value, empty);
    } catch (const Exception &) {
        return false;
    }
}

void TQVKVariable::GetProperty(const QString &PropName, TQVKValue &AValue)
{
    // The nameless property is the value itself, with its number. GetPropertyText answers the same
    // name with the display text, which may hold markup.
    if (PropName.isEmpty()) {
        GetValue(AValue);
    } else if (PropName.compare(QLatin1String("eq"), Qt::CaseInsensitive) == 0) {
        QString text;
        GetEqText(text);
        AValue = TQVKValue::FromString(text);
    } else {
        TQVKNamedObject::GetProperty(PropName, AValue);
    }
}

void TQVKVariable::GetPropertyText(const QString &PropName, QString &Text)
{
    if (PropName.isEmpty())
        GetValueText(Text);
    else if (PropName.compare(QLatin1String("eq"), Qt::CaseInsensitive) == 0)
        GetEqText(Text);
    else
        TQVKNamedObject::GetPropertyText(PropName, Text);
}

namespace {
// A local static is set up on first use, so the accessor works even when called while other static
// objects are being constructed. It stays null until SetValueControls installs something.
IQVKValueControls *&InstalledValueControls()
{
    static IQVKValueControls *controls = nullptr;
    return controls;
}
} // namespace

// Returns the previous controls so that a caller can put them back. The pointer is stored as it is
// and not deleted here.
IQVKValueControls *SetValueControls(IQVKValueControls *Controls)
{
    return std::exchange(InstalledValueControls(), Controls);
}

IQVKValueControls *ValueControls() { return InstalledValueControls(); }

QObject *TQVKVariable::CreateControl(QObject *View, const QString &, const QString &)
{
    IQVKValueControls *controls = ValueControls();
    return controls ? controls->CreateVariableControl(Problem, View) : nullptr;
}

void TQVKVariable::UpdateControl(QObject *, QObject *Control, int &)
{
    IQVKValueControls *controls = ValueControls();
    // The same view may ask about foreign objects or run with no controls installed; both cases
    // are left untouched.
    if (!Control || !controls || !controls->IsVariableControl(Control))
        return;
    QString text;
    // Showing a variable may be the first demand for its value, so a failed choice surfaces here.
    // It is shown in the control instead of being thrown to the view.
    try {
        switch (VarType) {
        case vkMath:
            GetValueText(text);
            controls->ShowMathText(Problem, Control, text);
            break;
        case vkSymbolic:
            GetEqText(text);
            controls->SetText(Control, text);
            break;
        default:
            // Numbers come as equation markup, so that "$1,200" shows as
            // the author formatted it.
            GetValueText(text);
            controls->SetText(Control, text);
            break;
        }
    } catch (const std::exception &e) {
        // The program's own exceptions carry a QString message; others give just what(), read in
        // the local encoding.
        const auto *error = dynamic_cast<const Exception *>(&e);
        // This text is not displayed, as ShowError gets the message. It makes the string
        // non-empty, so that SetAutoSize below gives the error room.
        text = QStringLiteral("!ERROR");
        controls->ShowError(Control, error ? error->Message : QString::fromLocal8Bit(e.what()));
    }
    // An empty value takes no room in the line; a math value keeps the size
    // of its picture or of the server's error text.
    controls->SetAutoSize(Control, VarType == vkMath || !text.isEmpty());
}

void TQVKVariable::ImportFromExercise(TQVKProblem *Exercise)
{
    if (!Common || !Exercise)
        return;
    // An empty SourceName means that the other exercise uses the same name.
    const QString name = SourceName.isEmpty() ? Name() : SourceName;
    Exercise->GetObjectValue(name, VarType == vkMath, Value);
    // Set after the lookup, so a lookup that throws does not mark the variable as held.
    Held = true;
}

TXmlNode TQVKVariable::SaveResponse(TXmlNode Parent)
{
    // Parent is used for its document alone; the new element is returned without being attached.
    TXmlNode data = Parent.OwnerDocument()->CreateElement(QStringLiteral("data"));
    try {
        EnsureValue();
        data.SetAttribute(QStringLiteral("value"), Value.ToText());
        if (UseMathServer && MathError)
            data.SetAttribute(QStringLiteral("mmaerror"), QStringLiteral("1"));
    } catch (const Exception &) {
        // Whatever was built is saved.
    }
    return data;
}

void TQVKVariable::LoadResponse(TXmlNode Element)
{
    const QString value = Element.Attribute(QStringLiteral("value"));
    // Loading goes through SetValueText, which marks the value as held, so it is not drawn again.
    // The failed case skips that call and leaves the variable as it was.
    if (UseMathServer) {
        MathError = AttrToBool(Element.Attribute(QStringLiteral("mmaerror")), false);
        // A value the server failed on is asked for again instead.
        if (!MathError)
            SetValueText(value);
    } else {
        SetValueText(value);
    }
}

// ---------------------------------------------------------------------------
// Value

void TQVKVariable::EnsureValue()
{
    // Held is tested apart from the value because a held value may be empty, and it must still not
    // be replaced by a draw.
    if (Held || !Value.IsEmpty())
        return;
    // If the constraints of a need b and those of b need a, the demand comes back to a while its
    // flag is still set. Without this test the two would call each other until the stack ran out.
    if (Evaluating)
        throw Exception(QStringLiteral("Circular reference evalulating variable <%1>").arg(Name()));
    TEvaluatingGuard guard(Evaluating);
    switch (VarType) {
    case vkInt:
    case vkReal:
        ChooseNumberValue();
        break;
    case vkText:
        ChooseTextValue();
        break;
    case vkSymbolic:
        ChooseSymbolicValue();
        break;
    case vkMath:
        ChooseMathValue();
        break;
    }
}

void TQVKVariable::GetValue(TQVKValue &AValue)
{
    EnsureValue();
    AValue = Value;
}

void TQVKVariable::SetValueText(const QString &Text)
{
    // This mark is what sets the method apart from SetNumberText and SetSymbolicText, which the
    // choosers call directly so that ResetValue can still drop their result.
    Held = true;
    switch (VarType) {
    case vkInt:
    case vkReal:
        SetNumberText(Text);
        break;
    case vkText:
        Value = TQVKValue::FromString(Text);
        break;
    case vkSymbolic:
    case vkMath:
        SetSymbolicText(Text);
        break;
    }
}

void TQVKVariable::SetNumberText(const QString &Text)
{
    double number = 0;
    try {
        if (Problem)
            number = double(Problem->ParseNumber(Text));
        else
            number = double(ParseNumberText(Text));
    } catch (const Exception &) {
        // Text that is no number is kept as typed with the number 0: "abc" gives 0 and "abc".
        number = 0;
    }
    // Keeps number and text together, one for calculating and one for showing.
    Value = TQVKValue::FromData(number, Text);
}

void TQVKVariable::SetSymbolicText(const QString &Text)
{
    double number = 0;
    try {
        // The text is stored unevaluated and the number comes from evaluating it: "2+3" keeps its
        // text and carries 5. When the result is no number, or evaluation fails, the number is 0.
        TQVKExpression e(Problem, Text);
        TQVKValue v;
        e.Evaluate(v);
        if (!TryStrToFloat(v.ToText(), number))
            number = 0;
    } catch (const Exception &) {
        number = 0;
    }
    Value = TQVKValue::FromData(number, Text);
}

void TQVKVariable::SetMathText(const QString &Text)
{
    // Cleared first, so that an earlier server failure does not stick to a new value.
    MathError = false;
    QString t = Text;
    if (UseMathServer) {
        try {
            const std::unique_ptr<IQVKMathTextClient> client = NewMathTextClient();
            if (!client) {
                // Having no client is not thrown as an error: the message becomes the value and
                // the flag records the failure, which SaveResponse writes out.
                t = NoMathClientError;
                MathError = true;
            } else {
                if (Problem)
                    client->Configure(Problem->MathServer, Problem->AXControl, Problem->MathClientSource(), false);
                t = client->RequestText(Text);
                // Asked after the request, since it reports on the last one made.
                MathError = client->LastRequestFailed();
            }
        } catch (const std::exception &) {
            // A request that throws also ends as a value, so trouble with the server does not make
            // the whole choice fail.
            t = QStringLiteral("!!Error");
            MathError = true;
        }
    }
    SetValue(TQVKValue::FromString(t));
}

QString TQVKVariable::GetFormat() const
{
    // The format in force: the stored one, or a default by type when that is blank. Text, symbolic
    // and math variables have none by default.
    const QString f = Format.trimmed();
    if (!f.isEmpty())
        return f;
    switch (VarType) {
    case vkInt:
        return QStringLiteral("#");
    case vkReal:
        return QStringLiteral("-.###");
    default:
        return QString();
    }
}

void TQVKVariable::SetFormat(const QString &Text)
{
    // Equal text alone is not enough to return. On a new variable an empty format equals the
    // stored one, yet no template has been parsed.
    if (Text.compare(Format, Qt::CaseInsensitive) == 0 && NumberTemplate.Parsed)
        return;
    QString f = GetFormat();
    // Compared with the format in force, not the stored one. Giving "#" to an integer variable
    // without a format changes nothing, and WriteToXML goes on leaving the attribute out.
    if (f.compare(Text, Qt::CaseInsensitive) != 0) {
        Format = Text.trimmed();
        f = GetFormat();
    }
    NumberTemplate = ParseNumberTemplate(f);
    // The present value was formatted by the old template, so it has to be chosen anew unless it
    // is held.
    ResetValue();
}

QString TQVKVariable::GetConstraintText() const
{
    QStringList lines;
    for (const auto &c : Constraints)
        lines << c->GetText();
    QString text = lines.join(QStringLiteral("\r\n"));
    if (InitialValues.Count() > 0) {
        if (!text.isEmpty())
            text += QStringLiteral("\r\n");
        text += InitialValues.GetText();
    }
    return text;
}

bool TQVKVariable::IsRandomized() const
{
    for (const auto &c : Constraints)
        if (c->Varies())
            return true;
    return false;
}

// ---------------------------------------------------------------------------
// The choice

void TQVKVariable::MergeConstraints(TQVKConstraint &Working)
{
    // Applies the constraints in list order on top of each other. Bounds replace earlier ones on
    // the same side, inclusions replace the whole earlier set, exclusions add up, PrimeOnly stays
    // on once set, and the last RelPrimeTo wins. The counter includes constraints whose condition
    // fails, so the number in an error message is the place in the list, from 1.
    int k = 0;
    for (const auto &c : Constraints) {
        ++k;
        try {
            if (!c->ConditionHolds())
                continue;
            // The two marks belong to one constraint, so its first bound on a side clears the
            // earlier ones and its second bound joins the first. After "above 0, below 10", a
            // constraint "at least 5" leaves "below 10, at least 5". The deletion runs backwards,
            // because removing an item shifts those after it.
            bool firstLower = true, firstUpper = true;
            for (const auto &limit : c->Limits) {
                const bool lower = IsLowerLimit(limit->Kind);
                bool &first = lower ? firstLower : firstUpper;
                if (first) {
                    // A constraint with bounds on a side replaces the bounds
                    // earlier constraints set on that side.
                    for (int i = int(Working.Limits.size()) - 1; i >= 0; --i)
                        if (IsLowerLimit(Working.Limits[size_t(i)]->Kind) == lower)
                            Working.DeleteLimit(i);
                    first = false;
                }
                // Passes the text on, so the working constraint gets expressions of its own and
                // the stored constraint is not touched.
                Working.AddLimit(limit->Kind, limit->Expression.Text());
            }
            if (!c->Inclusions.empty()) {
                Working.ClearInclusions();
                for (const auto &e : c->Inclusions)
                    Working.AddInclusion(e->Text());
            }
            for (const auto &e : c->Exclusions)
                Working.AddExclusion(e->Text());
            if (c->PrimeOnly)
                Working.PrimeOnly = true;
            if (!c->RelPrimeTo.IsEmpty())
                Working.RelPrimeTo.SetText(c->RelPrimeTo.Text());
        } catch (const Exception &e) {
            throw TQVKConstraintException(
                QStringLiteral("Constraint(%1) error for variable %2 - %3").arg(QString::number(k), Name(), e.Message));
        }
    }
    // Reached also when constraints exist but none of their conditions hold, as nothing was merged
    // in that case.
    if (Working.Limits.empty() && Working.Inclusions.empty() && Working.Exclusions.empty() && !Working.PrimeOnly &&
        Working.RelPrimeTo.IsEmpty())
        throw TQVKConstraintException(QStringLiteral("Constraint not set for variable %1").arg(Name()));
}

bool TQVKVariable::UseInitialValues() const
{
    // The choosers ask this before calling InitialValuePosition, which uses Problem without a test
    // and relies on the answer.
    return Problem && Problem->UsingInitialValues != qvkRandomValues && InitialValues.Count() > 0;
}

int TQVKVariable::InitialValuePosition()
{
    const int count = InitialValues.Count();
    int p = 0;
    switch (Problem->UsingInitialValues) {
    case qvkCustomInitialValues:
        // The index lives in the problem, so its variables move through their lists of initial
        // values together.
        p = Problem->StaticInitialValueIndex;
        break;
    case qvkRandomInitialValues:
        p = Problem->ChooseInitialValueIndex(count);
        // A variable with a shorter list than the chosen position falls back on its first value.
        if (p >= count)
            p = 0;
        break;
    case qvkDefaultInitialValues:
    default:
        Problem->InitialValueIndex = 0;
        p = 0;
        break;
    }
    // A chosen position this variable has no value for is an ordinary
    // failure of this variable, not a read past its list.
    if (p < 0 || p >= count)
        throw TQVKConstraintException(QStringLiteral("Initial value %1 does not exist for variable <%2>: it has %3")
                                          .arg(QString::number(p + 1), Name(), QString::number(count)));
    return p;
}

QStringList TQVKVariable::EvaluateInitialValues(const std::function<QString(const TQVKValue &)> &Convert)
{
    // Evaluates the whole list, not just the entry in use, so the result keeps the positions of
    // the list and a bad entry fails whichever one is wanted.
    QStringList values;
    for (const auto &e : InitialValues.Items) {
        try {
            TQVKValue v;
            e->Evaluate(v);
            values << Convert(v);
        } catch (const Exception &ex) {
            // Recognises a type mismatch by the wording of the message, so this text must stay in
            // step with the code that raises it.
            if (ex.Message.contains(QLatin1String("Could not convert")))
                throw Exception(Name() + QStringLiteral(": Variable type doesn't match initial value: ") + e->Text());
            throw;
        }
    }
    return values;
}

QString TQVKVariable::FormatCandidate(double X)
{
    // An integer first goes through the plain "#" format and back, so the variable's template
    // receives the number as that format shows it.
    if (VarType == vkInt)
        X = double(Problem->ParseNumber(Problem->FormatNumber(QStringLiteral("#"), X)));
    return Problem->FormatNumberByTemplate(NumberTemplate, X);
}

TQVKValue TQVKVariable::MakeCandidateValue(const QString &Text)
{
    // The number is read back from the formatted text, so that calculations use what is shown: a
    // draw of 2.4987 shown as 2.5 counts as 2.5.
    const double number = double(Problem->ParseNumber(Text));
    if (std::isinf(number))
        return TQVKValue::FromData(number, number < 0 ? QStringLiteral("-&inf;") : QStringLiteral("&inf;"));
    return TQVKValue::FromData(number, Text);
}

void TQVKVariable::CheckRange(TQVKConstraint &Working, double X)
{
    // Tests the final value against the original bounds. Formatting may have rounded it past a
    // limit that the unrounded number respected.
    for (const auto &limit : Working.Limits) {
        const double b = ValueNumber(limit->Expression);
        bool ok = true;
        switch (limit->Kind) {
        case ckGreater:
            ok = X > b;
            break;
        case ckGreaterEqual:
            ok = X >= b;
            break;
        case ckLess:
            ok = X < b;
            break;
        case ckLessEqual:
            ok = X <= b;
            break;
        }
        if (!ok) {
            // Emptied before throwing; otherwise EnsureValue would accept the refused value on the
            // next demand.
            Value = TQVKValue();
            throw TQVKConstraintException(QStringLiteral("Variable <%1> range was exceeded.").arg(Name()));
        }
    }
}

void TQVKVariable::ChooseNumberValue()
{
    // Formatting and parsing below go through the problem, so a number cannot be chosen without
    // one.
    if (!Problem)
        throw TQVKConstraintException(QStringLiteral("Variable <%1> belongs to no problem").arg(Name()));
    // A variable made by the factory rather than read has no template yet.
    if (!NumberTemplate.Parsed)
        NumberTemplate = ParseNumberTemplate(GetFormat());
    TQVKConstraint w(Problem);
    MergeConstraints(w);
    constexpr double inf = std::numeric_limits<double>::infinity();
    double lo = -inf, hi = inf;
    // Turns a strict bound into an inclusive one. Integers move by 1, so above 5 and below 8 gives
    // 6 to 7; reals move by one digit more than is shown, so two decimals give 0.001.
    const double step = VarType == vkInt ? 1.0 : std::pow(10.0, -(NumberTemplate.Decimals + 1));
    // Several bounds may stand on one side; max and min keep the tightest.
    for (const auto &limit : w.Limits) {
        const double b = ValueNumber(limit->Expression);
        switch (limit->Kind) {
        case ckGreater:
            lo = std::max(lo, b + step);
            break;
        case ckGreaterEqual:
            lo = std::max(lo, b);
            break;
        case ckLess:
            hi = std::min(hi, b - step);
            break;
        case ckLessEqual:
            hi = std::min(hi, b);
            break;
        }
    }
    // For an integer above 5 and below 6, lo is 6 and hi is 5. Equal bounds pass and leave a
    // single possible value.
    if (hi < lo)
        throw TQVKConstraintException(QStringLiteral("Maximum and minimum constraints conflict for variable <%1>").arg(Name()));

    // Initial values skip inclusions, exclusions and the prime rules, but they still have to lie
    // within the limits.
    if (UseInitialValues()) {
        const int p = InitialValuePosition();
        const QStringList texts =
            EvaluateInitialValues([this](const TQVKValue &V) { return FormatCandidate(V.ToReal()); });
        Value = TQVKValue();
        Value = MakeCandidateValue(texts[p]);
        CheckRange(w, Value.RealOrDataNumber());
        return;
    }

    const bool relPrime = !w.RelPrimeTo.IsEmpty();
    std::vector<int> excludedInts;
    QStringList excludedTexts;
    for (const auto &e : w.Exclusions) {
        const double x = ValueNumber(*e);
        // Exclusions are compared as formatted text, so a candidate that would look the same as an
        // excluded number is refused as well.
        excludedTexts << FormatCandidate(x);
        if (relPrime || w.PrimeOnly)
            excludedInts.push_back(ClampToInt(std::round(x)));
    }
    // A draw needs both ends of its range; without one every draw would be
    // infinite or NaN.
    const auto requireBounds = [&] {
        if (std::isinf(lo) || std::isinf(hi))
            throw TQVKConstraintException(
                QStringLiteral("Variable <%1> needs both a lower and an upper limit to draw a value").arg(Name()));
    };

    // Without an inclusion list the pick searches the range itself. With one, the prime rules
    // filter the list further down.
    if ((relPrime || w.PrimeOnly) && w.Inclusions.empty()) {
        requireBounds();
        const int n = relPrime ? ValueInteger(w.RelPrimeTo) : 0;
        // Rounds the ends inward so that they stay inside the limits: 2.3 to 7.9 becomes 3 to 7.
        const int r = RelativePrimePick(n, ClampToInt(std::ceil(lo)), ClampToInt(std::floor(hi)), w.PrimeOnly, excludedInts);
        SetNumberText(FormatCandidate(r));
        CheckRange(w, Value.RealOrDataNumber());
        return;
    }

    int chosen = -1;
    if (w.Inclusions.empty()) {
        // Group members share a position in their inclusion lists, and a number drawn from a range
        // has no position.
        if (!IsBlankText(GroupId))
            throw TQVKConstraintFatalException(
                QStringLiteral("Variable <%1> must have an inclusion set in order to use a group id.").arg(Name()));
        requireBounds();
        for (int i = 0; i < RandomTries; ++i) {
            const double r = RandomReal();
            double x;
            // For bounds 1 and 6 the integer formula covers 0.5 to 6.5 as r goes from 0 to 1, so
            // each whole number owns an equal stretch when rounded. Scaling from 1 to 6 directly
            // would give both ends half a share. The clamp pulls the overhang back inside.
            if (VarType == vkInt)
                x = std::clamp(r * (hi - lo + 1) + (lo - 0.5), lo, hi);
            else
                x = lo + r * (hi - lo);
            const QString t = FormatCandidate(x);
            // A real ending in 0 is drawn again, so that a value such as 2.50 is not offered.
            if (VarType == vkReal && t.endsWith(QLatin1Char('0')))
                continue;
            if (ContainsText(excludedTexts, t, Qt::CaseInsensitive))
                continue;
            SetNumberText(t);
            CheckRange(w, Value.RealOrDataNumber());
            return;
        }
        // Reached when each try was skipped, which happens when the exclusions cover nearly all
        // the values the range can show.
        throw TQVKConstraintException(
            QStringLiteral("Could not find a valid random value for <%1> given its constraints").arg(Name()));
    }

    // Index remembers the place in the full inclusion list, because entries are left out and
    // erased below while groups need the original position.
    struct TEntry
    {
        QString Text;
        int Index;
    };
    std::vector<TEntry> entries;
    const int n = relPrime ? ValueInteger(w.RelPrimeTo) : 0;
    for (size_t k = 0; k < w.Inclusions.size(); ++k) {
        try {
            const double x = ValueNumber(*w.Inclusions[k]);
            if (relPrime || w.PrimeOnly) {
                // The pick works on whole numbers, so an inclusion such as 2.5 is passed over, as
                // is one beyond the size limit.
                if (x != std::floor(x) || std::fabs(x) > 9973)
                    continue;
                int pick;
                try {
                    // A range of just one number turns the pick into a test: it returns that
                    // number, or throws when it does not qualify.
                    pick = RelativePrimePick(n, int(x), int(x), w.PrimeOnly);
                } catch (const Exception &) {
                    continue; // not prime (or not relatively prime): left out
                }
                entries.push_back({FormatCandidate(pick), int(k)});
            } else {
                entries.push_back({FormatCandidate(x), int(k)});
            }
        } catch (const Exception &e) {
            if (e.Message.contains(QLatin1String("Could not convert")))
                throw Exception(QStringLiteral("Variable type doesn't match constraints"));
            throw;
        }
    }
    std::erase_if(entries, [&](const TEntry &e) { return ContainsText(excludedTexts, e.Text, Qt::CaseInsensitive); });
    Value = TQVKValue();
    // Picks at random and erases what lies outside the limits, so the loop ends at the latest when
    // the list is empty. From 2, 5 and 9 with limits 4 to 8 the result is 5, whatever is drawn
    // first.
    while (!entries.empty()) {
        const int i = RandomInt(int(entries.size()));
        const double x = double(Problem->ParseNumber(entries[size_t(i)].Text));
        if (x >= lo && x <= hi) {
            Value = MakeCandidateValue(entries[size_t(i)].Text);
            chosen = entries[size_t(i)].Index;
            CheckRange(w, Value.RealOrDataNumber());
            break;
        }
        entries.erase(entries.begin() + i);
    }
    // Covers both a list that was empty from the start and one whose entries all lay outside the
    // limits.
    if (chosen < 0)
        throw TQVKConstraintException(
            QStringLiteral("Could not find acceptable value from inclusion list for variable <%1>").arg(Name()));

    if (IsBlankText(GroupId))
        return;
    // Without a manager there is nowhere to share the position, so the variable's own choice
    // stands.
    TQVKObjectManager *manager = GetObjectManager();
    if (!manager)
        return;
    if (TQVKGroupInfo *g = manager->FindGroup(GroupId)) {
        // An earlier member has fixed the position, so the choice made above is given up. It is
        // emptied first so that the exceptions below leave no value behind.
        Value = TQVKValue();
        // With fewer inclusions than the first member had, the shared position could lie past the
        // end of this list. More inclusions are accepted.
        if (int(w.Inclusions.size()) < g->ItemCount)
            throw TQVKConstraintFatalException(
                QStringLiteral("Inclusion set for <%1> does not have same amount of items as others in same group.")
                    .arg(Name()));
        // Indexes the full list, not the filtered entries: position 2 means the third inclusion
        // for each member.
        const QString t = FormatCandidate(ValueNumber(*w.Inclusions[size_t(g->ChosenIndex)]));
        Value = MakeCandidateValue(t);
        CheckRange(w, Value.RealOrDataNumber());
        if (ContainsText(excludedTexts, t, Qt::CaseInsensitive)) {
            Value = TQVKValue();
            throw TQVKConstraintException(
                QStringLiteral("Value for <%1> determined by groupId is excluded based on exclusion list").arg(Name()));
        }
    } else {
        // The first member to choose founds the group. Its position and item count bind the
        // members that choose after it.
        auto info = std::make_unique<TQVKGroupInfo>();
        info->GroupName = GroupId;
        info->ItemCount = int(w.Inclusions.size());
        info->ChosenIndex = chosen;
        manager->AddGroup(std::move(info));
    }
}

namespace {

// The shared group step of texts, symbolic and math values: Pick gives the
// value at the group's position (and its text); the value is refused when
// that text is excluded.
struct TGroupStep
{
    TQVKVariable *Variable;
    TQVKObjectManager *Manager;
    int InclusionCount;
    int Chosen;

    // True when an earlier member decided: then Position is the position.
    bool Existing(int &Position) const
    {
        // A false result leaves the caller's own choice in force. That is the answer without a
        // group id or a manager, and also after this variable has just founded the group.
        if (IsBlankText(Variable->GroupId) || !Manager)
            return false;
        TQVKGroupInfo *g = Manager->FindGroup(Variable->GroupId);
        if (!g) {
            auto info = std::make_unique<TQVKGroupInfo>();
            info->GroupName = Variable->GroupId;
            info->ItemCount = InclusionCount;
            info->ChosenIndex = Chosen;
            Manager->AddGroup(std::move(info));
            return false;
        }
        // The same rule as for numbers: a shorter list might not contain the shared position.
        if (InclusionCount < g->ItemCount)
            throw TQVKConstraintFatalException(
                QStringLiteral("Inclusion set for <%1> does not have same amount of items as others in same group.")
                    .arg(Variable->Name()));
        Position = g->ChosenIndex;
        return true;
    }
};

// Marked noreturn because it always throws; callers go on below it as if the excluded case had
// been dealt with.
[[noreturn]] void RaiseGroupExcluded(const QString &Name)
{
    throw TQVKConstraintException(
        QStringLiteral("Value for <%1> determined by groupId is excluded base on exclusion list").arg(Name));
}

} // namespace

void TQVKVariable::ChooseTextValue()
{
    TQVKConstraint w(Problem);
    MergeConstraints(w);
    // An initial value is taken as it is, without a look at inclusions, exclusions or the group.
    if (UseInitialValues()) {
        const int p = InitialValuePosition();
        const QStringList texts = EvaluateInitialValues([](const TQVKValue &V) { return V.ToText(); });
        Value = TQVKValue::FromString(texts[p]);
        return;
    }
    // The list is filtered before the draw, so one pick is enough and no retry is needed.
    const TInclusionChoice choice = IncludedTexts(w, Qt::CaseInsensitive);
    const QStringList &excluded = choice.Excluded;
    const auto &entries = choice.Entries;
    if (entries.isEmpty())
        throw TQVKConstraintException(QStringLiteral("Inclusion set for <%1> is empty.").arg(Name()));
    const auto &entry = entries[RandomInt(int(entries.size()))];
    Value = TQVKValue::FromString(entry.first);
    TGroupStep group{this, GetObjectManager(), int(w.Inclusions.size()), entry.second};
    int position = 0;
    if (group.Existing(position)) {
        // Gives up the variable's own pick before the shared position is evaluated, so an error
        // there leaves the variable without a value.
        Value = TQVKValue();
        TQVKValue v;
        w.Inclusions[size_t(position)]->Evaluate(v);
        if (ContainsText(excluded, v.ToText(), Qt::CaseInsensitive))
            RaiseGroupExcluded(Name());
        Value = v;
    }
}

void TQVKVariable::ChooseSymbolicValue()
{
    TQVKConstraint w(Problem);
    MergeConstraints(w);
    // Symbolic values are compared and stored as expression text with the variables expanded; they
    // are not evaluated for the choice.
    const auto expand = [this](const QString &Text) { return Problem ? Problem->ExpandVariables(Text) : Text; };
    if (UseInitialValues()) {
        const int p = InitialValuePosition();
        QStringList texts;
        for (const auto &e : InitialValues.Items)
            texts << expand(e->Text());
        SetSymbolicText(texts[p]);
        return;
    }
    QStringList excluded;
    for (const auto &e : w.Exclusions)
        excluded << expand(e->Text());
    QList<QPair<QString, int>> entries;
    for (size_t k = 0; k < w.Inclusions.size(); ++k) {
        const QString t = expand(w.Inclusions[k]->Text());
        if (!ContainsText(excluded, t, Qt::CaseInsensitive))
            entries.append({t, int(k)});
    }
    // Raises the fatal exception, whereas an empty set for a text or math variable raises the
    // ordinary one.
    if (entries.isEmpty())
        throw TQVKConstraintFatalException(QStringLiteral("No items found in inclusion set for variable <%1>").arg(Name()));
    const auto &entry = entries[RandomInt(int(entries.size()))];
    SetSymbolicText(entry.first);
    TGroupStep group{this, GetObjectManager(), int(w.Inclusions.size()), entry.second};
    int position = 0;
    if (group.Existing(position)) {
        Value = TQVKValue();
        const QString t = expand(w.Inclusions[size_t(position)]->Text());
        if (ContainsText(excluded, t, Qt::CaseInsensitive))
            RaiseGroupExcluded(Name());
        SetSymbolicText(t);
    }
}

void TQVKVariable::ChooseMathValue()
{
    TQVKConstraint w(Problem);
    // Set before merging, so that it is already in force when MergeConstraints adds expressions.
    w.MathMode = true;
    MergeConstraints(w);
    if (UseInitialValues()) {
        const int p = InitialValuePosition();
        const QStringList texts = EvaluateInitialValues([](const TQVKValue &V) { return V.ToText(); });
        SetMathText(texts[p]);
        return;
    }
    const TInclusionChoice choice = IncludedTexts(w, Qt::CaseSensitive);
    const QStringList &excluded = choice.Excluded;
    const auto &entries = choice.Entries;
    // Nothing left to choose is an ordinary failure of this variable.
    if (entries.isEmpty())
        throw TQVKConstraintException(QStringLiteral("Inclusion set for <%1> is empty.").arg(Name()));
    const auto &entry = entries[RandomInt(int(entries.size()))];
    // Kept in a local until the group step is over. SetMathText may send a request to the server,
    // and this way just the final text is sent.
    QString chosen = entry.first;
    TGroupStep group{this, GetObjectManager(), int(w.Inclusions.size()), entry.second};
    int position = 0;
    if (group.Existing(position)) {
        chosen = ValueText(*w.Inclusions[size_t(position)]);
        if (ContainsText(excluded, chosen, Qt::CaseInsensitive))
            RaiseGroupExcluded(Name());
    }
    SetMathText(chosen);
}

// ---------------------------------------------------------------------------

