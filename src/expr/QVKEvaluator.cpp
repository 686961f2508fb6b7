#include "expr/QVKEvaluator.h"

#include "expr/FloatControl.h"
#include "expr/IQVKProblem.h"
#include "expr/QVKData.h"
#include "expr/QVKExpr.h"
#include "expr/QVKExprParser.h"
#include "expr/QVKExprVariable.h"
#include "expr/QVKValue.h"
#include "utils/EqTextParser.h"
#include "utils/KVMath.h"
#include "utils/KVStrUtils.h"
#include "utils/QVKStrings.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace {

// Random values for the symbols come from the process-wide generator, so that
// tests seed one generator for everything.
void EvaluatorRandoms(double *Out, int Count) { RandomReals(Out, Count); }

bool IsOrderedPairNode(const TQVKExpr *E) { return QVKNodeAs<TQVKExprOrderedPair>(E) != nullptr; }

const TQVKExprBinary *AsBinary(const TQVKExpr *E, int Op)
{
    const auto *b = QVKNodeAs<TQVKExprBinary>(E);
    return b && b->Op == Op ? b : nullptr;
}

bool IsNegation(const TQVKExpr *E)
{
    const auto *u = QVKNodeAs<TQVKExprUnary>(E);
    return u && u->Op == uoMinus;
}

// E without one leading negation.
const TQVKExpr *StripNegation(const TQVKExpr *E)
{
    return IsNegation(E) ? static_cast<const TQVKExprUnary *>(E)->Operand.get() : E;
}

double RealOf(const TQVKExpr *E) { return E->Eval().ToReal(); }

// Equality of two computed numbers by the value model's rules (reals within
// 1e-8 of the smaller magnitude).
bool RealsEqual(double A, double B) { return ValueEquals(TQVKValue::FromReal(A), TQVKValue::FromReal(B)); }

bool IsInfiniteNumber(const TQVKValue &V) { return V.IsNumber() && std::isinf(V.ToReal()); }

// Whether an answer value matches a solution value. Two infinities match only
// when their signs agree: -INF is not a correct answer for INF.
bool ValuesMatch(const TQVKValue &VA, const TQVKValue &VC)
{
    if (IsInfiniteNumber(VA) && IsInfiniteNumber(VC))
        return std::signbit(VA.ToReal()) == std::signbit(VC.ToReal());
    return ValueEquals(VA, VC);
}

// The type code of a value in the failure log: authors tell by it whether a
// refused answer was read as a number, a text, a pair or something else.
int VariantTypeCode(const TQVKValue &V)
{
    switch (V.Kind()) {
    case TQVKValueKind::Empty:
        return 0;
    case TQVKValueKind::Null:
        return 1;
    case TQVKValueKind::Integer:
        return 3;
    case TQVKValueKind::Real:
        return 5;
    case TQVKValueKind::Boolean:
        return 11;
    case TQVKValueKind::Int64:
        return 20;
    case TQVKValueKind::String:
        return 0x100;
    case TQVKValueKind::Data:
        return 0x10F;
    case TQVKValueKind::OrderedPair:
        return 0x110;
    case TQVKValueKind::Complex:
        return 0x111;
    case TQVKValueKind::Array:
        return 0x200C;
    }
    return 0;
}

// A value's text for a log line; values without a text (arrays, null) show
// their kind instead of failing the log.
QString LogText(const TQVKValue &V)
{
    try {
        return V.ToText();
    } catch (const Exception &) {
        return V.KindName();
    }
}

// Rounding in a random-value trial.
//
// A value computed in floating point carries an absolute error of at most a
// few units of rounding of the magnitudes it was computed from, not of its
// own size: a^3+3a^2b+3ab^2+b^3 is a sum of terms up to 8 in size, so when
// a+b is near 0 its value is mostly rounding. The comparison of values is
// relative to their own size, so such a trial can fail an answer that is
// right. NumericMagnitude follows each operation and gives, next to the
// value, the magnitude M whose rounding the value may carry: M is the value
// itself for a leaf, the sum of the operands' for a sum or difference, and
// grows by the operands' relative uncertainty for products, quotients,
// powers and functions. A check gives no verdict from a trial in which the
// two values differ by no more than RoundingAllowance of their magnitudes.
//
// RoundingAllowance is thousands of units of rounding (2^-53 each), room for
// the roundings of long expressions and of library functions, and still far
// below the 1e-8 relative tolerance of the value comparison, so that a
// difference it covers can only occur when the values are tiny against their
// magnitudes.
constexpr double RoundingAllowance = 1e-12;

