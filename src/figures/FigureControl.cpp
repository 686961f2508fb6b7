#include "figures/FigureControl.h"

#include "figures/QVKFigure.h"

#include <QPaintEvent>
#include <QPainter>

#include <algorithm>

TFigureControl::TFigureControl(QWidget *Parent) : QWidget(Parent)
{
    Painter.SetBuffer(&m_Bitmap);
    Painter.SetGridVisible(false);
    setAccessibleName(QStringLiteral("Figure"));
}

TFigureControl::~TFigureControl() = default;

void TFigureControl::SetFigureSize(int Width, int Height)
{
    const int w = std::clamp(Width, 0, MaxFigureSize), h = std::clamp(Height, 0, MaxFigureSize);
    if (m_Bitmap.width() != w || m_Bitmap.height() != h)
        m_Bitmap.setSize(w, h);
    resize(w, h);
    updateGeometry();
}

void TFigureControl::Compose(Bitmap32 &Target)
{
    Target.setSize(m_Bitmap.width(), m_Bitmap.height());
    Painter.PaintGrid(Target, 0);
    Painter.PaintGrid(Target, 2);
    // Copied as it is unless the grid must show through: a cleared figure
    // is white with alpha 0, which the page's own white shows through.
    m_Bitmap.drawTo(Target, 0, 0);
    Painter.PaintGrid(Target, 3);
}

QSize TFigureControl::sizeHint() const { return QSize(m_Bitmap.width(), m_Bitmap.height()); }

void TFigureControl::paintEvent(QPaintEvent *)
{
    Bitmap32 shown;
    Compose(shown);
    QPainter p(this);
    p.drawImage(0, 0, shown.image());
}
