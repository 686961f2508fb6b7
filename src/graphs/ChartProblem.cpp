#include "graphs/ChartProblem.h"

#include "problem/QVKProblem.h"

TChartProblemInfo ChartProblemInfo(TQVKProblem *Problem)
{
    TChartProblemInfo info;
    if (!Problem)
        return info;
    const TKVEqFont f = Problem->StyleSheet.FirstStyleFont();
    info.FontName = f.Name;
    info.FontSize = f.Size;
    info.Bold = f.Bold;
    info.Italic = f.Italic;
    info.SIComma = Problem->SICommaFormatting();
    info.SICommaChar = Problem->SICommaChar;
    info.SICommaDecimal = Problem->SICommaDecimal();
    info.CurrencyType = int(Problem->CurrencyType());
    return info;
}

QString ChartExpand(TQVKProblem *Problem, const QString &Text, int Flags)
{
    return Problem ? Problem->ExpandVariablesEx(Text, Flags) : Text;
}

IQVKProblem *ChartExprProblem(TQVKProblem *Problem) { return Problem; }

void ChartLog(TQVKProblem *Problem, const QString &Message)
{
    if (Problem)
        Problem->LogMessage(Message, false);
}
