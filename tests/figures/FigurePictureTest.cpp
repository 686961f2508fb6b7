// The picture element: a PNG read from its Base64 lines and written back to
// the same lines, alpha kept; its placement ("width" and "height", Scale
// off); drawn upright whatever the corners' order, nearest pixel or linear
// by the figure's antialiasing; and the pictures refused while reading.

#include "figures/FigurePicture.h"
#include "figures/LineCodec.h"
#include "figures/QVKFigure.h"
#include "problem/QVKPictureBudget.h"
#include "problem/QVKProblem.h"

#include "support/BitmapProbe.h"
#include "support/WrittenXml.h"
#include "utils/Exceptions.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

namespace {

constexpr Color32 Red = 0xFFFF0000u, Green = 0xFF00FF00u, Blue = 0xFF0000FFu, Yellow = 0xFFFFFF00u;
constexpr Color32 White = 0xFFFFFFFFu;

// A 2 x 2 picture: red, green over blue, and a yellow that is half
// transparent.
Bitmap32 Quad()
{
    Bitmap32 b(2, 2);
    b.setPixel(0, 0, Red);
    b.setPixel(1, 0, Green);
    b.setPixel(0, 1, Blue);
    b.setPixel(1, 1, (Yellow & 0x00FFFFFFu) | 0x80000000u);
    return b;
}

QStringList PngLines(const Bitmap32 &Bitmap)
{
    TPictureElement holder(nullptr);
    holder.Bitmap = Bitmap;
    QStringList lines;
    StreamToLines(holder.SavePng(), lines);
    return lines;
}

QString PictureXml(const QString &Attributes, const QStringList &Lines)
{
    return QStringLiteral("<figure width=\"100\" height=\"100\"><picture name=\"Logo\" %1>%2</picture></figure>")
        .arg(Attributes, Lines.join(QStringLiteral("\n")));
}

TPictureElement *LoadPicture(TQVKFigure &Fig, const QString &Xml)
{
    Fig.LoadFromStream(Xml.toUtf8());
    return Fig.Children.empty() ? nullptr : dynamic_cast<TPictureElement *>(Fig.Children.at(0));
}

// The figure painted over opaque white, as its control shows it.
Bitmap32 Shown(TQVKFigure &Fig)
{
    Bitmap32 bitmap(Fig.Width, Fig.Height);
    TGR32ShapePainter painter;
    TViewPort viewPort;
    painter.SetBuffer(&bitmap);
    Fig.PaintTo(painter, viewPort);
    Bitmap32 shown(Fig.Width, Fig.Height);
    shown.clear(White);
    bitmap.setDrawMode(Bitmap32::DrawMode::Blend);
    bitmap.drawTo(shown, 0, 0);
    return shown;
}

TEST(FigurePicture, ReadAndWrittenBackToTheSameLines)
{
    const QStringList lines = PngLines(Quad());
    ASSERT_GE(lines.size(), 2);
    TQVKFigure fig(nullptr);
    TPictureElement *p = LoadPicture(
        fig,
        PictureXml(QStringLiteral("originx=\"10\" originy=\"20\" shiftx=\"1+1\" width=\"40\" height=\"30\""), lines));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->GetKindName(), QStringLiteral("Picture"));
    ASSERT_EQ(p->Bitmap.width(), 2);
    ASSERT_EQ(p->Bitmap.height(), 2);
    EXPECT_EQ(p->Bitmap.pixel(0, 0), Red);
    EXPECT_EQ(p->Bitmap.pixel(1, 0), Green);
    EXPECT_EQ(p->Bitmap.pixel(0, 1), Blue);
    // Transparency stays in the bitmap as the PNG has it.
    EXPECT_EQ(p->Bitmap.pixel(1, 1), 0x80FFFF00u);