struct TNumericMagnitude
{
    double Value = 0.0;
    double Magnitude = 0.0;
};

// The relative uncertainty a value of magnitude M carries: a computed zero
// (M > 0) is all uncertainty, an exact zero none.
double RelativeUncertainty(const TNumericMagnitude &N)
{
    if (N.Value == 0.0)
        return N.Magnitude > 0.0 ? HUGE_VAL : 0.0;
    return N.Magnitude / std::fabs(N.Value);
}

// Value and magnitude of E, or false when E's value is not a finite real
// number (then the trial is judged as it is, without this analysis).
// Subtrees are evaluated again one by one; a check runs this only for a
// failed trial, and the trees of typed answers are small.
bool NumericMagnitude(const TQVKExpr *E, TNumericMagnitude &Out)
{
    TQVKValue v;
    try {
        E->Evaluate(v);
    } catch (const std::exception &) {
        return false;
    }
    if (!v.IsNumber())
        return false;
    Out.Value = v.ToReal();
    if (!std::isfinite(Out.Value))
        return false;
    const double size = std::fabs(Out.Value);

    const auto two = [&](const TQVKExpr *L, const TQVKExpr *R, TNumericMagnitude &ML, TNumericMagnitude &MR) {
        return NumericMagnitude(L, ML) && NumericMagnitude(R, MR);
    };
    TNumericMagnitude l, r;
    if (const auto *p = QVKNodeAs<TQVKExprParen>(E)) {
        if (!NumericMagnitude(p->Inner.get(), l))
            return false;
        Out.Magnitude = l.Magnitude;
        return true;
    }
    if (const auto *u = QVKNodeAs<TQVKExprUnary>(E); u && u->Op == uoMinus) {
        if (!NumericMagnitude(u->Operand.get(), l))
            return false;
        Out.Magnitude = l.Magnitude;
        return true;
    }
    if (const auto *q = QVKNodeAs<TQVKExprRelational>(E); q && q->IsEquation()) {
        // An equation's value is the difference of its sides.
        if (!two(q->Left.get(), q->Right.get(), l, r))
            return false;
        Out.Magnitude = l.Magnitude + r.Magnitude;
        return true;
    }
    if (const auto *b = QVKNodeAs<TQVKExprBinary>(E)) {
        switch (b->Op) {
        case boAdd:
        case boSubtract:
            if (!two(b->Left.get(), b->Right.get(), l, r))
                return false;
            Out.Magnitude = l.Magnitude + r.Magnitude;
            return true;
        case boMultiply:
            if (!two(b->Left.get(), b->Right.get(), l, r))
                return false;
            Out.Magnitude = l.Magnitude * std::fabs(r.Value) + std::fabs(l.Value) * r.Magnitude;
            return true;
        case boDivide:
            if (!two(b->Left.get(), b->Right.get(), l, r) || r.Value == 0.0)
                return false;
            Out.Magnitude = (l.Magnitude + size * r.Magnitude) / std::fabs(r.Value);
            return true;
        case boPower: {
            // x^y = exp(y ln x): x's relative uncertainty times |y|, and y's
            // absolute uncertainty times |ln x|.
            if (!two(b->Left.get(), b->Right.get(), l, r))
                return false;
            if (size == 0.0) {
                Out.Magnitude = l.Magnitude > 0.0 ? HUGE_VAL : 0.0;
                return true;
            }
            const double logBase = l.Value == 0.0 ? 0.0 : std::fabs(std::log(std::fabs(l.Value)));
            Out.Magnitude = size * (1.0 + std::fabs(r.Value) * RelativeUncertainty(l) + logBase * r.Magnitude);
            return true;
        }
        default:
            break;
        }
    }
    // Any other node: its own rounding, and the relative uncertainties of its
    // numeric operands carried into its value.
    double relative = 0.0;
    double absolute = 0.0;
    for (int i = 0; i < E->GetChildCount(); ++i) {
        const TQVKExpr *child = E->GetChild(i);
        if (child && NumericMagnitude(child, l)) {
            relative += RelativeUncertainty(l);
            absolute = std::max(absolute, l.Magnitude);
        }
    }
    Out.Magnitude = size == 0.0 ? absolute : size * (1.0 + relative);
    return true;
}

enum TRoundingVerdict { rvDecided, rvUndecided, rvPasses };

