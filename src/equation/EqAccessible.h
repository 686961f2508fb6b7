#pragma once
// What a screen reader meets in an equation editor: editable text (read-only
// where the editor is) whose value is the text typed into it, focused only
// while it has the keys itself (an editor that hands its keys to another
// widget, a cursor's point to its graph, is not). Installed once as a
// QAccessible factory by the first editor made.

class QAccessibleInterface;
class QObject;
class QString;

QAccessibleInterface *EqEditorAccessibleFactory(const QString &ClassName, QObject *Object);
void InstallEqEditorAccessibleFactory();
