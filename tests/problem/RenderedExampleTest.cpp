// The host program renders an example in the problem panel: the page with
// its frames where the layout puts them and its first step in place, the
// rest of the script not yet shown, the status line and the button row.
// Probed by pixels, not compared with a stored picture.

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

    // The panel: its top bar, its background around the white page, the
    // status line and the button row under it.
    EXPECT_TRUE(Near(page.pixelColor(200, 10), QColor(28, 65, 126), 8));
    EXPECT_TRUE(Near(page.pixelColor(5, 300), QColor(241, 241, 231), 8));
    EXPECT_TRUE(Near(page.pixelColor(700, 300), QColor(241, 241, 231), 8)); // the side column
    EXPECT_GT(Ink(page, QRect(20, 540, 300, 20)), 30);                       // "Press Continue to see more."
    EXPECT_GT(Count(page, QRect(15, 568, 120, 30), [](const QColor &C) { return Near(C, QColor(28, 65, 126), 40); }),
              100); // the Continue button

    // The page is 627 x 482 at (13, 54). "leftright" with the panel's
    // separator lines (2 pixels, the inactive border colour) over and under
    // the right frame, whose step is not shown yet.
    const QColor separator(44, 91, 172);
    EXPECT_TRUE(Near(page.pixelColor(400, 54), separator, 8));
    EXPECT_TRUE(Near(page.pixelColor(400, 55), separator, 8));
    EXPECT_TRUE(Near(page.pixelColor(400, 535), separator, 8));
    EXPECT_TRUE(Near(page.pixelColor(300, 300), Qt::white, 8));

    // The first step (heading and the purchase's text with its values) and
    // the second, joined to its paragraph, fill the top of the left frame;
    // below them and in the right frame is paper.
    const QRect text = InkBounds(page, QRect(14, 58, 310, 470));
    EXPECT_LE(text.top(), 70);
    EXPECT_GE(text.bottom(), 100);  // three lines at least
    EXPECT_LE(text.bottom(), 180);
    EXPECT_LE(text.left(), 35);     // left margin inside the frame
    EXPECT_GT(Ink(page, QRect(14, 58, 310, 20)), 150); // the bold heading
    EXPECT_EQ(Ink(page, QRect(14, 190, 310, 340)), 0);
    EXPECT_EQ(Ink(page, QRect(333, 58, 296, 470)), 0);
}

TEST(RenderedExample, TheCapitalBudgetingTableShowsEveryYearsCashFlow)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString png = dir.filePath(QStringLiteral("page.png"));
    QProcess player;
    player.start(QStringLiteral(LEDGERLY_BUILD_DIR "/apps/ledgerly-player/ledgerly-player"),
                 {QStringLiteral("--render"), png, QStringLiteral("--size"), QStringLiteral("882x522"),
                  QStringLiteral(LEDGERLY_TEST_DATA "/../examples/capital-budgeting.qvk")});
    ASSERT_TRUE(player.waitForFinished(60000));
    ASSERT_EQ(player.exitCode(), 0) << player.readAllStandardError().toStdString();
    const QImage page(png);
    ASSERT_EQ(page.size(), QSize(882, 522));

    // The table's rows (Year / Cash flow) lie 27 pixels apart from y = 138;
    // each year's amount, right-aligned in the second column, is drawn and
    // stands on the same baseline as the year beside it.
    for (int row = 1; row <= 4; ++row) {
        SCOPED_TRACE(row);
        const int top = 138 + 27 * row;
        const QRect amount(130, top - 25, 80, 22);
        const QRect year(37, top - 25, 20, 22);
        EXPECT_GT(Ink(page, amount), 60); // "$20,200": seven characters
        const int amountBase = BaselineRow(page, amount, 3);
        const int yearBase = BaselineRow(page, year, 2);
        ASSERT_GT(yearBase, 0);
        EXPECT_NEAR(amountBase, yearBase, 4);
    }
    // The sentence's values are drawn: the line holding "$55,000." reaches
    // across the frame as the text does.
    EXPECT_GT(InkBounds(page, QRect(20, 78, 690, 14)).width(), 600);
}
