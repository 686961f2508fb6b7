#pragma once
// The number line of a problem document (element "NumberLine"): an output
// object showing a horizontal axis with intervals and labels on it. The axis
// range and tick spacing are expressions of the problem, evaluated each time
// the control is configured, so new variable values show at the next
// refresh.
//
// The number line is a graph like the xygraph: it owns its components, its
// intervals (TQVKNumberLinePlot, element "plot") and its labels
// (TQVKXYLabel, element "label"), and they reach the problem through the
// graph's services. A label sits at plot coordinates on the line as it
// would on an XY graph; the line is y = 0 and the strip runs from y = -1 at
// the bottom to y = 1 at the top.
//
// The control is a TKVNumberLine shown through a graph widget (made in
// QVKNumberLineControls.cpp); ConfigureControl also configures a number
// line someone else made, such as the one a number line answer shows.

#include "graphs/QVKXYGraph.h"

#include <QPointer>
#include <QString>

#include <memory>
#include <vector>

class TKVNumberLine;
class TQVKNumberLine;

// One interval of a number line.
class TQVKNumberLinePlot : public TQVKXYPlot
{
public:
    explicit TQVKNumberLinePlot(TQVKNumberLine *AOwner);

    // The interval: its ends as expressions (an empty text means the
    // interval has no such end), whether each end belongs to it, whether
    // each end's value is written over the line, and brackets instead of
    // circles.
    TQVKExpression Min, Max;
    bool MinInclude = false;
    bool MaxInclude = false;
    bool MinShowLabel = false;
    bool MaxShowLabel = false;
    bool IntervalNotation = false;

    // Intervals are written without a plot type.
    QString TypeWord() const override { return QString(); }
    // "[min,max)" and the like, for messages.
    void GetDescription(QString &Text) override;
    // Adds the interval's part to Control; an end that fails to evaluate
    // raises out of here. With brackets, the tick labels move down.
    void AddToControl(TKVCustomGraph *Control) override;

protected:
    void WriteKind(TXmlNode Element) override;
    void ReadKind(TXmlNode Element) override;
};

class TQVKNumberLine : public TQVKXYGraphBase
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

    // Rebuilds Control's axis, intervals and labels from the document.
    // Parts tagged -1 belong to whoever else draws on the control (an
    // answer's cursor) and stay. An axis setting that fails is logged and
    // counts as 0; an interval end that fails raises; a label that fails is
    // logged and left out.
    void ConfigureControl(TKVNumberLine *Control);
    // The print control while the problem prints, else the display control;
    // null when that control is gone.
    TKVNumberLine *GetControl() const;

    int PlotCount() const { return int(m_plots.size()); }
    TQVKNumberLinePlot *GetPlot(int Index) const { return m_plots.at(std::size_t(Index)); }
    TQVKNumberLinePlot *AddPlot();
    int LabelCount() const { return int(m_labels.size()); }
    TQVKXYLabel *GetLabel(int Index) const { return m_labels.at(std::size_t(Index)); }
    TQVKXYLabel *AddLabel();

private:
    double EvaluateAxisSetting(const QString &Text, const QString &SettingName);

    // The components in reading order; the two lists point into it.
    std::vector<std::unique_ptr<TQVKXYGraphComponent>> m_components;
    std::vector<TQVKNumberLinePlot *> m_plots;
    std::vector<TQVKXYLabel *> m_labels;
    QPointer<TKVNumberLine> m_displayControl;
    QPointer<TKVNumberLine> m_printControl;
};
