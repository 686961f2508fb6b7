#pragma once
// What the Graph Interactions window offers for one plot of an xygraph (the
// plot's "interaction" child): pickers for values on the X and Y axes,
// links that carry a marked point to other plots (of this graph or another
// xygraph), and parameters: problem variables with a range and an increment
// that the student varies with track bars.
//
// Ownership: the plot owns its interaction, the interaction its parameters.
// Graph is the plot's xygraph (not owned); a parameter's variable belongs
// to the problem and is looked up by name each time it is used.
//
// Plot references ("graph:plot.YX") are parsed by the xygraph
// (TQVKXYGraph::ParsePlotReference): the graph name is optional, the link
// mode word is one of XX, YY, XY, YX in any case, anything else is XX.

#include "expr/QVKExpression.h"
#include "expr/QVKValue.h"
#include "platform/xml/XmlDom.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

class TQVKVariable;
class TQVKXYGraph;
class TQVKXYPlot;

// How a point marked on the source plot is carried to a linked plot: XX the
// linked plot's points at the same x, YY at the same y, XY those whose y is
// the source point's x, YX those whose x is the source point's y.
enum TQVKPlotLinkMode : std::uint8_t { plmXX, plmYY, plmXY, plmYX };

// One plot reference resolved.
struct TQVKPlotLinkInfo
{
    TQVKXYGraph *Graph = nullptr; // the graph holding the plot, or null
    TQVKXYPlot *Plot = nullptr;   // the plot, or null when it is not found
    std::uint8_t LinkMode = plmXX;
    int Index = -1; // the link's position in the interaction's PlotLinks
    QString PlotName;
    QString GraphName;
};

// A problem variable the student varies over [Min, Max] by Inc.
class TQVKXYParam
{
public:
    explicit TQVKXYParam(TQVKXYGraph *AGraph);
    TQVKXYGraph *Graph;
    QString VarName;
    TQVKExpression Min, Max, Inc; // expressions of the graph's problem
    // The variable's value when the last change began, and the value chosen
    // on the track bar; empty until the window sets them.
    TQVKValue StartValue;
    TQVKValue TargetValue;
    // The problem's variable named VarName, or null.
    TQVKVariable *Variable() const;
};

class TQVKXYInteraction
{
public:
    explicit TQVKXYInteraction(TQVKXYGraph *AGraph);
    ~TQVKXYInteraction();
    TQVKXYInteraction(const TQVKXYInteraction &) = delete;
    TQVKXYInteraction &operator=(const TQVKXYInteraction &) = delete;

    TQVKXYGraph *Graph;
    bool XAxis = false; // offer a picker of the plot's x values
    bool YAxis = false; // ... of its y values
    std::vector<std::unique_ptr<TQVKXYParam>> Params;
    QStringList PlotLinks; // plot references
    // One line per changed variable ("label = value", CR LF between lines)
    // after and before a change; built by TQVKXYGraph::BuildChangeTexts and
    // shown in the hints of the moved and the starting curve.
    QString NewValuesText;
    QString OldValuesText;

    // Neither picker and no parameter: the plot is not interactive. Links
    // alone do not count.
    bool IsEmpty() const;

    int ParamCount() const { return int(Params.size()); }
    TQVKXYParam *GetParam(int Index) const { return Params.at(size_t(Index)).get(); }
    // A new parameter at Index; appended when Index is negative or past the end.
    TQVKXYParam *AddParam(int Index);

    int LinkCount() const { return int(PlotLinks.size()); }
    // PlotLinks[Index] parsed through Graph, with Info.Index set; true when
    // the linked plot exists.
    bool GetLink(int Index, TQVKPlotLinkInfo &Info) const;
    // Removes every link whose plot is not found.
    void DropDeadLinks();

    void ReadFromXML(TXmlNode Element);
    // Links whose plot is not found are dropped first.
    void WriteToXML(TXmlNode Element);
};