    const QString written = Written(p);
    EXPECT_TRUE(written.contains(
        QStringLiteral("<picture name=\"Logo\" shiftx=\"1+1\" shifty=\"0\" originx=\"10\" originy=\"20\" insertx=\"0\" "
                       "inserty=\"0\" width=\"40\" height=\"30\">")))
        << written.toStdString();
    // Every line ends in CR LF; the lines are the ones read.
    TXmlDocument doc;
    TXmlNode root = doc.CreateElement(QStringLiteral("figure"));
    doc.SetDocumentElement(root);
    p->WriteToXML(root);
    const QString text = root.FirstChild().FirstChild().Value();
    EXPECT_EQ(text, lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));

    // The whole figure round-trips through its stream.
    TQVKFigure again(nullptr);
    TPictureElement *q = LoadPicture(again, QString::fromUtf8(fig.SaveToStream()));
    ASSERT_TRUE(q);
    EXPECT_EQ(q->Bitmap.toImage(), p->Bitmap.toImage());
    EXPECT_EQ(Written(q), written);
}

TEST(FigurePicture, PlacementDefaultsAndScaleOff)
{
    TQVKFigure fig(nullptr);
    TPictureElement *p = LoadPicture(fig, PictureXml(QString(), PngLines(Quad())));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->ScaleXText(), QStringLiteral("10"));
    EXPECT_EQ(p->ScaleYText(), QStringLiteral("10"));
    EXPECT_EQ(p->TranslationX(), QStringLiteral("0"));
    EXPECT_TRUE(p->Scale());

    // Scale off: the scales become the pixel size and stay it.
    p->SetScale(false);
    EXPECT_EQ(p->ScaleXText(), QStringLiteral("2"));
    EXPECT_EQ(p->ScaleYText(), QStringLiteral("2"));
    p->SetScaleX(QStringLiteral("50"));
    p->SetScaleY(QStringLiteral("70"));
    TXmlDocument doc;
    TXmlNode again = doc.ImportXml(QStringLiteral("<picture width=\"80\" height=\"90\"/>"));
    p->ReadFromXML(again);
    EXPECT_EQ(p->ScaleXText(), QStringLiteral("2"));
    EXPECT_EQ(p->ScaleYText(), QStringLiteral("2"));
    // Turning it back on lets values in again; the element read without a
    // child has no picture.
    p->SetScale(true);
    p->SetScaleX(QStringLiteral("50"));
    EXPECT_EQ(p->ScaleXText(), QStringLiteral("50"));
    EXPECT_TRUE(p->Bitmap.isEmpty());
}

TEST(FigurePicture, DrawnUprightWhateverTheCornersOrder)
{
    // The 2 x 2 picture into 40 x 40 pixels, its lower-left corner at world
    // (30, 30): window columns 30..69, rows 30..69.
    struct Case
    {
        const char *Name, *Attributes;
    } cases[] = {
        {"plain", "originx=\"30\" originy=\"30\" width=\"40\" height=\"40\""},
        {"negative scales", "originx=\"70\" originy=\"70\" width=\"-40\" height=\"-40\""},
        {"mirrored x", "originx=\"70\" originy=\"30\" width=\"-40\" height=\"40\""},
        {"insertion at the far corner", "originx=\"70\" originy=\"70\" insertx=\"1\" inserty=\"1\" width=\"40\" "
                                        "height=\"40\""},
    };
    for (const Case &c : cases) {
        TQVKFigure fig(nullptr);
        ASSERT_TRUE(LoadPicture(fig, PictureXml(QLatin1String(c.Attributes), PngLines(Quad())))) << c.Name;
        fig.AntialiasShapes = false;
        const Bitmap32 shown = Shown(fig);
        EXPECT_EQ(shown.pixel(35, 35), Red) << c.Name;
        EXPECT_EQ(shown.pixel(65, 35), Green) << c.Name;
        EXPECT_EQ(shown.pixel(35, 65), Blue) << c.Name;
        // Copied opaquely: the half-transparent yellow is as it is, not
        // laid over what was below.
        EXPECT_COLOR_NEAR(shown.pixel(65, 65), 0xFFFFFF7Fu, 2) << c.Name;
        EXPECT_EQ(shown.pixel(29, 50), White) << c.Name;
        EXPECT_EQ(shown.pixel(70, 50), White) << c.Name;
        EXPECT_EQ(shown.pixel(50, 29), White) << c.Name;
        EXPECT_EQ(shown.pixel(50, 70), White) << c.Name;
    }

    // A half turn about the centre only moves the corners: still upright.
    TQVKFigure fig(nullptr);
    TPictureElement *p = LoadPicture(
        fig, PictureXml(QStringLiteral("originx=\"50\" originy=\"50\" insertx=\"0.5\" inserty=\"0.5\" width=\"40\" "
                                       "height=\"40\""),
                        PngLines(Quad())));
    p->SetRotation(QStringLiteral("180"));
    fig.AntialiasShapes = false;
    const Bitmap32 shown = Shown(fig);
    writeEnlargedPng(shown, "figures", "picture-half-turn");
    EXPECT_EQ(shown.pixel(35, 35), Red);
    EXPECT_EQ(shown.pixel(35, 65), Blue);
}

