#pragma once
// The window of a graph frame: it shows the frame's composed picture (the
// buffer with the blob layers over it), keeps the frame's size in step with
// its own, takes keyboard focus and has an accessible name. All drawing is
// the frame's; this class only hosts it.

#include "graphkit/KVCustomGraph.h"

#include <QWidget>

class TKVGraphWidget : public QWidget, public IKVGraphHost
{
    Q_OBJECT
public:
    // Graph may be null: the widget then makes a TKVXYGraph of its own. The
    // graph is owned by the widget either way.
    explicit TKVGraphWidget(TKVCustomGraph *Graph = nullptr, QWidget *Parent = nullptr);
    ~TKVGraphWidget() override;

    TKVCustomGraph *Graph() const { return m_graph; }

    QSize sizeHint() const override;

    // IKVGraphHost
    void GraphInvalidate() override;
    void ClearChildControls(int KeepTag) override;

protected:
    void paintEvent(QPaintEvent *Event) override;
    void resizeEvent(QResizeEvent *Event) override;
    // Pointer and keys go to the frame.
    void mousePressEvent(QMouseEvent *Event) override;
    void mouseMoveEvent(QMouseEvent *Event) override;
    void mouseReleaseEvent(QMouseEvent *Event) override;
    void leaveEvent(QEvent *Event) override;
    void keyPressEvent(QKeyEvent *Event) override;

private:
    TKVCustomGraph *m_graph;
};
