/*
 * Reads the look and text of equation fields and hints for tests, and hooks or reads the problem's
 * state, giving an empty string or an invalid colour when a cast fails.
 */
#include "XYCursorFieldProbe.h"

#include "answers/controls/QVKInputFieldControls.h"
#include "equation/EqLabelWidget.h"
#include "graphs/QVKXYCursorControls.h"
#include "problem/QVKProblem.h"

namespace {

TQVKXYEdit *FieldOf(QObject *Field) { return dynamic_cast<TQVKXYEdit *>(Field); }

} // namespace

QString XYFieldText(QObject *Field)
{
    TQVKXYEdit *f = FieldOf(Field);
    return f ? f->GetText() : QString();
}

QColor XYFieldColor(QObject *Field)
{
    TQVKXYEdit *f = FieldOf(Field);
    return f ? f->Color : QColor();
}

QColor XYFieldBevelColor(QObject *Field)
{
    TQVKXYEdit *f = FieldOf(Field);
    return f ? f->BevelColor : QColor();
}

QColor XYFieldTextColor(QObject *Field)
{
    TQVKXYEdit *f = FieldOf(Field);
    return f ? f->EqFont().Color : QColor();
}

QString XYHintResponse(QWidget *Hint)
{
    auto *h = dynamic_cast<TfrmResponseHint *>(Hint);
    return h ? h->Response() : QString();
}

void XYOnCheckRequest(TQVKProblem *Problem, std::function<void()> Handler)
{
    // The lambda keeps its own copy of Handler and drops the object it is called with.
    Problem->OnCheckAnswerRequest = [Handler](QObject *) { Handler(); };
}

bool XYWrongAnswersShown(TQVKProblem *Problem) { return Problem->WrongAnswersShown; }

QString XYEqLabelText(TKVEqLabel *Label, QWidget *Window)
{
    // isVisibleTo tells whether the label would show once Window does, so Window need not be on
    // screen.
    return Label && Label->isVisibleTo(Window) ? Label->GetText() : QString();
}