// NumericMagnitude evaluates every subtree again at every level, so its cost
// grows with the square of a long chain's length. A tree with more nodes than
// any answer or solution a person writes is judged as it stands, without the
// rounding analysis.
constexpr int RoundingAnalysisMaxNodes = 500;

bool HasAtMostNodes(const TQVKExpr *E, int Limit)
{
    std::vector<const TQVKExpr *> pending{E};
    int count = 0;
    while (!pending.empty()) {
        const TQVKExpr *node = pending.back();
        pending.pop_back();
        if (!node)
            continue;
        if (++count > Limit)
            return false;
        for (int i = 0; i < node->GetChildCount(); ++i)
            pending.push_back(node->GetChild(i));
    }
    return true;
}

// What rounding makes of a failed trial of answer A against solution C (the
// answer's value times Scale). Undecided: the values differ by no more than
// the rounding they may carry, so the trial says nothing and is drawn again.
// Passes: each value is zero within its own rounding (an identically zero
// difference such as (a+b)-a-b against 0); no other draw would do better,
// and both are zero as far as the arithmetic can tell. Decided: the failure
// stands. Values that are not finite real numbers are decided as they stand.
TRoundingVerdict JudgeRounding(const TQVKExpr *C, const TQVKExpr *A, double Scale)
{
    // Two ordered pairs item by item: one item that differs decides; one
    // that rounding hides leaves the trial undecided.
    const auto *cp = QVKNodeAs<TQVKExprOrderedPair>(C);
    const auto *ap = QVKNodeAs<TQVKExprOrderedPair>(A);
    if (cp && ap) {
        TRoundingVerdict verdict = rvPasses;
        for (const auto &[c, a] : {std::pair(cp->First.get(), ap->First.get()),
                                   std::pair(cp->Second.get(), ap->Second.get())}) {
            TQVKValue vc, va;
            try {
                c->Evaluate(vc);
                a->Evaluate(va);
            } catch (const std::exception &) {
                return rvDecided;
            }
            if (ValuesMatch(va, vc))
                continue;
            const TRoundingVerdict item = JudgeRounding(c, a, 1.0);
            if (item == rvDecided)
                return rvDecided;
            if (item == rvUndecided)
                verdict = rvUndecided;
        }
        return verdict;
    }

    if (!HasAtMostNodes(C, RoundingAnalysisMaxNodes) || !HasAtMostNodes(A, RoundingAnalysisMaxNodes))
        return rvDecided;
    TNumericMagnitude c, a;
    if (!NumericMagnitude(C, c) || !NumericMagnitude(A, a))
        return rvDecided;
    if (std::fabs(a.Value) <= RoundingAllowance * a.Magnitude &&
        std::fabs(c.Value) <= RoundingAllowance * c.Magnitude)
        return rvPasses;
    if (std::fabs(a.Value * Scale - c.Value) <= RoundingAllowance * (a.Magnitude + c.Magnitude))
        return rvUndecided;
    return rvDecided;
}

TCurrencyType ProblemCurrency(IQVKProblem *Problem)
{
    return Problem ? Problem->CurrencyType() : currDollar;
}

bool ProblemSIComma(IQVKProblem *Problem)
{
    return Problem && Problem->SICommaFormatting();
}

// X as the template shows it, read back: the number a student who copies
// the shown digits types. The separators are left at their United States
// form for this round trip, because a number written with a decimal comma
// reads back as a thousands separator ("0,33" would become 33); the digits
// kept are the same either way.
double RoundByFormat(IQVKProblem *Problem, const QString &Format, double X)
{
    const TCurrencyType currency = ProblemCurrency(Problem);
    const QString shown = FormatNumberText(Format, currency, X);
    return double(Problem ? Problem->ParseNumber(shown) : ParseNumberText(shown, currency));
}

} // namespace

TQVKEvaluator::TQVKEvaluator(IQVKProblem *AProblem) : Problem(AProblem) {}

TQVKEvaluator::~TQVKEvaluator() = default;

void TQVKEvaluator::AddSolution(const QString &Text, const QString &Format)
{
    Solutions << Text;
    Formats << Format;
}

void TQVKEvaluator::Log(const QString &Line) const
{
    if (Problem)
        Problem->LogMessage(Line);
}

// ---------------------------------------------------------------------------
// Symbols

void TQVKEvaluator::ClearSymbols()
{
    Symbols.clear();
    SymbolsChanged();
}

