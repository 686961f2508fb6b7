/*
 * Keeps a pie chart of a problem document, moving it between XML and the drawing control. Reading
 * fills the legend settings and a list of pieces whose values stay as expression text; writing
 * puts the same data back, leaving out some settings that equal their defaults. The control is
 * created with only its background and number settings, and an update then pours in the title,
 * legend and pieces, evaluating each value against the problem at that moment. The stored pieces
 * are therefore never changed by drawing.
 */
#include "graphs/QVKPieChart.h"

#include "expr/QVKExpression.h"
#include "expr/QVKValue.h"
#include "graphs/ChartProblem.h"
#include "graphs/ChartWidget.h"
#include "graphs/KVPieChart.h"
#include "problem/IQVKProblemHost.h"
#include "problem/QVKElement.h"
#include "utils/AttrReaders.h"


// A word's position here is the numeric value of the label format, for reading and writing alike,
// so the order must follow the enum.
const char *const PieLabelFormatWords[5] = {"percent", "fraction", "decimal", "datavalues", "lableonly"};

void TQVKPieLegend::ReadFromXML(TXmlNode Element)
{
    Visible = AttrToBool(Element.Attribute(QStringLiteral("visible")), true);
    LegendAlign = TKVPieLegendAlign(
        AttrToEnum(Element.Attribute(QStringLiteral("align")), {"left", "right", "top", "bottom"}, int(lpRight)));
    // The fallback is an index into the word table: 1 selects "fraction" when no word matches.
    LabelFormat = TKVPieLegendLabelFormat(AttrToEnum(
        Element.Attribute(QStringLiteral("labelformat")),
        {PieLabelFormatWords[0], PieLabelFormatWords[1], PieLabelFormatWords[2], PieLabelFormatWords[3],
         PieLabelFormatWords[4]},
        1));
    // The present value is the fallback, so an absent spacing leaves the field as it was, unlike
    // the settings above, which go to fixed defaults.
    LabelSpacing = AttrToInt(Element.Attribute(QStringLiteral("labelspacing")), LabelSpacing);
    LegendSpacing = AttrToInt(Element.Attribute(QStringLiteral("spacing")), LegendSpacing);
    ValueFormat = Element.Attribute(QStringLiteral("valueformat"));
}

void TQVKPieLegend::WriteToXML(TXmlNode Element) const
{
    Element.SetAttribute(QStringLiteral("visible"), Visible ? QStringLiteral("true") : QStringLiteral("false"));
    static const char *const aligns[] = {"left", "right", "top", "bottom"};
    if (LegendAlign != lpRight)
        Element.SetAttribute(QStringLiteral("align"), QLatin1String(aligns[LegendAlign]));
    Element.SetAttribute(QStringLiteral("labelformat"), QLatin1String(PieLabelFormatWords[LabelFormat]));
    // A spacing of 5 is left out, as is 10 for the one below. Reading then keeps whatever the
    // field holds, so these numbers must equal the values a new legend starts with.
    if (LabelSpacing != 5)
        Element.SetAttribute(QStringLiteral("labelspacing"), QString::number(LabelSpacing));
    if (LegendSpacing != 10)
        Element.SetAttribute(QStringLiteral("spacing"), QString::number(LegendSpacing));
    const QString f = ValueFormat.trimmed();
    if (!f.isEmpty())
        Element.SetAttribute(QStringLiteral("valueformat"), f);
}

void TQVKPiePiece::ReadFromXML(TXmlNode Element)
{
    Desc = Element.Attribute(QStringLiteral("desc"));
    Color = AttrToColor(Element.Attribute(QStringLiteral("color")), 0x0000FF);
    // Kept as text and not checked here; an expression that fails shows up only when the control
    // is configured.
    Value = Element.Attribute(QStringLiteral("value"));
}

void TQVKPiePiece::WriteToXML(TXmlNode Element) const
{
    Element.SetAttribute(QStringLiteral("desc"), Desc);
    Element.SetAttribute(QStringLiteral("color"), ColorToAttr(Color));
    Element.SetAttribute(QStringLiteral("value"), Value);
}

// ------------------------------------------------------------------ chart

TQVKPieChart::TQVKPieChart(TQVKObjectHolder *AOwner)
    : TQVKNamedObject(AOwner)
{
    ElementName = QStringLiteral("piechart");
}

TQVKPieChart::~TQVKPieChart() = default;

// Small, and any value outside the enum, gives 30. The caller doubles the result, so a medium pie
// is set to a size of 120.
int TQVKPieChart::Radius(TQVKPieSize Size)
{
    switch (Size) {
    case psMedium:
        return 60;
    case psLarge:
        return 100;
    case psSmall:
        break;
    }
    return 30;
}

void TQVKPieChart::Clear()
{
    TQVKNamedObject::Clear();
    while (!Pieces.empty())
        Pieces.pop_back();
}

