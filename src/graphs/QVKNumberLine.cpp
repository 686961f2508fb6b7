#include "graphs/QVKNumberLine.h"

#include "graphs/KVNumberLine.h"
#include "platform/richtext/RVColor.h"
#include "utils/AttrReaders.h"
#include "utils/Exceptions.h"

#include <algorithm>

namespace {

bool IsTag(TXmlNode Node, const char *Tag) { return Node.Name().compare(QLatin1String(Tag), Qt::CaseInsensitive) == 0; }

bool BoolAttr(TXmlNode Element, const char *Name) { return AttrToBool(Element.Attribute(QLatin1String(Name)), false); }

TColor ColorAttr(TXmlNode Element, const char *Name, TColor Default)
{
    TColor c = Default;
    const QString text = Element.Attribute(QLatin1String(Name)).trimmed();
    if (text.isEmpty() || !StringToColor(text, c))
        return Default;
    return c;
}

void SetFlag(TXmlNode Element, const char *Name, bool On)
{
    if (On)
        Element.SetAttribute(QLatin1String(Name), QStringLiteral("1"));
}

TKVNumberLinePtStyle EndStyle(const QString &Text, bool Include)
{
    if (Text.isEmpty())
        return nlptNone;
    return Include ? nlptClose : nlptOpen;
}

} // namespace

// ---------------------------------------------------------------------------
// TQVKNumberLinePlot

void TQVKNumberLinePlot::GetDescription(QString &Text) const
{
    Text = QString(MinInclude ? u'[' : u'(') + MinText + u',' + MaxText + QString(MaxInclude ? u']' : u')');
}

void TQVKNumberLinePlot::AddToControl(TKVNumberLine *Control)
{
    auto *part = new TKVNumberLinePlot(Control);
    part->SetColor(LineColor);
    part->SetMinimum(Owner->EvaluateText(MinText));
    part->SetMaximum(Owner->EvaluateText(MaxText));
    const TKVNumberLinePtStyle minStyle = EndStyle(MinText, MinInclude);
    const TKVNumberLinePtStyle maxStyle = EndStyle(MaxText, MaxInclude);
    part->SetMinPointStyle(minStyle);
    part->SetMaxPointStyle(maxStyle);
    part->SetMinShowLabel(MinShowLabel && minStyle != nlptNone);
    part->SetMaxShowLabel(MaxShowLabel && maxStyle != nlptNone);
    // A band needs both ends; a single value is only a point.
    part->SetShowLine(minStyle != nlptNone && maxStyle != nlptNone);
    part->SetIntervalNotation(IntervalNotation);
    // Brackets are taller than the circles: the tick labels move down.
    if (IntervalNotation)
        Control->AxisX()->TickLabelMargin = 4;
}

void TQVKNumberLinePlot::ReadFromXML(TXmlNode Element)
{
    Visible = !BoolAttr(Element, "hide");
    Label = Element.Attribute(QStringLiteral("label"));
    Title = Element.Attribute(QStringLiteral("title")).trimmed();
    LineColor = ColorAttr(Element, "linecolor", 0);
    ShiftColor = ColorAttr(Element, "shiftcolor", LineColor);
    LineStyle = AttrToEnum(Element.Attribute(QStringLiteral("linestyle")), {"Solid", "Dashed", "Dotted", "Dashdot"}, 0);
    NoRegion = BoolAttr(Element, "noregion");
    ArrowBegin = BoolAttr(Element, "arrowbegin");
    ArrowEnd = BoolAttr(Element, "arrowend");

    MinText = Element.Attribute(QStringLiteral("min"));
    MaxText = Element.Attribute(QStringLiteral("max"));
    MinShowLabel = BoolAttr(Element, "minshowlabel");
    MaxShowLabel = BoolAttr(Element, "maxshowlabel");
    MinInclude = BoolAttr(Element, "mininclude");
    MaxInclude = BoolAttr(Element, "maxinclude");
    IntervalNotation = BoolAttr(Element, "intervalnotation");
}

