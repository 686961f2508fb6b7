#include "platform/net/URL_Loader.h"

#include "support/HttpTestServer.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkRequest>
#include <QTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

struct TResult
{
    quint32 Code = 0;
    QByteArray Body;
};

TResult Load(TURL_Loader &Loader, const QString &Url, int TimeoutSeconds = 10)
{
    QBuffer Stream;
    Stream.open(QIODevice::ReadWrite);
    Loader.SetURL(Url);
    TResult Result;
    Result.Code = Loader.LoadAndWait(&Stream, TimeoutSeconds, false);
    Result.Body = Stream.data();
    return Result;
}

using httplib::Request;
using httplib::Response;

void Reply(Response &Out, const std::string &Body, int Status = 200)
{
    Out.status = Status;
    Out.set_content(Body, "text/plain");
}

// Runs the event loop until Done or the guard time passes.
void SpinUntil(const std::function<bool()> &Done, int GuardMs = 5000)
{
    QElapsedTimer Clock;
    Clock.start();
    while (!Done() && Clock.elapsed() < GuardMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

} // namespace

TEST(URLLoader, VerbDecidesWhetherTheBodyIsSent)
{
    THttpTestServer Server([](const Request &, Response &Out) { Reply(Out, "done"); });
    const struct {
        const char *Method;
        const char *Sent;
        const char *Received;
    } Cases[] = {
        {"", "GET", ""},
        {"GET", "GET", ""},
        {"get", "GET", ""},
        {"post", "POST", "a=1&b=2"},
        {"PUT", "PUT", "a=1&b=2"},
        {"put", "PUT", "a=1&b=2"},
        {"DELETE", "DELETE", "a=1&b=2"},
    };
    for (const auto &Case : Cases) {
        SCOPED_TRACE(Case.Method);
        TURL_Loader Loader;
        Loader.OnHTTPRequestData = [&](QString &Method, QString &, QByteArray &Body) {
            Method = QString::fromLatin1(Case.Method);
            Body = "a=1&b=2";
        };
        const TResult Result = Load(Loader, Server.Url(QStringLiteral("/verb")));
        EXPECT_EQ(Result.Code, StopCode::OK);
        EXPECT_EQ(Result.Body, "done");
        const TSeenRequest Seen = Server.Requests().back();
        EXPECT_EQ(Seen.Method, Case.Sent);
        EXPECT_EQ(Seen.Body, Case.Received);
        if (std::string(Case.Sent) == "GET") {
            EXPECT_FALSE(Seen.HasHeader("content-length"));
        }
    }
}

TEST(URLLoader, SendsExtraHeadersAndReportsStatusAndHeaders)
{
    THttpTestServer Server([](const Request &, Response &Out) {
        Reply(Out, "ok");
        Out.set_header("X-Reply", "yes");
    });
    TURL_Loader Loader;
    Loader.OnHTTPRequestData = [](QString &, QString &Headers, QByteArray &) {
        Headers = QStringLiteral("X-Course: acct101\r\nX-Item: 7\r\n");
    };
    quint32 Status = 0;
    QString Headers;
    int Responses = 0;
    Loader.OnHTTPResponse = [&](quint32 Code, const QString &Text) {
        Status = Code;
        Headers = Text;
        ++Responses;
    };
    EXPECT_EQ(Load(Loader, Server.Url()).Code, StopCode::OK);
    const TSeenRequest Seen = Server.Requests().back();
    EXPECT_EQ(Seen.Header("X-Course"), "acct101");
    EXPECT_EQ(Seen.Header("X-Item"), "7");
    EXPECT_EQ(Responses, 1);
    EXPECT_EQ(Status, 200u);
    EXPECT_TRUE(Headers.contains(QStringLiteral("X-Reply: yes\r\n"))) << Headers.toStdString();
    EXPECT_TRUE(Headers.contains(QStringLiteral("Content-Type: text/plain\r\n"))) << Headers.toStdString();
    EXPECT_EQ(Loader.Downloader->ResponseCode, 200);
}

TEST(URLLoader, SplitsTheHostsCookieText)
{
    const struct {
        const char *Text;
        QStringList Items;
    } Cases[] = {
        {"", {}},
        {"   ", {}},
        {"a=1; b=2", {"a=1", "b=2"}},
        {"a=1 b=2", {"a=1", "b=2"}},
        {"a=1;;b=2;", {"a=1", "b=2"}},
        {"\"name=J Doe\"; x=1", {"name=J Doe", "x=1"}},
        {"\"say \"\"hi\"\"\"", {"say \"hi\""}},
    };
    for (const auto &Case : Cases)
        EXPECT_EQ(TURLDownloader::SplitCookies(QString::fromLatin1(Case.Text)), Case.Items) << Case.Text;
}

TEST(URLLoader, HostCookiesGoWithTheRequestAndStayInTheSession)
{
    THttpTestServer Server([](const Request &, Response &Out) { Reply(Out, "ok"); });
    TURL_Loader Loader;
    Loader.Cookies = QStringLiteral("sess=abc; lang=en");
    EXPECT_EQ(Load(Loader, Server.Url(QStringLiteral("/jar/page"))).Code, StopCode::OK);
    const std::string First = Server.Requests().back().Header("Cookie");
    EXPECT_NE(First.find("sess=abc"), std::string::npos) << First;
    EXPECT_NE(First.find("lang=en"), std::string::npos) << First;

    // Like a browser's store, the session keeps them for later requests.
    TURL_Loader Later;
    EXPECT_EQ(Load(Later, Server.Url(QStringLiteral("/jar/other"))).Code, StopCode::OK);
    EXPECT_NE(Server.Requests().back().Header("Cookie").find("sess=abc"), std::string::npos);
}

TEST(URLLoader, FailedRequestsNeverHandOnContent)
{
    THttpTestServer Server([](const Request &In, Response &Out) {
        if (In.path == "/missing")
            Reply(Out, "<html>no such page</html>", 404);
        else if (In.path == "/crash")
            Reply(Out, "<html>server error</html>", 500);
        else
            SetBrokenContent(Out, std::string(2000, 'x'), "text/plain");
    });
    const QString Refused = QStringLiteral("http://127.0.0.1:%1/").arg(THttpTestServer::ClosedPort());
    const struct {
        QString Url;
        quint32 Code;
        int Status;
    } Cases[] = {
        {Server.Url(QStringLiteral("/missing")), StopCode::DownloadFailure, 404},
        {Server.Url(QStringLiteral("/crash")), StopCode::DownloadFailure, 500},
        {Server.Url(QStringLiteral("/broken")), StopCode::DownloadFailure, 200},
        {Refused, StopCode::CannotConnect, 0},
    };
    for (const auto &Case : Cases) {
        SCOPED_TRACE(Case.Url.toStdString());
        TURL_Loader Loader;
        const TResult Result = Load(Loader, Case.Url);
        EXPECT_EQ(Result.Code, Case.Code);
        EXPECT_EQ(Loader.Downloader->ResponseCode, Case.Status);
        EXPECT_FALSE(Loader.Downloader->ErrorText.isEmpty());
        if (Case.Status >= 400) {
            EXPECT_TRUE(Result.Body.isEmpty());
            EXPECT_TRUE(Loader.Downloader->ErrorText.contains(QString::number(Case.Status)));
        }
    }
}

TEST(URLLoader, TimeOutAbortsWhileTimersKeepFiring)
{
    std::atomic<bool> Replied{false};
    THttpTestServer Server([&](const Request &, Response &) {
        Server.Stall();
        Replied = true;
    });
    int Ticks = 0;
    QTimer Ticker;
    QObject::connect(&Ticker, &QTimer::timeout, [&] { ++Ticks; });
    Ticker.start(50);
    QElapsedTimer Clock;
    Clock.start();
    TURL_Loader Loader;
    const TResult Result = Load(Loader, Server.Url(), 1);
    const qint64 Elapsed = Clock.elapsed();
    EXPECT_EQ(Result.Code, StopCode::Aborted);
    EXPECT_GE(Elapsed, 900);
    EXPECT_FALSE(Replied); // ended by the time-out, not by a late reply
    EXPECT_GE(Ticks, 8);
    EXPECT_TRUE(Loader.Downloader->ErrorText.contains(QStringLiteral("1 seconds")));
    Server.Release();
}

TEST(URLLoader, TimeOutBelowOneSecondMeansTheDefault)
{
    THttpTestServer Server([](const Request &, Response &Out) {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        Reply(Out, "late");
    });
    for (int Timeout : {0, -5}) {
        TURL_Loader Loader;
        const TResult Result = Load(Loader, Server.Url(), Timeout);
        EXPECT_EQ(Result.Code, StopCode::OK) << Timeout;
        EXPECT_EQ(Result.Body, "late");
    }
}

TEST(URLLoader, ApplicationQuitAbortsTheWait)
{
    std::atomic<bool> Replied{false};
    THttpTestServer Server([&](const Request &, Response &) {
        Server.Stall();
        Replied = true;
    });
    QTimer::singleShot(200, [] { QCoreApplication::exit(0); });
    TURL_Loader Loader;
    EXPECT_EQ(Load(Loader, Server.Url(), 30).Code, StopCode::Aborted);
    EXPECT_FALSE(Replied); // ended by the quit, not by a reply
    Server.Release();
    // Leave the application usable for the tests that follow: its own
    // exec() clears the quit request when it returns.
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
}

TEST(URLLoader, LoaderDestroyedDuringTheWaitEndsIt)
{
    std::atomic<bool> Replied{false};
    THttpTestServer Server([&](const Request &, Response &) {
        Server.Stall();
        Replied = true;
    });
    auto *Loader = new TURL_Loader;
    Loader->SetURL(Server.Url());
    // Code running inside the wait frees the loader, as a page being torn
    // down would. It waits until the server holds the request, so the
    // request is surely in flight whatever the machine's load.
    TURL_Loader *Waiting = Loader;
    QTimer TearDown;
    QObject::connect(&TearDown, &QTimer::timeout, [&] {
        if (Loader && !Server.Requests().empty()) {
            delete Loader;
            Loader = nullptr;
        }
    });
    TearDown.start(5);
    QBuffer Stream;
    Stream.open(QIODevice::ReadWrite);
    EXPECT_EQ(Waiting->LoadAndWait(&Stream, 30, false), StopCode::Aborted);
    EXPECT_EQ(Loader, nullptr);
    // The wait ended because the loader went, not on a reply or a time-out:
    // the server is still holding its answer back.
    EXPECT_FALSE(Replied);
    delete Loader; // only when the wait ended some other way
    Server.Release();
}

TEST(URLLoader, RepliesOverTheCapFail)
{
    THttpTestServer Server([](const Request &In, Response &Out) {
        std::string Big(In.path == "/exact" ? 1000 : 5000, 'b');
        if (In.path == "/stream")
            SetUnsizedContent(Out, std::move(Big), "text/plain"); // size known only by counting
        else
            Reply(Out, Big);
    });
    const struct {
        const char *Path;
        quint32 Code;
    } Cases[] = {
        {"/declared", StopCode::TooLarge},
        {"/stream", StopCode::TooLarge},
        {"/exact", StopCode::OK},
    };
    for (const auto &Case : Cases) {
        SCOPED_TRACE(Case.Path);
        TURL_Loader Loader;
        Loader.MaxReplyBytes = 1000;
        const TResult Result = Load(Loader, Server.Url(QString::fromLatin1(Case.Path)));
        EXPECT_EQ(Result.Code, Case.Code);
        EXPECT_LE(Result.Body.size(), 1000);
        if (Case.Code == StopCode::TooLarge) {
            EXPECT_TRUE(Loader.Downloader->ErrorText.contains(QStringLiteral("1000")));
        }
    }
}

TEST(URLLoader, EveryRequestEndsInExactlyOneStopNotification)
{
    THttpTestServer Server([&Server](const Request &In, Response &Out) {
        if (In.path == "/stall")
            Server.Stall();
        else
            Reply(Out, "body", In.path == "/missing" ? 404 : 200);
    });
    const struct {
        QString Url;
        bool AbortWhileRunning;
        quint32 Code;
    } Cases[] = {
        {Server.Url(QStringLiteral("/fine")), false, StopCode::OK},
        {Server.Url(QStringLiteral("/missing")), false, StopCode::DownloadFailure},
        {QStringLiteral("http://127.0.0.1:%1/").arg(THttpTestServer::ClosedPort()), false, StopCode::CannotConnect},
        {QStringLiteral("no address at all"), false, StopCode::Failed},
        {Server.Url(QStringLiteral("/stall")), true, StopCode::Aborted},
    };
    for (const auto &Case : Cases) {
        SCOPED_TRACE(Case.Url.toStdString());
        TURL_Loader Loader;
        std::vector<quint32> Stops;
        QByteArray Data;
        Loader.OnDownloadStop = [&](quint32 Code) { Stops.push_back(Code); };
        Loader.OnDataRead = [&](const char *Bytes, qint64 Size) { Data.append(Bytes, Size); };
        Loader.SetURL(Case.Url);
        Loader.Download(false, nullptr);
        if (Case.AbortWhileRunning) {
            SpinUntil([&] { return !Server.Requests().empty() && Server.Requests().back().Target == "/stall"; });
            ASSERT_TRUE(Loader.Busy());
            Loader.SetURL(QStringLiteral("http://elsewhere/"));
            EXPECT_EQ(Loader.URL(), Case.Url); // not changed while running
            Loader.Abort();
            Server.Release();
        }
        SpinUntil([&] { return !Stops.empty(); });
        Loader.Abort(); // after the stop: no second notification
        SpinUntil([] { return false; }, 100);
        ASSERT_EQ(Stops.size(), 1u);
        EXPECT_EQ(Stops[0], Case.Code);
        EXPECT_FALSE(Loader.Busy());
        EXPECT_EQ(Data, Case.Code == StopCode::OK ? QByteArray("body") : QByteArray());
    }
}

namespace {
class TRecordingIndicator : public TWaitIndicator
{
public:
    void BeginWait(bool Modal) override { Calls << (Modal ? "begin modal" : "begin"); }
    void EndWait(bool Modal) override { Calls << (Modal ? "end modal" : "end"); }
    QStringList Calls;
};
} // namespace

TEST(URLLoader, WaitShowsTheIndicatorAndRestoresTheLoader)
{
    THttpTestServer Server([](const Request &In, Response &Out) { Reply(Out, "x", In.path == "/missing" ? 404 : 200); });
    TRecordingIndicator Indicator;
    TWaitIndicator *Previous = SetWaitIndicator(&Indicator);
    TURL_Loader Loader;
    Loader.Synchronous = true;
    int OwnHandlerCalls = 0;
    Loader.OnDownloadToStream = [&](quint32, QIODevice *, qint64) { ++OwnHandlerCalls; };

    QBuffer Stream;
    Stream.open(QIODevice::ReadWrite);
    Loader.SetURL(Server.Url());
    EXPECT_EQ(Loader.LoadAndWait(&Stream, 5, true), StopCode::OK);
    Loader.SetURL(Server.Url(QStringLiteral("/missing")));
    EXPECT_NE(Loader.LoadAndWait(&Stream, 5, false), StopCode::OK);
    SetWaitIndicator(Previous);

    EXPECT_EQ(Indicator.Calls, QStringList({"begin modal", "end modal", "begin", "end"}));
    EXPECT_TRUE(Loader.Synchronous);
    EXPECT_EQ(OwnHandlerCalls, 0);
    ASSERT_TRUE(Loader.OnDownloadToStream);
    Loader.OnDownloadToStream(0, nullptr, 0);
    EXPECT_EQ(OwnHandlerCalls, 1);
}

TEST(URLLoader, SecureAddressesAlwaysGoToTheServer)
{
    const struct {
        const char *Url;
        bool Synchronous;
        quint32 Flags;
    } Cases[] = {
        {"https://course.example/p", false, BindFlag::Https},
        {"HTTPS://course.example/p", true, BindFlag::Https},
        {"http://course.example/p", false, BindFlag::Asynchronous},
        {"http://course.example/p", true, 0},
    };
    for (const auto &Case : Cases) {
        SCOPED_TRACE(Case.Url);
        TURLDownloader Downloader;
        Downloader.SetBindFlags(0);
        Downloader.URL = QString::fromLatin1(Case.Url);
        Downloader.Synchronous = Case.Synchronous;
        EXPECT_EQ(Downloader.BindInfoFlags(), Case.Flags);
        const QNetworkRequest Request = Downloader.BuildRequest();
        const bool Secure = Case.Flags == BindFlag::Https;
        EXPECT_EQ(Request.rawHeader("Cache-Control"), Secure ? QByteArray("no-cache") : QByteArray());
        EXPECT_EQ(Request.attribute(QNetworkRequest::CacheLoadControlAttribute,
                                    QNetworkRequest::PreferNetwork).toInt(),
                  Secure ? QNetworkRequest::AlwaysNetwork : QNetworkRequest::PreferNetwork);
    }
}
