#pragma once
// The HTTP stack under the downloader, behind an interface of our own.
//
// The stack (Qt's network module and the ten or so libraries it brings:
// Kerberos, the proxy resolver, brotli and others) is more than a megabyte
// of pages and a dozen loaded files at every start, yet most runs never
// make a request: a picture or a printout of a local problem, the tests of
// everything but the network. So it lives in a module of its own
// (libledgerlyx-net.so, beside libledgerlyx.so) that is loaded when the
// first request is made. A program may instead link the implementation in
// (src/platform/net/qt): it is then used as is and nothing is loaded.
//
// Only QtCore types cross this seam, and only the one factory function is
// looked up in the module, so the two sides share no other symbol.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

// Why a reply failed, in the categories the stop codes tell apart.
enum class TNetError {
    None,
    // Abort() ended it.
    Cancelled,
    // Refused, no such host, timed out (directly or at the proxy).
    CannotConnect,
    // The TLS handshake or the certificate check failed.
    SecurityProblem,
    // A scheme or an operation the stack does not speak.
    Unsupported,
    // Any other failure: a broken transfer, a reply that cannot be decoded.
    Other,
};

using TRawHeaders = QList<QPair<QByteArray, QByteArray>>;

// One request as it goes out.
struct TNetRequest
{
    QUrl Url;
    // Empty or "GET" (any case) sends no body; a body without a type goes
    // out as a form.
    QString Verb;
    // In order; a later header replaces an earlier one of the same name.
    TRawHeaders Headers;
    QByteArray Body;
    // Ask the origin server every time and keep the answer in no cache.
    bool AlwaysNetwork = false;
    // Bytes the stack may read ahead of the reader; 0 for no bound.
    qint64 ReadBufferBytes = 0;
};

// What a reply tells its listener, always on the thread that sent it. The
// listener may release the reply or send another one from any of these.
class INetReplyListener
{
public:
    // The status and headers arrived (or changed, for a redirect hop).
    virtual void NetMetaData() = 0;
    virtual void NetReadyRead() = 0;
    // Received of Total bytes of the body; Total is -1 when not known.
    virtual void NetProgress(qint64 Received, qint64 Total) = 0;
    // The stack recorded a failure; Finished may or may not follow.
    virtual void NetError() = 0;
    virtual void NetFinished() = 0;
    // The server at Url asks for a user name and password for Realm. False
    // answers nothing, and the reply ends with the server's status.
    virtual bool NetAuthenticate(const QUrl &Url, const QString &Realm, QString &User, QString &Password) = 0;

protected:
    ~INetReplyListener() = default;
};

class INetReply
{
public:
    // Null stops the notifications.
    virtual void SetListener(INetReplyListener *Listener) = 0;
    // The HTTP status, 0 before one arrived or when not HTTP.
    virtual int Status() const = 0;
    virtual QString ReasonPhrase() const = 0;
    virtual QByteArray RawHeader(const QByteArray &Name) const = 0;
    virtual TRawHeaders RawHeaders() const = 0;
    // The announced body length; -1 when none was announced.
    virtual qint64 ContentLength() const = 0;
    virtual qint64 BytesAvailable() const = 0;
    virtual QByteArray Read(qint64 MaxSize) = 0;
    virtual QByteArray ReadAll() = 0;
    virtual bool IsFinished() const = 0;
    virtual TNetError Error() const = 0;
    // The stack's own words for Error().
    virtual QString ErrorString() const = 0;
    // Ends the reply; a reply still running finishes before this returns.
    virtual void Abort() = 0;
    // Gives the reply back: no notification follows, and it is freed once
    // control is back in the event loop, so it may still be asked now.
    virtual void Release() = 0;

protected:
    ~INetReply() = default;
};

// The process's HTTP session: one cookie jar, one connection pool. Used on
// the application object's thread only.
class INetTransport
{
public:
    // Places one cookie ("name=value" with its attributes) in the session's
    // jar for Url; text that is no cookie is ignored.
    virtual void SetCookie(const QByteArray &Cookie, const QUrl &Url) = 0;
    // Starts a request; null when it cannot be started (no application
    // object, or not on its thread).
    virtual INetReply *Send(const TNetRequest &Request, INetReplyListener *Listener) = 0;

protected:
    ~INetTransport() = default;
};

// The transport of this process: the one linked into the program, or else
// the one of the module beside the library holding this code, loaded on the
// first call. Null when the module cannot be loaded; Error then says why,
// naming the module's file.
INetTransport *NetTransport(QString *Error = nullptr);

// The transport of the module in Folder, loaded now (and kept). Null when it
// cannot be loaded, with the reason in Error.
INetTransport *LoadNetTransport(const QString &Folder, QString *Error = nullptr);

// The module's file name, and the one function looked up in it.
QString NetModuleFileName();
constexpr const char NetTransportFactory[] = "ledgerlyx_net_transport";
using TNetTransportFactory = INetTransport *(*)();
