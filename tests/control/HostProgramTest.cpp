// The host program as the control's container, run on the example course
// against the course server on loopback: it makes the control by class id
// from the page's parameters, prints the control's events, and prints the
// homework through PrintFull to a PDF file that is read back.
#include "support/CourseServer.h"
#include "support/PdfText.h"
#include "support/SavedWorkCourse.h"

#include <QProcess>

#include <algorithm>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <poppler/qt6/poppler-qt6.h>

namespace {

struct TRun
{
    int Status = -1;
    QString Out, Err;
};

TRun RunPlayer(const QStringList &Args, const QList<QPair<QString, QString>> &Env = {})
{
    QProcess player;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    for (const auto &[name, value] : Env)
        env.insert(name, value);
    player.setProcessEnvironment(env);
    player.start(QStringLiteral(LEDGERLY_BUILD_DIR "/apps/ledgerly-player/ledgerly-player"), Args);
    // No deadline of our own: a hang is the test runner's to end.
    player.waitForFinished(-1);
    return {player.exitStatus() == QProcess::NormalExit ? player.exitCode() : -1,
            QString::fromUtf8(player.readAllStandardOutput()), QString::fromUtf8(player.readAllStandardError())};
}

} // namespace

TEST(HostProgram, PrintsAHomeworkPageThroughTheControl)
{
    TCourseServer server(QStringLiteral(LEDGERLY_TEST_DATA "/../examples"));
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    const QString pdf = out.filePath(QStringLiteral("homework.pdf"));
    const TRun run = RunPlayer({QStringLiteral("--print"), pdf, server.Url(QStringLiteral("/course/homework.html"))});
    ASSERT_EQ(run.Status, 0) << run.Err.toStdString();

    // The control was made from the page and told its host what it showed.
    const QStringList events = run.Out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    EXPECT_TRUE(events.contains(QStringLiteral("OnProblemLoaded"))) << run.Out.toStdString();
    for (const QString &line : events)
        EXPECT_TRUE(line.startsWith(QLatin1String("On"))) << "only events on standard output: " << line.toStdString();
    // It fetched the list with the page's parameters.
    ASSERT_FALSE(server.Requests("/homework.xml").empty());
    EXPECT_EQ(server.Requests("/homework.xml").front().Param("course"), "demo");
    EXPECT_NE(server.Requests("/homework.xml").front().Cookie.find("student=demo"), std::string::npos);

    auto doc = Poppler::Document::load(pdf);
    ASSERT_TRUE(doc);
    ASSERT_GE(doc->numPages(), 2);
    const QString text = PdfText(pdf);
    // Every item of the homework, labelled in order, and again on the
    // answer sheet that follows (numbered on its own when it takes pages).
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString &label : {QStringLiteral("1."), QStringLiteral("2."), QStringLiteral("3."), QStringLiteral("4.")}) {
        const auto labelled = [&label](const QString &Line) { return Line.trimmed().startsWith(label); };
        EXPECT_GE(std::count_if(lines.begin(), lines.end(), labelled), 2) << label.toStdString() << "\n"
                                                                          << text.toStdString();
    }
    const int answers = int(text.count(QStringLiteral("Answers - Page ")));
    if (answers >= 2) {
        EXPECT_TRUE(text.contains(QStringLiteral("Answers - Page 1 of %1").arg(answers)));
    }
}

TEST(HostProgram, ParametersNotForTheControlAreReported)
{
    TCourseServer server(QStringLiteral(LEDGERLY_TEST_DATA "/../examples"));
    QTemporaryDir out;
    const QString pdf = out.filePath(QStringLiteral("test.pdf"));
    const TRun run = RunPlayer({QStringLiteral("--print"), pdf, server.Url(QStringLiteral("/course/test.html")),
                                QStringLiteral("--param"), QStringLiteral("NoSuchThing=1"), QStringLiteral("--param"),
                                QStringLiteral("Version=1.0")});
    EXPECT_EQ(run.Status, 0) << run.Err.toStdString();
    EXPECT_TRUE(run.Err.contains(QStringLiteral("parameter not used: NoSuchThing")));
    EXPECT_TRUE(run.Err.contains(QStringLiteral("parameter not used: Version")));
    EXPECT_TRUE(run.Out.contains(QStringLiteral("OnProblemLoaded")));
}

