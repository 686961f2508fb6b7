#pragma once
// A control placed in a problem's rich text whose size follows what it
// shows (a label of an answer's property, a formula's editor): whenever it
// grows or shrinks on the page, the line it sits in is laid out again and
// the frames follow, so that it never covers the text after it nor keeps
// room it no longer needs, also while a message box is up before the page
// is refreshed.

class IQVKProblemHost;
class QWidget;

// Watches Control (for as long as it lives) on behalf of Problem (not owned;
// null: the view alone is laid out again). A view still being built, or one
// only printed from, is laid out by its builder; while the page refreshes
// its controls, it lays itself out once for them all.
void LayOutLineOnResize(IQVKProblemHost *Problem, QWidget *Control);
