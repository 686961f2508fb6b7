/*
 * Drives the URL loader and the network transport against local HTTP servers and checks stop
 * codes, received bytes, sent headers and error texts. A typical test scripts the server's reply
 * in a handler, sets callbacks on a TURL_Loader, and then either blocks in LoadAndWait or starts a
 * download and spins the event loop. Where a deadline matters, a manual clock takes the place of
 * real time and the server holds its answer until released. Flags that handlers set are atomic and
 * declared before the server, so that they outlive it. The last tests load the transport as a
 * separate module and talk to it through a listener, without the loader.
 */
#include "platform/net/URL_Loader.h"
#include "platform/net/NetTransport.h"
#include "platform/net/qt/QtNetTransport.h"

#include "support/HttpTestServer.h"
#include "support/ManualWaitClock.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QNetworkRequest>
#include <QTemporaryDir>
#include <QTimer>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

// How a blocking load ended, and the bytes that had reached its stream by then, whether or not it
// succeeded.
struct TResult
{
    quint32 Code = 0;
    QByteArray Body;
};

// Requests that are not about deadlines get a minute: even on a machine
// loaded many times over, a loopback answer comes well within it.
constexpr int GenerousTimeout = 60;

// Uses a new buffer for each call, so Body holds the bytes of this load alone even when the loader
// is used again. The wait is not modal.
TResult Load(TURL_Loader &Loader, const QString &Url, int TimeoutSeconds = GenerousTimeout)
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

// Also gives the reply its Content-Type, which the header test looks for.
void Reply(Response &Out, const std::string &Body, int Status = 200)
{
    Out.status = Status;
    Out.set_content(Body, "text/plain");
}

// Runs the event loop until Done. The guard only keeps a broken test from
// hanging the run, so it is far beyond any wait on a loaded machine.
void SpinUntil(const std::function<bool()> &Done, int GuardMs = 120000)
{
    // When the guard runs out the function just returns, so callers check their condition again
    // afterwards. With a condition that is never true it simply runs events for GuardMs.
    QElapsedTimer Clock;
    Clock.start();
    while (!Done() && Clock.elapsed() < GuardMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

} // namespace

// The callback offers the same body in every case and only the method changes, so a difference in
// what arrives comes from the verb. An empty method counts as GET, and lower case is sent as upper
// case.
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
        // The loader asks for method, headers and body through this callback; the arguments are
        // references that it fills in.
        Loader.OnHTTPRequestData = [&](QString &Method, QString &, QByteArray &Body) {
            Method = QString::fromLatin1(Case.Method);
            Body = "a=1&b=2";
        };
        const TResult Result = Load(Loader, Server.Url(QStringLiteral("/verb")));
        EXPECT_EQ(Result.Code, StopCode::OK);
        EXPECT_EQ(Result.Body, "done");
        // The server is shared by the cases, so the latest request is the one this case made.
        const TSeenRequest Seen = Server.Requests().back();
        EXPECT_EQ(Seen.Method, Case.Sent);
        EXPECT_EQ(Seen.Body, Case.Received);
        // An empty body is not enough for GET: the length header must be absent too, not sent as
        // 0.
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
    // Extra headers are passed as one text, each line ended by a carriage return and line feed as
    // in HTTP itself.
    Loader.OnHTTPRequestData = [](QString &, QString &Headers, QByteArray &) {
        Headers = QStringLiteral("X-Course: acct101\r\nX-Item: 7\r\n");
    };
    quint32 Status = 0;
    QString Headers;
    int Responses = 0;
    Loader.OnHTTPResponse = [&](quint32 Code, const QString &Text) {
        Status = Code;
        Headers = Text;
        // Counted so that a second report for the same load would be noticed.
        ++Responses;
    };
    EXPECT_EQ(Load(Loader, Server.Url()).Code, StopCode::OK);
    const TSeenRequest Seen = Server.Requests().back();
    EXPECT_EQ(Seen.Header("X-Course"), "acct101");
    EXPECT_EQ(Seen.Header("X-Item"), "7");
    EXPECT_EQ(Responses, 1);
    EXPECT_EQ(Status, 200u);
    // The reply's headers come back in the same form as the extra ones go out, "Name: value" with
    // a line end, so each check includes the line end.
    EXPECT_TRUE(Headers.contains(QStringLiteral("X-Reply: yes\r\n"))) << Headers.toStdString();
    EXPECT_TRUE(Headers.contains(QStringLiteral("Content-Type: text/plain\r\n"))) << Headers.toStdString();
    EXPECT_EQ(Loader.Downloader->ResponseCode, 200);
}

TEST(URLLoader, SplitsTheHostsCookieText)
{
    // Semicolons and blanks both separate items, and empty items are dropped: "a=1;;b=2;" gives
    // two. Inside double quotes a blank belongs to the item, and a doubled quote stands for one,
    // so the last text becomes say "hi".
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
    // Each cookie is searched for on its own, so the test depends neither on their order nor on
    // other cookies the session may hold.
    const std::string First = Server.Requests().back().Header("Cookie");
    EXPECT_NE(First.find("sess=abc"), std::string::npos) << First;
    EXPECT_NE(First.find("lang=en"), std::string::npos) << First;

    // Like a browser's store, the session keeps them for later requests.
    TURL_Loader Later;
    // A new loader with no Cookies text of its own: what it sends can only come from the shared
    // session. The page lies in the same folder as the first, so a cookie bound to /jar applies to
    // it as well.
    EXPECT_EQ(Load(Later, Server.Url(QStringLiteral("/jar/other"))).Code, StopCode::OK);
    EXPECT_NE(Server.Requests().back().Header("Cookie").find("sess=abc"), std::string::npos);
}

TEST(URLLoader, FailedRequestsNeverHandOnContent)
{
    // Two paths answer with an error status and a page; any other path breaks the body off.
    THttpTestServer Server([](const Request &In, Response &Out) {
        if (In.path == "/missing")
            Reply(Out, "<html>no such page</html>", 404);
        else if (In.path == "/crash")
            Reply(Out, "<html>server error</html>", 500);
        else
            SetBrokenContent(Out, std::string(2000, 'x'), "text/plain");
    });
    const QString Refused = QStringLiteral("http://127.0.0.1:%1/").arg(THttpTestServer::ClosedPort());
    // The status is what the server said, not how the load went: the broken reply keeps its 200
    // and still fails, while the refused connection never got a status and reports 0.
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
        // The server did send an error page here, so an empty body shows that the loader held it
        // back. The error text has to name the status, for instance 404.
        if (Case.Status >= 400) {
            EXPECT_TRUE(Result.Body.isEmpty());
            EXPECT_TRUE(Loader.Downloader->ErrorText.contains(QString::number(Case.Status)));
        }
    }
}

