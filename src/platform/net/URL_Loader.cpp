#include "platform/net/URL_Loader.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <limits>
#include <stdexcept>
#include <vector>

// Calls the hooks once the last wait has ended.
void WaitsOver();

namespace {

TWaitIndicator *g_WaitIndicator = nullptr;
TWaitClock *g_WaitClock = nullptr;
int g_RunningWaits = 0;
std::vector<TWaitsOverHook *> g_WaitsOverHooks;

// After the deadline the request is aborted again on this period until it
// has stopped, in case an abort did not end it at once.
constexpr std::chrono::milliseconds AbortRetry(100);

// The steady clock, woken by a precise timer. A timer may still fire a
// little early (Qt's coarse timers by up to 5 %), so the alarm looks at the
// clock when it fires and sleeps again until its time has truly come: a
// server answering in time must never be cut off.
class TSteadyClock final : public TWaitClock
{
public:
    TTimePoint Now() const override { return std::chrono::steady_clock::now(); }

    std::unique_ptr<TAlarm> MakeAlarm(std::function<void()> Ring) override
    {
        return std::make_unique<TTimerAlarm>(std::move(Ring));
    }

private:
    class TTimerAlarm final : public TAlarm
    {
    public:
        explicit TTimerAlarm(std::function<void()> Ring) : m_Ring(std::move(Ring))
        {
            m_Timer.setSingleShot(true);
            m_Timer.setTimerType(Qt::PreciseTimer);
            QObject::connect(&m_Timer, &QTimer::timeout, &m_Timer, [this] {
                if (std::chrono::steady_clock::now() < m_When)
                    Arm();
                else
                    m_Ring();
            });
        }
        void Set(TTimePoint When) override
        {
            m_When = When;
            Arm();
        }

    private:
        void Arm()
        {
            const auto Left = std::chrono::ceil<std::chrono::milliseconds>(m_When - std::chrono::steady_clock::now()).count();
            m_Timer.start(int(std::clamp<qint64>(Left, 0, std::numeric_limits<int>::max())));
        }

        std::function<void()> m_Ring;
        TTimePoint m_When;
        QTimer m_Timer;
    };
};

TWaitClock &WaitClock()
{
    static TSteadyClock Steady;
    return g_WaitClock ? *g_WaitClock : Steady;
}

// Shows and counts the wait for as long as it lives, so that every way out
// of LoadAndWait (return or exception) restores the cursor and the windows
// and ends the count.
class TWaitScope
{
public:
    explicit TWaitScope(bool Modal) : m_Modal(Modal), m_Indicator(g_WaitIndicator)
    {
        ++g_RunningWaits;
        if (m_Indicator)
            m_Indicator->BeginWait(m_Modal);
    }
    ~TWaitScope()
    {
        if (m_Indicator)
            m_Indicator->EndWait(m_Modal);
        if (--g_RunningWaits == 0)
            WaitsOver();
    }
    TWaitScope(const TWaitScope &) = delete;
    TWaitScope &operator=(const TWaitScope &) = delete;

private:
    bool m_Modal;
    TWaitIndicator *m_Indicator;
};

// One blocking download: borrows the loader's Synchronous flag and
// OnDownloadToStream handler for the wait and gives them back afterwards.
class TURLLoaderHelper
{
public:
    TURLLoaderHelper(TURL_Loader *Loader, int Timeout)
        : Loader(Loader), TimeoutSeconds(CheckedTimeout(Timeout)), m_SavedSynchronous(Loader->Synchronous),
          m_SavedHandler(Loader->OnDownloadToStream)
    {
    }
    ~TURLLoaderHelper()
    {
        if (!Loader)
            return;
        Loader->Synchronous = m_SavedSynchronous;
        Loader->OnDownloadToStream = m_SavedHandler;
    }
    TURLLoaderHelper(const TURLLoaderHelper &) = delete;
    TURLLoaderHelper &operator=(const TURLLoaderHelper &) = delete;

    quint32 Run(QIODevice *Target);

