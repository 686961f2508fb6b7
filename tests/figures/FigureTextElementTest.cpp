// The figure text element without a problem: its XML and text-format
// line, the box that keeps the text's pixel size and stays upright in a
// scaled figure and a rotated group, the plain-text fallbacks "!ERROR" and
// "!Error", and a text that measures nothing. Texts are measured and drawn
// with fixed glyph boxes (8 pixels a character, 13 high), so sizes are
// exact.

#include "figures/FigureControl.h"
#include "figures/FigurePicture.h"
#include "figures/FigureStyles.h"
#include "figures/FigureText.h"
#include "figures/QVKFigure.h"

#include "platform/paint/RasterFont.h"
#include "support/BitmapProbe.h"
#include "support/WrittenXml.h"
#include "utils/Exceptions.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr Color32 White = 0xFFFFFFFFu;

// Boxes for glyphs: "Hello" measures 5 * 8 + 1 = 41 by 13 pixels (the
// antialiased box has a pixel more for the partial one).
class TRecordingPainter : public TGR32ShapePainter
{
public:
    TRecordingPainter()
    {
        SetFontFactory([this](const TKVEqFont &Font) {
            FontsMade.append(Font.Name);
            return std::make_unique<FakeRasterFont>(8, 10, 3);
        });
    }
    void TextOut(int X, int Y, const QString &Text) override
    {
        Texts.append(Text);
        Places.append(QPoint(X, Y));
        TGR32ShapePainter::TextOut(X, Y, Text);
    }
    QStringList Texts;
    QList<QPoint> Places;
    QStringList FontsMade;
};

struct Painted
{
    explicit Painted(TQVKFigure &Fig) : Bitmap(Fig.Width, Fig.Height)
    {
        Painter.SetBuffer(&Bitmap);
        Paint(Fig);
    }
    void Paint(TQVKFigure &Fig)
    {
        Fig.PaintTo(Painter, ViewPort);
        Shown = Bitmap32(Fig.Width, Fig.Height);
        Shown.clear(White);
        Bitmap.setDrawMode(Bitmap32::DrawMode::Blend);
        Bitmap.drawTo(Shown, 0, 0);
    }
    Bitmap32 Bitmap, Shown;
    TRecordingPainter Painter;
    TViewPort ViewPort;
};

TTextElement *LoadText(TQVKFigure &Fig, const QString &Attributes)
{
    Fig.LoadFromStream(
        (QStringLiteral("<figure width=\"200\" height=\"100\"><text ") + Attributes + QStringLiteral("/></figure>"))
            .toUtf8());
    return Fig.Children.empty() ? nullptr : dynamic_cast<TTextElement *>(Fig.Children.at(0));
}

// The world images of the box's corners (0,0), (1,0) and (0,1) under the
// text's whole matrix.
struct Box
{
    TDoublePt Origin, Right, Up;
};
Box BoxOf(TTextElement &T)
{
    TFigureMatrix m;
    T.GetParentMatrix(m);
    T.ApplyLocalMatrix(m);
    Box b;
    MatrixTransformPoint(m, b.Origin, 0, 0);
    MatrixTransformPoint(m, b.Right, 1, 0);
    MatrixTransformPoint(m, b.Up, 0, 1);
    return b;
}

