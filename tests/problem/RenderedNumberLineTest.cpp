// The host program renders the current-ratio example: its number line runs
// across the text with the covenant range in green (closed ends, both
// values written above the line) and the range below 1 in red, which runs
// past the line's left end into an arrow and ends in an open circle at 1.
// Probed by pixels of the rendered page.

#include "RenderedExample.h"
#include "support/ImageProbe.h"

#include <QImage>

#include <gtest/gtest.h>

using namespace imageprobe;

namespace {

// The rows where a colour runs for more than MinRun pixels: the bands.
QList<int> BandRows(const QImage &Page, const QColor &Color, int MinRun)
{
    QList<int> rows;
    for (int y = 0; y < Page.height(); ++y)
        if (ColorPixels(Page, QRect(0, y, Page.width(), 1), Color, 40) > MinRun)
            rows << y;
    return rows;
}

QRect Bounds(const QImage &Page, QRect Area, const QColor &Color)
{
    QRect r;
    for (int y = Area.top(); y <= Area.bottom(); ++y)
        for (int x = Area.left(); x <= Area.right(); ++x)
            if (Near(Page.pixelColor(x, y), Color, 40))
                r |= QRect(x, y, 1, 1);
    return r;
}

} // namespace

TEST(RenderedNumberLine, TheCurrentRatioLineShowsBothRanges)
{
    QImage page;
    ASSERT_NO_FATAL_FAILURE(RenderExample(QStringLiteral("current-ratio.qvk"), QSize(800, 400), page));
    const QColor green(0, 128, 0);
    const QColor red(191, 35, 36);

    // Both bands are five rows high, on the same line.
    const QList<int> greenRows = BandRows(page, green, 60);
    const QList<int> redRows = BandRows(page, red, 60);
    ASSERT_EQ(greenRows.size(), 5);
    ASSERT_EQ(redRows, greenRows);
    const int y = greenRows[2];

    const QRect greenBand = Bounds(page, QRect(0, y, page.width(), 1), green);
    const QRect redBand = Bounds(page, QRect(0, y, page.width(), 1), red);
    // Red below 1, green from 1.5 to 2.5: red lies wholly left of green, and
    // the green range is half the length the red one shows (0 to 1 on the
    // line, plus its arrow).
    ASSERT_LT(redBand.right(), greenBand.left());
    EXPECT_NEAR(greenBand.width(), redBand.width() - 15, 6);

    // The red arrowhead at the left end is taller than the band.
    EXPECT_GT(ColorPixels(page, QRect(redBand.left(), y - 5, 12, 2), red, 60), 0);
    // The open circle at 1: outlined in red, white inside.
    EXPECT_TRUE(Near(page.pixelColor(redBand.right() - 4, y), Qt::white, 40));
    EXPECT_GT(ColorPixels(page, QRect(redBand.right() - 8, y - 4, 9, 1), red, 60), 0);
    // The closed circles of the covenant range are filled green.
    EXPECT_TRUE(Near(page.pixelColor(greenBand.left() + 4, y - 3), green, 40));
    EXPECT_TRUE(Near(page.pixelColor(greenBand.right() - 4, y + 3), green, 40));
    // "1.5" and "2.5" in green above each end, nothing green between them.
    EXPECT_GT(ColorPixels(page, QRect(greenBand.left() - 10, y - 25, 20, 18), green, 70), 8);
    EXPECT_GT(ColorPixels(page, QRect(greenBand.right() - 10, y - 25, 20, 18), green, 70), 8);
    EXPECT_EQ(ColorPixels(page, QRect(greenBand.left() + 15, y - 25, greenBand.width() - 30, 18), green, 70), 0);
    // No red label: the red range asks for none.
    EXPECT_EQ(ColorPixels(page, QRect(redBand.left(), y - 25, redBand.width() + 10, 18), red, 70), 0);
}
