/*
 * Builds a problem's table of named models and evaluates a model by its name. The manager's
 * constructor turns the formula rows into models, test-parses them and reports those that fail,
 * then adds the models computed by code. A call goes from the manager's name lookup to the model's
 * Evaluate. A formula model parses its text on first use, pushes the call's arguments on a stack
 * and evaluates the tree, which gets its parameter values back from the top of that stack. The
 * arguments must therefore be pushed before the tree runs and popped however it ends.
 */
#include "expr/QVKModelManager.h"

#include "expr/IQVKProblem.h"
#include "expr/QVKExprParser.h"
#include "expr/QVKExprParserScanner.h"
#include "expr/QVKExprVariable.h"
#include "expr/QVKExpression.h"
#include "expr/QVKModels.h"

namespace {

struct TFormulaModel
{
    const char *Name;
    // The order is the calling convention: arguments are bound by position, so moving a name here
    // changes what existing calls mean.
    const char *Params;
    // A parameter is written with a leading "~"; TaxDemand and TaxSupply also use the one-letter T
    // bare.
    const char *Formula;
};

// The formula models, in registration order. The first parameter of each is
// the curve's free coordinate (a number or an array of coordinates); the
// "*0.0" terms make the three constant curves follow its shape.
const TFormulaModel FormulaModels[] = {
    {"Demand", "DS0,A0,A1,A2,A3,A4,A5,A6,A7,A8,B0,B1,B2",
     "(~A0+~A1+~A2+~A3+~A4-~A5-~A6-~A7-~A8)/(~B0+~B1-~B2)-(1/(~B0+~B1-~B2))*~DS0"},
    {"Supply", "DS0,C0,C1,C2,C3,C4,C5,C6,C7,C8,D0,D1,D2",
     "-(~C0+~C1+~C2+~C3+~C4-~C5-~C6-~C7-~C8)/(~D0+~D1-~D2)+(1/(~D0+~D1-~D2))*~DS0"},
    {"CeilingPF", "DS0,PC", "~DS0*0.0+~PC"},
    {"FloorPC", "DS0,PF", "~DS0*0.0+~PF"},
    {"Quota", "DSY0,Quota", "~DSY0*0.0+~Quota"},
    {"CeilingDemand", "DS0,A0,A1,A2,B", "(~A0+~A1-~A2)-~B*~DS0"},
    {"CeilingSupply", "DS0,C0,C1,C2,D", "(~C0+~C1+~C2)+~D*~DS0"},
    {"FloorDemand", "DS0,A0,A1,A2,B", "(~A0+~A1-~A2)-~B*~DS0"},
    {"FloorSupply", "DS0,C0,C1,C2,D", "(~C0+~C1+~C2)+~D*~DS0"},
    {"TaxDemand", "DS0,A0,A1,A2,B,T", "(~A0+~A1-~A2-T)-~B*~DS0"},
    {"TaxSupply", "DS0,C0,C1,C2,D,T", "(~C0+~C1-~C2+T)+~D*~DS0"},
    {"BudgetConstraint", "DS0,Income,PX,PY", "~Income/~PY-~PX/~PY*~DS0"},
    {"DemandPC", "YCoordsD,A0,A1,A2,A3,A4,B0,B1,B2", "(~A0+~A1+~A2-~A3-~A4)-(~B0+~B1-~B2)*~YCoordsD"},
    {"SupplyPC", "YCoordsS,G0,G1,G2,G3,E,F,Production",
     "(-~F+(~F*~F-4*(~G0-~G1+~G2-~YCoordsS)*~E)^0.5)*~G3/(2*~E)+~Production"},
    {"CostsPC", "XCoordsCosts,G0,G1,G2,E,F", "(~G0+~G1-~G2)+~F*~XCoordsCosts+~E*(~XCoordsCosts)^2"},
    {"MonopolyDemand", "XCoordsMonop,A0,A1,A2,A3,A4,B", "(~A0+~A1+~A2+~A3+~A4)-~B*~XCoordsMonop"},
    {"MonopolyMarginalCost", "XCoordsMonop,C0,C1,C2,C3,C4,D", "(~C0+~C1+~C2-~C3-~C4)+~D*~XCoordsMonop"},
    {"MonopolyMarginalRevenue", "XCoordsMonop,A0,A1,A2,A3,A4,B", "(~A0+~A1+~A2+~A3+~A4)-2*~B*~XCoordsMonop"},
    {"Expenditure", "XCoords,I,AC,G,EX,AT,MPC,MTR,MPM",
     "~I+~AC+~G+~EX-~MPC*~AT+(~MPC*(1-~MTR)-~MPM)*~XCoords"},
    {"QuotaDemand", "DSY0,A0,A1,A2,B", "(~A0+~A1-~A2)/~B-~DSY0/~B"},
};

// The parser every parse uses (the X scanner), with the column of the token
// it stopped at in reach: a failure that is no syntax error (a rejected
// parameter name) is reported at that column.
class TModelFormulaParser : public TQVKExprParser
{
public:
    // The scanner is created first and passed on as a raw pointer, so that both the base, which
    // takes ownership, and m_Scanner can receive it.
    TModelFormulaParser() : TModelFormulaParser(new TQVKExprParserScannerX) {}
    int CurrentColumn() const { return m_Scanner->Token().Col; }

private:
    // The base owns the scanner from the moment its argument is built.
    explicit TModelFormulaParser(TQVKExprParserScannerX *Scanner)
        : TQVKExprParser(std::unique_ptr<TQVKExprParserScanner>(Scanner)), m_Scanner(Scanner)
    {
    }
    const TQVKExprParserScanner *m_Scanner; // owned by the base
};

// Position of a parameter, which is also the position of its argument, or -1. Letter case is
// ignored, so two parameters of one model must differ in more than case; otherwise the first would
// answer for both.
int ParamIndex(const QStringList &Params, const QString &Name)
{
    for (int i = 0; i < Params.size(); ++i)
        if (Params[i].compare(Name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// Adding and finding must both build their keys here, or a registered name would not be found
// again.
QString NameKey(const QString &Name)
{
    return Name.toUpper();
}

} // namespace

// ---------------------------------------------------------------------------
// TQVKModelDef

void TQVKModelDef::GetSignature(QString &Text) const
{
    Text = QLatin1Char('$') + Name;
}

// ---------------------------------------------------------------------------
// TQVKModelDefExpr

TQVKModelDefExpr::TQVKModelDefExpr(const QString &AName, const QString &AParams, const QString &AFormula)
    : TQVKModelDef(AName, 0), Formula(AFormula), Params(AParams.split(QLatin1Char(','), Qt::SkipEmptyParts))
{
    for (QString &p : Params)
        p = p.trimmed();
    // The base was constructed with 0 because the count is known only after the split: "DS0,PC"
    // gives 2.
    ArgCount = static_cast<int>(Params.size());
}

TQVKModelDefExpr::~TQVKModelDefExpr() = default;

// For CeilingPF this gives "$CeilingPF(DS0,PC)".
void TQVKModelDefExpr::GetSignature(QString &Text) const
{
    TQVKModelDef::GetSignature(Text);
    Text += QLatin1Char('(') + Params.join(QLatin1Char(',')) + QLatin1Char(')');
}

void TQVKModelDefExpr::EnsureParsed()
{
    // Either outcome of an earlier parse is final: a tree is reused, and a recorded failure
    // returns quietly, leaving Tree null.
    if (Tree || !ErrorText.isEmpty())
        return;

    // The bar marking changes the text in place, so it works on a copy and error messages can
    // quote the formula as written.
    QString text = Formula;
    TQVKExprParser::MarkClosingBars(text);
    TModelFormulaParser parser;
    parser.Load(text);

    ErrorColumn = 0;
    ErrorText.clear();
    // No problem: model formulas see nothing of the document, so a model
    // call inside a formula fails when evaluated.
    parser.Problem = nullptr;
    parser.SymbolicReferences = true;
    parser.OnError = [this](TQVKExprParser *, const TQVKParseError &Error) {
        // The field keeps the parser's column while the message shows one less: column 5 is stored
        // as 5 and reported as "near column 4".
        ErrorColumn = Error.Col;
        const QString message = TQVKExprParser::ErrorMessage(Error.Number, Error.Data);
        // One substitution pass: a second .arg() would rewrite any "%n" that
        // the formula or the message text carries.
        ErrorText = QStringLiteral("Model %1(%2): %3\r\n%4 near column %5")
                        .arg(Name, Params.join(QLatin1Char(',')), Formula, message, QString::number(Error.Col - 1));
        throw TQVKParseException(ErrorText);
    };
    // Runs while parsing, so a misspelt parameter is caught at registration instead of reading as
    // 0 during an evaluation.
    parser.OnSymbolicVariable = [this](TQVKExprSymbolicVar *, const QString &ParamName) {
        CheckParameter(ParamName);
    };
    parser.OnSymbolicValue = [this](const TQVKExprSymbolicVar *, const QString &ParamName, TQVKValue &Result) {
        GetParameterValue(ParamName, Result);
    };

    try {
        parser.Execute();
        Tree = std::move(parser.Root);
    } catch (const Exception &e) {
        // A syntax error has already written its full text in OnError. The text is still empty for
        // other failures, such as a rejected parameter, and only those get the scanner's column
        // appended here.
        if (ErrorText.isEmpty())
            ErrorText = e.Message + QStringLiteral(" near column %1").arg(parser.CurrentColumn() - 1);
        throw;
    }
    // A run whose error handler returned would leave no tree and no text;
    // ours always raises, but a formula must never evaluate silently as 0
    // without a reason on record.
    if (!Tree && ErrorText.isEmpty())
        ErrorText = QStringLiteral("Model %1: formula did not parse").arg(Name);
}

void TQVKModelDefExpr::Validate()
{
    // Without this a tree kept from before would make EnsureParsed return at once and nothing
    // would be checked.
    Tree.reset();
    try {
        EnsureParsed();
    } catch (const Exception &) {
        // The reason is in ErrorText.
    }
    // Only the verdict in ErrorText is kept; a sound formula is parsed again at its first
    // evaluation.
    Tree.reset();
}

void TQVKModelDefExpr::CheckParameter(const QString &ParamName) const
{
    if (ParamIndex(Params, ParamName) < 0)
        throw Exception(QStringLiteral("Parameter %1 does not exist in model %2").arg(ParamName, Name));
}

void TQVKModelDefExpr::GetParameterValue(const QString &ParamName, TQVKValue &Result) const
{
    // Only the innermost call is consulted. With parameters DS0,PC and a single argument, PC has
    // index 1 but the high bound is 0, so it reads as 0.
    if (!ArgStack.empty()) {
        const TQVKValue &args = ArgStack.back().Args;
        const int i = ParamIndex(Params, ParamName);
        if (i >= 0 && i <= args.HighBound()) {
            Result = args.Item(i);
            return;
        }
    }
    Result = TQVKValue::FromInteger(0);
}

void TQVKModelDefExpr::Evaluate(const TQVKValue &Args, TQVKValue &Result)
{
    // Parsing comes before the push, so a parse failure leaves the stack as it was.
    EnsureParsed();
    ArgStack.push_back(TVarArgHolder{Args});
    // The holder goes also when the formula raises.
    struct Pop
    {
        std::vector<TVarArgHolder> &Stack;
        ~Pop() { Stack.pop_back(); }
    } pop{ArgStack};
    if (Tree)
        Tree->Evaluate(Result);
    else
        Result = TQVKValue::FromInteger(0);
}

// ---------------------------------------------------------------------------
// TQVKModelManager

TQVKModelManager::TQVKModelManager(IQVKProblem *AProblem, TModelErrorEvent ShowError) : Problem(AProblem)
{
    // Problem is already set by the initializer list, which matters because registration logs
    // through it.
    RegisterModels(ShowError);
}

TQVKModelManager::~TQVKModelManager() = default;

void TQVKModelManager::AddModel(std::unique_ptr<TQVKModelDef> Model)
{
    const QString key = NameKey(Model->Name);
    // The pointer is taken before ownership moves into Models. It stays valid when the vector
    // grows, since only the owning pointers are moved, not the models.
    if (!Names.contains(key))
        Names.insert(key, Model.get());
    Models.push_back(std::move(Model));
}

TQVKModelDef *TQVKModelManager::FindModel(const QString &AName) const
{
    QString name = AName;
    if (name.startsWith(QLatin1Char('$')))
        name.remove(0, 1);
    // Tested after the "$" is dropped, so a lone "$" raises too.
    if (name.isEmpty())
        throw Exception(QStringLiteral("Model name is empty"));
    return Names.value(NameKey(name), nullptr);
}

int TQVKModelManager::GetModelArgCount(const QString &AName) const
{
    const TQVKModelDef *model = FindModel(AName);
    // An unknown name gives 0 here, whereas EvaluateModel raises for it; an empty name raises in
    // both.
    return model ? model->ArgCount : 0;
}

void TQVKModelManager::EvaluateModel(const QString &AName, const TQVKValue &Args, TQVKValue &Result) const
{
    TQVKModelDef *model = FindModel(AName);
    if (!model)
        throw Exception(QStringLiteral("Model %1 does not exist.").arg(AName));
    model->Evaluate(Args, Result);
}

void TQVKModelManager::RegisterModels(const TModelErrorEvent &ShowError)
{
    std::vector<TQVKModelDefExpr *> formulas;
    for (const TFormulaModel &f : FormulaModels) {
        auto model = std::make_unique<TQVKModelDefExpr>(QString::fromLatin1(f.Name), QString::fromLatin1(f.Params),
                                                        QString::fromLatin1(f.Formula));
        formulas.push_back(model.get());
        AddModel(std::move(model));
    }

    // Models already owns these objects; the raw pointers only single out the ones with a formula
    // to check. A failure is reported and the loop goes on, so one bad formula does not stop the
    // rest from being registered.
    for (TQVKModelDefExpr *model : formulas) {
        model->Validate();
        if (model->ErrorText.isEmpty())
            continue;
        const QString message = QStringLiteral("Error model definition %1 - %2").arg(model->Name, model->ErrorText);
        // Both receivers are optional, and with neither present the reason remains in the model's
        // ErrorText.
        if (ShowError)
            ShowError(message);
        if (Problem)
            Problem->LogMessage(message);
    }

    AddModel(std::make_unique<TQVKModelAccumulate>());
    AddModel(std::make_unique<TQVKModelMarginalRevenuePC>());
    // The same class is registered again below as EquilibriumSD: one crossing search under two
    // names, each with its own object and signature.
    AddModel(std::make_unique<TQVKModelMarketEquilibriumPC>(QStringLiteral("MarketEquilibriumPC")));
    AddModel(std::make_unique<TQVKModelFirmEquilibriumPC>());
    AddModel(std::make_unique<TQVKModelMarketEquilibriumPC>(QStringLiteral("EquilibriumSD")));
    AddModel(std::make_unique<TQVKModelPV>());
    AddModel(std::make_unique<TQVKModelIRR_annuity>());
    AddModel(std::make_unique<TQVKModelIRR_variableCF>());
    AddModel(std::make_unique<TQVKModelIRR_perpetuity>());
    AddModel(std::make_unique<TQVKModelMonth519>());
    AddModel(std::make_unique<TQVKModelMean>());
    AddModel(std::make_unique<TQVKModelNormCurve>());
    AddModel(std::make_unique<TQVKModelOrderA>());
    AddModel(std::make_unique<TQVKModelOrderD>());
    AddModel(std::make_unique<TQVKModelMedian>());
    AddModel(std::make_unique<TQVKModelList>());
    AddModel(std::make_unique<TQVKModelFrequency>());
    AddModel(std::make_unique<TQVKModelStdDev>());
    AddModel(std::make_unique<TQVKModelMode>());
    AddModel(std::make_unique<TQVKModelSum>());
    AddModel(std::make_unique<TQVKModelProduct>());
    AddModel(std::make_unique<TQVKModelCovariance>());
    AddModel(std::make_unique<TQVKModelCorrelation>());
    AddModel(std::make_unique<TQVKModelNormDist>());
}
