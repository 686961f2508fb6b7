/*
 * Bar chart settings pass here between XML and a graph kit control. Reading fills plain members
 * and the two owned lists; writing leaves out several values that equal the read fallbacks, so
 * each read and write pair has to agree. Expressions stay text until a control is configured, when
 * they are evaluated through the owning chart's problem host. UpdateControl calls
 * ConfigureControl, which empties the control and refills it from the settings. A failing axis
 * expression or label is logged and passed over, while a failing bar value stops the build and
 * reaches the caller.
 */
#include "graphs/QVKBarChart.h"

#include "expr/QVKExpression.h"
#include "expr/QVKValue.h"
#include "graphs/ChartProblem.h"
#include "graphs/ChartWidget.h"
#include "graphs/KVBarChart.h"
#include "problem/IQVKProblemHost.h"
#include "problem/QVKElement.h"
#include "utils/AttrReaders.h"

#include <exception>

namespace {

// The position in this table is the number held in Symbol, so 3 is saved as "Diamond". The same
// number is cast to the kit's shape type when a label is built, so reordering the names changes
// what saved documents draw.
const char *const SymbolNames[] = {"None", "Circle", "Square", "Diamond", "Cross", "Plus", "Triangle"};
const char *const VAlignNames[] = {"Top", "Bottom", "Middle"};
const char *const HAlignNames[] = {"Left", "Right", "Center"};

// Off writes nothing and does not remove a flag already there, so the element has to arrive
// without it, as a freshly appended one does.
void SetFlag(TXmlNode E, const char *Name, bool On)
{
    if (On)
        E.SetAttribute(QLatin1String(Name), QStringLiteral("1"));
}

bool ReadFlag(TXmlNode E, const char *Name) { return AttrToBool(E.Attribute(QLatin1String(Name)), false); }

// The value of an expression with references substituted; raises on failure.
double EvaluateText(IQVKProblemHost *Problem, const QString &Text)
{
    // The expression is built anew on each call and nothing is cached, so every refill of a
    // control computes its values again.
    TQVKExpression e = TQVKExpression::CreateWithVariables(ChartExprProblem(Problem));
    e.SetText(Text);
    TQVKValue v;
    e.Evaluate(v);
    return v.ToReal();
}

// Error must hold an exception, because rethrowing a null pointer is undefined. Callers take it
// from std::current_exception inside a handler. Anything not derived from std::exception falls out
// of the second handler to the generic text.
QString ErrorText(std::exception_ptr Error)
{
    try {
        std::rethrow_exception(Error);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
    }
    return QStringLiteral("Unknown error");
}


} // namespace

void TQVKBarChartComponent::WriteToXML(TXmlNode Element) const { SetFlag(Element, "hide", !Visible); }

// The attribute stores the opposite of the member, so an element without "hide" is visible and
// only hidden parts need the flag.
void TQVKBarChartComponent::ReadFromXML(TXmlNode Element) { Visible = !ReadFlag(Element, "hide"); }

// The parameter hides the member of the same name: the description is the value expression, not
// the bar's caption.
void TQVKBarPiece::GetDescription(QString &Text) const { Text = Value; }

void TQVKBarPiece::WriteToXML(TXmlNode Element) const
{
    TQVKBarChartComponent::WriteToXML(Element);
    // Colours, value and text are written even at their defaults, unlike the label's attributes;
    // only the two flags may be missing.
    Element.SetAttribute(QStringLiteral("linecolor"), ColorToAttr(LineColor));
    Element.SetAttribute(QStringLiteral("color"), ColorToAttr(Color));
    Element.SetAttribute(QStringLiteral("value"), Value);
    Element.SetAttribute(QStringLiteral("text"), Text);
    SetFlag(Element, "hidelegend", HideFromLegend);
}

void TQVKBarPiece::ReadFromXML(TXmlNode Element)
{
    TQVKBarChartComponent::ReadFromXML(Element);
    LineColor = AttrToColor(Element.Attribute(QStringLiteral("linecolor")), 0);
    Color = AttrToColor(Element.Attribute(QStringLiteral("color")), 0);
    Value = Element.Attribute(QStringLiteral("value"));
    Text = Element.Attribute(QStringLiteral("text"));
    HideFromLegend = ReadFlag(Element, "hidelegend");
}

