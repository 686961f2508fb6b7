#include "platform/net/URLDownloader.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QLoggingCategory>
#include <QThread>
#include <QUrl>

namespace {

// Developer trace of the requests, off unless enabled through the logging
// rules ("ledgerly.net.debug=true").
Q_LOGGING_CATEGORY(lcNet, "ledgerly.net", QtInfoMsg)

// Bytes handed on per data notification; larger arrivals are split.
constexpr qint64 ChunkSize = 65536;
// What the transport may read ahead of the notifications for one reply.
// Otherwise it reads the whole reply off the connection as fast as it comes,
// keeping what is not yet handed on: bounded, a download holds little more
// than the bytes already stored.
constexpr qint64 ReadBufferBytes = 16 * ChunkSize;

TCredentialsProvider *g_CredentialsProvider = nullptr;

// Headers that prove who the caller is; they go only to the origin the
// caller addressed, never to another one a redirect points at.
bool IsCredentialHeader(const QString &Name)
{
    static const char *const Names[] = {"Authorization", "Proxy-Authorization", "Cookie", "Cookie2"};
    for (const char *Known : Names)
        if (Name.compare(QLatin1String(Known), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Where a redirect reply points (possibly relative); invalid when the reply
// is not a redirect to follow.
QUrl RedirectOf(const INetReply *Reply)
{
    if (!Reply)
        return QUrl();
    const int Status = Reply->Status();
    if (Status != 301 && Status != 302 && Status != 303 && Status != 307 && Status != 308)
        return QUrl();
    const QByteArray Location = Reply->RawHeader("Location").trimmed();
    if (Location.isEmpty())
        return QUrl();
    return QUrl::fromEncoded(Location, QUrl::TolerantMode);
}

// An address as messages show it: no user name, password, query or
// fragment, which may carry a session's secrets.
QString ShownAddress(const QUrl &Url)
{
    return Url.toDisplayString(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment);
}

// Listeners are other people's code running inside the transport's
// notifications; an exception escaping there would unwind through Qt. A
// failing listener must not stop the request from reaching its stop
// notification either.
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

quint32 StopCodeFor(TNetError Error)
{
    switch (Error) {
    case TNetError::CannotConnect:
        return StopCode::CannotConnect;
    case TNetError::SecurityProblem:
        return StopCode::SecurityProblem;
    case TNetError::Unsupported:
        return StopCode::Failed;
    default:
        return StopCode::DownloadFailure;
    }
}

} // namespace

TCredentialsProvider *SetCredentialsProvider(TCredentialsProvider *Provider)
{
    TCredentialsProvider *Previous = g_CredentialsProvider;
    g_CredentialsProvider = Provider;
    return Previous;
}

TURLDownloader::TURLDownloader() = default;

TURLDownloader::~TURLDownloader()
{
    if (m_Reply) {
        m_Reply->SetListener(nullptr);
        m_Reply->Abort();
        m_Reply->Release();
        m_Reply = nullptr;
    }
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

bool TURLDownloader::SameOrigin(const QUrl &A, const QUrl &B)
{
    const QString Scheme = A.scheme().toLower();
    if (Scheme != B.scheme().toLower() || A.host().compare(B.host(), Qt::CaseInsensitive) != 0)
        return false;
    const int DefaultPort = Scheme == QLatin1String("https") ? 443 : Scheme == QLatin1String("http") ? 80 : -1;
    return A.port(DefaultPort) == B.port(DefaultPort);
}

TNetRequest TURLDownloader::BuildRequest() const
{
    return RequestFor(QUrl(URL), true);
}

TNetRequest TURLDownloader::RequestFor(const QUrl &Target, bool WithCredentials) const
{
    TNetRequest Request;
    Request.Url = Target;
    Request.ReadBufferBytes = ReadBufferBytes;
    const quint32 Flags = BindInfoFlags();
    if (Flags & (BindFlag::GetNewestVersion | BindFlag::NoWriteCache)) {
        // Always ask the origin server and keep nothing: secure pages must
        // not be served from, or left behind in, any cache.
        Request.AlwaysNetwork = true;
        Request.Headers.append({QByteArrayLiteral("Cache-Control"), QByteArrayLiteral("no-cache")});
    }
    if (Flags & BindFlag::PragmaNoCache)
        Request.Headers.append({QByteArrayLiteral("Pragma"), QByteArrayLiteral("no-cache")});
    const QStringList Lines = RequestData.ExtraHeaders.split(u'\n', Qt::SkipEmptyParts);
    for (const QString &Line : Lines) {
        const qsizetype Colon = Line.indexOf(u':');
        if (Colon <= 0)
            continue;
        const QString Name = Line.left(Colon).trimmed();
        if (Name.isEmpty())
            continue;
        if (!WithCredentials && IsCredentialHeader(Name))
            continue;
        Request.Headers.append({Name.toLatin1(), Line.mid(Colon + 1).trimmed().toLatin1()});
    }
    // The transport follows no redirect: they are judged hop by hop in
    // NetFinished.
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
    m_Promised = -1;
    RequestData = Data;
    HostObject = Host;
    ResponseCode = 0;
    Redirects = 0;
    ErrorText.clear();
    m_FailCode = StopCode::OK;
    m_CredentialAttempts = 0;
    m_ResponseReported = false;

    QCoreApplication *App = QCoreApplication::instance();
    if (!App || QThread::currentThread() != App->thread()) {
        FinishStart(StopCode::Failed, QStringLiteral("Network requests need the application object on its own thread."));
        return;
    }
    const QUrl Target(URL);
    if (!Target.isValid() || Target.isRelative()) {
        FinishStart(StopCode::Failed, QStringLiteral("Not a valid address: \"%1\".").arg(URL));
        return;
    }
    QString Missing;
    INetTransport *Transport = NetTransport(&Missing);
    if (!Transport) {
        FinishStart(StopCode::Failed, Missing);
        return;
    }

    // Cookies the host hands over are placed in the session's jar for this
    // address; the jar then sends them with this and every later request.
    const QStringList Items = SplitCookies(Cookies);
    for (const QString &Item : Items)
        Transport->SetCookie(Item.toUtf8(), Target);

    m_Verb = RequestData.Method;
    m_Body = RequestData.RequestBody;
    if (!Send(Target))
        FinishStart(StopCode::Failed, QStringLiteral("The request could not be started."));
}

bool TURLDownloader::Send(const QUrl &Target)
{
    INetTransport *Transport = NetTransport();
    if (!Transport)
        return false;
    m_Target = Target;
    TNetRequest Request = RequestFor(Target, SameOrigin(Target, QUrl(URL)));
    Request.Verb = m_Verb;
    Request.Body = m_Body;
    m_Reply = Transport->Send(Request, this);
    ++m_Sent;
    return m_Reply != nullptr;
}

void TURLDownloader::NetError()
{
    // The transport fails some replies without finishing them (a compressed
    // reply that fails to inflate, or inflates too far): the reply then
    // waits, its connection paused, until someone aborts it. Give the
    // transport the rest of the current event to finish the reply itself,
    // then end it here.
    // The reply is told by its number: a released one may be freed by then
    // and its address reused.
    QMetaObject::invokeMethod(
        this,
        [this, Sent = m_Sent] {
            if (m_Reply && m_Sent == Sent && !m_Reply->IsFinished())
                NetFinished();
        },
        Qt::QueuedConnection);
}

void TURLDownloader::NetProgress(qint64 Received, qint64 Total)
{
    if (RedirectOf(m_Reply).isValid())
        return; // a hop's own body is not the download
    TDownloadProgress Progress;
    Progress.Progress = quint32(qBound<qint64>(0, Received, 0xFFFFFFFFll));
    Progress.ProgressMax = quint32(qBound<qint64>(0, Total, 0xFFFFFFFFll));
    Progress.StatusCode = TDownloadProgress::DownloadingData;
    Progress.StatusText = URL;
    Notify(OnProgress, Progress);
}

bool TURLDownloader::NetAuthenticate(const QUrl &Url, const QString &Realm, QString &User, QString &Password)
{
    // Answering nothing makes the transport end the request with the
    // server's 401.
    TCredentialsProvider *Provider = g_CredentialsProvider;
    if (!Provider || m_CredentialAttempts >= MaxCredentialAttempts)
        return false;
    ++m_CredentialAttempts;
    bool Given = false;
    try {
        Given = Provider->GetCredentials(Url, Realm, m_CredentialAttempts, User, Password);
    } catch (...) {
        Given = false;
    }
    return Given && !User.isEmpty();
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
    EndReply();
}

void TURLDownloader::EndReply()
{
    if (m_Reply->Error() != TNetError::None && !m_Reply->IsFinished()) {
        // The transport has failed the reply already and may not be told
        // twice (Qt's stack warns and does nothing): the reply ends with the
        // failure it has.
        NetFinished();
        return;
    }
    // An aborted reply finishes at once, so the stop notification has
    // fired when this returns.
    m_Reply->Abort();
}

void TURLDownloader::Fail(quint32 Code, const QString &Text)
{
    if (m_FailCode != StopCode::OK)
        return;
    m_FailCode = Code;
    ErrorText = Text;
    if (m_Reply)
        EndReply();
}

bool TURLDownloader::ReplyIsSuccess() const
{
    const int Code = m_Reply->Status();
    if (Code == 0)
        return true; // not HTTP (a local file): no status to judge
    return Code >= 200 && Code <= 299;
}

bool TURLDownloader::TakesBody() const { return ReplyIsSuccess() || (KeepErrorBody && !RedirectOf(m_Reply).isValid()); }

void TURLDownloader::ReportResponse(INetReply *Reply)
{
    const int Status = Reply->Status();
    if (m_ResponseReported || Status == 0)
        return;
    m_ResponseReported = true;
    ResponseCode = Status;
    if (!OnHTTPResponse)
        return;
    QString Headers;
    const TRawHeaders Pairs = Reply->RawHeaders();
    for (const auto &Pair : Pairs)
        Headers += QString::fromLatin1(Pair.first) + QLatin1String(": ") + QString::fromLatin1(Pair.second) + QLatin1String("\r\n");
    Headers += QLatin1String("\r\n");
    Notify(OnHTTPResponse, quint32(Status), Headers);
}

void TURLDownloader::NetMetaData()
{
    if (!m_Reply || m_ResponseReported || m_Reply->Status() == 0)
        return;
    // A redirect to follow is a hop, not the answer; one that is refused is
    // reported when it ends.
    if (RedirectOf(m_Reply).isValid())
        return;
    // The answer's status and headers go out as soon as they arrive, before
    // any of its bytes.
    QPointer<TURLDownloader> Self(this);
    ReportResponse(m_Reply);
    if (!Self || !m_Reply || !TakesBody())
        return;
    const qint64 Length = m_Reply->ContentLength();
    bool Encoded = false;
    for (const auto &Pair : m_Reply->RawHeaders())
        if (Pair.first.compare("content-encoding", Qt::CaseInsensitive) == 0
            && Pair.second.trimmed().compare("identity", Qt::CaseInsensitive) != 0)
            Encoded = true;
    m_Promised = Length > 0 && !Encoded && m_Verb.compare(QLatin1String("HEAD"), Qt::CaseInsensitive) != 0 ? Length : -1;
    if (Length > MaxReplyBytes)
        Fail(StopCode::TooLarge,
             QStringLiteral("The reply of %1 bytes is larger than the limit of %2 bytes.").arg(Length).arg(MaxReplyBytes));
    else if (Length > 0)
        ExpectBytes(Length);
}

void TURLDownloader::NetReadyRead()
{
    if (!m_Reply || m_FailCode != StopCode::OK)
        return;
    if (!TakesBody()) {
        // An error page or a redirect's note is not the file that was asked
        // for: drop it.
        m_Reply->ReadAll();
        return;
    }
    // One bytes-available notification for what has arrived, then the
    // bytes in chunks of at most ChunkSize until it is all read.
    const qint64 Available = m_Reply->BytesAvailable();
    if (Available < 1)
        return;
    const qint64 ToRead = qMin(Available, ChunkSize);
    QPointer<TURLDownloader> Self(this);
    BytesAvailable(Available, ToRead);
    while (Self && m_Reply && m_Reply->BytesAvailable() > 0 && !AbortRequested) {
        const QByteArray Data = m_Reply->Read(ToRead);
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

QString TURLDownloader::RedirectRefusal(const QUrl &From, const QUrl &Next, int Followed)
{
    if (Followed >= MaxRedirects)
        return QStringLiteral("Too many redirects: the server redirected the request more than %1 times.").arg(MaxRedirects);
    const QString Scheme = Next.scheme().toLower();
    if (!Next.isValid() || (Scheme != QLatin1String("http") && Scheme != QLatin1String("https")))
        return QStringLiteral("The server redirected the request to an address it may not go to: \"%1\".")
            .arg(ShownAddress(Next));
    if (Scheme == QLatin1String("http") && From.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("The server redirected the secure request to an insecure address: \"%1\".")
            .arg(ShownAddress(Next));
    return QString();
}

void TURLDownloader::NetFinished()
{
    if (!m_Reply)
        return;
    QPointer<TURLDownloader> Self(this);
    INetReply *Reply = m_Reply;
    NetReadyRead(); // whatever arrived with the end of the reply
    // A failure found there ends the reply itself (and a listener may have
    // started the next request meanwhile).
    if (!Self || m_Reply != Reply)
        return;

    // Released, it can still be asked until control is back in the event
    // loop.
    m_Reply = nullptr;
    Reply->Release();

    const int Status = Reply->Status();
    ResponseCode = Status;

    const QUrl Location = RedirectOf(Reply);
    if (Location.isValid() && m_FailCode == StopCode::OK && Reply->Error() == TNetError::None &&
        !AbortRequested) {
        const QUrl Next = m_Target.resolved(Location);
        const QString Refusal = RedirectRefusal(m_Target, Next, Redirects);
        if (Refusal.isEmpty()) {
            ++Redirects;
            qCDebug(lcNet) << "redirect" << Status << "to" << ShownAddress(Next);
            // As browsers do: 303 always, and 301 and 302 after a POST, go on
            // as a GET without the body; 307 and 308 keep verb and body.
            const bool WasPost = m_Verb.compare(QLatin1String("POST"), Qt::CaseInsensitive) == 0;
            if (Status == 303 || ((Status == 301 || Status == 302) && WasPost)) {
                if (m_Verb.compare(QLatin1String("HEAD"), Qt::CaseInsensitive) != 0)
                    m_Verb = QStringLiteral("GET");
                m_Body.clear();
            }
            if (Send(Next))
                return; // the next hop's end ends the request
            m_FailCode = StopCode::Failed;
            ErrorText = QStringLiteral("The redirected request to \"%1\" could not be started.").arg(ShownAddress(Next));
        } else {
            m_FailCode = StopCode::RedirectFailed;
            ErrorText = Refusal;
        }
    }

    // An answer whose headers never came through NetMetaData, or a
    // redirect that is not followed, is reported before the stop.
    ReportResponse(Reply);
    if (!Self)
        return;

    quint32 Code = StopCode::OK;
    if (m_FailCode != StopCode::OK) {
        Code = m_FailCode;
    } else if (Reply->Error() == TNetError::Cancelled) {
        Code = StopCode::Aborted;
        if (ErrorText.isEmpty())
            ErrorText = QStringLiteral("The request was cancelled.");
    } else if (Status != 0 && (Status < 200 || Status > 299)) {
        Code = StopCode::DownloadFailure;
        const QString Reason = Reply->ReasonPhrase();
        ErrorText = Reason.isEmpty() ? QStringLiteral("The server answered with HTTP status %1.").arg(Status)
                                     : QStringLiteral("The server answered with HTTP status %1 (%2).").arg(Status).arg(Reason);
    } else if (Reply->Error() != TNetError::None) {
        Code = StopCodeFor(Reply->Error());
        ErrorText = QStringLiteral("%1 (%2)").arg(Reply->ErrorString(), ShownAddress(m_Target));
    } else if (m_Promised > 0 && BytesRead < m_Promised) {
        // The transport has been seen to end such a reply without an error
        // when the connection closed at the wrong moment: half a reply is
        // never taken for the whole.
        Code = StopCode::DownloadFailure;
        ErrorText = QStringLiteral("The reply was cut off: %1 of %2 bytes arrived (%3).")
                        .arg(BytesRead)
                        .arg(m_Promised)
                        .arg(ShownAddress(m_Target));
    } else {
        ErrorText.clear();
    }

    RequestData = THTTPRequestData();
    m_Body.clear();
    Stopped(Code);
    if (!Self)
        return;
    Busy = false;
    AbortRequested = false;
    m_FailCode = StopCode::OK;
}

void TURLDownloader::ExpectBytes(qint64)
{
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

void TDownloaderToStream::ExpectBytes(qint64 Length)
{
    auto *Buffer = qobject_cast<QBuffer *>(Stream);
    if (!Buffer)
        return;
    QByteArray &Bytes = Buffer->buffer();
    const qint64 Needed = Buffer->pos() + Length;
    if (Needed > Bytes.capacity())
        Bytes.reserve(Needed);
}

void TDownloaderToStream::BytesAvailable(qint64, qint64)
{
}

bool TDownloaderToStream::DataRead(const char *Data, qint64 Size)
{
    if (!Stream)
        return false;
    if (auto *Buffer = qobject_cast<QBuffer *>(Stream)) {
        QByteArray &Bytes = Buffer->buffer();
        const qint64 Needed = Buffer->pos() + Size;
        if (Needed > Bytes.capacity()) {
            // BytesRead already counts these bytes: the rest of the cap is
            // all the buffer can ever have to take on top of them.
            const qint64 Ceiling = Needed + qMax<qint64>(0, MaxReplyBytes - BytesRead);
            Bytes.reserve(qMax(Needed, qMin(2 * Bytes.capacity(), Ceiling)));
        }
    }
    return Stream->write(Data, Size) == Size;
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
