#pragma once
// The XY graph document object ("xygraph") and its components: plots of six
// kinds, labels, shapes, shaded regions and extra axis ticks. The model
// holds texts and expressions only; every time the rich text places or
// refreshes the graph, ConfigureControl evaluates them against the problem's
// current values and rebuilds the parts of the XY graph control
// (graphkit/QVKXYGraphControl.h).
//
// Ownership: the graph owns its components (in the order they were read)
// and its ticks and pre-drawn edit objects; the four component lists only
// point into that ownership. The control belongs to the widget that
// CreateControl returns, which the named-object framework owns.
//
// Units: QVKXYGraph.cpp reads, writes and builds the control's parts;
// QVKXYGraphInteract.cpp explores the graph (remembered values, plot
// references). Colours here are plain 0x00BBGGRR integers (TColor); the
// control turns them into its own when it builds the parts.
//
// Failure: evaluation errors never stop a graph (they are logged to the
// problem log and the part is left out); a histogram class with a colour
// that is no colour raises out of reading.

#include "expr/QVKExpression.h"
#include "graphs/QVKXYGraphEditObject.h"
#include "graphs/QVKXYInteraction.h"
#include "problem/QVKNamedObject.h"
#include "utils/KVGeometry.h"

#include <QImage>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <array>
#include <initializer_list>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class IQVKProblem;
class TQVKValue;
class TKVCustomGraph;
class TQVKXYGraph;
class TQVKXYGraphBase;
class TQVKXYGraphControl;
class TFrmXYGrapher;
class QMenu;
class TQVKDataGraph;

constexpr TColor XYColorNone = 0x1FFFFFFF;

// Line styles, shapes and alignments as the graph kit numbers them.
enum TXYLineStyle : std::uint8_t { xyLineSolid, xyLineDashed, xyLineDotted, xyLineDashDot };
enum TXYSymbol : std::uint8_t { xySymNone, xySymCircle, xySymSquare, xySymDiamond, xySymCross, xySymPlus, xySymTriangle };
enum TXYHAlign : std::uint8_t { xyLeft, xyRight, xyCenter };
enum TXYVAlign : std::uint8_t { xyTop, xyBottom, xyMiddle };

// The base of plots, labels, shapes and regions.
class TQVKXYGraphComponent
{
public:
    explicit TQVKXYGraphComponent(TQVKXYGraphBase *AGraph) : Graph(AGraph) {}
    virtual ~TQVKXYGraphComponent() = default;
    TQVKXYGraphComponent(const TQVKXYGraphComponent &) = delete;
    TQVKXYGraphComponent &operator=(const TQVKXYGraphComponent &) = delete;

    // The xygraph or number line the component belongs to.
    TQVKXYGraphBase *GetGraph() const { return Graph; }
    bool Visible = true;
    QString Label;
    QString Title;

    virtual void GetDescription(QString &Text) = 0;
    // Builds this component's parts on the control: an
    // xygraph's control, or a number line for its intervals and labels.
    virtual void AddToControl(TKVCustomGraph *Control) = 0;
    virtual void WriteToXML(TXmlNode Element);
    virtual void ReadFromXML(TXmlNode Element);
    virtual void ResetPoints() {}

protected:
    // An expression of the graph's problem: variables substituted, blank 0.
    TQVKExpression NewExpr() const;
    TQVKXYGraphBase *Graph;
};

// One point of a data plot or a shape, or a histogram class.
class TQVKXYPlotDataPoint
{
public:
    explicit TQVKXYPlotDataPoint(TQVKXYGraphBase *Graph);
    virtual ~TQVKXYPlotDataPoint() = default;
    TQVKExpression X;
    TQVKExpression Y;
    bool IsEmpty() const { return X.IsEmpty() && Y.IsEmpty(); }
    virtual void WriteToXML(TXmlNode Element);
    virtual void ReadFromXML(TXmlNode Element);
};