// A check knows a handful of letters, and every trial looks each one up
// again: a scan without allocation beats hashing an upper-cased copy.
TQVKEvalSymVar *TQVKEvaluator::FindSymbol(const QString &Name) const
{
    for (const auto &symbol : Symbols)
        if (symbol->Name.compare(Name, Qt::CaseInsensitive) == 0)
            return symbol.get();
    return nullptr;
}

void TQVKEvaluator::RegisterSymbol(const QString &Name)
{
    if (FindSymbol(Name))
        return;
    auto symbol = std::make_unique<TQVKEvalSymVar>();
    symbol->Name = Name;
    Symbols.push_back(std::move(symbol));
}

void TQVKEvaluator::RequireSymbol(const QString &Name)
{
    if (!FindSymbol(Name))
        throw Exception(QStringLiteral("Variable <%1> is not found in correct answer.").arg(Name));
}

double TQVKEvaluator::GetSymbolValue(const QString &Name) const
{
    const TQVKEvalSymVar *symbol = FindSymbol(Name);
    if (!symbol)
        throw Exception(QStringLiteral("Symblic variable <%1> does not exist.").arg(Name));
    return symbol->Value;
}

const double *TQVKEvaluator::SymbolValuePlace(const QString &Name)
{
    const TQVKEvalSymVar *symbol = FindSymbol(Name);
    if (!symbol)
        throw Exception(QStringLiteral("Symblic variable <%1> does not exist.").arg(Name));
    return &symbol->Value;
}

void TQVKEvaluator::RandomizeSymbols()
{
    // A check knows a handful of letters: their draws are taken together.
    constexpr size_t Batch = 8;
    double draws[Batch];
    for (size_t first = 0; first < Symbols.size(); first += Batch) {
        const size_t count = std::min(Batch, Symbols.size() - first);
        EvaluatorRandoms(draws, int(count));
        for (size_t k = 0; k < count; ++k) {
            const double r = 2.0 * draws[k];
            Symbols[first + k]->Value = r >= 1.0 ? r : r - 2.0;
        }
    }
}

// ---------------------------------------------------------------------------
// Parsing

std::unique_ptr<TQVKExpr> TQVKEvaluator::ParseText(const QString &Text, bool IsResponse)
{
    try {
        TQVKExprParserX parser;
        parser.Problem = Problem;
        parser.EquationMode = Rule == arAnyForm || Rule == arSimilarForm;
        if (IsResponse)
            parser.OnSymbolicVariable = [this](TQVKExprSymbolicVar *, const QString &Name) { RequireSymbol(Name); };
        else
            parser.OnSymbolicVariable = [this](TQVKExprSymbolicVar *, const QString &Name) { RegisterSymbol(Name); };
        parser.OnSymbolicValue = [this](const TQVKExprSymbolicVar *, const QString &Name, TQVKValue &Result) {
            Result = TQVKValue::FromReal(GetSymbolValue(Name));
        };
        parser.SymbolTable = this;
        parser.OnError = [](TQVKExprParser *, const TQVKParseError &Error) {
            throw Exception(QStringLiteral("%1 near column %2")
                                .arg(TQVKExprParser::ErrorMessage(Error.Number, Error.Data))
                                .arg(Error.Col - 1));
        };
        QString prepared = Text;
        TQVKExprParser::MarkClosingBars(prepared);
        parser.Load(prepared);
        parser.Execute();
        if (!parser.Root)
            throw Exception(TQVKExprParser::ErrorMessage(146));
        return std::move(parser.Root);
    } catch (const Exception &e) {
        throw Exception(QStringLiteral("Error parsing expression: %1\r\n%2").arg(Text, e.Message));
    } catch (const std::exception &e) {
        throw Exception(QStringLiteral("Error parsing expression: %1\r\n%2").arg(Text, QString::fromUtf8(e.what())));
    }
}

// ---------------------------------------------------------------------------
// The check

int TQVKEvaluator::Check()
{
    MatchedIndex = -1;
    // Value generation and answer checks never compare infinities or NaNs
    // produced on the way: a division by zero or an overflow fails the trial.
    TStrictArithmetic strict(true);
    try {
        if (AllSolutions && Solutions.size() >= 2)
            return CheckAllSolutions();
        int result = erCorrect;
        for (int i = 0; i < Solutions.size(); ++i) {
            result = CheckSolution(i);
            if (result == erCorrect) {
                MatchedIndex = i;
                break;
            }
        }
        return result;
    } catch (...) {
        // The steps catch their own failures; this only keeps the promise
        // that a check never raises (an allocation failure, say).
        Message.clear();
        return erIncorrect;
    }
}

