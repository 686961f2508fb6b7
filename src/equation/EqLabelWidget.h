#pragma once
// The equation label: a light, transparent control that shows an equation
// without editing (answers, correct answers, formulas, response hints). It
// parses its Text into its own document, sizes itself to what it shows and
// places it by Alignment and VAlignment. In TextMode it shows the text as
// it is; a text that does not parse shows ErrorText ("!!ERROR") until the
// next Text.

#include "equation/EqAlign.h"
#include "equation/EqDocument.h"

#include <QWidget>

class TKVEqLabel : public QWidget
{
public:
    explicit TKVEqLabel(QWidget *Parent = nullptr);
    ~TKVEqLabel() override;

    // Owned.
    TKVEqDocument *EqDocument() const { return m_document.get(); }

    QString GetText() const;
    // Raises the parser's exception for text that does not parse, after the
    // label has switched to showing ErrorText.
    void SetText(const QString &Text);
    bool TextMode() const { return m_textMode; }
    void SetTextMode(bool Value);
    bool IncludeLeading() const { return m_includeLeading; }
    void SetIncludeLeading(bool Value);
    TAlignment Alignment() const { return m_alignment; }
    void SetAlignment(TAlignment Value);
    TKVVAlignment VAlignment() const { return m_vAlignment; }
    void SetVAlignment(TKVVAlignment Value);
    bool Transparent() const { return !testAttribute(Qt::WA_OpaquePaintEvent); }
    void SetTransparent(bool Value);
    bool AutoSize() const { return m_autoSize; }
    void SetAutoSize(bool Value);
    TKVEqAlign Align() const { return m_align; }
    void SetAlign(TKVEqAlign Value);
    // The background while not Transparent.
    QColor Color = QColor(255, 255, 255);
    QString ErrorText = QStringLiteral("!!ERROR");
    // The last Text did not parse.
    bool EqError() const { return m_eqError; }

    // The label's font: the equation's, and the one plain text is drawn in.
    const TKVEqFont &EqFont() const { return m_font; }
    void SetEqFont(const TKVEqFont &Font);

    // The baseline's distance from the top and from the bottom.
    int Ascent();
    int Descent();
    // The size of what is shown.
    QSize GetContentSize();
    // False without a parent widget or with AutoSize off.
    bool CanAutoSize(int &Width, int &Height);
    void AdjustSize();
    // Paints what the label shows into Painter's current device, with the
    // label's client rectangle at the painter's origin; with Shown (client
    // pixels), only what reaches into it.
    void PaintTo(QPainter &Painter, const QRect &Shown = QRect());

protected:
    void paintEvent(QPaintEvent *Event) override;

private:
    bool ShowsPlainText() const { return m_textMode || m_eqError; }
    QString ShownText() const { return m_eqError ? ErrorText : m_text; }
    int DocumentLeading();
    void UpdateAccessibleName();

    bool m_textMode = false;
    QString m_text;
    std::unique_ptr<TKVEqDocument> m_document;
    bool m_includeLeading = false;
    TAlignment m_alignment = taLeftJustify;
    TKVVAlignment m_vAlignment = taTop;
    bool m_eqError = false;
    bool m_autoSize = true;
    TKVEqAlign m_align = TKVEqAlign::alNone;
    TKVEqFont m_font;
};
