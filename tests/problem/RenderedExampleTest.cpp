// The host program renders an example's page: its frames where the layout
// puts them and its first step in place, the rest of the script not yet
// shown. Probed by pixels, not compared with a stored picture.

#include "support/ImageProbe.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace imageprobe;

TEST(RenderedExample, FirstStepOfTheInventoryProblemInItsFrames)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString png = dir.filePath(QStringLiteral("page.png"));
    QProcess player;
    player.start(QStringLiteral(LEDGERLY_BUILD_DIR "/apps/ledgerly-player/ledgerly-player"),
                 {QStringLiteral("--render"), png, QStringLiteral("--size"), QStringLiteral("812x600"),
                  QStringLiteral(LEDGERLY_TEST_DATA "/../examples/inventory.qvk")});
    ASSERT_TRUE(player.waitForFinished(60000));
    ASSERT_EQ(player.exitCode(), 0) << player.readAllStandardError().toStdString();
    const QImage page(png);
    ASSERT_EQ(page.size(), QSize(812, 600));

    // "leftright" on 812 x 600 with a 1-pixel separator width: frames of 391
    // pixels at x 10 and 411, from y 1 to 598, in the inactive border colour.
    const QColor border(192, 192, 192);
    EXPECT_TRUE(Near(page.pixelColor(10, 300), border, 8));
    EXPECT_TRUE(Near(page.pixelColor(400, 300), border, 8));
    EXPECT_TRUE(Near(page.pixelColor(411, 300), border, 8));
    EXPECT_TRUE(Near(page.pixelColor(801, 300), border, 8));
    EXPECT_TRUE(Near(page.pixelColor(200, 1), border, 8));
    EXPECT_TRUE(Near(page.pixelColor(200, 598), border, 8));
    EXPECT_TRUE(Near(page.pixelColor(5, 300), Qt::white, 8));    // page margin
    EXPECT_TRUE(Near(page.pixelColor(405, 300), Qt::white, 8));  // gap between the frames

    // The first step (heading and the purchase's text with its values) and
    // the second, joined to its paragraph, fill the top of the left frame;
    // below them and in the right frame (its step not shown yet) is paper.
    const QRect text = InkBounds(page, QRect(12, 3, 386, 590));
    EXPECT_LE(text.top(), 10);
    EXPECT_GE(text.bottom(), 40);   // three lines at least
    EXPECT_LE(text.bottom(), 120);
    EXPECT_LE(text.left(), 22);     // left margin 8 inside the border
    EXPECT_GT(Ink(page, QRect(12, 3, 386, 20)), 150); // the bold heading
    EXPECT_EQ(Ink(page, QRect(12, 130, 386, 460)), 0);
    EXPECT_EQ(Ink(page, QRect(413, 3, 386, 590)), 0);
}
