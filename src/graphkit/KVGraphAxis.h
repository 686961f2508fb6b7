#pragma once
// The scale of one direction of a graph frame: it maps axis values to
// pixels and back, builds the list of ticks (value, label, kind), draws its
// line, ticks, tick labels, grid lines, arrow heads and title, and measures
// the room its texts need outside the plot rectangle. A graph owns three:
// the horizontal AxisX, the vertical AxisY and the hidden alternate AltAxisY.
//
// Every setter compares, stores and asks the graph to rebuild its picture;
// a change of range, spacing, format, origin, location or label spacing also
// drops the tick list, which is built again at the next use.
//
// Conversions never raise: a zero scale, the logarithm of a value that is not
// positive or an overflow give 0, and pixel values are limited to +-10000
// before rounding.

#include "graphkit/GraphUtils.h"
#include "graphkit/KVGraphColor.h"
#include "platform/paint/Paint.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class TKVCustomGraph;
class Bitmap32;

enum TKVGraphTickType { ttNone, ttMinor, ttMajor };
enum TKVGraphAxisOrigin { aoZero, aoMinimum, aoMaximum, aoCustom };
enum class TKVGraphAxisType { Linear, Log };
enum TKVGraphTickStyle { tkNormal, tkInverted, tkFull };

struct TKVGraphTick
{
    double Value = 0;
    QString LabelText; // empty: no label
    TKVGraphTickType TickType = ttMajor;
    TAlignment Alignment = taCenter; // of the label along the axis
    bool HideGrid = false;
};

class TKVGraphTickList
{
public:
    int Count() const { return int(m_items.size()); }
    const TKVGraphTick &Items(int Index) const { return m_items.at(std::size_t(Index)); }

    void AddTick(const QString &LabelText, TAlignment Alignment, double Value, TKVGraphTickType TickType,
                 bool HideGrid);
    void AddMajorTick(const QString &LabelText, TAlignment Alignment, double Value);
    void AddMinorTick(double Value);
    // A label without a tick mark (category names of a bar chart).
    void AddTickLabel(const QString &LabelText, TAlignment Alignment, double Value);

private:
    std::vector<TKVGraphTick> m_items;
};

class TKVGraphAxis;
// Called when the tick list is built, with ProcessDefault False: the handler
// adds its ticks and sets ProcessDefault to have the regular ticks added too.
using TKVGraphOnBuildTickList =
    std::function<void(TKVGraphAxis *Sender, TKVGraphTickList *ATickList, bool &ProcessDefault)>;

// Room wanted outside the plot rectangle, one value per side.
struct TKVMarginNeeds
{
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    bool operator==(const TKVMarginNeeds &) const = default;
};

class TKVGraphAxis
{
public:
    // Orientation 0 horizontal, 1 vertical. The graph owns the axis.
    TKVGraphAxis(TKVCustomGraph *Graph, int Orientation);
    ~TKVGraphAxis();
    TKVGraphAxis(const TKVGraphAxis &) = delete;
    TKVGraphAxis &operator=(const TKVGraphAxis &) = delete;

    TKVCustomGraph *GetOwner() const { return m_graph; }

