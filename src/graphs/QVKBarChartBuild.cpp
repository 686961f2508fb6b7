// Making and filling the bar chart's control (the graph kit side).

#include "expr/QVKExpression.h"
#include "expr/QVKValue.h"
#include "graphs/ChartProblem.h"
#include "graphs/ChartWidget.h"
#include "graphs/KVBarChart.h"
#include "graphs/QVKBarChart.h"

#include <exception>

namespace {

// The value of an expression with references substituted; raises on failure.
double EvaluateText(TQVKProblem *Problem, const QString &Text)
{
    TQVKExpression e = TQVKExpression::CreateWithVariables(ChartExprProblem(Problem));
    // The text is handed over as stored. A failure in setting or evaluating it is not caught here,
    // which lets bars, labels and axis settings each treat it differently.
    e.SetText(Text);
    TQVKValue v;
    e.Evaluate(v);
    return v.ToReal();
}

QString ErrorText(std::exception_ptr Error)
{
    try {
        // Throwing again is how the exception's type is recovered from the pointer. The message is
        // read as UTF-8.
        std::rethrow_exception(Error);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
    }
    return QStringLiteral("Unknown error");
}

TKVEqFont MakeFont(const QString &Name, int Size, TColor Color = 0)
{
    TKVEqFont f;
    f.Name = Name;
    f.Size = Size;
    const TColor rgb = ColorToRGB(Color);
    // The lowest byte is red and the third is blue, the reverse of the usual RRGGBB reading:
    // 0x123456 gives red 0x56, green 0x34 and blue 0x12.
    f.Color = QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
    return f;
}

} // namespace

void TQVKBarPiece::AddToControl(TKVBarChart *Chart)
{
    TQVKProblem *problem = GetChart()->Problem;
    // The order matters: the number is known before a bar is attached to the chart, so a raising
    // expression adds nothing.
    const double value = EvaluateText(problem, Value);
    auto *bar = new TKVBar(Chart);
    bar->SetBarValue(value);
    bar->SetColor(Color);
    bar->SetOutlineColor(LineColor);
    bar->SetText(ChartExpand(problem, Text));
    bar->SetHideFromLegend(HideFromLegend);
}

void TQVKBarLabel::AddToControl(TKVBarChart *Chart)
{
    TQVKProblem *problem = GetChart()->Problem;
    // The handler covers the whole build of the label, so a failure in an expression, the text or
    // a setter stays within this label.
    try {
        const double x = EvaluateText(problem, X);
        const double y = EvaluateText(problem, Y);
        // Symbolic variables show in their equation form in a formula.
        const QString text = ChartExpand(problem, Text, Formula ? 16 : 0);
        auto *label = new TKVGraphLabel(Chart);
        label->SetText(text);
        label->SetFont(MakeFont(QStringLiteral("Times New Roman"), 10, LabelColor));
        label->SetLocationX(x);
        label->SetLocationY(y);
        // The same two numbers mean different things by unit: a position within the graph for
        // GraphPercent, or a point on the plot's axes for PlotCoords.
        label->SetLocationUnits(GraphUnits ? TKVGraphLocationUnits::GraphPercent : TKVGraphLocationUnits::PlotCoords);
        label->SetHAlignment(TAlignment(HAlign));
        label->SetVAlignment(TKVVAlignment(VAlign));
        label->SetSymbol(TKVGRShape(Symbol));
        label->SetFillSymbol(FillSymbol);
        label->SetSymbolColor(SymbolColor);
        label->SetSymbolBackground(SymbolBackground);
        label->SetSymbolSize(SymbolSize);
        label->SetFormula(Formula);
        label->SetInterpretFunctions(InterpretFunctions);
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        ChartLog(problem, QStringLiteral("Error creating graph label <%1> for graph %2.").arg(Text, GetChart()->Name()));
        ChartLog(problem, ErrorText(error));
    }
}

