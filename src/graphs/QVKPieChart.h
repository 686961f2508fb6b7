#pragma once
// The "piechart" element: a pie of shares computed from the problem's
// expressions with a legend, shown by a graph window that hosts a
// TKVPieChart. The object keeps only its settings; each control it makes is
// filled again from them at every update.

#include "graphs/ChartTypes.h"
#include "problem/QVKNamedObject.h"

#include <memory>
#include <vector>

class TKVPieChart;

// The legend words of "labelformat". A word selects the format at its own
// position in this list, so "fraction" selects the decimal share and
// "decimal" the reduced fraction; documents depend on this order.
extern const char *const PieLabelFormatWords[5];

struct TQVKPieLegend
{
    TKVPieLegendAlign LegendAlign = lpRight;
    int LegendSpacing = 10;
    int LabelSpacing = 5;
    bool Visible = true;
    TKVPieLegendLabelFormat LabelFormat = lfPercent;
    QString ValueFormat;

    void ReadFromXML(TXmlNode Element);
    void WriteToXML(TXmlNode Element) const;
};

struct TQVKPiePiece
{
    QString Desc;
    TColor Color = 0x0000FF; // red
    QString Value; // an expression; references are substituted

    void ReadFromXML(TXmlNode Element);
    void WriteToXML(TXmlNode Element) const;
};

enum TQVKPieSize { psSmall, psMedium, psLarge };

class TQVKPieChart : public TQVKNamedObject
{
public:
    explicit TQVKPieChart(TQVKObjectHolder *AOwner);
    ~TQVKPieChart() override;

    TQVKPieSize Size = psSmall;
    QString Title;
    TColor OutlineColor = 0;
    TQVKPieLegend Legend;
    std::vector<std::unique_ptr<TQVKPiePiece>> Pieces;

    // The pie's radius in pixels for a size.
    static int Radius(TQVKPieSize Size);

    void ReadFromXML(TXmlNode Element) override;
    void WriteToXML(TXmlNode Element) override;
    QObject *CreateControl(QObject *View, const QString &Params, const QString &PropertyName) override;
    void UpdateControl(QObject *View, QObject *Control, int &Baseline) override;
    void Clear() override;
    bool IsOutputObject() override { return true; }

    // Fills a chart from the settings (a headless chart or a window's).
    void ConfigureControl(TKVPieChart *Chart);
};