class TQVKXyPlotHistogramPoint : public TQVKXYPlotDataPoint
{
public:
    using TQVKXYPlotDataPoint::TQVKXYPlotDataPoint;
    TColor FillColor = 0x808000;
    TColor LineColor = 0;
    QString DataLabel;
    // (x + y) / 2; -2147483647 for an empty class. Raises as evaluation does.
    double Midpoint(TQVKXYGraphBase *Graph);
    void WriteToXML(TXmlNode Element) override;
    // A missing or invalid colour raises EConvertError.
    void ReadFromXML(TXmlNode Element) override;
};

class TQVKXYPlot;

class TQVKPlotMarker
{
public:
    double Value = 0;
    std::uint8_t Kind = 0; // 0 an x value, 1 a y value
    TColor Color = 0;
    TQVKXYPlot *SourcePlot = nullptr;
    std::uint8_t LinkMode = 0; // XX, YY, XY, YX
};

using TQVKDataPointList = std::vector<std::unique_ptr<TQVKXYPlotDataPoint>>;

class TQVKXYPlot : public TQVKXYGraphComponent
{
public:
    using TQVKXYGraphComponent::TQVKXYGraphComponent;
    TColor LineColor = 0;
    TXYLineStyle LineStyle = xyLineSolid;
    TColor ShiftColor = 0;
    bool NoRegion = false;
    bool ArrowBegin = false;
    bool ArrowEnd = false;
    // What the Graph Interactions window offers for this plot; owned, null
    // when the element has no "interaction" child.
    std::unique_ptr<TQVKXYInteraction> Interaction;

    // The "type" word the element is written with.
    virtual QString TypeWord() const = 0;
    void WriteToXML(TXmlNode Element) override;
    void ReadFromXML(TXmlNode Element) override;
    virtual void KeepStartPoints() {}
    virtual void PointsAtX(bool UseStart, TKVGraphPtArray &Points, double X);
    virtual void PointsAtY(bool UseStart, TKVGraphPtArray &Points, double Y);

    // The existing marker of that kind, source and link at Value (relative
    // tolerance 1e-12), else a new one appended.
    TQVKPlotMarker *AddMarker(std::uint8_t Kind, TQVKXYPlot *SourcePlot, std::uint8_t LinkMode, double Value);
    int MarkerCount() const { return int(m_markers.size()); }
    TQVKPlotMarker *GetMarker(int Index) const { return m_markers.at(size_t(Index)).get(); }
    void ClearMarkers() { m_markers.clear(); }

protected:
    virtual void WriteKind(TXmlNode) {}
    virtual void ReadKind(TXmlNode) {}
    // Parses the expressions a part samples; when one does not parse, the
    // part's samples all fail at once instead of parsing again each time.
    bool PrepareSampling(std::initializer_list<TQVKExpression *> Exprs);
    bool SamplingBroken = false;

private:
    std::vector<std::unique_ptr<TQVKPlotMarker>> m_markers;
};

class TQVKXYPlotFunc : public TQVKXYPlot
{
public:
    explicit TQVKXYPlotFunc(TQVKXYGraph *AGraph);
    TQVKExpression Fx, Min, Max;
    bool CustomLimits = false;
    double CurrentX = 0;
    QString TypeWord() const override { return QStringLiteral("function"); }
    void GetDescription(QString &Text) override;
    void AddToControl(TKVCustomGraph *Control) override;
    // The sampling handlers, also used by whoever turns the plot into a
    // polyline: false where fx fails.
    bool GetValue(double X, TKVGraphPt &Pt);
    void GetRange(double &AMin, double &AMax);

protected:
    void WriteKind(TXmlNode Element) override;
    void ReadKind(TXmlNode Element) override;
};

class TQVKXYPlotParam : public TQVKXYPlot
{
public:
    explicit TQVKXYPlotParam(TQVKXYGraph *AGraph);
    TQVKExpression Xt, Yt, Min, Max;
    double CurrentT = 0;
    QString TypeWord() const override { return QStringLiteral("parametric"); }
    void GetDescription(QString &Text) override;
    void AddToControl(TKVCustomGraph *Control) override;
    bool GetValue(double T, TKVGraphPt &Pt);
    void GetRange(double &AMin, double &AMax, int &Count);

protected:
    void WriteKind(TXmlNode Element) override;
    void ReadKind(TXmlNode Element) override;
};

