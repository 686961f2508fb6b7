#include "platform/imaging/GifImage.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QImage RandomImage(int Width, int Height, int Colours)
{
    QImage image(Width, Height, QImage::Format_RGB32);
    QRandomGenerator random{quint32(Colours)};
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x) {
            const int k = int(random.bounded(Colours));
            image.setPixel(x, y, qRgb(k, 255 - k, (k * 7) % 256));
        }
    return image;
}

} // namespace

TEST(GifImage, ImagesOfUpTo256ColoursReadBackExactly)
{
    struct TCase
    {
        int Width, Height, Colours;
    };
    // One colour (a table of two entries, the smallest a GIF has); two; an
    // odd count; a full table of random pixels, whose codes fill the LZW
    // table and make it start over many times.
    for (const TCase c : {TCase{1, 1, 1}, TCase{7, 3, 2}, TCase{33, 65, 17}, TCase{320, 240, 256}}) {
        SCOPED_TRACE(c.Colours);
        const QImage image = RandomImage(c.Width, c.Height, c.Colours);
        const QByteArray gif = WriteGif(image);
        ASSERT_TRUE(gif.startsWith("GIF89a"));
        const QImage back = QImage::fromData(gif, "GIF");
        ASSERT_FALSE(back.isNull());
        EXPECT_EQ(back.size(), image.size());
        EXPECT_EQ(back.convertToFormat(QImage::Format_RGB32), image);
    }
}

TEST(GifImage, ManyColoursAndAlphaStillGiveAnImageOfTheSameSize)
{
    // A gradient of far more than 256 colours is reduced, not refused; an
    // image with alpha is written opaque.
    QImage image(300, 200, QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgba(x * 255 / 299, y * 255 / 199, (x + y) % 256, x % 2 ? 255 : 0));
    const QImage back = QImage::fromData(WriteGif(image), "GIF");
    ASSERT_FALSE(back.isNull());
    EXPECT_EQ(back.size(), image.size());
    // Corners keep their colours within what 256 entries can hold.
    const QRgb want = image.pixel(299, 199), got = back.pixel(299, 199);
    EXPECT_LE(std::abs(qRed(want) - qRed(got)) + std::abs(qGreen(want) - qGreen(got)) + std::abs(qBlue(want) - qBlue(got)), 96);
    EXPECT_EQ(qAlpha(got), 255);
}

TEST(GifImage, NothingToWriteGivesNoBytes)
{
    EXPECT_TRUE(WriteGif(QImage()).isEmpty());
    // Wider than a GIF's 16-bit width field.
    EXPECT_TRUE(WriteGif(QImage(65536, 1, QImage::Format_Mono)).isEmpty());
}

TEST(GifImage, SaveWritesTheFileOrLeavesTheOldOneAlone)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString name = dir.filePath(QStringLiteral("graph.gif"));
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::white);
    image.setPixel(5, 7, qRgb(255, 0, 0));
    image.setPixel(39, 29, qRgb(0, 0, 255));
    ASSERT_TRUE(SaveGifFile(image, name));
    const QImage back(name, "GIF");
    ASSERT_EQ(back.size(), QSize(40, 30));
    EXPECT_EQ(back.pixel(5, 7), qRgb(255, 0, 0));
    EXPECT_EQ(back.pixel(39, 29), qRgb(0, 0, 255));
    EXPECT_EQ(back.pixel(0, 0), qRgb(255, 255, 255));

    // A null image replaces nothing; a folder that does not exist fails.
    EXPECT_FALSE(SaveGifFile(QImage(), name));
    EXPECT_EQ(QImage(name, "GIF").size(), QSize(40, 30));
    EXPECT_FALSE(SaveGifFile(image, dir.filePath(QStringLiteral("missing/graph.gif"))));
}
