#pragma once
// The "BarChart" element: bars valued by expressions on a value axis whose
// range and spacing are expressions, vertical or horizontal, with category
// labels or letters, a legend and free labels, shown by a graph window that
// hosts a TKVBarChart. The object keeps only its settings; each control it
// makes is filled again from them at every update.

#include "graphs/ChartTypes.h"
#include "problem/QVKNamedObject.h"

#include <memory>
#include <vector>

class TKVBarChart;
class TQVKBarChart;

// The bars one chart reads; the rest are left out with a load warning (no
// category axis shows more than a few hundred apart).
constexpr int MaxChartBars = 1000;

// A bar or a label of a chart; "hide"="1" hides it.
class TQVKBarChartComponent
{
public:
    explicit TQVKBarChartComponent(TQVKBarChart *Chart) : m_chart(Chart) {}
    virtual ~TQVKBarChartComponent() = default;
    bool Visible = true;

    virtual void GetDescription(QString &Text) const = 0;
    virtual void AddToControl(TKVBarChart *) {}
    virtual void WriteToXML(TXmlNode Element) const;
    virtual void ReadFromXML(TXmlNode Element);
    TQVKBarChart *GetChart() const { return m_chart; }

private:
    TQVKBarChart *m_chart;
};

class TQVKBarPiece : public TQVKBarChartComponent
{
public:
    using TQVKBarChartComponent::TQVKBarChartComponent;
    QString Value; // an expression
    TColor Color = 0;
    TColor LineColor = 0;
    QString Text;
    bool HideFromLegend = false;

    void GetDescription(QString &Text) const override;
    // A value that cannot be computed raises.
    void AddToControl(TKVBarChart *Chart) override;
    void WriteToXML(TXmlNode Element) const override;
    void ReadFromXML(TXmlNode Element) override;
};

class TQVKBarLabel : public TQVKBarChartComponent
{
public:
    using TQVKBarChartComponent::TQVKBarChartComponent;
    QString X, Y; // expressions
    QString Text;
    TColor LabelColor = 0;
    int Symbol = 0; // None, Circle, Square, Diamond, Cross, Plus, Triangle
    bool FillSymbol = false;
    TColor SymbolColor = 0;
    TColor SymbolBackground = 0xFFFFFF;
    int VAlign = 0; // Top, Bottom, Middle
    int HAlign = 0; // Left, Right, Center
    bool GraphUnits = false;
    int SymbolSize = 3;
    bool Formula = false;
    bool InterpretFunctions = false;

    void GetDescription(QString &Text) const override;
    // A label that fails is logged and left out.
    void AddToControl(TKVBarChart *Chart) override;
    void WriteToXML(TXmlNode Element) const override;
    void ReadFromXML(TXmlNode Element) override;
};

class TQVKBarChart : public TQVKNamedObject
{
public:
    explicit TQVKBarChart(TQVKObjectHolder *AOwner);
    ~TQVKBarChart() override;

    bool Grid = true;
    bool Legend = true;
    bool UseLetters = false;
    bool ZeroBar = false;
    bool Horizontal = false;
    int BarWidth = 20;
    int BarHeight = 400; // percent of the bar width
    int BarGap = 25;     // percent of the bar width
    QString Title;
    // The value axis.
    int AxisLabelSpacing = 2;
    QString AxisTitle;
    bool AxisTitleVertical = false;
    QString AxisMin = QStringLiteral("0");
    QString AxisMax = QStringLiteral("100");
    QString AxisTickSpacing = QStringLiteral("5");

    std::vector<std::unique_ptr<TQVKBarPiece>> Bars;
    std::vector<std::unique_ptr<TQVKBarLabel>> Labels;

    void ReadFromXML(TXmlNode Element) override;
    void WriteToXML(TXmlNode Element) override;
    QObject *CreateControl(QObject *View, const QString &Params, const QString &PropertyName) override;
    void UpdateControl(QObject *View, QObject *Control, int &Baseline) override;
    void Clear() override;
    bool IsOutputObject() override { return true; }

    void ConfigureControl(TKVBarChart *Chart);
    // An axis setting evaluated; a failure is logged and counts as 0.
    double AxisValue(const QString &Setting, const QString &Text);
};
