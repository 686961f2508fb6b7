#pragma once
// The tool windows a graph opens from a click on its plot ("Graph
// Interactions", "Data Grapher"). The problem keeps one such window and asks
// for it by kind; each window kind installs one row here.

#include <QString>

#include <functional>

class QWidget;
class TQVKXYGraph;
class TQVKXYGraphControl;

struct TGraphToolKind
{
    // Makes the window (a top-level tool window, not yet shown).
    std::function<QWidget *()> Create;
    // Points the window at the graph and the control that was clicked.
    std::function<void(QWidget *Window, TQVKXYGraph *Graph, TQVKXYGraphControl *Control)> SetGraph;
};

// Adds or replaces the window kind Kind (the window's caption, as the
// problem names it).
void RegisterGraphTool(const QString &Kind, TGraphToolKind Tool);

// Installs the problem's graph-tool hooks over the registered kinds.
void InstallGraphToolHooks();