void TQVKBarLabel::GetDescription(QString &Result) const
{
    // The three-argument form of arg replaces all the markers in one pass, so a "%2" inside the
    // label's own text is left alone. Text "Peak" with X "3" and Y "n" gives "Peak at {3,n}", with
    // the expressions unevaluated.
    Result = QStringLiteral("%1 at {%2,%3}").arg(Text, X, Y);
}

void TQVKBarLabel::WriteToXML(TXmlNode Element) const
{
    TQVKBarChartComponent::WriteToXML(Element);
    Element.SetAttribute(QStringLiteral("x"), X);
    Element.SetAttribute(QStringLiteral("y"), Y);
    // Symbol indexes the name table directly and must be 0 to 6. Zero is left out because a
    // missing attribute reads back as 0; the two alignments follow the same pattern with a range
    // of 0 to 2.
    if (Symbol != 0)
        Element.SetAttribute(QStringLiteral("symbols"), QLatin1String(SymbolNames[Symbol]));
    SetFlag(Element, "fillsymbol", FillSymbol);
    if (SymbolColor != 0)
        Element.SetAttribute(QStringLiteral("symbolcolor"), ColorToAttr(SymbolColor));
    // The fallback here is white, not 0, so a background of 0 has to be written or it would come
    // back as white.
    if (SymbolBackground != 0xFFFFFF)
        Element.SetAttribute(QStringLiteral("symbolbg"), ColorToAttr(SymbolBackground));
    if (!Text.isEmpty())
        Element.SetAttribute(QStringLiteral("text"), Text);
    if (LabelColor != 0)
        Element.SetAttribute(QStringLiteral("labelcolor"), ColorToAttr(LabelColor));
    if (VAlign != 0)
        Element.SetAttribute(QStringLiteral("valign"), QLatin1String(VAlignNames[VAlign]));
    if (HAlign != 0)
        Element.SetAttribute(QStringLiteral("halign"), QLatin1String(HAlignNames[HAlign]));
    if (GraphUnits)
        Element.SetAttribute(QStringLiteral("units"), QStringLiteral("graph"));
    // The 3 is repeated in ReadFromXML and in the member's initial value. Changing it in one place
    // alone would alter labels saved without a size.
    if (SymbolSize != 3)
        Element.SetAttribute(QStringLiteral("size"), QString::number(SymbolSize));
    SetFlag(Element, "formula", Formula);
    SetFlag(Element, "intfuncs", InterpretFunctions);
}

void TQVKBarLabel::ReadFromXML(TXmlNode Element)
{
    TQVKBarChartComponent::ReadFromXML(Element);
    // The names are listed one by one, so a symbol added to the table has to be added here too or
    // its saved name will not be matched.
    Symbol = AttrToEnum(Element.Attribute(QStringLiteral("symbols")),
                        {SymbolNames[0], SymbolNames[1], SymbolNames[2], SymbolNames[3], SymbolNames[4],
                         SymbolNames[5], SymbolNames[6]},
                        0);
    FillSymbol = ReadFlag(Element, "fillsymbol");
    SymbolColor = AttrToColor(Element.Attribute(QStringLiteral("symbolcolor")), 0);
    SymbolBackground = AttrToColor(Element.Attribute(QStringLiteral("symbolbg")), 0xFFFFFF);
    Text = Element.Attribute(QStringLiteral("text"));
    LabelColor = AttrToColor(Element.Attribute(QStringLiteral("labelcolor")), 0);
    VAlign = AttrToEnum(Element.Attribute(QStringLiteral("valign")), {VAlignNames[0], VAlignNames[1], VAlignNames[2]}, 0);
    HAlign = AttrToEnum(Element.Attribute(QStringLiteral("halign")), {HAlignNames[0], HAlignNames[1], HAlignNames[2]}, 0);
    // Only "graph", in whichever case, selects graph units; a missing attribute or another word
    // means plot coordinates.
    GraphUnits = Element.Attribute(QStringLiteral("units")).compare(QLatin1String("graph"), Qt::CaseInsensitive) == 0;
    X = Element.Attribute(QStringLiteral("x"));
    Y = Element.Attribute(QStringLiteral("y"));
    SymbolSize = AttrToInt(Element.Attribute(QStringLiteral("size")), 3);
    Formula = ReadFlag(Element, "formula");
    InterpretFunctions = ReadFlag(Element, "intfuncs");
}

