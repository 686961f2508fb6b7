#pragma once
// The number line cursor answer's field in the text: a read-only equation
// editor that shows the value marked ("&inf;" and "-&inf;" beyond the ends)
// in the bevel and colours of an answer. Clicking or focusing it hands the
// focus to the number line.

#include "figures/QVKEqControls.h"

#include <QColor>
#include <QPointer>

class TQVKNumberLineCursor;

class TQVKNumberLineEdit : public TQVKEqEditor
{
public:
    explicit TQVKNumberLineEdit(TQVKNumberLineCursor *ACursor, QWidget *Parent = nullptr);

    // The number line's widget the focus goes to; null when there is none.
    QPointer<QWidget> Graph;
    TQVKNumberLineCursor *Cursor;
    // Made for the "output" or "response" property.
    bool IsOutput = false;
    // The field's colour and its bevel's.
    QColor Color = QColor(255, 255, 255);
    QColor BevelColor = QColor(255, 255, 255);

    // The keys of the field go to the line: focusing the field focuses it.
    void SetGraph(QWidget *AGraph);
    void SetColors(const QColor &AColor, const QColor &ABevel);
    // The value in the answer's format; the infinities as their sign.
    void ShowValue(double X);

protected:
    void focusInEvent(QFocusEvent *Event) override;
    void mousePressEvent(QMouseEvent *Event) override;
    void paintEvent(QPaintEvent *Event) override;
    // The value's text changed the field's size: the text it sits in flows
    // again and the page follows.
    void resizeEvent(QResizeEvent *Event) override;

private:
    void GiveFocusToGraph();
    bool m_relaying = false;
};
