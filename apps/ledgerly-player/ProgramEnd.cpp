#include "ProgramEnd.h"

#include "platform/net/URL_Loader.h"
#include "shell/ServerRetryDialogs.h"
#include "utils/HostHooks.h"

#include <QCoreApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QSessionManager>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <utility>
#include <unistd.h>

namespace {

// Written by the signal handler, read by the loop.
int g_Pipe[2] = {-1, -1};
volatile std::sig_atomic_t g_Caught = 0;

// The end under way (set in the loop, never in the handler), and the
// program's exit status once it has ended.
bool g_Ending = false;
int g_Status = 0;
// The end waits for the request that runs to end first.
bool g_EndPending = false;
// RunUntilEnd's loop runs, and has been told to end.
bool g_MainLoop = false;
bool g_Exited = false;

extern "C" void OnEndSignal(int Signal)
{
    if (g_Caught != 0) {
        // Asked a second time: the signal does what it does by default
        // (the program ends at once) as soon as this handler returns, which
        // unblocks it.
        std::signal(Signal, SIG_DFL);
        std::raise(Signal);
        return;
    }
    g_Caught = Signal;
    const int saved = errno;
    const unsigned char number = static_cast<unsigned char>(Signal);
    if (write(g_Pipe[1], &number, 1) < 0) {
        // A full pipe already holds a signal for the loop.
    }
    errno = saved;
}

// Nobody is there to answer: every dialog is answered as its Cancel would
// answer it, without being shown. The retry dialog of a post whose try
// failed as the end came (a request let finish) goes as Try Later too, with
// the one try the end makes of that post.
class TEndingPresenter : public IMessagePresenter
{
public:
    void ShowMessage(const QString &) override {}
    void ShowMessageBox(const QString &, TMessageKind) override {}
    int RunModal(QObject *Dialog, const QString &, const QString &) override
    {
        if (TdlgServerRetry::AnswerForProgramEnd(Dialog))
            return TdlgServerRetry::LastTryResult;
        if (auto *dialog = qobject_cast<QDialog *>(Dialog))
            dialog->reject();
        return QDialog::Rejected;
    }
    void ShowModeless(QObject *, const QString &, const QString &) override {}
};

void TryEnd();

// Counts the requests that wait (passing each wait on to the program's own
// indicator), so that an end asked for during one comes once it is over: a
// request cut off would lose the post it carries, the close's post among
// them.
class TEndAfterWait : public TWaitIndicator
{
public:
    TWaitIndicator *Next = nullptr;
    void BeginWait(bool Modal) override
    {
        ++m_Depth;
        if (Next)
            Next->BeginWait(Modal);
    }
    void EndWait(bool Modal) override
    {
        if (Next)
            Next->EndWait(Modal);
        // Once the caller of the request is done with it (it may make
        // another at once, as an item's file is followed by its saved
        // answers).
        if (--m_Depth == 0 && std::exchange(g_EndPending, false))
            QMetaObject::invokeMethod(QCoreApplication::instance(), &TryEnd, Qt::QueuedConnection);
    }
    bool Waiting() const { return m_Depth > 0; }

private:
    int m_Depth = 0;
};

TEndAfterWait g_Waits;

// A quit asked for while the end runs (the session manager's, after its
// data request) would cut off the item's post.
class TQuitWhileEnding : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override
    {
        if (g_Ending && Event->type() == QEvent::Quit)
            return true;
        return QObject::eventFilter(Watched, Event);
    }
};

void TryEnd()
{
    if (!g_Ending || g_Exited)
        return;
    if (g_Waits.Waiting()) {
        g_EndPending = true;
        return;
    }
    // Before the program's own loop runs this ends the nested ones only (a
    // dialog's); RunUntilEnd ends its own.
    g_Exited = g_MainLoop;
    QCoreApplication::exit(g_Status);
}

void EndProgram(int Status)
{
    if (g_Ending)
        return;
    g_Ending = true;
    g_Status = Status;
    static TEndingPresenter presenter;
    SetMessagePresenter(&presenter);
    // A post's retry dialog that is open goes as Try Later goes, and the
    // post makes its one try at once, of the item the dialog is about: the
    // end comes after that try (ending the loops now would end the try's
    // own wait before it began).
    if (TdlgServerRetry::AnswerOpenForProgramEnd()) {
        g_EndPending = true;
        return;
    }
    TryEnd();
}

} // namespace

void CatchProgramEnd()
{
    auto *app = QCoreApplication::instance();
    if (!app || g_Pipe[0] >= 0 || pipe2(g_Pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    auto *notifier = new QSocketNotifier(g_Pipe[0], QSocketNotifier::Read, app);
    QObject::connect(notifier, &QSocketNotifier::activated, app, [notifier] {
        unsigned char number = 0;
        while (read(g_Pipe[0], &number, 1) == 1) {
        }
        notifier->setEnabled(false);
        EndProgram(128 + int(g_Caught));
    });
    app->installEventFilter(new TQuitWhileEnding(app));
    g_Waits.Next = SetWaitIndicator(&g_Waits);

    struct sigaction action = {};
    action.sa_handler = OnEndSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int number : {SIGTERM, SIGHUP, SIGINT})
        sigaction(number, &action, nullptr);

    // The desktop session ends: as a signal ends the program, with nothing
    // to report.
    if (auto *gui = qobject_cast<QGuiApplication *>(app))
        QObject::connect(gui, &QGuiApplication::commitDataRequest, app, [](QSessionManager &) { EndProgram(0); });
}

int RunUntilEnd()
{
    g_MainLoop = true;
    if (g_Ending)
        QMetaObject::invokeMethod(QCoreApplication::instance(), &TryEnd, Qt::QueuedConnection);
    const int status = QCoreApplication::exec();
    g_MainLoop = false;
    return status;
}

int EndStatus(int Status) { return g_Caught != 0 ? 128 + int(g_Caught) : Status; }
