#pragma once
// The number line of a problem document (element "NumberLine"): an output
// object showing a horizontal axis with intervals on it. The axis range and
// tick spacing are expressions of the problem, evaluated each time the
// control is configured, so new variable values show at the next refresh.
//
// The object owns its intervals (TQVKNumberLinePlot, element "plot").
// Label children ("label") are kept as they were read and written back
// unchanged; they are not drawn yet.
//
// The control is a TKVNumberLine shown through a graph widget (made in
// QVKNumberLineControls.cpp); ConfigureControl also configures a number
// line someone else made, such as the one a number line answer shows.

#include "problem/QVKNamedObject.h"

#include <QPointer>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

class TKVNumberLine;
class TQVKNumberLine;

// 0x00BBGGRR, as the graph kit and the problem keep colours. (The graph
// kit's colour header and the problem's both name clNone, so this header
// includes neither, and no unit of the number line includes both.)
using TColor = std::int32_t;

// One interval of a number line.
class TQVKNumberLinePlot
{
public:
    explicit TQVKNumberLinePlot(TQVKNumberLine *AOwner) : Owner(AOwner) {}

    TQVKNumberLine *Owner;

    // What every plot of a graph has.
    bool Visible = true;
    QString Label; // reference name
    QString Title;
    TColor LineColor = 0;
    TColor ShiftColor = 0;
    int LineStyle = 0; // solid, dashed, dotted, dash-dot
    bool NoRegion = false;
    bool ArrowBegin = false;
    bool ArrowEnd = false;

    // The interval: its ends as expression texts (an empty one means the
    // interval has no such end), whether each end belongs to it, whether
    // each end's value is written over the line, and brackets instead of
    // circles.
    QString MinText;
    QString MaxText;
    bool MinInclude = false;
    bool MaxInclude = false;
    bool MinShowLabel = false;
    bool MaxShowLabel = false;
    bool IntervalNotation = false;

    // "[min,max)" and the like, for messages.
    void GetDescription(QString &Text) const;
    // Adds the interval's part to Control; an end that fails to evaluate
    // raises out of here.
    void AddToControl(TKVNumberLine *Control);
    void ReadFromXML(TXmlNode Element);
    void WriteToXML(TXmlNode Element) const;
};

class TQVKNumberLine : public TQVKNamedObject
{
public:
    explicit TQVKNumberLine(TQVKObjectHolder *AOwner);
    ~TQVKNumberLine() override;

    // Axis settings: expression texts, and the label spacing (-1 labels
    // every major tick, -2 only the ends and the origin).
    QString MinText = QStringLiteral("-10");
    QString MaxText = QStringLiteral("10");
    QString TickSpacingText = QStringLiteral("1");
    int LabelSpacing = -2;

    void ReadFromXML(TXmlNode Element) override;
    void WriteToXML(TXmlNode Element) override;
    // Frees every interval and label, last first.
    void Clear() override;
    bool IsOutputObject() override { return true; }
    // A graph widget showing a new number line; it becomes the print
    // control while the problem prints, else the display control.
    QObject *CreateControl(QObject *View, const QString &Params, const QString &PropertyName) override;
    // The number line takes the whole text width and is configured.
    void UpdateControlItem(QObject *View, TQVKRVControlItemInfo *Item) override;

    // Rebuilds Control's axis and intervals from the document. Parts tagged
    // -1 belong to whoever else draws on the control (an answer's cursor)
    // and stay. An axis setting that fails is logged and counts as 0; an
    // interval end that fails raises.
    void ConfigureControl(TKVNumberLine *Control);
    // The print control while the problem prints, else the display control;
    // null when that control is gone.
    TKVNumberLine *GetControl() const;

    int PlotCount() const { return int(m_plots.size()); }
    TQVKNumberLinePlot *GetPlot(int Index) const { return m_plots.at(std::size_t(Index)).get(); }
    TQVKNumberLinePlot *AddPlot();
    int LabelCount() const { return int(m_labels.size()); }
    // The label element as it was read.
    const QString &GetLabelXml(int Index) const { return m_labels.at(std::size_t(Index)); }

    // The value of an expression text of this object, as the axis settings
    // take it; raises the evaluator's error.
    double EvaluateText(const QString &Text);

    // True while the problem prints.
    bool IsPrinting() const;

private:
    double EvaluateSetting(const QString &Text, const QString &SettingName);

    std::vector<std::unique_ptr<TQVKNumberLinePlot>> m_plots;
    QStringList m_labels;
    QPointer<TKVNumberLine> m_displayControl;
    QPointer<TKVNumberLine> m_printControl;
};