    // Guarded: code running inside the wait may destroy the loader, which
    // ends its request without a stop notification.
    QPointer<TURL_Loader> Loader;
    int TimeoutSeconds;
    quint32 StopCode = StopCode::OK;
    bool Stopped = false;
    bool Modal = true;

private:
    // A wait cannot last less than nothing: a negative time-out is the
    // caller's mistake and fails before the request starts. Zero is a real
    // setting: the request is given up at the first look at the clock.
    static int CheckedTimeout(int Timeout)
    {
        if (Timeout < 0)
            throw std::out_of_range("Range check error: a negative download time-out");
        return Timeout;
    }
    void AbortDownload(const QString &Reason);

    bool m_SavedSynchronous;
    std::function<void(quint32, QIODevice *, qint64)> m_SavedHandler;
};

void TURLLoaderHelper::AbortDownload(const QString &Reason)
{
    if (Loader && Loader->Downloader)
        Loader->Downloader->Abort(Reason);
}

quint32 TURLLoaderHelper::Run(QIODevice *Target)
{
    StopCode = StopCode::OK;
    Stopped = false;
    TWaitScope Wait(Modal);

    QEventLoop Loop;
    Loader->Synchronous = false;
    Loader->OnDownloadToStream = [this, &Loop](quint32 Code, QIODevice *, qint64) {
        StopCode = Code;
        Stopped = true;
        Loop.quit();
    };

    // The deadline is a point on the wait clock, and the alarm rings only
    // once the clock has passed it.
    TWaitClock &Clock = WaitClock();
    const TWaitClock::TTimePoint Deadline = Clock.Now() + std::chrono::seconds(TimeoutSeconds);
    const auto Expired = [&Clock, Deadline] { return Clock.Now() >= Deadline; };
    const QString TimeoutText = QStringLiteral("The server did not answer within %1 seconds.").arg(TimeoutSeconds);
    const QString QuitText = QStringLiteral("The request was cancelled because the program is ending.");
    bool Terminating = false;
    std::unique_ptr<TWaitClock::TAlarm> Watch;
    Watch = Clock.MakeAlarm([&] {
        // Past the deadline (or quitting): abort, and again on a short
        // period until the request has stopped.
        Watch->Set(Clock.Now() + AbortRetry);
        AbortDownload(Terminating ? QuitText : TimeoutText);
    });
    Watch->Set(Deadline);

    QObject::connect(Loader, &QObject::destroyed, &Loop, &QEventLoop::quit);
    Loader->DownloadToStream(Target);
    while (!Stopped) {
        if (!Loader) {
            StopCode = StopCode::Aborted;
            break;
        }
        if (Terminating)
            AbortDownload(QuitText);
        else if (Expired())
            AbortDownload(TimeoutText);
        if (Stopped)
            break;
        if (Terminating) {
            // A quitting application makes every event loop return at
            // once, so wait for the stop by handling events directly.
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            continue;
        }
        Loop.exec();
        // The loop ends early only when the application is asked to quit
        // (QCoreApplication::exit ends every running loop): give up on the
        // request and wait for its stop.
        if (!Stopped) {
            Terminating = true;
            Watch->Set(Clock.Now() + AbortRetry);
        }
    }
    return StopCode;
}

} // namespace

void WaitsOver()
{
    // A hook may remove itself or another: each is looked up again.
    const std::vector<TWaitsOverHook *> hooks = g_WaitsOverHooks;
    for (TWaitsOverHook *hook : hooks)
        if (g_RunningWaits == 0 && std::find(g_WaitsOverHooks.begin(), g_WaitsOverHooks.end(), hook) != g_WaitsOverHooks.end())
            hook->m_Over();
}

int RunningWaits() { return g_RunningWaits; }

TWaitsOverHook::TWaitsOverHook(std::function<void()> Over) : m_Over(std::move(Over))
{
    g_WaitsOverHooks.push_back(this);
}

TWaitsOverHook::~TWaitsOverHook()
{
    g_WaitsOverHooks.erase(std::remove(g_WaitsOverHooks.begin(), g_WaitsOverHooks.end(), this), g_WaitsOverHooks.end());
}

TWaitClock *SetWaitClock(TWaitClock *Clock)
{
    TWaitClock *Previous = g_WaitClock;
    g_WaitClock = Clock;
    return Previous;
}

