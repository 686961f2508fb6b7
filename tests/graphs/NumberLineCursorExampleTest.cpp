// The current-ratio example's number line cursor in a student's hands,
// offscreen: the ratio marked with real arrow keys on the line's widget,
// right and wrong (the red marker at the correct ratio, seen in the widget's
// picture), and the cursor pushed past the line's end, saved and restored.

#include "NumberLineCursorWorld.h"

#include "graphkit/KVGraphParts.h"
#include "platform/xml/XmlDom.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

QString ExampleFile() { return QStringLiteral(LEDGERLY_TEST_DATA "/../examples/current-ratio.qvk"); }

// The pixels near P (within R, and at least Skip rows above or below it)
// whose colour is near C.
int PixelsNear(const QImage &Image, QPoint P, int R, const QColor &C, int Skip = 0)
{
    int n = 0;
    for (int y = P.y() - R; y <= P.y() + R; ++y)
        for (int x = P.x() - R; x <= P.x() + R; ++x) {
            if (std::abs(y - P.y()) < Skip)
                continue;
            if (!Image.rect().contains(x, y))
                continue;
            const QColor p = Image.pixelColor(x, y);
            n += std::abs(p.red() - C.red()) + std::abs(p.green() - C.green()) + std::abs(p.blue() - C.blue()) < 40;
        }
    return n;
}

struct ExamplePage : NumberLineCursorWorld
{
    double Ratio = 0;
    bool Open()
    {
        if (!LoadFile(ExampleFile(), QStringLiteral("ratios"), QStringLiteral("mark")))
            return false;
        Answer->Evaluate();
        ShowControls();
        TQVKValue v;
        Answer->GetCorrectValue(v);
        Ratio = v.ToReal();
        return Cursor() != nullptr;
    }
    // From the start (0) in tenths, as the student presses Right.
    void MarkTenths(int Tenths) { Key(Qt::Key_Right, Tenths); }
    std::uint8_t CheckAndLock()
    {
        TQVKControlInfo info(Field.get(), Answer, nullptr, QString(), 0, 0);
        const std::uint8_t code = Answer->CheckAnswer(&info);
        if (code != 0)
            Answer->ShowCorrectAnswer(&info);
        Answer->LockAnswer(&info);
        return code;
    }
};

} // namespace

TEST(NumberLineCursorExample, TheRatioIsMarkedInTenthsRightAndWrong)
{
    const QColor red(191, 35, 36);
    for (int play = 0; play < 6; ++play) {
        const bool right = play % 2 == 0;
        SCOPED_TRACE(right ? "right" : "wrong");
        ExamplePage page;
        ASSERT_TRUE(page.Open());
        const int tenths = int(std::lround(page.Ratio * 10));
        ASSERT_TRUE(tenths >= 8 && tenths <= 34) << page.Ratio;
        EXPECT_EQ(page.Cursor()->LocationX(), 0);
        EXPECT_EQ(page.FieldText(), QLatin1String("0.0"));
        page.MarkTenths(right ? tenths : tenths + 3);
        EXPECT_EQ(page.FieldText(), page.Answer->FormatValue(page.Answer->Value));
        EXPECT_EQ(page.CheckAndLock(), right ? 0 : 5);
        TKVGraphLabel *m = page.Answer->AnswerMarker;
        ASSERT_TRUE(m);
        // Right: where the student marked; wrong: at the company's ratio.
        EXPECT_NEAR(m->LocationX(), page.Ratio, 1e-9);
        const QImage picture = page.LineWidget->grab().toImage();
        // The marker's ring: red for a wrong answer, black for a right one,
        // around the fill of the markers' background. The ring is looked
        // for above and below the interval bands (5 rows about the line),
        // which may be red themselves.
        const QPoint at = page.PixelOf(page.Ratio);
        EXPECT_GT(PixelsNear(picture, at, 5, QColor(154, 176, 216)), 5);
        EXPECT_EQ(PixelsNear(picture, at, 5, red, 3) > 1, !right);
        EXPECT_EQ(PixelsNear(picture, at, 5, Qt::black, 3) > 1, right);
    }
}

TEST(NumberLineCursorExample, PushedPastTheEndTheMarkIsSavedAsINFAndRestored)
{
    QString saved;
    {
        ExamplePage page;
        ASSERT_TRUE(page.Open());
        page.MarkTenths(60);
        EXPECT_EQ(page.Answer->Value, std::numeric_limits<double>::infinity());
        EXPECT_EQ(page.FieldText(), QLatin1String("&inf;"));
        TXmlDocument doc;
        TXmlNode root = doc.CreateElement(QStringLiteral("review"));
        doc.SetDocumentElement(root);
        TXmlNode data = page.Answer->SaveResponse(root);
        saved = data.ToXml();
    }
    EXPECT_EQ(saved, QLatin1String(R"(<data value="INF"/>)"));
    ExamplePage page;
    ASSERT_TRUE(page.LoadFile(ExampleFile(), QStringLiteral("ratios"), QStringLiteral("mark")));
    TXmlDocument doc;
    page.Answer->LoadResponse(doc.ImportXml(saved));
    page.Answer->Evaluate();
    page.ShowControls();
    EXPECT_EQ(page.FieldText(), QLatin1String("&inf;"));
    EXPECT_NEAR(page.Cursor()->LocationX(), 4 + page.Overhang(), 1e-12);
    EXPECT_EQ(page.CheckAndLock(), 5);
}
