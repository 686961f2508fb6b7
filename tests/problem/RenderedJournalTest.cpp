// The host program renders the journal example's first step: the journal
// grid with its input boxes outlined in the panel's active border colour,
// the column headings in their places and the frame round the table.
// Probed by pixels, not compared with a stored picture.

#include "RenderedExample.h"
#include "support/ImageProbe.h"

#include <QImage>

#include <gtest/gtest.h>

using namespace imageprobe;

TEST(RenderedJournal, TheFirstStepShowsTheJournalToFillIn)
{
    QImage page;
    ASSERT_NO_FATAL_FAILURE(RenderExample(QStringLiteral("journal-entries.qvk"), QSize(882, 522), page));

    // The table's black frame: find its left edge on the row of the first
    // entry, below the text.
    const QColor black(0, 0, 0);
    const QRect area(20, 100, 680, 260);
    const QRect frame = [&] {
        QRect r;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (Near(page.pixelColor(x, y), black, 20) && Near(page.pixelColor(x, y + 40), black, 20) &&
                    Near(page.pixelColor(x, y + 120), black, 20))
                    return QRect(x, y, 1, 1);
        return r;
    }();
    ASSERT_FALSE(frame.isNull()) << "no table frame";

    // Sixteen input boxes (eight account cells, sixteen amount cells: 24)
    // outlined in yellow: a good many pixels of that colour.
    const QColor active(255, 226, 82);
    EXPECT_GT(ColorPixels(page, area, active, 24), 24 * 100);

    // The headings: "Date" at the left of the first column, "Credit" right
    // against the last one, so the amounts under it end at the same edge.
    const QRect ink = InkBounds(page, QRect(frame.left() + 1, frame.top() + 1, 100, 16));
    EXPECT_LE(ink.left() - frame.left(), 8);
    const QRect lastBox = [&] {
        // The rightmost yellow pixel on the first entry's row.
        for (int x = frame.left() + 600; x > frame.left(); --x)
            for (int y = frame.top() + 20; y < frame.top() + 45; ++y)
                if (Near(page.pixelColor(x, y), active, 24))
                    return QRect(x, y, 1, 1);
        return QRect();
    }();
    ASSERT_FALSE(lastBox.isNull());
    const QRect right = InkBounds(page, QRect(lastBox.left() - 80, frame.top() + 1, 80, 16));
    EXPECT_GT(right.width(), 20);
    EXPECT_NEAR(right.right(), lastBox.left(), 8);
}
