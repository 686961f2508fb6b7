// The break-even plotting example on screen, offscreen: the graph and its
// field as the page shows them, the point moved onto the crossing of the
// two lines with real arrow keys, and the marker each outcome leaves.

#include "XYCursorFieldProbe.h"
#include "XYGraphProblem.h"

#include "../support/BitmapProbe.h"

#include "graphkit/KVGraphAxis.h"
#include "graphkit/KVGraphParts.h"
#include "graphkit/QVKXYGraphControl.h"
#include "graphs/QVKXYCursor.h"
#include "graphs/QVKXYGraph.h"
#include "graphs/QVKXYPointCursor.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// LEDGERLY_TEST_DATA has to expand to a string literal, since it is joined to the rest of the path
// at compile time. The examples folder is looked for beside the test data folder.
QString ExampleFile() { return QStringLiteral(LEDGERLY_TEST_DATA "/../examples/plot-break-even.qvk"); }

// Members are destroyed in reverse order of declaration, so both widgets go before P, through
// which Graph and Answer were found. Keep P first.
struct ExamplePage
{
    XYGraphProblem P;
    TQVKXYGraph *Graph = nullptr;
    TQVKXYCursor *Answer = nullptr;
    std::unique_ptr<QWidget> GraphWidget;
    std::unique_ptr<QWidget> Field;
    double BreakEvenX = 0, BreakEvenY = 0;

    ExamplePage()
    {
        Graph = P.LoadFile(ExampleFile(), QStringLiteral("cvp"));
        Answer = dynamic_cast<TQVKXYCursor *>(P.Find(QStringLiteral("be")));
        // A failed lookup leaves both widgets null and the crossing at (0,0), so each test asserts
        // on the page before it uses it.
        if (!Graph || !Answer)
            return;
        // The crossing is taken from the answer itself, so the tests hold no coordinates of their
        // own.
        Answer->FirstPoint(BreakEvenX, BreakEvenY);
        GraphWidget.reset(qobject_cast<QWidget *>(Graph->MakeControl(nullptr, QString(), QString())));
        Field.reset(qobject_cast<QWidget *>(Answer->MakeControl(nullptr, QString(), QString())));
        int baseline = 0;
        Graph->UpdateControl(nullptr, GraphWidget.get(), baseline);
        Answer->UpdateControl(nullptr, Field.get(), baseline);
        GraphWidget->show();
    }
    TQVKXYGraphControl *Control() const { return TQVKXYGraph::ControlOf(GraphWidget.get()); }
    void Key(int K, int Times)
    {
        // sendEvent delivers before it returns and doesn't take ownership, so an event on the
        // stack will do. A count of zero or less sends nothing.
        for (int i = 0; i < Times; ++i) {
            QKeyEvent press(QEvent::KeyPress, K, Qt::NoModifier);
            QApplication::sendEvent(GraphWidget.get(), &press);
        }
    }
    // From the start at the origin to (X, Y) by the arrow keys.
    void MoveTo(double X, double Y)
    {
        // One key press counts as one unit, which holds only while both snap intervals are 1: (3,
        // 2) takes three Rights and two Ups. Rounding keeps a value such as 2.9999 from being cut
        // to 2. Negative targets aren't reached.
        Key(Qt::Key_Right, int(std::lround(X)));
        Key(Qt::Key_Up, int(std::lround(Y)));
    }
    std::uint8_t CheckAndLock()
    {
        TQVKControlInfo info(Field.get(), Answer, nullptr, QString(), 0, 0);
        const std::uint8_t code = Answer->CheckAnswer(&info);
        // Only a non-zero code brings in the correct answer, and it does so before the lock. After
        // a right answer the field keeps what was plotted.
        if (code != 0)
            Answer->ShowCorrectAnswer(&info);
        Answer->LockAnswer(&info);
        return code;
    }
    Color32 PixelAt(double X, double Y)
    {
        TQVKXYGraphControl *c = Control();
        // Repainted first, so the pixel read reflects the latest keys or marker.
        c->PaintBuffer();
        const Bitmap32 image = c->ComposedImage();
        return image.pixel(c->AxisX()->ValueToPixel(X), c->AxisY()->ValueToPixel(Y));
    }
};

} // namespace

