#pragma once
// A problem holding one chart "c", loaded from a fragment, for the chart
// tests: the problem's headers stay in ChartTestProblem.cpp (their colour
// names and the graph kit's cannot share a unit).

#include <QString>
#include <QStringList>

#include <memory>

class TQVKNamedObject;
class TQVKProblem;

class ChartTestProblem
{
public:
    ChartTestProblem();
    ~ChartTestProblem();
    // A new problem of Objects and the chart Chart (its element, named
    // "c"); values drawn. Null when the chart did not load.
    TQVKNamedObject *Load(const QString &Chart, const QString &Objects = QString());
    TQVKProblem *Problem() const;
    // The problem log, time stamps removed.
    QStringList LogLines() const;
    // The element the chart writes of itself, as text.
    static QString Written(TQVKNamedObject *Object);
    // Reads Xml (one chart element) into a new object of the same kind and
    // returns what that one writes.
    QString RoundTrip(TQVKNamedObject *Object);

private:
    std::unique_ptr<TQVKProblem> m_problem;
};
