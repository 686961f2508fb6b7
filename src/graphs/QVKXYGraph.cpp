// The xygraph's reading, writing and bookkeeping, and the problem's services
// its components use while they build their parts (see QVKXYGraph.h for why
// the parts themselves live in another unit).

#include "graphs/QVKXYGraph.h"

#include "graphs/QVKDataGraph.h"
#include "graphs/QVKSDGrapher.h"

#include "expr/QVKValue.h"
#include "problem/IQVKProblemHost.h"
#include "problem/QVKArray.h"
#include "problem/QVKElement.h"
#include "utils/AttrReaders.h"

#include <QMenu>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace {

const char *const LineStyleWords[] = {"Solid", "Dashed", "Dotted", "Dashdot"};
const char *const SymbolWords[] = {"None", "Circle", "Square", "Diamond", "Cross", "Plus", "Triangle"};
const char *const HAlignWords[] = {"Left", "Right", "Center"};
const char *const VAlignWords[] = {"Top", "Bottom", "Middle"};
const char *const UnitWords[] = {"plot", "graph", "intersect", "xtick", "ytick"};
const char *const TickTypeWords[] = {"none", "minor", "major"};
const char *const SizeWords[] = {"small", "medium", "large", "xlarge", "custom"};
const char *const ZoomWords[] = {"None", "North-East", "North-West", "South-East", "South-West"};
const char *const MarkerTags[] = {"signeg3marker", "signeg2marker", "signeg1marker", "mumarker", "sig1marker",
                                  "sig2marker",    "sig3marker",    "x1marker",      "x2marker"};

QString Attr(TXmlNode E, const char *Name) { return E.Attribute(QLatin1String(Name)); }
void Set(TXmlNode E, const char *Name, const QString &Value) { E.SetAttribute(QLatin1String(Name), Value); }
bool ReadBool(TXmlNode E, const char *Name, bool Default = false) { return AttrToBool(Attr(E, Name), Default); }
void WriteFlag(TXmlNode E, const char *Name, bool On)
{
    if (On)
        Set(E, Name, QStringLiteral("1"));
}
TColor ReadColor(TXmlNode E, const char *Name, TColor Default) { return AttrToColor(Attr(E, Name), Default); }
void WriteColorIf(TXmlNode E, const char *Name, TColor C, TColor Default)
{
    if (C != Default)
        Set(E, Name, ColorToAttr(C));
}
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
    const TColor a = AttrToColor(Text, 0x7EADBEEF);
    const TColor b = AttrToColor(Text, 0x7EADBEEE);
    if (a != b)
        throw EConvertError(QStringLiteral("'%1' is not a valid color value").arg(Text));
    return a;
}

// A new point at Index of Points, or at the end when Index is outside.
TQVKXYPlotDataPoint *InsertPoint(TQVKDataPointList &Points, int Index, TQVKXYGraphBase *Graph)
{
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
    return TQVKExpression::CreateWithVariables(Graph ? Graph->ExprProblem() : nullptr);
}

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
    Set(Element, "linecolor", ColorToAttr(LineColor));
    Set(Element, "linestyle", QLatin1String(LineStyleWords[LineStyle]));
    WriteColorIf(Element, "shiftcolor", ShiftColor, LineColor);
    WriteFlag(Element, "noregion", NoRegion);
    WriteFlag(Element, "arrowbegin", ArrowBegin);
    WriteFlag(Element, "arrowend", ArrowEnd);
    if (Interaction && !Interaction->IsEmpty())
        Interaction->WriteToXML(Element.AppendElement(QStringLiteral("Interaction")));
    // A number line's intervals are its only kind of plot and carry no type.
    if (!TypeWord().isEmpty())
        Set(Element, "type", TypeWord());
    WriteKind(Element);
}

void TQVKXYPlot::ReadFromXML(TXmlNode Element)
{
    TQVKXYGraphComponent::ReadFromXML(Element);
    LineColor = ReadColor(Element, "linecolor", 0);
    ShiftColor = ReadColor(Element, "shiftcolor", LineColor);
    LineStyle = TXYLineStyle(ReadEnum(Element, "linestyle", LineStyleWords, 0));
    NoRegion = ReadBool(Element, "noregion");
    ArrowBegin = ReadBool(Element, "arrowbegin");
    ArrowEnd = ReadBool(Element, "arrowend");
    for (TXmlNode c : Element.Children(TXmlNodeType::Element)) {
        if (c.Name().compare(QLatin1String("interaction"), Qt::CaseInsensitive) != 0)
            continue;
        Interaction = std::make_unique<TQVKXYInteraction>(dynamic_cast<TQVKXYGraph *>(Graph));
        Interaction->ReadFromXML(c);
        break;
    }
    ReadKind(Element);
}

