#include "graphkit/KVGraphWidget.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>

TKVGraphWidget::TKVGraphWidget(TKVCustomGraph *Graph, QWidget *Parent)
    : QWidget(Parent)
    , m_graph(Graph ? Graph : new TKVXYGraph)
{
    m_graph->setParent(this);
    m_graph->SetHost(this);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(QStringLiteral("Graph"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    m_graph->Resize(width(), height());
}

TKVGraphWidget::~TKVGraphWidget()
{
    // The graph goes before the window it would report to.
    m_graph->SetHost(nullptr);
    delete m_graph;
}

QSize TKVGraphWidget::sizeHint() const
{
    return QSize(300, 300);
}

void TKVGraphWidget::GraphInvalidate()
{
    update();
}

void TKVGraphWidget::ClearChildControls(int KeepTag)
{
    const QList<QWidget *> kids = findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    for (QWidget *w : kids)
        if (KeepTag == 0 || w->property("Tag").toInt() != KeepTag)
            delete w;
}

void TKVGraphWidget::paintEvent(QPaintEvent *)
{
    // A window resized before it was shown has had no resize event yet.
    m_graph->Resize(width(), height());
    const Bitmap32 picture = m_graph->ComposedImage();
    QPainter painter(this);
    painter.drawImage(0, 0, picture.toImage());
}

void TKVGraphWidget::resizeEvent(QResizeEvent *Event)
{
    QWidget::resizeEvent(Event);
    m_graph->Resize(Event->size().width(), Event->size().height());
}

void TKVGraphWidget::mousePressEvent(QMouseEvent *Event)
{
    const QPoint p = Event->position().toPoint();
    m_graph->MouseDown(Event->button(), Event->modifiers(), p.x(), p.y());
}

void TKVGraphWidget::mouseMoveEvent(QMouseEvent *Event)
{
    const QPoint p = Event->position().toPoint();
    m_graph->MouseMove(Event->modifiers(), p.x(), p.y());
}

void TKVGraphWidget::mouseReleaseEvent(QMouseEvent *Event)
{
    const QPoint p = Event->position().toPoint();
    m_graph->MouseUp(Event->button(), Event->modifiers(), p.x(), p.y());
}

void TKVGraphWidget::leaveEvent(QEvent *Event)
{
    QWidget::leaveEvent(Event);
    m_graph->MouseLeave();
}

void TKVGraphWidget::keyPressEvent(QKeyEvent *Event)
{
    m_graph->KeyDown(Event->key(), Event->modifiers());
    // The key is not consumed: the window's parent sees it too.
    QWidget::keyPressEvent(Event);
}
