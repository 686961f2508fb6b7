// Equations painted with the Qt canvas: measured with real fonts, rendered
// offscreen to a PNG under the build tree.

#include "EqTestSupport.h"

#include "platform/paint/QtPaint.h"

#include "support/WidgetApp.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

// The program's widget tests need the one application object to be a
// QApplication, whichever test makes it first.
QGuiApplication &App() { return *TestWidgetApp(); }

// Counts pixels that are not pure white, so a faint anti-aliased edge weighs as much as a solid
// one. The loops include bottom() and right(), because QRect gives the last row and column inside
// the rectangle there. An empty rectangle counts 0.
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
    // Qt needs the application object before fonts are measured or text is painted.
    App();
    const char *const texts[] = {"x + y = 1,234.50", "&alpha;&beta;&le;&infin;&precedes;&cong;",
                                 "f(x) = sin(x)^{2}", "(&sum;)"};
    // One band of 60 pixels for each of the four texts; the ink counts below rely on the same
    // height.
    QImage image(420, 60 * 4, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, and the ink count takes white as the background.
    image.fill(Qt::white);
    QPainter painter(&image);
    TKVEqQtCanvas canvas(&painter);
    for (int i = 0; i < 4; ++i) {
        TKVEqDocument doc;
        // Set before EnsureLayout(), which works out the width and height checked below. The order
        // is measurer and settings, text, layout, sizes, drawing.
        doc.Measurer = QtEqMeasurer(); // measured with the Qt fonts
        doc.SetInterpretFunctions(true);
        doc.SetColorTokens(true);
        doc.SetText(QString::fromLatin1(texts[i]));
        doc.EnsureLayout();
        EXPECT_GT(doc.GetWidth(), 20) << texts[i];
        EXPECT_GT(doc.GetHeight(), 15) << texts[i];
        // The move is relative, so it is taken back after drawing. For i = 2 the origin goes by
        // (10, 130) and then by (-10, -130); without the second move the offsets would add up from
        // one equation to the next.
        canvas.MoveOrigin(10, 10 + 60 * i);
        doc.Draw(canvas);
        canvas.MoveOrigin(-10, -10 - 60 * i);
    }
    // Painting has to end before the image is saved and read.
    painter.end();
    const QString file = QStringLiteral(LEDGERLY_BUILD_DIR "/equation_render.png");
    ASSERT_TRUE(image.save(file));
    for (int i = 0; i < 4; ++i)
        EXPECT_GT(InkPixels(image, QRect(0, 60 * i, 420, 60)), 50) << texts[i];
    // Numbers are drawn in the number colour.
    bool blue = false;
    // Searches the first band, whose text holds 1,234.50. The default number colour is (0, 0,
    // 255). An edge pixel half mixed with white is about (128, 128, 255) and fails the red and
    // green limits, so a nearly solid pixel is needed. The magenta of variables fails on red.
    for (int y = 0; y < 60 && !blue; ++y)
        for (int x = 0; x < 420 && !blue; ++x) {
            const QColor c = image.pixelColor(x, y);
            blue = c.blue() > 150 && c.red() < 100 && c.green() < 100;
        }
    EXPECT_TRUE(blue);
}

