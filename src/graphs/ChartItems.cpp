#include "graphs/ChartItems.h"

#include "graphkit/GraphUtils.h"

#include <algorithm>
#include <cmath>

// ------------------------------------------------------------------- item

TKVChartItem::TKVChartItem(TKVCustomGraph *Chart, TKVChartItemList *Items)
    : TKVGraphPart(Chart, TKVGraphPartKind::Shape)
    , m_owner(Chart)
    , m_items(Chart ? Items : nullptr)
{
}

void TKVChartItem::Register()
{
    // A flag, not a search of the list: a chart of many items would
    // otherwise search it once per item.
    if (m_items && !m_registered) {
        m_registered = true;
        m_items->append(this);
        m_items->PlacesChanged();
        m_owner->GraphChanged();
    }
}

TKVChartItem::~TKVChartItem()
{
    if (m_items && m_registered) {
        // Items go from the end (DeleteChartItems): found there at once.
        if (!m_items->isEmpty() && m_items->last() == this)
            m_items->removeLast();
        else
            m_items->removeOne(this);
        m_items->PlacesChanged();
        m_owner->GraphChanged();
    }
}

void TKVChartItem::SetItemValue(double V)
{
    // NaN never equals itself: without this a NaN would count as a change
    // every time it is set again.
    if (m_value == V || (std::isnan(m_value) && std::isnan(V)))
        return;
    m_value = V;
    Changed();
}

int TKVChartItem::VisibleIndex() const
{
    if (!m_items || !m_registered)
        return 0;
    m_items->Number();
    return m_visibleIndex;
}

void TKVChartItem::SetVisible(bool Value)
{
    if (Value != Visible() && m_items)
        m_items->PlacesChanged();
    TKVGraphPart::SetVisible(Value);
}

void TKVChartItemList::Number() const
{
    if (m_numbered)
        return;
    int n = 0;
    for (TKVChartItem *i : *this) {
        i->m_visibleIndex = n;
        if (i->Visible())
            ++n;
    }
    m_numbered = true;
}

void DeleteChartItems(TKVCustomGraph &Chart, TKVChartItemList &Items)
{
    // Each item takes itself off the end of the list as it goes, and off
    // the chart's children, which the chart has set aside meanwhile.
    Chart.FreeManyParts([&Items] {
        while (!Items.isEmpty()) {
            const qsizetype before = Items.size();
            delete Items.last();
            if (Items.size() == before) {
                Items.removeLast();
                Items.PlacesChanged();
            }
        }
    });
}

int CountVisibleItems(const TKVChartItemList &Items)
{
    return int(std::count_if(Items.begin(), Items.end(), [](const TKVChartItem *i) { return i->Visible(); }));
}

void ApplyChartAutoSize(TKVCustomGraph &Chart, bool &Sizing, const std::function<void(int &, int &)> &NewSize)
{
    if (Sizing)
        return;
    Sizing = true;
    int w = 0, h = 0;
    NewSize(w, h);
    if (w != Chart.Width() || h != Chart.Height()) {
        Chart.RequestResize(w, h);
        Chart.Stale = true;
        if (Chart.Host())
            Chart.Host()->GraphInvalidate();
    }
    Sizing = false;
}

// ----------------------------------------------------------------- legend

TKVChartLegend::TKVChartLegend(TKVCustomGraph *Chart, int LabelSpacing)
    : m_owner(Chart)
    , m_labelSpacing(LabelSpacing)
    , m_labelFont(Chart->Font())
{
}

void TKVChartLegend::SetVisible(bool V)
{
    if (m_visible == V)
        return;
    m_visible = V;
    VisibleChanged();
    m_owner->GraphChanged();
}

Color32 TKVChartLegend::LabelTextColor() const
{
    return color32(m_labelFont.Color.red(), m_labelFont.Color.green(), m_labelFont.Color.blue());
}

void TKVChartLegend::MeasureBox(const RasterFont &Font)
{
    QPoint m;
    MeasureAntialiasedText(Font, QStringLiteral("M"), 2, m);
    BoxSize = int(std::lround(0.75 * m.y()));
}

QPoint TKVChartLegend::MeasureItemText(const RasterFont &Font, const QString &Text)
{
    QPoint s;
    MeasureAntialiasedText(Font, Text.isEmpty() ? QStringLiteral(" ") : Text, 2, s);
    return s;
}

void TKVChartLegend::DrawItemBox(Bitmap32 &Bitmap, int X, int Y, const TKVChartItem &Item) const
{
    Bitmap.fillRect(X, Y + 2, X + BoxSize, Y + 2 + BoxSize, Color32Of(Item.Color()), Bitmap32::Combine::Replace);
    Bitmap.frameRect(X, Y + 2, X + BoxSize, Y + 2 + BoxSize, Color32Of(Item.OutlineColor()));
}