class TQVKXYPlotLinear : public TQVKXYPlot
{
public:
    explicit TQVKXYPlotLinear(TQVKXYGraph *AGraph);
    TQVKExpression A, B, C;
    QString TypeWord() const override { return QStringLiteral("linear"); }
    void GetDescription(QString &Text) override;
    void AddToControl(TKVCustomGraph *Control) override;
    // True when the line runs along y (|a/b| >= 1, or a or b failing).
    bool RunsAlongY();
    bool GetValue(bool AlongY, double V, TKVGraphPt &Pt);

protected:
    void WriteKind(TXmlNode Element) override;
    void ReadKind(TXmlNode Element) override;
};

class TQVKXYPlotData : public TQVKXYPlot
{
public:
    explicit TQVKXYPlotData(TQVKXYGraph *AGraph);
    TQVKDataPointList Points;
    TXYSymbol Symbols = xySymCircle;
    bool FillSymbol = true;
    TColor SymbolColor = 0;
    TColor SymbolBackground = 0xFFFFFF;
    bool DrawLines = true;
    int SymbolSize = 2;

    QString TypeWord() const override { return QStringLiteral("data"); }
    void GetDescription(QString &Text) override;
    void AddToControl(TKVCustomGraph *Control) override;
    void ResetPoints() override { m_values.clear(); }
    void KeepStartPoints() override;
    // A marker label at each of Points; with a source plot, each point is
    // first carried onto this plot's current or kept points by the link mode.
    void AddMarkerLabels(TKVCustomGraph *Control, const TKVGraphPtArray &Points, const TQVKPlotMarker &Marker,
                         bool UseStart);
    void PointsAtX(bool UseStart, TKVGraphPtArray &Result, double X) override;
    void PointsAtY(bool UseStart, TKVGraphPtArray &Result, double Y) override;

    int PointCount() const { return int(Points.size()); }
    TQVKXYPlotDataPoint *GetPoint(int Index) const { return Points.at(size_t(Index)).get(); }
    TQVKXYPlotDataPoint *AddPoint(int Index);
    // The evaluated points, built first; gaps are (NaN, NaN).
    int ValueCount();
    TKVGraphPt GetValue(int Index);
    const TKVGraphPtArray &Values()
    {
        BuildPoints();
        return m_values;
    }
    int StartPointCount() const { return int(m_startValues.size()); }
    TKVGraphPt GetStartPoint(int Index) const { return m_startValues.at(size_t(Index)); }
    void BuildPoints();

protected:
    void WriteKind(TXmlNode Element) override;
    void ReadKind(TXmlNode Element) override;

private:
    TKVGraphPtArray m_values;
    TKVGraphPtArray m_startValues;
};

class TQVKXYPlotNormal : public TQVKXYPlot
{
public:
    struct Marker
    {
        bool ShowLine = false;
        TColor LineColor = 0;
        TXYLineStyle LineStyle = xyLineSolid;
        bool LabelTick = false;
        bool IncludeMu = false;
        int Offset = 0;
    };
    // In the order they are written.
    enum { mkSigNeg3, mkSigNeg2, mkSigNeg1, mkMu, mkSig1, mkSig2, mkSig3, mkX1, mkX2, mkCount };

    explicit TQVKXYPlotNormal(TQVKXYGraph *AGraph);
    TQVKExpression Mu, Sd, Min, Max, X1Value, X2Value;
    QString X1Format, X2Format;
    bool CustomLimits = false;
    std::array<Marker, mkCount> Markers;

    QString TypeWord() const override { return QStringLiteral("normal"); }
    void GetDescription(QString &Text) override;
    void AddToControl(TKVCustomGraph *Control) override;
    bool GetValue(double X, TKVGraphPt &Pt);
    void GetRange(double &AMin, double &AMax);

protected:
    void WriteKind(TXmlNode Element) override;
    void ReadKind(TXmlNode Element) override;

private:
    void AddMarker(TKVCustomGraph *Control, int Which, const QString &Text, double X, double Mu_, double Sd_);
};

