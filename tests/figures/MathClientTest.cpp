/*
 * Runs a math client against an in-process HTTP server whose reply the test sets, then compares
 * the answer, the target the server received and the number of requests it counted. That count is
 * how caching shows, since a cached answer leaves it unchanged. Header lookup and the exponent
 * rewrite are checked directly, with no server.
 */
#include "figures/MathClient.h"

#include "support/HttpTestServer.h"
#include "platform/net/URLDownloader.h"

#include <gtest/gtest.h>
#include <mutex>

namespace {

// A 2x1 GIF: a white pixel, then a black one.
const std::string TwoPixelGif("GIF89a\x02\x00\x01\x00\x80\x00\x00"
                              "\xFF\xFF\xFF\x00\x00\x00"
                              "\x2C\x00\x00\x00\x00\x02\x00\x01\x00\x00"
                              "\x02\x02\x44\x0A\x00\x3B",
                              34);

// A math server whose next reply the test sets.
class TMathServer
{
public:
    TMathServer()
        : Server([this](const httplib::Request &, httplib::Response &Out) {
              // The handler and ReplyWith share the reply fields, so both hold the mutex; a reply
              // never mixes the status of one setting with the body of another.
              std::lock_guard<std::mutex> Lock(m_Mutex);
              Out.status = m_Status;
              Out.set_content(m_Body, m_ContentType); // an empty type sends none
          })
    {
    }
    void ReplyWith(int Status, const std::string &ContentType, const std::string &Body)
    {
        std::lock_guard<std::mutex> Lock(m_Mutex);
        m_Status = Status;
        m_ContentType = ContentType;
        m_Body = Body;
    }
    QString Url() const { return Server.Url(QStringLiteral("/mathserver/MathServ")); }
    std::size_t Count() const { return Server.Requests().size(); }
    // back() needs at least one recorded request, so call this only after a client has reached the
    // server.
    std::string LastTarget() const { return Server.Requests().back().Target; }

    THttpTestServer Server;

private:
    std::mutex m_Mutex;
    int m_Status = 200;
    std::string m_ContentType = "text/plain";
    std::string m_Body;
};

} // namespace

TEST(MathClient, TextRequestBuildsTheQueryAndFixesExponents)
{
    TMathServer Math;
    // The mark *^ means a power of ten in the reply: 1.5*^6 must come back as 1.5*10^6, and the
    // minus of *^-3 must survive.
    Math.ReplyWith(200, "text/plain", "1.5*^6 + 2*^-3");
    TMathClient Client;
    Client.SetServerUrl(Math.Url());
    Client.SetEvaluate(true);
    Client.SourceId = QStringLiteral("ch 1");
    EXPECT_EQ(Client.RequestText(QStringLiteral("x^2")), QStringLiteral("1.5*10^6 + 2*10^-3"));
    EXPECT_FALSE(Client.LastRequestFailed);
    // The values are percent-encoded, ^ as %5E and the space as %20, and the comparison also fixes
    // the order expr, evaluate, form, srcid.
    EXPECT_EQ(Math.LastTarget(), "/mathserver/MathServ?expr=x%5E2&evaluate=yes&form=input&srcid=ch%201");
    EXPECT_EQ(Client.ResponseStatus(), 200);

    // Without evaluate and with a blank source only the form is added.
    Client.SetEvaluate(false);
    Client.SourceId = QStringLiteral("  ");
    Client.RequestText(QStringLiteral("a b"));
    EXPECT_EQ(Math.LastTarget(), "/mathserver/MathServ?expr=a%20b&form=input");
}

