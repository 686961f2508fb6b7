/*
 * Each reader finds the concrete widget with dynamic_cast, so a null pointer or an object of
 * another class gives a null string or an invalid QColor, never a dereferenced null.
 */
#include "NumberLineCursorField.h"

#include "answers/controls/QVKInputFieldControls.h"
#include "graphs/QVKNumberLineCursorControls.h"

QString NumberLineFieldText(QObject *Field)
{
    auto *f = dynamic_cast<TQVKNumberLineEdit *>(Field);
    return f ? f->GetText() : QString();
}

QColor NumberLineFieldColor(QObject *Field)
{
    auto *f = dynamic_cast<TQVKNumberLineEdit *>(Field);
    return f ? f->Color : QColor();
}

QColor NumberLineFieldTextColor(QObject *Field)
{
    auto *f = dynamic_cast<TQVKNumberLineEdit *>(Field);
    return f ? f->EqFont().Color : QColor();
}

QString ResponseHintText(QWidget *Hint)
{
    auto *h = dynamic_cast<TfrmResponseHint *>(Hint);
    return h ? h->Response() : QString();
}
