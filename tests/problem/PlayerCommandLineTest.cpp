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

namespace {

// The box of the pixels of Image near Color (a few pixels of edge blend
// are left out).
QRect ColorBox(const QImage &Image, const QColor &Color)
{
    QRect box;
    for (int y = 0; y < Image.height(); ++y)
        for (int x = 0; x < Image.width(); ++x) {
            const QColor c = Image.pixelColor(x, y);
            if (qAbs(c.red() - Color.red()) + qAbs(c.green() - Color.green()) + qAbs(c.blue() - Color.blue()) < 90)
                box |= QRect(x, y, 1, 1);
        }
    return box;
}

} // namespace

// Text styles a problem's author sets, in the picture --render writes: a
// style with a vertical shift stands above the text beside it, and the
// texts after tab stops at 150 (left), 350 (right) and 450 (centre) stand
// as their stops align them.
TEST(PlayerCommandLine, RenderedTextKeepsItsShiftsAndTabStops)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("styles.qvk"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(R"(<?xml version="1.0" encoding="UTF-8"?>
<qvk version="1.0" currency="euro">
  <styles>
    <font name="Blau" fontname="Arial" size="12" color="clBlue"/>
    <font name="Hoch" base="Superscript" color="clRed"/>
    <font name="Gruen" fontname="Arial" size="12" color="clLime"/>
    <font name="Rosa" fontname="Arial" size="12" color="clFuchsia"/>
    <para name="Stops"><tab position="150"/><tab position="350" align="right"/><tab position="450" align="center"/></para>
  </styles>
  <windows><window name="main"><step name="text"><rvxml><document>
    <text textstyle="Blau" parastyle="Stops">|</text><tab br="0"/><text br="0">Débit</text><tab br="0"/><text br="0" textstyle="Gruen">€1 250</text><tab br="0"/><text br="0" textstyle="Rosa">«Solde»</text>
    <text textstyle="Blau">Müller</text><text br="0" textstyle="Hoch">hoch</text>
  </document></rvxml></step></window></windows>
  <layout type="full"><frame window="main"/></layout>
  <controller><display step="text"/></controller>
</qvk>
)");
    f.close();
    const QString png = dir.filePath(QStringLiteral("styles.png"));
    const TRun run = RunPlayer({QStringLiteral("--render"), png, file});
    ASSERT_EQ(run.Status, 0) << run.Err.toStdString();
    const QImage image = QImage(png).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(image.isNull());
    const QRect blue = ColorBox(image, Qt::blue);
    const QRect red = ColorBox(image, Qt::red);
    const QRect green = ColorBox(image, QColor(0, 255, 0));
    const QRect pink = ColorBox(image, QColor(255, 0, 255));
    ASSERT_FALSE(blue.isEmpty() || red.isEmpty() || green.isEmpty() || pink.isEmpty());
    // "Müller" and "hoch" have no descender: their feet are the baseline.
    // The bar "|" of the line above is blue too, but only at the left.
    const int x0 = blue.left();
    const QRect name = ColorBox(image.copy(QRect(x0 + 6, 0, image.width() - x0 - 6, image.height())), Qt::blue)
                           .translated(x0 + 6, 0);
    ASSERT_FALSE(name.isEmpty());
    EXPECT_LT(red.bottom(), name.bottom() - name.height() / 5);
    EXPECT_NEAR(green.right() + 1 - x0, 350, 3);
    EXPECT_NEAR((pink.left() + pink.right() + 1) / 2 - x0, 450, 3);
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

// A step whose window no frame shows: --log, which builds no page, draws
// the values and goes on whether the layout's frames show other windows or
// it has no frame at all; a page (as --render builds) cannot show the step
// either way, and says so.
TEST(PlayerCommandLine, AStepNoFrameShowsIsSaidOnAPageOnly)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const char *layout : {"<layout type=\"full\"><frame window=\"a\"/></layout>", "<layout type=\"full\"/>",
                               "<layout type=\"leftright\"></layout>"}) {
        SCOPED_TRACE(layout);
        const QString file = dir.filePath(QStringLiteral("frames.qvk"));
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(QByteArray("<?xml version=\"1.0\"?>\n<qvk version=\"1.0\"><objects><var name=\"rate\" type=\"int\">"
                             "<constraint><limits><limit type=\"ge\">3</limit><limit type=\"le\">3</limit></limits>"
                             "</constraint></var></objects><windows><window name=\"a\"/><window name=\"b\">"
                             "<step name=\"s\"><rvxml><document><text>x</text></document></rvxml></step></window>"
                             "</windows>")
                  + layout + "<controller><display step=\"s\"/></controller></qvk>");
        out.close();
        const TRun log = RunPlayer({QStringLiteral("--log"), file});
        EXPECT_EQ(log.Status, 0) << log.Err.toStdString();
        EXPECT_TRUE(Variables(log.Out).contains(QStringLiteral("rate = 3"))) << log.Out.toStdString();
        const TRun render = RunPlayer({QStringLiteral("--render"), dir.filePath(QStringLiteral("out.png")), file});
        EXPECT_EQ(render.Status, 1);
        EXPECT_TRUE(render.Err.contains(QStringLiteral("Could not find window for step <s>."))) << render.Err.toStdString();
    }
}
