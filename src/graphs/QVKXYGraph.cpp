// The xygraph: its reading, writing and bookkeeping, the problem's services
// its components use while they build their parts, and its control:
// configuring the frame from the graph's settings and building each
// component's parts on it.

#include "graphs/QVKXYGraph.h"

#include "graphs/QVKDataGraph.h"
#include "graphs/QVKSDGrapher.h"

#include "expr/IQVKProblem.h"
#include "expr/QVKExprParser.h"
#include "expr/QVKOrderedPairData.h"
#include "expr/QVKValue.h"
#include "graphkit/EditableGraphObject.h"
#include "graphkit/GraphManager.h"
#include "graphkit/KVGraphAxis.h"
#include "graphkit/KVGraphFunction.h"
#include "graphkit/KVGraphParts.h"
#include "graphkit/KVGraphWidget.h"
#include "graphkit/QVKXYGraphControl.h"
#include "problem/IQVKProblemHost.h"
#include "problem/QVKArray.h"
#include "problem/QVKElement.h"
#include "graphs/ChartProblem.h"
#include "utils/AttrReaders.h"
#include "utils/KVMath.h"

#include <QColor>
#include <QMenu>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace {

// A graph shows at most this many pre-drawn objects, as many as a saved
// drawing keeps: each is made afresh whenever the graph is shown, and each
// paint works out every point of each.
constexpr size_t MaxDrawObjects = 1000;

// The position in this table is the enum value: writers index it with the enum and ReadEnum's
// result is cast back. A word inserted or moved here changes the meaning of saved graphs unless
// TXYLineStyle changes with it. The same numbers are cast on to TKVGRLineStyle when parts are
// made.
const char *const LineStyleWords[] = {"Solid", "Dashed", "Dotted", "Dashdot"};
// Ordered as TXYSymbol and, through the cast in AddToControl, as TKVGRShape. "None" at index 0 is
// also what an unknown word reads as.
const char *const SymbolWords[] = {"None", "Circle", "Square", "Diamond", "Cross", "Plus", "Triangle"};
// The index is a TXYHAlign that is later cast to TAlignment, so the order here ties the file
// format, the enum and the graph kit together.
const char *const HAlignWords[] = {"Left", "Right", "Center"};
const char *const VAlignWords[] = {"Top", "Bottom", "Middle"};
// The index is stored in a label's Units and switched on by number in TQVKXYLabel::AddToControl: 2
// is the crossing of two plots, 3 and 4 hang the label on an axis.
const char *const UnitWords[] = {"plot", "graph", "intersect", "xtick", "ytick"};
const char *const TickTypeWords[] = {"none", "minor", "major"};
// The first four words also index NormalSides and Ti82Sizes. "custom" has no entry in those
// tables, so ConfigureControl has to test for it before looking a size up.
const char *const SizeWords[] = {"small", "medium", "large", "xlarge", "custom"};
const char *const ZoomWords[] = {"None", "North-East", "North-West", "South-East", "South-West"};
// One tag for each marker index, in the order of the mk constants. Both ReadKind and WriteKind
// loop to mkCount over this table and Markers together, so a new marker needs an entry in both.
const char *const MarkerTags[] = {"signeg3marker", "signeg2marker", "signeg1marker", "mumarker", "sig1marker",
                                  "sig2marker",    "sig3marker",    "x1marker",      "x2marker"};

QString Attr(TXmlNode E, const char *Name) { return E.Attribute(QLatin1String(Name)); }
void Set(TXmlNode E, const char *Name, const QString &Value) { E.SetAttribute(QLatin1String(Name), Value); }
bool ReadBool(TXmlNode E, const char *Name, bool Default = false) { return AttrToBool(Attr(E, Name), Default); }
// A false flag leaves no attribute behind, so this suits only flags whose reader defaults to
// false. The axis arrows, two of which default to true, are written as an explicit 0 or 1 instead.
void WriteFlag(TXmlNode E, const char *Name, bool On)
{
    if (On)
        Set(E, Name, QStringLiteral("1"));
}
TColor ReadColor(TXmlNode E, const char *Name, TColor Default) { return AttrToColor(Attr(E, Name), Default); }
// Default has to be the value the matching ReadColor call falls back on. If the two drift apart, a
// colour equal to the old default is left out here and comes back as another one.
void WriteColorIf(TXmlNode E, const char *Name, TColor C, TColor Default)
{
    if (C != Default)
        Set(E, Name, ColorToAttr(C));
}
// Taking the array by reference lets the compiler supply N, so the loop follows the table's length
// by itself. Case and outer blanks do not matter, and a word that is not in the table gives
// Default rather than an error.
template <std::size_t N>
int ReadEnum(TXmlNode E, const char *Name, const char *const (&Words)[N], int Default)
{
    const QString t = Attr(E, Name).trimmed();
    for (std::size_t i = 0; i < N; ++i)
        if (t.compare(QLatin1String(Words[i]), Qt::CaseInsensitive) == 0)
            return int(i);
    return Default;
}
void SetExprText(TQVKExpression &Expr, TXmlNode E, const char *Name) { Expr.SetText(Attr(E, Name)); }
QString Trimmed(const TQVKExpression &E) { return E.Text().trimmed(); }

// Strict colour conversion: a colour name or a number, else EConvertError.
TColor StrictColor(const QString &Text)
{
    // AttrToColor reports failure only by returning the default, which could also be a real
    // colour. Parsing twice with two different defaults settles it: text that parses gives the
    // same result both times, text that does not gives 0x7EADBEEF and then 0x7EADBEEE.
    const TColor a = AttrToColor(Text, 0x7EADBEEF);
    const TColor b = AttrToColor(Text, 0x7EADBEEE);
    if (a != b)
        throw EConvertError(QStringLiteral("'%1' is not a valid color value").arg(Text));
    return a;
}

// A new point at Index of Points, or at the end when Index is outside.
TQVKXYPlotDataPoint *InsertPoint(TQVKDataPointList &Points, int Index, TQVKXYGraphBase *Graph)
{
    // The list owns the point; the raw pointer is taken before the move because the unique_ptr is
    // empty afterwards. It stays good while the list grows, since only the owning pointers are
    // shifted about.
    auto p = std::make_unique<TQVKXYPlotDataPoint>(Graph);
    TQVKXYPlotDataPoint *raw = p.get();
    if (Index < 0 || Index >= int(Points.size()))
        Points.push_back(std::move(p));
    else
        Points.insert(Points.begin() + Index, std::move(p));
    return raw;
}

// "{x, y}, {x, y}, ..." stopped at 50 characters.
QString PointsDescription(const TQVKDataPointList &Points)
{
    // The length is tested after a whole point has been added, so no coordinate is cut in the
    // middle and the text can run somewhat past 50 characters before the dots.
    QString s;
    for (const auto &p : Points) {
        if (!s.isEmpty())
            s += QStringLiteral(", ");
        s += QLatin1Char('{') + p->X.Text() + QStringLiteral(", ") + p->Y.Text() + QLatin1Char('}');
        if (s.size() > 50) {
            s += QStringLiteral("...");
            break;
        }
    }
    return s;
}

// Appends to whatever Points already holds. The caller has to drop the values it computed from the
// list afterwards, as ReadKind and the shape's ReadFromXML do. With FirstOnly the search ends at
// the first data element, even if that one has no points.
void ReadDataPoints(TQVKXYGraphBase *Graph, TXmlNode Element, TQVKDataPointList &Points, bool FirstOnly)
{
    for (TXmlNode data : Element.Children(TXmlNodeType::Element)) {
        if (data.Name().compare(QLatin1String("data"), Qt::CaseInsensitive) != 0)
            continue;
        for (TXmlNode pt : data.Children(TXmlNodeType::Element)) {
            if (pt.Name().compare(QLatin1String("pt"), Qt::CaseInsensitive) != 0)
                continue;
            auto p = std::make_unique<TQVKXYPlotDataPoint>(Graph);
            p->ReadFromXML(pt);
            Points.push_back(std::move(p));
        }
        if (FirstOnly)
            break;
    }
}

// The data element is written even when no point is left to go in it. Empty points are skipped, so
// positions in the file can differ from indexes in the list.
void WriteDataPoints(TXmlNode Element, const TQVKDataPointList &Points)
{
    TXmlNode data = Element.AppendElement(QStringLiteral("data"));
    for (const auto &p : Points)
        if (!p->IsEmpty())
            p->WriteToXML(data.AppendElement(QStringLiteral("pt")));
}

} // namespace

// ---- components -------------------------------------------------------------

TQVKExpression TQVKXYGraphComponent::NewExpr() const
{
    // The problem taken here may still be null, when the component is made before the graph has a
    // host. TQVKXYGraphBase::Evaluate therefore sets it again at each evaluation.
    return TQVKExpression::CreateWithVariables(Graph ? Graph->ExprProblem() : nullptr);
}

// The attributes common to all components. Derived classes call this first and add their own to
// the same element.
void TQVKXYGraphComponent::WriteToXML(TXmlNode Element)
{
    WriteFlag(Element, "hide", !Visible);
    if (!Label.trimmed().isEmpty())
        Set(Element, "label", Label.trimmed());
    if (!Title.trimmed().isEmpty())
        Set(Element, "title", Title.trimmed());
}

void TQVKXYGraphComponent::ReadFromXML(TXmlNode Element)
{
    // The file stores the opposite of the field: with no "hide" attribute the component is
    // visible, which is why WriteToXML writes it only for hidden ones.
    Visible = !ReadBool(Element, "hide");
    Label = Attr(Element, "label");
    Title = Attr(Element, "title").trimmed();
}

TQVKXYPlotDataPoint::TQVKXYPlotDataPoint(TQVKXYGraphBase *Graph)
    : X(TQVKExpression::CreateWithVariables(Graph ? Graph->ExprProblem() : nullptr)),
      Y(TQVKExpression::CreateWithVariables(Graph ? Graph->ExprProblem() : nullptr))
{
}

void TQVKXYPlotDataPoint::WriteToXML(TXmlNode Element)
{
    Set(Element, "x", X.Text());
    Set(Element, "y", Y.Text());
}

void TQVKXYPlotDataPoint::ReadFromXML(TXmlNode Element)
{
    SetExprText(X, Element, "x");
    SetExprText(Y, Element, "y");
}

// For a class from 10 to 20 this gives (10 + 20) / 2 = 15, and the order of the two bounds does
// not matter. The large negative result stands for a class without bounds; the tick builder skips
// such classes before asking. A bound that does not evaluate throws to the caller.
double TQVKXyPlotHistogramPoint::Midpoint(TQVKXYGraphBase *Graph)
{
    if (IsEmpty())
        return -2147483647.0;
    return (Graph->EvaluateDouble(X) + Graph->EvaluateDouble(Y)) / 2;
}

void TQVKXyPlotHistogramPoint::WriteToXML(TXmlNode Element)
{
    TQVKXYPlotDataPoint::WriteToXML(Element);
    Set(Element, "fillcolor", ColorToAttr(FillColor));
    Set(Element, "linecolor", ColorToAttr(LineColor));
    Set(Element, "datalabel", DataLabel);
}

// X and Y hold the two class bounds here. Unlike the other colours of a graph these have no
// fallback: text that is no colour throws EConvertError out of the read. The writer always puts
// both colours down, so a saved class reads back.
void TQVKXyPlotHistogramPoint::ReadFromXML(TXmlNode Element)
{
    TQVKXYPlotDataPoint::ReadFromXML(Element);
    FillColor = StrictColor(Attr(Element, "fillcolor"));
    LineColor = StrictColor(Attr(Element, "linecolor"));
    DataLabel = Attr(Element, "datalabel");
}

// ---- plots ------------------------------------------------------------------

void TQVKXYPlot::WriteToXML(TXmlNode Element)
{
    TQVKXYGraphComponent::WriteToXML(Element);
    // The line colour and style are written whatever their values, while the flags below appear
    // only when set.
    Set(Element, "linecolor", ColorToAttr(LineColor));
    Set(Element, "linestyle", QLatin1String(LineStyleWords[LineStyle]));
    // The shift colour is left out when it equals the line colour, because reading falls back on
    // the line colour for it.
    WriteColorIf(Element, "shiftcolor", ShiftColor, LineColor);
    WriteFlag(Element, "noregion", NoRegion);
    WriteFlag(Element, "arrowbegin", ArrowBegin);
    WriteFlag(Element, "arrowend", ArrowEnd);
    if (Interaction && !Interaction->IsEmpty())
        Interaction->WriteToXML(Element.AppendElement(QStringLiteral("Interaction")));
    // A number line's intervals are its only kind of plot and carry no type.
    if (!TypeWord().isEmpty())
        Set(Element, "type", TypeWord());
    // The derived class adds its own attributes and children last, to the same element.
    WriteKind(Element);
}

void TQVKXYPlot::ReadFromXML(TXmlNode Element)
{
    TQVKXYGraphComponent::ReadFromXML(Element);
    LineColor = ReadColor(Element, "linecolor", 0);
    // The line colour just read is the default here, so the two reads must stay in this order.
    // Swapped, a plot without "shiftcolor" would take the colour LineColor had before the read.
    ShiftColor = ReadColor(Element, "shiftcolor", LineColor);
    LineStyle = TXYLineStyle(ReadEnum(Element, "linestyle", LineStyleWords, 0));
    NoRegion = ReadBool(Element, "noregion");
    ArrowBegin = ReadBool(Element, "arrowbegin");
    ArrowEnd = ReadBool(Element, "arrowend");
    // Only the first interaction element counts; the break ends the search. The plot knows its
    // graph by the base type, so the cast gives null on a graph that is no xygraph.
    for (TXmlNode c : Element.Children(TXmlNodeType::Element)) {
        if (c.Name().compare(QLatin1String("interaction"), Qt::CaseInsensitive) != 0)
            continue;
        Interaction = std::make_unique<TQVKXYInteraction>(dynamic_cast<TQVKXYGraph *>(Graph));
        Interaction->ReadFromXML(c);
        break;
    }
    // Runs after the common attributes, so a kind's reader can rely on them.
    ReadKind(Element);
}

// Plots without a stored list of points answer with an empty result. Marker code asks whichever
// plot a marker names, so these defaults let it ask without knowing the kind.
void TQVKXYPlot::PointsAtX(bool, TKVGraphPtArray &Points, double) { Points.clear(); }
void TQVKXYPlot::PointsAtY(bool, TKVGraphPtArray &Points, double) { Points.clear(); }

// Asking twice for the same marker gives back the existing one, so repeated requests do not pile
// up labels. The plot owns the marker, and the pointer stays good as others are added because each
// is allocated on its own.
TQVKPlotMarker *TQVKXYPlot::AddMarker(std::uint8_t Kind, TQVKXYPlot *SourcePlot, std::uint8_t LinkMode, double Value)
{
    for (const auto &m : m_markers) {
        // The tolerance is relative to the smaller of the two values: near 5 it is 5e-12. If
        // either value is 0 the tolerance is 0 and only an exact match counts.
        const double tol = 1e-12 * std::min(std::fabs(m->Value), std::fabs(Value));
        if (m->Kind == Kind && m->SourcePlot == SourcePlot && m->LinkMode == LinkMode &&
            std::fabs(m->Value - Value) <= tol)
            return m.get();
    }
    auto m = std::make_unique<TQVKPlotMarker>();
    m->Kind = Kind;
    m->SourcePlot = SourcePlot;
    m->LinkMode = LinkMode;
    m->Value = Value;
    m_markers.push_back(std::move(m));
    return m_markers.back().get();
}