int TQVKEvaluator::CheckSolution(int Index)
{
    Message.clear();
    ClearSymbols();
    std::unique_ptr<TQVKExpr> C, A;
    try {
        C = ParseText(Solutions.value(Index), false);
        A = ParseText(Response, true);
    } catch (const Exception &e) {
        if (C && IsOrderedPairNode(C.get()) && !A) {
            Message = LoadQVKString(sqvkFormOrderedPair);
            return erIncorrectMsg;
        }
        Message = e.Message;
        return erParseError;
    }
    try {
        return CheckPair(C.get(), A.get(), Formats.value(Index));
    } catch (const TQVKBadFormException &e) {
        Message = e.Message;
        return erBadForm;
    } catch (const TQVKIncorrectException &e) {
        Message = e.Message;
        return erIncorrectMsg;
    } catch (...) {
        Message.clear();
        return erIncorrect;
    }
}

int TQVKEvaluator::CheckAllSolutions()
{
    Message.clear();
    ClearSymbols();
    QStringList solutions = Solutions;
    QStringList formats = Formats;
    while (formats.size() < solutions.size())
        formats << QString();
    try {
        // The answer's letters are registered like a solution's: any letter
        // may stand in a list of solutions.
        const std::unique_ptr<TQVKExpr> L = ParseText(QLatin1Char('[') + Response + QLatin1Char(']'), false);
        const auto *list = QVKNodeAs<TQVKExprList>(L.get());
        if (!list || list->Items.size() != std::size_t(solutions.size()))
            return erIncorrect;
        for (const auto &item : list->Items) {
            bool matched = false;
            for (int j = 0; j < solutions.size(); ++j) {
                const std::unique_ptr<TQVKExpr> C = ParseText(solutions[j], false);
                if (CheckPair(C.get(), item.get(), formats[j]) == erCorrect) {
                    solutions.removeAt(j);
                    formats.removeAt(j);
                    matched = true;
                    break;
                }
            }
            if (!matched)
                return erIncorrect;
        }
        return erCorrect;
    } catch (const TQVKBadFormException &e) {
        Message = e.Message;
        return erBadForm;
    } catch (const TQVKIncorrectException &e) {
        Message = e.Message;
        return erIncorrectMsg;
    } catch (const Exception &e) {
        Message = e.Message;
        return erIncorrect;
    } catch (const std::exception &e) {
        Message = QString::fromUtf8(e.what());
        return erIncorrect;
    }
}

int TQVKEvaluator::CheckPair(const TQVKExpr *C, const TQVKExpr *A, const QString &Format)
{
    if (IsOrderedPairNode(C) && !IsOrderedPairNode(A))
        throw TQVKIncorrectException(LoadQVKString(sqvkFormOrderedPair));

    // "-0" is never a correct answer, not even for 0.
    try {
        if (IsNegation(A) && A->IsNumber() && A->Eval().ToReal() == 0.0)
            return erIncorrect;
    } catch (const Exception &) {
    }

    const int r = Symbols.empty() ? Compare(C, A, Format) : MonteCarlo(C, A);
    if (r != erCorrect)
        return r;

    switch (Rule) {
    case arNumeric:
        CheckNumericForm(A, Format);
        break;
    case arNumericFrac:
        if (!A->IsFraction())
            throw TQVKBadFormException(LoadQVKString(sqvkFormSimpleFraction));
        break;
    case arNumericMult:
        if (!A->IsNumericProduct() && !A->IsNumber())
            throw TQVKBadFormException(LoadQVKString(sqvkFormNumberOrProduct));
        break;
    default:
        break;
    }

    if (!OrderedPairs && A->FindOrderedPair())
        throw Exception(QStringLiteral("ordered pair not allowed."));

    if (Rule == arSimilarForm || Rule == arExact) {
        int same = 1;
        if (Rule == arSimilarForm) {
            const std::unique_ptr<TQVKExpr> c = C->Normalize();
            const std::unique_ptr<TQVKExpr> a = A->Normalize();
            same = c->IsSimilar(a.get(), false) ? 0 : 1;
            if (Problem) {
                Log(QStringLiteral("Performing Similar check"));
                Log(QStringLiteral("Corect Answer:") + c->AsText());
                Log(QStringLiteral("Response     :") + a->AsText());
            }
        } else {
            try {
                same = A->Equals(C) ? 0 : 1;
            } catch (const Exception &) {
                same = 1;
            }
        }
        if (same != 0) {
            ExplainForm(C, A);
            Message.clear();
            return erBadForm;
        }
    }
    return erCorrect;
}

