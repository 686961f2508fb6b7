#pragma once
// One HTTP(S) request at a time on the user-interface thread, with the
// notifications the loader above it relies on: progress, bytes as they
// arrive, the HTTP status and headers, and exactly one stop notification per
// started request, whatever ends it (success, failure, abort, a start that
// never got going).
//
// Requests share one network session per process (the transport's, see
// NetTransport.h, loaded with the first request), so cookies
// placed for a URL stay in its jar and go out with every later request to the
// same site, the way a browser's cookie store behaves.
//
// HTTPS certificates are verified by the transport; a certificate problem fails the
// request with StopCode::SecurityProblem and is never offered to the user.
//
// Redirects are followed here, not by the transport, so that each hop can be judged: at
// most MaxRedirects of them, never from https to http nor to a scheme other
// than http and https, and the caller's credential headers (Authorization,
// Proxy-Authorization, Cookie) go only to the origin the request was made
// to. A server that asks for a user name and password is answered through
// the installed TCredentialsProvider; without one the request fails with the
// server's status.

#include "platform/net/NetTransport.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>

class QIODevice;

// Stop codes handed to the stop notification. Zero is success; every other
// value is a failed request (the values are the familiar HRESULT-style codes
// so that logs read the same whatever layer wrote them).
namespace StopCode {
constexpr quint32 OK = 0;
// The request could not be started (no application object, unusable URL).
constexpr quint32 Failed = 0x80004005u;
// Abort() was called: a time-out, the application ending, or the caller.
constexpr quint32 Aborted = 0x80004004u;
// Connection refused, host not found, or the connection timed out.
constexpr quint32 CannotConnect = 0x800C0004u;
// The server answered with a status outside 2xx, or the transfer broke off.
constexpr quint32 DownloadFailure = 0x800C0008u;
// TLS handshake or certificate verification failed.
constexpr quint32 SecurityProblem = 0x800C000Eu;
// The reply was larger than the downloader's MaxReplyBytes.
constexpr quint32 TooLarge = 0x8007000Eu;
// The local target stream refused the bytes.
constexpr quint32 WriteFailed = 0x8003001Du;
// A redirect that is not followed: too many of them, or to an address the
// request may not go to (from https to http, or not http at all).
constexpr quint32 RedirectFailed = 0x800C0014u;
} // namespace StopCode

// Redirects one request follows; the next one fails with
// StopCode::RedirectFailed.
constexpr int MaxRedirects = 10;
// Times the credentials provider is asked within one request before the
// request fails with the server's status.
constexpr int MaxCredentialAttempts = 3;

// Reply caps: a downloaded file, and a short text reply such as a server's
// answer to a post or the math server's text.
constexpr qint64 MaxFileReplyBytes = 64ll * 1024 * 1024;
constexpr qint64 MaxTextReplyBytes = 1ll * 1024 * 1024;

// Bind flags of a request: the download options map onto these, and the
// ones an https address or a cache setting adds decide how it is cached.
namespace BindFlag {
constexpr quint32 Asynchronous = 0x1;
constexpr quint32 AsyncStorage = 0x2;
constexpr quint32 GetNewestVersion = 0x10;
constexpr quint32 NoWriteCache = 0x20;
constexpr quint32 PullData = 0x80;
constexpr quint32 PragmaNoCache = 0x2000;
// What an https address adds: asynchronous, asynchronous storage, get the
// newest version, no write cache, pull data.
constexpr quint32 Https = 0xB3;
} // namespace BindFlag

struct TDownloadProgress
{
    quint32 Progress = 0;
    quint32 ProgressMax = 0; // 0 when the size is not known
    quint32 StatusCode = 0;  // DownloadingData or EndDownloadData
    QString StatusText;      // the URL being fetched

    static constexpr quint32 DownloadingData = 5;
    static constexpr quint32 EndDownloadData = 6;
};

// Answers a server's request for a user name and password (HTTP 401). Url
// is the address that asked, Realm the server's name for what it protects,
// Attempt counts the asks within one request from 1 (a later ask means the
// previous answer was refused). Returning false gives up: the request then
// fails with the server's status.
class TCredentialsProvider
{
public:
    virtual ~TCredentialsProvider() = default;
    virtual bool GetCredentials(const QUrl &Url, const QString &Realm, int Attempt, QString &User,
                                QString &Password) = 0;
};

// Installs the process's credentials provider (not owned; null for none, the
// default). Returns the previous one.
TCredentialsProvider *SetCredentialsProvider(TCredentialsProvider *Provider);

// What one request sends besides its URL. A body goes out only when the verb
// is not GET. ExtraHeaders are "Name: value" lines separated by CR LF.
struct THTTPRequestData
{
    QString Method;
    QString ExtraHeaders;
    QByteArray RequestBody;
};

class TURLDownloader : public QObject, private INetReplyListener
{
public:
    TURLDownloader();
    // A request still running is cancelled without a stop notification: the
    // listeners are going away with their owner.
    ~TURLDownloader() override;

    // Starts one request; nothing when one is already running. Failures to
    // start (among them a transport module that cannot be loaded) arrive as
    // the stop notification with StopCode::Failed.
    // HostObject is the control the request runs for; it is kept for the
    // owner's information only, as requests need no window here.
    void StartDownload(QObject *HostObject, const QString &Url, const THTTPRequestData &Data);
    // Ends the running request; its stop notification (StopCode::Aborted,
    // unless a failure was already recorded) fires before Abort returns.
    // A non-empty Reason becomes ErrorText.
    void Abort(const QString &Reason = QString());
    // Stores (Flags without the asynchronous bits) plus the asynchronous bit.
    void SetBindFlags(quint32 Flags);
    void SetCookies(const QString &Text);