namespace {

// Only the one free variable of a sampled expression is accepted; its value
// is the plot's current sample.
void BindFreeVariable(TQVKExpression &Expr, const char *Var, const double *Current)
{
    // The handlers outlive this call, so the name is copied into them by value.
    const QString var = QLatin1String(Var);
    Expr.OnSymbolicVariable = [var](TQVKExprSymbolicVar *, const QString &Name) {
        if (Name.compare(var, Qt::CaseInsensitive) != 0)
            throw Exception(QStringLiteral("Invalid variable name: %1. Expression must be a function of %2.")
                                .arg(Name, var));
    };
    // The sample is read through the pointer at the moment of evaluation, so a plot only has to
    // set its current value and evaluate again. The pointer aims at a member of the plot, so the
    // plot must stay at its address for as long as the expression is used.
    Expr.OnSymbolicValue = [Current](const TQVKExprSymbolicVar *, const QString &, TQVKValue &Result) {
        Result = TQVKValue::FromReal(*Current);
    };
}

} // namespace

TQVKXYPlotFunc::TQVKXYPlotFunc(TQVKXYGraph *AGraph)
    : TQVKXYPlot(AGraph), Fx(NewExpr()), Min(NewExpr()), Max(NewExpr())
{
    // Only the function itself may use x. Min and Max are ordinary expressions of the problem's
    // variables and get no handler.
    BindFreeVariable(Fx, "x", &CurrentX);
}

void TQVKXYPlotFunc::GetDescription(QString &Text) { Text = QStringLiteral("f(x)=") + Fx.Text(); }

void TQVKXYPlotFunc::WriteKind(TXmlNode E)
{
    // The three texts are written even when empty; AddToControl, not the file, decides whether
    // there is enough to draw.
    Set(E, "fx", Fx.Text());
    Set(E, "min", Min.Text());
    Set(E, "max", Max.Text());
    WriteFlag(E, "customlimits", CustomLimits);
}

void TQVKXYPlotFunc::ReadKind(TXmlNode E)
{
    SetExprText(Fx, E, "fx");
    SetExprText(Min, E, "min");
    SetExprText(Max, E, "max");
    CustomLimits = ReadBool(E, "customlimits");
}

TQVKXYPlotParam::TQVKXYPlotParam(TQVKXYGraph *AGraph)
    : TQVKXYPlot(AGraph), Xt(NewExpr()), Yt(NewExpr()), Min(NewExpr()), Max(NewExpr())
{
    // Both coordinates read the same CurrentT, so setting it once samples x and y at the same
    // parameter.
    BindFreeVariable(Xt, "t", &CurrentT);
    BindFreeVariable(Yt, "t", &CurrentT);
}

void TQVKXYPlotParam::GetDescription(QString &Text)
{
    Text = QStringLiteral("x(t)=") + Xt.Text() + QStringLiteral(", y(t)=") + Yt.Text();
}

void TQVKXYPlotParam::WriteKind(TXmlNode E)
{
    Set(E, "xt", Xt.Text());
    Set(E, "yt", Yt.Text());
    Set(E, "min", Min.Text());
    Set(E, "max", Max.Text());
}

void TQVKXYPlotParam::ReadKind(TXmlNode E)
{
    SetExprText(Xt, E, "xt");
    SetExprText(Yt, E, "yt");
    SetExprText(Min, E, "min");
    SetExprText(Max, E, "max");
}

TQVKXYPlotLinear::TQVKXYPlotLinear(TQVKXYGraph *AGraph) : TQVKXYPlot(AGraph), A(NewExpr()), B(NewExpr()), C(NewExpr())
{
}

void TQVKXYPlotLinear::GetDescription(QString &Text)
{
    // The three texts go in through one arg call, which replaces the markers in a single pass.
    // With chained calls, a "%2" inside the author's own text would be taken for a marker.
    Text = QStringLiteral("(%1)x+(%2)y=%3").arg(A.Text(), B.Text(), C.Text());
}

void TQVKXYPlotLinear::WriteKind(TXmlNode E)
{
    Set(E, "a", A.Text());
    Set(E, "b", B.Text());
    Set(E, "c", C.Text());
}

void TQVKXYPlotLinear::ReadKind(TXmlNode E)
{
    SetExprText(A, E, "a");
    SetExprText(B, E, "b");
    SetExprText(C, E, "c");
}

TQVKXYPlotData::TQVKXYPlotData(TQVKXYGraph *AGraph) : TQVKXYPlot(AGraph)
{
    // Style 1 is the "ti82" look. This default serves plots made in code; ReadKind replaces it,
    // and a plot read without a "symbols" attribute ends up with none.
    if (AGraph && AGraph->Style == 1)
        Symbols = xySymSquare;
}

void TQVKXYPlotData::GetDescription(QString &Text) { Text = PointsDescription(Points); }

// The computed values are dropped because BuildPoints does nothing while it has some. Fill the new
// point in before asking for values again: a point still blank at that time is stored as a NaN
// pair and stays so until the values are cleared.
TQVKXYPlotDataPoint *TQVKXYPlotData::AddPoint(int Index)
{
    m_values.clear();
    return InsertPoint(Points, Index, Graph);
}

// Counts computed points, not the entries of Points. One entry whose x and y are arrays of three
// items counts as three.
int TQVKXYPlotData::ValueCount()
{
    BuildPoints();
    return int(m_values.size());
}

// A bad index throws std::out_of_range from at(); a negative one turns into a huge size_t and is
// caught the same way.
TKVGraphPt TQVKXYPlotData::GetValue(int Index)
{
    BuildPoints();
    return m_values.at(size_t(Index));
}

// Takes a copy of the curve as it is now. AddToControl draws that copy beside the moved curve
// while the graph is explored, so this has to run before the variables behind the points change.
void TQVKXYPlotData::KeepStartPoints()
{
    BuildPoints();
    m_startValues = m_values;
}

// Looks at the values already computed and does not build them, so a plot whose points have not
// been built yet gives an empty result.
void TQVKXYPlotData::PointsAtX(bool UseStart, TKVGraphPtArray &Result, double X)
{
    Result = PointsOnPolylineAtX(UseStart ? m_startValues : m_values, X);
}

void TQVKXYPlotData::PointsAtY(bool UseStart, TKVGraphPtArray &Result, double Y)
{
    Result = PointsOnPolylineAtY(UseStart ? m_startValues : m_values, Y);
}

// Symbol "None", a symbol colour of 0, a white background and a size of 2 are left out of the
// file. ReadKind supplies exactly these when the attributes are missing, so the two methods change
// together.
void TQVKXYPlotData::WriteKind(TXmlNode E)
{
    if (Symbols != xySymNone)
        Set(E, "symbols", QLatin1String(SymbolWords[Symbols]));
    WriteFlag(E, "fillsymbol", FillSymbol);
    WriteColorIf(E, "symbolcolor", SymbolColor, 0);
    WriteColorIf(E, "symbolbg", SymbolBackground, 0xFFFFFF);
    WriteFlag(E, "drawlines", DrawLines);
    if (SymbolSize != 2)
        Set(E, "symbolsize", QString::number(SymbolSize));
    WriteDataPoints(E, Points);
}

void TQVKXYPlotData::ReadKind(TXmlNode E)
{
    Symbols = TXYSymbol(ReadEnum(E, "symbols", SymbolWords, 0));
    FillSymbol = ReadBool(E, "fillsymbol");
    SymbolColor = ReadColor(E, "symbolcolor", 0);
    SymbolBackground = ReadColor(E, "symbolbg", 0xFFFFFF);
    DrawLines = ReadBool(E, "drawlines");
    SymbolSize = AttrToInt(Attr(E, "symbolsize"), 2);
    ReadDataPoints(Graph, E, Points, false);
    // The points have changed, and BuildPoints would go on serving the old values if any were
    // left.
    m_values.clear();
}

TQVKXYPlotNormal::TQVKXYPlotNormal(TQVKXYGraph *AGraph)
    : TQVKXYPlot(AGraph), Mu(NewExpr()), Sd(NewExpr()), Min(NewExpr()), Max(NewExpr()), X1Value(NewExpr()),
      X2Value(NewExpr())
{
}

void TQVKXYPlotNormal::GetDescription(QString &Text)
{
    Text = QStringLiteral("Normal Curve - mu=%1 sd=%2").arg(Mu.Text(), Sd.Text());
}

// The expressions are written as text, unevaluated, so a reloaded curve still follows the
// problem's variables.
void TQVKXYPlotNormal::WriteKind(TXmlNode E)
{
    Set(E, "mu", Mu.Text());
    Set(E, "sd", Sd.Text());
    Set(E, "min", Min.Text());
    Set(E, "max", Max.Text());
    Set(E, "x1value", X1Value.Text());
    Set(E, "x2value", X2Value.Text());
    if (!X1Format.isEmpty())
        Set(E, "x1format", X1Format);
    if (!X2Format.isEmpty())
        Set(E, "x2format", X2Format);
    WriteFlag(E, "customlimits", CustomLimits);
    // Each marker gets its element, including those that show neither a line nor a label, so its
    // colour and style survive being switched off.
    for (int i = 0; i < mkCount; ++i) {
        const Marker &m = Markers[size_t(i)];
        TXmlNode c = E.AppendElement(QLatin1String(MarkerTags[i]));
        Set(c, "linecolor", ColorToAttr(m.LineColor));
        Set(c, "linestyle", QLatin1String(LineStyleWords[m.LineStyle]));
        WriteFlag(c, "showline", m.ShowLine);
        WriteFlag(c, "labeltick", m.LabelTick);
        WriteFlag(c, "includemu", m.IncludeMu);
        if (m.Offset != 0)
            Set(c, "offset", QString::number(m.Offset));
    }
}

void TQVKXYPlotNormal::ReadKind(TXmlNode E)
{
    SetExprText(Mu, E, "mu");
    SetExprText(Sd, E, "sd");
    SetExprText(Min, E, "min");
    SetExprText(Max, E, "max");
    SetExprText(X1Value, E, "x1value");
    SetExprText(X2Value, E, "x2value");
    X1Format = Attr(E, "x1format");
    X2Format = Attr(E, "x2format");
    CustomLimits = ReadBool(E, "customlimits");
    // Children may come in any order, since each is matched by tag. A marker without an element
    // keeps the settings it had, and for a repeated tag the last one wins.
    for (TXmlNode c : E.Children(TXmlNodeType::Element)) {
        for (int i = 0; i < mkCount; ++i) {
            if (c.Name().compare(QLatin1String(MarkerTags[i]), Qt::CaseInsensitive) != 0)
                continue;
            Marker &m = Markers[size_t(i)];
            m.LineColor = ReadColor(c, "linecolor", 0);
            m.LineStyle = TXYLineStyle(ReadEnum(c, "linestyle", LineStyleWords, 0));
            m.ShowLine = ReadBool(c, "showline");
            m.LabelTick = ReadBool(c, "labeltick");
            m.IncludeMu = ReadBool(c, "includemu");
            m.Offset = AttrToInt(Attr(c, "offset"), 0);
        }
    }
}

TQVKXYPlotHistogram::TQVKXYPlotHistogram(TQVKXYGraph *AGraph) : TQVKXYPlot(AGraph) {}

void TQVKXYPlotHistogram::GetDescription(QString &Text)
{
    Text = QStringLiteral("Histogram: ") +
           (DataArray.isEmpty() ? QStringLiteral("<data array not defined>") : DataArray);
}

void TQVKXYPlotHistogram::WriteKind(TXmlNode E)
{
    WriteFlag(E, "relative", Relative);
    WriteFlag(E, "dataset", DataSet);
    WriteFlag(E, "showpolygon", ShowPolygon);
    WriteFlag(E, "showhistogram", ShowHistogram);
    Set(E, "dataarray", DataArray);
    // Classes carry colours and a label besides their bounds, so they are written here one by one
    // rather than through WriteDataPoints.
    TXmlNode data = E.AppendElement(QStringLiteral("data"));
    for (const auto &c : Classes)
        if (!c->IsEmpty())
            c->WriteToXML(data.AppendElement(QStringLiteral("pt")));
}

void TQVKXYPlotHistogram::ReadKind(TXmlNode E)
{
    Relative = ReadBool(E, "relative");
    DataSet = ReadBool(E, "dataset");
    ShowPolygon = ReadBool(E, "showpolygon");
    ShowHistogram = ReadBool(E, "showhistogram");
    DataArray = Attr(E, "dataarray");
    // Reading replaces the classes. Only the first data element is used, and the break after its
    // points ends the search.
    Classes.clear();
    for (TXmlNode data : E.Children(TXmlNodeType::Element)) {
        if (data.Name().compare(QLatin1String("data"), Qt::CaseInsensitive) != 0)
            continue;
        for (TXmlNode pt : data.Children(TXmlNodeType::Element)) {
            if (pt.Name().compare(QLatin1String("pt"), Qt::CaseInsensitive) != 0)
                continue;
            auto c = std::make_unique<TQVKXyPlotHistogramPoint>(Graph);
            c->ReadFromXML(pt);
            Classes.push_back(std::move(c));
        }
        break;
    }
}

// Fills three arrays that run parallel to Classes. With DataSet the values are observations to be
// counted into the classes; without it they are the finished heights, one for each class by
// position. A class bound that does not evaluate throws to the caller.
void TQVKXYPlotHistogram::ComputeHeights(const std::vector<double> &Values, std::vector<double> &Heights,
                                         std::vector<double> &Lower, std::vector<double> &Upper)
{
    const size_t n = Classes.size();
    Heights.assign(n, 0);
    // NaN bounds mark a class without limits. The painter tests the lower bound for NaN and skips
    // that class, while the indexes of the others still match Classes.
    Lower.assign(n, std::nan(""));
    Upper.assign(n, std::nan(""));
    for (size_t j = 0; j < n; ++j) {
        if (Classes[j]->IsEmpty())
            continue;
        const double a = Graph->EvaluateDouble(Classes[j]->X);
        const double b = Graph->EvaluateDouble(Classes[j]->Y);
        // Bounds may be written in either order; from here on the lower one comes first.
        Lower[j] = std::min(a, b);
        Upper[j] = std::max(a, b);
    }
    if (DataSet) {
        for (double v : Values)
            for (size_t j = 0; j < n; ++j) {
                if (Classes[j]->IsEmpty())
                    continue;
                // Each class includes its lower bound and not its upper, so with classes 0 to 10
                // and 10 to 20 the value 10 counts once, in the second. The class last in the list
                // also takes its upper bound, or a 20 would be lost. Last means last in the list,
                // not the one with the highest bounds.
                if ((v >= Lower[j] && v < Upper[j]) || (j + 1 == n && v == Upper[j]))
                    Heights[j] += 1;
            }
        // The divisor is the number of all values, including those that fell in no class: 3 hits
        // among 12 values give 0.25. The test for an empty list keeps the division from being by
        // zero.
        if (Relative && !Values.empty())
            for (size_t j = 0; j < n; ++j)
                if (!Classes[j]->IsEmpty() && Lower[j] != Upper[j])
                    Heights[j] /= double(Values.size());
    } else {
        // Position decides: an empty class still uses up its value, so later heights do not shift.
        // Classes beyond the end of the array keep height 0.
        for (size_t j = 0; j < n; ++j)
            if (!Classes[j]->IsEmpty() && j < Values.size())
                Heights[j] = Values[j];
    }
}