// The form checks of rule numeric once the value is right.
void TQVKEvaluator::CheckNumericForm(const TQVKExpr *A, const QString &Format)
{
    if (!A->IsNumber())
        throw TQVKBadFormException(LoadQVKString(sqvkFormNumeric));
    if (A->IsMixedNumber())
        throw TQVKBadFormException(LoadQVKString(sqvkFormNoMixedNumbers));
    if (Format.isEmpty())
        return;

    const TKVNumberTemplate tmpl = ParseNumberTemplate(Format);
    const TCurrencyType currency = ProblemCurrency(Problem);
    if (tmpl.NegParens) {
        unsigned options = ttnLeadingMinus | ttnNegParens;
        if (tmpl.HasComma)
            options |= ttnCommaNumbers;
        if (tmpl.HasCurrency)
            options |= ttnDollarNumbers;
        if (ProblemSIComma(Problem))
            options |= ttnSIComma;
        if (Problem && Problem->SICommaDecimal())
            options |= ttnSIDecimalComma;
        double value = 0;
        if (!TextToNumber(A->Eval().ToText(), value, TKVEqCurrency(currency), options))
            throw TQVKBadFormException(LoadQVKString(sqvkFormNegativeParens));
    }

    if (!EnforceFormatting)
        return;
    try {
        const TQVKValue v = A->Eval();
        const double x = v.ToReal();
        if (tmpl.HasCurrency) {
            // The sign may be in the value's text ("$5") or, for a negated
            // amount, only in what the student typed.
            const QChar sign = CurrencyChar(currency);
            if (!v.ToText().contains(sign) && !Response.contains(sign) &&
                !Response.contains(QLatin1String("@CURR{"), Qt::CaseInsensitive))
                throw TQVKBadFormException(LoadQVKString(sqvkFormCurrencySymbol));
        }
        if (std::fabs(RoundByFormat(Problem, Format, x) - x) > 1e-9)
            throw TQVKIncorrectException(LoadQVKString(sqvkFormRoundedDigits));
    } catch (const TQVKBadFormException &) {
        throw;
    } catch (const TQVKIncorrectException &) {
        throw;
    } catch (...) {
        throw TQVKIncorrectException(LoadQVKString(sqvkFormRoundedDigits));
    }
}

void TQVKEvaluator::ExplainForm(const TQVKExpr *C, const TQVKExpr *A)
{
    if (C->IsMixedNumber())
        throw TQVKBadFormException(LoadQVKString(sqvkFormMixedNumber));
    if (C->IsNumber())
        throw TQVKBadFormException(LoadQVKString(sqvkFormNumeric));
    if (C->IsReducedFraction())
        throw TQVKBadFormException(LoadQVKString(sqvkFormReducedFraction));
    if (C->IsFraction() && !A->IsFraction())
        throw TQVKBadFormException(LoadQVKString(sqvkFormWholeFraction));
    if (C->IsSimpleQuotient() && !A->IsSimpleQuotient())
        throw TQVKBadFormException(LoadQVKString(sqvkFormSimpleQuotient));
    if (C->IsNumericProduct() && !A->IsNumericProduct())
        throw TQVKBadFormException(LoadQVKString(sqvkFormProduct));
}

