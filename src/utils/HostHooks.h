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
//    Empty: nothing is copied.
//
// 4. Default measurer: SetDefaultEqMeasurer(TKVEqMeasurer *) in
//    platform/paint/Paint.h, used by documents and views whose creator names
//    no measurer. The player installs QtEqMeasurer() (platform/paint/
//    QtPaint.h). None: the fixed-box fake measurer, never a guess.
//
// 5. Message presenter: SetMessagePresenter below. Every message box and
//    dialog goes through it; the program shows Qt dialogs, tests install a
//    scripted fake. None: messages are not shown.
//
// 6. Math-server text client: SetMathTextClientFactory in
//    problem/QVKMathText.h, how the problem document and its math variables
//    reach the math server, whose client lives in the figures layer above.
//    Installed by RegisterFigureObjectKinds() (figures/MathImage.h), which
//    also installs the "mathimage" kind. None: every math request answers
//    "Error: no math server client is installed." as a failed request.
//
// 7. Answer message shower: SetAnswerMessageShower in
//    answers/QVKInputObject.h, which shows an answer object's right and wrong
//    messages in the popup message window. None: nothing is shown and the
//    modal result is 0.

#include <QString>

// What the user is told and asked. Only the plain message is declared yet;
// the dialogs join it as the layers that show them arrive.
class IMessagePresenter
{
public:
    virtual ~IMessagePresenter() = default;
    // Shows Text and returns once the user has dismissed it.
    virtual void ShowMessage(const QString &Text) = 0;
};

// Installs the process's presenter (not owned; null for none) and returns
// the previous one.
IMessagePresenter *SetMessagePresenter(IMessagePresenter *Presenter);
// The installed presenter, or null.
IMessagePresenter *MessagePresenter();