class TQVKXYPlotHistogram : public TQVKXYPlot
{
public:
    explicit TQVKXYPlotHistogram(TQVKXYGraph *AGraph);
    QString DataArray;
    bool Relative = false;
    bool DataSet = true;
    bool ShowPolygon = false;
    bool ShowHistogram = true;
    std::vector<std::unique_ptr<TQVKXyPlotHistogramPoint>> Classes;

    QString TypeWord() const override { return QStringLiteral("histogram"); }
    void GetDescription(QString &Text) override;
    void AddToControl(TKVCustomGraph *Control) override;
    // The bar heights and class bounds for the array's values (empty
    // classes: height 0, bounds NaN). Heights follow the counting rules:
    // [lower, upper), the last class also its upper bound.
    void ComputeHeights(const std::vector<double> &Values, std::vector<double> &Heights,
                        std::vector<double> &Lower, std::vector<double> &Upper);

protected:
    void WriteKind(TXmlNode Element) override;
    void ReadKind(TXmlNode Element) override;
};

class TQVKSDGrapher;

class TQVKXYLabel : public TQVKXYGraphComponent
{
public:
    explicit TQVKXYLabel(TQVKXYGraphBase *AGraph);
    // Answers "@plot.Property(...)" in the position: made with the label
    // when it belongs to an xygraph; its polylines are rebuilt before each
    // placement.
    std::shared_ptr<TQVKSDGrapher> Resolver;
    TQVKExpression LocationX, LocationY;
    QString Text;
    TColor LabelColor = 0;
    std::uint8_t Units = 0; // plot, graph, intersect, xtick, ytick
    TXYVAlign VAlign = xyTop;
    TXYHAlign HAlign = xyLeft;
    TXYSymbol Symbol = xySymNone;
    bool FillSymbol = false;
    TColor SymbolColor = 0;
    TColor SymbolBackground = 0xFFFFFF;
    int Size = 2;
    bool Formula = false;
    bool InterpretFunctions = false;
    bool ExtendX = false, ExtendY = false, LabelX = false, LabelY = false;
    QString LabelXText, LabelYText;
    QString PlotInt1, PlotInt2;

    void GetDescription(QString &Text) override;
    void AddToControl(TKVCustomGraph *Control) override;
    void WriteToXML(TXmlNode Element) override;
    void ReadFromXML(TXmlNode Element) override;
};

class TQVKXYShape : public TQVKXYGraphComponent
{
public:
    explicit TQVKXYShape(TQVKXYGraph *AGraph);
    TQVKDataPointList Points;
    TColor LineColor = 0, FillColor = 0, CondLineColor = 0, CondFillColor = 0;
    TQVKExpression CondExpr;

    int PointCount() const { return int(Points.size()); }
    TQVKXYPlotDataPoint *GetPoint(int Index) const { return Points.at(size_t(Index)).get(); }
    TQVKXYPlotDataPoint *AddPoint(int Index);
    int VertexCount();
    TKVGraphPt GetVertex(int Index);
    void BuildVertices();

    void GetDescription(QString &Text) override;
    void AddToControl(TKVCustomGraph *Control) override;
    void WriteToXML(TXmlNode Element) override;
    void ReadFromXML(TXmlNode Element) override;
    void ResetPoints() override { m_vertices.clear(); }

private:
    TKVGraphPtArray m_vertices;
};

class TQVKXYRegion : public TQVKXYGraphComponent
{
public:
    explicit TQVKXYRegion(TQVKXYGraph *AGraph);
    TQVKExpression LocationX, LocationY;
    TColor Color = 255;
    int XOff = 0, YOff = 0;

    void GetDescription(QString &Text) override;
    void AddToControl(TKVCustomGraph *Control) override;
    void WriteToXML(TXmlNode Element) override;
    void ReadFromXML(TXmlNode Element) override;
};

class TQVKXYGraphTick
{
public:
    explicit TQVKXYGraphTick(TQVKXYGraph *AGraph);
    TQVKXYGraph *Graph;
    TQVKExpression Value;
    QString TickLabel;
    QString Format;
    std::uint8_t TickType = 0; // none, minor, major
    TXYHAlign Align = xyCenter;
    bool HideGrid = false;
    void ReadFromXML(TXmlNode Element);
    void WriteToXML(TXmlNode Element);
};

