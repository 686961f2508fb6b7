#pragma once
// What the number line cursor answer's field and hint show, read out as
// plain data, so that tests of the cursor on the line need not include the
// equation widgets' headers beside the graph kit's (both name the same
// alignments).

#include <QColor>
#include <QString>

class QObject;
class QWidget;

// The field's text, or a null string when Field is no answer field.
QString NumberLineFieldText(QObject *Field);
// The field's colour.
QColor NumberLineFieldColor(QObject *Field);
// The colour of the field's text.
QColor NumberLineFieldTextColor(QObject *Field);
// The answer a response hint shows.
QString ResponseHintText(QWidget *Hint);
