// Equations painted with the Qt canvas: measured with real fonts, rendered
// offscreen to a PNG under the build tree.

#include "EqTestSupport.h"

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

TEST(EquationRender, RendersEquationsToPng)
{
    App();
    const char *const texts[] = {"x + y = 1,234.50", "&alpha;&beta;&le;&infin;&precedes;&cong;",
                                 "f(x) = sin(x)^{2}", "(&sum;)"};
    QImage image(420, 60 * 4, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    TKVEqQtCanvas canvas(&painter);
    for (int i = 0; i < 4; ++i) {
        TKVEqDocument doc;
        doc.Measurer = QtEqMeasurer(); // measured with the Qt fonts
        doc.SetInterpretFunctions(true);
        doc.SetColorTokens(true);
        doc.SetText(QString::fromLatin1(texts[i]));
        doc.EnsureLayout();
        EXPECT_GT(doc.GetWidth(), 20) << texts[i];
        EXPECT_GT(doc.GetHeight(), 15) << texts[i];
        canvas.MoveOrigin(10, 10 + 60 * i);
        doc.Draw(canvas);
        canvas.MoveOrigin(-10, -10 - 60 * i);
    }
    painter.end();
    const QString file = QStringLiteral(LEDGERLY_BUILD_DIR "/equation_render.png");
    ASSERT_TRUE(image.save(file));
    for (int i = 0; i < 4; ++i)
        EXPECT_GT(InkPixels(image, QRect(0, 60 * i, 420, 60)), 50) << texts[i];
    // Numbers are drawn in the number colour.
    bool blue = false;
    for (int y = 0; y < 60 && !blue; ++y)
        for (int x = 0; x < 420 && !blue; ++x) {
            const QColor c = image.pixelColor(x, y);
            blue = c.blue() > 150 && c.red() < 100 && c.green() < 100;
        }
    EXPECT_TRUE(blue);
}

} // namespace
