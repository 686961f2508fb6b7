#pragma once
// The control that shows a figure: a widget holding the bitmap the figure
// paints itself into, with the painter bound to that bitmap and the
// viewport the figure sets up. It shows the bitmap over an opaque white
// background, with the painter's grid under or over it when the grid is
// made visible (a figure never does).

#include "figures/ShapePainter.h"
#include "platform/paint/Bitmap32.h"

#include <QWidget>

class TFigureControl : public QWidget
{
    Q_OBJECT
public:
    explicit TFigureControl(QWidget *Parent = nullptr);
    ~TFigureControl() override;

    TGR32ShapePainter Painter;
    TViewPort ViewPort;
    Bitmap32 &Bitmap() { return m_Bitmap; }

    // The bitmap and the control take Width x Height pixels (each cut to
    // 0..MaxFigureSize); the control stays where it is.
    void SetFigureSize(int Width, int Height);
    // The picture as shown: background, grid stages and the bitmap.
    void Compose(Bitmap32 &Target);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *Event) override;

private:
    Bitmap32 m_Bitmap;
};