// ---- label, shape, region, tick -------------------------------------------

TQVKXYLabel::TQVKXYLabel(TQVKXYGraphBase *AGraph) : TQVKXYGraphComponent(AGraph), LocationX(NewExpr()), LocationY(NewExpr())
{
    // Only an xygraph has the named plots a reference resolves against; a
    // label of a number line evaluates its position as it stands.
    auto *xygraph = dynamic_cast<TQVKXYGraph *>(AGraph);
    if (!xygraph)
        return;
    // One resolver serves both coordinates and is pinned to this graph, so a reference in a
    // label's position is looked up among this graph's plots. It gets its problem and its list of
    // objects later, in AddToControl.
    Resolver = std::make_shared<TQVKSDGrapher>(nullptr);
    Resolver->FixedGraph = xygraph;
    Resolver->HookExpression(LocationX);
    Resolver->HookExpression(LocationY);
}

void TQVKXYLabel::GetDescription(QString &Result)
{
    Result = QStringLiteral("%1 at {%2,%3}").arg(Text, LocationX.Text(), LocationY.Text());
}

// Anything equal to its default is left out, so the conditions here and the fallbacks in
// ReadFromXML form pairs: size 2, alignment top and left, units "plot", white symbol background.
void TQVKXYLabel::WriteToXML(TXmlNode E)
{
    TQVKXYGraphComponent::WriteToXML(E);
    Set(E, "x", LocationX.Text());
    Set(E, "y", LocationY.Text());
    if (Symbol != xySymNone)
        Set(E, "symbols", QLatin1String(SymbolWords[Symbol]));
    WriteFlag(E, "fillsymbol", FillSymbol);
    WriteColorIf(E, "symbolcolor", SymbolColor, 0);
    WriteColorIf(E, "symbolbg", SymbolBackground, 0xFFFFFF);
    if (!Text.isEmpty())
        Set(E, "text", Text);
    WriteColorIf(E, "labelcolor", LabelColor, 0);
    if (VAlign != xyTop)
        Set(E, "valign", QLatin1String(VAlignWords[VAlign]));
    if (HAlign != xyLeft)
        Set(E, "halign", QLatin1String(HAlignWords[HAlign]));
    if (Units != 0)
        Set(E, "units", QLatin1String(UnitWords[Units]));
    if (Size != 2)
        Set(E, "size", QString::number(Size));
    WriteFlag(E, "formula", Formula);
    WriteFlag(E, "intfuncs", InterpretFunctions);
    WriteFlag(E, "extendx", ExtendX);
    WriteFlag(E, "extendy", ExtendY);
    WriteFlag(E, "labelx", LabelX);
    WriteFlag(E, "labely", LabelY);
    if (!LabelXText.isEmpty())
        Set(E, "labelxtext", LabelXText);
    if (!LabelYText.isEmpty())
        Set(E, "labelytext", LabelYText);
    // The names of the two plots whose crossing places the label when its units are "intersect".
    if (!PlotInt1.trimmed().isEmpty())
        Set(E, "plotint1", PlotInt1.trimmed());
    if (!PlotInt2.trimmed().isEmpty())
        Set(E, "plotint2", PlotInt2.trimmed());
}

void TQVKXYLabel::ReadFromXML(TXmlNode E)
{
    TQVKXYGraphComponent::ReadFromXML(E);
    SetExprText(LocationX, E, "x");
    SetExprText(LocationY, E, "y");
    Symbol = TXYSymbol(ReadEnum(E, "symbols", SymbolWords, 0));
    FillSymbol = ReadBool(E, "fillsymbol");
    SymbolColor = ReadColor(E, "symbolcolor", 0);
    SymbolBackground = ReadColor(E, "symbolbg", 0xFFFFFF);
    Text = Attr(E, "text");
    LabelColor = ReadColor(E, "labelcolor", 0);
    VAlign = TXYVAlign(ReadEnum(E, "valign", VAlignWords, 0));
    HAlign = TXYHAlign(ReadEnum(E, "halign", HAlignWords, 0));
    // An unknown word reads as 0, which makes the position plain plot coordinates.
    Units = std::uint8_t(ReadEnum(E, "units", UnitWords, 0));
    Size = AttrToInt(Attr(E, "size"), 2);
    Formula = ReadBool(E, "formula");
    InterpretFunctions = ReadBool(E, "intfuncs");
    ExtendX = ReadBool(E, "extendx");
    ExtendY = ReadBool(E, "extendy");
    LabelX = ReadBool(E, "labelx");
    LabelY = ReadBool(E, "labely");
    LabelXText = Attr(E, "labelxtext");
    LabelYText = Attr(E, "labelytext");
    PlotInt1 = Attr(E, "plotint1");
    PlotInt2 = Attr(E, "plotint2");
}

TQVKXYShape::TQVKXYShape(TQVKXYGraph *AGraph) : TQVKXYGraphComponent(AGraph), CondExpr(NewExpr()) {}

// The computed vertices are dropped so that BuildVertices runs again. As with a data plot's
// points, the new point should be filled in before vertices are next asked for.
TQVKXYPlotDataPoint *TQVKXYShape::AddPoint(int Index)
{
    m_vertices.clear();
    return InsertPoint(Points, Index, Graph);
}

// An entry with array coordinates gives several vertices, so this can exceed the number of points
// written in the shape.
int TQVKXYShape::VertexCount()
{
    BuildVertices();
    return int(m_vertices.size());
}

TKVGraphPt TQVKXYShape::GetVertex(int Index)
{
    BuildVertices();
    return m_vertices.at(size_t(Index));
}

void TQVKXYShape::GetDescription(QString &Text) { Text = PointsDescription(Points); }

void TQVKXYShape::WriteToXML(TXmlNode E)
{
    TQVKXYGraphComponent::WriteToXML(E);
    // The colours for a true and a false condition are stored side by side; which pair is used is
    // settled afresh each time the shape is put on a control.
    WriteColorIf(E, "linecolor", LineColor, 0);
    WriteColorIf(E, "fillcolor", FillColor, 0);
    WriteColorIf(E, "condlinecolor", CondLineColor, 0);
    WriteColorIf(E, "condfillcolor", CondFillColor, 0);
    if (!Trimmed(CondExpr).isEmpty())
        Set(E, "condexpr", Trimmed(CondExpr));
    WriteDataPoints(E, Points);
}

void TQVKXYShape::ReadFromXML(TXmlNode E)
{
    TQVKXYGraphComponent::ReadFromXML(E);
    LineColor = ReadColor(E, "linecolor", 0);
    FillColor = ReadColor(E, "fillcolor", 0);
    CondLineColor = ReadColor(E, "condlinecolor", 0);
    CondFillColor = ReadColor(E, "condfillcolor", 0);
    SetExprText(CondExpr, E, "condexpr");
    ReadDataPoints(Graph, E, Points, false);
    // Vertices computed from the earlier points would otherwise be kept, as BuildVertices returns
    // at once when it has any.
    m_vertices.clear();
}

TQVKXYRegion::TQVKXYRegion(TQVKXYGraph *AGraph) : TQVKXYGraphComponent(AGraph), LocationX(NewExpr()), LocationY(NewExpr())
{
    // A new region starts at the origin, and ReadFromXML puts the same "0" in place of a missing
    // coordinate.
    LocationX.SetText(QStringLiteral("0"));
    LocationY.SetText(QStringLiteral("0"));
}

void TQVKXYRegion::GetDescription(QString &Text)
{
    Text = QStringLiteral("%1 at {%2,%3}").arg(ColorToAttr(Color), LocationX.Text(), LocationY.Text());
}

void TQVKXYRegion::WriteToXML(TXmlNode E)
{
    TQVKXYGraphComponent::WriteToXML(E);
    Set(E, "x", LocationX.Text());
    Set(E, "y", LocationY.Text());
    Set(E, "color", ColorToAttr(Color));
    Set(E, "xoff", QString::number(XOff));
    Set(E, "yoff", QString::number(YOff));
}

void TQVKXYRegion::ReadFromXML(TXmlNode E)
{
    TQVKXYGraphComponent::ReadFromXML(E);
    const QString x = Attr(E, "x"), y = Attr(E, "y");
    LocationX.SetText(x.isEmpty() ? QStringLiteral("0") : x);
    LocationY.SetText(y.isEmpty() ? QStringLiteral("0") : y);
    // The fallback 255 is pure red, as the lowest byte of a TColor is the red part.
    Color = ReadColor(E, "color", 255);
    XOff = AttrToInt(Attr(E, "xoff"), 0);
    YOff = AttrToInt(Attr(E, "yoff"), 0);
}

TQVKXYGraphTick::TQVKXYGraphTick(TQVKXYGraph *AGraph)
    : Graph(AGraph), Value(TQVKExpression::CreateWithVariables(AGraph ? AGraph->ExprProblem() : nullptr))
{
}

void TQVKXYGraphTick::ReadFromXML(TXmlNode E)
{
    SetExprText(Value, E, "value");
    TickLabel = Attr(E, "label");
    Format = Attr(E, "format");
    TickType = std::uint8_t(ReadEnum(E, "type", TickTypeWords, 0));
    // Ticks default to centred labels, unlike graph labels, which default to left; WriteToXML
    // leaves out the same value.
    Align = TXYHAlign(ReadEnum(E, "align", HAlignWords, xyCenter));
    HideGrid = ReadBool(E, "hidegrid");
}

void TQVKXYGraphTick::WriteToXML(TXmlNode E)
{
    // The graph writes only ticks that have a value, so this attribute is never blank in a file it
    // saved.
    Set(E, "value", Value.Text());
    if (!TickLabel.isEmpty())
        Set(E, "label", TickLabel);
    if (!Format.trimmed().isEmpty())
        Set(E, "format", Format);
    if (TickType != 0)
        Set(E, "type", QLatin1String(TickTypeWords[TickType]));
    if (Align != xyCenter)
        Set(E, "align", QLatin1String(HAlignWords[Align]));
    WriteFlag(E, "hidegrid", HideGrid);
}

// ---- the graph --------------------------------------------------------------

namespace {

// What an axis holds until its element is read. ReadAxis replaces the limits and the spacing, so
// they last only for a graph without that element; the enlarged spacing lasts unless
// "enlargedticks" is on.
void DefaultAxis(TQVKXYAxisSettings &A)
{
    A.Min.SetText(QStringLiteral("-10"));
    A.Max.SetText(QStringLiteral("10"));
    A.TickSpacing.SetText(QStringLiteral("2"));
    A.TickSpacingEnlarged.SetText(QStringLiteral("1"));
}

// The index is cast to TKVGraphAxisOrigin in ConfigureControl, both for where the axis lies and
// for where its labels start counting.
const char *const OriginWords[] = {"zero", "min", "max"};

std::uint8_t ReadOrigin(TXmlNode E, const char *Name) { return std::uint8_t(ReadEnum(E, Name, OriginWords, 0)); }

// An empty format becomes the general one here, and WriteAxis leaves that same format out, so a
// default never shows up in the file.
QString FormatOr(const QString &Text) { return Text.isEmpty() ? QStringLiteral("#.--") : Text; }

// Both axes share this reader. Only the name of the title's alternative position differs, "below"
// for x and "vertical" for y, and both end up in Alt.
void ReadAxis(TQVKXYAxisSettings &A, TXmlNode E, const char *AltName)
{
    A.LabelSpacing = AttrToInt(Attr(E, "labelspacing"), -1);
    A.Title = Attr(E, "title");
    SetExprText(A.Min, E, "min");
    SetExprText(A.Max, E, "max");
    SetExprText(A.TickSpacing, E, "tickspacing");
    A.Alt = ReadBool(E, AltName);
    A.Format = FormatOr(Attr(E, "format"));
    A.Location = ReadOrigin(E, "location");
    A.LabelOrigin = ReadOrigin(E, "labelorigin");
    A.EnlargedTicks = ReadBool(E, "enlargedticks");
    // The settings of the enlarged view are looked at only when they are switched on. Otherwise
    // the fields keep their values, and ConfigureControl uses the ordinary settings in the large
    // view too.
    if (A.EnlargedTicks) {
        A.HideTicksEnlarged = ReadBool(E, "hideticksenlarged");
        SetExprText(A.TickSpacingEnlarged, E, "tickspacingenlarged");
        A.LabelSpacingEnlarged = AttrToInt(Attr(E, "labelspacingenlarged"), -1);
        A.FormatEnlarged = FormatOr(Attr(E, "formatenlarged"));
        A.LabelOriginEnlarged = ReadOrigin(E, "labeloriginenlarged");
    }
}

void WriteAxis(const TQVKXYAxisSettings &A, TXmlNode E, const char *AltName)
{
    if (A.LabelSpacing != -1)
        Set(E, "labelspacing", QString::number(A.LabelSpacing));
    Set(E, "title", A.Title);
    Set(E, "min", A.Min.Text());
    Set(E, "max", A.Max.Text());
    Set(E, "tickspacing", A.TickSpacing.Text());
    WriteFlag(E, AltName, A.Alt);
    if (A.Format.compare(QLatin1String("#.--"), Qt::CaseInsensitive) != 0)
        Set(E, "format", A.Format);
    if (A.Location != 0)
        Set(E, "location", QLatin1String(OriginWords[A.Location]));
    if (A.LabelOrigin != 0)
        Set(E, "labelorigin", QLatin1String(OriginWords[A.LabelOrigin]));
    // Mirrors ReadAxis: with the enlarged settings off nothing about them is written, so values
    // typed in and then switched off do not survive saving.
    if (A.EnlargedTicks) {
        Set(E, "enlargedticks", QStringLiteral("1"));
        if (A.LabelSpacingEnlarged != -1)
            Set(E, "labelspacingenlarged", QString::number(A.LabelSpacingEnlarged));
        Set(E, "tickspacingenlarged", A.TickSpacingEnlarged.Text());
        if (A.FormatEnlarged.compare(QLatin1String("#.--"), Qt::CaseInsensitive) != 0)
            Set(E, "formatenlarged", A.FormatEnlarged);
        if (A.LabelOriginEnlarged != 0)
            Set(E, "labeloriginenlarged", QLatin1String(OriginWords[A.LabelOriginEnlarged]));
        WriteFlag(E, "hideticksenlarged", A.HideTicksEnlarged);
    }
}

// Called with null from the constructor and with the real problem when the graph is read. Setting
// the flags each time keeps all four expressions of an axis under the same rules.
void SetAxisProblem(TQVKXYAxisSettings &A, IQVKProblem *P)
{
    for (TQVKExpression *e : {&A.Min, &A.Max, &A.TickSpacing, &A.TickSpacingEnlarged}) {
        e->Problem = P;
        e->SubstituteVariables = true;
        e->BlankIsZero = true;
    }
}

} // namespace