TEST(URLLoader, TheDeadlineIsKeptOnTheWaitClock)
{
    // The server holds its answer until the test has moved the wait clock
    // to the case's moment, then answers; the request stands or falls by
    // the clock alone.
    using std::chrono::milliseconds;
    // The deadline itself is already too late: with 4 seconds, 3999 ms is one short and the answer
    // is taken, while exactly 4000 ms aborts.
    const struct {
        const char *Name;
        int Timeout;
        milliseconds Moved;
        quint32 Code;
    } Cases[] = {
        {"an answer just before the deadline is taken", 4, milliseconds(3999), StopCode::OK},
        {"at the deadline the request is aborted", 4, milliseconds(4000), StopCode::Aborted},
        {"long past it, the same", 4, milliseconds(3600000), StopCode::Aborted},
        {"one second", 1, milliseconds(1000), StopCode::Aborted},
    };
    for (const auto &Case : Cases) {
        SCOPED_TRACE(Case.Name);
        std::atomic<bool> Replied{false};
        // The handler refers to the server that is being constructed by this very statement. That
        // works because it runs only when a request arrives, after the construction.
        THttpTestServer Server([&](const Request &, Response &Out) {
            Server.Stall();
            Replied = true;
            Reply(Out, "in time");
        });
        TManualWaitClock Clock;
        TURL_Loader Loader;
        // Timers keep firing during the wait; the test's own ticker moves
        // the clock once the server holds the request and a few ticks have
        // gone by, and lets the server answer on the tick after.
        int Ticks = 0;
        // Stays -1 until the clock has been moved, and then holds the number of the tick that
        // moved it.
        int MovedAt = -1;
        QTimer Ticker;
        // The clock moves on the first tick, from the third on, that finds the request at the
        // server; the answer is let go on a later tick. An expired deadline therefore has a turn
        // of the event loop in which to end the wait before any reply can come.
        QObject::connect(&Ticker, &QTimer::timeout, [&] {
            ++Ticks;
            if (MovedAt < 0 && Ticks >= 3 && !Server.Requests().empty()) {
                MovedAt = Ticks;
                Clock.Advance(Case.Moved);
            } else if (MovedAt >= 0 && Ticks > MovedAt) {
                Server.Release();
            }
        });
        Ticker.start(1);
        const TResult Result = Load(Loader, Server.Url(), Case.Timeout);
        // Read before the Release below, which lets a held handler go on and set the flag.
        const bool RepliedBeforeTheEnd = Replied;
        Server.Release();
        EXPECT_EQ(Result.Code, Case.Code) << Loader.Downloader->ErrorText.toStdString();
        // Shows that the ticker did move the clock, so the result belongs to the case's moment and
        // not to an answer that came early.
        EXPECT_GE(MovedAt, 3);
        EXPECT_EQ(Clock.PendingAlarms(), 0); // nothing left behind by the wait
        if (Case.Code == StopCode::OK) {
            EXPECT_EQ(Result.Body, "in time");
        } else {
            EXPECT_FALSE(RepliedBeforeTheEnd); // ended by the deadline, not by a late reply
            EXPECT_TRUE(Result.Body.isEmpty());
            EXPECT_EQ(Loader.Downloader->ErrorText,
                      QStringLiteral("The server did not answer within %1 seconds.").arg(Case.Timeout));
        }
    }
}

// A time-out of 0 is a real setting, not the default: the wait gives up at
// its first look at the clock, which the test never moves. A negative one
// is refused before any request leaves, and the loader stays as it was.
TEST(URLLoader, ZeroTimeoutAbortsAtOnceAndANegativeOneIsARangeError)
{
    std::atomic<bool> Replied{false};
    THttpTestServer Server([&](const Request &, Response &Out) {
        Replied = true;
        Reply(Out, "too late");
    });
    // Never advanced, so the time-out of 0 has to expire with no time passing on this clock.
    TManualWaitClock Frozen;
    TURL_Loader Loader;
    const TResult Result = Load(Loader, Server.Url(), 0);
    EXPECT_EQ(Result.Code, StopCode::Aborted);
    EXPECT_TRUE(Result.Body.isEmpty());
    EXPECT_EQ(Loader.Downloader->ErrorText, QStringLiteral("The server did not answer within 0 seconds."));
    EXPECT_EQ(Frozen.PendingAlarms(), 0);

    // A handler and a Synchronous flag of the test's own, so that a refused call which had already
    // begun to change the loader would show.
    bool OwnHandlerCalled = false;
    Loader.Synchronous = true;
    Loader.OnDownloadToStream = [&](quint32, QIODevice *, qint64) { OwnHandlerCalled = true; };
    // A server of its own: the aborted request above may still reach the
    // first one at any time (it went out on Qt's connection thread).
    THttpTestServer Untouched([](const Request &, Response &Out) { Reply(Out, "never asked"); });
    Loader.SetURL(Untouched.Url());
    for (const int Negative : {-1, -60}) {
        QBuffer Stream;
        Stream.open(QIODevice::ReadWrite);
        // The range check has to come before anything else in the call: afterwards the flag is
        // unchanged, the loader is idle and the second server has seen no request.
        EXPECT_THROW(Loader.LoadAndWait(&Stream, Negative, false), std::out_of_range) << Negative;
        EXPECT_TRUE(Loader.Synchronous);
        EXPECT_FALSE(Loader.Busy());
    }
    EXPECT_TRUE(Untouched.Requests().empty());
    EXPECT_FALSE(OwnHandlerCalled);
    // And the loader still works afterwards.
    Loader.OnDownloadToStream = nullptr;
    // The same loader object is used on purpose, first aborted and then twice refused, and must
    // complete an ordinary load.
    EXPECT_EQ(Load(Loader, Server.Url()).Code, StopCode::OK);
    // Checked only at the end, because the request aborted at the start may or may not have
    // reached the handler.
    EXPECT_TRUE(Replied);
}

