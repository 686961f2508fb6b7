#pragma once
// The global hooks the host program installs at start. The libraries run
// without any of them (tests and tools install only what they exercise), but
// a program with windows installs all of them, once its QGuiApplication
// exists.
// Each hook lives in the layer that uses it; this header is the one list of
// them, and declares the one that has no other home yet.
//
// 1. Wait indicator: SetWaitIndicator(TWaitIndicator *) in
//    platform/net/URL_Loader.h. Shows the busy cursor and disables the other
//    windows while a blocking download runs. None: downloads wait silently.
//
// 2. Download time-out: the variable DownloadTimeout (seconds) in
//    platform/net/URL_Loader.h, set from the machine settings. Below 1: the
//    default of 60 seconds.
//
// 3. SYMEQ's clipboard copy: TQVKExprSimEq::CopyToClipboard in
//    expr/QVKExprObject.h, a std::function that puts the list of valid answer
//    rules on the system clipboard when an author names an unknown one.
//    Installed by StartLedgerly() (shell/LedgerlyStartup.h), which copies
//    whenever a GUI application runs. Empty: nothing is copied.
//
// 4. Default measurer: SetDefaultEqMeasurer(TKVEqMeasurer *) in
//    platform/paint/Paint.h, used by documents and views whose creator names
//    no measurer. The player installs QtEqMeasurer() (platform/paint/
//    QtPaint.h). None: the fixed-box fake measurer, never a guess.
//
// 5. Message presenter: SetMessagePresenter below. Every message box and
//    dialog goes through it; the program shows Qt dialogs, tests install a
//    scripted fake. None: messages are not shown, and dialogs run their own
//    loops.
//
// 6. Math-server text client: SetMathTextClientFactory in
//    problem/QVKMathText.h, how the problem document and its math variables
//    reach the math server, whose client lives in the figures layer above.
//    Installed by RegisterFigureObjectKinds() (figures/MathImage.h), which
//    also installs the "mathimage" kind. None: every math request answers
//    "Error: no math server client is installed." as a failed request.
//    The same call installs the labels variables and arrays show their
//    values in (SetValueControls, problem/QVKVariable.h). None: their places
//    in the text stay empty.
//
// 7. Answer message shower: SetAnswerMessageShower in
//    answers/QVKInputObject.h, which shows an answer object's right and wrong
//    messages in the popup message window. Installed by
//    RegisterAnswerObjectKinds() (answers/QVKInputField.h). None: nothing is
//    shown and the modal result is 0.
//
// 8. External link handler: SetExternalLinkHandler below. A web link the
//    student follows in a problem (a popup step's URL) is handed to the host
//    here; the player never opens one itself. The host program opens only
//    "http" and "https" links, in the desktop's browser. None: the link
//    is announced in a message box ("External link ... requested").

#include <QString>

#include <functional>

class QObject;

// What a message box tells its reader besides its text, shown by its icon:
// a warning (what a box says when its caller names nothing else), a piece
// of information (a right answer, a link), or an error (a wrong answer, a
// failure).
enum class TMessageKind { Warning, Information, Error };

// What the user is told and asked. Message boxes are plain texts; dialogs
// and popup windows are real windows that their layer builds and hands over
// here to be run, so that a test can answer them instead of a person.
class IMessagePresenter
{
public:
    virtual ~IMessagePresenter() = default;
    // Shows Text in a message box and returns once the user has dismissed it.
    virtual void ShowMessage(const QString &Text) = 0;
    // Shows Text in a message box of Kind. The default shows it as
    // ShowMessage does: a presenter that knows no kinds still shows every
    // text.
    virtual void ShowMessageBox(const QString &Text, TMessageKind Kind);
    // Runs Dialog (a QDialog) modally and returns its result. Kind names the
    // dialog ("Popup message", "Correct popup", "Hint confirmation"); Text is
    // what it shows, as plain text. The default runs the dialog's own loop.
    virtual int RunModal(QObject *Dialog, const QString &Kind, const QString &Text);
    // Shows Dialog without waiting. The default shows it.
    virtual void ShowModeless(QObject *Dialog, const QString &Kind, const QString &Text);
};

// Installs the process's presenter (not owned; null for none) and returns
// the previous one.
IMessagePresenter *SetMessagePresenter(IMessagePresenter *Presenter);
// The installed presenter, or null.
IMessagePresenter *MessagePresenter();
// Runs Dialog through the installed presenter, or by its own loop when there
// is none; answers its result.
int RunModalDialog(QObject *Dialog, const QString &Kind, const QString &Text);
// Shows Dialog through the installed presenter, or directly.
void ShowModelessDialog(QObject *Dialog, const QString &Kind, const QString &Text);

// Receives a web link (Link, the address; Text, its title, may be empty).
using TExternalLinkHandler = std::function<void(const QString &Link, const QString &Text)>;
// Installs the host's handler (empty for none) and returns the previous one.
TExternalLinkHandler SetExternalLinkHandler(TExternalLinkHandler Handler);
// The installed handler; empty when none.
const TExternalLinkHandler &ExternalLinkHandler();
