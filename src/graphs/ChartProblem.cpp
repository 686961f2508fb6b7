#include "graphs/ChartProblem.h"

#include "platform/paint/Paint.h"
#include "problem/IQVKProblemHost.h"

TChartProblemInfo ChartProblemInfo(IQVKProblemHost *Problem)
{
    TChartProblemInfo info;
    if (!Problem)
        return info;
    const TKVEqFont f = Problem->FirstStyleFont();
    info.FontName = f.Name;
    info.FontSize = f.Size;
    info.Bold = f.Bold;
    info.Italic = f.Italic;
    info.SIComma = Problem->SICommaFormatting();
    info.SICommaChar = Problem->GetSICommaChar();
    info.SICommaDecimal = Problem->SICommaDecimal();
    info.CurrencyType = int(Problem->CurrencyType());
    return info;
}

QString ChartExpand(IQVKProblemHost *Problem, const QString &Text, int Flags)
{
    return Problem ? Problem->ExpandVariablesEx(Text, Flags) : Text;
}

IQVKProblem *ChartExprProblem(IQVKProblemHost *Problem) { return Problem; }

void ChartLog(IQVKProblemHost *Problem, const QString &Message)
{
    if (Problem)
        Problem->LogMessage(Message, false);
}