TEST(FigureTextElement, XmlDefaultsFlagsAndWriterOrder)
{
    TQVKFigure fig(nullptr);
    TTextElement *t = LoadText(fig, QStringLiteral("angle=\"30\""));
    ASSERT_TRUE(t);
    EXPECT_EQ(t->GetKindName(), QStringLiteral("Text"));
    EXPECT_EQ(t->GetText(), QStringLiteral("[empty]"));
    EXPECT_EQ(t->GetFontName(), QStringLiteral("Arial"));
    EXPECT_EQ(t->GetFontSize(), 10);
    // There is no "angle": the text neither turns nor turns with the figure.
    EXPECT_EQ(t->RotationText(), QStringLiteral("0"));
    EXPECT_FALSE(t->TurnsWithFigure());
    EXPECT_EQ(t->ScaleXText(), QStringLiteral("1.0"));
    EXPECT_EQ(Written(t), QStringLiteral("<><text name=\"\" shiftx=\"0\" shifty=\"0\" originx=\"0\" originy=\"0\" "
                                         "insertx=\"0\" inserty=\"0\" fontname=\"Arial\" fontsize=\"10\" "
                                         "value=\"[empty]\" color=\"clBlack\"/></>"));

    // Every attribute, both drawing flags: "mathimage" comes last and wins.
    t = LoadText(fig, QStringLiteral("name=\"lbl\" shiftx=\"2*3\" originx=\"12.5\" originy=\"40\" insertx=\"0.5\" "
                                     "fontname=\"Courier New\" fontsize=\"14\" color=\"clRed\" value=\"a &lt; b\" "
                                     "formula=\"1\" intfuncs=\"true\" mathimage=\"1\" isplot=\"1\" meval=\"yes\" "
                                     "plotwidth=\"300\" plotheight=\"0\" bold=\"1\" underline=\"1\""));
    ASSERT_TRUE(t);
    EXPECT_TRUE(t->MathImage());
    EXPECT_FALSE(t->Formula());
    EXPECT_TRUE(t->InterpretFunctions);
    EXPECT_EQ(t->MathImageOptions(), (TMathImageOptions{true, true, 300, 0}));
    EXPECT_TRUE(t->Font.Bold && t->Font.Underline && !t->Font.Italic && !t->Font.StrikeOut);
    EXPECT_EQ(Written(t),
              QStringLiteral("<><text name=\"lbl\" shiftx=\"2*3\" shifty=\"0\" originx=\"12.5\" originy=\"40\" "
                             "insertx=\"0.5\" inserty=\"0\" fontname=\"Courier New\" fontsize=\"14\" "
                             "value=\"a &lt; b\" color=\"clRed\" intfuncs=\"1\" mathimage=\"1\" isplot=\"1\" "
                             "meval=\"1\" plotwidth=\"300\" bold=\"1\" underline=\"1\"/></>"));

    // The whole figure reads back what it wrote.
    TQVKFigure again(nullptr);
    again.LoadFromStream(fig.SaveToStream());
    EXPECT_EQ(Written(&again), Written(&fig));

    // Setting one drawing flag clears the other; options are copied.
    TTextElement fresh(nullptr);
    EXPECT_EQ(fresh.GetFontName(), QStringLiteral("Times New Roman"));
    fresh.SetMathImage(true);
    fresh.SetFormula(true);
    EXPECT_TRUE(fresh.Formula());
    EXPECT_FALSE(fresh.MathImage());
    TMathImageOptions o{false, true, 10, 20};
    fresh.SetMathImageOptions(o);
    o.PlotWidth = 99;
    EXPECT_EQ(fresh.MathImageOptions().PlotWidth, 10);
}

TEST(FigureTextElement, TextFormatLines)
{
    struct Case
    {
        const char *Line;
        const char *Text, *PositionX, *PositionY;
    } cases[] = {
        {"TEXT, 10, 0, \"Hello\"", "Hello", "10", "99"},
        {"text, 40, 64, 'label'", "label", "40", "49"},
        {"TEXT, 5, 128, \"\"", "", "5", "-1"},
        // The field ends at the first comma, and loses its first and last
        // character whatever they are.
        {"TEXT, 0, 0, \"a, b\"", "", "0", "99"},
        {"TEXT, 0, 0, \"ab\", ignored", "ab", "0", "99"},
        {"TEXT, 0, 0, xyz", "y", "0", "99"},
    };
    for (const Case &c : cases) {
        TQVKFigure fig(nullptr);
        fig.ImportText(QStringLiteral("COLOR, RED, WHITE\n") + QLatin1String(c.Line));
        ASSERT_EQ(fig.Children.size(), 1u) << c.Line;
        auto *t = dynamic_cast<TTextElement *>(fig.Children.at(0));
        ASSERT_TRUE(t) << c.Line;
        EXPECT_EQ(t->GetText(), QLatin1String(c.Text)) << c.Line;
        EXPECT_EQ(t->PositionXText(), QLatin1String(c.PositionX)) << c.Line;
        EXPECT_EQ(t->PositionYText(), QLatin1String(c.PositionY)) << c.Line;
        // The constructor's font, not the XML default.
        EXPECT_EQ(t->GetFontName(), QStringLiteral("Times New Roman")) << c.Line;
        EXPECT_EQ(t->Name(), QStringLiteral("Text1")) << c.Line;
        EXPECT_EQ(t->ForeColor, ColorFromTDL(QStringLiteral("RED"))) << c.Line;
        EXPECT_FALSE(t->TurnsWithFigure()) << c.Line;
    }
    // A text field shorter than two characters, or none: the line raises
    // and the element is freed; the lines before stay.
    for (const char *line : {"TEXT, 0, 0, x", "TEXT, 0, 0", "TEXT, 0, 0, \"", "TEXT, zero, 0, \"a\""}) {
        TQVKFigure fig(nullptr);
        EXPECT_THROW(fig.ImportText(QStringLiteral("TEXT, 1, 1, \"ok\"\n") + QLatin1String(line)), Exception) << line;
        EXPECT_EQ(fig.Children.size(), 1u) << line;
    }
    TQVKFigure fig(nullptr);
    EXPECT_THROW(fig.ImportText(QStringLiteral("TEXT, 0, 0, x")), ERangeError);
}