TEST(URLLoader, TheSteadyClockNeverEndsAWaitBeforeItsDeadline)
{
    // The process's own clock and timer: only a slower machine makes the
    // wait longer, never shorter.
    std::atomic<bool> Replied{false};
    THttpTestServer Server([&](const Request &, Response &) {
        Server.Stall();
        Replied = true;
    });
    // Started before the load, so Elapsed covers at least the whole wait. Only a lower bound is
    // checked, since a busy machine may take longer than the second.
    QElapsedTimer Clock;
    Clock.start();
    TURL_Loader Loader;
    const TResult Result = Load(Loader, Server.Url(), 1);
    const qint64 Elapsed = Clock.elapsed();
    EXPECT_EQ(Result.Code, StopCode::Aborted);
    EXPECT_GE(Elapsed, 1000);
    EXPECT_FALSE(Replied); // the server holds its answer for a minute
    EXPECT_TRUE(Loader.Downloader->ErrorText.contains(QStringLiteral("1 seconds")));
    Server.Release();
}

TEST(URLLoader, ApplicationQuitAbortsTheWait)
{
    // Stays false while the handler is held, so a true value before Release would mean that the
    // reply ended the wait.
    std::atomic<bool> Replied{false};
    THttpTestServer Server([&](const Request &, Response &) {
        Server.Stall();
        Replied = true;
    });
    // The quit comes once the server holds the request, so the request is
    // surely in flight whatever the machine's load.
    QTimer Quitter;
    QObject::connect(&Quitter, &QTimer::timeout, [&] {
        if (!Server.Requests().empty()) {
            // Stopped first, so that exit is called once and no later tick disturbs the exec at
            // the end of the test.
            Quitter.stop();
            QCoreApplication::exit(0);
        }
    });
    Quitter.start(5);
    TManualWaitClock Frozen; // no deadline can end it instead
    TURL_Loader Loader;
    // The wait runs events itself, which is how the timer above gets to fire. The quit must end it
    // as Aborted, the same code as a deadline, so the error text below tells the two apart.
    EXPECT_EQ(Load(Loader, Server.Url(), 30).Code, StopCode::Aborted);
    EXPECT_FALSE(Replied); // ended by the quit, not by a reply
    EXPECT_TRUE(Loader.Downloader->ErrorText.contains(QStringLiteral("program is ending")));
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
    // Held by a plain pointer because the timer below deletes it in the middle of its own
    // LoadAndWait call.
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
            // Null keeps a later tick from deleting the loader again, and shows after the wait
            // that the deletion took place.
            Loader = nullptr;
        }
    });
    TearDown.start(5);
    TManualWaitClock Frozen; // no deadline can end it instead
    QBuffer Stream;
    Stream.open(QIODevice::ReadWrite);
    // The object is gone when this call returns, so LoadAndWait has to produce its code without
    // reading its own members after the deletion. The stream belongs to the test and outlives the
    // loader.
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
        // With the cap of 1000 bytes set below, "/exact" fills it to the last byte and the other
        // paths send five times as much.
        std::string Big(In.path == "/exact" ? 1000 : 5000, 'b');
        if (In.path == "/stream")
            SetUnsizedContent(Out, std::move(Big), "text/plain"); // size known only by counting
        else
            Reply(Out, Big);
    });
    // The first path announces its length and the second does not, so the cap has to work on the
    // stated size and on the running count. A reply of exactly the cap is still accepted.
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
        // Holds for the failures too: whatever was stored before the load was stopped stays within
        // the cap.
        EXPECT_LE(Result.Body.size(), 1000);
        if (Case.Code == StopCode::TooLarge) {
            EXPECT_TRUE(Loader.Downloader->ErrorText.contains(QStringLiteral("1000")));
        }
    }
}

TEST(URLLoader, EveryRequestEndsInExactlyOneStopNotification)
{
    // Only "/stall" is held; the capture by reference is used when a request comes, after the
    // server has been constructed.
    THttpTestServer Server([&Server](const Request &In, Response &Out) {
        if (In.path == "/stall")
            Server.Stall();
        else
            Reply(Out, "body", In.path == "/missing" ? 404 : 200);
    });
    // One case for each way to end: success, an error status, no connection, an address that is
    // not one, and an abort by the caller.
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
        // Every code is kept rather than just the last, so that a doubled notification can be
        // seen.
        std::vector<quint32> Stops;
        QByteArray Data;
        Loader.OnDownloadStop = [&](quint32 Code) { Stops.push_back(Code); };
        Loader.OnDataRead = [&](const char *Bytes, qint64 Size) { Data.append(Bytes, Size); };
        Loader.SetURL(Case.Url);
        Loader.Download(false, nullptr);
        if (Case.AbortWhileRunning) {
            // Earlier cases left their requests on this server, so a non-empty list alone does not
            // show that this one has arrived; the target must match as well.
            SpinUntil([&] { return !Server.Requests().empty() && Server.Requests().back().Target == "/stall"; });
            ASSERT_TRUE(Loader.Busy());
            // While a request runs the loader ignores a new address; it must still report the old
            // one.
            Loader.SetURL(QStringLiteral("http://elsewhere/"));
            EXPECT_EQ(Loader.URL(), Case.Url); // not changed while running
            Loader.Abort();
            Server.Release();
        }
        SpinUntil([&] { return !Stops.empty(); });
        Loader.Abort(); // after the stop: no second notification
        // The condition is never true, so this runs events for 100 ms and gives a late second
        // notification the chance to appear.
        SpinUntil([] { return false; }, 100);
        ASSERT_EQ(Stops.size(), 1u);
        EXPECT_EQ(Stops[0], Case.Code);
        EXPECT_FALSE(Loader.Busy());
        // The 404 reply carries the same "body" text, which must not reach OnDataRead.
        EXPECT_EQ(Data, Case.Code == StopCode::OK ? QByteArray("body") : QByteArray());
    }
}

namespace {
// Writes down begin and end in order together with the modal flag, so that one list comparison
// shows whether the calls pair up.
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
    // The indicator is shared by the whole program. The one in place before is kept and put back
    // after the loads, because Indicator lives only as long as this test.
    TWaitIndicator *Previous = SetWaitIndicator(&Indicator);
    TURL_Loader Loader;
    Loader.Synchronous = true;
    int OwnHandlerCalls = 0;
    // LoadAndWait must not call this handler, and must leave it in place when it returns.
    Loader.OnDownloadToStream = [&](quint32, QIODevice *, qint64) { ++OwnHandlerCalls; };

