#pragma once
// What the XY cursor answer's field and hint show, and the problem's side of
// it, for tests that also need the graph kit: the equation widgets' and the
// problem's headers stay in XYCursorFieldProbe.cpp (their names and the
// graph kit's cannot share a unit).

#include <QColor>
#include <QString>

#include <functional>

class QObject;
class QWidget;
class TKVEqLabel;
class TQVKProblem;

// The field's equation text; empty when Field is no XY cursor field.
QString XYFieldText(QObject *Field);
QColor XYFieldColor(QObject *Field);
QColor XYFieldBevelColor(QObject *Field);
QColor XYFieldTextColor(QObject *Field);
// The text an equation label shows, empty while it is hidden from Window.
QString XYEqLabelText(TKVEqLabel *Label, QWidget *Window);
// The response the hint shows.
QString XYHintResponse(QWidget *Hint);
// Calls Handler whenever the problem is asked to check the answers.
void XYOnCheckRequest(TQVKProblem *Problem, std::function<void()> Handler);
bool XYWrongAnswersShown(TQVKProblem *Problem);
