#pragma once
// What a figure text reads from its problem, in a unit of its own: the
// problem's headers and the graph kit's colour names cannot meet in one
// translation unit.

#include <QChar>
#include <QPointer>
#include <QString>

class QObject;
class IQVKProblemHost;

struct TTextProblemSettings
{
    bool SIComma = false;
    QChar SICommaChar = QLatin1Char(' ');
    bool SICommaDecimal = false;
    QString MathServer;
    QPointer<QObject> HostControl;
    QString MathClientSource;
};

TTextProblemSettings TextProblemSettings(IQVKProblemHost &Problem);
// The problem's ExpandVariablesEx.
QString ExpandTextWithProblem(IQVKProblemHost &Problem, const QString &Text, int Flags);