TEST(FigureTextElement, TextAtYZeroSitsOnWorldY99)
{
    TQVKFigure fig(nullptr);
    fig.ImportText(QStringLiteral("TEXT, 20, 0, \"Hello\""));
    auto *t = dynamic_cast<TTextElement *>(fig.Children.at(0));
    Painted out(fig);
    EXPECT_EQ(t->MeasuredWidth, 41);
    EXPECT_EQ(t->MeasuredHeight, 13);
    const Box b = BoxOf(*t);
    EXPECT_DOUBLE_EQ(b.Origin.X, 20);
    EXPECT_DOUBLE_EQ(b.Origin.Y, 99);
    // Its top edge is 13 pixels above window row 1: only the bottom row of
    // the glyph boxes shows.
    ASSERT_EQ(out.Painter.Places.size(), 1);
    EXPECT_EQ(out.Painter.Places[0], QPoint(20, -12));
}

TEST(FigureTextElement, KeepsItsPixelSizeAndStaysUpright)
{
    struct Case
    {
        const char *Name;
        const char *Scale;
        const char *GroupAngle;
        bool TurnsWithFigure;
        // The box's origin and its two edges in world units.
        double OX, OY, RX, RY, UX, UY, TextAngle;
    } cases[] = {
        {"plain", "1", nullptr, false, 60, 40, 41, 0, 0, 13, 0},
        // The figure doubles everything but the text: the insertion point
        // moves to (120, 80), the box stays 41 x 13.
        {"figure scaled by 2", "2", nullptr, false, 120, 80, 41, 0, 0, 13, 0},
        // In a group turned by 30 degrees about (50, 40) the insertion point
        // turns with it, the box stays horizontal.
        {"group turned by 30", "1", "30", false, 50 + 10 * std::sqrt(3.0) / 2, 45, 41, 0, 0, 13, 0},
        // Only a rotation set to exactly "0" lets the box turn too.
        {"turning with the figure", "1", "30", true, 50 + 10 * std::sqrt(3.0) / 2, 45, 41 * std::sqrt(3.0) / 2, 20.5,
         -6.5, 13 * std::sqrt(3.0) / 2, 30},
    };
    for (const Case &c : cases) {
        TQVKFigure fig(nullptr);
        fig.Width = 200;
        fig.Height = 150;
        fig.SetScaleX(QLatin1String(c.Scale));
        fig.SetScaleY(QLatin1String(c.Scale));
        TAbstractElement *parent = &fig;
        if (c.GroupAngle) {
            auto *group = fig.AddElement(std::make_unique<TPartElement>(nullptr, &fig));
            group->SetInsertionX(50);
            group->SetInsertionY(40);
            group->SetRotation(QLatin1String(c.GroupAngle));
            parent = group;
        }
        auto *t = parent->AddElement(std::make_unique<TTextElement>(parent));
        t->SetText(QStringLiteral("Hello"));
        t->SetPositionX(60);
        t->SetPositionY(40);
        if (c.TurnsWithFigure)
            t->SetRotation(QStringLiteral("0"));
        Painted out(fig);
        // A turned group goes through its cosine and sine, kept to
        // four decimals.
        const double Tolerance = c.GroupAngle ? 1e-3 : 1e-9;
        EXPECT_EQ(t->ScaleXText(), QStringLiteral("41")) << c.Name;
        EXPECT_EQ(t->ScaleYText(), QStringLiteral("13")) << c.Name;
        const Box b = BoxOf(*t);
        EXPECT_NEAR(b.Origin.X, c.OX, Tolerance) << c.Name;
        EXPECT_NEAR(b.Origin.Y, c.OY, Tolerance) << c.Name;
        EXPECT_NEAR(b.Right.X - b.Origin.X, c.RX, Tolerance) << c.Name;
        EXPECT_NEAR(b.Right.Y - b.Origin.Y, c.RY, Tolerance) << c.Name;
        EXPECT_NEAR(b.Up.X - b.Origin.X, c.UX, Tolerance) << c.Name;
        EXPECT_NEAR(b.Up.Y - b.Origin.Y, c.UY, Tolerance) << c.Name;
        EXPECT_NEAR(t->TextAngle, c.TextAngle, Tolerance) << c.Name;

        // Drawn upright at the box's lower-left corner, 41 x 13 pixels.
        const int left = int(std::lround(c.OX)), bottom = 150 - int(std::lround(c.OY));
        ASSERT_EQ(out.Painter.Places.size(), 1) << c.Name;
        EXPECT_EQ(out.Painter.Places[0], QPoint(left, bottom - 13)) << c.Name;
        EXPECT_NE(out.Shown.pixel(left + 3, bottom - 5), White) << c.Name;
        EXPECT_EQ(out.Shown.pixel(left + 45, bottom - 5), White) << c.Name;
        EXPECT_EQ(out.Shown.pixel(left + 3, bottom - 16), White) << c.Name;

        // Hit test and bounds use the same box.
        TViewPort vp;
        fig.SetupViewPort(vp);
        TFigureMatrix m;
        t->GetParentMatrix(m);
        const TDoublePt inside{b.Origin.X + (b.Right.X - b.Origin.X) / 2 + (b.Up.X - b.Origin.X) / 2,
                               b.Origin.Y + (b.Right.Y - b.Origin.Y) / 2 + (b.Up.Y - b.Origin.Y) / 2};
        TFigureMatrix m2 = m;
        EXPECT_TRUE(t->HitTest(vp, m2, inside.X, inside.Y)) << c.Name;
        m2 = m;
        EXPECT_FALSE(t->HitTest(vp, m2, b.Origin.X - 3, b.Origin.Y - 3)) << c.Name;
        TDoublePtList bounds;
        t->GetBounds(bounds, m);
        ASSERT_EQ(bounds.Count(), 4) << c.Name;
    }
}

