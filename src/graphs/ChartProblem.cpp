/*
 * Lets a chart be filled with or without a problem: the functions that take one accept null, and
 * then give back defaults, the text unchanged or null, or do nothing.
 */
#include "graphs/ChartProblem.h"

#include "graphkit/KVGraphColor.h"
#include "platform/paint/Paint.h"

#include <QColor>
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

TKVEqFont MakeFont(const QString &Name, int Size, TColor Color)
{
    TKVEqFont f;
    f.Name = Name;
    f.Size = Size;
    const TColor rgb = ColorToRGB(Color);
    // A TColor keeps red in its lowest byte and blue in its third, the reverse of QColor's
    // argument order in a hex number: 0x0000FF becomes QColor(255, 0, 0).
    f.Color = QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
    return f;
}
