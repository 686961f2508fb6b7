/*
 * Switches an equation label between two faces: while m_Image is set, painting and baseline come
 * from the picture, otherwise both go to the base label.
 */
#include "figures/MathImageControl.h"

#include <QAccessible>
#include <QPainter>

#include <climits>

TMathImageControl::TMathImageControl(QWidget *Parent) : TQVKEqLabel(Parent)
{
    SetTransparent(true);
    setAccessibleName(QStringLiteral("Math image"));
}

TMathImageControl::~TMathImageControl() = default;

void TMathImageControl::SetImage(const QImage *Image)
{
    if (!Image) {
        m_Image.reset();
        AdjustSize();
        update();
        return;
    }
    if (!m_Image)
        m_Image = std::make_unique<QImage>();
    *m_Image = *Image;
    resize(m_Image->size());
    update();
}

bool TMathImageControl::GetBaselineDescent(int &Descent) const
{
    if (!m_Image)
        return TQVKEqLabel::GetBaselineDescent(Descent);
    // Negating INT_MIN would overflow an int. An Offset of 5 gives a descent of -5.
    if (Offset == INT_MIN)
        return false;
    Descent = -Offset;
    return true;
}

void TMathImageControl::paintEvent(QPaintEvent *Event)
{
    if (!m_Image) {
        TQVKEqLabel::paintEvent(Event);
        return;
    }
    QPainter painter(this);
    // Transparent pixels of the picture would otherwise show what lies behind the widget.
    if (!Transparent())
        painter.fillRect(rect(), Color);
    painter.drawImage(0, 0, *m_Image);
}