TEST(FigureTextElement, PlainTextInItsColourAndFont)
{
    TQVKFigure fig(nullptr);
    TTextElement *t = LoadText(fig, QStringLiteral("value=\"Hi\" originx=\"10\" originy=\"20\" color=\"clBlue\" "
                                                   "fontname=\"Courier New\" fontsize=\"12\""));
    fig.AntialiasText = false;
    Painted out(fig);
    EXPECT_EQ(t->MeasuredWidth, 16);
    ASSERT_EQ(out.Painter.Texts, QStringList{QStringLiteral("Hi")});
    EXPECT_EQ(out.Shown.pixel(12, 75), 0xFF0000FFu);
    EXPECT_EQ(out.Shown.pixel(12, 81), White);
    // Repainting finds the font it made.
    out.Paint(fig);
    out.Paint(fig);
    EXPECT_EQ(out.Painter.FontsMade, QStringList{QStringLiteral("Courier New")});
    EXPECT_EQ(out.Painter.Texts.size(), 3);
    // An invisible text draws nothing.
    t->Visible = false;
    out.Paint(fig);
    EXPECT_EQ(out.Painter.Texts.size(), 3);
}

TEST(FigureTextElement, FallbackTexts)
{
    struct Case
    {
        const char *Attributes;
        const char *Drawn;
    } cases[] = {
        // An equation that does not parse is drawn as plain "!ERROR".
        {"value=\"@DIV{\" formula=\"1\"", "!ERROR"},
        // A math image without a problem has no server to ask.
        {"value=\"x^2\" mathimage=\"1\"", "!Error"},
    };
    for (const Case &c : cases) {
        TQVKFigure fig(nullptr);
        TTextElement *t = LoadText(fig, QLatin1String(c.Attributes));
        ASSERT_TRUE(t) << c.Attributes;
        Painted out(fig);
        EXPECT_EQ(out.Painter.Texts, QStringList{QLatin1String(c.Drawn)}) << c.Attributes;
        EXPECT_EQ(t->MeasuredWidth, 49) << c.Attributes;
    }
    // A formula that parses is not drawn as plain text.
    TQVKFigure fig(nullptr);
    TTextElement *t = LoadText(fig, QStringLiteral("value=\"x+1\" formula=\"1\" originx=\"20\" originy=\"50\""));
    Painted out(fig);
    EXPECT_TRUE(out.Painter.Texts.isEmpty());
    EXPECT_GT(t->MeasuredWidth, 10);
    EXPECT_GT(t->MeasuredHeight, 5);
}

