/*
 * Sends network requests through Qt and hands their replies back behind the INetTransport and
 * INetReply interfaces. Send turns a TNetRequest into a Qt request with QtRequestFor, starts it on
 * the shared session from Network() and wraps the result in a TQtNetReply, which forwards Qt's
 * signals to the listener while the caller pulls status, headers and data. SetCookie fills the jar
 * of that same session, so it has to run before the Send that needs the cookie. Both work on the
 * application object's thread; elsewhere SetCookie does nothing and Send returns null.
 */
#include "platform/net/qt/QtNetTransport.h"

#include <QAuthenticator>
#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QPointer>
#include <QThread>

namespace {

// HTTP failures such as a 404 have Qt codes of their own that fall through to Other, so a caller
// that cares about them has to look at Status() as well.
TNetError ErrorOf(QNetworkReply::NetworkError Error)
{
    switch (Error) {
    case QNetworkReply::NoError:
        return TNetError::None;
    // This is the code Qt sets after Abort().
    case QNetworkReply::OperationCanceledError:
        return TNetError::Cancelled;
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TimeoutError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
        return TNetError::CannotConnect;
    case QNetworkReply::SslHandshakeFailedError:
        return TNetError::SecurityProblem;
    case QNetworkReply::ProtocolUnknownError:
    case QNetworkReply::ProtocolInvalidOperationError:
        return TNetError::Unsupported;
    default:
        return TNetError::Other;
    }
}

// One Qt reply and the listener its signals go to. A child of the reply, so
// that it goes with it: when the listener releases it, or with the session
// when the application ends first.
class TQtNetReply final : public QObject, public INetReply
{
public:
    TQtNetReply(QNetworkAccessManager *Manager, QNetworkReply *Reply, INetReplyListener *Listener)
        : QObject(Reply)
        , m_Reply(Reply)
        , m_Listener(Listener)
    {
        // The listener is tested at each signal, not once at connection time, because SetListener
        // can swap it or set it to null while the transfer runs.
        connect(m_Reply, &QNetworkReply::metaDataChanged, this, [this] {
            if (m_Listener)
                m_Listener->NetMetaData();
        });
        connect(m_Reply, &QNetworkReply::readyRead, this, [this] {
            if (m_Listener)
                m_Listener->NetReadyRead();
        });
        connect(m_Reply, &QNetworkReply::finished, this, [this] {
            if (m_Listener)
                m_Listener->NetFinished();
        });
        // Qt normally emits finished after an error too, so a failed request usually reaches the
        // listener as NetError and then NetFinished.
        connect(m_Reply, &QNetworkReply::errorOccurred, this, [this] {
            if (m_Listener)
                m_Listener->NetError();
        });
        // Total is -1 while Qt does not know the size of the body.
        connect(m_Reply, &QNetworkReply::downloadProgress, this, [this](qint64 Received, qint64 Total) {
            if (m_Listener)
                m_Listener->NetProgress(Received, Total);
        });
        // The session asks for every reply: each one answers for its own.
        m_Authentication = connect(Manager, &QNetworkAccessManager::authenticationRequired, this,
                [this](QNetworkReply *Asking, QAuthenticator *Authenticator) {
                    if (Asking != m_Reply || !m_Listener)
                        return;
                    // Leaving the authenticator empty makes Qt end the
                    // request with the server's 401.
                    QString User;
                    QString Password;
                    // The answer has to be ready when this call returns, since Qt reads the
                    // authenticator right after the signal.
                    if (!m_Listener->NetAuthenticate(Asking->url(), Authenticator->realm(), User, Password))
                        return;
                    Authenticator->setUser(User);
                    Authenticator->setPassword(Password);
                });
    }

    // Signals that have already fired are not repeated for a new listener; it can catch up through
    // IsFinished() and BytesAvailable().
    void SetListener(INetReplyListener *Listener) override { m_Listener = Listener; }

    int Status() const override
    {
        const QVariant Status = m_Reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        // 0 stands for no HTTP status, as before the response headers have arrived.
        return Status.isValid() ? Status.toInt() : 0;
    }

    QString ReasonPhrase() const override
    {
        return m_Reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
    }

    QByteArray RawHeader(const QByteArray &Name) const override { return m_Reply->rawHeader(Name); }

    TRawHeaders RawHeaders() const override
    {
        TRawHeaders Headers;
        const QList<QNetworkReply::RawHeaderPair> &Pairs = m_Reply->rawHeaderPairs();
        Headers.reserve(Pairs.size());
        for (const QNetworkReply::RawHeaderPair &Pair : Pairs)
            Headers.append({Pair.first, Pair.second});
        return Headers;
    }

    qint64 ContentLength() const override
    {
        const QVariant Length = m_Reply->header(QNetworkRequest::ContentLengthHeader);
        // -1 means the length was not announced, which keeps it apart from a real length of 0.
        return Length.isValid() ? Length.toLongLong() : -1;
    }

