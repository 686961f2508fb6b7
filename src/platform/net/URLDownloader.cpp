#include "platform/net/URLDownloader.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QThread>
#include <QUrl>

namespace {

// Developer trace of the requests, off unless enabled through the logging
// rules ("ledgerly.net.debug=true").
Q_LOGGING_CATEGORY(lcNet, "ledgerly.net", QtInfoMsg)

// Bytes handed on per data notification; larger arrivals are split.
constexpr qint64 ChunkSize = 65536;

// Listeners are other people's code running inside Qt's signal delivery; an
// exception escaping there would unwind through Qt. A failing listener must
// not stop the request from reaching its stop notification either.
template <typename F, typename... A>
void Notify(const F &Handler, A &&...Args)
{
    if (!Handler)
        return;
    try {
        Handler(std::forward<A>(Args)...);
    } catch (...) {
    }
}

quint32 StopCodeFor(QNetworkReply::NetworkError Error)
{
    switch (Error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TimeoutError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
        return StopCode::CannotConnect;
    case QNetworkReply::SslHandshakeFailedError:
        return StopCode::SecurityProblem;
    case QNetworkReply::ProtocolUnknownError:
    case QNetworkReply::ProtocolInvalidOperationError:
        return StopCode::Failed;
    default:
        return StopCode::DownloadFailure;
    }
}

} // namespace

TURLDownloader::TURLDownloader() = default;

TURLDownloader::~TURLDownloader()
{
    if (m_Reply) {
        m_Reply->disconnect(this);
        m_Reply->abort();
        m_Reply->deleteLater();
        m_Reply = nullptr;
    }
}

QNetworkAccessManager *TURLDownloader::Network()
{
    static QPointer<QNetworkAccessManager> Shared;
    QCoreApplication *App = QCoreApplication::instance();
    if (!App || QThread::currentThread() != App->thread())
        return nullptr;
    if (!Shared)
        Shared = new QNetworkAccessManager(App);
    return Shared;
}

QStringList TURLDownloader::SplitCookies(const QString &Text)
{
    QStringList Items;
    const qsizetype N = Text.size();
    qsizetype I = 0;
    auto Blank = [&](qsizetype P) { return P < N && Text[P].unicode() <= ' '; };
    while (Blank(I))
        ++I;
    while (I < N) {
        QString Item;
        if (Text[I] == u'"') {
            ++I;
            while (I < N) {
                if (Text[I] == u'"') {
                    if (I + 1 < N && Text[I + 1] == u'"') {
                        Item += u'"';
                        I += 2;
                        continue;
                    }
                    ++I;
                    break;
                }
                Item += Text[I++];
            }
        } else {
            const qsizetype From = I;
            while (I < N && Text[I].unicode() > ' ' && Text[I] != u';')
                ++I;
            Item = Text.mid(From, I - From);
        }
        if (!Item.isEmpty())
            Items << Item;
        while (Blank(I))
            ++I;
        if (I < N && Text[I] == u';') {
            ++I;
            while (Blank(I))
                ++I;
        }
    }
    return Items;
}

void TURLDownloader::SetBindFlags(quint32 Flags)
{
    BindFlags = (Flags & ~quint32(3)) | BindFlag::Asynchronous;
}

void TURLDownloader::SetCookies(const QString &Text)
{
    Cookies = Text;
}

quint32 TURLDownloader::BindInfoFlags() const
{
    quint32 Flags = BindFlags;
    if (Synchronous)
        Flags &= ~BindFlag::Asynchronous;
    if (URL.left(8).compare(QLatin1String("https://"), Qt::CaseInsensitive) == 0)
        Flags |= BindFlag::Https;
    return Flags;
}

QNetworkRequest TURLDownloader::BuildRequest() const
{
    QNetworkRequest Request{QUrl(URL)};
    const quint32 Flags = BindInfoFlags();
    if (Flags & (BindFlag::GetNewestVersion | BindFlag::NoWriteCache)) {
        // Always ask the origin server and keep nothing: secure pages must
        // not be served from, or left behind in, any cache.
        Request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
        Request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
        Request.setRawHeader("Cache-Control", "no-cache");
    }
    if (Flags & BindFlag::PragmaNoCache)
        Request.setRawHeader("Pragma", "no-cache");
    const QStringList Lines = RequestData.ExtraHeaders.split(u'\n', Qt::SkipEmptyParts);
    for (const QString &Line : Lines) {
        const qsizetype Colon = Line.indexOf(u':');
        if (Colon <= 0)
            continue;
        const QString Name = Line.left(Colon).trimmed();
        if (Name.isEmpty())
            continue;
        Request.setRawHeader(Name.toLatin1(), Line.mid(Colon + 1).trimmed().toLatin1());
    }
    return Request;
}

