#pragma once
// What a screen reader meets in an equation editor: editable text (read-only
// where the editor is) whose text is the characters the equation shows, in
// the order they are drawn, with the caret and the selection in it, focused
// only while it has the keys itself (an editor that hands its keys to another
// widget, a cursor's point to its graph, is not). Installed once as a
// QAccessible factory by the first editor made.

#include <QString>

class QAccessibleInterface;
class QObject;
class TKVEqEditor;
class TKVEqEditorCore;

QAccessibleInterface *EqEditorAccessibleFactory(const QString &ClassName, QObject *Object);
void InstallEqEditorAccessibleFactory();

// The equation read as a line of text: each character as drawn (a typed
// run as typed, an operator or a symbol by its drawn character), a
// construct's boxes one after the other ("/" between a fraction's two, "^"
// before a superscript), a hosted editor's box by what it shows, else
// "box". Caret and Anchor are the offsets in Text of the core's caret and
// selection anchor.
struct TKVEqShownText
{
    QString Text;
    int Caret = 0;
    int Anchor = 0;
};
TKVEqShownText EqShownText(const TKVEqEditorCore &Core);

// Tells a listening reader what changed in Editor's shown text since Heard
// (the text inserted, removed or replaced, then the caret or the
// selection), and makes Heard what it now shows. Nothing while no reader
// listens.
void EqTellReader(TKVEqEditor *Editor, TKVEqShownText &Heard);

// A box of a formula (an editor hosted in another's equation) by its place:
// its rank among the boxes as they are drawn, and its side of the formula's
// relation sign, as in "first box, left of =". Empty for an editor that is
// no box.
QString EqBoxPlaceName(TKVEqEditor *Box);
