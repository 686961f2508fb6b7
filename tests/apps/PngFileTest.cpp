// The player's picture files: every kind of image comes back from the file
// with exactly its pixels, and a file that cannot be written is an error
// with the reason, not a success.
#include "PngFile.h"

#include <QColor>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A picture with what a page has: flat areas, a sharp edge, a gradient,
// and (for the formats that hold it) translucent and transparent pixels.
QImage Sample(QImage::Format Format, int Width, int Height)
{
    QImage image(Width, Height, QImage::Format_ARGB32);
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x) {
            const int alpha = x < Width / 3 ? 255 : x < 2 * Width / 3 ? (x * 37 + y) % 256 : 0;
            image.setPixel(x, y, qRgba((x * 13) % 256, y < Height / 2 ? 250 : 7, (x + y) % 256, alpha));
        }
    return image.convertToFormat(Format);
}

} // namespace

TEST(PngFile, EveryImageKindReadsBackWithItsPixels)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const struct
    {
        QImage::Format Format;
        int Width, Height;
    } cases[] = {
        {QImage::Format_RGB32, 882, 522},                 // what a widget is drawn into
        {QImage::Format_RGB32, 1, 1},                     // smallest
        {QImage::Format_RGB32, 37, 5},                    // odd width, no padding assumed
        {QImage::Format_ARGB32, 64, 40},                  // straight alpha
        {QImage::Format_ARGB32_Premultiplied, 64, 40},    // premultiplied alpha
        {QImage::Format_RGB888, 33, 9},
        {QImage::Format_Grayscale8, 20, 20},
        {QImage::Format_Indexed8, 20, 20},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "format " << int(c.Format) << ", " << c.Width << "x" << c.Height);
        const QImage image = Sample(c.Format, c.Width, c.Height);
        const QString file = dir.filePath(QStringLiteral("picture.png"));
        QString error;
        ASSERT_TRUE(WritePngFile(image, file, error)) << error.toStdString();
        const QImage read(file, "PNG");
        ASSERT_FALSE(read.isNull());
        EXPECT_EQ(read.size(), image.size());
        EXPECT_EQ(read.hasAlphaChannel(), image.hasAlphaChannel());
        EXPECT_EQ(read.convertToFormat(QImage::Format_ARGB32), image.convertToFormat(QImage::Format_ARGB32));
    }
}

TEST(PngFile, AFileThatCannotBeWrittenIsAnErrorWithItsReason)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QString error;
    EXPECT_FALSE(WritePngFile(Sample(QImage::Format_RGB32, 8, 8), dir.filePath(QStringLiteral("no/such/folder/p.png")), error));
    EXPECT_FALSE(error.isEmpty());

    error.clear();
    EXPECT_FALSE(WritePngFile(QImage(), dir.filePath(QStringLiteral("empty.png")), error));
    EXPECT_FALSE(error.isEmpty());
}