void TQVKPieChart::ReadFromXML(TXmlNode Element)
{
    TQVKNamedObject::ReadFromXML(Element);
    Size = TQVKPieSize(AttrToEnum(Element.Attribute(QStringLiteral("size")).trimmed(),
                                  {"small", "medium", "large"}, int(psSmall)));
    Title = Element.Attribute(QStringLiteral("title"));
    OutlineColor = AttrToColor(Element.Attribute(QStringLiteral("outlinecolor")), 0);
    // Nodes that are not elements are reported to the host, while elements with other names are
    // passed over silently. Pieces are appended in document order, and this loop does not empty
    // the list first.
    for (TXmlNode n = Element.FirstChild(); n; n = n.NextSibling()) {
        if (!n.IsElement()) {
            if (ProblemHost())
                ProblemHost()->LogUnknownNode(n);
            continue;
        }
        const QString tag = n.Name();
        if (tag == QLatin1String("legend")) {
            Legend.ReadFromXML(n);
        } else if (tag == QLatin1String("data")) {
            auto piece = std::make_unique<TQVKPiePiece>();
            piece->ReadFromXML(n);
            Pieces.push_back(std::move(piece));
        }
    }
}

// Small size and outline colour 0 are left out because reading falls back to exactly these. The
// title is written even when empty.
void TQVKPieChart::WriteToXML(TXmlNode Element)
{
    TQVKNamedObject::WriteToXML(Element);
    static const char *const sizes[] = {"small", "medium", "large"};
    if (Size != psSmall)
        Element.SetAttribute(QStringLiteral("size"), QLatin1String(sizes[Size]));
    if (OutlineColor != 0)
        Element.SetAttribute(QStringLiteral("outlinecolor"), ColorToAttr(OutlineColor));
    Element.SetAttribute(QStringLiteral("title"), Title);
    Legend.WriteToXML(Element.AppendElement(QStringLiteral("legend")));
    for (const auto &p : Pieces)
        p->WriteToXML(Element.AppendElement(QStringLiteral("data")));
}

// ---------------------------------------------------------- the control

QObject *TQVKPieChart::CreateControl(QObject *, const QString &, const QString &)
{
    auto *chart = new TKVPieChart();
    chart->SetColor(clWhite);
    // These number settings are copied once, at creation; an update does not refresh them.
    const TChartProblemInfo info = ChartProblemInfo(ProblemHost());
    chart->SIComma = info.SIComma;
    chart->SICommaChar = info.SICommaChar;
    chart->SICommaDecimal = info.SICommaDecimal;
    chart->CurrencyType = info.CurrencyType;
    return MakeChartWidget(chart, info);
}

// A control that holds no pie chart is left untouched.
void TQVKPieChart::UpdateControl(QObject *, QObject *Control, int &)
{
    if (auto *chart = ChartOf<TKVPieChart>(Control))
        ConfigureControl(chart);
}

// Rebuilds the chart's contents from the stored data on each update, clearing first so that
// repeated updates do not pile up pieces.
void TQVKPieChart::ConfigureControl(TKVPieChart *Chart)
{
    // One size adjustment at the end rather than one per change.
    const bool autoSize = Chart->AutoSize();
    Chart->SetAutoSize(false);
    Chart->Clear();
    TKVEqFont font = Chart->TitleFont();
    font.Name = ChartProblemInfo(ProblemHost()).FontName;
    font.Size = 10;
    Chart->SetTitleFont(font);
    Chart->SetTitlePosition(tpTop);
    Chart->SetTitle(ChartExpand(ProblemHost(), Title));

    TKVPieLegend &legend = Chart->Legend();
    legend.SetLegendAlign(Legend.LegendAlign);
    legend.SetLabelFormat(Legend.LabelFormat);
    legend.SetLabelSpacing(Legend.LabelSpacing);
    legend.SetLegendSpacing(Legend.LegendSpacing);
    legend.SetVisible(Legend.Visible);
    legend.SetValueFormat(Legend.ValueFormat);
    TKVEqFont labelFont = legend.LabelFont();
    labelFont.Name = font.Name;
    labelFont.Size = 10;
    legend.SetLabelFont(labelFont);

    Chart->SetPieSize(2 * Radius(Size));
    for (const auto &p : Pieces) {
        auto *piece = new TKVPiePiece(Chart);
        piece->SetColor(p->Color);
        piece->SetOutlineColor(OutlineColor);
        piece->SetText(ChartExpand(ProblemHost(), p->Desc));
        double v = 0;
        try {
            TQVKExpression e = TQVKExpression::CreateWithVariables(ChartExprProblem(ProblemHost()));
            e.SetText(p->Value);
            TQVKValue value;
            e.Evaluate(value);
            v = value.ToReal();
        } catch (...) {
            v = 0; // a value that cannot be computed counts as nothing
        }
        // A piece whose value failed still gets its colour and text, with 0 as its value.
        piece->SetPieValue(v);
    }
    Chart->SetAutoSize(autoSize);
    Chart->ApplyAutoSize();
}