void TURLDownloader::StartDownload(QObject *Host, const QString &Url, const THTTPRequestData &Data)
{
    qCDebug(lcNet) << "StartDownload";
    if (Busy)
        return;
    Busy = true;
    AbortRequested = false;
    URL = Url;
    BytesRead = 0;
    RequestData = Data;
    HostObject = Host;
    ResponseCode = 0;
    ErrorText.clear();
    m_FailCode = StopCode::OK;

    QNetworkAccessManager *Manager = Network();
    if (!Manager) {
        FinishStart(StopCode::Failed, QStringLiteral("Network requests need the application object on its own thread."));
        return;
    }
    const QUrl Target(URL);
    if (!Target.isValid() || Target.isRelative()) {
        FinishStart(StopCode::Failed, QStringLiteral("Not a valid address: \"%1\".").arg(URL));
        return;
    }

    // Cookies the host hands over are placed in the session's jar for this
    // address; the jar then sends them with this and every later request.
    const QStringList Items = SplitCookies(Cookies);
    for (const QString &Item : Items) {
        const QList<QNetworkCookie> Parsed = QNetworkCookie::parseCookies(Item.toUtf8());
        if (!Parsed.isEmpty())
            Manager->cookieJar()->setCookiesFromUrl(Parsed, Target);
    }

    QNetworkRequest Request = BuildRequest();
    const QString &Verb = RequestData.Method;
    const bool IsGet = Verb.isEmpty() || Verb.compare(QLatin1String("GET"), Qt::CaseInsensitive) == 0;
    if (IsGet) {
        m_Reply = Manager->get(Request);
    } else {
        // Qt would pick this type itself, with a warning; say it outright.
        if (!Request.header(QNetworkRequest::ContentTypeHeader).isValid())
            Request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
        const QByteArray &Body = RequestData.RequestBody;
        if (Verb.compare(QLatin1String("POST"), Qt::CaseInsensitive) == 0)
            m_Reply = Manager->post(Request, Body);
        else if (Verb.compare(QLatin1String("PUT"), Qt::CaseInsensitive) == 0)
            m_Reply = Manager->put(Request, Body);
        else
            m_Reply = Manager->sendCustomRequest(Request, Verb.toLatin1(), Body);
    }
    if (!m_Reply) {
        FinishStart(StopCode::Failed, QStringLiteral("The request could not be started."));
        return;
    }
    connect(m_Reply, &QNetworkReply::metaDataChanged, this, &TURLDownloader::ReplyMetaData);
    connect(m_Reply, &QNetworkReply::readyRead, this, &TURLDownloader::ReplyReadyRead);
    connect(m_Reply, &QNetworkReply::finished, this, &TURLDownloader::ReplyFinished);
    connect(m_Reply, &QNetworkReply::downloadProgress, this, [this](qint64 Received, qint64 Total) {
        TDownloadProgress Progress;
        Progress.Progress = quint32(qBound<qint64>(0, Received, 0xFFFFFFFFll));
        Progress.ProgressMax = quint32(qBound<qint64>(0, Total, 0xFFFFFFFFll));
        Progress.StatusCode = TDownloadProgress::DownloadingData;
        Progress.StatusText = URL;
        Notify(OnProgress, Progress);
    });
}

void TURLDownloader::FinishStart(quint32 Code, const QString &Text)
{
    if (!Busy)
        return;
    RequestData = THTTPRequestData();
    ErrorText = Text;
    QPointer<TURLDownloader> Self(this);
    Stopped(Code);
    if (!Self)
        return;
    Busy = false;
    AbortRequested = false;
}

void TURLDownloader::Abort(const QString &Reason)
{
    if (!Busy || !m_Reply)
        return;
    AbortRequested = true;
    if (!Reason.isEmpty() && m_FailCode == StopCode::OK)
        ErrorText = Reason;
    // Qt finishes an aborted reply at once, so the stop notification has
    // fired when this returns.
    m_Reply->abort();
}

void TURLDownloader::Fail(quint32 Code, const QString &Text)
{
    if (m_FailCode != StopCode::OK)
        return;
    m_FailCode = Code;
    ErrorText = Text;
    if (m_Reply)
        m_Reply->abort();
}

bool TURLDownloader::ReplyIsSuccess() const
{
    const QVariant Status = m_Reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!Status.isValid())
        return true; // not HTTP (a local file): no status to judge
    const int Code = Status.toInt();
    return Code >= 200 && Code <= 299;
}

void TURLDownloader::ReplyMetaData()
{
    if (!m_Reply || !ReplyIsSuccess())
        return;
    const QVariant Length = m_Reply->header(QNetworkRequest::ContentLengthHeader);
    if (Length.isValid() && Length.toLongLong() > MaxReplyBytes)
        Fail(StopCode::TooLarge, QStringLiteral("The reply of %1 bytes is larger than the limit of %2 bytes.")
                                     .arg(Length.toLongLong())
                                     .arg(MaxReplyBytes));
}