// One axis' settings.
struct TQVKXYAxisSettings
{
    TQVKExpression Min, Max, TickSpacing, TickSpacingEnlarged;
    int LabelSpacing = -1;
    int LabelSpacingEnlarged = 2;
    QString Title;
    QString Format = QStringLiteral("#.--");
    QString FormatEnlarged = QStringLiteral("#.--");
    std::uint8_t Location = 0; // zero, min, max
    std::uint8_t LabelOrigin = 0;
    std::uint8_t LabelOriginEnlarged = 0;
    bool EnlargedTicks = false;
    bool HideTicksEnlarged = false;
    bool Alt = false; // x: "below", y: "vertical"
};

// What the xygraph and the number line share: the owner of components and
// the problem's services the components use while they build their parts.
class TQVKXYGraphBase : public TQVKNamedObject
{
public:
    using TQVKNamedObject::TQVKNamedObject;
    virtual TColor MapColor(TColor Color) { return Color; }

    // Where two data plots cross, else NaN, NaN; a graph without data
    // plots has no crossings.
    virtual void FindPlotIntersection(const QString &Name1, const QString &Name2, TKVGraphPt &Point) const;

    // ---- services of the problem for the components ------------------------
    IQVKProblem *ExprProblem() const;
    // The expression's value; raises as the expression does. The object's
    // own Evaluate stays in reach beside it.
    using TQVKNamedObject::Evaluate;
    void Evaluate(TQVKExpression &Expr, TQVKValue &Value) const;
    double EvaluateDouble(TQVKExpression &Expr) const;
    // "Error in object %s setting %s" and the message logged; then 0. A
    // value that is no number raises.
    double EvaluateSetting(TQVKExpression &Expr, const QString &SettingName);
    QString Expand(const QString &Text, int Flags = 0) const;
    void Log(const QString &Message) const;
    QString FormatNumber(const QString &Template, double Value) const;
    bool IsPrinting() const;
    bool IsReviewMode() const;
    // The elements of the array object Name as numbers; false when there
    // is no such array object.
    bool GetArrayValues(const QString &Name, std::vector<double> &Values) const;
};

enum TXYGraphSize : std::uint8_t { xySmall, xyMedium, xyLarge, xyXLarge, xyCustom };
enum TXYZoomButton : std::uint8_t { zbNone, zbNorthEast, zbNorthWest, zbSouthEast, zbSouthWest };

class TQVKXYGraph : public TQVKXYGraphBase, public IQVKEditObjectOwner
{
public:
    explicit TQVKXYGraph(TQVKObjectHolder *AOwner);
    ~TQVKXYGraph() override;

    bool Grid = true;
    TXYGraphSize Size = xySmall;
    int CustomWidth = 230, CustomHeight = 230;
    std::uint8_t Style = 0; // normal, ti82
    QString GraphTitle;
    bool TitleAtTop = false;
    bool Anisotropic = false;
    bool SquareGraph = false;
    TXYZoomButton ZoomButton = zbNorthEast;
    bool XMinArrow = false, XMaxArrow = true, YMinArrow = false, YMaxArrow = true;
    bool HideXAxis = false, HideYAxis = false, HideXTicks = false, HideYTicks = false;
    QStringList GraphLinks;
    TQVKXYAxisSettings XAxis, YAxis;

    // The components in reading order; the lists below point into it.
    std::vector<std::unique_ptr<TQVKXYGraphComponent>> Components;
    std::vector<TQVKXYPlot *> Plots;
    std::vector<TQVKXYLabel *> Labels;
    std::vector<TQVKXYShape *> Shapes;
    std::vector<TQVKXYRegion *> Regions;
    std::vector<std::unique_ptr<TQVKXYGraphTick>> XTicks, YTicks;
    TQVKEditObjectList DrawObjects;