TEST(FigurePicture, NearestPixelUnlessTheFigureAntialiases)
{
    // Red beside blue stretched to 40 pixels: hard edge, or a blend.
    Bitmap32 pair(2, 1);
    pair.setPixel(0, 0, Red);
    pair.setPixel(1, 0, Blue);
    for (bool aa : {false, true}) {
        TQVKFigure fig(nullptr);
        ASSERT_TRUE(
            LoadPicture(fig, PictureXml(QStringLiteral("originx=\"0\" originy=\"40\" width=\"40\" height=\"20\""),
                                        PngLines(pair))));
        fig.AntialiasShapes = aa;
        const Bitmap32 shown = Shown(fig);
        const int row = 50;
        EXPECT_EQ(shown.pixel(2, row), Red) << aa;
        EXPECT_EQ(shown.pixel(37, row), Blue) << aa;
        int mixed = 0;
        for (int x = 0; x < 40; ++x) {
            const Color32 c = shown.pixel(x, row);
            if (c != Red && c != Blue)
                ++mixed;
        }
        if (aa) {
            EXPECT_GE(mixed, 10);
            EXPECT_COLOR_NEAR(shown.pixel(20, row), 0xFF800080u, 16);
        } else {
            EXPECT_EQ(mixed, 0);
            EXPECT_EQ(shown.pixel(19, row), Red);
            EXPECT_EQ(shown.pixel(20, row), Blue);
        }
    }
}

TEST(FigurePicture, HitTestCoversItsBox)
{
    TQVKFigure fig(nullptr);
    TPictureElement *p = LoadPicture(
        fig, PictureXml(QStringLiteral("originx=\"30\" originy=\"30\" width=\"40\" height=\"20\""), PngLines(Quad())));
    TViewPort vp;
    fig.SetupViewPort(vp);
    struct Case
    {
        double X, Y;
        bool Hit;
    } cases[] = {{50, 40, true}, {31, 31, true}, {69, 49, true}, {29, 40, false}, {50, 51, false}, {75, 40, false}};
    for (const Case &c : cases) {
        TFigureMatrix m;
        MatrixSetIdentity(m);
        EXPECT_EQ(p->HitTest(vp, m, c.X, c.Y), c.Hit) << c.X << "," << c.Y;
    }
}

TEST(FigurePicture, EmptyElementsHoldNoPicture)
{
    for (const char *xml : {"<figure><picture width=\"40\" height=\"40\"/></figure>",
                            "<figure><picture width=\"40\" height=\"40\">\n  \n</picture></figure>"}) {
        TQVKFigure fig(nullptr);
        TPictureElement *p = LoadPicture(fig, QLatin1String(xml));
        ASSERT_TRUE(p) << xml;
        EXPECT_TRUE(p->Bitmap.isEmpty()) << xml;
        const Bitmap32 shown = Shown(fig);
        for (int y = 0; y < shown.height(); y += 7)
            for (int x = 0; x < shown.width(); x += 7)
                ASSERT_EQ(shown.pixel(x, y), White) << xml;
        // Written without text, read back the same.
        EXPECT_TRUE(Written(p).contains(QStringLiteral("width=\"40\" height=\"40\"/>"))) << Written(p).toStdString();
    }
}