// ------------------------------------------------------------------ chart

TQVKBarChart::TQVKBarChart(TQVKObjectHolder *AOwner)
    : TQVKNamedObject(AOwner)
{
    ElementName = QStringLiteral("BarChart");
}

TQVKBarChart::~TQVKBarChart() = default;

void TQVKBarChart::Clear()
{
    TQVKNamedObject::Clear();
    // Popping from the back deletes the bars last to first, since the list owns them. Pointers to
    // bars or labels obtained earlier are dead after this.
    while (!Bars.empty())
        Bars.pop_back();
    while (!Labels.empty())
        Labels.pop_back();
}

void TQVKBarChart::ReadFromXML(TXmlNode Element)
{
    TQVKNamedObject::ReadFromXML(Element);
    // An absent flag is off, although a new chart starts with grid and
    // legend on: documents written without them show neither.
    Grid = ReadFlag(Element, "grid");
    Legend = ReadFlag(Element, "legend");
    UseLetters = ReadFlag(Element, "useletters");
    ZeroBar = ReadFlag(Element, "zerobar");
    Horizontal =
        Element.Attribute(QStringLiteral("orientation")).compare(QLatin1String("horizontal"), Qt::CaseInsensitive) == 0;
    // These three fallbacks match the initial values in the class and the tests in WriteToXML,
    // which omits 20, 400 and 25. All three places have to change together.
    BarWidth = AttrToInt(Element.Attribute(QStringLiteral("barwidth")), 20);
    BarHeight = AttrToInt(Element.Attribute(QStringLiteral("barheight")), 400);
    BarGap = AttrToInt(Element.Attribute(QStringLiteral("bargap")), 25);
    Title = Element.Attribute(QStringLiteral("title"));
    bool capped = false;
    // Tags are compared in lower case and unknown ones are skipped. The axis settings change only
    // if an "axis" child is present, and a second one would overwrite the first. Bars and labels
    // are appended in document order, which is also the order they are built in.
    for (TXmlNode n = Element.FirstChild(); n; n = n.NextSibling()) {
        if (!n.IsElement())
            continue;
        const QString tag = n.Name().toLower();
        if (tag == QLatin1String("axis")) {
            // A missing spacing reads as -1, while a new chart starts with 2. WriteToXML therefore
            // omits -1 and writes 2 out.
            AxisLabelSpacing = AttrToInt(n.Attribute(QStringLiteral("labelspacing")), -1);
            AxisTitle = n.Attribute(QStringLiteral("title"));
            AxisTitleVertical = ReadFlag(n, "titlevertical");
            AxisMin = n.Attribute(QStringLiteral("min"));
            AxisMax = n.Attribute(QStringLiteral("max"));
            AxisTickSpacing = n.Attribute(QStringLiteral("tickspacing"));
        } else if (tag == QLatin1String("bar")) {
            // The test comes before the bar is made: with 1000 bars held, the next is skipped.
            // Labels and the axis that follow are still read, because only this element is passed
            // over.
            if (Bars.size() >= size_t(MaxChartBars)) {
                if (!capped && ProblemHost())
                    ProblemHost()->LogWarning(QStringLiteral("Bar chart %1 keeps at most %2 bars; the rest is left out.")
                                                  .arg(Name())
                                                  .arg(MaxChartBars));
                // Set even when there is no host to warn, and it limits the warning to one per
                // read however many bars are skipped.
                capped = true;
                continue;
            }
            // The bar is filled before it joins the list, so a read that throws leaves no
            // half-read bar behind.
            auto bar = std::make_unique<TQVKBarPiece>(this);
            bar->ReadFromXML(n);
            Bars.push_back(std::move(bar));
        } else if (tag == QLatin1String("label")) {
            auto label = std::make_unique<TQVKBarLabel>(this);
            label->ReadFromXML(n);
            Labels.push_back(std::move(label));
        }
    }
}

