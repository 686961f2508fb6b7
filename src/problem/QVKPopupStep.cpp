/*
 * Implements two kinds of link inside a step's text: one that opens extra steps or hands out a
 * URL, and one that asks the problem for a detour. Neither touches a widget directly; the work on
 * controls goes through static hook tables, and where a hook is not installed that work is simply
 * left out. A click arrives with its control, is checked against the object's state, and then goes
 * either to the problem or back to the widget side. The popup object also reads and writes its own
 * XML and leaves the URL of a web link in the problem's metadata.
 */
#include "problem/QVKPopupStep.h"

#include "platform/net/URL_Loader.h"
#include "platform/richtext/RVItem.h"
#include "problem/QVKElement.h"
#include "problem/QVKMessage.h"
#include "problem/QVKProblem.h"
#include "problem/QVKResources.h"
#include "problem/QVKStep.h"

#include <QRegularExpression>

TQVKPopupStep::TControlHooks TQVKPopupStep::ControlHooks;
TQVKDetourLink::TControlHooks TQVKDetourLink::ControlHooks;

namespace {

// "scheme:" at the start, as in "https://host", "mailto:someone" or
// "ftp://host"; "host:8080/page" is a host and port, and one letter before
// the colon is a drive, neither of which is a scheme.
bool HasScheme(const QString &Url)
{
    // The dot has to match line breaks as well: with a break inside the URL the pattern would
    // otherwise not reach its end anchor, and the URL would count as having no scheme.
    static const QRegularExpression scheme(QStringLiteral("^([A-Za-z][A-Za-z0-9+.\\-]*):(.*)$"),
                                           QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression port(QStringLiteral("^\\d+(/.*)?$"), QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = scheme.match(Url.trimmed());
    if (!m.hasMatch() || m.captured(1).size() < 2)
        return false;
    // For "host:8080/page" the part after the colon is "8080/page", digits and then a slash, so it
    // is a port and the answer is false. For "mailto:someone" the part is "someone", and the
    // answer is true.
    return !port.match(m.captured(2)).hasMatch();
}

} // namespace

// The default by subject lasts only until ReadFromXML runs, which sets InvisibleInTests from the
// attribute with false as its fallback.
TQVKPopupStep::TQVKPopupStep(TQVKObjectHolder *AOwner)
    : TQVKNamedObject(AOwner), InvisibleInTests(TQVKProblem::Subject != qvkSubjectAccounting)
{
    ElementName = QStringLiteral("popupstep");
}

TQVKPopupStep::~TQVKPopupStep() = default;

TQVKMessage *TQVKPopupStep::GetMessage()
{
    // Asking creates the message, so code that only wants to know whether there is one must call
    // HasMessage instead.
    if (!m_Message)
        m_Message = std::make_unique<TQVKMessage>(Problem);
    return m_Message.get();
}

void TQVKPopupStep::SetProblem(TQVKProblem *AProblem)
{
    TQVKNamedObject::SetProblem(AProblem);
    // A message made earlier was given the problem of that time and has to follow the change.
    if (m_Message)
        m_Message->SetProblem(AProblem);
}

bool TQVKPopupStep::IsActive() const { return !(InvisibleInTests && Problem && Problem->TestMode); }

void TQVKPopupStep::GetCaption(QString &S)
{
    if (TooltipText.isEmpty()) {
        QVKResources().GetPopupTypeName(0, S);
        return;
    }
    S = Problem ? Problem->ExpandVariables(TooltipText) : TooltipText;
}

void TQVKPopupStep::GetUrl(QString &S) const { S = HasScheme(Url) ? Url : QStringLiteral("http://") + Url; }

QString TQVKPopupStep::GetHintText()
{
    if (!IsActive() || TooltipText.isEmpty() || Rollover)
        return QString();
    return Problem ? Problem->ExpandVariables(TooltipText) : TooltipText;
}

QString TQVKPopupStep::GetLabelText() { return Problem ? Problem->ExpandVariables(HyperlinkText) : HyperlinkText; }

// The last popup type does not count as usable: with six types, indexes 0 to 4 pass and 5 does
// not.
bool TQVKPopupStep::IsUsableIcon(int Index) { return Index >= 0 && Index < QVKResources().GetPopupTypeCount() - 1; }

int TQVKPopupStep::GetIconForCreation() const
{
    // An index that is not positive, or past the usable icons, shows icon 0.
    return IconIndex > 0 && IsUsableIcon(IconIndex) ? IconIndex : 0;
}

void TQVKPopupStep::Activate(QObject *Control)
{
    if (!IsActive())
        return;
    // Web links are handled before the wait test, so they still reach the problem while a wait is
    // running. They never fall through to the popup, even when there is no problem to take the
    // URL.
    if (IsWebLink) {
        QString url;
        GetUrl(url);
        if (Problem)
            Problem->DoLinkClicked(url, HyperlinkText);
        return;
    }
    // Its window plays steps and asks for their math images: inside a wait
    // it would show them over a page the wait's caller goes on with.
    if (RunningWaits() > 0)
        return;
    if (ControlHooks.Open)
        ControlHooks.Open(Control);
}

void TQVKPopupStep::ReadFromXML(TXmlNode Element)
{
    TQVKNamedObject::ReadFromXML(Element);
    auto attr = [&](const char *Name) { return Element.Attribute(QLatin1String(Name)); };
    IsHyperlink = AttrToBool(attr("ishyperlink"), false);
    // Just one of the two attributes is read, and WriteToXML writes the same one. The other field
    // keeps the value it had.
    if (IsHyperlink)
        HyperlinkText = attr("hyperlinktext");
    else
        IconIndex = AttrToInt(attr("iconindex"), 0);
    TooltipText = attr("tooltiptext");
    Url = attr("url");
    IsWebLink = AttrToBool(attr("isweblink"), false);
    InvisibleInTests = AttrToBool(attr("invisibletest"), false);
    Rollover = AttrToBool(attr("rollover"), false);
    OverrideTooltip = AttrToBool(attr("overridetooltip"), false);
    NoPrint = AttrToBool(attr("noprint"), false);
    // GetMessage is called only when a "message" child turns up, so reading an element without one
    // creates no message.
    for (TXmlNode child = Element.FirstChild(); child; child = child.NextSibling())
        if (child.IsElement() && child.Name() == QLatin1String("message"))
            GetMessage()->ReadFromXML(child);
}

void TQVKPopupStep::WriteToXML(TXmlNode Element)
{
    TQVKNamedObject::WriteToXML(Element);
    if (IsHyperlink) {
        Element.SetAttribute(QStringLiteral("ishyperlink"), QStringLiteral("1"));
        Element.SetAttribute(QStringLiteral("hyperlinktext"), HyperlinkText);
    } else {
        Element.SetAttribute(QStringLiteral("iconindex"), QString::number(IconIndex));
    }
    Element.SetAttribute(QStringLiteral("tooltiptext"), TooltipText);
    Element.SetAttribute(QStringLiteral("url"), Url);
    // False flags are not written, which matches the false that ReadFromXML falls back to.
    auto flag = [&](const char *Name, bool Value) {
        if (Value)
            Element.SetAttribute(QLatin1String(Name), QStringLiteral("1"));
    };
    flag("isweblink", IsWebLink);
    flag("invisibletest", InvisibleInTests);
    flag("rollover", Rollover);
    flag("overridetooltip", OverrideTooltip);
    flag("noprint", NoPrint);
    // A message without steps is left out of the saved element.
    if (m_Message && m_Message->GetStepCount() > 0)
        m_Message->WriteToXML(Element.AppendElement(QStringLiteral("message")));
}

QObject *TQVKPopupStep::CreateControl(QObject *View, const QString &, const QString &)
{
    return ControlHooks.Create ? ControlHooks.Create(*this, View) : nullptr;
}

void TQVKPopupStep::UpdateControl(QObject *, QObject *Control, int &Baseline)
{
    if (ControlHooks.Update && Control)
        ControlHooks.Update(*this, Control, Baseline);
}

bool TQVKPopupStep::IsAnswerControl(TQVKControlInfo *) { return false; }

void TQVKPopupStep::ClosePopups()
{
    if (!ControlHooks.Close)
        return;
    // The pointers are guarded: a control that has already been destroyed reads as null and is
    // passed over.
    for (const QPointer<QObject> &control : MadeControls())
        if (control)
            ControlHooks.Close(control);
}

void TQVKPopupStep::StoreMetaData()
{
    if (!Problem || !IsWebLink || TrimText(Url).isEmpty())
        return;
    QString url;
    GetUrl(url);
    Problem->SetMetaValue(QStringLiteral("url.") + Name(), url);
    if (!TrimText(HyperlinkText).isEmpty())
        Problem->SetMetaValue(QStringLiteral("url.") + Name() + QStringLiteral(".title"), HyperlinkText);
}

// ---------------------------------------------------------------------------

const char *const TQVKDetourLink::HintText = "Click here to get more detailed help on answering this.";

TQVKDetourLink::TQVKDetourLink(TQVKObjectHolder *AOwner) : TQVKNamedObject(AOwner)
{
    ElementName = QStringLiteral("detourlink");
}

QObject *TQVKDetourLink::CreateControl(QObject *View, const QString &, const QString &)
{
    return ControlHooks.Create ? ControlHooks.Create(*this, View) : nullptr;
}

void TQVKDetourLink::UpdateControl(QObject *View, QObject *Control, int &Baseline)
{
    // The base update goes first, so that the collapse has the last word on the control while
    // printing.
    TQVKNamedObject::UpdateControl(View, Control, Baseline);
    if (Problem && Problem->Printing && Control && ControlHooks.Collapse)
        ControlHooks.Collapse(Control);
}

void TQVKDetourLink::UpdateControlItem(QObject *View, TQVKRVControlItemInfo *Item)
{
    if (!Item)
        return;
    // The baseline is needed for the call but then dropped, because the item is aligned by its
    // middle.
    int baseline = 0;
    UpdateControl(View, Item->Control(), baseline);
    Item->VAlign = TRVVAlign::Middle;
    Item->VShiftAbs = true;
    Item->VShift = 4;
}

void TQVKDetourLink::LockAnswer(TQVKControlInfo *Info)
{
    TQVKNamedObject::LockAnswer(Info);
    if (Info && Info->Control && ControlHooks.Collapse)
        ControlHooks.Collapse(Info->Control);
}

void TQVKDetourLink::Click(QObject *Control)
{
    TQVKObjectManager *manager = GetObjectManager();
    if (!Problem || !manager)
        return;
    // The control alone does not know its step; the control info does. A control without an info,
    // or an info without a step, raises no request.
    if (TQVKControlInfo *info = manager->FindControlInfo(Control))
        if (info->Step)
            Problem->RequestDetour(info->Step->Name);
}
