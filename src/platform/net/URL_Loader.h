#pragma once
// The loader every server exchange goes through: one request at a time with
// an HTTP verb, extra headers, a body and the host's cookies, either left to
// run (Download) or run to its end while the caller waits (LoadAndWait).
//
// LoadAndWait blocks its caller in a nested event loop: timers, painting and
// input to windows that stay enabled keep running, so callers must tolerate
// re-entry. What the user sees meanwhile (busy cursor, other windows
// disabled) is done by the installed TWaitIndicator; this layer knows no
// windows.

#include "platform/net/URLDownloader.h"

#include <QFlags>
#include <QObject>
#include <QPointer>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>

class QIODevice;

// Seconds one blocking download or post may take. The shell sets it once at
// start from the machine settings, which may hold 0 (every wait is given up
// at once) or even a negative value (every wait fails, see LoadAndWait).
inline int DownloadTimeout = 60;
constexpr int DefaultDownloadTimeout = 60;

enum TDownloadOption : quint32 {
    dlopt_NoProgressiveRendering = 1u << 0,
    dlopt_OfflineOperation = 1u << 1,
    dlopt_GetNewestVersion = 1u << 2,
    dlopt_NoWriteCache = 1u << 3,
    dlopt_NeedFile = 1u << 4,
    dlopt_PullData = 1u << 5,
    dlopt_IgnoreSecurityProblem = 1u << 6,
    dlopt_Resynchronize = 1u << 7,
    dlopt_HyperLink = 1u << 8,
    dlopt_NoUI = 1u << 9,
    dlopt_SilentOperation = 1u << 10,
    dlopt_PragmaNoCache = 1u << 11,
    dlopt_DirectRead = 1u << 12,
    dlopt_FormsSubmit = 1u << 13,
    dlopt_GetFromCacheIfNetFailed = 1u << 14,
};
Q_DECLARE_FLAGS(TDownloadOptions, TDownloadOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TDownloadOptions)

quint32 DownloadOptionsToBindFlags(TDownloadOptions Options);

// What the user sees while LoadAndWait blocks. BeginWait shows the busy
// cursor and, when Modal, cancels any mouse capture, remembers the active
// window and disables the other windows; EndWait undoes exactly that. Waits
// nest (a timer may start another wait inside one), so an implementation
// must keep a stack, not a flag.
class TWaitIndicator
{
public:
    virtual ~TWaitIndicator() = default;
    virtual void BeginWait(bool Modal) = 0;
    virtual void EndWait(bool Modal) = 0;
};

// Installs the process's wait indicator (not owned; null for none, the
// default, which suits programs without windows). Returns the previous one.
TWaitIndicator *SetWaitIndicator(TWaitIndicator *Indicator);

// The time LoadAndWait measures its deadline by, and the alarm that wakes it
// there. The process's clock is the steady clock with a precise Qt timer;
// tests install one they move themselves, so that what happens at a
// deadline is decided by the test and not by how busy the machine is.
class TWaitClock
{
public:
    using TTimePoint = std::chrono::steady_clock::time_point;

    class TAlarm
    {
    public:
        // Destroying an alarm cancels it.
        virtual ~TAlarm() = default;
        // Rings once, from the event loop, when the clock has reached When
        // (never before); a later Set replaces an earlier one.
        virtual void Set(TTimePoint When) = 0;
    };

    virtual ~TWaitClock() = default;
    virtual TTimePoint Now() const = 0;
    virtual std::unique_ptr<TAlarm> MakeAlarm(std::function<void()> Ring) = 0;
};

// Every LoadAndWait counts from its start to its end, whoever started it:
// the course server's requests, the math server's, any other. Its caller
// sits in a nested event loop meanwhile and goes on with its objects once
// the reply is in, so whatever would free or replace them (a load, another
// item, a window that takes an answer) asks this first and does nothing
// while it is above 0.
int RunningWaits();

// Calls Over each time the last running wait has ended (from that wait's
// end, before its caller goes on), for as long as the hook lives: what was
// held back during the waits can be let go then, best from the event loop.
class TWaitsOverHook
{
public:
    explicit TWaitsOverHook(std::function<void()> Over);
    ~TWaitsOverHook();
    TWaitsOverHook(const TWaitsOverHook &) = delete;
    TWaitsOverHook &operator=(const TWaitsOverHook &) = delete;

private:
    std::function<void()> m_Over;
    friend void WaitsOver();
};

// Installs the clock of every later wait (not owned; null restores the
// steady clock). Returns the previous one, null for the steady clock.
TWaitClock *SetWaitClock(TWaitClock *Clock);

class TURL_Loader : public QObject
{
public:
    explicit TURL_Loader(QObject *Owner = nullptr);
    ~TURL_Loader() override;

    QString URL() const { return m_URL; }
    // Ignored while a download runs: the running request keeps its address.
    void SetURL(const QString &Value);

    TDownloadOptions DownloadOptions;
    bool Synchronous = false;
    // The control requests run for; handed to each downloader.
    QPointer<QObject> Control;
    QString Cookies;
    // Replies above this size fail; text exchanges lower it to
    // MaxTextReplyBytes.
    qint64 MaxReplyBytes = MaxFileReplyBytes;
    // Handed to each downloader (TURLDownloader::KeepErrorBody).
    bool KeepErrorBody = false;

    // The downloader of the last download (owned); null before the first.
    std::unique_ptr<TURLDownloader> Downloader;

    std::function<void(const TDownloadProgress &)> OnDownloadProgress;
    std::function<void(qint64 BytesAvailable, qint64 BytesToRead)> OnBytesAvailable;
    std::function<void(const char *Data, qint64 DataSize)> OnDataRead;
    std::function<void(quint32 ErrorCode)> OnDownloadStop;
    std::function<void(QString &Method, QString &ExtraHeaders, QByteArray &RequestBody)> OnHTTPRequestData;
    std::function<void(quint32 ResponseCode, const QString &ResponseHeaders)> OnHTTPResponse;
    std::function<void(quint32 ErrorCode, QIODevice *Stream, qint64 StartPosition)> OnDownloadToStream;

    // Starts one download of URL; nothing while busy. With ToStream the
    // bytes go into Stream (a memory buffer of the downloader's own when
    // null) and the end is told through OnDownloadToStream; otherwise the
    // bytes and the end go to OnBytesAvailable, OnDataRead, OnDownloadStop.
    void Download(bool ToStream, QIODevice *Stream);
    void DownloadToStream(QIODevice *Stream) { Download(true, Stream); }
    void Abort();
    bool Busy() const;

    // Downloads URL into Stream and returns the stop code once the request
    // has ended: 0 on success, non-zero on any failure (HTTP status outside
    // 2xx, no connection, broken transfer, reply over MaxReplyBytes, time-out
    // or the application quitting, both of which abort the request).
    // With TimeoutSeconds 0 the request is aborted at the first pass of the
    // wait; a negative TimeoutSeconds raises std::out_of_range before anything
    // starts (the loader is left as it was). A loader that is
    // already busy answers StopCode::Failed at once. Synchronous,
    // OnDownloadToStream and the wait indicator are restored on every exit.
    quint32 LoadAndWait(QIODevice *Stream, int TimeoutSeconds, bool Modal = true);

private:
    QString m_URL;
};
