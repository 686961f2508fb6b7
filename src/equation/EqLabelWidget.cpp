/*
 * Shows an equation, or plain text, in a widget that can size itself to its content. Text goes to
 * the parser of the label's own document unless text mode is on. In text mode or after a failed
 * parse, the sizing, the painting and the accessible name all switch to plain text together.
 * Setters store their value and then resize, repaint or both, and paintEvent hands the area asked
 * for to PaintTo.
 */
#include "equation/EqLabelWidget.h"

#include "platform/paint/QtPaint.h"
#include "utils/Exceptions.h"

#include <QPaintEvent>
#include <QPainter>

TKVEqLabel::TKVEqLabel(QWidget *Parent) : QWidget(Parent), m_document(std::make_unique<TKVEqDocument>())
{
    resize(250, 250);
    setFocusPolicy(Qt::NoFocus);
    m_document->Measurer = QtEqMeasurer();
    m_document->Container = this;
    m_document->SetFont(m_font);
    // With token colours off, numbers and variables keep the label's font colour rather than the
    // document's own colours for them.
    m_document->SetColorTokens(false);
    UpdateAccessibleName();
}

TKVEqLabel::~TKVEqLabel() = default;

QString TKVEqLabel::GetText() const
{
    return m_textMode ? m_text : m_document->GetText();
}

void TKVEqLabel::SetText(const QString &Text)
{
    m_eqError = false;
    m_text = Text;
    if (!m_textMode) {
        try {
            m_document->SetText(Text);
        } catch (...) {
            // The flag is set before the three calls below because they read it: the label is
            // sized, painted and named by ErrorText before the exception goes on to the caller.
            m_eqError = true;
            AdjustSize();
            update();
            UpdateAccessibleName();
            throw;
        }
    }
    AdjustSize();
    update();
    UpdateAccessibleName();
}

void TKVEqLabel::UpdateAccessibleName()
{
    // What a reader hears is what the label shows: an amount as drawn
    // ("$42,579"), not its markup.
    setAccessibleName(ShowsPlainText() ? ShownText() : m_document->DrawnText());
    setAccessibleDescription(QStringLiteral("Equation"));
}

void TKVEqLabel::SetTextMode(bool Value)
{
    if (Value == m_textMode)
        return;
    m_textMode = Value;
    AdjustSize();
    update();
    UpdateAccessibleName();
}

void TKVEqLabel::SetIncludeLeading(bool Value)
{
    if (Value == m_includeLeading)
        return;
    m_includeLeading = Value;
    AdjustSize();
}

void TKVEqLabel::SetAlignment(TAlignment Value)
{
    if (Value == m_alignment)
        return;
    m_alignment = Value;
    update();
}

void TKVEqLabel::SetVAlignment(TKVVAlignment Value)
{
    if (Value == m_vAlignment)
        return;
    m_vAlignment = Value;
    update();
}

void TKVEqLabel::SetTransparent(bool Value)
{
    // The attribute is the only store of this setting. It tells Qt that the widget paints all its
    // pixels itself, which PaintTo does by filling the rectangle whenever the label is not
    // transparent.
    setAttribute(Qt::WA_OpaquePaintEvent, !Value);
    update();
}

void TKVEqLabel::SetAutoSize(bool Value)
{
    if (Value == m_autoSize)
        return;
    m_autoSize = Value;
    AdjustSize();
}

void TKVEqLabel::SetAlign(TKVEqAlign Value)
{
    if (Value == m_align)
        return;
    m_align = Value;
    AdjustSize();
}

// The font is held twice and both copies must stay equal: plain text is measured and drawn in
// m_font, while the leading taken off it comes from the document.
void TKVEqLabel::SetEqFont(const TKVEqFont &Font)
{
    m_font = Font;
    m_document->SetFont(Font);
    AdjustSize();
    update();
}

int TKVEqLabel::DocumentLeading()
{
    return m_document->GetTextMetrics().InternalLeading;
}

