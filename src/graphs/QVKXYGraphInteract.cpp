// The xygraph's services for exploring it: the variable values remembered
// while the student changes parameters (so Reset Graph can put them back),
// the texts that name what changed, plot references and the linked graphs,
// and the ends of a straight line on the graph's axes.

#include "graphs/QVKXYGraph.h"

#include "expr/IQVKProblem.h"
#include "expr/QVKValue.h"
#include "problem/IQVKProblemHost.h"
#include "problem/QVKVariable.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Equal as the single-precision numbers the track bars deal in, within a
// relative 0.0001: a round trip through a slider position must not count
// as a change.
bool SameSingle(double A, double B)
{
    const float a = float(A);
    const float b = float(B);
    // Catches equal infinities too, whose difference is NaN and would fail the test below.
    if (a == b)
        return true;
    const float scale = std::max(std::fabs(a), std::fabs(b));
    // The allowance grows with the larger magnitude: 1000 and 1000.05 differ by 0.05, within 0.1,
    // and count as the same. Zero has no such margin: 0 against 0.001 allows only 0.0000001, so
    // they differ.
    return std::fabs(a - b) <= scale * 1e-4f;
}

bool IsBlankValue(const TQVKValue &V) { return V.IsEmpty() || V.IsNull() || (V.IsString() && V.AsString().isEmpty()); }

// A word's index here is stored as the LinkMode, so the order must follow the plm constants.
const char *const LinkModeWords[] = {"XX", "YY", "XY", "YX"};

} // namespace

void TQVKXYGraph::BeginInteraction()
{
    Interacting = true;
    for (TQVKXYPlot *p : Plots)
        p->KeepStartPoints();
}

void TQVKXYGraph::EndInteraction() { Interacting = false; }

// The first value remembered for a name wins, ignoring case; later calls change nothing, so the
// value from before the first change survives until RestoreVarValues empties the list. Without a
// problem host the entry is kept with an empty value.
void TQVKXYGraph::RememberVarValue(const QString &Name)
{
    for (const TQVKXYGraphVarValue &v : m_varValues)
        if (v.Name.compare(Name, Qt::CaseInsensitive) == 0)
            return;
    TQVKXYGraphVarValue entry;
    entry.Name = Name;
    if (IQVKProblemHost *p = ProblemHost())
        p->GetObjectValue(Name, false, entry.Value);
    m_varValues.push_back(std::move(entry));
}

void TQVKXYGraph::GetVarValue(const QString &Name, TQVKValue &Value) const
{
    for (const TQVKXYGraphVarValue &v : m_varValues)
        if (v.Name.compare(Name, Qt::CaseInsensitive) == 0) {
            Value = v.Value;
            return;
        }
    // A name never remembered gives an empty value, which BuildChangeTexts skips as blank.
    Value = TQVKValue();
}

void TQVKXYGraph::RestoreVarValues()
{
    if (m_varValues.empty())
        return;
    IQVKProblemHost *p = ProblemHost();
    // A name that no longer finds a variable is passed over, and the others are still restored.
    for (const TQVKXYGraphVarValue &v : m_varValues)
        if (auto *var = p ? dynamic_cast<TQVKVariable *>(p->FindObject(v.Name)) : nullptr)
            var->SetValue(v.Value);
    if (p)
        p->ResetArrays();
    ResetValue();
    // Emptied last, so that the next RememberVarValue records a fresh starting value.
    m_varValues.clear();
}

void TQVKXYGraph::BuildChangeTexts()
{
    const QString lineBreak = QStringLiteral("\r\n");
    for (TQVKXYPlot *plot : Plots) {
        TQVKXYInteraction *in = plot->Interaction.get();
        if (!in)
            continue;
        // Each change describes itself from the remembered values afresh.
        in->NewValuesText.clear();
        in->OldValuesText.clear();
        for (const auto &param : in->Params) {
            TQVKVariable *var = param->Variable();
            if (!var)
                continue;
            TQVKValue current, remembered;
            GetVarValue(param->VarName, remembered);
            if (IsBlankValue(remembered) || var->Comments.isEmpty())
                continue;
            double now = 0, before = 0;
            try {
                var->GetValue(current);
                now = current.ToReal();
                before = remembered.ToReal();
            } catch (const std::exception &) {
                continue; // a value that is no number has nothing to show
            }
            // Remembered 2 and current 2.0001 count as unchanged and add no line to either text.
            if (SameSingle(now, before))
                continue;
            // A hint is plain text: numbers in the label without markup.
            const QString label = Expand(var->Comments, evfPlainNumber);
            const QString format = var->GetFormat();
            const auto append = [&](QString &Text, double Value) {
                if (!Text.isEmpty())
                    Text += lineBreak;
                Text += label + QStringLiteral(" = ") + FormatNumber(format, Value).trimmed();
            };
            // Both texts grow together, so line n of the new values and line n of the old ones
            // name the same variable.
            append(in->NewValuesText, now);
            append(in->OldValuesText, before);
        }
    }
}