    QBuffer Stream;
    Stream.open(QIODevice::ReadWrite);
    Loader.SetURL(Server.Url());
    EXPECT_EQ(Loader.LoadAndWait(&Stream, GenerousTimeout, true), StopCode::OK);
    Loader.SetURL(Server.Url(QStringLiteral("/missing")));
    // The second load fails, so that the end call and the restoring are checked on the error path
    // as well.
    EXPECT_NE(Loader.LoadAndWait(&Stream, GenerousTimeout, false), StopCode::OK);
    SetWaitIndicator(Previous);

    EXPECT_EQ(Indicator.Calls, QStringList({"begin modal", "end modal", "begin", "end"}));
    EXPECT_TRUE(Loader.Synchronous);
    EXPECT_EQ(OwnHandlerCalls, 0);
    ASSERT_TRUE(Loader.OnDownloadToStream);
    // Called by hand: the counter going from 0 to 1 shows that the handler is the test's own again
    // and not one left by the wait.
    Loader.OnDownloadToStream(0, nullptr, 0);
    EXPECT_EQ(OwnHandlerCalls, 1);
}

// Sends nothing: the downloader only builds its request, which is then turned into Qt's form and
// inspected.
TEST(URLLoader, SecureAddressesAlwaysGoToTheServer)
{
    // For a secure address the result is the Https flag alone, whether or not the download is
    // synchronous. Otherwise Synchronous decides between the Asynchronous flag and none. Capital
    // letters in the scheme make no difference.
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
        // Starts without flags, so those that BindInfoFlags returns come from the address and the
        // Synchronous setting.
        Downloader.SetBindFlags(0);
        Downloader.URL = QString::fromLatin1(Case.Url);
        Downloader.Synchronous = Case.Synchronous;
        EXPECT_EQ(Downloader.BindInfoFlags(), Case.Flags);
        const TNetRequest Request = Downloader.BuildRequest();
        const bool Secure = Case.Flags == BindFlag::Https;
        EXPECT_EQ(Request.AlwaysNetwork, Secure);
        // And as the request goes out on Qt's stack.
        const QNetworkRequest Out = QtRequestFor(Request);
        EXPECT_EQ(Out.rawHeader("Cache-Control"), Secure ? QByteArray("no-cache") : QByteArray());
        // The second argument is what Qt returns for an attribute that was not set, so a plain
        // request passes if it leaves the cache settings alone. A secure one must neither read
        // from the cache nor be saved in it.
        EXPECT_EQ(Out.attribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferNetwork).toInt(),
                  Secure ? QNetworkRequest::AlwaysNetwork : QNetworkRequest::PreferNetwork);
        EXPECT_EQ(Out.attribute(QNetworkRequest::CacheSaveControlAttribute, true).toBool(), !Secure);
    }
}

namespace {
// "/hop/N" redirects to "/hop/N-1" until "/hop/0", which answers; "/loop"
// redirects to itself; "/to?url" to the given address.
void Redirecting(const Request &In, Response &Out)
{
    // A search that may match only at position 0, in other words a test for the prefix.
    if (In.path.rfind("/hop/", 0) == 0) {
        // Skips the five characters of "/hop/": "/hop/2" leads to "/hop/1", then to "/hop/0",
        // which answers, so the number is the count of redirects.
        const int Left = std::stoi(In.path.substr(5));
        if (Left == 0)
            Reply(Out, "arrived");
        else
            Out.set_redirect("/hop/" + std::to_string(Left - 1), 302);
    } else if (In.path == "/loop") {
        Out.set_redirect("/loop", 302);
    } else if (In.path == "/to") {
        // The status is 302 unless the query names another.
        Out.set_redirect(In.get_param_value("url"), In.has_param("status") ? std::stoi(In.get_param_value("status")) : 302);
    } else {
        // Echoes method and body, so a test can read from the reply how the request arrived: "POST
        // a=1", or "GET " with nothing after the blank.
        Reply(Out, In.method + " " + In.body);
    }
}
} // namespace

TEST(URLLoader, RedirectsAreFollowedWithinTheirLimit)
{
    THttpTestServer Server(Redirecting);
    const QString Closed = QStringLiteral("http://127.0.0.1:%1/gone").arg(THttpTestServer::ClosedPort());
    // Ten redirects are allowed, so "/hop/10" arrives and "/hop/11" stops with ten followed. The
    // closed port counts one, as that redirect was followed before the connection failed; the file
    // address counts none, as it is refused beforehand.
    const struct {
        QString Path;
        quint32 Code;
        int Redirects;
        const char *Body;
        const char *Text;
    } Cases[] = {
        {QStringLiteral("/hop/10"), StopCode::OK, 10, "arrived", ""},
        {QStringLiteral("/hop/11"), StopCode::RedirectFailed, 10, "", "Too many redirects"},
        {QStringLiteral("/loop"), StopCode::RedirectFailed, 10, "", "Too many redirects"},
        {QStringLiteral("/to?url=") + QString::fromLatin1(QUrl::toPercentEncoding(Closed)), StopCode::CannotConnect, 1, "", "refused"},
        {QStringLiteral("/to?url=file%3A%2F%2F%2Fetc%2Fpasswd"), StopCode::RedirectFailed, 0, "", "may not go to"},
    };
    for (const auto &Case : Cases) {
        SCOPED_TRACE(Case.Path.toStdString());
        TURL_Loader Loader;
        // The server is shared by the cases, so the requests of this one are counted as a
        // difference.
        const size_t Before = Server.Requests().size();
        const TResult Result = Load(Loader, Server.Url(Case.Path));
        const QString Text = Loader.Downloader->ErrorText;
        EXPECT_EQ(Result.Code, Case.Code) << Text.toStdString();
        EXPECT_EQ(Result.Body, Case.Body);
        EXPECT_EQ(Loader.Downloader->Redirects, Case.Redirects);
        EXPECT_TRUE(Text.contains(QString::fromLatin1(Case.Text), Qt::CaseInsensitive)) << Text.toStdString();
        // The redirect that led there is not what went wrong.
        EXPECT_FALSE(Text.contains(QStringLiteral("302"))) << Text.toStdString();
        if (Case.Code == StopCode::RedirectFailed && Case.Redirects == 10) {
            EXPECT_EQ(Server.Requests().size() - Before, 11u); // the request and ten redirects
        }
    }
}