void TQVKBarChart::WriteToXML(TXmlNode Element)
{
    TQVKNamedObject::WriteToXML(Element);
    SetFlag(Element, "grid", Grid);
    SetFlag(Element, "legend", Legend);
    SetFlag(Element, "useletters", UseLetters);
    SetFlag(Element, "zerobar", ZeroBar);
    Element.SetAttribute(QStringLiteral("title"), Title);
    if (BarWidth != 20)
        Element.SetAttribute(QStringLiteral("barwidth"), QString::number(BarWidth));
    if (BarHeight != 400)
        Element.SetAttribute(QStringLiteral("barheight"), QString::number(BarHeight));
    if (BarGap != 25)
        Element.SetAttribute(QStringLiteral("bargap"), QString::number(BarGap));
    if (Horizontal)
        Element.SetAttribute(QStringLiteral("orientation"), QStringLiteral("horizontal"));
    // The axis element is appended even if all its settings are defaults. Minimum, maximum and
    // tick spacing go out as expression text, so a reference in them survives saving instead of
    // being frozen to a number.
    TXmlNode axis = Element.AppendElement(QStringLiteral("axis"));
    if (AxisLabelSpacing != -1)
        axis.SetAttribute(QStringLiteral("labelspacing"), QString::number(AxisLabelSpacing));
    axis.SetAttribute(QStringLiteral("title"), AxisTitle);
    SetFlag(axis, "titlevertical", AxisTitleVertical);
    axis.SetAttribute(QStringLiteral("min"), AxisMin);
    axis.SetAttribute(QStringLiteral("max"), AxisMax);
    axis.SetAttribute(QStringLiteral("tickspacing"), AxisTickSpacing);
    for (const auto &b : Bars)
        b->WriteToXML(Element.AppendElement(QStringLiteral("bar")));
    for (const auto &l : Labels)
        l->WriteToXML(Element.AppendElement(QStringLiteral("label")));
}

// ---------------------------------------------------------- the control

void TQVKBarPiece::AddToControl(TKVBarChart *Chart)
{
    IQVKProblemHost *problem = GetChart()->ProblemHost();
    // Evaluated before the bar is created, so a value that raises leaves no empty bar on the
    // chart.
    const double value = EvaluateText(problem, Value);
    auto *bar = new TKVBar(Chart);
    bar->SetBarValue(value);
    bar->SetColor(Color);
    bar->SetOutlineColor(LineColor);
    bar->SetText(ChartExpand(problem, Text));
    bar->SetHideFromLegend(HideFromLegend);
}

void TQVKBarLabel::AddToControl(TKVBarChart *Chart)
{
    IQVKProblemHost *problem = GetChart()->ProblemHost();
    try {
        // Both coordinates and the text are worked out before the label is created; if one of them
        // raises, the handler logs it and the chart has no partial label.
        const double x = EvaluateText(problem, X);
        const double y = EvaluateText(problem, Y);
        // Symbolic variables show in their equation form in a formula.
        const QString text = ChartExpand(problem, Text, Formula ? 16 : 0);
        auto *label = new TKVGraphLabel(Chart);
        label->SetText(text);
        label->SetFont(MakeFont(QStringLiteral("Times New Roman"), 10, LabelColor));
        label->SetLocationX(x);
        label->SetLocationY(y);
        label->SetLocationUnits(GraphUnits ? TKVGraphLocationUnits::GraphPercent : TKVGraphLocationUnits::PlotCoords);
        // The stored numbers are cast straight to the kit's types without a lookup, so the order
        // of the name tables has to stay in step with those types.
        label->SetHAlignment(TAlignment(HAlign));
        label->SetVAlignment(TKVVAlignment(VAlign));
        label->SetSymbol(TKVGRShape(Symbol));
        label->SetFillSymbol(FillSymbol);
        label->SetSymbolColor(SymbolColor);
        label->SetSymbolBackground(SymbolBackground);
        label->SetSymbolSize(SymbolSize);
        label->SetFormula(Formula);
        label->SetInterpretFunctions(InterpretFunctions);
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        // Two entries are logged: the first names the label and its chart, the second gives the
        // cause. Nothing is rethrown, so the labels after this one are still built.
        ChartLog(problem, QStringLiteral("Error creating graph label <%1> for graph %2.").arg(Text, GetChart()->Name()));
        ChartLog(problem, ErrorText(error));
    }
}