// One picture per family of constructs, drawn with the Qt fonts, for a
// person to look at (build/equation_<family>.png); each equation must leave
// ink and fit the box it measured.
TEST(EquationRender, ConstructFamiliesToPng)
{
    App();
    struct Family
    {
        const char *Name;
        QStringList Texts;
    };
    const QList<Family> families = {
        {"scripts", {"x^{2} + y_{i} + @SUPSUB{a;n;k}", "@DIV{1;x+1} = @DIVSM{1;2}", "@RT{x} + @RT{x+1;3}",
                     "@DIV{@RT{b^{2}-4ac};2a}"}},
        {"signs", {"&integral; + @INTEGRAL{0;1}x dx", "&contourintegral; + @SUM{i=1;n}i", "@PRIME{f} + @PRIME2{g} + @PRIME3{h}",
                   "@B{bold} @I{italic} @SIZE{big;6} @SIZE{small;-6}"}},
        {"accounts", {"@CHECK{Cash;{100;50};{30;20}}", "@CHECK{A = B;{1};{2}}", "@INPUT{a1} + 1", "@MNUM{2;1;3}"}},
        {"decorations", {"@OVERBAR{x} @UNDRBAR{x} @OVDBBAR{x} @UNDBBAR{x} @REP{3}",
                         "@ARROWL{AB} @ARROWR{AB} @ARROWDB{AB} @RAYL{AB} @RAYR{AB} @RAYDB{AB}",
                         "@OVERBRC{abc} @UNDRBRC{abc} @ARC{AB} @SLASH{x} @HAT{x} @TILDE{x}",
                         "@ACCENT{e} @UMLAUT{u} @SIDOT{x} @OVER{=;def} @UNDER{lim;x} @OVERUNDER{&sum;;n;i}"}},
        {"brackets", {"@CBRACE{@DIV{1;2}} @PAREN{@DIV{1;2}} @BRACE{@DIV{1;2}} @VECTOR{@DIV{1;2}} @GRINT{@DIV{1;2}}",
                      "@CBRACEL{x} @PARENR{x} @BRACEL{x} @VECTORR{x} @DBRACEL{x} @DBRACER{x}",
                      "@HBRACE{abc} @HBRACET{abc} @HBRACEB{abc}",
                      "@ABS{x} @NORM{x} @NORML{x} @NORMR{x} @ABSL{x} @ABSR{x}"}},
        {"matrices", {"@PAREN{@MAT{{1;2};{3;4}}} @MATL{{10;2};{3;40}} @MATR{{10;2};{3;40}}",
                      "@AUGMENT{{1;2;3};{4;5;6}} @ROW{{a;b};{c;d}}",
                      "@COLUMN{{a;b;c};{d;e;f}} @TAB{{1;2};{3;4}}", "@TABLE{{x;y};{1;2};{3;4}}"}},
        {"division", {"@LDIV{1234;12}", "@LDIVQ{1234;12;102}", "@CIS{a;b} @SYNDIV{1 2 3;2}"}},
    };
    for (const Family &family : families) {
        const int band = 140;
        // The height follows the number of texts: "scripts" has four, which gives 4 * 140 = 560
        // pixels.
        QImage image(640, band * int(family.Texts.size()), QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        TKVEqQtCanvas canvas(&painter);
        QList<QRect> boxes;
        for (int i = 0; i < family.Texts.size(); ++i) {
            TKVEqDocument doc;
            doc.Measurer = QtEqMeasurer();
            doc.Editable = true;
            // With authoring on, @MNUM in the "accounts" family stays one construct instead of
            // being read as a whole number and a fraction. Set before SetText(), since reading
            // makes that choice.
            doc.Authoring = true;
            doc.SetText(family.Texts[i]);
            doc.EnsureLayout();
            const QRect box(10, 10 + band * i, doc.GetWidth(), doc.GetHeight());
            // The box starts 10 pixels down its band, so a height of at most 130 keeps it clear of
            // the next one. A construct that grows taller needs a larger band.
            EXPECT_LE(box.height(), band - 10) << family.Texts[i].toStdString();
            EXPECT_LE(box.right(), 640) << family.Texts[i].toStdString();
            canvas.MoveOrigin(box.left(), box.top());
            doc.Draw(canvas);
            canvas.MoveOrigin(-box.left(), -box.top());
            // Kept for later, because the pixels are read after the painter has ended.
            boxes << box;
        }
        painter.end();
        const QString file = QStringLiteral(LEDGERLY_BUILD_DIR "/equation_%1.png").arg(QLatin1String(family.Name));
        ASSERT_TRUE(image.save(file));
        for (int i = 0; i < boxes.size(); ++i) {
            EXPECT_GT(InkPixels(image, boxes[i]), 40) << family.Texts[i].toStdString();
            // Nothing is drawn outside the box the equation measured (a
            // pixel of slack for glyph overhangs and anti-aliasing).
            const QRect band_(0, band * i, 640, band);
            // Ink in the whole band less ink in the slightly enlarged box leaves the ink outside
            // it. The band takes in the full width, so strokes to the left and right are noticed
            // as well as those above and below.
            EXPECT_EQ(InkPixels(image, band_) - InkPixels(image, boxes[i].adjusted(-2, -2, 2, 2)), 0)
                << family.Texts[i].toStdString();
        }
    }
}

} // namespace
