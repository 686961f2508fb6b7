#pragma once
// The host program as the control's container, as a browser page holds it:
// the control is registered into a settings folder of the program's own
// build tree, made by its class id through CreateInstance, given its
// parameters in a property bag (or InitNew and a problem to load), called
// by member name through its dispatch interface, and its events arrive in
// a sink that prints each on a line of its own: the event's name, then its
// arguments separated by blanks (texts quoted).
//
// Review Test on a handed-in test's summary leaves the review to the host:
// the host opens the test's first item in review once the event has
// returned (moving inside the event would replace the page under the
// button that fired it), and the student walks the items from there.
//
// The control's window is placed in the host's window; the host releases
// the control before its own window goes.

#include "platform/com/ComDispatch.h"
#include "platform/com/ComPersist.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QTextStream>

#include <functional>

class QWidget;

// Registers the control in the machine settings kept under Folder (made
// when missing). False, with the reason on Err, when it could not be.
bool RegisterControl(const QString &Folder, QTextStream &Err);

class TControlHost
{
public:
    // Out hears the events; Err the failures.
    TControlHost(QTextStream &Out, QTextStream &Err);
    ~TControlHost();
    TControlHost(const TControlHost &) = delete;
    TControlHost &operator=(const TControlHost &) = delete;

    // Makes the control and connects the sink; false (reason on Err) when
    // the control could not be made.
    bool Create();
    // The control's window; null before Create.
    QWidget *Window() const;

    HRESULT InitNew();
    // The page's parameters, in page order.
    HRESULT Load(const QList<QPair<QString, QString>> &Params);

    // A member by name: a method call or a property read (Result) or write.
    HRESULT Call(const QString &Name, std::vector<TComVariant> Args = {}, TComVariant *Result = nullptr);
    HRESULT Put(const QString &Name, const TComVariant &Value);
    TComVariant Get(const QString &Name);

    // Every event after it was printed: its name and arguments.
    std::function<void(const QString &Name, std::vector<TComVariant> &Args)> OnEvent;

    // Releases the control (and its window).
    void Release();

private:
    class TSink;
    void OpenReview();
    QTextStream &m_Out;
    QTextStream &m_Err;
    TComPtr<IDispatch> m_Control;
    TComPtr<IConnectionPoint> m_Point;
    TSink *m_Sink = nullptr;
    std::uint32_t m_Cookie = 0;
};

// Shows Window (the one holding the control) without handing it the
// keyboard, runs Load (the problem or the page into the control), then
// hands the window the keyboard. A window that took it as it showed would
// give it, with the load not done, to the empty panel, and a screen reader
// would say that before the answer the page gives it to once loaded.
void ShowThenLoad(QWidget &Window, const std::function<void()> &Load);

// The print keywords the panel's buttons send to OnLearningAide, answered
// as a course page answers them: "printquestion" (and the column's
// "print") prints the problem, "printquestionpreview" ("printpreview")
// previews it, "printtest", "printhomework" and "printsummary" preview the
// whole assignment; "help" (the help button) shows how to play
// (PlayingHelp.h). Other keywords are the page's business.
void AnswerLearningAide(TControlHost &Host, const QString &Keyword);
