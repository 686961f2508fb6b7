// The host program ended from outside (a kill, a closed terminal, Ctrl+C)
// while a homework item with the student's work is shown: the item is
// posted once, with that work, and the program exits with the signal's
// status; a second signal while that post waits ends it at once.
#include "support/CourseServer.h"
#include "support/SavedWorkCourse.h"

#include <QProcess>
#include <QTemporaryDir>

#include <atomic>
#include <csignal>

#include <gtest/gtest.h>

namespace {

class ProgramEnd : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Root.isValid());
        SavedWorkCourse::Write(Root.path());
        NewServer();
    }

    void NewServer()
    {
        Server = std::make_unique<TCourseServer>(Root.path());
        m_Posts = 0;
        Server->OnRequest = [this](const TCourseServer::TRequest &Request) {
            if (Request.Path.size() >= 7 && Request.Path.compare(Request.Path.size() - 7, 7, "/submit") == 0)
                ++m_Posts;
        };
    }

    void TearDown() override
    {
        if (Player.state() != QProcess::NotRunning) {
            Player.kill();
            Player.waitForFinished(-1);
        }
        Server.reset();
    }

    // The player on the homework's page, its first item shown (it has
    // work saved from before: the item is part way).
    void StartOnHomework(const QStringList &Params = {})
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        Player.setProcessEnvironment(env);
        Player.start(QStringLiteral(LEDGERLY_BUILD_DIR "/apps/ledgerly-player/ledgerly-player"),
                     QStringList{Server->Url(QStringLiteral("/homework.html"))} + Params);
        ASSERT_TRUE(Player.waitForStarted(-1));
        // The control says when the item is shown; no deadline of our own.
        QByteArray out;
        while (!out.contains("OnProblemLoaded\n")) {
            ASSERT_TRUE(Player.waitForReadyRead(-1)) << Player.readAllStandardError().toStdString();
            out += Player.readAllStandardOutput();
        }
    }

    // Waits until the server has a post, or the player has ended; true for
    // a post.
    bool WaitForPost()
    {
        // The server's thread counts; the player's end is looked at between
        // short waits for it.
        while (m_Posts == 0)
            if (Player.state() == QProcess::NotRunning || Player.waitForFinished(100))
                return m_Posts > 0;
        return true;
    }

    QTemporaryDir Root;
    std::unique_ptr<TCourseServer> Server;
    QProcess Player;

private:
    std::atomic<int> m_Posts = 0;
};

} // namespace

TEST_F(ProgramEnd, ASignalPostsTheItemShownOnceThenEnds)
{
    const QStringList showReply = {QStringLiteral("--param"), QStringLiteral("ShowSubmitResult=true")};
    const struct
    {
        const char *Name;
        int Signal;
        QStringList Params;
        bool PostFails;
    } cases[] = {
        {"SIGTERM", SIGTERM, {}, false},
        {"SIGHUP", SIGHUP, {}, false},
        {"SIGINT", SIGINT, {}, false},
        // Nobody is there to read the server's reply, nor to be asked to
        // try again: one try, and no box waits for an answer.
        {"SIGTERM, the server's reply to be shown", SIGTERM, showReply, false},
        {"SIGTERM, the post fails", SIGTERM, {}, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        NewServer();
        if (c.PostFails)
            Server->Fail("/submit", TCourseServer::TFault::ServerError, -1);
        StartOnHomework(c.Params);
        ASSERT_TRUE(Server->Requests("/submit").empty());
        ::kill(pid_t(Player.processId()), c.Signal);
        // A bound only against a program that waits for a person (a box of
        // the server's reply, a retry dialog), far above what the one try
        // takes on any machine.
        ASSERT_TRUE(Player.waitForFinished(120000)) << "the program did not end";
        const QString err = QString::fromUtf8(Player.readAllStandardError());
        EXPECT_EQ(Player.exitStatus(), QProcess::NormalExit) << err.toStdString();
        EXPECT_EQ(Player.exitCode(), 128 + c.Signal) << err.toStdString();

        // Once, as the unfinished item it is, with its work (item 1's saved
        // price).
        const auto posts = Server->Requests("/submit");
        ASSERT_EQ(posts.size(), 1u);
        EXPECT_EQ(posts[0].Param("item"), "1");
        EXPECT_EQ(posts[0].Param("result"), "2");
        EXPECT_NE(posts[0].Param("data").find(SavedWorkCourse::ItemMarks.at(1)), std::string::npos)
            << posts[0].Param("data");
        EXPECT_TRUE(SavedWorkCourse::RequestsForAnotherItem(*Server).empty());
    }
}

TEST_F(ProgramEnd, ASecondSignalDuringThePostEndsAtOnce)
{
    // The server holds the post for longer than the program waits for it
    // (the download time-out): only the second signal can end the program
    // while it is held.
    Server->Fail("/submit", TCourseServer::TFault::Stall);
    StartOnHomework();
    ::kill(pid_t(Player.processId()), SIGTERM);
    ASSERT_TRUE(WaitForPost()) << "the program ended without posting the item";
    ::kill(pid_t(Player.processId()), SIGTERM);
    // Ended by the signal itself (a program that went on waiting would end
    // normally at the post's time-out, a minute on).
    ASSERT_TRUE(Player.waitForFinished(-1));
    EXPECT_EQ(Player.exitStatus(), QProcess::CrashExit);
    EXPECT_EQ(Server->Stalled(), 1u);
    EXPECT_EQ(Server->Requests("/submit").size(), 1u);
}