// The network stack is a module of its own, loaded from beside the control's
// library when the first request is made (a --render of a problem file
// loads none of it, see player_render_loads_only_what_it_needs): a course
// page fetched through the host program loads it, and it does the work.
TEST(HostProgram, LoadsTheNetworkModuleForItsFirstRequest)
{
    TCourseServer server(QStringLiteral(LEDGERLY_TEST_DATA "/../examples"));
    QTemporaryDir out;
    const QString pdf = out.filePath(QStringLiteral("homework.pdf"));
    const TRun run = RunPlayer({QStringLiteral("--print"), pdf, server.Url(QStringLiteral("/course/homework.html"))},
                               {{QStringLiteral("LD_DEBUG"), QStringLiteral("files")}});
    ASSERT_EQ(run.Status, 0) << run.Err.toStdString();
    EXPECT_TRUE(run.Out.contains(QStringLiteral("OnProblemLoaded")));
    EXPECT_FALSE(server.Requests("/homework.xml").empty());
    EXPECT_TRUE(run.Err.contains(QStringLiteral("file=" LEDGERLY_BUILD_DIR "/libledgerlyx-net.so ")));
    EXPECT_TRUE(run.Err.contains(QStringLiteral("libQt6Network.so")));
}

// Printing an assignment loads the items the student never opened: each is
// asked for its own saved answers, reported (in homework) under its own
// number and printed with its own saved values. The student is on item 1,
// whose saved answers must reach no other item; the player closing at the
// end reports item 1 itself.
TEST(HostProgram, APrintedAssignmentAsksForAndReportsEachItemAsItself)
{
    struct TCase
    {
        const char *Page;
        std::vector<std::string> Asked, Posted;
    };
    const TCase cases[] = {
        // Items 2 and 4 are reported as opened; item 3 has saved work.
        {"/homework.html", {"1", "2", "3", "4"}, {"2", "4", "1"}},
        // A test reports only the item left, when the player closes.
        {"/test.html", {"1", "2", "3"}, {"1"}},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Page);
        QTemporaryDir root;
        ASSERT_TRUE(root.isValid());
        SavedWorkCourse::Write(root.path());
        TCourseServer server(root.path());
        const QString pdf = root.filePath(QStringLiteral("out.pdf"));
        const TRun run = RunPlayer({QStringLiteral("--print"), pdf, server.Url(QString::fromLatin1(c.Page))});
        ASSERT_EQ(run.Status, 0) << run.Err.toStdString();
        EXPECT_EQ(SavedWorkCourse::ItemsAsked(server, "/results"), c.Asked);
        EXPECT_EQ(SavedWorkCourse::ItemsAsked(server, "/submit"), c.Posted);
        EXPECT_EQ(SavedWorkCourse::RequestsForAnotherItem(server), std::vector<std::string>{});
        const QString text = PdfText(pdf).remove(QLatin1Char(','));
        EXPECT_TRUE(text.contains(SavedWorkCourse::Item3FixedCosts)) << text.toStdString();
        EXPECT_TRUE(text.contains(SavedWorkCourse::Item1FixedCosts)) << text.toStdString();
    }
}

// A page with nothing to print says only why, with status 1; a printout
// the file does not take is a write failure.
TEST(HostProgram, APrintWithNothingToPrintSaysOnlyWhy)
{
    TCourseServer server(QStringLiteral(LEDGERLY_TEST_DATA "/../examples"));
    QTemporaryDir out;
    const TRun nothing = RunPlayer({QStringLiteral("--print"), out.filePath(QStringLiteral("list.pdf")),
                                    server.Url(QStringLiteral("/course/exercises.html"))});
    EXPECT_EQ(nothing.Status, 1);
    EXPECT_TRUE(nothing.Err.contains(QStringLiteral("This assignment does not have any items to print.\n")));
    EXPECT_FALSE(nothing.Err.contains(QStringLiteral("ledgerly-player:"))) << nothing.Err.toStdString();
    EXPECT_FALSE(QFile::exists(out.filePath(QStringLiteral("list.pdf"))));

    const QString unwritable = QStringLiteral("/no/such/folder/homework.pdf");
    const TRun failed =
        RunPlayer({QStringLiteral("--print"), unwritable, server.Url(QStringLiteral("/course/homework.html"))});
    EXPECT_EQ(failed.Status, 1);
    EXPECT_TRUE(failed.Err.contains(QStringLiteral("ledgerly-player: Cannot write the printout to ") + unwritable))
        << failed.Err.toStdString();
}
