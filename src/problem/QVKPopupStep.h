#pragma once
// A popup step: a named object placed in a step's text as a small icon
// button or a link-styled label, offering extra material kept in ordinary
// steps of the problem (a definition, a data table, a figure). Activating it
// shows those steps in a window of their own, or, for a web link, hands its
// URL to the host; a rollover shows them under the control while the mouse
// rests on it. The steps are listed in a message the popup step owns.
//
// Popup steps take no answers: never answer controls, never checked, never
// part of the saved answer state. The control and the windows are widgets
// (QVKPopupStepWindows.h), reached through ControlHooks.

#include "problem/QVKNamedObject.h"

#include <QString>

#include <functional>
#include <memory>

class TQVKMessage;

class TQVKPopupStep : public TQVKNamedObject
{
public:
    explicit TQVKPopupStep(TQVKObjectHolder *AOwner);
    ~TQVKPopupStep() override;

    bool IsHyperlink = false;  // a text label instead of an icon
    QString HyperlinkText;     // the label (~references expanded); a web link's title
    int IconIndex = -1;        // which popup icon; usable from 0 to 4
    QString TooltipText;       // the hint, and the popup window's caption
    QString Url;
    bool IsWebLink = false;    // activation hands Url to the host
    bool InvisibleInTests;     // inactive in test mode
    bool Rollover = false;     // the steps show under the control while the mouse is on it
    bool OverrideTooltip = false; // read and written back only
    bool NoPrint = false;      // printing leaves the steps out

    // The steps to show; made for the problem on first use.
    TQVKMessage *GetMessage();
    bool HasMessage() const { return bool(m_Message); }
    // Inactive only in test mode with InvisibleInTests set.
    bool IsActive() const;
    // The tooltip text with references expanded, or "More Info" when empty.
    void GetCaption(QString &S);
    // The URL as it is when it carries a scheme ("https:", "mailto:" ...);
    // otherwise "http://" in front.
    void GetUrl(QString &S) const;
    // The hint the control shows: the expanded tooltip text of an active
    // popup step that has one, but none for an active rollover (its window
    // takes the hint's place).
    QString GetHintText();
    // The label's caption: the hyperlink text with references expanded.
    QString GetLabelText();
    // The icon the button shows when it is made: IconIndex when from 0 to 4,
    // else 0.
    int GetIconForCreation() const;
    static bool IsUsableIcon(int Index);

    // A click on the control: nothing while inactive; a web link goes to
    // the problem's link event; anything else asks the control (Open) to
    // show the popup.
    void Activate(QObject *Control);
    // Every control of this popup step closes the windows it opened (Close):
    // none of them may outlive the page they belong to.
    void ClosePopups();

    void ReadFromXML(TXmlNode Element) override;
    void WriteToXML(TXmlNode Element) override;
    void SetProblem(TQVKProblem *AProblem) override;
    QObject *CreateControl(QObject *View, const QString &Params, const QString &PropertyName) override;
    void UpdateControl(QObject *View, QObject *Control, int &Baseline) override;
    bool IsAnswerControl(TQVKControlInfo *Info) override;
    void StoreMetaData() override;

    // The widget side, installed by the page (InstallPopupStepControls): makes the
    // control for View, updates it from the object, and opens the popup
    // of a control.
    struct TControlHooks
    {
        std::function<QObject *(TQVKPopupStep &, QObject *View)> Create;
        std::function<void(TQVKPopupStep &, QObject *Control, int &Baseline)> Update;
        std::function<void(QObject *Control)> Open;
        std::function<void(QObject *Control)> Close;
    };
    static TControlHooks ControlHooks;

private:
    std::unique_ptr<TQVKMessage> m_Message;
};

// A detour link: a picture button in a step's text that asks the problem to
// take the detour of that step. No attributes of its own, no answers.
class TQVKDetourLink : public TQVKNamedObject
{
public:
    explicit TQVKDetourLink(TQVKObjectHolder *AOwner);

    // The button's hint.
    static const char *const HintText;

    QObject *CreateControl(QObject *View, const QString &Params, const QString &PropertyName) override;
    // Printed pages show no detour link: while printing it takes no room.
    void UpdateControl(QObject *View, QObject *Control, int &Baseline) override;
    // The button is taller than a line of text: it is centred on the line,
    // a little raised, rather than standing on the baseline above it.
    void UpdateControlItem(QObject *View, TQVKRVControlItemInfo *Item) override;
    // Locked with the answers when the correct answers are shown: it then
    // takes no room either.
    void LockAnswer(TQVKControlInfo *Info) override;
    // Raises the problem's detour request for the step holding Control.
    void Click(QObject *Control);

    struct TControlHooks
    {
        std::function<QObject *(TQVKDetourLink &, QObject *View)> Create;
        // Hides the control and gives it no size.
        std::function<void(QObject *Control)> Collapse;
    };
    static TControlHooks ControlHooks;
};

