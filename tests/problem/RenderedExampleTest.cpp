// The host program renders an example in the problem panel: the page with
// its frames where the layout puts them and its first step in place, the
// rest of the script not yet shown, the status line and the button row.
// Probed by pixels, not compared with a stored picture.

#include "RenderedExample.h"
#include "support/ImageProbe.h"

#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

using namespace imageprobe;

TEST(RenderedExample, FirstStepOfTheInventoryProblemInItsFrames)
{
    QImage page;
    ASSERT_NO_FATAL_FAILURE(RenderExample(QStringLiteral("inventory.qvk"), QSize(812, 600), page));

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
    QImage page;
    ASSERT_NO_FATAL_FAILURE(RenderExample(QStringLiteral("capital-budgeting.qvk"), QSize(882, 522), page));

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

TEST(RenderedExample, TheBreakEvenFigureShowsItsLinesAndAreas)
{
    QImage page;
    ASSERT_NO_FATAL_FAILURE(RenderExample(QStringLiteral("break-even.qvk"), QSize(882, 522), page));

    // The break-even point is the one red dot; the figure's world point
    // (110, 110) lies at its centre, one pixel per unit, y up.
    const int redPixels = ColorPixels(page, page.rect(), Qt::red, 60);
    ASSERT_GT(redPixels, 20);
    ASSERT_LT(redPixels, 120);
    QRect red;
    for (int y = 40; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            if (Near(page.pixelColor(x, y), Qt::red, 60))
                red |= QRect(x, y, 1, 1);
    ASSERT_LE(red.width(), 12);
    const QPoint be = red.center();
    auto at = [&](double X, double Y) { return be + QPoint(int(X - 110), int(110 - Y)); };
    auto greenNear = [&](QPoint P) {
        return Count(page, QRect(P - QPoint(1, 1), QSize(3, 3)),
                     [](const QColor &C) { return Near(C, QColor(0, 128, 0), 70); }) > 0;
    };
    // The revenue line is green along its whole course from the origin up
    // to (180, 180), away from the dot.
    for (int t = 5; t <= 145; t += 10) {
        if (std::abs(t - 80) < 10)
            continue;
        EXPECT_TRUE(greenNear(at(30 + t, 30 + t))) << t;
    }
    // The loss area below the break-even point and the profit area above
    // it are filled; outside them, the paper.
    EXPECT_TRUE(Near(page.pixelColor(at(40, 55)), QColor(248, 216, 216), 12));
    EXPECT_TRUE(Near(page.pixelColor(at(170, 152)), QColor(208, 240, 208), 12));
    EXPECT_TRUE(Near(page.pixelColor(at(170, 100)), Qt::white, 12));
    EXPECT_TRUE(Near(page.pixelColor(at(60, 120)), Qt::white, 12));

    // The labels beside the ends of their lines, in the lines' colours:
    // each text's box rises from its lower-left corner.
    auto box = [&](double X, double Y, int W, int H) { return QRect(at(X, Y + H), QSize(W, H)); };
    EXPECT_GT(ColorPixels(page, box(184, 176, 50, 14), QColor(0, 128, 0), 70), 15);   // "Revenue"
    EXPECT_GT(ColorPixels(page, box(195, 134, 60, 14), QColor(0, 0, 128), 70), 15);   // "Total cost"
    EXPECT_EQ(Ink(page, box(184, 160, 50, 14)), 0);                                   // paper under "Revenue"
    // The break-even formula: a fraction with the play's numbers in the
    // upper left, clear of the lines.
    EXPECT_GT(Ink(page, box(38, 146, 110, 34)), 60);
    // The logo under the x axis's arrow: orange with a teal L.
    EXPECT_GT(ColorPixels(page, box(232, 4, 22, 22), QColor(255, 140, 0), 40), 150);
    EXPECT_GT(ColorPixels(page, box(232, 4, 22, 22), QColor(0, 128, 128), 50), 20);
    EXPECT_EQ(ColorPixels(page, box(180, 4, 40, 22), QColor(255, 140, 0), 40), 0);
}

TEST(RenderedExample, TheLoanScheduleTimeLineHasItsAxisAndATickUnderEveryYear)
{
    QImage page;
    ASSERT_NO_FATAL_FAILURE(RenderExample(QStringLiteral("loan-schedule.qvk"), QSize(882, 522), page));
    auto dark = [&](int X, int Y) { return qGray(page.pixel(X, Y)) < 100; };

    // The axis: the only rows of the first frame with a long unbroken dark
    // run, three of them one under the other.
    const QRect frame(14, 58, 690, 140);
    std::vector<int> axisRows;
    int axisLeft = 0, axisRight = 0;
    for (int y = frame.top(); y <= frame.bottom(); ++y) {
        int run = 0, best = 0, end = 0;
        for (int x = frame.left(); x <= frame.right(); ++x) {
            run = dark(x, y) ? run + 1 : 0;
            if (run > best) {
                best = run;
                end = x;
            }
        }
        if (best >= 250) {
            axisRows.push_back(y);
            axisLeft = end - best + 1;
            axisRight = end;
        }
    }
    ASSERT_EQ(axisRows.size(), 3u);
    EXPECT_EQ(axisRows[2] - axisRows[0], 2);
    // Five years, five ticks, one base width (80) apart: the first at the
    // axis's left end, the last at its right end.
    const int above = axisRows[0] - 3, below = axisRows[2] + 3;
    std::vector<int> ticks;
    for (int x = frame.left(); x <= frame.right(); ++x)
        if (dark(x, above) && dark(x, below))
            ticks.push_back(x);
    ASSERT_EQ(ticks.size(), 5u);
    for (size_t i = 1; i < ticks.size(); ++i)
        EXPECT_EQ(ticks[i] - ticks[i - 1], 80) << i;
    EXPECT_EQ(ticks.front(), axisLeft);
    EXPECT_EQ(ticks.back(), axisRight);
    // Each year's number sits above its tick, the rows of amounts under the
    // axis.
    for (int x : ticks) {
        const QRect label = InkBounds(page, QRect(x - 20, axisRows[0] - 20, 41, 10));
        ASSERT_FALSE(label.isEmpty()) << x;
        EXPECT_LE(std::abs(label.center().x() - x), 2) << x;
    }
    EXPECT_GT(Ink(page, QRect(ticks[1] - 38, axisRows[2] + 6, 76, 40)), 40);
}

// The cost-volume-profit graph: its two lines, the shaded profit area
// between them right of the crossing, and the break-even dot where they
// cross, all inside the graph's square.
TEST(RenderedExample, TheCostVolumeProfitGraphShowsLinesProfitAndBreakEven)
{
    QImage page;
    ASSERT_NO_FATAL_FAILURE(RenderExample(QStringLiteral("cost-volume-profit.qvk"), QSize(882, 522), page));

    const QColor profit(200, 240, 200);
    QRect shaded;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            if (Near(page.pixelColor(x, y), profit, 6))
                shaded |= QRect(x, y, 1, 1);
    ASSERT_FALSE(shaded.isEmpty());
    // A wedge in the upper right of a graph at most 230 pixels wide.
    EXPECT_LT(shaded.width(), 120);
    EXPECT_GT(ColorPixels(page, shaded, profit, 6), 150);

    // Revenue (green) and total cost (navy) run through the graph.
    const QRect graph(shaded.right() - 230, shaded.top() - 20, 250, 250);
    EXPECT_GT(ColorPixels(page, graph, QColor(0, 128, 0), 70), 80);
    EXPECT_GT(ColorPixels(page, graph, QColor(0, 0, 128), 70), 80);
    // The red break-even dot (with its dotted guides to the axes, left and
    // below it) lies left of and below the shaded wedge, which opens from it: the
    // narrower the angle between the lines, the further its tip.
    QRect red;
    for (int y = graph.top(); y < graph.bottom(); ++y)
        for (int x = graph.left(); x < graph.right(); ++x)
            if (Near(page.pixelColor(x, y), Qt::red, 60))
                red |= QRect(x, y, 1, 1);
    ASSERT_FALSE(red.isEmpty());
    EXPECT_GE(shaded.left(), red.right() - 8) << red.right() << " " << shaded.left();
    EXPECT_LT(shaded.left(), red.right() + 60) << red.right() << " " << shaded.left();
    EXPECT_LE(shaded.bottom(), red.top() + 8); // the wedge rises from the dot
}

// The expense analysis shows its pie with a legend box of the four expense
// colours beside it and the bar chart with its lettered legend; the amounts
// are new at each play, so the probes count colours over areas.
TEST(RenderedExample, TheExpenseChartsShowSectorsBarsAndLegends)
{
    QImage page;
    ASSERT_NO_FATAL_FAILURE(RenderExample(QStringLiteral("expense-analysis.qvk"), QSize(812, 700), page));
    const QColor wages(224, 160, 80), rent(64, 128, 192), utilities(96, 192, 96), supplies(208, 96, 64);
    const QRect pie(20, 140, 140, 145), pieLegend(160, 150, 125, 100);
    const QRect bars(290, 120, 130, 100), barLegend(300, 220, 120, 65);
    // Wages are at least 28% of the pie of radius 60, rent at least 8%.
    EXPECT_GT(ColorPixels(page, pie, wages, 12), 3000);
    EXPECT_GT(ColorPixels(page, pie, rent, 12), 800);
    EXPECT_GT(ColorPixels(page, pie, utilities, 12) + ColorPixels(page, pie, supplies, 12), 300);
    for (const QColor &c : {wages, rent, utilities, supplies})
        EXPECT_GT(ColorPixels(page, pieLegend, c, 12), 30) << c.name().toStdString();
    EXPECT_GT(Ink(page, pieLegend), 400); // the texts with their percents
    // Four bars of at least 40 on a 0..100 axis of 80 pixels, 20 wide.
    EXPECT_GT(ColorPixels(page, bars, rent, 12), 4 * 20 * 30);
    EXPECT_GT(Ink(page, barLegend), 300); // "A: First quarter" ...
    EXPECT_EQ(ColorPixels(page, barLegend, rent, 12), 0); // letters, not colour boxes
}