TEST(URLLoader, RedirectsNeverLeaveASecureAddressForAnInsecureOne)
{
    // Followed is the number of redirects already made: with 9 the tenth is still allowed, with 10
    // the next is refused. Going from http to https is fine, the other way is not, and schemes
    // other than these two are refused from either.
    const struct {
        const char *From;
        const char *To;
        int Followed;
        bool Allowed;
    } Cases[] = {
        {"https://course.example/a", "https://course.example/b", 0, true},
        {"https://course.example/a", "https://other.example/b", 9, true},
        {"http://course.example/a", "https://course.example/b", 0, true},
        {"https://course.example/a", "http://course.example/b", 0, false},
        {"HTTPS://course.example/a", "HTTP://course.example/b", 0, false},
        {"http://course.example/a", "ftp://course.example/b", 0, false},
        {"http://course.example/a", "file:///etc/passwd", 0, false},
        {"http://course.example/a", "http://course.example/b", 10, false},
    };
    for (const auto &Case : Cases) {
        SCOPED_TRACE(std::string(Case.From) + " -> " + Case.To);
        const QString Refusal = TURLDownloader::RedirectRefusal(QUrl(QString::fromLatin1(Case.From)),
                                                                QUrl(QString::fromLatin1(Case.To)), Case.Followed);
        // An empty text means that the redirect may go ahead; otherwise it is the reason for the
        // refusal.
        EXPECT_EQ(Refusal.isEmpty(), Case.Allowed) << Refusal.toStdString();
    }
}

TEST(URLLoader, RedirectsKeepOrDropTheBodyAsBrowsersDo)
{
    THttpTestServer Server(Redirecting);
    // After 301, 302 and 303 the POST turns into a GET without its body; 307 and 308 repeat method
    // and body. The blank after GET comes from the echo, which puts it before an empty body.
    const struct {
        int Status;
        const char *Arrives;
    } Cases[] = {
        {301, "GET "},
        {302, "GET "},
        {303, "GET "},
        {307, "POST a=1"},
        {308, "POST a=1"},
    };
    for (const auto &Case : Cases) {
        SCOPED_TRACE(Case.Status);
        TURL_Loader Loader;
        Loader.OnHTTPRequestData = [](QString &Method, QString &, QByteArray &Body) {
            Method = QStringLiteral("POST");
            Body = "a=1";
        };
        // "/end" has no rule of its own in Redirecting and so reaches the echo.
        const TResult Result = Load(Loader, Server.Url(QStringLiteral("/to?status=%1&url=%2").arg(Case.Status).arg(QStringLiteral("/end"))));
        EXPECT_EQ(Result.Code, StopCode::OK);
        EXPECT_EQ(Result.Body, Case.Arrives);
    }
}

TEST(URLLoader, CredentialHeadersStayWithTheirOrigin)
{
    // Both servers run on this machine and differ in their port, which is enough to make them
    // different origins.
    THttpTestServer Other([](const Request &, Response &Out) { Reply(Out, "elsewhere"); });
    THttpTestServer Server(Redirecting);
    // Encoded because the whole address travels as one value inside another address's query.
    const QString Away = QString::fromLatin1(QUrl::toPercentEncoding(Other.Url(QStringLiteral("/landing"))));
    const QString Back = QString::fromLatin1(QUrl::toPercentEncoding(Server.Url(QStringLiteral("/end"))));
    const char *const Credentials[] = {"Authorization", "Proxy-Authorization", "Cookie"};
    // The headers are dropped for another origin whatever the redirect status, and kept on the
    // same one, whether the target is written in full or as a bare path.
    const struct {
        QString Path;
        const THttpTestServer *Lands;
        bool Keeps;
    } Cases[] = {
        {QStringLiteral("/to?url=") + Away, &Other, false},
        {QStringLiteral("/to?status=307&url=") + Away, &Other, false},
        {QStringLiteral("/to?url=") + Back, &Server, true},
        {QStringLiteral("/to?url=%2Fend"), &Server, true},
    };
    for (const auto &Case : Cases) {
        SCOPED_TRACE(Case.Path.toStdString());
        TURL_Loader Loader;
        Loader.OnHTTPRequestData = [](QString &, QString &Headers, QByteArray &) {
            Headers = QStringLiteral("Authorization: Basic dXNlcjpwYXNz\r\nProxy-Authorization: Basic cHJveHk6cHc=\r\n"
                                     "Cookie: ticket=T-42\r\nX-Course: acct101\r\n");
        };
        EXPECT_EQ(Load(Loader, Server.Url(Case.Path)).Code, StopCode::OK);
        // The first request this server ever got, the one answered with a redirect: the headers
        // must have gone out to the address that was asked for.
        const TSeenRequest First = Server.Requests().front();
        EXPECT_EQ(First.Header("Authorization"), "Basic dXNlcjpwYXNz");
        const TSeenRequest Landed = Case.Lands->Requests().back();
        // An ordinary header crosses to the other origin, so it is only the credential headers
        // that are taken out.
        EXPECT_EQ(Landed.Header("X-Course"), "acct101");
        for (const char *Name : Credentials)
            EXPECT_EQ(Landed.HasHeader(Name), Case.Keeps) << Name;
    }
}

TEST(URLLoader, TheResponseIsReportedBeforeItsData)
{
    const std::string Body(300000, 'r');
    THttpTestServer Server([&](const Request &, Response &Out) {
        SetUnsizedContent(Out, Body, "text/plain");
        Out.set_header("X-Reply", "first");
    });
    TURL_Loader Loader;
    QStringList Events;
    qint64 Received = 0;
    Loader.OnHTTPResponse = [&](quint32 Code, const QString &Headers) {
        Events << QStringLiteral("response %1").arg(Code);
        EXPECT_TRUE(Headers.contains(QStringLiteral("X-Reply: first\r\n"))) << Headers.toStdString();
    };
    Loader.OnDataRead = [&](const char *, qint64 Size) {
        // Only the first piece is logged, so Events looks the same however many reads the body
        // takes.
        if (Received == 0)
            Events << QStringLiteral("data");
        Received += Size;
    };
    Loader.OnDownloadStop = [&](quint32 Code) { Events << QStringLiteral("stop %1").arg(Code); };
    Loader.SetURL(Server.Url());
    Loader.Download(false, nullptr);
    // Waits for the loader to become idle, not for an expected event, so a missing or misplaced
    // notification shows in the list below.
    SpinUntil([&] { return !Loader.Busy(); });
    EXPECT_EQ(Events, QStringList({"response 200", "data", "stop 0"}));
    EXPECT_EQ(Received, qint64(Body.size()));

    // The same for a blocking download: nothing is in the stream yet.
    QBuffer Stream;
    Stream.open(QIODevice::ReadWrite);
    // The start value of -1 keeps a callback that never came apart from one that found an empty
    // stream.
    qint64 SizeWhenReported = -1;
    Loader.OnHTTPResponse = [&](quint32, const QString &) { SizeWhenReported = Stream.size(); };
    EXPECT_EQ(Loader.LoadAndWait(&Stream, GenerousTimeout, false), StopCode::OK);
    EXPECT_EQ(SizeWhenReported, 0);
    EXPECT_EQ(Stream.size(), qint64(Body.size()));
}

