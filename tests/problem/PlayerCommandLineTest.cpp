// The host program's command line, run as a person runs it: --help, wrong
// command lines, the subject, and --seed, which must give the same draw at
// every run and a different one for another seed.

#include <QFile>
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
    return {player.exitCode(), QString::fromUtf8(player.readAllStandardOutput()),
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

    const QList<QStringList> wrong = {
        {},
        {QStringLiteral("--help"), Example},
        {QStringLiteral("--subject"), QStringLiteral("physics"), Example},
        {QStringLiteral("--subject"), Example},
        {QStringLiteral("--seed"), QStringLiteral("-1"), Example},
        {QStringLiteral("--seed"), QStringLiteral("4294967296"), Example},
        {QStringLiteral("--seed"), QStringLiteral("x"), Example},
        {QStringLiteral("--seed"), QStringLiteral("1"), QStringLiteral("--seed"), QStringLiteral("2"), Example},
        {QStringLiteral("--log"), QStringLiteral("--size"), QStringLiteral("10x10"), Example},
        {QStringLiteral("--frobnicate"), Example},
        {Example, Example},
    };
    for (const QStringList &args : wrong) {
        SCOPED_TRACE(args.join(' ').toStdString());
        const TRun run = RunPlayer(args);
        EXPECT_EQ(run.Status, 2);
        EXPECT_TRUE(run.Out.isEmpty());
        EXPECT_TRUE(run.Err.startsWith(QStringLiteral("usage: "))) << run.Err.toStdString();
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