void TQVKXYPlot::PointsAtX(bool, TKVGraphPtArray &Points, double) { Points.clear(); }
void TQVKXYPlot::PointsAtY(bool, TKVGraphPtArray &Points, double) { Points.clear(); }

TQVKPlotMarker *TQVKXYPlot::AddMarker(std::uint8_t Kind, TQVKXYPlot *SourcePlot, std::uint8_t LinkMode, double Value)
{
    for (const auto &m : m_markers) {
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
    const QString var = QLatin1String(Var);
    Expr.OnSymbolicVariable = [var](TQVKExprSymbolicVar *, const QString &Name) {
        if (Name.compare(var, Qt::CaseInsensitive) != 0)
            throw Exception(QStringLiteral("Invalid variable name: %1. Expression must be a function of %2.")
                                .arg(Name, var));
    };
    Expr.OnSymbolicValue = [Current](const TQVKExprSymbolicVar *, const QString &, TQVKValue &Result) {
        Result = TQVKValue::FromReal(*Current);
    };
}

} // namespace

TQVKXYPlotFunc::TQVKXYPlotFunc(TQVKXYGraph *AGraph)
    : TQVKXYPlot(AGraph), Fx(NewExpr()), Min(NewExpr()), Max(NewExpr())
{
    BindFreeVariable(Fx, "x", &CurrentX);
}

void TQVKXYPlotFunc::GetDescription(QString &Text) { Text = QStringLiteral("f(x)=") + Fx.Text(); }

void TQVKXYPlotFunc::WriteKind(TXmlNode E)
{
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
    if (AGraph && AGraph->Style == 1)
        Symbols = xySymSquare;
}

void TQVKXYPlotData::GetDescription(QString &Text) { Text = PointsDescription(Points); }

TQVKXYPlotDataPoint *TQVKXYPlotData::AddPoint(int Index)
{
    m_values.clear();
    return InsertPoint(Points, Index, Graph);
}

int TQVKXYPlotData::ValueCount()
{
    BuildPoints();
    return int(m_values.size());
}

TKVGraphPt TQVKXYPlotData::GetValue(int Index)
{
    BuildPoints();
    return m_values.at(size_t(Index));
}

void TQVKXYPlotData::KeepStartPoints()
{
    BuildPoints();
    m_startValues = m_values;
}

void TQVKXYPlotData::PointsAtX(bool UseStart, TKVGraphPtArray &Result, double X)
{
    Result = PointsOnPolylineAtX(UseStart ? m_startValues : m_values, X);
}

void TQVKXYPlotData::PointsAtY(bool UseStart, TKVGraphPtArray &Result, double Y)
{
    Result = PointsOnPolylineAtY(UseStart ? m_startValues : m_values, Y);
}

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

void TQVKXYPlotHistogram::ComputeHeights(const std::vector<double> &Values, std::vector<double> &Heights,
                                         std::vector<double> &Lower, std::vector<double> &Upper)
{
    const size_t n = Classes.size();
    Heights.assign(n, 0);
    Lower.assign(n, std::nan(""));
    Upper.assign(n, std::nan(""));
    for (size_t j = 0; j < n; ++j) {
        if (Classes[j]->IsEmpty())
            continue;
        const double a = Graph->EvaluateDouble(Classes[j]->X);
        const double b = Graph->EvaluateDouble(Classes[j]->Y);
        Lower[j] = std::min(a, b);
        Upper[j] = std::max(a, b);
    }
    if (DataSet) {
        for (double v : Values)
            for (size_t j = 0; j < n; ++j) {
                if (Classes[j]->IsEmpty())
                    continue;
                if ((v >= Lower[j] && v < Upper[j]) || (j + 1 == n && v == Upper[j]))
                    Heights[j] += 1;
            }
        if (Relative && !Values.empty())
            for (size_t j = 0; j < n; ++j)
                if (!Classes[j]->IsEmpty() && Lower[j] != Upper[j])
                    Heights[j] /= double(Values.size());
    } else {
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
    Resolver = std::make_shared<TQVKSDGrapher>(nullptr);
    Resolver->FixedGraph = xygraph;
    Resolver->HookExpression(LocationX);
    Resolver->HookExpression(LocationY);
}

void TQVKXYLabel::GetDescription(QString &Result)
{
    Result = QStringLiteral("%1 at {%2,%3}").arg(Text, LocationX.Text(), LocationY.Text());
}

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

TQVKXYPlotDataPoint *TQVKXYShape::AddPoint(int Index)
{
    m_vertices.clear();
    return InsertPoint(Points, Index, Graph);
}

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
    m_vertices.clear();
}

TQVKXYRegion::TQVKXYRegion(TQVKXYGraph *AGraph) : TQVKXYGraphComponent(AGraph), LocationX(NewExpr()), LocationY(NewExpr())
{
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
    Align = TXYHAlign(ReadEnum(E, "align", HAlignWords, xyCenter));
    HideGrid = ReadBool(E, "hidegrid");
}

