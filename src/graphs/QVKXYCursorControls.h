#pragma once
// The XY cursor answer's field in the text: a read-only equation editor that
// shows the point as (x,y), in a flat bevel of the field's own colour. It
// follows the cursor while the student moves it, and hands the focus to the
// graph when it is clicked.

#include "figures/QVKEqControls.h"

#include <QColor>
#include <QPointer>

#include <functional>

class TQVKXYCursor;

class TQVKXYEdit : public TQVKEqEditor
{
public:
    explicit TQVKXYEdit(TQVKXYCursor *ACursor);

    TQVKXYCursor *Cursor;
    // Made for "output" or "response" rather than as the answer field.
    bool IsOutput = false;
    QColor Color = QColor(255, 255, 255);
    QColor BevelColor = QColor(255, 255, 255);
    std::function<void(TQVKXYEdit *Sender)> OnResized;

    // The graph control the field passes the focus to; forgotten when it is
    // freed.
    QObject *Graph() const { return m_graph.data(); }
    // Focusing the field focuses the graph, which takes its keys.
    void SetGraph(QObject *AGraph);
    void SetColors(const QColor &AColor, const QColor &ABevelColor);

    // "(" x "," y ")" with the answer's coordinate format.
    void ShowPoint(double X, double Y);
    // The answer's graph, which has the keys, is described by the point as
    // this field is.
    void DescribeGraph();
    // "(" x "," y ")" of two texts, their references expanded.
    void ShowCustomText();
    // The cursor moved: while answers are editable the answer takes the
    // point; the field shows it.
    void CursorMoved(double X, double Y);
    // The text's own size plus the bevel.
    void SizeToText();

protected:
    void focusInEvent(QFocusEvent *Event) override;
    void mousePressEvent(QMouseEvent *Event) override;
    void paintEvent(QPaintEvent *Event) override;
    void resizeEvent(QResizeEvent *Event) override;

private:
    void ShowText(const QString &Text);
    void FocusGraph();
    QPointer<QObject> m_graph;
};
