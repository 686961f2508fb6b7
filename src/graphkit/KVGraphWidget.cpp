#include "graphkit/KVGraphWidget.h"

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