    // --- Published properties.
    double Minimum() const { return m_minimum; }
    void SetMinimum(double V);
    double Maximum() const { return m_maximum; }
    void SetMaximum(double V);
    double TickSpacing() const { return m_tickSpacing; }
    void SetTickSpacing(double V);
    QString ValueFormat() const { return m_valueFormat; }
    void SetValueFormat(const QString &V);
    TKVGraphAxisOrigin Origin() const { return m_origin; }
    void SetOrigin(TKVGraphAxisOrigin V);
    double OriginValue() const { return m_originValue; }
    void SetOriginValue(double V);
    TKVGraphAxisOrigin Location() const { return m_location; }
    void SetLocation(TKVGraphAxisOrigin V);
    double LocationValue() const { return m_locationValue; }
    void SetLocationValue(double V);
    int LabelSpacing() const { return m_labelSpacing; }
    void SetLabelSpacing(int V);
    TKVGraphAxisType AxisType() const { return m_axisType; }
    void SetAxisType(TKVGraphAxisType V);
    TColor Color() const { return m_color; }
    void SetColor(TColor V);
    bool ShowMaxArrow() const { return m_showMaxArrow; }
    void SetShowMaxArrow(bool V);
    bool ShowMinArrow() const { return m_showMinArrow; }
    void SetShowMinArrow(bool V);
    QString Title() const { return m_title; }
    void SetTitle(const QString &V);
    const TKVEqFont &TitleFont() const { return m_titleFont; }
    void SetTitleFont(const TKVEqFont &V);
    const TKVEqFont &LabelFont() const { return m_labelFont; }
    void SetLabelFont(const TKVEqFont &V);
    int TextAlias() const { return m_textAlias; }
    void SetTextAlias(int V);
    bool ShowGrid() const { return m_showGrid; }
    void SetShowGrid(bool V);
    bool GridMajor() const { return m_gridMajor; }
    void SetGridMajor(bool V);
    TKVGraphTickStyle TickStyle() const { return m_tickStyle; }
    void SetTickStyle(TKVGraphTickStyle V);
    TKVGraphOnBuildTickList OnBuildTickList;
    bool Visible() const { return m_visible; }
    void SetVisible(bool V);
    bool AltTitlePos() const { return m_altTitlePos; }
    void SetAltTitlePos(bool V);
    // Null until built.
    TKVGraphTickList *TickList() const { return m_tickList.get(); }
    // Plain fields: read at the next paint.
    int TickLabelMargin = 0;
    bool HideTicks = false;
    bool HideLabels = false;
    bool Zoomed = false; // kept for the owner; the axis does not read it

    // --- Unpublished state.
    int Orientation = 0;
    // The row of a horizontal axis line, the column of a vertical one; set
    // by the graph when it positions its axes.
    int Position = 0;
    int StartPixel() const { return m_startPixel; }
    int EndPixel() const { return m_endPixel; }
    double Scale() const { return m_scale; }
    int LabelGap = 5;
    int TitleExtent = 0;

    // --- Operations.
    void Changed();
    void SetRange(double AMinimum, double AMaximum);
    void SetPixelRange(int AStart, int AEnd);
    void UpdateScale(bool Notify);
    int ValueToPixel(double V) const;
    Fixed ValueToFixed(double V) const;
    double PixelToValue(int P) const;
    double FixedToValue(Fixed F) const;
    double PixelsToUnits(int D) const;
    QString FormatValue(double V) const;
    void ClearTickList();
    void BuildTickList();
    double GetCrossingValue() const;
    int GetCrossingPixel() const;
    void Draw(Bitmap32 &Bitmap);
    void DrawArrows(Bitmap32 &Bitmap);
    void DrawTitle(Bitmap32 &Bitmap);
    void DrawGrid(Bitmap32 &Bitmap, TColor GridColor);
    TKVMarginNeeds GetMarginNeeds(Bitmap32 &Bitmap);

private:
    // The unrounded, unlimited pixel of V; false when it cannot be computed
    // (no logarithm, NaN, or a finite V whose pixel overflows).
    bool RawPixel(double V, double &P) const;
    // ValueToPixel without the limit that keeps painted pixels near the
    // picture (only within a billion, to stay an integer): for measuring
    // and placing, never for painting.
    int TruePixel(double V) const;
    double RawValue(double P) const;
    void RangeChanged();
    void TicksChanged();
    bool IsMaxLocated() const { return m_location == aoMaximum; }
    int SignedTickLength(const TKVGraphTick &T) const;

    TKVCustomGraph *m_graph;
    double m_minimum = -10;
    double m_maximum = 10;
    double m_tickSpacing = 2;
    QString m_valueFormat = QStringLiteral("##0.##");
    TKVGraphAxisOrigin m_origin = aoZero;
    double m_originValue = 0;
    TKVGraphAxisOrigin m_location = aoZero;
    double m_locationValue = 0;
    int m_labelSpacing = 2;
    TKVGraphAxisType m_axisType = TKVGraphAxisType::Linear;
    TColor m_color = clBtnText;
    bool m_showMaxArrow = false;
    bool m_showMinArrow = false;
    QString m_title;
    TKVEqFont m_titleFont;
    TKVEqFont m_labelFont;
    int m_textAlias = 2;
    bool m_showGrid = true;
    bool m_gridMajor = false;
    TKVGraphTickStyle m_tickStyle = tkNormal;
    bool m_visible = true;
    bool m_altTitlePos = false;
    std::unique_ptr<TKVGraphTickList> m_tickList;
    int m_startPixel = 0;
    int m_endPixel = 0;
    double m_scale = 1;
};
