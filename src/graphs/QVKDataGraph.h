#pragma once
// An xygraph's data graph ("datagraph"): array objects of the problem named
// as one X series and a list of Y series with their axis ranges. The Data
// Grapher window chooses which Y series to show and how (PlotMode, the
// chosen flags and axes); AddToControl then turns the chosen arrays into
// scatter parts and axis settings of the graph's control.
//
// Ownership: the xygraph owns its data graph (made on first use by
// TQVKXYGraph::GetDataGraph); the data graph owns its series. The array
// objects belong to the problem; the scatter parts made by AddToControl
// belong to the control and hold the arrays they read, so a control must be
// configured again once the problem's objects change.
//
// Failure: a missing array leaves its series out; an element that cannot be
// read as a finite number leaves its point out. Nothing here raises.

#include "platform/xml/XmlDom.h"
#include "utils/KVGeometry.h"

#include <QPointer>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class TKVCustomGraph;
class TKVGraphScatter;
class TQVKNamedObject;
class TQVKXYGraph;

// One series: an array and the axis range it is shown on.
class TQVKDataGraphSet
{
public:
    QString ArrayName;
    double Min = 0, Max = 0, Inc = 0; // axis range and tick spacing
    QString Format;                   // number template of the axis labels
    // Set by the Data Grapher window, not stored.
    bool Chosen = false;
    int Axis = 0; // 0 the Y axis, 1 the alternate Y axis at the right

    void ReadFromXML(TXmlNode Element);
    // "arrayname", "min", "max", "inc" always, then "format" when set.
    void WriteToXML(TXmlNode Element) const;
};

enum TQVKDataPlotMode : std::uint8_t {
    dpmNone,       // nothing shown
    dpmMultiple,   // several Y series over the X series
    dpmTwoAxes,    // one or two Y series, each on its own axis
    dpmScatter     // one Y series against another
};

class TQVKDataGraph
{
public:
    explicit TQVKDataGraph(TQVKXYGraph *AGraph);
    ~TQVKDataGraph();
    TQVKDataGraph(const TQVKDataGraph &) = delete;
    TQVKDataGraph &operator=(const TQVKDataGraph &) = delete;

    TQVKXYGraph *Graph;
    TQVKDataGraphSet XSeries;
    std::vector<std::unique_ptr<TQVKDataGraphSet>> YSeries;
    // How many series the Data Grapher window lets the student choose.
    int NumberSets = 5;
    // Chosen by the Data Grapher window, not stored.
    std::uint8_t PlotMode = dpmNone;
    int XIndex = 0, YIndex = 1; // the two Y series of a scatter diagram
    bool ScatterLines = false;  // join the points of a scatter diagram
    // The arrays found by the last AddToControl (null when missing).
    TQVKNamedObject *XArray = nullptr;
    TQVKNamedObject *YArray = nullptr;

    void ReadFromXML(TXmlNode Element);
    void WriteToXML(TXmlNode Element) const;
    // No Y series and a blank X array name: nothing worth writing.
    bool IsEmpty() const;

    int DataSetCount() const { return int(YSeries.size()); }
    TQVKDataGraphSet *GetDataSet(int Index) const { return YSeries.at(size_t(Index)).get(); }
    // A new Y series at Index; appended when Index is negative or past the end.
    TQVKDataGraphSet *AddDataSet(int Index);

    // Every Y series not chosen, on the Y axis.
    void ClearChoice();
    // Chooses Y series Index on Axis; an index out of range is ignored.
    void ChooseDataSet(int Index, int Axis);

    // Builds the chosen series' scatter parts and sets the axes from their
    // ranges. Called by the xygraph's control
    // configuration after its components.
    void AddToControl(TKVCustomGraph *Control);
    // The data handlers of the parts AddToControl makes: the point Index of
    // the part (false when a coordinate is missing, NaN or infinite), and
    // the indices to draw (the shorter array's length).
    bool GetDataValue(TKVGraphScatter *Part, int Index, TKVGraphPt &Pt);
    void GetDataRange(TKVGraphScatter *Part, int &Start, int &Count);

    // The problem's array object of that name, or null.
    TQVKNamedObject *FindArray(const QString &Name) const;
    // The array's length; 0 when it cannot be built.
    static int ArrayLength(TQVKNamedObject *Array);
    // Element Index of the array as a number; false when it is missing or
    // no finite number.
    static bool ArrayItem(TQVKNamedObject *Array, int Index, double &Value);

private:
    // The Y array each part of modes 1 and 2 reads. A part freed with its
    // control drops out of the list at the next AddToControl; the guard
    // also keeps a new part at a freed one's address from matching it.
    TQVKNamedObject *PartArray(TKVGraphScatter *Part) const;
    struct PartLink
    {
        QPointer<QObject> Part;
        TQVKNamedObject *Array;
    };
    std::vector<PartLink> m_partArrays;
};