TEST(FigureTextElement, EmptyTextDrawsNothingAndStaysFinite)
{
    for (const char *scale : {"1", "2", "0"}) {
        TQVKFigure fig(nullptr);
        // (An empty "value" reads as "[empty]"; only code sets no text.)
        TTextElement *t = LoadText(fig, QStringLiteral("originx=\"50\" originy=\"50\""));
        t->SetText(QString());
        fig.SetScaleX(QLatin1String(scale));
        Painted out(fig);
        EXPECT_EQ(t->MeasuredWidth, 0) << scale;
        EXPECT_EQ(t->ScaleXText(), QStringLiteral("0")) << scale;
        const Box b = BoxOf(*t);
        for (double v : {b.Origin.X, b.Origin.Y, b.Right.X, b.Right.Y, b.Up.X, b.Up.Y})
            EXPECT_TRUE(std::isfinite(v)) << scale;
        for (const QString &text : {t->ScaleXText(), t->ScaleYText(), t->PositionXText(), t->PositionYText()})
            EXPECT_FALSE(text.contains(QLatin1String("nan"), Qt::CaseInsensitive)) << scale;
        for (int y = 0; y < 100; y += 3)
            for (int x = 0; x < 200; x += 3)
                ASSERT_EQ(out.Shown.pixel(x, y), White) << scale;
        // Hit tests and bounds work on the flat box.
        TViewPort vp;
        fig.SetupViewPort(vp);
        TFigureMatrix m;
        MatrixSetIdentity(m);
        EXPECT_FALSE(t->HitTest(vp, m, 50, 50)) << scale;
    }
}

TEST(FigureTextElement, ThroughTheFigureControl)
{
    // The control paints with the fonts the player has.
    TQVKFigure fig(nullptr);
    fig.LoadFromStream(QByteArray(R"(<figure width="160" height="60">)"
                                  R"(<text value="Revenue" originx="10" originy="30" color="clGreen" fontsize="12"/>)"
                                  R"(<text value="x+1" formula="1" originx="100" originy="30"/>)"
                                  R"(</figure>)"));
    TFigureControl control;
    int baseline = 0;
    fig.UpdateControl(nullptr, &control, baseline);
    EXPECT_EQ(control.size(), QSize(160, 60));
    Bitmap32 shown;
    control.Compose(shown);
    writeEnlargedPng(shown, "figures", "texts-control");
    auto inkIn = [&](QRect R) {
        int ink = 0;
        for (int y = R.top(); y <= R.bottom(); ++y)
            for (int x = R.left(); x <= R.right(); ++x)
                if (shown.pixel(x, y) != White)
                    ++ink;
        return ink;
    };
    // Each label's ink lies in its box above its baseline, none below.
    auto *label = dynamic_cast<TTextElement *>(fig.Children.at(0));
    auto *formula = dynamic_cast<TTextElement *>(fig.Children.at(1));
    const int lw = int(label->MeasuredWidth), lh = int(label->MeasuredHeight);
    EXPECT_GT(lw, 30);
    EXPECT_GT(inkIn(QRect(10, 30 - lh, lw, lh)), 20);
    EXPECT_GT(
        inkIn(QRect(100, 30 - int(formula->MeasuredHeight), int(formula->MeasuredWidth), int(formula->MeasuredHeight))),
        10);
    EXPECT_EQ(inkIn(QRect(0, 32, 160, 28)), 0);
    // The label's ink is green.
    bool green = false;
    for (int y = 30 - lh; y < 30; ++y)
        for (int x = 10; x < 10 + lw; ++x)
            green = green || shown.pixel(x, y) == 0xFF008000u;
    EXPECT_TRUE(green);
}

