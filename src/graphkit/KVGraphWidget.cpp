#include "graphkit/KVGraphWidget.h"

#include <QCursor>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QRegularExpression>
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

void TKVGraphWidget::GraphUpdate()
{
    repaint();
}

void TKVGraphWidget::MovePointerTo(QPoint P)
{
    QCursor::setPos(mapToGlobal(P));
}

void TKVGraphWidget::ShowHint(const QString &Text, QPoint P)
{
    if (!m_hintWindow)
        m_hintWindow = new TKVGraphHintWindow(this);
    const int w = m_hintWindow->GetMaxLineWidth(Text);
    QRect r = m_hintWindow->CalcHintRect(w + 5, Text);
    // Centred on the pointer, its bottom 5 pixels above it.
    const QPoint screen = mapToGlobal(P);
    r.moveTo(screen.x() - r.width() / 2, screen.y() - r.height() - 5);
    m_hintWindow->ActivateHint(r, Text);
}

void TKVGraphWidget::HideHint()
{
    if (m_hintWindow && m_hintWindow->isVisible())
        m_hintWindow->hide();
}

void TKVGraphWidget::UpdatePointer(QPoint P)
{
    if (const std::optional<Qt::CursorShape> shape = m_graph->CursorAt(P))
        setCursor(*shape);
    else
        unsetCursor();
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
    UpdatePointer(p);
}

void TKVGraphWidget::mouseDoubleClickEvent(QMouseEvent *Event)
{
    Event->accept();
}

void TKVGraphWidget::mouseMoveEvent(QMouseEvent *Event)
{
    const QPoint p = Event->position().toPoint();
    m_graph->MouseMove(Event->buttons(), Event->modifiers(), p.x(), p.y());
    UpdatePointer(p);
}

void TKVGraphWidget::mouseReleaseEvent(QMouseEvent *Event)
{
    const QPoint p = Event->position().toPoint();
    m_graph->MouseUp(Event->button(), Event->modifiers(), p.x(), p.y());
    UpdatePointer(p);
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

// ------------------------------------------------------------ hint window

TKVGraphHintWindow::TKVGraphHintWindow(QWidget *Parent)
    : QWidget(Parent, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName(QStringLiteral("Hint"));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(255, 255, 200));
    pal.setColor(QPalette::WindowText, QPalette().color(QPalette::ToolTipText));
    setPalette(pal);
    setAutoFillBackground(true);
    // A hint left standing (the pointer gone without a leave) goes by itself.
    m_hideTimer.setSingleShot(true);
    m_hideTimer.setInterval(5000);
    connect(&m_hideTimer, &QTimer::timeout, this, &QWidget::hide);
}

int TKVGraphHintWindow::GetMaxLineWidth(const QString &Text) const
{
    const QFontMetrics fm(font());
    int best = 0;
    const QStringList lines = Text.split(QRegularExpression(QStringLiteral("\\r\\n|\\r|\\n")));
    for (const QString &line : lines)
        best = std::max(best, fm.horizontalAdvance(line));
    return best;
}

QRect TKVGraphHintWindow::CalcHintRect(int MaxWidth, const QString &Text) const
{
    const QFontMetrics fm(font());
    QRect r = fm.boundingRect(QRect(0, 0, std::max(1, MaxWidth), 100000), Qt::AlignHCenter | Qt::TextWordWrap,
                              Text);
    // Room for the frame and the 2-pixel inset of the text.
    return QRect(0, 0, r.width() + 6, r.height() + 2);
}

void TKVGraphHintWindow::ActivateHint(const QRect &R, const QString &Text)
{
    m_text = Text;
    setGeometry(R);
    if (!isVisible())
        show();
    update();
    m_hideTimer.start();
}

void TKVGraphHintWindow::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setPen(palette().color(QPalette::Mid));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    p.setPen(palette().color(QPalette::WindowText));
    const QRect r = rect().adjusted(2, 2, 0, 0);
    p.drawText(r, Qt::AlignHCenter | Qt::TextWordWrap, m_text);
}