namespace {
// A server that wants user "student", password "s3cret" for realm "course".
void Protected(const Request &In, Response &Out)
{
    // The whole header is compared, so a request without it or with other credentials is asked
    // again with 401.
    if (In.get_header_value("Authorization") == "Basic c3R1ZGVudDpzM2NyZXQ=") {
        Reply(Out, "welcome");
    } else {
        Out.set_header("WWW-Authenticate", "Basic realm=\"course\"");
        Reply(Out, "who are you?", 401);
    }
}

// Plays the user: declines, gives a wrong password or gives the right one, as the two flags say,
// and keeps a line for each question.
class TScriptedCredentials : public TCredentialsProvider
{
public:
    bool GetCredentials(const QUrl &Url, const QString &Realm, int Attempt, QString &User, QString &Password) override
    {
        // Written before the decision, so a declined question counts as asked. The first one in
        // the test below reads "/grades course 1".
        Asks << QStringLiteral("%1 %2 %3").arg(Url.path(), Realm).arg(Attempt);
        if (!Answer)
            return false;
        User = QStringLiteral("student");
        // A wrong password differs each time, as a user's new tries would.
        Password = Wrong ? QStringLiteral("guess%1").arg(Attempt) : QStringLiteral("s3cret");
        return true;
    }
    bool Answer = true;
    bool Wrong = false;
    QStringList Asks;
};
} // namespace

TEST(URLLoader, AServerAsksForCredentialsThroughTheHostsProvider)
{
    // Without a provider nobody is asked, and a refusal ends the matter after one question. Wrong
    // answers are asked again up to MaxCredentialAttempts, and a right one is not asked for twice.
    const struct {
        bool Installed;
        bool Answer;
        bool Wrong;
        quint32 Code;
        int Asks;
    } Cases[] = {
        {false, false, false, StopCode::DownloadFailure, 0},
        {true, false, false, StopCode::DownloadFailure, 1},
        {true, true, true, StopCode::DownloadFailure, MaxCredentialAttempts},
        {true, true, false, StopCode::OK, 1},
    };
    for (const auto &Case : Cases) {
        SCOPED_TRACE(testing::Message() << Case.Installed << Case.Answer << Case.Wrong);
        // A server of its own each time: the session remembers credentials
        // that worked for a server.
        THttpTestServer Server(Protected);
        TScriptedCredentials Provider;
        Provider.Answer = Case.Answer;
        Provider.Wrong = Case.Wrong;
        TCredentialsProvider *Previous = SetCredentialsProvider(Case.Installed ? &Provider : nullptr);
        TURL_Loader Loader;
        std::vector<quint32> Responses;
        Loader.OnHTTPResponse = [&](quint32 Code, const QString &) { Responses.push_back(Code); };
        const TResult Result = Load(Loader, Server.Url(QStringLiteral("/grades")));
        // Put back before the checks, so that no way out of this round leaves the program pointing
        // at a provider that is gone.
        SetCredentialsProvider(Previous);
        EXPECT_EQ(Result.Code, Case.Code);
        // Only the answer that ends the exchange is reported.
        EXPECT_EQ(Responses, std::vector<quint32>{Case.Code == StopCode::OK ? 200u : 401u});
        EXPECT_EQ(Provider.Asks.size(), Case.Asks);
        if (!Provider.Asks.isEmpty()) {
            EXPECT_EQ(Provider.Asks.front(), QStringLiteral("/grades course 1"));
        }
        if (Case.Code == StopCode::OK) {
            EXPECT_EQ(Result.Body, "welcome");
        } else {
            EXPECT_EQ(Loader.Downloader->ResponseCode, 401);
            EXPECT_TRUE(Loader.Downloader->ErrorText.contains(QStringLiteral("401")));
            EXPECT_TRUE(Result.Body.isEmpty());
        }
    }
}

TEST(URLLoader, AMemoryBufferNeverGrowsPastWhatTheReplyNeeds)
{
    // Left to itself a buffer doubles, up to twice the bytes it holds.
    constexpr qint64 Size = 3 * 1024 * 1024 + 5;
    THttpTestServer Server([](const Request &In, Response &Out) {
        std::string Body(size_t(Size), 'm');
        if (In.path == "/unsized")
            SetUnsizedContent(Out, std::move(Body), "application/octet-stream");
        else
            Out.set_content(std::move(Body), "application/octet-stream");
    });
    for (const char *Path : {"/sized", "/unsized"}) {
        for (bool OwnBuffer : {false, true}) {
            SCOPED_TRACE(testing::Message() << Path << (OwnBuffer ? " own buffer" : " caller's buffer"));
            TURL_Loader Loader;
            // The cap equals the size of the reply, so the load must succeed with nothing to
            // spare.
            Loader.MaxReplyBytes = Size;
            Loader.SetURL(Server.Url(QString::fromLatin1(Path)));
            QBuffer Callers;
            Callers.open(QIODevice::ReadWrite);
            qint64 Stored = -1;
            qint64 Capacity = -1;
            bool Done = false;
            // Measured inside the callback because a buffer made by the loader is known to the
            // test only through this argument.
            Loader.OnDownloadToStream = [&](quint32 Code, QIODevice *Stream, qint64) {
                EXPECT_EQ(Code, StopCode::OK);
                auto *Buffer = qobject_cast<QBuffer *>(Stream);
                ASSERT_NE(Buffer, nullptr);
                Stored = Buffer->size();
                Capacity = Buffer->buffer().capacity();
                Done = true;
            };
            // A null stream makes the loader supply a buffer of its own.
            Loader.DownloadToStream(OwnBuffer ? nullptr : &Callers);
            SpinUntil([&] { return Done; });
            EXPECT_EQ(Stored, Size);
            // Together with the next check this demands a capacity of exactly Size. The -1 set at
            // the start would fail here.
            EXPECT_GE(Capacity, Size);
            EXPECT_LE(Capacity, Size);
        }
    }
}