TWaitIndicator *SetWaitIndicator(TWaitIndicator *Indicator)
{
    TWaitIndicator *Previous = g_WaitIndicator;
    g_WaitIndicator = Indicator;
    return Previous;
}

quint32 DownloadOptionsToBindFlags(TDownloadOptions Options)
{
    static constexpr struct {
        TDownloadOption Option;
        quint32 Flag;
    } Table[] = {
        {dlopt_NoProgressiveRendering, 0x4}, {dlopt_OfflineOperation, 0x8},
        {dlopt_GetNewestVersion, 0x10},      {dlopt_NoWriteCache, 0x20},
        {dlopt_NeedFile, 0x40},              {dlopt_PullData, 0x80},
        {dlopt_IgnoreSecurityProblem, 0x100}, {dlopt_Resynchronize, 0x200},
        {dlopt_HyperLink, 0x400},            {dlopt_NoUI, 0x800},
        {dlopt_SilentOperation, 0x1000},     {dlopt_PragmaNoCache, 0x2000},
        {dlopt_DirectRead, 0x20000},         {dlopt_FormsSubmit, 0x40000},
        {dlopt_GetFromCacheIfNetFailed, 0x80000},
    };
    quint32 Flags = 0;
    for (const auto &Entry : Table)
        if (Options.testFlag(Entry.Option))
            Flags |= Entry.Flag;
    return Flags;
}

TURL_Loader::TURL_Loader(QObject *Owner) : QObject(Owner)
{
}

TURL_Loader::~TURL_Loader() = default;

void TURL_Loader::SetURL(const QString &Value)
{
    if (!Busy())
        m_URL = Value;
}

bool TURL_Loader::Busy() const
{
    return Downloader && Downloader->Busy;
}

void TURL_Loader::Abort()
{
    if (Downloader)
        Downloader->Abort();
}

void TURL_Loader::Download(bool ToStream, QIODevice *Stream)
{
    if (Busy())
        return;
    THTTPRequestData Data;
    if (OnHTTPRequestData)
        OnHTTPRequestData(Data.Method, Data.ExtraHeaders, Data.RequestBody);

    Downloader.reset();
    if (ToStream) {
        auto ToStreamDownloader = std::make_unique<TDownloaderToStream>(Stream);
        // Bound through the loader so that a handler swapped in later (as
        // LoadAndWait does) is the one called.
        ToStreamDownloader->OnToStream = [this](quint32 Code, QIODevice *Target, qint64 Start) {
            if (OnDownloadToStream)
                OnDownloadToStream(Code, Target, Start);
        };
        Downloader = std::move(ToStreamDownloader);
    } else {
        Downloader = std::make_unique<TURLDownloader>();
        Downloader->OnBytesAvailable = [this](qint64 Available, qint64 ToRead) {
            if (OnBytesAvailable)
                OnBytesAvailable(Available, ToRead);
        };
        Downloader->OnDataRead = [this](const char *Data, qint64 Size) {
            if (OnDataRead)
                OnDataRead(Data, Size);
        };
        Downloader->OnStop = [this](quint32 Code) {
            if (OnDownloadStop)
                OnDownloadStop(Code);
        };
    }
    Downloader->SetCookies(Cookies);
    Downloader->Synchronous = Synchronous;
    Downloader->SetBindFlags(DownloadOptionsToBindFlags(DownloadOptions));
    Downloader->MaxReplyBytes = MaxReplyBytes;
    Downloader->KeepErrorBody = KeepErrorBody;
    Downloader->OnProgress = [this](const TDownloadProgress &Progress) {
        if (OnDownloadProgress)
            OnDownloadProgress(Progress);
    };
    Downloader->OnHTTPResponse = [this](quint32 Code, const QString &Headers) {
        if (OnHTTPResponse)
            OnHTTPResponse(Code, Headers);
    };
    Downloader->StartDownload(Control, m_URL, Data);
}

quint32 TURL_Loader::LoadAndWait(QIODevice *Stream, int TimeoutSeconds, bool Modal)
{
    if (Busy())
        return StopCode::Failed;
    TURLLoaderHelper Helper(this, TimeoutSeconds);
    Helper.Modal = Modal;
    return Helper.Run(Stream);
}