// Splits "graph:plot.word", where graph and word are optional: "G2: Demand.yx" gives graph "G2",
// plot "Demand" and mode 3. On a false return the names and mode stay filled in, and Graph may be
// set too.
bool TQVKXYGraph::ParsePlotReference(const QString &Text, TQVKPlotLinkInfo &Ref) const
{
    Ref.Graph = nullptr;
    Ref.Plot = nullptr;
    Ref.LinkMode = plmXX;
    Ref.GraphName.clear();
    Ref.PlotName.clear();

    QString rest = Text.trimmed();
    const int colon = rest.indexOf(QLatin1Char(':'));
    if (colon >= 0) {
        Ref.GraphName = rest.left(colon).trimmed();
        rest = rest.mid(colon + 1);
    }
    QString word;
    const int dot = rest.indexOf(QLatin1Char('.'));
    if (dot >= 0) {
        Ref.PlotName = rest.left(dot).trimmed();
        word = rest.mid(dot + 1).trimmed();
    } else {
        Ref.PlotName = rest.trimmed();
    }
    // A missing or unknown word leaves the mode at plmXX.
    for (int i = 0; i < 4; ++i)
        if (word.compare(QLatin1String(LinkModeWords[i]), Qt::CaseInsensitive) == 0)
            Ref.LinkMode = std::uint8_t(i);

    // Tests for the colon, not for an empty name: "Demand" means this graph, while ":Demand" goes
    // to the host's lookup.
    if (colon < 0) {
        Ref.Graph = const_cast<TQVKXYGraph *>(this);
    } else if (IQVKProblemHost *p = ProblemHost()) {
        Ref.Graph = dynamic_cast<TQVKXYGraph *>(p->FindObject(Ref.GraphName));
    }
    Ref.Plot = Ref.Graph ? Ref.Graph->FindPlot(Ref.PlotName) : nullptr;
    return Ref.Plot != nullptr;
}

TQVKXYGraph *TQVKXYGraph::GetLinkedGraph(int Index) const
{
    IQVKProblemHost *p = ProblemHost();
    if (!p || Index < 0 || Index >= GraphLinks.size())
        return nullptr;
    return dynamic_cast<TQVKXYGraph *>(p->FindObject(GraphLinks.at(Index)));
}

// Solves A·x + B·y = C at both ends of one axis. The ends are not clipped to the other axis. After
// a false return P1 and P2 may be partly written.
bool TQVKXYGraph::GetLinearPlotEnds(TQVKXYPlotLinear *Plot, TKVGraphPt &P1, TKVGraphPt &P2)
{
    if (!Plot)
        return false;
    // The plot's own graph supplies the axis ranges and evaluates the expressions; this graph only
    // stands in when the plot has none.
    auto *g = dynamic_cast<TQVKXYGraph *>(Plot->GetGraph());
    if (!g)
        g = this;
    try {
        const double a = g->EvaluateDouble(Plot->A);
        const double b = g->EvaluateDouble(Plot->B);
        const double c = g->EvaluateDouble(Plot->C);
        const double eps = 1e-12;
        if (std::fabs(a) <= eps && std::fabs(b) <= eps)
            return false;
        // Steep lines run between the y limits, which keeps the divisor the larger coefficient.
        // With y from 0 to 10, 2x + y = 10 gives (5, 0) and (0, 10). The test of b comes first so
        // that a / b is never taken with b near zero.
        if (std::fabs(b) <= eps || std::fabs(a / b) >= 1) {
            P1.Y = g->EvaluateDouble(g->YAxis.Min);
            P1.X = (c - b * P1.Y) / a;
            P2.Y = g->EvaluateDouble(g->YAxis.Max);
            P2.X = (c - b * P2.Y) / a;
        } else {
            // Here b is the larger coefficient: with x from 0 to 10, x + 2y = 10 gives (0, 5) and
            // (10, 0).
            P1.X = g->EvaluateDouble(g->XAxis.Min);
            P1.Y = (c - a * P1.X) / b;
            P2.X = g->EvaluateDouble(g->XAxis.Max);
            P2.Y = (c - a * P2.X) / b;
        }
    } catch (const std::exception &) {
        return false;
    }
    return true;
}