namespace {
// A gzip stream of Size zero bytes: about a thousandth of that on the wire.
std::string GzipOfZeros(qint64 Size)
{
    z_stream Z{};
    // Window bits of 15 plus 16 make zlib write a gzip header and trailer in place of its own
    // format.
    EXPECT_EQ(deflateInit2(&Z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY), Z_OK);
    const std::vector<unsigned char> Zeros(1 << 20, 0);
    std::vector<unsigned char> Chunk(1 << 16);
    std::string Out;
    // The same block of 1 MiB is fed again and again: 16384 KiB take 16 rounds, 200 KiB a single
    // short one. The last round is the one that leaves Left at 0, and only there is deflate told
    // to finish.
    for (qint64 Left = Size;;) {
        const qint64 Take = std::min<qint64>(Left, qint64(Zeros.size()));
        Left -= Take;
        Z.next_in = const_cast<unsigned char *>(Zeros.data());
        Z.avail_in = uInt(Take);
        // A completely filled output chunk means that more may be waiting, so deflate is called
        // again until it leaves some room.
        do {
            Z.next_out = Chunk.data();
            Z.avail_out = uInt(Chunk.size());
            deflate(&Z, Left > 0 ? Z_NO_FLUSH : Z_FINISH);
            Out.append(reinterpret_cast<const char *>(Chunk.data()), Chunk.size() - Z.avail_out);
        } while (Z.avail_out == 0);
        if (Left == 0)
            break;
    }
    deflateEnd(&Z);
    return Out;
}

// Collects what Qt prints for as long as it lives.
class TQtMessages
{
public:
    // The list outlives each object because it is static, so it is emptied here to keep out
    // messages from an earlier one.
    TQtMessages() : m_Previous(qInstallMessageHandler(&TQtMessages::Record)) { Seen().clear(); }
    ~TQtMessages() { qInstallMessageHandler(m_Previous); }
    // Static because Qt's message handler is a plain function without an object, so Record needs a
    // list it can reach on its own.
    static QStringList &Seen()
    {
        static QStringList Texts;
        return Texts;
    }

private:
    static void Record(QtMsgType, const QMessageLogContext &, const QString &Text) { Seen() << Text; }
    QtMessageHandler m_Previous;
};
} // namespace

TEST(URLLoader, ACompressedBombFailsAsSoonAsItPassesTheCap)
{
    constexpr qint64 KiB = 1024;
    // Inflated is the size after decompression, and the cap applies to that: 16384 KiB shrink to a
    // small reply on the wire but are far over 256 KiB once unpacked, while 200 KiB fit.
    const struct {
        const char *Name;
        qint64 Cap;
        qint64 Inflated;
        bool StillSending; // the server holds the connection open after the body
        bool Taken;
    } Cases[] = {
        // Qt's own inflation check stops a bomb past some megabytes; the
        // loader's count stops one past a smaller cap.
        {"a bomb, the server still sending", MaxFileReplyBytes, 16384 * KiB, true, false},
        {"a bomb past the cap, the server still sending", 256 * KiB, 16384 * KiB, true, false},
        {"a bomb past the cap, all of it sent", 256 * KiB, 16384 * KiB, false, false},
        {"a compressed reply within the cap", 256 * KiB, 200 * KiB, false, true},
    };
    for (const auto &Case : Cases) {
        SCOPED_TRACE(Case.Name);
        const std::string Body = GzipOfZeros(Case.Inflated);
        std::atomic<bool> ServerDone{false};
        THttpTestServer Server([&](const Request &, Response &Out) {
            Out.set_header("Content-Encoding", "gzip");
            if (!Case.StillSending) {
                Out.set_content(Body, "application/octet-stream");
                return;
            }
            // Sends the compressed bytes from the offset reached so far. When all are out it holds
            // the connection open, and returning false afterwards gives the reply up without a
            // proper end.
            Out.set_chunked_content_provider("application/octet-stream", [&](size_t Offset, httplib::DataSink &Sink) {
                if (Offset < Body.size())
                    return Sink.write(Body.data() + Offset, Body.size() - Offset);
                Server.Stall();
                // Reached only once the hold is over, so a false value after the load means that
                // the server had not let go yet.
                ServerDone = true;
                return false;
            });
        });
        TQtMessages Messages;
        // The clock stands still: the loader must end the request itself.
        // Only if it never does, the guard moves the clock past the
        // deadline, so that the test fails instead of hanging.
        TManualWaitClock Frozen;
        QTimer Guard;
        Guard.setSingleShot(true);
        // An hour is well past the 30 seconds given to the load, so the wait would then end with
        // the time-out text that is checked for below.
        QObject::connect(&Guard, &QTimer::timeout, [&] { Frozen.Advance(std::chrono::hours(1)); });
        Guard.start(120000);
        TURL_Loader Loader;
        Loader.MaxReplyBytes = Case.Cap;
        const TResult Result = Load(Loader, Server.Url(), 30);
        const QString Text = Loader.Downloader->ErrorText;
        // Ended by the loader while the server was still sending, not by
        // the server giving up.
        EXPECT_FALSE(ServerDone);
        Server.Release();
        if (Case.Taken) {
            EXPECT_EQ(Result.Code, StopCode::OK) << Text.toStdString();
            EXPECT_EQ(Result.Body.size(), Case.Inflated);
        } else {
            // Refused by Qt's inflation check or by the loader's count,
            // whichever sees it first; never by the deadline.
            EXPECT_THAT(Result.Code, testing::AnyOf(StopCode::TooLarge, StopCode::DownloadFailure)) << Text.toStdString();
            EXPECT_FALSE(Text.contains(QStringLiteral("did not answer"))) << Text.toStdString();
            EXPECT_LE(Result.Body.size(), Case.Cap);
        }
        EXPECT_FALSE(Loader.Busy());
        // Stopping a reply midway must not make Qt print warnings either; if it did, the failure
        // lists them.
        EXPECT_TRUE(TQtMessages::Seen().isEmpty()) << TQtMessages::Seen().join(QLatin1Char('\n')).toStdString();
    }
}