    // Takes the component and files it into its kind's list.
    template <class T>
    T *AddComponent(std::unique_ptr<T> C)
    {
        T *raw = C.get();
        InsertComponent(std::move(C));
        return raw;
    }
    void InsertComponent(std::unique_ptr<TQVKXYGraphComponent> C);
    int PlotCount() const { return int(Plots.size()); }
    TQVKXYPlot *GetPlot(int I) const { return Plots.at(size_t(I)); }
    TQVKXYGraphTick *AddXTick(int Index);
    TQVKXYGraphTick *AddYTick(int Index);

    TColor MapColor(TColor Color) override { return Style == 1 ? 0 : Color; }

    void ReadFromXML(TXmlNode Element) override;
    void WriteToXML(TXmlNode Element) override;
    // Returns a graph widget hosting a TQVKXYGraphControl.
    QObject *CreateControl(QObject *View, const QString &Params, const QString &PropertyName) override;
    void UpdateControl(QObject *View, QObject *Control, int &Baseline) override;
    // The printed graph shows what each drawing answer on it shows the
    // student (see TQVKSDGrapher::ShowOnPrintedGraph), then paints itself.
    bool GetPrintImage(TQVKControlInfo *Info, QPainter &Painter, const QRect &Rect) override;
    void ResetValue() override;
    void Clear() override;
    bool IsAnswerControl(TQVKControlInfo *) override { return false; }
    bool IsOutputObject() override { return true; }

    // Rebuilds the control's parts from the current values.
    void ConfigureControl(TQVKXYGraphControl *Control, bool WithZoomButton);
    // The control inside a widget CreateControl made, or the control itself.
    static TQVKXYGraphControl *ControlOf(QObject *Control);
    void LoadDrawObjects(class TGraphManager *Manager);
    // Frees the parts the components built on the live controls (they point
    // back at the components), keeping the student's drawing.
    void DropControlParts();
    // The last control configured for the screen (null before).
    TQVKXYGraphControl *DisplayControl() const;

    // Graph-drawing answers that draw on this graph, in registration order;
    // a null entry marks one that cleared the earlier drawings. Not owned: an
    // entry whose object has left the problem reads as null.
    void AddSDGrapher(TQVKNamedObject *Grapher);
    int SDGrapherCount() const { return int(m_sdGraphers.size()); }
    TQVKNamedObject *GetSDGrapher(int Index) const;
    // An answer works on this graph (its own enlarge on click is off).
    bool CursorAttached = false;
    // When set, the enlarge action calls it instead of the enlarge window.
    std::function<void(TQVKXYGraph *Sender)> OnEnlarge;

    // ---- view services (QVKXYGraphView.cpp) --------------------------------
    // Called with the enlarge window before it is shown, and after it closed
    // with OK; an answer that works on the graph sets them. ClearResponse
    // clears both (OnEnlarge stays with the answer that set it).
    std::function<void(TFrmXYGrapher *Sender)> OnEnlargeShow;
    std::function<void(TFrmXYGrapher *Sender)> OnEnlargeAccepted;
    void ClearResponse() override;
    // The print control while the problem prints, else the display control;
    // either may be null.
    TQVKXYGraphControl *GetControl() const;
    // Every control made for the graph and still alive, oldest first.
    int ControlCount() const;
    TQVKXYGraphControl *GetControlItem(int Index) const;
    // OnEnlarge when set; otherwise a larger copy of the graph in a modal
    // window. Sender: the graph control, its widget or the zoom button
    // (what the user drew on it is copied), or anything else (nothing is).
    void ShowEnlarged(QObject *Sender);
    void ShowEnlargedFromControl();
    // The corner button that enlarges the graph, the title's room beside
    // it and the double click; none of them for zoombtn "None".
    void SetupZoomButton(TQVKXYGraphControl *Control);
    // A graph the student explores (a data graph, an interactive plot) or
    // an answer works on does not enlarge on a double click.
    void ControlDblClick(TQVKXYGraphControl *Sender);
    // The Help button of a control's palette: the problem's graph help.
    void DoControlHelp();
    // A click on the plot opens the Data Grapher for a data graph, else the
    // Graph Interactions window for interactive plots.
    void ControlPlotClick(TQVKXYGraphControl *Sender, double X, double Y);
    // The right-click menu of a graph in preview: save as GIF, copy.
    void ShowPopupMenu(TKVCustomGraph *Sender, int X, int Y);
    // The menu, once made (for tests), else null.
    QMenu *PopupMenu() const { return m_popupMenu.get(); }
    // The last right-clicked control's picture: to a GIF file the user
    // picks, or to the clipboard. Nothing without a live control.
    void SaveGIFImage();
    void CopyToClipboard();