// The reply's type alone decides: a "text/plain" reply is the answer
// whatever its status, anything else (and no whole reply at all) is the
// no-text error.
TEST(MathClient, TextFailuresAnswerTheNoTextError)
{
    TMathServer Math;
    // The type has to match as a whole: a charset parameter alone turns the answer 42 into the
    // no-text error. The last body is one byte over MaxTextReplyBytes and is refused although its
    // status and type are good.
    const struct {
        int Status;
        const char *ContentType;
        std::string Body;
        const char *Answer; // null: the no-text error
    } Cases[] = {
        {200, "text/plain; charset=utf-8", "42", nullptr},
        {200, "text/html", "<p>42</p>", nullptr},
        {200, "", "42", nullptr},
        {404, "text/plain", "no such page", "no such page"},
        {500, "text/plain", "kernel died", "kernel died"},
        {500, "text/html", "<p>kernel died</p>", nullptr},
        {200, "text/plain", std::string(MaxTextReplyBytes + 1, '7'), nullptr},
    };
    int N = 0;
    for (const auto &Case : Cases) {
        SCOPED_TRACE(std::to_string(Case.Status) + " " + Case.ContentType);
        Math.ReplyWith(Case.Status, Case.ContentType, Case.Body);
        TMathClient Client;
        Client.SetServerUrl(Math.Url());
        const QString Text = Client.RequestText(QStringLiteral("e%1").arg(++N));
        EXPECT_EQ(Text, Case.Answer ? QString::fromLatin1(Case.Answer) : TMathClient::NoTextError);
        // The flag follows the same rule as the text, so the plain-text 404 and 500 rows leave it
        // false.
        EXPECT_EQ(Client.LastRequestFailed, !Case.Answer);
    }

    TMathClient Unreachable;
    Unreachable.SetServerUrl(QStringLiteral("http://127.0.0.1:%1/mathserver/MathServ").arg(THttpTestServer::ClosedPort()));
    EXPECT_EQ(Unreachable.RequestText(QStringLiteral("x")), TMathClient::NoTextError);
    EXPECT_TRUE(Unreachable.LastRequestFailed);
}

TEST(MathClient, TextCacheHoldsOneAnswerUntilTheQueryChanges)
{
    TMathServer Math;
    Math.ReplyWith(200, "text/plain", "4");
    TMathClient Client;
    // Asked before a server address is set: empty text on a fresh client gives an empty string,
    // not the no-text error.
    EXPECT_EQ(Client.RequestText(QString()), QString()); // fresh client, nothing asked
    Client.SetServerUrl(Math.Url());
    Client.RequestText(QStringLiteral("2+2"));
    EXPECT_EQ(Client.RequestText(QStringLiteral("2+2")), QStringLiteral("4"));
    EXPECT_EQ(Math.Count(), 1u);
    Client.SetEvaluate(false); // unchanged: the cache stays
    Client.RequestText(QStringLiteral("2+2"));
    EXPECT_EQ(Math.Count(), 1u);
    // The evaluate flag is part of the query, so changing it makes the client ask again for the
    // same text and the count goes from 1 to 2.
    Client.SetEvaluate(true);
    Client.RequestText(QStringLiteral("2+2"));
    EXPECT_EQ(Math.Count(), 2u);

    // A failure is remembered like an answer.
    Math.ReplyWith(500, "text/html", "down");
    Client.RequestText(QStringLiteral("3+3"));
    EXPECT_EQ(Client.RequestText(QStringLiteral("3+3")), TMathClient::NoTextError);
    EXPECT_EQ(Math.Count(), 3u);
}

TEST(MathClient, ImageRequestBuildsTheQuery)
{
    TMathServer Math;
    Math.ReplyWith(200, "image/gif", TwoPixelGif);
    // A plot goes out as plot= with just its nonzero sizes: 300 by 0 sends width=300 and no
    // height. An expression goes out as expr= and drops both sizes, even 300 and 200. ShowIVar
    // adds nothing when true and ivar=no when false.
    const struct {
        bool Plot;
        int Width, Height;
        bool Evaluate, ShowIVar;
        const char *Target;
    } Cases[] = {
        {true, 300, 0, false, false, "/mathserver/MathServ?plot=Sin%5Bx%5D&width=300&fontsize=14&ivar=no"},
        {true, 0, 200, true, false, "/mathserver/MathServ?plot=Sin%5Bx%5D&height=200&fontsize=14&ivar=no&evaluate=yes"},
        {false, 300, 200, true, true, "/mathserver/MathServ?expr=Sin%5Bx%5D&fontsize=14&evaluate=yes"},
    };
    for (const auto &Case : Cases) {
        TMathClient Client;
        Client.SetServerUrl(Math.Url());
        Client.SetIsPlot(Case.Plot);
        Client.SetPlotWidth(Case.Width);
        Client.SetPlotHeight(Case.Height);
        Client.SetEvaluate(Case.Evaluate);
        Client.ShowIVar = Case.ShowIVar;
        EXPECT_NE(Client.RequestImage(QStringLiteral("Sin[x]")), nullptr);
        EXPECT_EQ(Math.LastTarget(), Case.Target);
    }
}

