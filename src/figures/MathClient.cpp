/*
 * Asks the math server for the text or the picture of an expression and remembers the last answer
 * of each kind. RequestText and RequestImage build the address from the current settings and call
 * Fetch, which waits for the reply while ReceiveResponse records its status and headers. They then
 * judge the reply by its Content-Type alone, so Fetch clears the headers of a reply that must not
 * count. Settings belong before the request: a setter that changes a value drops both remembered
 * answers.
 */
#include "figures/MathClient.h"

#include "platform/net/URL_Loader.h"
#include "platform/text/CodePage1252.h"
#include "utils/Exceptions.h"
#include "utils/KVStrUtils.h"

#include <QBuffer>

namespace {

// Seconds a math-server request may take, whatever the download setting.
constexpr int MathServerTimeout = 60;

// The server answers in single-byte Windows-1252 text.
QString DecodeWindows1252(const QByteArray &Bytes)
{
    QString Text(Bytes.size(), Qt::Uninitialized);
    for (qsizetype I = 0; I < Bytes.size(); ++I)
        Text[I] = Cp1252ToChar(static_cast<unsigned char>(Bytes[I]));
    return Text;
}

// The server's GIFs have a white background; it is made transparent so the
// picture sits on the page's own colour.
void MakeWhiteTransparent(QImage &Image)
{
    // The loop below writes whole 32-bit pixels and needs an alpha channel, which a palette image
    // lacks.
    Image = Image.convertToFormat(QImage::Format_ARGB32);
    for (int Y = 0; Y < Image.height(); ++Y) {
        auto *Line = reinterpret_cast<QRgb *>(Image.scanLine(Y));
        // Alpha is left out of the comparison, and only pure white matches: a pixel of 0xFEFEFE
        // stays opaque.
        for (int X = 0; X < Image.width(); ++X)
            if ((Line[X] & 0x00FFFFFFu) == 0x00FFFFFFu)
                Line[X] = 0x00FFFFFFu;
    }
}

} // namespace

const QString TMathClient::DefaultServerUrl = QStringLiteral("http://localhost/mathserver/MathServ");
const QString TMathClient::NoTextError = QStringLiteral("Error: Math Server did not return text.");

// Rewrites the exponent mark as a power of ten: "1.5*^-7" becomes "1.5*10^-7".
QString FixExponentMarks(const QString &Text)
{
    QString Result = Text;
    return Result.replace(QLatin1String("*^"), QLatin1String("*10^"));
}

TMathClient::TMathClient() : m_ServerUrl(DefaultServerUrl)
{
}

TMathClient::~TMathClient() = default;

// The keys go together with the answers. An empty key then matches an empty expression, which gets
// an empty text or a null image without a request.
void TMathClient::ClearCache()
{
    m_Image.reset();
    m_ImageKey.clear();
    m_TextKey.clear();
    m_Text.clear();
}

void TMathClient::SetServerUrl(const QString &Url)
{
    // Setting the same value again keeps the remembered answers, so a caller may set everything
    // before each request at no cost. The other setters follow the same rule.
    if (Url == m_ServerUrl)
        return;
    m_ServerUrl = Url;
    ClearCache();
}

void TMathClient::SetEvaluate(bool Value)
{
    if (Value == m_Evaluate)
        return;
    m_Evaluate = Value;
    ClearCache();
}

void TMathClient::SetIsPlot(bool Value)
{
    if (Value == m_IsPlot)
        return;
    m_IsPlot = Value;
    ClearCache();
}

void TMathClient::SetPlotWidth(int Value)
{
    if (Value == m_PlotWidth)
        return;
    m_PlotWidth = Value;
    ClearCache();
}

void TMathClient::SetPlotHeight(int Value)
{
    if (Value == m_PlotHeight)
        return;
    m_PlotHeight = Value;
    ClearCache();
}

QString TMathClient::RequestText(const QString &Expr)
{
    if (Expr == m_TextKey)
        return m_Text;
    // Set before the request, so a failure is remembered too: asking again returns the same error
    // text and leaves LastRequestFailed as it was.
    m_TextKey = Expr;
    m_Text.clear();
    LastRequestFailed = false;
    try {
        QString Url = m_ServerUrl + QLatin1String("?expr=") + UrlEncode(Expr);
        if (m_Evaluate)
            Url += QLatin1String("&evaluate=yes");
        Url += QLatin1String("&form=input");
        if (!SourceId.trimmed().isEmpty())
            Url += QLatin1String("&srcid=") + UrlEncode(SourceId);
        QBuffer Stream;
        Stream.open(QIODevice::ReadWrite);
        Fetch(Url, &Stream, MaxTextReplyBytes);
        // The type has to match exactly; one with a parameter such as a charset after it counts as
        // no text.
        if (GetResponseHeader(QStringLiteral("Content-Type")) != QLatin1String("text/plain")) {
            m_Text = NoTextError;
            LastRequestFailed = true;
        } else {
            m_Text = FixExponentMarks(DecodeWindows1252(Stream.data()));
        }
    } catch (const Exception &E) {
        m_Text = QLatin1String("Error: ") + E.Message;
        LastRequestFailed = true;
    } catch (const std::exception &E) {
        m_Text = QLatin1String("Error: ") + QString::fromLocal8Bit(E.what());
        LastRequestFailed = true;
    }
    return m_Text;
}