void TURLDownloader::ReplyReadyRead()
{
    if (!m_Reply || m_FailCode != StopCode::OK)
        return;
    if (!ReplyIsSuccess()) {
        // An error page is not the file that was asked for: drop it.
        m_Reply->readAll();
        return;
    }
    // One bytes-available notification for what has arrived, then the
    // bytes in chunks of at most ChunkSize until it is all read.
    const qint64 Available = m_Reply->bytesAvailable();
    if (Available < 1)
        return;
    const qint64 ToRead = qMin(Available, ChunkSize);
    QPointer<TURLDownloader> Self(this);
    BytesAvailable(Available, ToRead);
    while (Self && m_Reply && m_Reply->bytesAvailable() > 0 && !AbortRequested) {
        const QByteArray Data = m_Reply->read(ToRead);
        if (Data.isEmpty())
            return;
        if (BytesRead + Data.size() > MaxReplyBytes) {
            Fail(StopCode::TooLarge,
                 QStringLiteral("The reply is larger than the limit of %1 bytes.").arg(MaxReplyBytes));
            return;
        }
        BytesRead += Data.size();
        const bool Taken = DataRead(Data.constData(), Data.size());
        if (!Self)
            return;
        if (!Taken) {
            Fail(StopCode::WriteFailed, QStringLiteral("The received data could not be stored."));
            return;
        }
    }
}

void TURLDownloader::ReplyFinished()
{
    if (!m_Reply)
        return;
    QPointer<TURLDownloader> Self(this);
    ReplyReadyRead(); // whatever arrived with the end of the reply
    if (!Self || !m_Reply)
        return;

    QNetworkReply *Reply = m_Reply;
    m_Reply = nullptr;
    Reply->disconnect(this);
    Reply->deleteLater();

    const QVariant Status = Reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    ResponseCode = Status.isValid() ? Status.toInt() : 0;

    quint32 Code = StopCode::OK;
    if (m_FailCode != StopCode::OK) {
        Code = m_FailCode;
    } else if (Reply->error() == QNetworkReply::OperationCanceledError) {
        Code = StopCode::Aborted;
        if (ErrorText.isEmpty())
            ErrorText = QStringLiteral("The request was cancelled.");
    } else if (ResponseCode != 0 && (ResponseCode < 200 || ResponseCode > 299)) {
        Code = StopCode::DownloadFailure;
        const QString Reason = Reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
        ErrorText = Reason.isEmpty() ? QStringLiteral("The server answered with HTTP status %1.").arg(ResponseCode)
                                     : QStringLiteral("The server answered with HTTP status %1 (%2).").arg(ResponseCode).arg(Reason);
    } else if (Reply->error() != QNetworkReply::NoError) {
        Code = StopCodeFor(Reply->error());
        ErrorText = Reply->errorString();
    } else {
        ErrorText.clear();
    }

    if (ResponseCode != 0 && OnHTTPResponse) {
        QString Headers;
        const QList<QNetworkReply::RawHeaderPair> Pairs = Reply->rawHeaderPairs();
        for (const QNetworkReply::RawHeaderPair &Pair : Pairs)
            Headers += QString::fromLatin1(Pair.first) + QLatin1String(": ") + QString::fromLatin1(Pair.second) + QLatin1String("\r\n");
        Headers += QLatin1String("\r\n");
        Notify(OnHTTPResponse, quint32(ResponseCode), Headers);
        if (!Self)
            return;
    }

    RequestData = THTTPRequestData();
    Stopped(Code);
    if (!Self)
        return;
    Busy = false;
    AbortRequested = false;
    m_FailCode = StopCode::OK;
}

void TURLDownloader::BytesAvailable(qint64 Available, qint64 ToRead)
{
    Notify(OnBytesAvailable, Available, ToRead);
}

bool TURLDownloader::DataRead(const char *Data, qint64 Size)
{
    Notify(OnDataRead, Data, Size);
    return true;
}

void TURLDownloader::Stopped(quint32 Code)
{
    Notify(OnStop, Code);
}

// --- TDownloaderToStream ---------------------------------------------------

TDownloaderToStream::TDownloaderToStream(QIODevice *Target)
    : Stream(Target)
{
    if (!Stream) {
        auto *Buffer = new QBuffer(this);
        Buffer->open(QIODevice::ReadWrite);
        Stream = Buffer;
        OwnsStream = true;
    }
    StartPosition = Stream->isOpen() ? Stream->pos() : 0;
}

TDownloaderToStream::~TDownloaderToStream() = default;

void TDownloaderToStream::BytesAvailable(qint64, qint64)
{
}

bool TDownloaderToStream::DataRead(const char *Data, qint64 Size)
{
    return Stream && Stream->write(Data, Size) == Size;
}

void TDownloaderToStream::Stopped(quint32 Code)
{
    QPointer<TDownloaderToStream> Self(this);
    Notify(OnToStream, Code, Stream, StartPosition);
    if (Self && OwnsStream) {
        auto *Buffer = static_cast<QBuffer *>(Stream);
        Buffer->buffer().clear();
        Buffer->seek(0);
    }
}