TQVKXYGraph::TQVKXYGraph(TQVKObjectHolder *AOwner) : TQVKXYGraphBase(AOwner)
{
    ElementName = QStringLiteral("xygraph");
    // No host is asked for during construction; ReadFromXML hands the axes their problem.
    SetAxisProblem(XAxis, nullptr);
    SetAxisProblem(YAxis, nullptr);
    DefaultAxis(XAxis);
    DefaultAxis(YAxis);
}

TQVKXYGraph::~TQVKXYGraph()
{
    // The control can outlive the graph, and its parts call back into the plots. They go first,
    // while the plots still exist.
    DropControlParts();
    // A control the page still holds no longer calls on the graph.
    for (const QPointer<QObject> &c : m_controls)
        if (auto *control = qobject_cast<TQVKXYGraphControl *>(c.data()))
            control->OnHelpClick = nullptr;
}

// Components owns the object; the four typed lists hold plain pointers into it and keep the order
// of insertion within each kind. Whatever removes a component has to take its pointer out of the
// typed list as well.
void TQVKXYGraph::InsertComponent(std::unique_ptr<TQVKXYGraphComponent> C)
{
    TQVKXYGraphComponent *raw = C.get();
    Components.push_back(std::move(C));
    if (auto *p = dynamic_cast<TQVKXYPlot *>(raw))
        Plots.push_back(p);
    else if (auto *l = dynamic_cast<TQVKXYLabel *>(raw))
        Labels.push_back(l);
    else if (auto *s = dynamic_cast<TQVKXYShape *>(raw))
        Shapes.push_back(s);
    else if (auto *r = dynamic_cast<TQVKXYRegion *>(raw))
        Regions.push_back(r);
}

// An index outside the list, such as the -1 used when reading, adds the tick at the end. The graph
// owns the tick and the caller gets a plain pointer to fill in.
TQVKXYGraphTick *TQVKXYGraph::AddXTick(int Index)
{
    auto t = std::make_unique<TQVKXYGraphTick>(this);
    TQVKXYGraphTick *raw = t.get();
    if (Index < 0 || Index >= int(XTicks.size()))
        XTicks.push_back(std::move(t));
    else
        XTicks.insert(XTicks.begin() + Index, std::move(t));
    return raw;
}

TQVKXYGraphTick *TQVKXYGraph::AddYTick(int Index)
{
    auto t = std::make_unique<TQVKXYGraphTick>(this);
    TQVKXYGraphTick *raw = t.get();
    if (Index < 0 || Index >= int(YTicks.size()))
        YTicks.push_back(std::move(t));
    else
        YTicks.insert(YTicks.begin() + Index, std::move(t));
    return raw;
}

