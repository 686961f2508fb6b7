#pragma once
// Client of the math server: a remote service that evaluates expressions
// written in Mathematica syntax and answers them as text ("text/plain") or
// renders them as GIF images ("image/gif"). Each request is a blocking GET
// that keeps the event loop running for up to 60 seconds.
//
// The client remembers its last text answer and its last image, each with
// the expression it was asked for, so asking twice for the same expression
// costs one request. Failures are remembered the same way: the same
// expression is not asked again until another one is, or a setting that
// changes the query (server, evaluate, plot and its size) empties the caches.
//
// Users: math image objects and figure texts (one client per update), and
// the expression engine's math variables and nodes (one client each). All on
// the user-interface thread.

#include <QImage>
#include <QPointer>
#include <QString>
#include <memory>

class QIODevice;
class QObject;

// The server's exponent notation "*^" (1.5*^6) in the expression engine's
// form "*10^" (1.5*10^6).
QString FixExponentMarks(const QString &Text);

class TMathClient
{
public:
    static const QString DefaultServerUrl;
    static const QString NoTextError; // "Error: Math Server did not return text."

    TMathClient();
    ~TMathClient();
    TMathClient(const TMathClient &) = delete;
    TMathClient &operator=(const TMathClient &) = delete;

    QString ServerUrl() const { return m_ServerUrl; }
    bool Evaluate() const { return m_Evaluate; }
    bool IsPlot() const { return m_IsPlot; }
    int PlotWidth() const { return m_PlotWidth; }
    int PlotHeight() const { return m_PlotHeight; }
    // Each empties both caches when the value differs (strings compared
    // with regard to case).
    void SetServerUrl(const QString &Url);
    void SetEvaluate(bool Value);
    void SetIsPlot(bool Value);
    void SetPlotWidth(int Value);
    void SetPlotHeight(int Value);
    void ClearCache();

    // The server's text for Expr, with "*^" turned into "*10^", also when
    // the server sends it with an error status. Never raises: a reply that
    // is not exactly "text/plain", or none at all, answers NoTextError and
    // sets LastRequestFailed.
    QString RequestText(const QString &Expr);
    // The server's GIF for Expr with white made transparent, or null (blank
    // Expr, failed request, not "image/gif", an image that does not load).
    // The client keeps the image; the pointer is valid until the next
    // RequestImage for another expression, a cache-emptying setting, or the
    // client's end. Never raises.
    const QImage *RequestImage(const QString &Expr);

    // Blocking GET of Url into Stream (60 seconds, other windows stay
    // enabled). A reply with a status outside 2xx is kept as any other: its
    // headers and body say what it is. A request that got no whole reply
    // (no connection, a time-out, a reply cut off or larger than MaxBytes)
    // leaves no response headers, so it has no content type.
    void Fetch(const QString &Url, QIODevice *Stream, qint64 MaxBytes);
    // A header value of the last reply; the name is matched without regard
    // to case, as HTTP names are. Empty when absent.
    QString GetResponseHeader(const QString &Name) const;
    void ReceiveResponse(quint32 ResponseCode, const QString &ResponseHeaders);

    int ResponseStatus() const { return m_ResponseStatus; }
    QString ResponseHeaders() const { return m_ResponseHeaders; }

    // Sent as "&srcid=" when not blank; callers put the problem's math
    // client source here.
    QString SourceId;
    int FontSize = 14;
    // When false, image requests carry "&ivar=no".
    bool ShowIVar = false;
    // The control requests run for; handed to the loader.
    QPointer<QObject> HostControl;
    bool LastRequestFailed = false;

private:
    QString m_ServerUrl;
    bool m_IsPlot = false;
    int m_PlotWidth = 0;
    int m_PlotHeight = 0;
    bool m_Evaluate = false;

    QString m_ImageKey;
    std::unique_ptr<QImage> m_Image;
    QString m_TextKey;
    QString m_Text;

    int m_ResponseStatus = 0;
    QString m_ResponseHeaders;
};