// The HTTP stack as a module of its own: the one the player loads from
// beside libledgerlyx.so on its first request (this program has the same
// code linked in, so here the module is loaded on purpose, from the build
// tree), and the error when it cannot be loaded.
namespace {

// Takes the reply's notifications the way the downloader does: bytes as
// they come, the end once.
class TRecordingListener : public INetReplyListener
{
public:
    // Filled in by the test from what Send returns, before it spins the event loop. The callbacks
    // read through it, so it has to be set by then.
    INetReply *Reply = nullptr;
    QByteArray Body;
    int Finished = 0;
    QStringList Realms;

    void NetMetaData() override {}
    void NetReadyRead() override { Body += Reply->ReadAll(); }
    void NetProgress(qint64, qint64) override {}
    void NetError() override {}
    void NetFinished() override
    {
        // Takes what is still unread, so Body is complete even if no NetReadyRead came for the
        // last bytes.
        Body += Reply->ReadAll();
        ++Finished;
    }
    // Always answers, with the same name and password, and keeps the realm so that the test can
    // tell how often it was asked.
    bool NetAuthenticate(const QUrl &, const QString &Realm, QString &User, QString &Password) override
    {
        Realms << Realm;
        User = QStringLiteral("ann");
        Password = QStringLiteral("secret");
        return true;
    }
};

} // namespace

TEST(NetTransport, TheModuleMakesRealRequestsWithItsOwnSession)
{
    QString Error;
    INetTransport *Module = LoadNetTransport(QStringLiteral(LEDGERLY_BUILD_DIR), &Error);
    ASSERT_NE(Module, nullptr) << Error.toStdString();
    EXPECT_TRUE(Error.isEmpty());
    // A module of its own, not the copy linked into this program.
    EXPECT_NE(Module, NetTransport());

    // "/private" asks for a user name and password once.
    THttpTestServer Server([](const Request &In, Response &Out) {
        // Only a request without the header is turned away, so the second try, with credentials,
        // gets the normal answer.
        if (In.path == "/private" && !In.has_header("Authorization")) {
            Out.status = 401;
            Out.set_header("WWW-Authenticate", "Basic realm=\"Ledger\"");
            return;
        }
        Out.status = 200;
        Out.set_content("answer to " + In.method, "text/plain");
    });
    const QUrl Post(Server.Url(QStringLiteral("/post")));
    // Put into the module's own session before the request; nothing else in this test adds a
    // cookie, so finding it at the server shows that the session was used.
    Module->SetCookie("student=ann", Post);

    TRecordingListener Listener;
    TNetRequest Sent;
    Sent.Url = Post;
    // Given in lower case; the server's echo "answer to POST" below shows that it is sent in
    // capitals.
    Sent.Verb = QStringLiteral("post");
    Sent.Body = "a=1";
    Sent.Headers = {{"X-Course", "demo"}};
    Listener.Reply = Module->Send(Sent, &Listener);
    ASSERT_NE(Listener.Reply, nullptr);
    // The module's notifications arrive through this program's event loop, so it has to run for
    // the reply to finish.
    SpinUntil([&] { return Listener.Finished > 0; });
    EXPECT_EQ(Listener.Finished, 1);
    EXPECT_EQ(Listener.Reply->Status(), 200);
    EXPECT_EQ(Listener.Reply->Error(), TNetError::None);
    EXPECT_EQ(Listener.Body, "answer to POST");
    // Comes after the last use of the reply; what the server saw is read from the server's own
    // list.
    Listener.Reply->Release();
    const TSeenRequest Seen = Server.Requests().back();
    EXPECT_EQ(Seen.Body, "a=1");
    // The test set no content type, so the transport added the one for form data itself.
    EXPECT_EQ(Seen.Header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(Seen.Header("X-Course"), "demo");
    EXPECT_NE(Seen.Header("Cookie").find("student=ann"), std::string::npos);

    // The server's question reaches the listener, and its answer the server.
    TRecordingListener Asked;
    TNetRequest Private;
    Private.Url = QUrl(Server.Url(QStringLiteral("/private")));
    Asked.Reply = Module->Send(Private, &Asked);
    ASSERT_NE(Asked.Reply, nullptr);
    SpinUntil([&] { return Asked.Finished > 0; });
    // A list with one entry: the realm was passed on as the server gave it, and the question came
    // once.
    EXPECT_EQ(Asked.Realms, QStringList{QStringLiteral("Ledger")});
    EXPECT_EQ(Asked.Reply->Status(), 200);
    // No verb was set on this request, and it goes out as GET.
    EXPECT_EQ(Asked.Body, "answer to GET");
    EXPECT_EQ(Server.Requests().back().Header("Authorization"), "Basic YW5uOnNlY3JldA==");
    Asked.Reply->Release();
}

TEST(NetTransport, AModuleThatCannotBeLoadedIsNamedInTheError)
{
    // The two cases fail at different points: with no file there is nothing to open, while in the
    // other a file is found but cannot be loaded as a library.
    const struct {
        const char *What;
        QByteArray Content; // of a file by the module's name; null for none
    } Cases[] = {
        {"missing", QByteArray()},
        {"not a library", QByteArrayLiteral("not a library")},
    };
    for (const auto &Case : Cases) {
        SCOPED_TRACE(Case.What);
        QTemporaryDir Folder;
        ASSERT_TRUE(Folder.isValid());
        // Null and empty are different for a QByteArray; null here means that no file is written
        // at all.
        if (!Case.Content.isNull()) {
            // The file object ends with this block, which writes out its content and closes it
            // before the load is tried.
            QFile File(Folder.filePath(NetModuleFileName()));
            ASSERT_TRUE(File.open(QIODevice::WriteOnly));
            File.write(Case.Content);
        }
        QString Error;
        EXPECT_EQ(LoadNetTransport(Folder.path(), &Error), nullptr);
        EXPECT_TRUE(Error.startsWith(QStringLiteral("Network requests cannot be made: "))) << Error.toStdString();
        // The message must hold the full path of the module, folder included, so that a reader
        // knows which file was looked for.
        EXPECT_TRUE(Error.contains(QDir(Folder.path()).filePath(NetModuleFileName()))) << Error.toStdString();
    }
}
