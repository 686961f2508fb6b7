// The number line's window side: the graph widget it shows in rich text.

#include "graphs/KVNumberLine.h"
#include "graphs/QVKNumberLine.h"

#include "graphkit/KVGraphWidget.h"
#include "platform/richtext/RVItem.h"
#include "platform/richtext/RVStyle.h"
#include "platform/richtext/RVView.h"

namespace {

TKVNumberLine *NumberLineOf(QObject *Control)
{
    auto *widget = qobject_cast<TKVGraphWidget *>(Control);
    return widget ? qobject_cast<TKVNumberLine *>(widget->Graph()) : nullptr;
}

} // namespace

QObject *TQVKNumberLine::CreateControl(QObject *View, const QString &, const QString &)
{
    auto *line = new TKVNumberLine;
    auto *widget = new TKVGraphWidget(line);
    widget->setAccessibleName(QStringLiteral("Number line"));
    line->SetColor(clWhite);
    if (auto *view = qobject_cast<TRVView *>(View); view && view->Style() && !view->Style()->TextStyles.isEmpty()) {
        const TFontInfo &style = view->Style()->TextStyles.first();
        TKVEqFont font = line->AxisX()->LabelFont();
        font.Name = style.FontName;
        font.Size = style.Size;
        font.Bold = style.Style & fsBold;
        font.Italic = style.Style & fsItalic;
        font.Underline = style.Style & fsUnderline;
        font.StrikeOut = style.Style & fsStrikeOut;
        line->AxisX()->SetLabelFont(font);
    }
    // A picture, not an input: the student cannot focus or click it.
    widget->setEnabled(false);
    widget->resize(1, 40);
    // The control is freed by its view; the pointers forget it then.
    if (IsPrinting())
        m_printControl = line;
    else
        m_displayControl = line;
    return widget;
}

void TQVKNumberLine::UpdateControlItem(QObject *, TQVKRVControlItemInfo *Item)
{
    TKVNumberLine *line = Item ? NumberLineOf(Item->Control()) : nullptr;
    if (!line)
        return;
    Item->PercentWidth = 100;
    ConfigureControl(line);
}
