/*
 * Keeps the table of graph tool windows and puts two callbacks over it into TQVKProblem's popup
 * hooks: one makes a window by kind, the other hands it a graph and its control.
 */
#include "graphs/GraphTools.h"

#include "graphs/QVKXYGraph.h"
#include "graphkit/QVKXYGraphControl.h"
#include "problem/QVKProblem.h"

#include <QHash>
#include <QWidget>

namespace {

QHash<QString, TGraphToolKind> &Tools()
{
    static QHash<QString, TGraphToolKind> tools;
    return tools;
}

} // namespace

void RegisterGraphTool(const QString &Kind, TGraphToolKind Tool)
{
    Tools().insert(Kind, std::move(Tool));
}

void InstallGraphToolHooks()
{
    TQVKProblem::PopupHooks.CreateGraphTool = [](const QString &Kind) -> QObject * {
        auto it = Tools().constFind(Kind);
        if (it == Tools().constEnd() || !it->Create)
            return nullptr;
        return it->Create();
    };
    TQVKProblem::PopupHooks.SetGraph = [](QObject *Window, TQVKNamedObject *Graph, QObject *GraphControl) {
        auto *widget = qobject_cast<QWidget *>(Window);
        // The window's object name is the key to its row, so it must equal the registered kind; a
        // null window or an unknown name is left alone.
        auto it = Tools().constFind(Window ? Window->objectName() : QString());
        if (!widget || it == Tools().constEnd() || !it->SetGraph)
            return;
        it->SetGraph(widget, dynamic_cast<TQVKXYGraph *>(Graph), TQVKXYGraph::ControlOf(GraphControl));
    };
}