void TQVKNumberLinePlot::WriteToXML(TXmlNode Element) const
{
    SetFlag(Element, "hide", !Visible);
    if (!Label.trimmed().isEmpty())
        Element.SetAttribute(QStringLiteral("label"), Label.trimmed());
    if (!Title.trimmed().isEmpty())
        Element.SetAttribute(QStringLiteral("title"), Title.trimmed());
    Element.SetAttribute(QStringLiteral("linecolor"), ColorToString(LineColor));
    static const char *const styleNames[] = {"Solid", "Dashed", "Dotted", "Dashdot"};
    Element.SetAttribute(QStringLiteral("linestyle"), QLatin1String(styleNames[std::clamp(int(LineStyle), 0, 3)]));
    if (ShiftColor != LineColor)
        Element.SetAttribute(QStringLiteral("shiftcolor"), ColorToString(ShiftColor));
    SetFlag(Element, "noregion", NoRegion);
    SetFlag(Element, "arrowbegin", ArrowBegin);
    SetFlag(Element, "arrowend", ArrowEnd);

    Element.SetAttribute(QStringLiteral("min"), MinText);
    Element.SetAttribute(QStringLiteral("max"), MaxText);
    SetFlag(Element, "mininclude", MinInclude);
    SetFlag(Element, "maxinclude", MaxInclude);
    SetFlag(Element, "minshowlabel", MinShowLabel);
    SetFlag(Element, "maxshowlabel", MaxShowLabel);
    SetFlag(Element, "intervalnotation", IntervalNotation);
}

// ---------------------------------------------------------------------------
// TQVKNumberLine

TQVKNumberLine::TQVKNumberLine(TQVKObjectHolder *AOwner)
    : TQVKNamedObject(AOwner)
{
    ElementName = QStringLiteral("NumberLine");
}

TQVKNumberLine::~TQVKNumberLine() = default;

void TQVKNumberLine::Clear()
{
    TQVKNamedObject::Clear();
    while (!m_plots.empty())
        m_plots.pop_back();
    while (!m_labels.isEmpty())
        m_labels.removeLast();
}

TQVKNumberLinePlot *TQVKNumberLine::AddPlot()
{
    m_plots.push_back(std::make_unique<TQVKNumberLinePlot>(this));
    return m_plots.back().get();
}

void TQVKNumberLine::ReadFromXML(TXmlNode Element)
{
    TQVKNamedObject::ReadFromXML(Element);
    for (TXmlNode child : Element.Children(TXmlNodeType::Element)) {
        if (IsTag(child, "axis")) {
            LabelSpacing = AttrToInt(child.Attribute(QStringLiteral("labelspacing")), -1);
            MinText = child.Attribute(QStringLiteral("min"));
            MaxText = child.Attribute(QStringLiteral("max"));
            TickSpacingText = child.Attribute(QStringLiteral("tickspacing"));
        } else if (IsTag(child, "plot")) {
            AddPlot()->ReadFromXML(child);
        } else if (IsTag(child, "label")) {
            m_labels << child.ToXml();
        }
    }
}

void TQVKNumberLine::WriteToXML(TXmlNode Element)
{
    TQVKNamedObject::WriteToXML(Element);
    TXmlNode axis = Element.AppendElement(QStringLiteral("axis"));
    if (LabelSpacing != -1)
        axis.SetAttribute(QStringLiteral("labelspacing"), QString::number(LabelSpacing));
    axis.SetAttribute(QStringLiteral("min"), MinText);
    axis.SetAttribute(QStringLiteral("max"), MaxText);
    axis.SetAttribute(QStringLiteral("tickspacing"), TickSpacingText);
    for (const auto &plot : m_plots)
        plot->WriteToXML(Element.AppendElement(QStringLiteral("plot")));
    for (const QString &label : m_labels)
        Element.AppendChild(Element.OwnerDocument()->ImportXml(label));
}

void TQVKNumberLine::ConfigureControl(TKVNumberLine *Control)
{
    if (!Control)
        return;
    Control->ClearParts(-1);
    TKVGraphAxis *axis = Control->AxisX();
    TKVEqFont font = axis->LabelFont();
    font.Name = QStringLiteral("Arial");
    axis->SetLabelFont(font);
    axis->SetLabelSpacing(LabelSpacing);
    axis->SetMinimum(EvaluateSetting(MinText, QStringLiteral("min")));
    axis->SetMaximum(EvaluateSetting(MaxText, QStringLiteral("max")));
    axis->SetTickSpacing(EvaluateSetting(TickSpacingText, QStringLiteral("tick spacing")));
    axis->SetColor(0x666666);
    axis->TickLabelMargin = 0;

    bool brackets = false;
    for (const auto &plot : m_plots)
        if (plot->Visible) {
            plot->AddToControl(Control);
            brackets = brackets || plot->IntervalNotation;
        }
    Control->RequestResize(Control->Width(), brackets ? 44 : 40);
    Control->GraphChanged();
}

TKVNumberLine *TQVKNumberLine::GetControl() const
{
    return IsPrinting() ? m_printControl.data() : m_displayControl.data();
}