// Font metrics include the leading and the document's ascent does not, so one branch subtracts it
// and the other adds it. With a font ascent of 20 and a leading of 4, text mode gives 20 with the
// leading and 16 without.
int TKVEqLabel::Ascent()
{
    if (m_textMode) {
        const TKVEqTextMetrics tm = m_document->GetTextMetrics();
        return m_includeLeading ? tm.Ascent : tm.Ascent - tm.InternalLeading;
    }
    return m_document->GetAscent() + (m_includeLeading ? DocumentLeading() : 0);
}

int TKVEqLabel::Descent()
{
    if (m_textMode)
        return m_document->GetTextMetrics().Descent;
    return m_document->GetDescent();
}

QSize TKVEqLabel::GetContentSize()
{
    if (ShowsPlainText()) {
        const QSize extent = m_document->GetMeasurer()->GetTextExtent(m_font, ShownText());
        return QSize(extent.width(), extent.height() - (m_includeLeading ? 0 : DocumentLeading()));
    }
    m_document->EnsureLayout();
    return QSize(m_document->GetWidth(), m_document->GetHeight() + (m_includeLeading ? DocumentLeading() : 0));
}

// Width and Height are in and out values: a dimension that the alignment does not let follow the
// content keeps what the caller passed in.
bool TKVEqLabel::CanAutoSize(int &Width, int &Height)
{
    if (!parentWidget() || !m_autoSize)
        return false;
    const QSize content = GetContentSize();
    if (EqAlignFollowsWidth(m_align))
        Width = content.width();
    if (EqAlignFollowsHeight(m_align))
        Height = content.height();
    return true;
}

void TKVEqLabel::AdjustSize()
{
    int w = width(), h = height();
    if (CanAutoSize(w, h) && (w != width() || h != height()))
        resize(w, h);
}

void TKVEqLabel::PaintTo(QPainter &Painter, const QRect &Shown)
{
    const QRect r = rect();
    if (!Transparent())
        Painter.fillRect(r, Color);
    TKVEqQtCanvas canvas(&Painter);
    canvas.SkipOutside(Shown);
    canvas.Brush.Style = TKVEqBrushStyle::Clear;
    canvas.Pen.Color = m_font.Color;
    int x = 0, y = 0;
    // Left and top alignment need no offset, so the content is measured only for the other
    // settings.
    if (m_alignment != taLeftJustify || m_vAlignment != taTop) {
        const QSize content = ShowsPlainText() ? m_document->GetMeasurer()->GetTextExtent(m_font, ShownText())
                                               : (m_document->EnsureLayout(),
                                                  QSize(m_document->GetWidth(), m_document->GetHeight()));
        // QRect::right() is the last pixel inside, hence the + 1. In a label 100 wide, content 30
        // wide starts at 99 + 1 - 30 = 70, or at 35 when centred.
        if (m_alignment == taRightJustify)
            x = r.right() + 1 - content.width();
        else if (m_alignment == taCenter)
            x = r.left() + (r.width() - content.width()) / 2;
        if (m_vAlignment == taBottom)
            y = r.bottom() + 1 - content.height();
        else if (m_vAlignment == taMiddle)
            y = r.top() + (r.height() - content.height()) / 2;
    }
    if (ShowsPlainText()) {
        canvas.Font = m_font;
        // TextOut places the top of the character cell, so moving up by the leading puts the
        // cropped top of the text at y.
        if (!m_includeLeading)
            y -= DocumentLeading();
        canvas.TextOut(x, y, ShownText());
        return;
    }
    if (m_includeLeading)
        y += DocumentLeading();
    canvas.MoveOrigin(x, y);
    m_document->SetPosition(0, 0);
    m_document->Draw(canvas);
    canvas.MoveOrigin(-x, -y);
}

void TKVEqLabel::paintEvent(QPaintEvent *Event)
{
    QPainter painter(this);
    // Only what is asked for: a band of a formula many pages wide. Not by a
    // clip of its own, which a recording of the label would carry, in place
    // of the clip it is replayed under.
    PaintTo(painter, Event->rect());
}