QObject *TQVKBarChart::CreateControl(QObject *, const QString &, const QString &)
{
    auto *chart = new TKVBarChart();
    const TChartProblemInfo info = ChartProblemInfo(Problem);
    chart->SIComma = info.SIComma;
    chart->SICommaChar = info.SICommaChar;
    chart->SICommaDecimal = info.SICommaDecimal;
    chart->CurrencyType = info.CurrencyType;
    chart->SetColor(clWhite);
    // A token size to start from; ConfigureControl ends by applying the automatic size.
    chart->Resize(1, 1);
    return MakeChartWidget(chart, info);
}

void TQVKBarChart::UpdateControl(QObject *, QObject *Control, int &)
{
    // The cast result decides whether anything happens, and an exception from a bar value passes
    // through to the caller.
    if (auto *chart = ChartOf<TKVBarChart>(Control))
        ConfigureControl(chart);
}

double TQVKBarChart::AxisValue(const QString &Setting, const QString &Text)
{
    try {
        return EvaluateText(Problem, Text);
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        ChartLog(Problem, QStringLiteral("Error in object %1 setting %2").arg(Name(), Setting));
        ChartLog(Problem, ErrorText(error));
    }
    // Reached only after a failure has been logged. A failed maximum thus becomes 0, not the
    // default of 100.
    return 0;
}

void TQVKBarChart::ConfigureControl(TKVBarChart *Chart)
{
    // One size adjustment at the end rather than one per change.
    Chart->SetAutoSize(false);
    // Whatever an earlier update added goes first, as the steps below add every visible part
    // again.
    Chart->Clear();
    const TKVEqFont titleFont = MakeFont(ChartProblemInfo(Problem).FontName, 10);
    Chart->SetTitleFont(titleFont);
    Chart->SetShowGrid(Grid);
    Chart->SetZeroBar(ZeroBar);
    Chart->Legend().SetVisible(Legend);
    Chart->SetGridColor(0xC0C0C0);
    Chart->SetTitle(ChartExpand(Problem, Title));
    Chart->SetBarSize(BarWidth);
    Chart->SetBarGap(BarGap * 0.01);
    // With a height of 400 and a width of 20, the aspect is 4, which stands for a height of 80.
    Chart->SetBarAspect(BarHeight * 0.01);

    // The value axis is configured before the orientation is set: a change
    // of orientation swaps the axes, and the value axis goes with it.
    TKVGraphAxis *axis = Chart->GetAxis();
    axis->SetLabelFont(MakeFont(QStringLiteral("Arial"), 8));
    Chart->AxisX()->SetShowMaxArrow(false);
    Chart->AxisY()->SetShowMaxArrow(false);
    // Reuses the font name the problem supplies for the title, one size smaller; the tick labels
    // keep their own fixed font.
    axis->SetTitleFont(MakeFont(titleFont.Name, 9));
    axis->SetMinimum(AxisValue(QStringLiteral("min"), AxisMin));
    axis->SetMaximum(AxisValue(QStringLiteral("max"), AxisMax));
    axis->SetTickSpacing(AxisValue(QStringLiteral("tickspacing"), AxisTickSpacing));
    axis->SetLabelSpacing(AxisLabelSpacing);
    axis->SetTitle(ChartExpand(Problem, AxisTitle));
    axis->SetAltTitlePos(AxisTitleVertical);
    axis->SetOrigin(aoMinimum);

    Chart->SetTitlePosition(tpTop);
    Chart->SetOrientation(Horizontal ? barHorizontal : barVertical);
    try {
        // Hidden bars are skipped before evaluation, so a bad expression in a hidden bar does not
        // stop the chart.
        for (const auto &b : Bars)
            if (b->Visible)
                b->AddToControl(Chart);
    } catch (...) {
        // The failure is the caller's to show; the chart keeps sizing itself.
        Chart->SetAutoSize(true);
        // Leaves before the labels, letters and axes are handled; the caller gets the same
        // exception that the bar raised.
        throw;
    }
    // Labels need no handler here because each catches its own failures.
    for (const auto &l : Labels)
        if (l->Visible)
            l->AddToControl(Chart);
    Chart->SetUseLetters(UseLetters);
    Chart->ConfigureAxes();
    // Must precede the next call, since sizing was off during the whole fill.
    Chart->SetAutoSize(true);
    Chart->ApplyAutoSize();
}
