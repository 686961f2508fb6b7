// The host program's command line, run as a person runs it: --help, wrong
// command lines, the subject, and --seed, which must give the same draw at
// every run and a different one for another seed.

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

struct TRun
{
    int Status = -1;
    QString Out, Err;
};

TRun RunPlayer(const QStringList &Args)
{
    QProcess player;
    player.start(QStringLiteral(LEDGERLY_BUILD_DIR "/apps/ledgerly-player/ledgerly-player"), Args);
    // No time limit: a slow machine must not fail the test; CTest's own
    // timeout ends a player that hangs.
    if (!player.waitForFinished(-1))
        return {};
    return {player.exitStatus() == QProcess::NormalExit ? player.exitCode() : -1,
            QString::fromUtf8(player.readAllStandardOutput()),
            QString::fromUtf8(player.readAllStandardError())};
}

const QString Example = QStringLiteral(LEDGERLY_TEST_DATA "/../examples/depreciation.qvk");

QString Variables(const QString &Log) { return Log.mid(Log.indexOf(QStringLiteral("Variables:"))); }

} // namespace

TEST(PlayerCommandLine, HelpAndWrongCommandLines)
{
    const TRun help = RunPlayer({QStringLiteral("--help")});
    EXPECT_EQ(help.Status, 0);
    EXPECT_TRUE(help.Out.startsWith(QStringLiteral("usage: ledgerly-player"))) << help.Out.toStdString();
    EXPECT_TRUE(help.Out.contains(QStringLiteral("--seed"))) << help.Out.toStdString();
    EXPECT_TRUE(help.Err.isEmpty());

    // No argument at all gets the usage; a wrong one is named, with what
    // it should be, and a pointer to --help instead of the whole usage.
    const TRun none = RunPlayer({});
    EXPECT_EQ(none.Status, 2);
    EXPECT_TRUE(none.Out.isEmpty());
    EXPECT_TRUE(none.Err.startsWith(QStringLiteral("usage: "))) << none.Err.toStdString();
    EXPECT_TRUE(none.Err.contains(QStringLiteral("PAGE"))) << "the course page form";
    const struct
    {
        QStringList Args;
        const char *Says;
    } wrong[] = {
        {{QStringLiteral("--help"), Example}, "--help takes no other argument"},
        {{QStringLiteral("--subject"), QStringLiteral("physics"), Example}, "--subject \"physics\": the subject is accounting or finance"},
        {{QStringLiteral("--subject"), Example}, "the subject is accounting or finance"},
        {{QStringLiteral("--seed"), QStringLiteral("-1"), Example}, "--seed \"-1\": the seed is a whole number from 0 to 4294967295"},
        {{QStringLiteral("--seed"), QStringLiteral("4294967296"), Example}, "--seed \"4294967296\""},
        {{QStringLiteral("--seed"), QStringLiteral("x"), Example}, "--seed \"x\""},
        {{QStringLiteral("--seed"), QStringLiteral("1"), QStringLiteral("--seed"), QStringLiteral("2"), Example}, "--seed is given twice"},
        {{QStringLiteral("--log"), QStringLiteral("--size"), QStringLiteral("10x10"), Example}, "--size cannot be used with --log"},
        {{QStringLiteral("--size"), QStringLiteral("10by10"), Example}, "--size \"10by10\""},
        {{QStringLiteral("--frobnicate"), Example}, "unknown option \"--frobnicate\""},
        {{Example, Example}, "only one file is played at a time"},
        {{QStringLiteral("--seed"), QStringLiteral("3")}, "no problem file is given"},
        {{Example, QStringLiteral("--seed")}, "--seed needs a value"},
    };
    for (const auto &c : wrong) {
        SCOPED_TRACE(c.Args.join(' ').toStdString());
        const TRun run = RunPlayer(c.Args);
        EXPECT_EQ(run.Status, 2);
        EXPECT_TRUE(run.Out.isEmpty());
        EXPECT_TRUE(run.Err.startsWith(QStringLiteral("ledgerly-player: "))) << run.Err.toStdString();
        EXPECT_TRUE(run.Err.contains(QString::fromUtf8(c.Says))) << run.Err.toStdString();
        EXPECT_TRUE(run.Err.contains(QStringLiteral("--help"))) << run.Err.toStdString();
        EXPECT_FALSE(run.Err.contains(QStringLiteral("usage: "))) << run.Err.toStdString();
    }
}