    qint64 BytesAvailable() const override { return m_Reply->bytesAvailable(); }
    QByteArray Read(qint64 MaxSize) override { return m_Reply->read(MaxSize); }
    QByteArray ReadAll() override { return m_Reply->readAll(); }
    bool IsFinished() const override { return m_Reply->isFinished(); }
    TNetError Error() const override { return ErrorOf(m_Reply->error()); }
    QString ErrorString() const override { return m_Reply->errorString(); }
    // Qt may emit its error and finished signals from inside abort(), so the listener can be
    // called before this returns.
    void Abort() override { m_Reply->abort(); }

    // Ends the caller's use of the reply: no listener call follows, and the pointer must not be
    // used afterwards, because this object is destroyed along with m_Reply.
    void Release() override
    {
        m_Listener = nullptr;
        m_Reply->disconnect(this);
        // This connection comes from the manager, so disconnecting m_Reply above does not cover
        // it.
        disconnect(m_Authentication);
        // Deletion waits for the event loop because Release may be called from a listener method,
        // while m_Reply is still emitting.
        m_Reply->deleteLater();
    }

private:
    QNetworkReply *m_Reply;
    // Not owned: it must outlive its use here, or be detached first with SetListener(nullptr) or
    // Release.
    INetReplyListener *m_Listener;
    QMetaObject::Connection m_Authentication;
};

class TQtNetTransport final : public INetTransport
{
public:
    void SetCookie(const QByteArray &Cookie, const QUrl &Url) override
    {
        QNetworkAccessManager *Manager = Network();
        if (!Manager)
            return;
        // Text that yields no cookie leaves the jar untouched. Url supplies the domain and path a
        // cookie does not name itself.
        const QList<QNetworkCookie> Parsed = QNetworkCookie::parseCookies(Cookie);
        if (!Parsed.isEmpty())
            Manager->cookieJar()->setCookiesFromUrl(Parsed, Url);
    }

    INetReply *Send(const TNetRequest &Request, INetReplyListener *Listener) override
    {
        QNetworkAccessManager *Manager = Network();
        if (!Manager)
            return nullptr;
        QNetworkRequest Out = QtRequestFor(Request);
        const QString &Verb = Request.Verb;
        QNetworkReply *Reply = nullptr;
        // An empty verb counts as GET, and a GET goes out without Request.Body.
        if (Verb.isEmpty() || Verb.compare(QLatin1String("GET"), Qt::CaseInsensitive) == 0) {
            Reply = Manager->get(Out);
        } else {
            // Qt would pick this type itself, with a warning; say it outright.
            if (!Out.header(QNetworkRequest::ContentTypeHeader).isValid())
                Out.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
            // Other verbs, such as DELETE, are sent in the spelling the caller gave, with the body
            // attached.
            if (Verb.compare(QLatin1String("POST"), Qt::CaseInsensitive) == 0)
                Reply = Manager->post(Out, Request.Body);
            else if (Verb.compare(QLatin1String("PUT"), Qt::CaseInsensitive) == 0)
                Reply = Manager->put(Out, Request.Body);
            else
                Reply = Manager->sendCustomRequest(Out, Verb.toLatin1(), Request.Body);
        }
        if (!Reply)
            return nullptr;
        // With a limit set, Qt stops taking in data once the buffer is full, so the listener has
        // to keep reading for the download to go on. Zero or less keeps Qt's unlimited default.
        if (Request.ReadBufferBytes > 0)
            Reply->setReadBufferSize(Request.ReadBufferBytes);
        // The wrapper belongs to Reply, so the caller ends it with Release and never with delete.
        return new TQtNetReply(Manager, Reply, Listener);
    }

private:
    // One session per process, so that cookies placed for a site go out
    // with every later request to it. Made on first use as a child of the
    // application object (and again for a later one); none without an
    // application or off its thread.
    static QNetworkAccessManager *Network()
    {
        // QPointer turns null when the application object deletes its child, so a later call makes
        // a new session instead of using a dangling pointer.
        static QPointer<QNetworkAccessManager> Shared;
        QCoreApplication *App = QCoreApplication::instance();
        if (!App || QThread::currentThread() != App->thread())
            return nullptr;
        if (!Shared)
            Shared = new QNetworkAccessManager(App);
        return Shared;
    }
};

} // namespace

// Raw headers overwrite earlier ones of the same name, so the last duplicate wins. They are set
// here, before Send looks for a content type, so that one given by the caller is kept.
QNetworkRequest QtRequestFor(const TNetRequest &Request)
{
    QNetworkRequest Out{Request.Url};
    if (Request.AlwaysNetwork) {
        // The first attribute bypasses the cache when loading, the second keeps the response from
        // being stored.
        Out.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
        Out.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    }
    for (const auto &Header : Request.Headers)
        Out.setRawHeader(Header.first, Header.second);
    // Redirects are judged hop by hop by the downloader.
    Out.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    return Out;
}

INetTransport *ledgerlyx_net_transport()
{
    // The caller must not delete the result. Creating it needs no application object yet, since
    // the session is made later, in Network().
    static TQtNetTransport Transport;
    return &Transport;
}
