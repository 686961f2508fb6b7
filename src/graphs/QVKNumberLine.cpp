/*
 * Turns the axis, plot and label elements of a problem document into components, writes them back,
 * and draws them on a number line control. Axis settings stay as text until ConfigureControl
 * evaluates them, while a plot holds its two ends as expressions and evaluates them in
 * AddToControl. One list owns the components and the plot and label lists hold plain pointers into
 * it, so the three must be filled and emptied together. ConfigureControl can run again on the same
 * control, since it clears parts before adding new ones.
 */
#include "graphs/QVKNumberLine.h"

#include "expr/QVKValue.h"
#include "graphs/KVNumberLine.h"
#include "utils/AttrReaders.h"

namespace {

bool IsTag(TXmlNode Node, const char *Tag) { return Node.Name().compare(QLatin1String(Tag), Qt::CaseInsensitive) == 0; }

bool BoolAttr(TXmlNode Element, const char *Name) { return AttrToBool(Element.Attribute(QLatin1String(Name)), false); }

// A flag that is off leaves no attribute at all; BoolAttr reads the missing attribute back as
// false, so the round trip holds.
void SetFlag(TXmlNode Element, const char *Name, bool On)
{
    if (On)
        Element.SetAttribute(QLatin1String(Name), QStringLiteral("1"));
}

// The text decides whether there is an end at all, and only then does Include choose the circle:
// "3" with Include gives nlptClose, "3" without it gives nlptOpen, and an empty text gives
// nlptNone either way.
TKVNumberLinePtStyle EndStyle(const QString &Text, bool Include)
{
    if (Text.isEmpty())
        return nlptNone;
    return Include ? nlptClose : nlptOpen;
}

} // namespace

// ---------------------------------------------------------------------------
// TQVKNumberLinePlot

TQVKNumberLinePlot::TQVKNumberLinePlot(TQVKNumberLine *AOwner)
    : TQVKXYPlot(AOwner), Min(NewExpr()), Max(NewExpr())
{
}

void TQVKNumberLinePlot::GetDescription(QString &Text)
{
    Text = QString(MinInclude ? u'[' : u'(') + Min.Text() + u',' + Max.Text() + QString(MaxInclude ? u']' : u')');
}

void TQVKNumberLinePlot::AddToControl(TKVCustomGraph *Control)
{
    auto *part = new TKVNumberLinePlot(Control);
    part->SetColor(LineColor);
    part->SetMinimum(Graph->EvaluateDouble(Min));
    part->SetMaximum(Graph->EvaluateDouble(Max));
    const TKVNumberLinePtStyle minStyle = EndStyle(Min.Text(), MinInclude);
    const TKVNumberLinePtStyle maxStyle = EndStyle(Max.Text(), MaxInclude);
    part->SetMinPointStyle(minStyle);
    part->SetMaxPointStyle(maxStyle);
    // The label flag is overruled for a missing end, so that no value is written where the
    // interval does not stop.
    part->SetMinShowLabel(MinShowLabel && minStyle != nlptNone);
    part->SetMaxShowLabel(MaxShowLabel && maxStyle != nlptNone);
    // A band needs both ends; a single value is only a point.
    part->SetShowLine(minStyle != nlptNone && maxStyle != nlptNone);
    part->SetIntervalNotation(IntervalNotation);
    // Brackets are taller than the circles: the tick labels move down.
    if (IntervalNotation)
        Control->AxisX()->TickLabelMargin = 4;
}

void TQVKNumberLinePlot::ReadKind(TXmlNode Element)
{
    Min.SetText(Element.Attribute(QStringLiteral("min")));
    Max.SetText(Element.Attribute(QStringLiteral("max")));
    MinShowLabel = BoolAttr(Element, "minshowlabel");
    MaxShowLabel = BoolAttr(Element, "maxshowlabel");
    MinInclude = BoolAttr(Element, "mininclude");
    MaxInclude = BoolAttr(Element, "maxinclude");
    IntervalNotation = BoolAttr(Element, "intervalnotation");
}

void TQVKNumberLinePlot::WriteKind(TXmlNode Element)
{
    Element.SetAttribute(QStringLiteral("min"), Min.Text());
    Element.SetAttribute(QStringLiteral("max"), Max.Text());
    SetFlag(Element, "mininclude", MinInclude);
    SetFlag(Element, "maxinclude", MaxInclude);
    SetFlag(Element, "minshowlabel", MinShowLabel);
    SetFlag(Element, "maxshowlabel", MaxShowLabel);
    SetFlag(Element, "intervalnotation", IntervalNotation);
}

// ---------------------------------------------------------------------------
// TQVKNumberLine

TQVKNumberLine::TQVKNumberLine(TQVKObjectHolder *AOwner)
    : TQVKXYGraphBase(AOwner)
{
    ElementName = QStringLiteral("NumberLine");
}