// Glyph outlines carry no underline or strike-out: the text draws them
// itself, as long as the text, under its baseline and through its middle.
// The three texts stand side by side on one baseline.
TEST(FigureTextElement, UnderlineAndStrikeOutAreDrawn)
{
    TQVKFigure fig(nullptr);
    fig.LoadFromStream(QByteArray(R"(<figure width="240" height="50">)"
                                  R"(<text value="Revenue" originx="5" originy="25" fontsize="12"/>)"
                                  R"(<text value="Revenue" originx="85" originy="25" fontsize="12" underline="1"/>)"
                                  R"(<text value="Revenue" originx="165" originy="25" fontsize="12" strikeout="1"/>)"
                                  R"(</figure>)"));
    TFigureControl control;
    int baseline = 0;
    fig.UpdateControl(nullptr, &control, baseline);
    Bitmap32 shown;
    control.Compose(shown);
    writeEnlargedPng(shown, "figures", "texts-underline-strikeout");
    const int w = int(dynamic_cast<TTextElement *>(fig.Children.at(0))->MeasuredWidth);
    ASSERT_GT(w, 30);
    // The rows inked along the whole of the text that starts at X.
    auto fullRows = [&](int X) {
        QList<int> rows;
        for (int y = 0; y < shown.height(); ++y) {
            bool full = true;
            for (int x = X + 1; x < X + w - 2 && full; ++x)
                full = shown.pixel(x, y) != White;
            if (full)
                rows.append(y);
        }
        return rows;
    };
    // The plain text's ink: "Revenue" has no descender, so its last row is
    // the baseline.
    int top = shown.height(), bottom = -1;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 5; x < 5 + w; ++x)
            if (shown.pixel(x, y) != White) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    ASSERT_LT(top, bottom);
    EXPECT_TRUE(fullRows(5).isEmpty());
    const QList<int> under = fullRows(85);
    ASSERT_FALSE(under.isEmpty());
    EXPECT_GE(under.first(), bottom) << "under the baseline";
    const QList<int> through = fullRows(165);
    ASSERT_FALSE(through.isEmpty());
    EXPECT_GT(through.first(), top + 1) << "below the capitals' top";
    EXPECT_LT(through.last(), bottom - 1) << "above the baseline";
}

