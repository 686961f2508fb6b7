#include "figures/FigureControl.h"

#include "figures/QVKFigure.h"

#include <QPaintEvent>
#include <QPainter>

#include <algorithm>

TFigureControl::TFigureControl(QWidget *Parent) : QWidget(Parent)
{
    Painter.SetBuffer(&m_Bitmap);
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
    // A cleared figure is transparent white and its shapes' edges are
    // blended over that, so it is laid over the background by blending:
    // a copy would carry the transparency to the screen.
    m_Bitmap.setDrawMode(Bitmap32::DrawMode::Blend);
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