// The pointer lists go first, so they never refer to freed components. The components are then
// popped one at a time because a vector's own destruction does not promise a last-first order.
TQVKNumberLine::~TQVKNumberLine()
{
    m_plots.clear();
    m_labels.clear();
    while (!m_components.empty())
        m_components.pop_back();
}

void TQVKNumberLine::Clear()
{
    TQVKXYGraphBase::Clear();
    m_plots.clear();
    m_labels.clear();
    while (!m_components.empty())
        m_components.pop_back();
}

// The plain pointer is taken before the move, since the local unique_ptr is null afterwards. The
// caller must not free the result, which lasts until Clear or the destructor.
TQVKNumberLinePlot *TQVKNumberLine::AddPlot()
{
    auto plot = std::make_unique<TQVKNumberLinePlot>(this);
    m_plots.push_back(plot.get());
    m_components.push_back(std::move(plot));
    return m_plots.back();
}

TQVKXYLabel *TQVKNumberLine::AddLabel()
{
    auto label = std::make_unique<TQVKXYLabel>(this);
    m_labels.push_back(label.get());
    m_components.push_back(std::move(label));
    return m_labels.back();
}

void TQVKNumberLine::ReadFromXML(TXmlNode Element)
{
    TQVKXYGraphBase::ReadFromXML(Element);
    for (TXmlNode child : Element.Children(TXmlNodeType::Element)) {
        if (IsTag(child, "axis")) {
            // A missing attribute reads as -1, matching WriteToXML, which leaves -1 out. The
            // member's initial -2 therefore survives reading only when there is no axis element.
            LabelSpacing = AttrToInt(child.Attribute(QStringLiteral("labelspacing")), -1);
            MinText = child.Attribute(QStringLiteral("min"));
            MaxText = child.Attribute(QStringLiteral("max"));
            TickSpacingText = child.Attribute(QStringLiteral("tickspacing"));
        } else if (IsTag(child, "plot")) {
            AddPlot()->ReadFromXML(child);
        } else if (IsTag(child, "label")) {
            AddLabel()->ReadFromXML(child);
        }
    }
}

void TQVKNumberLine::WriteToXML(TXmlNode Element)
{
    TQVKXYGraphBase::WriteToXML(Element);
    TXmlNode axis = Element.AppendElement(QStringLiteral("axis"));
    if (LabelSpacing != -1)
        axis.SetAttribute(QStringLiteral("labelspacing"), QString::number(LabelSpacing));
    axis.SetAttribute(QStringLiteral("min"), MinText);
    axis.SetAttribute(QStringLiteral("max"), MaxText);
    axis.SetAttribute(QStringLiteral("tickspacing"), TickSpacingText);
    // Plots are written before labels, whatever order they were read in.
    for (TQVKNumberLinePlot *plot : m_plots)
        plot->WriteToXML(Element.AppendElement(QStringLiteral("plot")));
    for (TQVKXYLabel *label : m_labels)
        label->WriteToXML(Element.AppendElement(QStringLiteral("label")));
}

// The expression is built afresh from the text on each call, so the result follows the problem's
// current variable values.
double TQVKNumberLine::EvaluateAxisSetting(const QString &Text, const QString &SettingName)
{
    TQVKExpression e = TQVKExpression::CreateWithVariables(ExprProblem());
    e.SetText(Text);
    return EvaluateSetting(e, SettingName);
}

void TQVKNumberLine::ConfigureControl(TKVNumberLine *Control)
{
    if (!Control)
        return;
    Control->ClearParts(-1);
    TKVGraphAxis *axis = Control->AxisX();
    // The font is a copy: only its name changes, the other settings are kept, and it has to be set
    // back to take effect.
    TKVEqFont font = axis->LabelFont();
    font.Name = QStringLiteral("Arial");
    axis->SetLabelFont(font);
    axis->SetLabelSpacing(LabelSpacing);
    axis->SetMinimum(EvaluateAxisSetting(MinText, QStringLiteral("min")));
    axis->SetMaximum(EvaluateAxisSetting(MaxText, QStringLiteral("max")));
    axis->SetTickSpacing(EvaluateAxisSetting(TickSpacingText, QStringLiteral("tick spacing")));
    axis->SetColor(0x666666);
    // Reset on each run because a bracket plot raises it to 4 in AddToControl; otherwise a line
    // that went from brackets to circles would keep its lowered labels.
    axis->TickLabelMargin = 0;

    bool brackets = false;
    for (TQVKNumberLinePlot *plot : m_plots)
        if (plot->Visible) {
            plot->AddToControl(Control);
            brackets = brackets || plot->IntervalNotation;
        }
    for (TQVKXYLabel *label : m_labels)
        if (label->Visible)
            label->AddToControl(Control);
    // The 4 extra units of height match the label margin a bracket plot sets. Hidden plots do not
    // count, as the flag is gathered only from visible ones.
    Control->RequestResize(Control->Width(), brackets ? 44 : 40);
    Control->GraphChanged();
}

TKVNumberLine *TQVKNumberLine::GetControl() const
{
    return IsPrinting() ? m_printControl.data() : m_displayControl.data();
}
