#pragma once
// The control of a math image and of a math variable's value: an equation
// label that shows the math server's GIF in place of the equation when there
// is one, and then reports the GIF's own baseline offset to the rich text.

#include "figures/QVKEqControls.h"

#include <QImage>

#include <memory>

class TMathImageControl : public TQVKEqLabel
{
public:
    explicit TMathImageControl(QWidget *Parent = nullptr);
    ~TMathImageControl() override;

    // Null drops the shown GIF (the equation shows again); otherwise the
    // control keeps its own copy and takes the GIF's size.
    void SetImage(const QImage *Image);
    const QImage *Image() const { return m_Image.get(); }
    // Pixels the GIF's baseline lies above its bottom edge.
    int Offset = 0;

    // With a GIF: -Offset (false when that does not fit an int); without:
    // the label's descent.
    bool GetBaselineDescent(int &Descent) const override;

protected:
    void paintEvent(QPaintEvent *Event) override;

private:
    std::unique_ptr<QImage> m_Image;
};