const QImage *TMathClient::RequestImage(const QString &Expr)
{
    // Also returns a remembered null, so a failed picture is not requested again until the
    // expression or a setting changes. The image stays owned by the client, and the pointer ends
    // with the next different expression or cache clear.
    if (Expr == m_ImageKey)
        return m_Image.get();
    m_Image.reset();
    m_ImageKey = Expr;
    if (Expr.trimmed().isEmpty())
        return nullptr;

    QString Url = m_ServerUrl;
    if (m_IsPlot) {
        Url += QLatin1String("?plot=") + UrlEncode(Expr);
        // A size of 0 or less is not sent, and neither size is sent for a plain expression.
        if (m_PlotWidth > 0)
            Url += QLatin1String("&width=") + QString::number(m_PlotWidth);
        if (m_PlotHeight > 0)
            Url += QLatin1String("&height=") + QString::number(m_PlotHeight);
    } else {
        Url += QLatin1String("?expr=") + UrlEncode(Expr);
    }
    Url += QLatin1String("&fontsize=") + QString::number(FontSize);
    if (!ShowIVar)
        Url += QLatin1String("&ivar=no");
    if (m_Evaluate)
        Url += QLatin1String("&evaluate=yes");
    if (!SourceId.trimmed().isEmpty())
        Url += QLatin1String("&srcid=") + UrlEncode(SourceId);

    // A failed fetch means "no image": the callers show their error text
    // instead, and nothing escapes into a paint.
    QBuffer Stream;
    Stream.open(QIODevice::ReadWrite);
    try {
        Fetch(Url, &Stream, MaxFileReplyBytes);
    } catch (const std::exception &) {
        return nullptr;
    }
    // Covers both a server that answers with something else and an incomplete reply, whose headers
    // Fetch has cleared.
    if (GetResponseHeader(QStringLiteral("Content-Type")) != QLatin1String("image/gif"))
        return nullptr;
    QImage Image;
    if (!Image.loadFromData(Stream.data(), "GIF") || Image.isNull())
        return nullptr;
    MakeWhiteTransparent(Image);
    // Stored only after every check has passed, so each earlier return leaves m_Image null for
    // this key.
    m_Image = std::make_unique<QImage>(std::move(Image));
    return m_Image.get();
}

void TMathClient::Fetch(const QString &Url, QIODevice *Stream, qint64 MaxBytes)
{
    // Cleared first, so that a request with no response cannot be judged by the headers of the one
    // before.
    m_ResponseStatus = 0;
    m_ResponseHeaders.clear();
    TURL_Loader Loader;
    Loader.SetURL(Url);
    if (HostControl)
        Loader.Control = HostControl;
    Loader.Synchronous = true;
    Loader.MaxReplyBytes = MaxBytes;
    Loader.KeepErrorBody = true;
    // Capturing this is enough, since the loader is local and LoadAndWait runs before it goes out
    // of scope.
    Loader.OnHTTPResponse = [this](quint32 Code, const QString &Headers) { ReceiveResponse(Code, Headers); };
    const quint32 Code = Loader.LoadAndWait(Stream, MathServerTimeout, false);
    // The outcome is not examined: the reply's type says what came, and an
    // error reply's text is the answer as much as a success's. A reply that
    // never arrived whole (no connection, a time-out, one cut off or over
    // MaxBytes) counts as none, so that a part of one is never taken for
    // the answer.
    const bool errorReply = Code == StopCode::DownloadFailure && m_ResponseStatus != 0
                            && (m_ResponseStatus < 200 || m_ResponseStatus > 299);
    // With no headers left, the callers' type checks fail and the body is ignored. A 500 reply
    // that ends in DownloadFailure keeps its headers, so its plain text becomes the answer.
    if (Code != StopCode::OK && !errorReply)
        m_ResponseHeaders.clear();
}

void TMathClient::ReceiveResponse(quint32 ResponseCode, const QString &ResponseHeaders)
{
    // A code too large for int becomes 0, which Fetch reads as no HTTP status.
    m_ResponseStatus = ResponseCode > 0x7FFFFFFFu ? 0 : int(ResponseCode);
    m_ResponseHeaders = ResponseHeaders;
}

QString TMathClient::GetResponseHeader(const QString &Name) const
{
    const QString Key = Name + QLatin1String(": ");
    // A name counts only at the start of a header line.
    qsizetype From = 0;
    while (From < m_ResponseHeaders.size()) {
        const qsizetype At = m_ResponseHeaders.indexOf(Key, From, Qt::CaseInsensitive);
        if (At < 0)
            return QString();
        // Searching for "Content-Type: " also hits inside "X-Content-Type: "; that hit does not
        // follow a line break, so the search moves on one character.
        if (At == 0 || m_ResponseHeaders[At - 1] == u'\n') {
            const qsizetype Start = At + Key.size();
            const qsizetype End = m_ResponseHeaders.indexOf(QLatin1String("\r\n"), Start);
            // The value runs up to the line's CR LF; a line without that ending gives an empty
            // string.
            return End < 0 ? QString() : m_ResponseHeaders.mid(Start, End - Start);
        }
        From = At + 1;
    }
    return QString();
}