int TQVKEvaluator::Compare(const TQVKExpr *C, const TQVKExpr *A, const QString &Format)
{
    TQVKValue VA, VC;
    try {
        const TQVKArrayBudget budget; // both texts of one trial together
        A->Evaluate(VA);
        C->Evaluate(VC);
    } catch (const std::exception &e) {
        const auto *ex = dynamic_cast<const Exception *>(&e);
        throw TQVKTryAgainException(ex ? ex->Message : QString::fromUtf8(e.what()));
    }

    try {
        // The solution's value as shown is no longer the one its tree
        // computes, so rounding in the trees cannot be weighed against it.
        const bool roundedByFormat = Rule == arNumeric && !Format.trimmed().isEmpty();
        if (roundedByFormat)
            VC = TQVKValue::FromReal(RoundByFormat(Problem, Format, VC.ToReal()));

        // A tolerance within 1e-12 of zero is none: the value comparison
        // below, with its own relative tolerance, decides instead.
        const bool toleranceRule = Rule >= arReducedNum && Rule <= arNoDecimalEquiv;
        bool equal = false;
        if (toleranceRule && std::fabs(Tolerance) > 1e-12) {
            if (!VA.IsNumber() || !VC.IsNumber() ||
                !(std::fabs(VA.ToReal() - VC.ToReal()) <= Tolerance + 1e-10))
                return erIncorrect;
            equal = true;
        }

        // Infinities of the same sign match as they are, before any scaling.
        if (!equal && IsInfiniteNumber(VA) && IsInfiniteNumber(VC) &&
            std::signbit(VA.ToReal()) == std::signbit(VC.ToReal()))
            equal = true;

        if (!equal) {
            if (MonteCarloActive) {
                for (;;) {
                    // Always multiplied, also by 1: the product is a plain
                    // real, so a typed number compares with the tolerance of
                    // computed values, not the tighter one of typed numbers.
                    const TQVKValue scaled = ValueBinaryOp(boMultiply, VA, TQVKValue::FromReal(Scale));
                    if (ValuesMatch(scaled, VC)) {
                        equal = true;
                        break;
                    }
                    // Judged before an equation's sides are swapped, so that a
                    // trial lost to rounding decides nothing about them.
                    const TRoundingVerdict verdict =
                        roundedByFormat ? rvDecided : JudgeRounding(C, A, Scale);
                    if (verdict == rvPasses) {
                        equal = true;
                        break;
                    }
                    if (verdict == rvUndecided)
                        throw TQVKTryAgainException(QStringLiteral("values too close to rounding to compare"));
                    // An equation may be written with its sides swapped: its
                    // difference then has the opposite sign. Decided once, on
                    // the first trial, and kept for the others.
                    if (TrialCount == 0 && Scale == 1.0 && C->IsEquation()) {
                        Scale = -1.0;
                        continue;
                    }
                    Log(QStringLiteral("***Failed Monte Carlo Check***"));
                    break;
                }
            } else if (ValuesMatch(VA, VC)) {
                equal = true;
            } else {
                Log(QStringLiteral("***Failed Check Expression***"));
            }
            if (!equal) {
                // The lines spell out both trees: written only where a log
                // takes them (an evaluator without a problem has none).
                if (Problem) {
                    Log(QStringLiteral("v1 Type: %1,  v2 Type: %2").arg(VariantTypeCode(VA)).arg(VariantTypeCode(VC)));
                    Log(QStringLiteral("Correct  Expr: ") + C->AsText() + QStringLiteral("  {") + LogText(VC) +
                        QLatin1Char('}'));
                    Log(QStringLiteral("Response Expr: ") + A->AsText() + QStringLiteral("  {") + LogText(VA) +
                        QLatin1Char('}'));
                }
                return erIncorrect;
            }
        }

        // Form checks, item by item for two ordered pairs.
        if (OrderedPairs && IsOrderedPairNode(C) && IsOrderedPairNode(A)) {
            const auto *c = static_cast<const TQVKExprOrderedPair *>(C);
            const auto *a = static_cast<const TQVKExprOrderedPair *>(A);
            CheckPartForm(c->First.get(), a->First.get());
            CheckPartForm(c->Second.get(), a->Second.get());
        } else {
            CheckPartForm(C, A);
        }

        if (CommaMode == cmRequired && !A->HasRequiredCommas()) {
            const QString separator = Problem ? Problem->GetThousandsSeparator() : QStringLiteral(",");
            throw TQVKBadFormException(FormatQVKString(
                sqvkFormThousands,
                {ProblemSIComma(Problem) ? QStringLiteral("spaces") : QStringLiteral("commas"), separator}));
        }
        return erCorrect;
    } catch (const TQVKBadFormException &) {
        throw;
    } catch (const TQVKTryAgainException &) {
        throw;
    } catch (const std::exception &e) {
        Log(QStringLiteral("Exception Occured while doing monte carlo"));
        const auto *ex = dynamic_cast<const Exception *>(&e);
        Log(ex ? ex->Message : QString::fromUtf8(e.what()));
        return erIncorrect;
    }
}