// The graph's own attributes are read before its children, because components look at the graph as
// they are made: a data plot asks for Style in its constructor.
void TQVKXYGraph::ReadFromXML(TXmlNode E)
{
    TQVKNamedObject::ReadFromXML(E);
    // Comes before the axis elements are read, so their expressions already belong to the problem
    // when they get their texts.
    SetAxisProblem(XAxis, ExprProblem());
    SetAxisProblem(YAxis, ExprProblem());
    Grid = ReadBool(E, "grid");
    Size = TXYGraphSize(ReadEnum(E, "size", SizeWords, 0));
    // The stored width and height matter only for a custom size; for the others ConfigureControl
    // takes the size from its tables.
    if (Size == xyCustom) {
        CustomWidth = AttrToInt(Attr(E, "width"), 230);
        CustomHeight = AttrToInt(Attr(E, "height"), 230);
    }
    Style = Attr(E, "style").trimmed().compare(QLatin1String("ti82"), Qt::CaseInsensitive) == 0 ? 1 : 0;
    GraphTitle = Attr(E, "title");
    Anisotropic = ReadBool(E, "anisotropic");
    SquareGraph = ReadBool(E, "squaregraph");
    // A graph that says nothing gets the button in the north-east corner; "None" has to be written
    // out to be without one.
    ZoomButton = TXYZoomButton(ReadEnum(E, "zoombtn", ZoomWords, zbNorthEast));
    TitleAtTop = Attr(E, "titlepos").trimmed().compare(QLatin1String("top"), Qt::CaseInsensitive) == 0;
    GraphLinks.clear();
    // Names are trimmed and blanks between commas dropped, so "a, ,b" gives two links.
    for (const QString &s : Attr(E, "graphlinks").split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (!s.trimmed().isEmpty())
            GraphLinks << s.trimmed();
    // By default the arrows stand at the upper ends only. As these defaults differ, WriteToXML
    // writes all four as 0 or 1.
    XMinArrow = ReadBool(E, "xminarrow", false);
    XMaxArrow = ReadBool(E, "xmaxarrow", true);
    YMinArrow = ReadBool(E, "yminarrow", false);
    YMaxArrow = ReadBool(E, "ymaxarrow", true);
    HideXAxis = ReadBool(E, "hidexaxis");
    HideYAxis = ReadBool(E, "hideyaxis");
    HideXTicks = ReadBool(E, "hidexticks");
    HideYTicks = ReadBool(E, "hideyticks");

    for (TXmlNode c : E.Children(TXmlNodeType::Element)) {
        const QString tag = c.Name().toLower();
        if (tag == QLatin1String("xaxis")) {
            ReadAxis(XAxis, c, "below");
        } else if (tag == QLatin1String("yaxis")) {
            ReadAxis(YAxis, c, "vertical");
        } else if (tag == QLatin1String("plot")) {
            // The type word decides the class. Any other word leaves p null, and the plot is
            // passed over without an error.
            const QString type = Attr(c, "type").trimmed().toLower();
            std::unique_ptr<TQVKXYPlot> p;
            if (type == QLatin1String("function"))
                p = std::make_unique<TQVKXYPlotFunc>(this);
            else if (type == QLatin1String("parametric"))
                p = std::make_unique<TQVKXYPlotParam>(this);
            else if (type == QLatin1String("linear"))
                p = std::make_unique<TQVKXYPlotLinear>(this);
            else if (type == QLatin1String("data"))
                p = std::make_unique<TQVKXYPlotData>(this);
            else if (type == QLatin1String("normal"))
                p = std::make_unique<TQVKXYPlotNormal>(this);
            else if (type == QLatin1String("histogram"))
                p = std::make_unique<TQVKXYPlotHistogram>(this);
            // The plot joins the graph first and reads its element afterwards.
            if (p)
                AddComponent(std::move(p))->ReadFromXML(c);
        } else if (tag == QLatin1String("label")) {
            AddComponent(std::make_unique<TQVKXYLabel>(this))->ReadFromXML(c);
        } else if (tag == QLatin1String("region")) {
            AddComponent(std::make_unique<TQVKXYRegion>(this))->ReadFromXML(c);
        } else if (tag == QLatin1String("shape")) {
            AddComponent(std::make_unique<TQVKXYShape>(this))->ReadFromXML(c);
        } else if (tag == QLatin1String("xtick")) {
            AddXTick(-1)->ReadFromXML(c);
        } else if (tag == QLatin1String("ytick")) {
            AddYTick(-1)->ReadFromXML(c);
        } else if (tag == QLatin1String("drawobjects")) {
            ReadEditObjects(c, this, DrawObjects);
        } else if (tag == QLatin1String("datagraph")) {
            // Creates the data graph on demand, so the graph only has one if the file does or if
            // code asks for it.
            GetDataGraph()->ReadFromXML(c);
        }
    }
    // Checked once after all children, so the limit covers the total even if the objects come from
    // several elements. The first ones in the file are kept.
    if (DrawObjects.size() > MaxDrawObjects) {
        DrawObjects.resize(MaxDrawObjects);
        if (ProblemHost())
            ProblemHost()->LogWarning(QStringLiteral("Graph %1 keeps at most %2 pre-drawn objects; the rest is left out.")
                                          .arg(Name())
                                          .arg(MaxDrawObjects));
    }
    if (AnyPointsLeftOut(DrawObjects) && ProblemHost())
        ProblemHost()->LogWarning(
            QStringLiteral("Graph %1 keeps at most %2 points in a pre-drawn object; the rest is left out.")
                .arg(Name())
                .arg(EditObjectMaxPoints));
}

// Components are written by kind: plots, labels, regions, shapes. The order within a kind is kept,
// but a file that mixed kinds comes out regrouped.
void TQVKXYGraph::WriteToXML(TXmlNode E)
{
    TQVKNamedObject::WriteToXML(E);
    WriteFlag(E, "grid", Grid);
    if (Size != xySmall)
        Set(E, "size", QLatin1String(SizeWords[Size]));
    if (Size == xyCustom) {
        Set(E, "width", QString::number(CustomWidth));
        Set(E, "height", QString::number(CustomHeight));
    }
    if (Style == 1)
        Set(E, "style", QStringLiteral("ti82"));
    if (TitleAtTop)
        Set(E, "titlepos", QStringLiteral("top"));
    Set(E, "title", GraphTitle);
    WriteFlag(E, "anisotropic", Anisotropic);
    WriteFlag(E, "squaregraph", SquareGraph);
    if (ZoomButton != zbNorthEast)
        Set(E, "zoombtn", QLatin1String(ZoomWords[ZoomButton]));
    if (!GraphLinks.isEmpty())
        Set(E, "graphlinks", GraphLinks.join(QLatin1Char(',')));
    // A missing arrow attribute means false for the lower ends and true for the upper ones, so a
    // plain flag could not express an upper arrow that is switched off.
    const auto bit = [](bool B) { return B ? QStringLiteral("1") : QStringLiteral("0"); };
    Set(E, "xminarrow", bit(XMinArrow));
    Set(E, "xmaxarrow", bit(XMaxArrow));
    Set(E, "yminarrow", bit(YMinArrow));
    Set(E, "ymaxarrow", bit(YMaxArrow));
    WriteFlag(E, "hidexaxis", HideXAxis);
    WriteFlag(E, "hideyaxis", HideYAxis);
    WriteFlag(E, "hidexticks", HideXTicks);
    WriteFlag(E, "hideyticks", HideYTicks);

    WriteAxis(XAxis, E.AppendElement(QStringLiteral("xaxis")), "below");
    WriteAxis(YAxis, E.AppendElement(QStringLiteral("yaxis")), "vertical");
    for (TQVKXYPlot *p : Plots)
        p->WriteToXML(E.AppendElement(QStringLiteral("plot")));
    for (TQVKXYLabel *l : Labels)
        l->WriteToXML(E.AppendElement(QStringLiteral("label")));
    for (TQVKXYRegion *r : Regions)
        r->WriteToXML(E.AppendElement(QStringLiteral("region")));
    for (TQVKXYShape *s : Shapes)
        s->WriteToXML(E.AppendElement(QStringLiteral("shape")));
    // An existing but empty data graph is not written, so merely asking for one leaves the file
    // unchanged.
    if (HasDataGraph())
        m_dataGraph->WriteToXML(E.AppendElement(QStringLiteral("datagraph")));
    // Ticks without a value cannot be placed and are not saved.
    for (const auto &t : XTicks)
        if (!t->Value.IsEmpty())
            t->WriteToXML(E.AppendElement(QStringLiteral("xtick")));
    for (const auto &t : YTicks)
        if (!t->Value.IsEmpty())
            t->WriteToXML(E.AppendElement(QStringLiteral("ytick")));
    if (!DrawObjects.empty())
        WriteEditObjects(E.AppendElement(QStringLiteral("drawobjects")), DrawObjects);
}

// Points and vertices are computed once and kept, from expressions that can depend on the
// problem's variables. Every component is told here, so the next build does not draw points of the
// old values.
void TQVKXYGraph::ResetValue()
{
    TQVKXYGraphBase::ResetValue();
    for (const auto &c : Components)
        c->ResetPoints();
}

// Order matters: the control's parts call into the components and go first, then the plain pointer
// lists, and only then the components themselves.
void TQVKXYGraph::Clear()
{
    TQVKXYGraphBase::Clear();
    DropControlParts();
    Plots.clear();
    Labels.clear();
    Shapes.clear();
    Regions.clear();
    // Frees the components one at a time from the back, last made first, an order that a plain
    // clear() does not promise.
    while (!Components.empty())
        Components.pop_back();
    XTicks.clear();
    YTicks.clear();
    DrawObjects.clear();
    GraphLinks.clear();
    m_sdGraphers.clear();
    m_dataGraph.reset();
    CursorAttached = false;
}

TQVKDataGraph *TQVKXYGraph::GetDataGraph()
{
    if (!m_dataGraph)
        m_dataGraph = std::make_unique<TQVKDataGraph>(this);
    return m_dataGraph.get();
}

bool TQVKXYGraph::HasDataGraph() const { return m_dataGraph && !m_dataGraph->IsEmpty(); }

bool TQVKXYGraph::HasInteractivePlots() const
{
    return std::any_of(Plots.begin(), Plots.end(),
                       [](const TQVKXYPlot *p) { return p->Interaction && !p->Interaction->IsEmpty(); });
}

// The list holds plain pointers that the graph does not own. An object whose element name is not
// "sdgrapher" is passed over.
void TQVKXYGraph::AddSDGrapher(TQVKNamedObject *Grapher)
{
    // Each answer once: its step's control is refreshed many times.
    if (Grapher && std::find(m_sdGraphers.begin(), m_sdGraphers.end(), Grapher) != m_sdGraphers.end())
        return;
    if (Grapher && Grapher->ElementName.compare(QLatin1String("sdgrapher"), Qt::CaseInsensitive) != 0)
        return;
    m_sdGraphers.push_back(Grapher);
}

TQVKNamedObject *TQVKXYGraph::GetSDGrapher(int Index) const
{
    // The grapher may have been removed since it was added, so its pointer is looked up in the
    // owner before it is handed out, and null comes back if it is gone. The pointer is not
    // followed for this test. An index out of range throws.
    TQVKNamedObject *g = m_sdGraphers.at(size_t(Index));
    return g && Owner() && Owner()->IndexOf(g) >= 0 ? g : nullptr;
}

// Case does not matter and the first plot with the name wins. FindPlotIntersection makes its own
// search, in which the last one wins.
TQVKXYPlot *TQVKXYGraph::FindPlot(const QString &Name) const
{
    for (TQVKXYPlot *p : Plots)
        if (p->Label.compare(Name, Qt::CaseInsensitive) == 0)
            return p;
    return nullptr;
}

// ---- services -----------------------------------------------------------------

IQVKProblem *TQVKXYGraphBase::ExprProblem() const { return ProblemHost(); }

// The problem is set on each call because an expression may have been made before the graph had a
// host. Errors go on to the caller, which decides whether they mean a gap, a default or a message
// in the log.
void TQVKXYGraphBase::Evaluate(TQVKExpression &Expr, TQVKValue &Value) const
{
    Expr.Problem = ExprProblem();
    Expr.Evaluate(Value);
}

double TQVKXYGraphBase::EvaluateDouble(TQVKExpression &Expr) const
{
    TQVKValue v;
    Evaluate(Expr, v);
    return v.ToReal();
}

// For the axis settings. An expression that fails to evaluate is logged under the setting's name
// and counts as 0, so one bad limit does not keep the rest of the graph from being configured.
double TQVKXYGraphBase::EvaluateSetting(TQVKExpression &Expr, const QString &SettingName)
{
    TQVKValue v;
    try {
        Evaluate(Expr, v);
    } catch (const std::exception &e) {
        Log(QStringLiteral("Error in object %1 setting %2").arg(Name(), SettingName));
        Log(QString::fromUtf8(e.what()));
        return 0;
    }
    return v.ToReal();
}

QString TQVKXYGraphBase::Expand(const QString &Text, int Flags) const
{
    IQVKProblemHost *p = ProblemHost();
    // Without a host there are no variables to put in, and the text comes back as it is.
    return p ? p->ExpandVariablesEx(Text, Flags) : Text;
}

void TQVKXYGraphBase::Log(const QString &Message) const
{
    if (IQVKProblemHost *p = ProblemHost())
        p->LogMessage(Message, false);
}

QString TQVKXYGraphBase::FormatNumber(const QString &Template, double Value) const
{
    IQVKProblemHost *p = ProblemHost();
    return p ? p->FormatNumber(Template, Value) : QString::number(Value);
}

void TQVKXYGraph::DoControlHelp()
{
    if (IQVKProblemHost *p = ProblemHost())
        p->DoGraphHelp();
}

bool TQVKXYGraphBase::IsPrinting() const
{
    return ProblemHost() && ProblemHost()->IsPrinting();
}

bool TQVKXYGraphBase::IsReviewMode() const
{
    return ProblemHost() && ProblemHost()->InReviewMode();
}

// False means that there is no host or no array of that name. An array of length 0 gives true with
// no values, so callers can tell the two apart. Values is emptied in all cases.
bool TQVKXYGraphBase::GetArrayValues(const QString &ArrayName, std::vector<double> &Values) const
{
    Values.clear();
    IQVKProblemHost *p = ProblemHost();
    if (!p)
        return false;
    auto *a = dynamic_cast<TQVKArray *>(p->FindObject(ArrayName));
    if (!a)
        return false;
    const int n = a->GetLength();
    // A negative length would turn into an enormous reserve when cast to size_t.
    Values.reserve(size_t(std::max(0, n)));
    for (int i = 0; i < n; ++i) {
        TQVKValue v;
        a->GetItem(i, v);
        Values.push_back(v.ToReal());
    }
    return true;
}

// Uses an expression made for this one call, so nothing of the graph changes. Text that does not
// parse or evaluate throws.
double TQVKXYGraph::EvaluatePointText(const QString &Text)
{
    TQVKExpression e = TQVKExpression::CreateWithVariables(ExprProblem());
    e.SetText(Text);
    return EvaluateDouble(e);
}

// The outputs are set one after the other, so after a failure some of them may already hold new
// values. Use them only when the result is true.
bool TQVKXYGraph::GetAxisRanges(double &XMin, double &XMax, double &YMin, double &YMax)
{
    try {
        XMin = EvaluateDouble(XAxis.Min);
        XMax = EvaluateDouble(XAxis.Max);
        YMin = EvaluateDouble(YAxis.Min);
        YMax = EvaluateDouble(YAxis.Max);
    } catch (const std::exception &) {
        return false;
    }
    return true;
}

// ==== the control's parts ==========================================================

namespace {

// Marks a point or coordinate that could not be computed. It holds the place in the list, and the
// code that draws or searches tests for it with isnan.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// Past this many classes a histogram paints nothing: no screen shows them
// and the counting is classes times values.
constexpr std::size_t MaxHistogramClasses = 10000;


// Lets a coordinate field hold a whole point: an ordered pair gives its first part here and its
// second in YOf, and a plain number serves as it is.
double XOf(const TQVKValue &V)
{
    return V.IsOrderedPair() ? V.AsOrderedPair().Item1.ToReal() : V.ToReal();
}

double YOf(const TQVKValue &V)
{
    return V.IsOrderedPair() ? V.AsOrderedPair().Item2.ToReal() : V.ToReal();
}

// A single value repeats for every index, so x = [1, 2, 3] with y = 5 gives (1,5), (2,5), (3,5).
// That mix reaches this code from shapes; data plots reject it before they get here.
double ItemOr(const TQVKValue &V, int J)
{
    if (!V.IsArray())
        return V.ToReal();
    return J <= V.HighBound() ? V.Item(J).ToReal() : NaN;
}

// One point an item when either value is an array (NaN past a shorter
// one's end), else the one point.
void AppendPoints(TKVGraphPtArray &Points, const TQVKValue &X, const TQVKValue &Y)
{
    if (X.IsArray() || Y.IsArray()) {
        // The longer array sets the count, as HighBound is the last index counted from 0. For [1,
        // 2, 3] and [4, 5] that is 1 + 2 = 3 points, the last being (3, NaN).
        const int n = 1 + std::max(X.HighBound(), Y.HighBound());
        for (int j = 0; j < n; ++j)
            Points.push_back(MakeGraphPt(ItemOr(X, j), ItemOr(Y, j)));
    } else {
        Points.push_back(MakeGraphPt(X.ToReal(), Y.ToReal()));
    }
}

QString ErrorText(const std::exception &E) { return QString::fromUtf8(E.what()); }

bool SameValue(double A, double B)
{
    if (A == B)
        return true;
    // Relative to the smaller value, with a floor of 1e-15 so that values near 0 can still match.
    // Around 1000 the tolerance is 1e-9. NaN matches nothing, since the comparisons with it are
    // false.
    const double tol = std::max(std::min(std::fabs(A), std::fabs(B)) * 1e-12, 1e-12 * 1e-3);
    return std::fabs(A - B) <= tol;
}

} // namespace

// ---- polylines ----------------------------------------------------------------

namespace {

// Finds the points where the polyline has the value V, along x or along y. The two lambdas swap
// the roles of the coordinates so that one loop serves both directions; key is the searched
// coordinate and other the one worked out.
TKVGraphPtArray PointsOnPolyline(const TKVGraphPtArray &Points, double V, bool AlongX)
{
    TKVGraphPtArray result;
    const auto key = [AlongX](const TKVGraphPt &P) { return AlongX ? P.X : P.Y; };
    const auto other = [AlongX](const TKVGraphPt &P) { return AlongX ? P.Y : P.X; };
    const size_t n = Points.size();
    for (size_t i = 1; i < n; ++i) {
        const double k0 = key(Points[i - 1]), k1 = key(Points[i]);
        const double o0 = other(Points[i - 1]), o1 = other(Points[i]);
        // A point that could not be computed breaks the line, so neither segment that touches it
        // is searched.
        if (std::isnan(k0) || std::isnan(k1) || std::isnan(o0) || std::isnan(o1))
            continue;
        bool take;
        // A segment owns its lower end and not its upper, so on a run that keeps rising or falling
        // an inner vertex is found once. For keys 0, 2, 5 and V = 2 the first segment declines and
        // the second accepts. The outer upper end has no neighbour to claim it, hence the extra
        // tests for the last rising and the first falling segment.
        if (k1 > k0)
            take = ((V >= k0 || SameValue(V, k0)) && V < k1) || (i == n - 1 && SameValue(V, k1));
        else
            take = ((V >= k1 || SameValue(V, k1)) && V < k0) || (i == 1 && SameValue(V, k0));
        if (!take)
            continue;
        double o;
        // Linear interpolation: from key 0, other 10 to key 4, other 30, V = 1 gives 10 + 20 * 1 /
        // 4 = 15. When both keys are equal the division is impossible, and the lower of the two
        // other values is taken.
        if (k1 != k0)
            o = o0 + (o1 - o0) * (V - k0) / (k1 - k0);
        else
            o = std::min(o0, o1);
        result.push_back(AlongX ? MakeGraphPt(V, o) : MakeGraphPt(o, V));
    }
    return result;
}

} // namespace

TKVGraphPtArray PointsOnPolylineAtX(const TKVGraphPtArray &Points, double X) { return PointsOnPolyline(Points, X, true); }
TKVGraphPtArray PointsOnPolylineAtY(const TKVGraphPtArray &Points, double Y) { return PointsOnPolyline(Points, Y, false); }

// A graph without named plots has no crossings, and NaN tells the label to stay away.
void TQVKXYGraphBase::FindPlotIntersection(const QString &, const QString &, TKVGraphPt &Point) const
{
    Point = MakeGraphPt(NaN, NaN);
}

// Gives NaN unless both names belong to data plots that cross. Each plot is tested for the first
// name and only then for the second, so equal names find no second plot. Among plots with the same
// label the last one counts.
void TQVKXYGraph::FindPlotIntersection(const QString &Name1, const QString &Name2, TKVGraphPt &Point) const
{
    Point = MakeGraphPt(NaN, NaN);
    TQVKXYPlot *p1 = nullptr, *p2 = nullptr;
    for (TQVKXYPlot *p : Plots) {
        if (p->Label.compare(Name1, Qt::CaseInsensitive) == 0)
            p1 = p;
        else if (p->Label.compare(Name2, Qt::CaseInsensitive) == 0)
            p2 = p;
    }
    auto *d1 = dynamic_cast<TQVKXYPlotData *>(p1);
    auto *d2 = dynamic_cast<TQVKXYPlotData *>(p2);
    if (!d1 || !d2)
        return;
    const TKVGraphPtArray &a = d1->Values();
    const TKVGraphPtArray &b = d2->Values();
    // Tries each pair of segments and stops at the first hit, so with several crossings the one
    // earliest along the first plot is given.
    for (size_t i = 1; i < a.size(); ++i)
        for (size_t j = 1; j < b.size(); ++j) {
            TKVGraphPt r;
            try {
                if (IntersectSegments(a[i - 1], a[i], b[j - 1], b[j], r, 0.02)) {
                    Point = r;
                    return;
                }
            } catch (const std::exception &) {
                // A pair that cannot be computed is no crossing.
            }
        }
}

// ---- plots ----------------------------------------------------------------------

namespace {

// The settings that most plot parts share. The colour passes through the graph's mapping, and the
// author's title, with its variables put in, becomes the hint.
void SetPlotCommon(TKVGraphCustomPlot *Part, TQVKXYPlot *Plot, TQVKXYGraphBase *Graph)
{
    Part->SetColor(Graph->MapColor(Plot->LineColor));
    Part->SetLineStyle(TKVGRLineStyle(Plot->LineStyle));
    Part->SetNoRegion(Plot->NoRegion);
    Part->SetVisible(Plot->Visible);
    Part->SetHint(Graph->Expand(Plot->Title).trimmed());
}

} // namespace

namespace {

// A plot's limit: Out keeps what the control proposed when the expression
// does not evaluate.
void EvaluateLimit(const TQVKXYGraphBase *Graph, TQVKExpression &Expr, double &Out)
{
    try {
        Out = Graph->EvaluateDouble(Expr);
    } catch (const std::exception &) {
    }
}

} // namespace

// Parses the expressions once before drawing starts. If one fails, SamplingBroken makes GetValue
// return at once, instead of throwing and catching for each sample. The loop goes on after a
// failure, so each expression gets its problem.
bool TQVKXYPlot::PrepareSampling(std::initializer_list<TQVKExpression *> Exprs)
{
    SamplingBroken = false;
    for (TQVKExpression *e : Exprs) {
        try {
            e->Problem = Graph->ExprProblem();
            e->Parse();
        } catch (const std::exception &) {
            SamplingBroken = true;
        }
    }
    return !SamplingBroken;
}

bool TQVKXYPlotFunc::GetValue(double X, TKVGraphPt &Pt)
{
    // Must come before the evaluation, because Fx reads its variable from this member.
    CurrentX = X;
    if (SamplingBroken)
        return false;
    try {
        Pt = MakeGraphPt(X, Graph->EvaluateDouble(Fx));
        // Infinite and NaN results count as no point, so the curve has a gap at a pole instead of
        // a line to nowhere.
        return std::isfinite(Pt.Y);
    } catch (const std::exception &) {
        return false;
    }
}

void TQVKXYPlotFunc::GetRange(double &AMin, double &AMax)
{
    // Without custom limits the range the control proposed stays as it is. With them, a limit that
    // fails to evaluate leaves its own side alone.
    if (!CustomLimits)
        return;
    EvaluateLimit(Graph, Min, AMin);
    EvaluateLimit(Graph, Max, AMax);
}

void TQVKXYPlotFunc::AddToControl(TKVCustomGraph *Control)
{
    // A plot with no function, or with custom limits switched on but one of them blank, puts
    // nothing on the graph.
    if (Fx.IsEmpty() || (CustomLimits && (Min.IsEmpty() || Max.IsEmpty())))
        return;
    PrepareSampling({&Fx});
    // The part lives on the control and calls back into this plot each time it is sampled. The
    // graph therefore clears the control's parts before it frees its plots.
    auto *f = new TKVGraphFunction(Control);
    f->SetFunctionType(ftFofX);
    f->OnGetFuncValue = [this](TKVGraphFunction *, double X, TKVGraphPt &Pt) { return GetValue(X, Pt); };
    f->OnGetFuncRange = [this](TKVGraphFunction *, double &A, double &B, int &) { GetRange(A, B); };
    SetPlotCommon(f, this, Graph);
    f->SetArrowBegin(ArrowBegin);
    f->SetArrowEnd(ArrowEnd);
}

bool TQVKXYPlotParam::GetValue(double T, TKVGraphPt &Pt)
{
    CurrentT = T;
    if (SamplingBroken)
        return false;
    try {
        Pt = MakeGraphPt(Graph->EvaluateDouble(Xt), Graph->EvaluateDouble(Yt));
        // Both coordinates have to be finite, or the sample is a gap.
        return std::isfinite(Pt.X) && std::isfinite(Pt.Y);
    } catch (const std::exception &) {
        return false;
    }
}

void TQVKXYPlotParam::GetRange(double &AMin, double &AMax, int &Count)
{
    // The number of steps is fixed here whatever the control proposed. The parameter range has no
    // switch as a function's has: Min and Max are always tried, and one that fails keeps the
    // proposal.
    Count = 200;
    EvaluateLimit(Graph, Min, AMin);
    EvaluateLimit(Graph, Max, AMax);
}

void TQVKXYPlotParam::AddToControl(TKVCustomGraph *Control)
{
    PrepareSampling({&Xt, &Yt});
    auto *f = new TKVGraphFunction(Control);
    f->SetFunctionType(ftFofT);
    f->OnGetFuncValue = [this](TKVGraphFunction *, double T, TKVGraphPt &Pt) { return GetValue(T, Pt); };
    f->OnGetFuncRange = [this](TKVGraphFunction *, double &A, double &B, int &N) { GetRange(A, B, N); };
    SetPlotCommon(f, this, Graph);
}

// A line ax + by = c is stepped along the axis it runs closer to, which keeps steep lines
// drawable. 3x + y = 6 has |a/b| = 3 and goes along y; x + 4y = 8 has 0.25 and goes along x. With
// b = 0 the line is vertical, and y is the only choice.
bool TQVKXYPlotLinear::RunsAlongY()
{
    try {
        const double a = Graph->EvaluateDouble(A);
        const double b = Graph->EvaluateDouble(B);
        if (b == 0)
            return true;
        return std::fabs(a / b) >= 1;
    } catch (const std::exception &) {
        return true;
    }
}

// Solves for the coordinate that is not stepped. For 3x + y = 6 along y, V = 3 gives x = (6 - 3) /
// 3 = 1, the point (1, 3). A zero divisor means there is no point for this V, as when a and b are
// both 0.
bool TQVKXYPlotLinear::GetValue(bool AlongY, double V, TKVGraphPt &Pt)
{
    if (SamplingBroken)
        return false;
    try {
        const double a = Graph->EvaluateDouble(A);
        const double b = Graph->EvaluateDouble(B);
        const double c = Graph->EvaluateDouble(C);
        if (AlongY) {
            if (a == 0)
                return false;
            Pt = MakeGraphPt((c - b * V) / a, V);
        } else {
            if (b == 0)
                return false;
            Pt = MakeGraphPt(V, (c - a * V) / b);
        }
        return std::isfinite(Pt.X) && std::isfinite(Pt.Y);
    } catch (const std::exception &) {
        return false;
    }
}

void TQVKXYPlotLinear::AddToControl(TKVCustomGraph *Control)
{
    PrepareSampling({&A, &B, &C});
    // Decided once for each build and copied into the callback, so the function type and the
    // sampling always agree on the direction even if the coefficients change in between.
    const bool alongY = RunsAlongY();
    auto *f = new TKVGraphFunction(Control);
    f->SetFunctionType(alongY ? ftFofY : ftFofX);
    f->OnGetFuncValue = [this, alongY](TKVGraphFunction *, double V, TKVGraphPt &Pt) {
        return GetValue(alongY, V, Pt);
    };
    // Leaves the proposed range alone: a line has no ends of its own.
    f->OnGetFuncRange = [](TKVGraphFunction *, double &, double &, int &) {};
    SetPlotCommon(f, this, Graph);
}

void TQVKXYPlotData::BuildPoints()
{
    // Works only when nothing has been computed yet. AddPoint and ReadKind empty the values to
    // force a new run.
    if (!m_values.empty() || Points.empty())
        return;
    TKVGraphPtArray values;
    values.reserve(Points.size());
    for (const auto &p : Points) {
        // A half-filled point is kept as a NaN pair, so it leaves a gap in its place and the
        // points on either side are not joined across it.
        if (p->X.IsEmpty() || p->Y.IsEmpty()) {
            values.push_back(MakeGraphPt(NaN, NaN));
            continue;
        }
        try {
            TQVKValue x, y;
            Graph->Evaluate(p->X, x);
            Graph->Evaluate(p->Y, y);
            // An array needs an array on the other side. The exception goes no further than the
            // handler below, which turns the entry into a single gap.
            if (x.IsArray() != y.IsArray())
                throw EConvertError(QStringLiteral("Invalid variant type conversion"));
            AppendPoints(values, x, y);
        } catch (const std::exception &) {
            values.push_back(MakeGraphPt(NaN, NaN));
        }
    }
    m_values = std::move(values);
}

namespace {

void AddMarkerLabel(TKVCustomGraph *Control, const TQVKPlotMarker &Marker, const TKVGraphPt &P)
{
    const TKVGraphAxis *ax = Control->AxisX();
    const TKVGraphAxis *ay = Control->AxisY();
    // A marker outside the visible range is left out altogether, as is one with no computed
    // position.
    if (std::isnan(P.X) || std::isnan(P.Y) || P.X < ax->Minimum() || P.X > ax->Maximum() || P.Y < ay->Minimum() ||
        P.Y > ay->Maximum())
        return;
    auto *l = new TKVGraphLabel(Control);
    l->SetLocationX(P.X);
    l->SetLocationY(P.Y);
    l->SetSymbolColor(Marker.Color);
    l->SetSymbolBackground(Marker.Color);
    l->SetSymbol(grCircle);
    l->SetSymbolSize(3);
    // Lines to both axes and the values written there let the student read the point off the axes.
    l->SetExtendToXAxis(true);
    l->SetExtendToYAxis(true);
    l->SetLabelXAxis(true);
    l->SetLabelYAxis(true);
    l->SetOnTop(true);
}

} // namespace

void TQVKXYPlotData::AddToControl(TKVCustomGraph *Control)
{
    BuildPoints();
    // While the graph is explored, the moved curve is drawn in the shift
    // colour beside the curve as it was when the exploring began.
    auto *xy = dynamic_cast<TQVKXYGraph *>(Graph);
    // Both curves are drawn only while the graph is being explored and KeepStartPoints has stored
    // something.
    const bool showStart = xy && xy->Interacting && !m_startValues.empty();
    const auto addPart = [&](bool UseStart) {
        auto *s = new TKVGraphScatter(Control);
        // The part reads the plot's own list through this pointer and not a copy, so values
        // rebuilt later are drawn without a new part. The list can shrink in between, so each
        // index is checked before use.
        const TKVGraphPtArray *values = UseStart ? &m_startValues : &m_values;
        s->OnGetDataValue = [values](TKVGraphScatter *, int Index, TKVGraphPt &Pt) {
            if (Index < 0 || size_t(Index) >= values->size())
                return false;
            Pt = (*values)[size_t(Index)];
            // False for a NaN coordinate is what leaves a gap at a point that could not be
            // computed.
            return !std::isnan(Pt.X) && !std::isnan(Pt.Y);
        };
        s->OnGetDataRange = [values](TKVGraphScatter *, int &Start, int &Count) {
            Start = 0;
            Count = int(values->size());
        };
        SetPlotCommon(s, this, Graph);
        s->SetSymbols(TKVGRShape(Symbols));
        s->SetDrawLines(DrawLines);
        s->SetSymbolColor(Graph->MapColor(SymbolColor));
        s->SetSymbolBackground(Graph->MapColor(SymbolBackground));
        s->SetFillSymbols(FillSymbol);
        s->SetSymbolSize(SymbolSize);
        s->SetNoClip(DrawLines);
        return s;
    };
    const auto appendHint = [](TKVGraphScatter *S, const QString &Text) {
        if (Text.isEmpty())
            return;
        // Adds a line to the hint the plot's title may already have set, rather than replacing it.
        S->SetHint(S->Hint().isEmpty() ? Text : S->Hint() + QStringLiteral("\r\n") + Text);
    };
    TKVGraphScatter *moved = addPart(false);
    if (showStart) {
        const TColor shift = Graph->MapColor(ShiftColor);
        // Overrides the colours addPart has just set, so this has to come after it. The start
        // curve keeps the author's colours.
        moved->SetColor(shift);
        moved->SetSymbolColor(shift);
        moved->SetSymbolBackground(shift);
        TKVGraphScatter *start = addPart(true);
        if (Interaction) {
            appendHint(moved, Interaction->NewValuesText);
            appendHint(start, Interaction->OldValuesText);
        }
    }

    for (int i = 0; i < MarkerCount(); ++i) {
        const TQVKPlotMarker &m = *GetMarker(i);
        // The marker's value is looked up on its source plot when it has one. AddMarkerLabels then
        // carries the points found there over to this plot.
        TQVKXYPlot *target = m.SourcePlot ? m.SourcePlot : this;
        // First the current values, then the stored start values. The second pass is dropped when
        // no start curve is drawn, as it would put labels on a curve nobody sees.
        for (const bool useStart : {false, true}) {
            if (useStart && !showStart)
                break;
            TKVGraphPtArray pts;
            // Kind 0 gives a value on the x axis; any other kind gives one on the y axis.
            if (m.Kind == 0)
                target->PointsAtX(useStart, pts, m.Value);
            else
                target->PointsAtY(useStart, pts, m.Value);
            AddMarkerLabels(Control, pts, m, useStart);
        }
    }
}

void TQVKXYPlotData::AddMarkerLabels(TKVCustomGraph *Control, const TKVGraphPtArray &Points,
                                     const TQVKPlotMarker &Marker, bool UseStart)
{
    for (const TKVGraphPt &p : Points) {
        // Without a source plot the points were found on this curve already and are labelled as
        // they are.
        if (!Marker.SourcePlot) {
            AddMarkerLabel(Control, Marker, p);
            continue;
        }
        TKVGraphPtArray carried;
        // The mode names the source coordinate first and the one it becomes on this curve second.
        // A source point (2, 5) in mode plmXY is looked up here at y = 2, in plmYX at x = 5. One
        // source point can meet the curve several times, and each meeting gets a label.
        switch (Marker.LinkMode) {
        case plmYY: PointsAtY(UseStart, carried, p.Y); break;
        case plmXY: PointsAtY(UseStart, carried, p.X); break;
        case plmYX: PointsAtX(UseStart, carried, p.Y); break;
        default: PointsAtX(UseStart, carried, p.X); break;
        }
        for (const TKVGraphPt &c : carried)
            AddMarkerLabel(Control, Marker, c);
    }
}

bool TQVKXYPlotNormal::GetValue(double X, TKVGraphPt &Pt)
{
    if (SamplingBroken)
        return false;
    try {
        // Mean and spread are evaluated again for each sample, so a repaint follows the current
        // values of the problem.
        const double mu = Graph->EvaluateDouble(Mu);
        const double sd = Graph->EvaluateDouble(Sd);
        // A spread that is not positive has no density.
        if (!(sd > 0))
            return false;
        Pt = MakeGraphPt(X, double(NormalDensity(mu, sd, X)));
        return std::isfinite(Pt.Y);
    } catch (const std::exception &) {
        return false;
    }
}

void TQVKXYPlotNormal::GetRange(double &AMin, double &AMax)
{
    if (!CustomLimits)
        return;
    // Either limit may be blank on its own, and that side then keeps the control's range. A
    // function plot with a blank custom limit is not drawn at all.
    if (!Min.IsEmpty())
        EvaluateLimit(Graph, Min, AMin);
    if (!Max.IsEmpty())
        EvaluateLimit(Graph, Max, AMax);
}

// Draws one marker at X as two independent pieces, a line and a label, each by its own switch. Mu_
// and Sd_ are the values already worked out and serve only for the height of the line.
void TQVKXYPlotNormal::AddMarker(TKVCustomGraph *Control, int Which, const QString &Text, double X, double Mu_,
                                 double Sd_)
{
    const Marker &m = Markers[size_t(Which)];
    if (m.ShowLine) {
        auto *s = new TKVGraphScatter(Control);
        // This scatter keeps its two points itself instead of asking a callback: from the curve's
        // height at X straight down to the axis.
        s->StoreData = true;
        s->AddDataPoint(-1, X, double(NormalDensity(Mu_, Sd_, X)));
        s->AddDataPoint(-1, X, 0);
        s->SetLineStyle(TKVGRLineStyle(m.LineStyle));
        s->SetColor(m.LineColor);
        s->SetNoRegion(NoRegion);
        s->SetSymbols(grNone);
        s->UseThinLine = true;
    }
    if (m.LabelTick) {
        // With IncludeMu the text for one spread above the mean becomes "&mu;+&sigma;". These are
        // entities, which is why the label is set as a formula below.
        const QString text = m.IncludeMu ? QStringLiteral("&mu;") + Text : Text;
        if (text.isEmpty())
            return;
        auto *l = new TKVGraphLabel(Control);
        // A little smaller than the other labels, as the axis' own.
        l->SetFont(MakeFont(QStringLiteral("Times New Roman"), 8));
        l->SetText(text);
        l->SetFormula(true);
        l->SetInterpretFunctions(true);
        // The label hangs on the x axis rather than at a height in the plot, so it stays there
        // whatever the y range is.
        l->SetLocationX(X);
        l->SetLocationY(0);
        l->SetLocationUnits(TKVGraphLocationUnits::XAxis);
        l->SetHAlignment(taCenter);
        l->SetVAlignment(taTop);
        l->SetSymbol(grNone);
        // The offset comes from the document, and the clamp keeps a huge one from overflowing the
        // sum with the margin.
        l->SetLabelMargin(l->LabelMargin() + std::clamp(m.Offset, -100000, 100000));
    }
}

void TQVKXYPlotNormal::AddToControl(TKVCustomGraph *Control)
{
    PrepareSampling({&Mu, &Sd});
    // Declared outside the try because the two extra markers further down use them as well.
    double mu = 0, sd = 0;
    try {
        mu = Graph->EvaluateDouble(Mu);
        sd = Graph->EvaluateDouble(Sd);
        // Written as a negation so that a NaN spread is refused too. The throw leaves out all
        // seven sigma markers at once, and the code after the handler goes on.
        if (!(sd > 0) || !std::isfinite(mu) || !std::isfinite(sd))
            throw EConvertError(QStringLiteral("Invalid standard deviation"));
        const struct {
            int Which;
            double K;
            const char *Text;
        } sigmas[] = {{mkSigNeg3, -3, "-3&sigma;"}, {mkSigNeg2, -2, "-2&sigma;"}, {mkSigNeg1, -1, "-&sigma;"},
                      {mkMu, 0, "&mu;"},            {mkSig1, 1, "+&sigma;"},     {mkSig2, 2, "+2&sigma;"},
                      {mkSig3, 3, "+3&sigma;"}};
        // Each marker stands K spreads from the mean: with mu = 100 and sd = 15 the one for -2 is
        // at 70. AddMarker draws nothing for those switched off.
        for (const auto &s : sigmas)
            AddMarker(Control, s.Which, QString::fromUtf8(s.Text), mu + s.K * sd, mu, sd);
    } catch (const std::exception &) {
        // The remaining sigma markers are left out.
    }
    const struct {
        TQVKExpression *Value;
        const QString *Format;
        int Which;
    } extras[] = {{&X1Value, &X1Format, mkX1}, {&X2Value, &X2Format, mkX2}};
    // The author's two own values, each in its own try, so a bad first one does not cost the
    // second.
    for (const auto &x : extras) {
        if (x.Value->IsEmpty())
            continue;
        try {
            const double v = Graph->EvaluateDouble(*x.Value);
            // The label shows the value in the author's format, or in the general one when that is
            // blank.
            const QString text =
                Graph->FormatNumber(x.Format->trimmed().isEmpty() ? QStringLiteral("#.--") : *x.Format, v);
            AddMarker(Control, x.Which, text, v, mu, sd);
        } catch (const std::exception &) {
        }
    }
    if (!NoRegion) {
        // An invisible baseline, so that fills under the curve stop at y = 0.
        auto *base = new TKVGraphFunction(Control);
        base->SetFunctionType(ftFofX);
        base->SetNoRegion(false);
        base->SetVisible(false);
        base->OnGetFuncValue = [](TKVGraphFunction *, double X, TKVGraphPt &Pt) {
            Pt = MakeGraphPt(X, 0);
            return true;
        };
        // The same range as the curve, so the invisible edge ends where the curve does.
        base->OnGetFuncRange = [this](TKVGraphFunction *, double &A, double &B, int &) { GetRange(A, B); };
    }
    auto *f = new TKVGraphFunction(Control);
    f->SetFunctionType(ftFofX);
    f->OnGetFuncValue = [this](TKVGraphFunction *, double X, TKVGraphPt &Pt) { return GetValue(X, Pt); };
    f->OnGetFuncRange = [this](TKVGraphFunction *, double &A, double &B, int &) { GetRange(A, B); };
    f->SetColor(Graph->MapColor(LineColor));
    f->SetLineStyle(TKVGRLineStyle(LineStyle));
    f->SetNoRegion(NoRegion);
    f->SetVisible(Visible);
}

namespace {

// Paints a histogram plot from the data array's current values.
class TKVPlotHistogramDX : public TKVGraphCustomPlot
{
public:
    // Keeps a plain pointer to its plot, which must outlive the part. The graph sees to that by
    // clearing the parts of its controls first.
    TKVPlotHistogramDX(QObject *Owner, TQVKXYPlotHistogram *Plot) : TKVGraphCustomPlot(Owner), m_plot(Plot) {}

    void Paint(Bitmap32 &Bitmap, bool AsMask, Color32 MaskColor) override
    {
        // A histogram adds nothing to a mask. The class limit is tested before any value is
        // fetched, as this runs on each paint.
        if (AsMask || !Visible() || m_plot->Classes.size() > MaxHistogramClasses)
            return;
        (void)MaskColor;
        std::vector<double> values;
        if (!m_plot->GetGraph()->GetArrayValues(m_plot->DataArray, values))
            return;
        std::vector<double> heights, lower, upper;
        // Recomputed at each paint and not stored, so a change in the data array shows at the next
        // repaint.
        m_plot->ComputeHeights(values, heights, lower, upper);
        const auto &classes = m_plot->Classes;
        if (m_plot->ShowHistogram)
            for (size_t j = 0; j < classes.size(); ++j) {
                if (std::isnan(lower[j]))
                    continue;
                const int x1 = XToPixel(lower[j]), x2 = XToPixel(upper[j]);
                const int y1 = YToPixel(heights[j]), y2 = YToPixel(0);
                // Pixels of y grow downwards and a negative height lies below the zero line, so
                // the corners are sorted before the rectangle is drawn.
                const int l = std::min(x1, x2), r = std::max(x1, x2), t = std::min(y1, y2), b = std::max(y1, y2);
                if (classes[j]->FillColor != clNone)
                    Bitmap.fillRect(l, t, r, b, Color32Of(classes[j]->FillColor));
                if (classes[j]->LineColor != clNone)
                    Bitmap.frameRect(l, t, r, b, Color32Of(classes[j]->LineColor));
            }
        if (m_plot->ShowPolygon) {
            // The polygon joins the middles of the class tops. Empty classes are left out, so the
            // line runs straight from one neighbour to the other.
            std::vector<TFixedPoint> pts;
            for (size_t j = 0; j < classes.size(); ++j) {
                if (std::isnan(lower[j]))
                    continue;
                // The two edges are added in 64 bits, as their sum could overflow a fixed-point
                // number before it is halved.
                pts.push_back({Fixed((std::int64_t(XToFixed(lower[j])) + XToFixed(upper[j])) / 2),
                               YToFixed(heights[j])});
            }
            // A single point makes no line.
            if (pts.size() > 1)
                DrawStyledPolyline(Bitmap, pts, Color32Of(m_plot->LineColor), TKVGRLineStyle(m_plot->LineStyle), 1.1f);
        }
    }

private:
    TQVKXYPlotHistogram *m_plot;
};

} // namespace

void TQVKXYPlotHistogram::AddToControl(TKVCustomGraph *Control)
{
    auto *h = new TKVPlotHistogramDX(Control, this);
    // The colours are the classes' own and are read while painting, so none is handed over here.
    h->SetVisible(Visible);
    h->SetNoClip(false);
    h->SetNoRegion(false);
    h->SetColor(0);
}

// ---- label, shape, region -------------------------------------------------------

void TQVKXYLabel::AddToControl(TKVCustomGraph *Control)
{
    if (Resolver) {
        // Set on each build, as the graph may have had no problem yet when the label was made. The
        // list of objects is then rebuilt, so references see what exists now.
        Resolver->TQVKNamedObject::Problem = static_cast<TQVKNamedObject *>(Graph)->Problem;
        Resolver->BuildAvailableObjects();
    }
    try {
        double x = 0, y = 0;
        int margin = 0;
        TQVKValue vx, vy;
        switch (Units) {
        case 2: {
            TKVGraphPt p;
            // When the two plots do not cross, the point is NaN and the label is dropped further
            // down.
            Graph->FindPlotIntersection(PlotInt1, PlotInt2, p);
            x = p.X;
            y = p.Y;
            break;
        }
        case 3:
        case 4:
            Graph->Evaluate(LocationX, vx);
            Graph->Evaluate(LocationY, vy);
            // For labels on an axis the first field is the position along that axis and the second
            // a distance from it. On the y axis, fields 5 and 12 put the label at y = 5 with 12
            // added to its margin; the other coordinate stays 0.
            if (Units == 3)
                x = XOf(vx);
            else
                y = XOf(vx);
            // Cut to a million either way before the conversion, because a double too large for an
            // int has no defined result.
            margin = int(std::nearbyint(std::clamp(YOf(vy), -1e6, 1e6)));
            break;
        default:
            Graph->Evaluate(LocationX, vx);
            Graph->Evaluate(LocationY, vy);
            // A point-valued reference written in both fields works: the first field gives its x
            // and the second its y.
            x = XOf(vx);
            y = YOf(vy);
            break;
        }
        // No position, no label, and no message in the log either.
        if (std::isnan(x) || std::isnan(y))
            return;
        const int flags = Formula ? 16 : 0;
        auto *l = new TKVGraphLabel(Control);
        l->SetText(Formula ? Graph->Expand(Text, 16) : Graph->Expand(Text));
        l->SetFont(MakeFont(QStringLiteral("Times New Roman"), 10, Graph->MapColor(LabelColor)));
        l->SetLocationX(x);
        l->SetLocationY(y);
        // Indexed by Units. The entry for a crossing is plain plot coordinates, since the point
        // has been worked out above.
        static const TKVGraphLocationUnits units[] = {TKVGraphLocationUnits::PlotCoords,
                                                      TKVGraphLocationUnits::GraphPercent,
                                                      TKVGraphLocationUnits::PlotCoords, TKVGraphLocationUnits::XAxis,
                                                      TKVGraphLocationUnits::YAxis};
        l->SetLocationUnits(units[std::min<int>(Units, 4)]);
        // Added to the margin the label starts with, so a distance of 0 leaves the usual gap.
        if (Units >= 3)
            l->SetLabelMargin(l->LabelMargin() + margin);
        l->SetHAlignment(TAlignment(HAlign));
        l->SetVAlignment(TKVVAlignment(VAlign));
        l->SetSymbol(TKVGRShape(Symbol));
        l->SetFillSymbol(FillSymbol);
        l->SetSymbolColor(Graph->MapColor(SymbolColor));
        l->SetSymbolBackground(Graph->MapColor(SymbolBackground));
        l->SetSymbolSize(Size);
        l->SetFormula(Formula);
        l->SetInterpretFunctions(InterpretFunctions);
        l->SetExtendToXAxis(ExtendX);
        l->SetExtendToYAxis(ExtendY);
        l->SetLabelXAxis(LabelX);
        l->SetLabelYAxis(LabelY);
        l->SetLabelX(Graph->Expand(LabelXText, flags));
        l->SetLabelY(Graph->Expand(LabelYText, flags));
    } catch (const std::exception &e) {
        // A label that fails is logged and left out, and the graph goes on with the next
        // component.
        Graph->Log(QStringLiteral("Error creating graph label <%1> for graph %2.").arg(Text, Graph->Name()));
        Graph->Log(ErrorText(e));
    }
}

void TQVKXYShape::BuildVertices()
{
    if (!m_vertices.empty())
        return;
    // Built in a local list and moved into place at the end. The handler below reads this list
    // while it grows, which lets a vertex refer to those before it.
    TKVGraphPtArray v;
    v.reserve(Points.size());
    // "@n.x" and "@n.y" read the vertices built so far (0 for later ones).
    std::unique_ptr<TQVKSDGrapher> resolver = MakeGraphResolver(dynamic_cast<TQVKXYGraph *>(Graph));
    resolver->VertexHandler = [&v, this](int N, const QString &Member, TQVKValue &Value) {
        // Vertices are numbered from 1. With a first vertex at (1, 2), "@1.x+4" in the second one
        // gives 5. A number beyond the written points, or a member other than x and y, is refused.
        if (N < 1 || N > PointCount())
            return false;
        const bool isX = Member.compare(QLatin1String("x"), Qt::CaseInsensitive) == 0;
        if (!isX && Member.compare(QLatin1String("y"), Qt::CaseInsensitive) != 0)
            return false;
        const TKVGraphPt p = size_t(N) <= v.size() ? v[size_t(N) - 1] : TKVGraphPt{0, 0};
        Value = TQVKValue::FromReal(isX ? p.X : p.Y);
        return true;
    };
    for (const auto &p : Points) {
        try {
            TQVKValue xv, yv;
            // Set by hand because these evaluations go through the resolver and not through the
            // graph's Evaluate, which would have done it.
            p->X.Problem = Graph->ExprProblem();
            p->Y.Problem = Graph->ExprProblem();
            // Only here (and in the condition) can "@1.x" name a vertex.
            const TQVKNumberedObjectsScope numberedX(&p->X), numberedY(&p->Y);
            EvaluateWithResolver(p->X, resolver.get(), xv);
            // One field can hold the whole vertex: a pair in x with y left blank gives both
            // coordinates. The second part is taken out first, since the next line overwrites the
            // value it comes from.
            if (xv.IsOrderedPair() && p->Y.IsEmpty()) {
                yv = xv.AsOrderedPair().Item2;
                xv = TQVKValue(xv.AsOrderedPair().Item1);
            } else {
                EvaluateWithResolver(p->Y, resolver.get(), yv);
                // With both fields filled, a pair gives up only the part that belongs to its
                // field, the first for x and the second for y.
                if (xv.IsOrderedPair())
                    xv = TQVKValue(xv.AsOrderedPair().Item1);
                if (yv.IsOrderedPair())
                    yv = TQVKValue(yv.AsOrderedPair().Item2);
            }
            AppendPoints(v, xv, yv);
        } catch (const std::exception &) {
            // A vertex that fails still takes its place, so the numbers of the later ones do not
            // shift.
            v.push_back(MakeGraphPt(NaN, NaN));
        }
    }
    m_vertices = std::move(v);
}

void TQVKXYShape::AddToControl(TKVCustomGraph *Control)
{
    try {
        BuildVertices();
        // One vertex that could not be computed hides the whole shape. Drawing the rest would show
        // a different figure, such as a line where a triangle was meant.
        for (const TKVGraphPt &p : m_vertices)
            if (std::isnan(p.X) || std::isnan(p.Y))
                return;
        auto *s = new TKVGraphShape(Control);
        bool cond = false;
        if (!CondExpr.IsEmpty())
            try {
                std::unique_ptr<TQVKSDGrapher> resolver = MakeGraphResolver(dynamic_cast<TQVKXYGraph *>(Graph));
                // In the condition all vertices are known, so the limit is the finished list. This
                // differs from BuildVertices, where a later vertex still reads as 0.
                resolver->VertexHandler = [this](int N, const QString &Member, TQVKValue &Value) {
                    if (N < 1 || N > int(m_vertices.size()))
                        return false;
                    const bool isX = Member.compare(QLatin1String("x"), Qt::CaseInsensitive) == 0;
                    if (!isX && Member.compare(QLatin1String("y"), Qt::CaseInsensitive) != 0)
                        return false;
                    const TKVGraphPt &p = m_vertices[size_t(N) - 1];
                    Value = TQVKValue::FromReal(isX ? p.X : p.Y);
                    return true;
                };
                TQVKValue v;
                CondExpr.Problem = Graph->ExprProblem();
                const TQVKNumberedObjectsScope numbered(&CondExpr);
                EvaluateWithResolver(CondExpr, resolver.get(), v);
                cond = v.ToBoolean();
            } catch (const std::exception &) {
                // A condition that cannot be evaluated counts as false, so the shape is drawn in
                // its ordinary colours.
                cond = false;
            }
        const TColor line = cond ? CondLineColor : LineColor;
        const TColor fill = cond ? CondFillColor : FillColor;
        // The colour clNone switches the outline or the filling off altogether and is not passed
        // on as a colour.
        s->SetOutlined(line != clNone);
        if (line != clNone)
            s->SetLineColor(Color32Of(line));
        s->SetFilled(fill != clNone);
        if (fill != clNone)
            s->SetFillColor(Color32Of(fill));
        s->SetVisible(Visible);
        for (const TKVGraphPt &p : m_vertices)
            s->AddPoint(p);
        s->SetHint(Graph->Expand(Title).trimmed());
    } catch (const std::exception &e) {
        QString d;
        GetDescription(d);
        Graph->Log(QStringLiteral("Error creating graph shape <%1> for graph %2.").arg(d, Graph->Name()));
        Graph->Log(ErrorText(e));
    }
}

void TQVKXYRegion::AddToControl(TKVCustomGraph *Control)
{
    try {
        double x = 0, y = 0;
        // If either coordinate is blank the region goes to the origin; the other one is then not
        // used.
        if (!LocationX.IsEmpty() && !LocationY.IsEmpty()) {
            x = Graph->EvaluateDouble(LocationX);
            y = Graph->EvaluateDouble(LocationY);
        }
        auto *r = new TKVGraphRegion(Control);
        r->SetLocationX(x);
        r->SetLocationY(y);
        // Twice the document's offsets; beyond any screen they stop growing.
        r->SetOffsetX(2 * std::clamp(XOff, -100000, 100000));
        r->SetOffsetY(2 * std::clamp(YOff, -100000, 100000));
        r->SetColor(Graph->MapColor(Color));
    } catch (const std::exception &e) {
        QString d;
        GetDescription(d);
        Graph->Log(QStringLiteral("Error creating graph region <%1> for graph %2.").arg(d, Graph->Name()));
        Graph->Log(ErrorText(e));
    }
}

// ---- the graph ------------------------------------------------------------------

TQVKXYGraphControl *TQVKXYGraph::ControlOf(QObject *Control)
{
    // Accepts the graph itself or the widget around it. CreateControl returns the widget to the
    // page while the graph's settings live on the control inside.
    if (auto *c = qobject_cast<TQVKXYGraphControl *>(Control))
        return c;
    if (auto *w = qobject_cast<TKVGraphWidget *>(Control))
        return qobject_cast<TQVKXYGraphControl *>(w->Graph());
    return nullptr;
}

TQVKXYGraphControl *TQVKXYGraph::DisplayControl() const
{
    return qobject_cast<TQVKXYGraphControl *>(m_displayControl.data());
}

QObject *TQVKXYGraph::CreateControl(QObject *, const QString &, const QString &PropertyName)
{
    auto *control = new TQVKXYGraphControl();
    // The number formatting options are copied once, at creation. A graph without a problem keeps
    // the control's own defaults.
    if (IQVKProblem *p = ExprProblem()) {
        control->SIComma = p->SICommaFormatting();
        control->SICommaDecimal = p->SICommaDecimal();
        control->CurrencyType = int(p->CurrencyType());
    }
    control->PropertyName = PropertyName;
    // The printed page has a control of its own, so printing does not take the place of the graph
    // on screen.
    if (IsPrinting())
        m_printControl = control;
    else
        m_displayControl = control;
    // Every control made is remembered by a guarded pointer, so the destructor can detach those
    // that still exist.
    m_controls.push_back(control);
    control->OnHelpClick = [this](TQVKXYGraphControl *) { DoControlHelp(); };
    control->SetColor(0xFFFFFF);
    auto *widget = new TKVGraphWidget(control);
    // Its object's name means nothing to a student: a graph an answer
    // draws on is named by its question (NameAnswerControls).
    widget->setAccessibleName(QStringLiteral("Graph"));
    // Its kind: a graph drawn on as an answer is then named by its question.
    widget->setAccessibleDescription(QStringLiteral("Graph"));
    // A provisional size; ConfigureControl asks for the real one.
    widget->resize(200, 200);
    return widget;
}

namespace {

// Sides in the order of the size words, small to xlarge. The custom size has no entry.
constexpr int NormalSides[] = {105, 150, 230, 320};
constexpr int Ti82Sizes[][2] = {{105, 70}, {150, 100}, {230, 140}, {320, 210}};

// Custom sizes are kept within what a page can show.
int ClampSide(int V) { return std::clamp(V, 10, 4000); }

} // namespace

// Sets the control up from nothing each time: it clears the parts, sets frame, axes and callbacks,
// and then adds the components again. It can run on the same control repeatedly, so each setting
// one style changes has to be given a value by the other style as well.
void TQVKXYGraph::ConfigureControl(TQVKXYGraphControl *C, bool WithZoomButton)
{
    // The large view uses separate tick settings only on an axis that has them switched on; the
    // other axis looks as it does in the page.
    const bool zoomX = C->Enlarged && XAxis.EnlargedTicks;
    const bool zoomY = C->Enlarged && YAxis.EnlargedTicks;
    TKVGraphAxis *ax = C->AxisX(), *ay = C->AxisY(), *alt = C->AltAxisY();

    // 1-2
    C->ClearParts(-1);
    // The second y axis starts hidden on each run, yet it is configured along with the first
    // below, so whatever shows it finds it ready.
    alt->SetVisible(false);
    ay->SetVisible(!HideYAxis);
    ax->SetVisible(!HideXAxis);
    ax->Zoomed = zoomX;
    ay->Zoomed = zoomY;

    // 3
    const TKVEqFont titleFont = MakeFont(QStringLiteral("Times New Roman"), 10);
    C->SetTitleFont(titleFont);
    const TKVEqFont axisTitleFont = MakeFont(titleFont.Name, 9);
    int w, h;
    if (Style == 1) {
        C->SetIsotropic(false);
        C->SetSquareGraph(false);
        // Tested before the table is used, which has no row for the custom size.
        if (Size == xyCustom) {
            w = CustomWidth;
            h = CustomHeight;
        } else {
            w = Ti82Sizes[Size][0];
            h = Ti82Sizes[Size][1];
        }
        C->SetShowGrid(false);
        for (TKVGraphAxis *a : {ax, ay, alt}) {
            a->SetLabelFont(MakeFont(QStringLiteral("Courier New"), 8));
            a->SetShowMaxArrow(false);
            a->SetTitleFont(axisTitleFont);
            // A spacing of 0 turns the labels off; the other style uses the same value for hidden
            // ticks.
            a->SetLabelSpacing(0);
            a->SetTitle(QString());
        }
        C->SetMargins(6, 15, 15, 2);
        C->SetShowOutline(true);
        C->SetOutlineColor(0);
        ax->SetTickStyle(tkInverted);
        ay->SetTickStyle(tkInverted);
        alt->SetTickStyle(tkNormal);
    } else {
        // The stored flag is the reverse of the control's: equal scales are the rule and the
        // author switches them off.
        C->SetIsotropic(!Anisotropic);
        C->SetSquareGraph(SquareGraph);
        if (Size == xyCustom) {
            w = CustomWidth;
            h = CustomHeight;
        } else {
            w = h = NormalSides[Size];
        }
        C->SetShowGrid(Grid);
        for (TKVGraphAxis *a : {ax, ay, alt}) {
            a->SetLabelFont(MakeFont(QStringLiteral("Arial"), 8));
            a->SetTitleFont(axisTitleFont);
            a->SetTickStyle(tkNormal);
        }
        ax->SetShowMaxArrow(XMaxArrow);
        ay->SetShowMaxArrow(YMaxArrow);
        alt->SetShowMaxArrow(YMaxArrow);
        ax->SetShowMinArrow(XMinArrow);
        ay->SetShowMinArrow(YMinArrow);
        alt->SetShowMinArrow(YMinArrow);
        // Two choices for each axis: first whether ticks are hidden, then which spacing applies,
        // each taken from the enlarged settings when this axis is zoomed.
        ax->SetLabelSpacing((zoomX ? XAxis.HideTicksEnlarged : HideXTicks)
                                ? 0
                                : (zoomX ? XAxis.LabelSpacingEnlarged : XAxis.LabelSpacing));
        ay->SetLabelSpacing((zoomY ? YAxis.HideTicksEnlarged : HideYTicks)
                                ? 0
                                : (zoomY ? YAxis.LabelSpacingEnlarged : YAxis.LabelSpacing));
        alt->SetLabelSpacing(ay->LabelSpacing());
        C->SetMargins(17, 17, 17, 17);
        C->SetShowOutline(false);
        ax->SetTitle(Expand(XAxis.Title));
        ay->SetTitle(Expand(YAxis.Title));
        alt->SetTitle(Expand(YAxis.Title));
    }
    // Limits the plot before the palette's height is added, so the palette does not use up room
    // allowed for the plot.
    w = ClampSide(w);
    h = ClampSide(h);
    // A drawing answer's palette docked under the plot keeps its room.
    if (C->Editing() && C->Palette())
        h += C->Palette()->ClientHeight();
    // The large view has its size from its window and is left alone. Asking only for a real change
    // keeps a refresh from setting off a needless new layout.
    if (!C->Enlarged && (C->Width() != w || C->Height() != h))
        C->RequestResize(w, h);

    // 4
    C->SetTitlePosition(TitleAtTop ? tpTop : tpBottom);
    C->SetGridColor(0xCCCCCC);
    C->SetTitle(Expand(GraphTitle));

    // 5
    const TColor axisColor = 0x404040;
    ax->SetColor(axisColor);
    ay->SetColor(axisColor);
    alt->SetColor(axisColor);
    // Each setting is evaluated under its own name, so the log says which one failed; that one
    // counts as 0.
    const double xmin = EvaluateSetting(XAxis.Min, QStringLiteral("xmin"));
    const double xmax = EvaluateSetting(XAxis.Max, QStringLiteral("xmax"));
    const double xts = zoomX ? EvaluateSetting(XAxis.TickSpacingEnlarged, QStringLiteral("x enlarged view tick spacing"))
                             : EvaluateSetting(XAxis.TickSpacing, QStringLiteral("x tick spacing"));
    const double ymin = EvaluateSetting(YAxis.Min, QStringLiteral("ymin"));
    const double ymax = EvaluateSetting(YAxis.Max, QStringLiteral("ymax"));
    const double yts = zoomY ? EvaluateSetting(YAxis.TickSpacingEnlarged, QStringLiteral("y enlarged view tick spacing"))
                             : EvaluateSetting(YAxis.TickSpacing, QStringLiteral("y tick spacing"));
    ax->SetMinimum(xmin);
    ax->SetMaximum(xmax);
    ax->SetTickSpacing(xts);
    ax->SetAltTitlePos(XAxis.Alt);
    ay->SetMinimum(ymin);
    ay->SetMaximum(ymax);
    ay->SetTickSpacing(yts);
    ay->SetAltTitlePos(YAxis.Alt);
    alt->SetMinimum(EvaluateSetting(YAxis.Min, QStringLiteral("ymin")));
    alt->SetMaximum(EvaluateSetting(YAxis.Max, QStringLiteral("ymax")));
    alt->SetTickSpacing(yts);

    // 6
    ax->SetValueFormat(zoomX ? XAxis.FormatEnlarged : XAxis.Format);
    ay->SetValueFormat(zoomY ? YAxis.FormatEnlarged : YAxis.Format);
    alt->SetValueFormat(YAxis.Format);
    // Lets axis values follow the problem's number formatting. It refers to the graph, so
    // DropControlParts takes it off again.
    C->OnFormatNumber = [this](TKVCustomGraph *, double V, const QString &Format) { return FormatNumber(Format, V); };

    // 7
    ax->SetLocation(TKVGraphAxisOrigin(XAxis.Location));
    ay->SetLocation(TKVGraphAxisOrigin(YAxis.Location));
    alt->SetLocation(aoMaximum);
    ax->SetOrigin(TKVGraphAxisOrigin(zoomX ? XAxis.LabelOriginEnlarged : XAxis.LabelOrigin));
    ay->SetOrigin(TKVGraphAxisOrigin(zoomY ? YAxis.LabelOriginEnlarged : YAxis.LabelOrigin));
    alt->SetOrigin(TKVGraphAxisOrigin(YAxis.LabelOrigin));

    // 8: the extra ticks, and the histogram's class labels on X.
    ax->ClearTickList();
    ay->ClearTickList();
    // Only the graph's pointer is captured, not this method's locals, because the axes call this
    // later, when they build their ticks. Tick values are therefore evaluated at that time.
    const auto buildTicks = [this](TKVGraphAxis *Sender, TKVGraphTickList *List, bool &ProcessDefault, bool IsX) {
        const TQVKXYAxisSettings &s = IsX ? XAxis : YAxis;
        const bool hidden = (Sender->Zoomed && s.EnlargedTicks) ? s.HideTicksEnlarged : (IsX ? HideXTicks : HideYTicks);
        // Hiding the ticks suppresses only the regular ones; the author's extra ticks are still
        // added below.
        ProcessDefault = !hidden;
        for (const auto &t : IsX ? XTicks : YTicks) {
            try {
                const double v = EvaluateDouble(t->Value);
                QString label;
                // The tick's own text comes first. Without it the value is formatted by the tick's
                // format, else by the axis', else by the general one.
                if (!t->TickLabel.isEmpty())
                    label = Expand(t->TickLabel);
                else
                    label = FormatNumber(!t->Format.trimmed().isEmpty() ? t->Format
                                         : !s.Format.isEmpty()         ? s.Format
                                                                       : QStringLiteral("#.--"),
                                         v);
                List->AddTick(label, TAlignment(t->Align), v, TKVGraphTickType(t->TickType), t->HideGrid);
            } catch (const std::exception &) {
                // A tick that cannot be placed is left out.
            }
        }
        if (!IsX)
            return;
        for (TQVKXYPlot *p : Plots) {
            auto *h = dynamic_cast<TQVKXYPlotHistogram *>(p);
            // The same class limit as in painting, so a histogram too large to be drawn leaves no
            // labels behind either.
            if (!h || !h->Visible || h->Classes.size() > MaxHistogramClasses)
                continue;
            for (const auto &c : h->Classes) {
                if (c->IsEmpty() || c->DataLabel.isEmpty())
                    continue;
                try {
                    // The label sits under the middle of its class as a major tick, and the last
                    // argument keeps a grid line from running through the bar.
                    List->AddTick(Expand(c->DataLabel), taCenter, c->Midpoint(this), ttMajor, true);
                } catch (const std::exception &) {
                }
            }
        }
    };
    ax->OnBuildTickList = [buildTicks](TKVGraphAxis *S, TKVGraphTickList *L, bool &D) { buildTicks(S, L, D, true); };
    ay->OnBuildTickList = [buildTicks](TKVGraphAxis *S, TKVGraphTickList *L, bool &D) { buildTicks(S, L, D, false); };

    // 9: region fills need every plot's boundary, hidden or not.
    const bool allPlots = !Regions.empty();
    // A hidden plot added for the sake of the regions stays unseen, as its part is given the
    // plot's own visibility.
    for (TQVKXYPlot *p : Plots)
        if (p->Visible || allPlots)
            p->AddToControl(C);
    for (TQVKXYLabel *l : Labels)
        if (l->Visible)
            l->AddToControl(C);
    // Regions follow the plots whose curves bound them.
    for (TQVKXYRegion *r : Regions)
        if (r->Visible)
            r->AddToControl(C);
    for (TQVKXYShape *s : Shapes)
        if (s->Visible)
            s->AddToControl(C);
    if (m_dataGraph)
        m_dataGraph->AddToControl(C);

    // 10
    if (WithZoomButton) {
        SetupZoomButton(C);
    } else {
        // Undoes what an earlier run with the button may have left on the same control.
        C->OnDblClick = nullptr;
        C->TitleMarginLeft = 0;
        C->TitleMarginRight = 0;
    }
    // 12: the plot click opens the graph's tools.
    if (HasDataGraph() || HasInteractivePlots())
        C->OnPlotClick = [this](TQVKXYGraphControl *Sender, double X, double Y) { ControlPlotClick(Sender, X, Y); };
    else
        C->OnPlotClick = nullptr;

    // 13
    if (!DrawObjects.empty())
        LoadDrawObjects(C->Manager());
    // Comes last, once all parts and callbacks are in place.
    C->GraphChanged();
}

// Cuts the ties from the screen and print controls back to this graph. The parts and these
// callbacks hold pointers to the graph or its components, so this has to run before either is
// freed.
void TQVKXYGraph::DropControlParts()
{
    for (const QPointer<QObject> &c : {m_displayControl, m_printControl})
        if (auto *control = qobject_cast<TQVKXYGraphControl *>(c.data())) {
            control->ClearParts(-1);
            control->AxisX()->OnBuildTickList = nullptr;
            control->AxisY()->OnBuildTickList = nullptr;
            control->OnFormatNumber = nullptr;
        }
}

void TQVKXYGraph::LoadDrawObjects(TGraphManager *Manager)
{
    if (!Manager)
        return;
    // Putting the author's objects on is no step of a student's drawing: a
    // drawing answer on this graph keeps its own copy of what was drawn.
    struct Quiet
    {
        // The destructor puts the handler back when the method ends, also if something throws on
        // the way.
        TGraphManager *M;
        TGraphManagerEvent Saved;
        ~Quiet() { M->OnDrawingChanged = std::move(Saved); }
    } quiet{Manager, std::exchange(Manager->OnDrawingChanged, nullptr)};
    // Takes away the objects of the last run, or each refresh would add them once more.
    Manager->ClearAll();
    for (const auto &o : DrawObjects) {
        try {
            // Tag 0 sets the author's objects apart from the parts answers add under tag -1, so
            // clearing those leaves the drawing in place.
            if (IEditableGraphObject *g = o->CreateDrawnObject(Manager))
                if (auto *part = dynamic_cast<TKVGraphPart *>(g->GetComponent()))
                    part->SetTag(0);
        } catch (const std::exception &e) {
            // An object that cannot be made is logged and skipped, and the others still appear.
            Log(ErrorText(e));
        }
    }
    // A graph under review gets no tool selected by this.
    if (!DrawObjects.empty() && !IsReviewMode())
        Manager->SelectTool(1);
}
