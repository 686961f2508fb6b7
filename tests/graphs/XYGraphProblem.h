#pragma once
// A problem holding one xygraph "g", loaded from a fragment, for tests that
// also need the graph kit: the problem's headers stay in XYGraphProblem.cpp
// (their colour names and the graph kit's cannot share a unit).

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class TQVKNamedObject;
class TQVKProblem;
class TQVKXYGraph;

class XYGraphProblem
{
public:
    XYGraphProblem();
    ~XYGraphProblem();
    // A new problem of Objects and the graph <xygraph name="g" Attrs>Body;
    // values drawn. Null when the graph did not load.
    TQVKXYGraph *Load(const QString &Body, const QString &Attrs = QString(), const QString &Objects = QString());
    // The problem file's graph Name, values drawn; null when it is none.
    TQVKXYGraph *LoadFile(const QString &FileName, const QString &Name);
    // The loaded problem's object of that name, or null.
    TQVKNamedObject *Find(const QString &Name) const;
    TQVKProblem *Problem() const;
    // Called when the problem raises its graph help.
    void SetOnGraphHelp(std::function<void()> Handler);
    // The problem log, time stamps removed.
    QStringList LogLines() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};
