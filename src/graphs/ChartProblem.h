#pragma once
// What a chart control takes from its problem while it is filled: the
// chart font, number settings, reference expansion and the problem log.

#include "utils/TColor.h"

#include <QChar>
#include <QString>

class IQVKProblem;
class IQVKProblemHost;
struct TKVEqFont;

struct TChartProblemInfo
{
    QString FontName = QStringLiteral("Arial"); // of the style sheet's first text style
    int FontSize = 10;
    bool Bold = false;
    bool Italic = false;
    bool SIComma = false;
    QChar SICommaChar = QLatin1Char(' ');
    bool SICommaDecimal = false;
    int CurrencyType = 0;
};

// The defaults above when there is no problem.
TChartProblemInfo ChartProblemInfo(IQVKProblemHost *Problem);
// References in Text expanded (Flags as the problem's expansion takes
// them); Text as it is without a problem.
QString ChartExpand(IQVKProblemHost *Problem, const QString &Text, int Flags = 0);
// The problem as expressions see it; null without one.
IQVKProblem *ChartExprProblem(IQVKProblemHost *Problem);
// A line in the problem's log; nothing without a problem.
void ChartLog(IQVKProblemHost *Problem, const QString &Message);
// A plain font of the graphs' labels and titles in Color (a palette or
// system colour, black by default).
TKVEqFont MakeFont(const QString &Name, int Size, TColor Color = 0);
