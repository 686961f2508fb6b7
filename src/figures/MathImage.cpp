/*
 * Loads and saves a server-evaluated expression as XML attributes, and fills the control that
 * displays it. CreateControl only prepares an empty control; all talk with the server happens in
 * UpdateControl. That method tries up to three results in turn: typeset text, a picture, then an
 * error message in the label with the expression in the log. The object keeps no answer, only its
 * attributes, so what is shown lives in the control.
 */
#include "figures/MathImage.h"

#include "expr/IQVKProblem.h"
#include "expr/QVKValue.h"
#include "figures/MathClient.h"
#include "figures/MathImageControl.h"
#include "figures/QVKValueControls.h"
#include "problem/IQVKProblemHost.h"
#include "problem/QVKElement.h"
#include "problem/QVKMathText.h"
#include "problem/QVKObjectManager.h"

// ---------------------------------------------------------------------------
// TQVKMathImage

TQVKMathImage::TQVKMathImage(TQVKObjectHolder *AOwner) : TQVKNamedObject(AOwner)
{
    ElementName = QStringLiteral("mathimage");
}

void TQVKMathImage::ReadFromXML(TXmlNode Element)
{
    TQVKNamedObject::ReadFromXML(Element);
    Plot = AttrToBool(Element.Attribute(QStringLiteral("plot")), false);
    Eval = AttrToBool(Element.Attribute(QStringLiteral("eval")), false);
    Expr = Element.Attribute(QStringLiteral("expr"));
    Offset = AttrToInt(Element.Attribute(QStringLiteral("offset")), 0);
    PlotWidth = AttrToInt(Element.Attribute(QStringLiteral("plotwidth")), 0);
    PlotHeight = AttrToInt(Element.Attribute(QStringLiteral("plotheight")), 0);
    ForceImage = AttrToBool(Element.Attribute(QStringLiteral("forceimage")), false);
}

// Attributes are left out when they equal the default that ReadFromXML supplies, so an absent one
// reads back unchanged: an Offset of 0 is not written and loads as 0. The expression has no such
// rule and is written even when empty.
void TQVKMathImage::WriteToXML(TXmlNode Element)
{
    TQVKNamedObject::WriteToXML(Element);
    const QString one = QStringLiteral("1");
    if (Eval)
        Element.SetAttribute(QStringLiteral("eval"), one);
    if (Plot)
        Element.SetAttribute(QStringLiteral("plot"), one);
    if (Offset != 0)
        Element.SetAttribute(QStringLiteral("offset"), QString::number(Offset));
    if (PlotWidth != 0)
        Element.SetAttribute(QStringLiteral("plotwidth"), QString::number(PlotWidth));
    if (PlotHeight != 0)
        Element.SetAttribute(QStringLiteral("plotheight"), QString::number(PlotHeight));
    if (ForceImage)
        Element.SetAttribute(QStringLiteral("forceimage"), one);
    Element.SetAttribute(QStringLiteral("expr"), Expr);
}

QObject *TQVKMathImage::CreateControl(QObject *, const QString &, const QString &)
{
    auto *control = new TMathImageControl();
    control->Offset = Offset;
    control->setEnabled(false);
    control->SetTransparent(true);
    return control;
}

void TQVKMathImage::UpdateControl(QObject *, QObject *Control, int &)
{
    auto *control = dynamic_cast<TMathImageControl *>(Control);
    if (!control)
        return;
    TMathClient client;
    QString e = Expr;
    IQVKProblemHost *host = ProblemHost();
    if (host) {
        // An empty server setting leaves the client with the address it was constructed with.
        if (!host->GetMathServer().isEmpty())
            client.SetServerUrl(host->GetMathServer());
        client.HostControl = host->GetAXControl();
        client.SourceId = host->MathClientSource();
        e = host->ExpandVariablesEx(Expr, evfParenthesize | evfRawMath);
    }
    client.SetEvaluate(Eval);
    client.SetIsPlot(Plot);
    client.SetPlotWidth(PlotWidth);
    client.SetPlotHeight(PlotHeight);

    // The old picture has to go first. While the control holds one, it paints that instead of the
    // equation, so new text or the error message would stay hidden.
    control->SetImage(nullptr);
    if (!Plot && !ForceImage) {
        try {
            // Without Eval the server must return the expression as it stands, so x+x travels as
            // HoldForm[x+x] and the wrapper is taken off the answer.
            QString t = client.RequestText(Eval ? e : QStringLiteral("HoldForm[") + e + QLatin1Char(']'));
            if (!Eval)
                t = StripHoldForm(t);
            control->EqDocument()->SetInterpretFunctions(true);
            control->SetText(host ? host->MathTextToExprText(t) : t);
            // Sized now, placed or not: a control of a later step is filled
            // before its page takes it, and only sized itself once placed.
            control->AutoSizeToText();
            return;
        } catch (const std::exception &) {
            // Text the equation cannot show: the picture is asked for instead.
        }
    }
    // The picture belongs to the local client and dies with it when this method returns; SetImage
    // makes the copy that lasts. The expression goes without HoldForm here.
    if (const QImage *gif = client.RequestImage(e)) {
        control->SetImage(gif);
        // The control does not follow the object's Offset, so the value copied in CreateControl is
        // refreshed.
        control->Offset = Offset;
        return;
    }
    control->EqDocument()->SetInterpretFunctions(false);
    // A failure to show the message is swallowed so that the log entries below are still written.
    try {
        control->SetText(QStringLiteral("!!Error getting image from MathServer"));
    } catch (const std::exception &) {
    }
    control->AutoSizeToText();
    if (host) {
        host->LogMessage(QStringLiteral("MathImage %1 received an error sending the following syntax:").arg(Name()),
                         false);
        // Logs the expression after variable expansion, which can differ from Expr.
        host->LogMessage(e, false);
    }
}

void TQVKMathImage::GetProperty(const QString &PropName, TQVKValue &Value)
{
    if (PropName.isEmpty()) {
        Value = TQVKValue::FromString(Expr);
        return;
    }
    TQVKNamedObject::GetProperty(PropName, Value);
}