TEST(PlayerCommandLine, ASeedGivesTheSameDrawAtEveryRun)
{
    const auto draw = [](const QString &Seed) {
        const TRun run = RunPlayer({QStringLiteral("--seed"), Seed, QStringLiteral("--log"), Example});
        EXPECT_EQ(run.Status, 0) << run.Err.toStdString();
        return Variables(run.Out);
    };
    const QString first = draw(QStringLiteral("42"));
    EXPECT_TRUE(first.contains(QStringLiteral("cost"))) << first.toStdString();
    EXPECT_EQ(draw(QStringLiteral("42")), first);
    // Another seed draws other values (cost alone ranges over thousands).
    EXPECT_NE(draw(QStringLiteral("43")), first);
    EXPECT_EQ(draw(QStringLiteral("4294967295")), draw(QStringLiteral("4294967295")));
}

TEST(PlayerCommandLine, AZipThatIsNotAPackageSaysSo)
{
    // A zip archive without a manifest: the package's own complaint, not
    // what its bytes gave when read as XML.
    const QString path = QStringLiteral(LEDGERLY_BUILD_DIR "/not-a-package.zip");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArrayLiteral("PK\x03\x04") + QByteArray(26, '\0'));
    file.close();
    const TRun run = RunPlayer({QStringLiteral("--log"), path});
    EXPECT_EQ(run.Status, 1);
    EXPECT_TRUE(run.Err.contains(QStringLiteral("is a zip archive but not a problem package"))) << run.Err.toStdString();
}

// A picture smaller than the panel can be is not silently another size:
// the player says which size it wrote.
TEST(PlayerCommandLine, ASizeBelowThePanelsSmallestIsSaid)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString png = dir.filePath(QStringLiteral("small.png"));
    const TRun run = RunPlayer({QStringLiteral("--render"), png, QStringLiteral("--size"), QStringLiteral("10x10"), Example});
    EXPECT_EQ(run.Status, 0) << run.Err.toStdString();
    const QImage image(png);
    ASSERT_FALSE(image.isNull());
    EXPECT_TRUE(run.Err.contains(QStringLiteral("cannot be made 10x10 pixels; the picture is %1x%2")
                                     .arg(image.width())
                                     .arg(image.height())))
        << run.Err.toStdString();
}

// A layout with fewer frames than its type places (a split-bottom layout of
// one frame) is printed and rendered with the frame it has.
TEST(PlayerCommandLine, ALayoutWithTooFewFramesPrintsAndRenders)
{
    const QString file = QStringLiteral(LEDGERLY_TEST_DATA "/../fuzz/corpus/problem/layout_too_few_frames.qvk");
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString pdf = dir.filePath(QStringLiteral("out.pdf")), png = dir.filePath(QStringLiteral("out.png"));
    const TRun print = RunPlayer({QStringLiteral("--print"), pdf, file});
    EXPECT_EQ(print.Status, 0) << print.Err.toStdString();
    QFile printed(pdf);
    ASSERT_TRUE(printed.open(QIODevice::ReadOnly));
    EXPECT_TRUE(printed.readAll().startsWith("%PDF"));
    const TRun render = RunPlayer({QStringLiteral("--render"), png, file});
    EXPECT_EQ(render.Status, 0) << render.Err.toStdString();
    EXPECT_FALSE(QImage(png).isNull());
}
