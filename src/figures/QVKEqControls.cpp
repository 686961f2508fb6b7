#include "figures/QVKEqControls.h"

#include "platform/paint/QtPaint.h"
#include "utils/Exceptions.h"

#include <QEvent>

// Measuring lays the equation out, which may fail on a document that a
// fault left inconsistent; the view then places the control without a
// descent rather than stopping.
bool TQVKEqEditor::GetBaselineDescent(int &Descent) const
{
    try {
        Descent = const_cast<TQVKEqEditor *>(this)->Descent();
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

bool TQVKEqLabel::GetBaselineDescent(int &Descent) const
{
    try {
        Descent = const_cast<TQVKEqLabel *>(this)->Descent();
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

void TQVKEqLabel::AutoSizeToText()
{
    SetAutoSize(true);
    if (parentWidget()) {
        AdjustSize();
        return;
    }
    const QSize content = GetContentSize();
    resize(EqAlignFollowsWidth(Align()) ? content.width() : width(),
           EqAlignFollowsHeight(Align()) ? content.height() : height());
}

void TQVKEqLabel::changeEvent(QEvent *Event)
{
    TKVEqLabel::changeEvent(Event);
    TKVEqFont font = EqFont();
    if (Event->type() == QEvent::FontChange && testAttribute(Qt::WA_SetFont)) {
        font = EqFontWithQtFont(font, this->font());
    } else if (Event->type() == QEvent::PaletteChange && testAttribute(Qt::WA_SetPalette)) {
        font.Color = palette().color(QPalette::Active, QPalette::WindowText);
    } else {
        return;
    }
    if (!(font == EqFont()))
        SetEqFont(font);
}