TEST(FigureTextElement, LabelsFormulaPictureAndATurnedGroup)
{
    // A picture of our own, a plain label, a formula, and three labels in
    // a group turned by 30 degrees about (60, 40): the labels follow the
    // turn with their corners and stay horizontal.
    TQVKFigure fig(nullptr);
    fig.Width = 240;
    fig.Height = 140;
    auto *pic = fig.AddElement(std::make_unique<TPictureElement>(&fig));
    pic->Bitmap = Bitmap32(8, 8);
    pic->Bitmap.clear(0xFFFF8C00u);
    for (int i = 0; i < 8; ++i)
        pic->Bitmap.setPixel(i, i, 0xFF008080u);
    pic->SetScaleX(QStringLiteral("32"));
    pic->SetScaleY(QStringLiteral("32"));
    pic->SetPositionX(200);
    pic->SetPositionY(100);
    auto *label = fig.AddElement(std::make_unique<TTextElement>(&fig));
    label->SetText(QStringLiteral("Plain label"));
    label->SetPositionX(120);
    label->SetPositionY(110);
    label->ForeColor = 0x0000C0; // dark red
    auto *formula = fig.AddElement(std::make_unique<TTextElement>(&fig));
    formula->SetText(QStringLiteral("@DIV{F;p - v}"));
    formula->SetFormula(true);
    formula->SetPositionX(120);
    formula->SetPositionY(50);
    auto *group = fig.AddElement(std::make_unique<TPartElement>(nullptr, &fig));
    group->SetInsertionX(20);
    group->SetInsertionY(20);
    group->SetRotation(QStringLiteral("30"));
    std::vector<TTextElement *> turned;
    for (int i = 0; i < 3; ++i) {
        auto *t = group->AddElement(std::make_unique<TTextElement>(group));
        t->SetText(QStringLiteral("Label %1").arg(i + 1));
        t->SetPositionX(20 + 30 * i);
        t->SetPositionY(20);
        t->ForeColor = 0x800000; // navy
        turned.push_back(t);
    }
    TFigureControl control;
    int baseline = 0;
    fig.UpdateControl(nullptr, &control, baseline);
    Bitmap32 shown;
    control.Compose(shown);
    writeEnlargedPng(shown, "figures", "labels-formula-picture");

    // The picture fills window columns 200..231 and rows 8..39, its one-pixel
    // diagonal blended with the orange by the linear filter.
    EXPECT_COLOR_NEAR(shown.pixel(228, 12), 0xFFFF8C00u, 8);
    EXPECT_COLOR_NEAR(shown.pixel(214, 22), 0xFF008080u, 64);
    // The labels of the turned group sit on a line rising at 30 degrees,
    // each upright: the lower-left corners step by (26, 15).
    for (int i = 0; i < 3; ++i) {
        TFigureMatrix m;
        turned[std::size_t(i)]->GetParentMatrix(m);
        turned[std::size_t(i)]->ApplyLocalMatrix(m);
        TDoublePt o, r;
        MatrixTransformPoint(m, o, 0, 0);
        MatrixTransformPoint(m, r, 1, 0);
        EXPECT_NEAR(o.X, 20 + 30 * i * 0.866, 0.1) << i;
        EXPECT_NEAR(o.Y, 20 + 30 * i * 0.5, 0.1) << i;
        EXPECT_NEAR(r.Y, o.Y, 1e-9) << i;
    }
    // Each label has ink in its box and none straight under it.
    for (TTextElement *t : {label, formula, turned[0], turned[1], turned[2]}) {
        TFigureMatrix m;
        t->GetParentMatrix(m);
        t->ApplyLocalMatrix(m);
        TDoublePt o;
        MatrixTransformPoint(m, o, 0, 0);
        const int x = int(std::lround(o.X)), bottom = 140 - int(std::lround(o.Y));
        int ink = 0, below = 0;
        for (int y = bottom - int(t->MeasuredHeight); y < bottom; ++y)
            for (int dx = 0; dx < int(t->MeasuredWidth); ++dx)
                ink += shown.pixel(x + dx, y) != White;
        for (int dx = 0; dx < int(t->MeasuredWidth); ++dx)
            below += shown.pixel(x + dx, bottom + 2) != White;
        EXPECT_GT(ink, 15) << t->GetText().toStdString();
        EXPECT_EQ(below, 0) << t->GetText().toStdString();
    }
}

} // namespace

TEST(FigureTextElement, FormulaLayoutFollowsWhatItIsMadeOf)
{
    // The layout is kept between paints, so every change it depends on
    // must show at the next paint: the text, the font size, the colour.
    TQVKFigure fig(nullptr);
    fig.Width = 300;
    fig.Height = 120;
    auto *formula = fig.AddElement(std::make_unique<TTextElement>(&fig));
    formula->SetFormula(true);
    formula->SetText(QStringLiteral("x"));
    formula->SetPositionX(20);
    formula->SetPositionY(60);
    TFigureControl control;
    int baseline = 0;
    const auto paint = [&] {
        fig.UpdateControl(nullptr, &control, baseline);
        return std::pair{formula->MeasuredWidth, formula->MeasuredHeight};
    };
    const auto small = paint();
    EXPECT_EQ(paint(), small) << "an unchanged formula measures the same";
    formula->SetText(QStringLiteral("@DIV{x + 1;y}"));
    const auto fraction = paint();
    EXPECT_GT(fraction.first, small.first);
    EXPECT_GT(fraction.second, small.second);
    formula->SetFontSize(30);
    const auto larger = paint();
    EXPECT_GT(larger.first, fraction.first);
    EXPECT_GT(larger.second, fraction.second);
    // Colour: the pixels drawn take the new colour at once.
    const auto darkest = [&](Color32 Want) {
        Bitmap32 shown;
        control.Compose(shown);
        int hits = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                hits += shown.pixel(x, y) == Want;
        return hits;
    };
    formula->ForeColor = 0x0000FF; // red
    paint();
    EXPECT_GT(darkest(0xFFFF0000u), 0);
    formula->ForeColor = 0xFF0000; // blue
    paint();
    EXPECT_EQ(darkest(0xFFFF0000u), 0);
    EXPECT_GT(darkest(0xFF0000FFu), 0);
}
