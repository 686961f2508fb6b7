// The HTTP stack as a module of its own: the one the player loads from
// beside libledgerlyx.so on its first request (this program has the same
// code linked in, so here the module is loaded on purpose, from the build
// tree), and the error when it cannot be loaded.
#include "platform/net/NetTransport.h"

#include "support/HttpTestServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using httplib::Request;
using httplib::Response;

// Takes the reply's notifications the way the downloader does: bytes as
// they come, the end once.
class TRecordingListener : public INetReplyListener
{
public:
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
        Body += Reply->ReadAll();
        ++Finished;
    }
    bool NetAuthenticate(const QUrl &, const QString &Realm, QString &User, QString &Password) override
    {
        Realms << Realm;
        User = QStringLiteral("ann");
        Password = QStringLiteral("secret");
        return true;
    }
};

// Runs the event loop until Done. The guard only keeps a broken test from
// hanging the run, so it is far beyond any wait on a loaded machine.
void SpinUntil(const std::function<bool()> &Done, int GuardMs = 120000)
{
    QElapsedTimer Clock;
    Clock.start();
    while (!Done() && Clock.elapsed() < GuardMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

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
        if (In.path == "/private" && !In.has_header("Authorization")) {
            Out.status = 401;
            Out.set_header("WWW-Authenticate", "Basic realm=\"Ledger\"");
            return;
        }
        Out.status = 200;
        Out.set_content("answer to " + In.method, "text/plain");
    });
    const QUrl Post(Server.Url(QStringLiteral("/post")));
    Module->SetCookie("student=ann", Post);

    TRecordingListener Listener;
    TNetRequest Sent;
    Sent.Url = Post;
    Sent.Verb = QStringLiteral("post");
    Sent.Body = "a=1";
    Sent.Headers = {{"X-Course", "demo"}};
    Listener.Reply = Module->Send(Sent, &Listener);
    ASSERT_NE(Listener.Reply, nullptr);
    SpinUntil([&] { return Listener.Finished > 0; });
    EXPECT_EQ(Listener.Finished, 1);
    EXPECT_EQ(Listener.Reply->Status(), 200);
    EXPECT_EQ(Listener.Reply->Error(), TNetError::None);
    EXPECT_EQ(Listener.Body, "answer to POST");
    Listener.Reply->Release();
    const TSeenRequest Seen = Server.Requests().back();
    EXPECT_EQ(Seen.Body, "a=1");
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
    EXPECT_EQ(Asked.Realms, QStringList{QStringLiteral("Ledger")});
    EXPECT_EQ(Asked.Reply->Status(), 200);
    EXPECT_EQ(Asked.Body, "answer to GET");
    EXPECT_EQ(Server.Requests().back().Header("Authorization"), "Basic YW5uOnNlY3JldA==");
    Asked.Reply->Release();
}

TEST(NetTransport, AModuleThatCannotBeLoadedIsNamedInTheError)
{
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
        if (!Case.Content.isNull()) {
            QFile File(Folder.filePath(NetModuleFileName()));
            ASSERT_TRUE(File.open(QIODevice::WriteOnly));
            File.write(Case.Content);
        }
        QString Error;
        EXPECT_EQ(LoadNetTransport(Folder.path(), &Error), nullptr);
        EXPECT_TRUE(Error.startsWith(QStringLiteral("Network requests cannot be made: "))) << Error.toStdString();
        EXPECT_TRUE(Error.contains(QDir(Folder.path()).filePath(NetModuleFileName()))) << Error.toStdString();
    }
}