// The form a rule asks of one part of the answer, once its value is right.
void TQVKEvaluator::CheckPartForm(const TQVKExpr *C, const TQVKExpr *A)
{
    switch (Rule) {
    case arNoEvalFrac: {
        const TQVKExpr *c = StripNegation(C);
        const TQVKExpr *a = StripNegation(A);
        const TQVKExprBinary *cq = AsBinary(c, boDivide);
        if (!cq)
            break;
        const TQVKExprBinary *aq = AsBinary(a, boDivide);
        if (!aq)
            throw TQVKBadFormException(LoadQVKString(sqvkFormFraction));
        if (!RealsEqual(std::fabs(RealOf(cq->Left.get())), std::fabs(RealOf(aq->Left.get()))) ||
            !RealsEqual(std::fabs(RealOf(cq->Right.get())), std::fabs(RealOf(aq->Right.get()))))
            throw TQVKBadFormException(LoadQVKString(sqvkFormNoEvalFracParts));
        break;
    }
    case arNoReduceFrac: {
        const TQVKExpr *cd = C->FindDivision();
        const TQVKExpr *ad = A->FindDivision();
        if (!cd || !ad)
            break;
        const auto *cq = static_cast<const TQVKExprBinary *>(cd);
        const auto *aq = static_cast<const TQVKExprBinary *>(ad);
        if (!ValueEquals(cq->Left->Eval(), aq->Left->Eval()) || !ValueEquals(cq->Right->Eval(), aq->Right->Eval()))
            throw TQVKBadFormException(LoadQVKString(sqvkFormNoReduceFracParts));
        break;
    }
    case arNoDecimalEquiv: {
        const auto whole = [](double x) { return std::fabs(x - std::trunc(x)) <= 1e-6; };
        if (whole(RealOf(C)) && whole(RealOf(A)))
            break;
        if (!C->FindDivision() || !A->FindDivision())
            throw TQVKBadFormException(LoadQVKString(sqvkFormNoDecimalEquiv));
        break;
    }
    case arReducedNum: {
        const TQVKExpr *a = StripNegation(A);
        if (QVKNodeAs<TQVKExprLiteral>(a))
            break;
        if (const TQVKExprBinary *q = AsBinary(a, boDivide)) {
            if (q->Left->IsInteger() && q->Right->IsInteger()) {
                const double num = RealOf(q->Left.get());
                const double den = RealOf(q->Right.get());
                if (std::fabs(den) != 1.0 && FloatGcd(num, den) == 1)
                    break;
            }
        } else if (const auto *m = QVKNodeAs<TQVKExprMixedNum>(a)) {
            if (m->Whole->IsInteger() && m->Numerator->IsInteger() && m->Denominator->IsInteger()) {
                const double num = RealOf(m->Numerator.get());
                const double den = RealOf(m->Denominator.get());
                if (den != 1.0 && FloatGcd(num, den) == 1 && 0 < num && num < den)
                    break;
            }
        }
        throw TQVKBadFormException(LoadQVKString(sqvkFormReducedNum));
    }
    default:
        break;
    }
}

int TQVKEvaluator::MonteCarlo(const TQVKExpr *C, const TQVKExpr *A)
{
    struct Running
    {
        bool &Flag;
        explicit Running(bool &F) : Flag(F) { Flag = true; }
        ~Running() { Flag = false; }
    } running(MonteCarloActive);

    TrialCount = 0;
    Scale = 1.0;
    int trials = 8;
    int repeats = 0;
    while (trials > 0) {
        RandomizeSymbols();
        int r;
        try {
            r = Compare(C, A, NumericFormat);
        } catch (const TQVKTryAgainException &) {
            // Logged also for a trial lost to rounding: it counts toward the
            // same limit, and the author reading "errors exceeded limit"
            // must find every repeat that led there.
            Log(QStringLiteral("**Monte Carlo exception occurred.  Trying again."));
            if (++repeats > 20) {
                Log(QStringLiteral("**Monte Carlo errors exceeded limit"));
                return erIncorrect;
            }
            continue;
        }
        if (r != erCorrect)
            return r;
        --trials;
        ++TrialCount;
    }
    return erCorrect;
}

// ---------------------------------------------------------------------------

bool EvaluateEquivalent(IQVKProblem *Problem, const QString &Response, const QString &Answer)
{
    TQVKEvaluator evaluator(Problem);
    evaluator.Rule = arAnyForm;
    evaluator.OrderedPairs = true;
    evaluator.Response = Response;
    evaluator.AddSolution(Answer, QString());
    return evaluator.Check() == erCorrect;
}

bool EvaluateSymbolicEquation(IQVKProblem *Problem, const QString &Response, const QString &Solution, int Rule)
{
    TQVKEvaluator evaluator(Problem);
    evaluator.Rule = std::uint8_t(Rule);
    evaluator.Response = Response;
    evaluator.AddSolution(Solution, QString());
    return evaluator.Check() == erCorrect;
}