QObject *TQVKBarChart::CreateControl(QObject *, const QString &, const QString &)
{
    // The new chart has no bars or labels yet; those come with UpdateControl. The number and
    // currency settings are copied here and ConfigureControl does not set them again.
    auto *chart = new TKVBarChart();
    const TChartProblemInfo info = ChartProblemInfo(ProblemHost());
    chart->SIComma = info.SIComma;
    chart->SICommaChar = info.SICommaChar;
    chart->SICommaDecimal = info.SICommaDecimal;
    chart->CurrencyType = info.CurrencyType;
    chart->SetColor(clWhite);
    chart->Resize(1, 1);
    return MakeChartWidget(chart, info);
}

void TQVKBarChart::UpdateControl(QObject *, QObject *Control, int &)
{
    // A control that yields no bar chart is left as it is. The baseline argument is not touched.
    if (auto *chart = ChartOf<TKVBarChart>(Control))
        ConfigureControl(chart);
}

double TQVKBarChart::AxisValue(const QString &Setting, const QString &Text)
{
    try {
        // The setting's name serves only the log message. After a failure control reaches the
        // final return, so the axis gets 0 and the build goes on.
        return EvaluateText(ProblemHost(), Text);
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        ChartLog(ProblemHost(), QStringLiteral("Error in object %1 setting %2").arg(Name(), Setting));
        ChartLog(ProblemHost(), ErrorText(error));
    }
    return 0;
}

void TQVKBarChart::ConfigureControl(TKVBarChart *Chart)
{
    // One size adjustment at the end rather than one per change.
    Chart->SetAutoSize(false);
    // Emptying first is what lets the same control be configured repeatedly without its bars and
    // labels piling up.
    Chart->Clear();
    const TKVEqFont titleFont = MakeFont(ChartProblemInfo(ProblemHost()).FontName, 10);
    Chart->SetTitleFont(titleFont);
    Chart->SetShowGrid(Grid);
    Chart->SetZeroBar(ZeroBar);
    Chart->Legend().SetVisible(Legend);
    Chart->SetGridColor(0xC0C0C0);
    Chart->SetTitle(ChartExpand(ProblemHost(), Title));
    Chart->SetBarSize(BarWidth);
    // Percentages become ratios: the default gap of 25 gives 0.25 of the bar width, and the
    // default height of 400 gives an aspect of 4.
    Chart->SetBarGap(BarGap * 0.01);
    Chart->SetBarAspect(BarHeight * 0.01);

    // The value axis is configured before the orientation is set: a change
    // of orientation swaps the axes, and the value axis goes with it.
    TKVGraphAxis *axis = Chart->GetAxis();
    axis->SetLabelFont(MakeFont(QStringLiteral("Arial"), 8));
    Chart->AxisX()->SetShowMaxArrow(false);
    Chart->AxisY()->SetShowMaxArrow(false);
    axis->SetTitleFont(MakeFont(titleFont.Name, 9));
    // Each of the three settings is evaluated and logged on its own, so one bad expression does
    // not spoil the others.
    axis->SetMinimum(AxisValue(QStringLiteral("min"), AxisMin));
    axis->SetMaximum(AxisValue(QStringLiteral("max"), AxisMax));
    axis->SetTickSpacing(AxisValue(QStringLiteral("tickspacing"), AxisTickSpacing));
    axis->SetLabelSpacing(AxisLabelSpacing);
    axis->SetTitle(ChartExpand(ProblemHost(), AxisTitle));
    axis->SetAltTitlePos(AxisTitleVertical);
    axis->SetOrigin(aoMinimum);

    Chart->SetTitlePosition(tpTop);
    Chart->SetOrientation(Horizontal ? barHorizontal : barVertical);
    try {
        for (const auto &b : Bars)
            if (b->Visible)
                b->AddToControl(Chart);
    } catch (...) {
        // The failure is the caller's to show; the chart keeps sizing itself.
        Chart->SetAutoSize(true);
        // The bare throw passes on the original exception. Bars added before the failing one stay
        // on the chart, while the labels and the final axis setup are skipped.
        throw;
    }
    for (const auto &l : Labels)
        if (l->Visible)
            l->AddToControl(Chart);
    // Letters and axes are settled once all bars and labels are in place, and automatic sizing is
    // switched back on before the one adjustment is applied.
    Chart->SetUseLetters(UseLetters);
    Chart->ConfigureAxes();
    Chart->SetAutoSize(true);
    Chart->ApplyAutoSize();
}
