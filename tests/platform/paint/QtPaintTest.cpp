// The Qt side of the paint seam: the stroke rules of the canvas and the
// metrics of the measurer, with real fonts, offscreen.

#include "platform/paint/FakePaint.h"
#include "platform/paint/QtPaint.h"

#include "support/GuiApp.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

QGuiApplication &App() { return TestGuiApp(); }

int InkPixels(const QImage &Image, QRect Area)
{
    int ink = 0;
    for (int y = Area.top(); y <= Area.bottom(); ++y)
        for (int x = Area.left(); x <= Area.right(); ++x)
            if (Image.pixelColor(x, y) != Qt::white)
                ++ink;
    return ink;
}

TEST(QtPaint, QtCanvasFollowsTheStrokeRules)
{
    App();
    QImage image(20, 20, QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        TKVEqQtCanvas canvas(&painter);
        canvas.MoveTo(1, 1);
        canvas.LineTo(6, 1); // the end pixel stays unset
        canvas.Polyline({{1, 5}, {1, 9}, {5, 9}});
        canvas.Rectangle(10, 10, 14, 13); // right and bottom edges excluded
    }
    EXPECT_EQ(image.pixelColor(5, 1), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(6, 1), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(1, 9), QColor(Qt::black)); // a corner is set by the next segment
    EXPECT_EQ(image.pixelColor(4, 9), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(5, 9), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(13, 12), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(14, 12), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(13, 13), QColor(Qt::white));
}

TEST(QtPaint, ArcsRunCounterClockwise)
{
    App();
    QImage image(12, 12, QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        TKVEqQtCanvas canvas(&painter);
        // From the top of the circle to its left side: the upper-left quarter.
        canvas.Arc(0, 0, 11, 11, 5, 0, 0, 5);
    }
    EXPECT_GT(InkPixels(image, QRect(0, 0, 5, 5)), 3);
    EXPECT_EQ(InkPixels(image, QRect(7, 0, 5, 12)), 0);
    EXPECT_EQ(InkPixels(image, QRect(0, 7, 12, 5)), 0);
}

TEST(QtPaint, QtMetricsAreConsistent)
{
    App();
    TKVEqQtMeasurer qt;
    TKVEqFont font;
    const TKVEqTextMetrics tm = qt.GetTextMetrics(font);
    EXPECT_EQ(tm.InternalLeading, tm.Ascent + tm.Descent - font.PixelSize());
    EXPECT_GT(tm.Ascent, tm.Descent);
    const QSize m = qt.GetTextExtent(font, QStringLiteral("m"));
    EXPECT_GT(m.width(), qt.GetTextExtent(font, QStringLiteral("i")).width());
    EXPECT_EQ(m.height(), tm.Ascent + tm.Descent);
    // Symbols are measured in a face that has them.
    TKVEqFont symbol = font;
    symbol.Name = QStringLiteral("Symbol");
    EXPECT_GT(qt.GetTextExtent(symbol, QString(QChar(0x2264))).width(), 0);
}

TEST(QtPaint, DefaultMeasurerIsTheHostsChoiceNotGuessed)
{
    App(); // an application object alone does not pick the Qt measurer
    EXPECT_NE(dynamic_cast<TKVEqFakeMeasurer *>(DefaultEqMeasurer()), nullptr);
    ASSERT_NE(QtEqMeasurer(), nullptr);
    SetDefaultEqMeasurer(QtEqMeasurer());
    EXPECT_EQ(DefaultEqMeasurer(), QtEqMeasurer());
    SetDefaultEqMeasurer(nullptr);
    EXPECT_NE(dynamic_cast<TKVEqFakeMeasurer *>(DefaultEqMeasurer()), nullptr);
}

} // namespace
