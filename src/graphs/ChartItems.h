#pragma once
// What the bar and pie charts have in common: an item (a bar, a piece) that
// files itself with the chart that owns it, and the legend's settings and
// box measuring. The charts paint their items themselves, so the items are
// kept in the chart's own list rather than among the frame's shapes.

#include "graphkit/KVCustomGraph.h"
#include "graphkit/KVGraphParts.h"

#include <QList>
#include <QPoint>
#include <QString>

#include <functional>

class TKVChartItem;

// A chart's items in order. It numbers its visible items in one pass when
// one of them is first asked for its place, and again only after an item
// came, went or was shown or hidden: a chart that paints every bar by its
// place stays linear in the number of bars.
class TKVChartItemList : public QList<TKVChartItem *>
{
public:
    using QList<TKVChartItem *>::QList;
    // The places are counted afresh at the next VisibleIndex.
    void PlacesChanged() { m_numbered = false; }

private:
    friend class TKVChartItem;
    void Number() const;
    mutable bool m_numbered = false;
};

// Sets Field to V; true when that changed it.
template <class T> bool ChangeField(T &Field, const T &V)
{
    if (Field == V)
        return false;
    Field = V;
    return true;
}

// Asks the chart's host for the size NewSize gives (NewSize(W, H) fills
// it in), unless the chart has it already. Sizing guards against the trial
// layout asking again while it runs.
void ApplyChartAutoSize(TKVCustomGraph &Chart, bool &Sizing, const std::function<void(int &, int &)> &NewSize);

class TKVChartItem : public TKVGraphPart
{
    Q_OBJECT
public:
    ~TKVChartItem() override;

    QString Text() const { return m_text; }
    void SetText(const QString &V) { Update(m_text, V); }
    TColor OutlineColor() const { return m_outlineColor; }
    void SetOutlineColor(TColor V) { Update(m_outlineColor, V); }
    TColor Color() const { return m_color; }
    void SetColor(TColor V) { Update(m_color, V); }
    // The number of visible items before this one.
    int VisibleIndex() const;
    void SetVisible(bool Value) override;

protected:
    // Items is the owning chart's list; Chart may be null (a detached item).
    TKVChartItem(TKVCustomGraph *Chart, TKVChartItemList *Items);
    // Files the item with its chart. The derived constructor calls it once
    // its own fields are set: the chart measures its items at once.
    void Register();

    double ItemValue() const { return m_value; }
    void SetItemValue(double V);

    template <class T> void Update(T &Field, const T &V)
    {
        if (ChangeField(Field, V))
            Changed();
    }

private:
    friend class TKVChartItemList;
    TKVCustomGraph *m_owner;
    TKVChartItemList *m_items;
    bool m_registered = false;
    int m_visibleIndex = 0; // set by the list when it numbers its items
    double m_value = 0;
    QString m_text;
    TColor m_outlineColor = clBlack;
    TColor m_color = clWhite;
};

// Frees a chart's items; each leaves the list as it goes.
void DeleteChartItems(TKVCustomGraph &Chart, TKVChartItemList &Items);
int CountVisibleItems(const TKVChartItemList &Items);

class TKVChartLegend
{
public:
    int LegendSpacing() const { return m_legendSpacing; }
    void SetLegendSpacing(int V) { Update(m_legendSpacing, V); }
    int LabelSpacing() const { return m_labelSpacing; }
    void SetLabelSpacing(int V) { Update(m_labelSpacing, V); }
    const TKVEqFont &LabelFont() const { return m_labelFont; }
    void SetLabelFont(const TKVEqFont &V) { Update(m_labelFont, V); }
    bool Visible() const { return m_visible; }
    void SetVisible(bool V);

    // Computed by Measure.
    int Width = 0;
    int Height = 0;
    int MaxTextWidth = 0;
    int BoxSize = 0;

protected:
    TKVChartLegend(TKVCustomGraph *Chart, int LabelSpacing);
    ~TKVChartLegend() = default;

    // Called when Visible changes, before the chart is told.
    virtual void VisibleChanged() {}

    template <class T> void Update(T &Field, const T &V)
    {
        if (ChangeField(Field, V))
            m_owner->GraphChanged();
    }

    const RasterFont &LabelRasterFont() const { return m_owner->RasterFontFor(m_labelFont); }
    Color32 LabelTextColor() const;
    // Sets BoxSize from the label font (three quarters of an "M").
    void MeasureBox(const RasterFont &Font);
    // An item's text measured as drawn; an empty text is one space high.
    static QPoint MeasureItemText(const RasterFont &Font, const QString &Text);
    // The coloured box of an item's row whose top is Y.
    void DrawItemBox(Bitmap32 &Bitmap, int X, int Y, const TKVChartItem &Item) const;

private:
    TKVCustomGraph *m_owner;
    int m_legendSpacing = 10;
    int m_labelSpacing;
    TKVEqFont m_labelFont;
    bool m_visible = true;
};
