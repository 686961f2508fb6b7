/*
 * Paints a coloured strip with a title and a close button, and acts on the top-level window that
 * holds it. A left press stores the pointer's offset from that window, moves reuse the offset to
 * place it, and a release ends the drag. The close button's size and margins are kept as fields,
 * so each resize lays out both children again from them.
 */
#include "shell/ToolCaptionBar.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

TToolCaptionBar::TToolCaptionBar(const QString &Title, QWidget *Parent) : QWidget(Parent)
{
    setObjectName(QStringLiteral("pnlCaption"));
    setFocusPolicy(Qt::NoFocus);
    m_Title = new QLabel(Title, this);
    m_Title->setObjectName(QStringLiteral("lblCaption"));
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(11);
    f.setBold(true);
    m_Title->setFont(f);
    m_Title->setStyleSheet(QStringLiteral("color: white"));
    // Presses on the title fall through to the bar, so a drag can start there too.
    m_Title->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_Close = new QPushButton(QStringLiteral("X"), this);
    m_Close->setObjectName(QStringLiteral("btnClose"));
    m_Close->setAccessibleName(QStringLiteral("Close"));
    // Clicking the button leaves the keyboard focus where it was.
    m_Close->setFocusPolicy(Qt::NoFocus);
    QFont cf(QStringLiteral("Arial"));
    cf.setPixelSize(10);
    cf.setBold(true);
    m_Close->setFont(cf);
    m_Close->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid rgb(90,90,90); background: rgb(236,233,216);"
                                          " padding: 0px; }"
                                          "QPushButton:pressed { background: rgb(200,200,190); }"));
    connect(m_Close, &QPushButton::clicked, this, [this] { window()->close(); });
    SetColour(QColor(107, 132, 173));
}

void TToolCaptionBar::SetColour(const QColor &Colour)
{
    if (m_Colour == Colour)
        return;
    m_Colour = Colour;
    update();
}

void TToolCaptionBar::SetCloseGeometry(QSize Size, int Top, int Right)
{
    m_CloseSize = Size;
    m_CloseTop = Top;
    m_CloseRight = Right;
    // Applies the new measures at once; the handler never reads its event, so null will do.
    resizeEvent(nullptr);
}

void TToolCaptionBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), m_Colour);
}

void TToolCaptionBar::resizeEvent(QResizeEvent *)
{
    // The close button keeps to the right edge whatever the window's width.
    m_Close->setGeometry(width() - m_CloseSize.width() - m_CloseRight, m_CloseTop, m_CloseSize.width(),
                         m_CloseSize.height());
    // In a bar 200 wide with the default measures the button starts at 184 and the title gets 178,
    // ending 2 pixels before it. The max keeps a very narrow bar from giving a negative width.
    m_Title->setGeometry(4, 0, std::max(0, m_Close->x() - 6), height());
}

void TToolCaptionBar::mousePressEvent(QMouseEvent *Event)
{
    if (Event->button() != Qt::LeftButton)
        return;
    m_Dragging = true;
    // Taken from the frame's corner because move() places the frame. Pointer at (500, 300) and
    // window at (480, 290) store (20, 10); a move to (510, 305) puts the window at (490, 295).
    m_Offset = Event->globalPosition().toPoint() - window()->frameGeometry().topLeft();
}

void TToolCaptionBar::mouseMoveEvent(QMouseEvent *Event)
{
    if (m_Dragging)
        window()->move(Event->globalPosition().toPoint() - m_Offset);
}

void TToolCaptionBar::mouseReleaseEvent(QMouseEvent *) { m_Dragging = false; }