TEST(MathClient, ImageReplyIsLoadedWithWhiteTransparentAndCached)
{
    TMathServer Math;
    Math.ReplyWith(200, "image/gif", TwoPixelGif);
    TMathClient Client;
    Client.SetServerUrl(Math.Url());
    const QImage *Image = Client.RequestImage(QStringLiteral("x"));
    ASSERT_NE(Image, nullptr);
    ASSERT_EQ(Image->size(), QSize(2, 1));
    // White loses its alpha on loading, while black stays opaque: qRgb gives alpha 255, so the
    // second check covers that too.
    EXPECT_EQ(qAlpha(Image->pixel(0, 0)), 0);
    EXPECT_EQ(Image->pixel(1, 0), qRgb(0, 0, 0));

    // The very same pointer comes back, so the client hands out its stored picture and callers
    // must not delete it.
    EXPECT_EQ(Client.RequestImage(QStringLiteral("x")), Image);
    EXPECT_EQ(Math.Count(), 1u);
    // A new plot width invalidates the stored picture. Image is not used from here on, as the next
    // request may replace what it points to.
    Client.SetPlotWidth(120);
    EXPECT_NE(Client.RequestImage(QStringLiteral("x")), nullptr);
    EXPECT_EQ(Math.Count(), 2u);
}

TEST(MathClient, ImageFailuresAnswerNoImage)
{
    TMathServer Math;
    // The type must be exactly image/gif, so good GIF bytes fail as image/png or with a parameter.
    // The right type is not enough either: the bytes must load, which neither plain words nor the
    // first 13 of the 34 GIF bytes do.
    const struct {
        int Status;
        const char *ContentType;
        std::string Body;
    } Cases[] = {
        {200, "image/png", TwoPixelGif},
        {200, "image/gif; x=1", TwoPixelGif},
        {200, "image/gif", "not a picture"},
        {200, "image/gif", TwoPixelGif.substr(0, 13)},
        {404, "text/html", "<p>no such page</p>"},
        {500, "text/plain", "error"},
    };
    for (const auto &Case : Cases) {
        SCOPED_TRACE(std::to_string(Case.Status) + " " + Case.ContentType);
        Math.ReplyWith(Case.Status, Case.ContentType, Case.Body);
        TMathClient Client;
        Client.SetServerUrl(Math.Url());
        EXPECT_EQ(Client.RequestImage(QStringLiteral("y")), nullptr);
        // Read after the first request, so an equal count below means the repeated failure came
        // from the cache.
        const std::size_t Before = Math.Count();
        EXPECT_EQ(Client.RequestImage(QStringLiteral("y")), nullptr); // remembered
        EXPECT_EQ(Math.Count(), Before);
    }

    const std::size_t Before = Math.Count();
    TMathClient Client;
    Client.SetServerUrl(Math.Url());
    EXPECT_EQ(Client.RequestImage(QStringLiteral("   ")), nullptr);
    EXPECT_EQ(Math.Count(), Before);

    TMathClient Unreachable;
    Unreachable.SetServerUrl(QStringLiteral("http://127.0.0.1:%1/mathserver/MathServ").arg(THttpTestServer::ClosedPort()));
    EXPECT_EQ(Unreachable.RequestImage(QStringLiteral("z")), nullptr);

    // The type decides, not the status: a picture sent with an error is
    // shown as any other.
    Math.ReplyWith(404, "image/gif", TwoPixelGif);
    TMathClient Pictured;
    Pictured.SetServerUrl(Math.Url());
    EXPECT_NE(Pictured.RequestImage(QStringLiteral("w")), nullptr);
}

TEST(MathClient, ResponseHeaderLookup)
{
    TMathClient Client;
    // Fed in directly, without a server. X-Content-Type comes first and contains the wanted name,
    // so a plain substring search would give image/png; the whole name must match, in any letter
    // case.
    Client.ReceiveResponse(200, QStringLiteral("X-Content-Type: image/png\r\ncontent-type: text/plain\r\nServer: m\r\nTail: open"));
    EXPECT_EQ(Client.GetResponseHeader(QStringLiteral("Content-Type")), QStringLiteral("text/plain"));
    EXPECT_EQ(Client.GetResponseHeader(QStringLiteral("Server")), QStringLiteral("m"));
    EXPECT_EQ(Client.GetResponseHeader(QStringLiteral("Missing")), QString());
    EXPECT_EQ(Client.GetResponseHeader(QStringLiteral("Tail")), QString()); // no line end
}

TEST(MathClient, FixExponentMarks)
{
    EXPECT_EQ(FixExponentMarks(QStringLiteral("1.5*^6")), QStringLiteral("1.5*10^6"));
    EXPECT_EQ(FixExponentMarks(QStringLiteral("2*^-3*^4")), QStringLiteral("2*10^-3*10^4"));
    // Here * and ^ both occur but not side by side, so the text stays as it is.
    EXPECT_EQ(FixExponentMarks(QStringLiteral("x^2*y")), QStringLiteral("x^2*y"));
}
