// The host program ended from outside (a kill, a closed terminal, Ctrl+C)
// while a homework item with the student's work is shown: the item is
// posted once, with that work, and the program exits with the signal's
// status; a second signal while that post waits ends it at once. A page
// being printed has nothing to post: a signal ends it at once.
#include "support/CourseServer.h"
#include "support/SavedWorkCourse.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <atomic>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <gtest/gtest.h>

#ifdef LEDGERLY_TEST_XCB
#include <xcb/xcb.h>
#endif

namespace {

#ifdef LEDGERLY_TEST_XCB
// Asks every window Pid shows on the X display to close, as a window
// manager's close button asks (WM_DELETE_WINDOW); the number asked.
int CloseWindowsOf(qint64 Pid)
{
    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return 0;
    }
    const auto atom = [c](const char *Name) {
        xcb_intern_atom_reply_t *r =
            xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::uint16_t(std::strlen(Name)), Name), nullptr);
        const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(r);
        return a;
    };
    const xcb_atom_t pidAtom = atom("_NET_WM_PID"), protocols = atom("WM_PROTOCOLS"), del = atom("WM_DELETE_WINDOW");
    int asked = 0;
    for (auto screens = xcb_setup_roots_iterator(xcb_get_setup(c)); screens.rem; xcb_screen_next(&screens)) {
        xcb_query_tree_reply_t *tree = xcb_query_tree_reply(c, xcb_query_tree(c, screens.data->root), nullptr);
        if (!tree)
            continue;
        const xcb_window_t *windows = xcb_query_tree_children(tree);
        for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
            xcb_get_window_attributes_reply_t *attributes =
                xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, windows[i]), nullptr);
            const bool shown = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
            std::free(attributes);
            xcb_get_property_reply_t *pid = xcb_get_property_reply(
                c, xcb_get_property(c, 0, windows[i], pidAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr);
            const bool ours = pid && xcb_get_property_value_length(pid) == 4
                              && *static_cast<const std::uint32_t *>(xcb_get_property_value(pid)) == std::uint32_t(Pid);
            std::free(pid);
            if (!shown || !ours)
                continue;
            xcb_client_message_event_t close = {};
            close.response_type = XCB_CLIENT_MESSAGE;
            close.format = 32;
            close.window = windows[i];
            close.type = protocols;
            close.data.data32[0] = del;
            close.data.data32[1] = XCB_CURRENT_TIME;
            xcb_send_event(c, 0, windows[i], XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&close));
            ++asked;
        }
        std::free(tree);
    }
    xcb_flush(c);
    xcb_disconnect(c);
    return asked;
}
#endif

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
    // work saved from before: the item is part way); in a window of the X
    // display the test runs on, when there is one.
    void StartOnHomework(const QStringList &Params = {}, bool OnDisplay = false)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), OnDisplay ? QStringLiteral("xcb") : QStringLiteral("offscreen"));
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

    // Waits until the server has had Count posts, or the player has ended;
    // true for the posts.
    bool WaitForPost(int Count = 1)
    {
        // The server's thread counts; the player's end is looked at between
        // short waits for it.
        while (m_Posts < Count)
            if (Player.state() == QProcess::NotRunning || Player.waitForFinished(100))
                return m_Posts >= Count;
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

// The window closed, the close's post failing, then a signal while its
// retry dialog is open (or the failed try still waits for its reply): the
// dialog goes as Try Later, and the post of the item the student closed on
// has the one try a signal makes, without any dialog. Runs on an X display
// (the close is the window manager's request to the window); elsewhere it
// is skipped.
TEST_F(ProgramEnd, ASignalOverTheClosesRetryDialogMakesItsOneTry)
{
#ifndef LEDGERLY_TEST_XCB
    GTEST_SKIP() << "built without the X client library";
#else
    if (qEnvironmentVariable("QT_QPA_PLATFORM") != QLatin1String("xcb") || qEnvironmentVariableIsEmpty("DISPLAY"))
        GTEST_SKIP() << "runs on an X display only";
    const struct
    {
        const char *Name;
        int Signal;
        // The signal's try is held, and a second signal ends the program.
        bool SecondSignal;
    } cases[] = {
        {"SIGTERM", SIGTERM, false},
        {"SIGHUP", SIGHUP, false},
        {"a second SIGTERM during the signal's try", SIGTERM, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        NewServer();
        Server->Fail("/submit", TCourseServer::TFault::ServerError);
        if (c.SecondSignal)
            Server->Fail("/submit", TCourseServer::TFault::Stall);
        StartOnHomework({}, true);
        ASSERT_GE(CloseWindowsOf(Player.processId()), 1);
        ASSERT_TRUE(WaitForPost()) << "the close posted nothing";
        ::kill(pid_t(Player.processId()), c.Signal);
        if (c.SecondSignal) {
            ASSERT_TRUE(WaitForPost(2)) << "the signal made no try";
            ::kill(pid_t(Player.processId()), c.Signal);
        }
        // A bound only against a program that waits for a person (the
        // retry dialog), far above what the one try takes on any machine.
        ASSERT_TRUE(Player.waitForFinished(120000)) << "the program did not end";
        const QString err = QString::fromUtf8(Player.readAllStandardError());
        if (c.SecondSignal) {
            EXPECT_EQ(Player.exitStatus(), QProcess::CrashExit) << err.toStdString();
        } else {
            EXPECT_EQ(Player.exitStatus(), QProcess::NormalExit) << err.toStdString();
            EXPECT_EQ(Player.exitCode(), 128 + c.Signal) << err.toStdString();
        }
        // The close's failed post, then the signal's try: item 1 both times,
        // with its work, and nothing else.
        const auto posts = Server->Requests("/submit");
        ASSERT_EQ(posts.size(), 2u);
        for (const auto &post : posts) {
            EXPECT_EQ(post.Param("item"), "1");
            EXPECT_NE(post.Param("data").find(SavedWorkCourse::ItemMarks.at(1)), std::string::npos)
                << post.Param("data");
        }
        EXPECT_TRUE(SavedWorkCourse::RequestsForAnotherItem(*Server).empty());
    }
#endif
}

// A page printed to a file has no student whose work a signal must post:
// the signal ends it at once, a download it waits for included (one held
// for good here; the program that waited for it would end only at the
// download's time-out, a minute on).
TEST_F(ProgramEnd, APrintedPageEndsAtOnceOnASignal)
{
    Server->Fail("/item", TCourseServer::TFault::Stall);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    Player.setProcessEnvironment(env);
    Player.start(QStringLiteral(LEDGERLY_BUILD_DIR "/apps/ledgerly-player/ledgerly-player"),
                 {QStringLiteral("--print"), Root.filePath(QStringLiteral("out.pdf")),
                  Server->Url(QStringLiteral("/homework.html"))});
    ASSERT_TRUE(Player.waitForStarted(-1));
    while (Server->Stalled() == 0) {
        ASSERT_EQ(Player.state(), QProcess::Running) << Player.readAllStandardError().toStdString();
        Player.waitForFinished(100);
    }
    ::kill(pid_t(Player.processId()), SIGTERM);
    // Far below the download's time-out, far above a signal's end.
    ASSERT_TRUE(Player.waitForFinished(30000)) << "the program went on waiting for the download";
    EXPECT_EQ(Player.exitStatus(), QProcess::CrashExit);
    EXPECT_FALSE(QFile::exists(Root.filePath(QStringLiteral("out.pdf"))));
}