void TQVKXYGraphTick::WriteToXML(TXmlNode E)
{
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

void DefaultAxis(TQVKXYAxisSettings &A)
{
    A.Min.SetText(QStringLiteral("-10"));
    A.Max.SetText(QStringLiteral("10"));
    A.TickSpacing.SetText(QStringLiteral("2"));
    A.TickSpacingEnlarged.SetText(QStringLiteral("1"));
}

const char *const OriginWords[] = {"zero", "min", "max"};

std::uint8_t ReadOrigin(TXmlNode E, const char *Name) { return std::uint8_t(ReadEnum(E, Name, OriginWords, 0)); }

QString FormatOr(const QString &Text) { return Text.isEmpty() ? QStringLiteral("#.--") : Text; }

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
    SetAxisProblem(XAxis, nullptr);
    SetAxisProblem(YAxis, nullptr);
    DefaultAxis(XAxis);
    DefaultAxis(YAxis);
}

TQVKXYGraph::~TQVKXYGraph() { DropControlParts(); }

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

void TQVKXYGraph::ReadFromXML(TXmlNode E)
{
    TQVKNamedObject::ReadFromXML(E);
    SetAxisProblem(XAxis, ExprProblem());
    SetAxisProblem(YAxis, ExprProblem());
    Grid = ReadBool(E, "grid");
    Size = TXYGraphSize(ReadEnum(E, "size", SizeWords, 0));
    if (Size == xyCustom) {
        CustomWidth = AttrToInt(Attr(E, "width"), 230);
        CustomHeight = AttrToInt(Attr(E, "height"), 230);
    }
    Style = Attr(E, "style").trimmed().compare(QLatin1String("ti82"), Qt::CaseInsensitive) == 0 ? 1 : 0;
    GraphTitle = Attr(E, "title");
    Anisotropic = ReadBool(E, "anisotropic");
    SquareGraph = ReadBool(E, "squaregraph");
    ZoomButton = TXYZoomButton(ReadEnum(E, "zoombtn", ZoomWords, zbNorthEast));
    TitleAtTop = Attr(E, "titlepos").trimmed().compare(QLatin1String("top"), Qt::CaseInsensitive) == 0;
    GraphLinks.clear();
    for (const QString &s : Attr(E, "graphlinks").split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (!s.trimmed().isEmpty())
            GraphLinks << s.trimmed();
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
            GetDataGraph()->ReadFromXML(c);
        }
    }
}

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
    if (HasDataGraph())
        m_dataGraph->WriteToXML(E.AppendElement(QStringLiteral("datagraph")));
    for (const auto &t : XTicks)
        if (!t->Value.IsEmpty())
            t->WriteToXML(E.AppendElement(QStringLiteral("xtick")));
    for (const auto &t : YTicks)
        if (!t->Value.IsEmpty())
            t->WriteToXML(E.AppendElement(QStringLiteral("ytick")));
    if (!DrawObjects.empty())
        WriteEditObjects(E.AppendElement(QStringLiteral("drawobjects")), DrawObjects);
}

void TQVKXYGraph::ResetValue()
{
    TQVKXYGraphBase::ResetValue();
    for (const auto &c : Components)
        c->ResetPoints();
}

void TQVKXYGraph::Clear()
{
    TQVKXYGraphBase::Clear();
    DropControlParts();
    Plots.clear();
    Labels.clear();
    Shapes.clear();
    Regions.clear();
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
    TQVKNamedObject *g = m_sdGraphers.at(size_t(Index));
    return g && Owner() && Owner()->IndexOf(g) >= 0 ? g : nullptr;
}

TQVKXYPlot *TQVKXYGraph::FindPlot(const QString &Name) const
{
    for (TQVKXYPlot *p : Plots)
        if (p->Label.compare(Name, Qt::CaseInsensitive) == 0)
            return p;
    return nullptr;
}

// ---- services -----------------------------------------------------------------

IQVKProblem *TQVKXYGraphBase::ExprProblem() const { return ProblemHost(); }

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

bool TQVKXYGraphBase::IsPrinting() const
{
    return ProblemHost() && ProblemHost()->IsPrinting();
}

bool TQVKXYGraphBase::IsReviewMode() const
{
    return ProblemHost() && ProblemHost()->InReviewMode();
}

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
    Values.reserve(size_t(std::max(0, n)));
    for (int i = 0; i < n; ++i) {
        TQVKValue v;
        a->GetItem(i, v);
        Values.push_back(v.ToReal());
    }
    return true;
}

double TQVKXYGraph::EvaluatePointText(const QString &Text)
{
    TQVKExpression e = TQVKExpression::CreateWithVariables(ExprProblem());
    e.SetText(Text);
    return EvaluateDouble(e);
}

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