    // The flags reported for the current URL and Synchronous setting.
    quint32 BindInfoFlags() const;
    // The request as it goes out for URL and RequestData (cache control and
    // extra headers applied; cookies come from the session's jar).
    TNetRequest BuildRequest() const;
    // Whether two addresses share scheme, host and port (a missing port is
    // the scheme's default).
    static bool SameOrigin(const QUrl &A, const QUrl &B);
    // Why a request at From that has followed Followed redirects may not
    // follow one more to To; empty when it may.
    static QString RedirectRefusal(const QUrl &From, const QUrl &To, int Followed);

    // Splits a host's cookie text into items: ";" and blanks outside double
    // quotes separate items, a double-quoted item keeps its blanks and loses
    // its quotes ("" inside stands for one quote), empty items are dropped.
    static QStringList SplitCookies(const QString &Text);

    QString URL;
    qint64 BytesRead = 0;
    bool Busy = false;
    bool AbortRequested = false;
    quint32 BindFlags = BindFlag::Asynchronous;
    bool Synchronous = false;
    QString Cookies;
    THTTPRequestData RequestData;
    QPointer<QObject> HostObject;

    // Replies above this many bytes (by Content-Length or as counted) fail
    // with StopCode::TooLarge.
    qint64 MaxReplyBytes = MaxFileReplyBytes;
    // A reply with a status outside 2xx delivers its body too (the request
    // fails all the same), for a caller that reads what a server says with
    // its error; otherwise such a body is dropped.
    bool KeepErrorBody = false;
    // HTTP status of the last reply, 0 when none arrived. After a redirect
    // this is the status of the hop that ended the request.
    int ResponseCode = 0;
    // Redirects followed by the current or last request.
    int Redirects = 0;
    // Why the last request failed, for messages; empty after a success.
    QString ErrorText;

    // Notifications; exceptions thrown by them are swallowed so that a
    // faulty listener cannot break the request's bookkeeping.
    std::function<void(const TDownloadProgress &)> OnProgress;
    std::function<void(qint64 Available, qint64 ToRead)> OnBytesAvailable;
    std::function<void(const char *Data, qint64 Size)> OnDataRead;
    std::function<void(quint32 StopCode)> OnStop;
    // The status and the headers ("Name: value" lines, each ending in CR LF,
    // then an empty line) of the answer, as soon as they arrive and before
    // any of its bytes; once per request, never for a redirect that is
    // followed, not at all when no answer came.
    std::function<void(quint32 ResponseCode, const QString &ResponseHeaders)> OnHTTPResponse;

protected:
    // The reply announced Length bytes (within MaxReplyBytes).
    virtual void ExpectBytes(qint64 Length);
    virtual void BytesAvailable(qint64 Available, qint64 ToRead);
    // Returns false when the bytes could not be taken (the request fails).
    virtual bool DataRead(const char *Data, qint64 Size);
    virtual void Stopped(quint32 Code);

private:
    TNetRequest RequestFor(const QUrl &Target, bool WithCredentials) const;
    bool Send(const QUrl &Target);
    void ReportResponse(INetReply *Reply);
    // The reply's notifications.
    void NetMetaData() override;
    void NetReadyRead() override;
    void NetProgress(qint64 Received, qint64 Total) override;
    void NetError() override;
    void NetFinished() override;
    bool NetAuthenticate(const QUrl &Url, const QString &Realm, QString &User, QString &Password) override;
    void Fail(quint32 Code, const QString &Text);
    // Ends the running reply now; its stop notification fires before this
    // returns.
    void EndReply();
    void FinishStart(quint32 Code, const QString &Text);
    bool ReplyIsSuccess() const;
    // The reply's bytes go to the caller: a success, or with KeepErrorBody
    // any answer that is not a redirect being followed.
    bool TakesBody() const;

    INetReply *m_Reply = nullptr;
    // Replies sent so far; numbers the current one.
    quint64 m_Sent = 0;
    quint32 m_FailCode = StopCode::OK;
    // The bytes the answer's Content-Length promised, when its body is sent
    // as it is (not compressed); -1 when nothing was promised. A connection
    // that closes before they all came is a reply cut off, whether or not
    // the transport reports it as an error.
    qint64 m_Promised = -1;
    // The address of the current hop, and the verb and body it carries (a
    // redirect may turn a POST into a GET without a body).
    QUrl m_Target;
    QString m_Verb;
    QByteArray m_Body;
    int m_CredentialAttempts = 0;
    bool m_ResponseReported = false;
};

// A downloader whose bytes go into a stream. Without a stream it makes and
// owns a memory buffer, which it empties after the stop notification.
class TDownloaderToStream : public TURLDownloader
{
public:
    explicit TDownloaderToStream(QIODevice *Stream);
    ~TDownloaderToStream() override;

    QIODevice *Stream = nullptr;
    qint64 StartPosition = 0;
    bool OwnsStream = false;
    std::function<void(quint32 StopCode, QIODevice *Stream, qint64 StartPosition)> OnToStream;

protected:
    // A memory buffer as target is grown here rather than by its own
    // doubling: to the announced length at once when the server gives one,
    // otherwise in doubling steps that never pass what the reply cap still
    // allows, so a capped download never holds a buffer much larger than
    // its cap.
    void ExpectBytes(qint64 Length) override;
    void BytesAvailable(qint64 Available, qint64 ToRead) override;
    bool DataRead(const char *Data, qint64 Size) override;
    void Stopped(quint32 Code) override;
};