    // The first plot labelled Name (case ignored), else null.
    TQVKXYPlot *FindPlot(const QString &Name) const;
    // Where two data plots cross (tolerance 0.02), else NaN, NaN.
    void FindPlotIntersection(const QString &Name1, const QString &Name2, TKVGraphPt &Point) const override;

    // ---- data graph and plot interactions --------------------------------
    // The data graph, made on first use; owned.
    TQVKDataGraph *GetDataGraph();
    // A data graph exists and is not empty.
    bool HasDataGraph() const;
    // Some plot has an interaction that is not empty.
    bool HasInteractivePlots() const;
    // While set, data plots show their kept starting curve beside the moved one.
    bool Interacting = false;
    // Interacting, and every plot keeps its current points as the starting curve.
    void BeginInteraction();
    void EndInteraction();
    // Remembers the named object's current value unless that name (case
    // ignored) is already remembered: the first value is the one to restore.
    // Raises, remembering nothing, when the problem has no such object.
    void RememberVarValue(const QString &Name);
    // The remembered value, or empty.
    void GetVarValue(const QString &Name, TQVKValue &Value) const;
    // Puts every remembered variable back, resets the problem's arrays and
    // this graph's points and forgets the values; with nothing remembered it
    // does nothing at all.
    void RestoreVarValues();
    // Fills each interaction's NewValuesText and OldValuesText with the
    // parameters whose variable changed since it was remembered.
    void BuildChangeTexts();
    // Resolves "graph:plot.MODE" (graph and mode optional); true when the
    // plot was found.
    bool ParsePlotReference(const QString &Text, TQVKPlotLinkInfo &Ref) const;
    int GraphLinkCount() const { return int(GraphLinks.size()); }
    // The xygraph named by graph link Index, else null.
    TQVKXYGraph *GetLinkedGraph(int Index) const;
    // Where the line a x + b y = c meets the graph's Y range (steep line) or
    // X range; false when a and b are both zero or a value fails.
    bool GetLinearPlotEnds(TQVKXYPlotLinear *Plot, TKVGraphPt &P1, TKVGraphPt &P2);

    // IQVKEditObjectOwner, for the pre-drawn objects.
    double EvaluatePointText(const QString &Text) override;
    TQVKXYGraphEditObject *FindRuleObject(const QString &) override { return nullptr; }
    bool GetAxisRanges(double &XMin, double &XMax, double &YMin, double &YMax) override;
    IQVKProblemHost *Problem() override { return ProblemHost(); }

private:
    std::unique_ptr<TQVKDataGraph> m_dataGraph;
    struct TQVKXYGraphVarValue
    {
        QString Name;
        TQVKValue Value;
    };
    std::vector<TQVKXYGraphVarValue> m_varValues;
    std::vector<TQVKNamedObject *> m_sdGraphers;
    // Forgotten when their widget frees them.
    QPointer<QObject> m_displayControl;
    QPointer<QObject> m_printControl;
    // View services: every control made (freed ones read as null), the
    // popup menu and the control it was opened on.
    std::vector<QPointer<QObject>> m_controls;
    std::unique_ptr<QMenu> m_popupMenu;
    QPointer<QObject> m_clickedControl;
    QImage ClickedControlImage() const;
};

// The points where the polyline meets the vertical line at X (a gap, NaN,
// meets nothing); PointsOnPolylineAtY the same for a horizontal line.
TKVGraphPtArray PointsOnPolylineAtX(const TKVGraphPtArray &Points, double X);
TKVGraphPtArray PointsOnPolylineAtY(const TKVGraphPtArray &Points, double Y);