// One PNG chunk: length, type, data and CRC.
QByteArray PngChunk(const QByteArray &Type, const QByteArray &Data)
{
    QByteArray out;
    for (int shift : {24, 16, 8, 0})
        out += char((Data.size() >> shift) & 0xFF);
    const QByteArray body = Type + Data;
    quint32 crc = 0xFFFFFFFFu;
    for (char ch : body) {
        crc ^= quint8(ch);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    crc ^= 0xFFFFFFFFu;
    out += body;
    for (int shift : {24, 16, 8, 0})
        out += char((crc >> shift) & 0xFF);
    return out;
}

// A PNG whose header says Width x Height and whose pixel data is junk.
QByteArray PngHeader(quint32 Width, quint32 Height)
{
    QByteArray ihdr;
    for (quint32 v : {Width, Height})
        for (int shift : {24, 16, 8, 0})
            ihdr += char((v >> shift) & 0xFF);
    ihdr += QByteArray("\x08\x06\x00\x00\x00", 5); // 8-bit RGBA
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + PngChunk("IHDR", ihdr) + PngChunk("IDAT", QByteArray("junk"))
           + PngChunk("IEND", QByteArray());
}

TEST(FigurePicture, BadPicturesFailTheFigure)
{
    struct Case
    {
        const char *Name;
        QByteArray Data;
        const char *Message;
    } cases[] = {
        {"not a PNG", QByteArray("GIF89a not a png at all"), "not a PNG"},
        {"a huge header", PngHeader(50000, 50000), "refused"},
        {"a wide header", PngHeader(MaxPictureSize + 1, 1), "refused"},
        {"a header without pixels", PngHeader(4, 4), "not a PNG"},
    };
    for (const Case &c : cases) {
        QStringList lines;
        StreamToLines(c.Data, lines);
        TQVKFigure fig(nullptr);
        try {
            fig.LoadFromStream(PictureXml(QString(), lines).toUtf8());
            ADD_FAILURE() << c.Name << ": no exception";
        } catch (const Exception &e) {
            EXPECT_TRUE(e.Message.contains(QLatin1String(c.Message))) << c.Name << ": " << e.what();
        }
        // The figure frees the element it could not read.
        EXPECT_TRUE(fig.Children.empty()) << c.Name;
    }
    // Lines with characters the codec refuses fail the same way.
    TQVKFigure fig(nullptr);
    EXPECT_THROW(fig.LoadFromStream(PictureXml(QString(), {QStringLiteral("iVBO\tRw0K")}).toUtf8()), ERangeError);
    EXPECT_TRUE(fig.Children.empty());
}

TEST(FigurePicture, PicturesPastTheProblemsTotalAreRefused)
{
    // Each picture is within its own cap; together they may not pass the
    // problem's total. The count stands near the total, so that a 2 x 2
    // picture fits exactly and the next one is refused.
    TQVKProblem problem;
    ASSERT_TRUE(ChargePicturePixels(&problem, MaxProblemPicturePixels - 4));
    const QString xml = PictureXml(QString(), PngLines(Quad()));
    TQVKFigure first(nullptr);
    first.SetProblem(&problem);
    EXPECT_TRUE(LoadPicture(first, xml));
    EXPECT_EQ(PicturePixels(&problem), MaxProblemPicturePixels);
    TQVKFigure second(nullptr);
    second.SetProblem(&problem);
    try {
        second.LoadFromStream(xml.toUtf8());
        ADD_FAILURE() << "no exception";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message, QStringLiteral("Figure picture of 2 x 2 pixels refused: the pictures of a problem hold "
                                            "at most %1 pixels in all")
                                 .arg(MaxProblemPicturePixels));
    }
    EXPECT_TRUE(second.Children.empty());
    EXPECT_EQ(PicturePixels(&problem), MaxProblemPicturePixels);
    // A picture that fails to decode gives its charge back.
    QStringList junk;
    StreamToLines(PngHeader(4, 4), junk);
    problem.Clear();
    TQVKFigure broken(nullptr);
    broken.SetProblem(&problem);
    EXPECT_THROW(broken.LoadFromStream(PictureXml(QString(), junk).toUtf8()), Exception);
    EXPECT_EQ(PicturePixels(&problem), 0);
    // A cleared problem starts again; a figure of no problem is never refused.
    TQVKFigure third(nullptr);
    third.SetProblem(&problem);
    EXPECT_TRUE(LoadPicture(third, xml));
    EXPECT_EQ(PicturePixels(&problem), 4);
    TQVKFigure alone(nullptr);
    EXPECT_TRUE(LoadPicture(alone, xml));
}

} // namespace