TEST(XYCursorExample, LoadsWithTheCursorAtTheOriginAndTheFieldShown)
{
    ExamplePage page;
    ASSERT_TRUE(page.Graph && page.Answer && page.Control());
    EXPECT_TRUE(page.Answer->Show);
    EXPECT_TRUE(page.P.LogLines().isEmpty()) << page.P.LogLines().join('\n').toStdString();
    ASSERT_TRUE(page.Answer->Cursor);
    // MoveTo relies on these two intervals being 1.
    EXPECT_EQ(page.Answer->Cursor->SnapIntervalX(), 1);
    EXPECT_EQ(page.Answer->Cursor->SnapIntervalY(), 1);
    EXPECT_EQ(XYFieldText(page.Field.get()), QLatin1String("(0,0)"));
    EXPECT_GT(page.Field->width(), 10);
    // The focused cursor at the origin: black inside a gold ring.
    EXPECT_LE(colorDistance(page.PixelAt(0, 0), 0xFF000000u), 24);
    writeEnlargedPng(page.Control()->ComposedImage(), "ledgerly_cursors", "example-start");
}

TEST(XYCursorExample, PlottedOnTheCrossingIsRightAndLeavesABlackMarker)
{
    ExamplePage page;
    ASSERT_TRUE(page.Answer && page.Control());
    page.MoveTo(page.BreakEvenX, page.BreakEvenY);
    EXPECT_EQ(XYFieldText(page.Field.get()), page.Answer->PointText(page.BreakEvenX, page.BreakEvenY));
    EXPECT_EQ(page.CheckAndLock(), 0);
    ASSERT_TRUE(page.Answer->AnswerMarker);
    EXPECT_EQ(page.Answer->AnswerMarker->SymbolColor(), TColor(0));
    EXPECT_EQ(page.Answer->AnswerMarker->LocationX(), page.BreakEvenX);
    EXPECT_EQ(page.Answer->AnswerMarker->LocationY(), page.BreakEvenY);
    writeEnlargedPng(page.Control()->ComposedImage(), "ledgerly_cursors", "example-right");
}

TEST(XYCursorExample, PlottedElsewhereIsWrongWithTheRedMarkerAtTheCrossing)
{
    ExamplePage page;
    ASSERT_TRUE(page.Answer && page.Control());
    // One step short of the volume, on the revenue line.
    page.MoveTo(page.BreakEvenX - 1, page.BreakEvenY);
    // Being non-zero, this code also makes CheckAndLock show the correct answer, so the field
    // below reads the crossing and not the point plotted.
    EXPECT_EQ(page.CheckAndLock(), 5);
    EXPECT_EQ(XYFieldText(page.Field.get()), page.Answer->PointText(page.BreakEvenX, page.BreakEvenY));
    ASSERT_TRUE(page.Answer->AnswerMarker);
    // TColor keeps red in the low byte, so 0x2423BF is the same red as the pixel value 0xFFBF2324
    // sought below.
    EXPECT_EQ(page.Answer->AnswerMarker->SymbolColor(), TColor(0x2423BF));
    EXPECT_EQ(page.Answer->AnswerMarker->LocationX(), page.BreakEvenX);
    EXPECT_EQ(page.Answer->AnswerMarker->LocationY(), page.BreakEvenY);
    // Drawn there: the marker's fill inside, its red ring 4 pixels out.
    TQVKXYGraphControl *c = page.Control();
    // PixelAt repaints the buffer, so it comes before the image is taken for the ring search.
    EXPECT_LE(colorDistance(page.PixelAt(page.BreakEvenX, page.BreakEvenY), 0xFF9AB0D8u), 24);
    const Bitmap32 image = c->ComposedImage();
    const int x = c->AxisX()->ValueToPixel(page.BreakEvenX), y = c->AxisY()->ValueToPixel(page.BreakEvenY);
    // The lines cross under the ring, so its reddest pixel is looked for.
    int nearest = 255;
    // The square reaches past the ring on every side, and the radius test picks the band: (4,0) at
    // 4 and (3,3) at about 4.24 count, (3,1) at about 3.16 and (5,0) don't.
    for (int dy = -5; dy <= 5; ++dy)
        for (int dx = -5; dx <= 5; ++dx) {
            const double r = std::hypot(dx, dy);
            if (r >= 3.5 && r <= 4.5)
                nearest = std::min(nearest, colorDistance(image.pixel(x + dx, y + dy), 0xFFBF2324u));
        }
    // One close pixel in the band is enough. With none, nearest stays above 24 and the check
    // fails.
    EXPECT_LE(nearest, 24);
    writeEnlargedPng(image, "ledgerly_cursors", "example-wrong");
}
