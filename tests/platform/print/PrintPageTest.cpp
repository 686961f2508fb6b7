// A recorded page replays at the size it was recorded at, on any device:
// a bitmap at the printer's resolution, one at the screen's with the page
// scaled down, a PDF file; and it survives being written to its page file.
#include "platform/print/PrintPage.h"
#include "support/ImageProbe.h"

#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

constexpr int Dpi = 300;

// A page of 3 x 2 inches at 300 dpi: a bar and a word in a 100-pixel font.
std::unique_ptr<TPrintPage> SamplePage()
{
    auto page = std::make_unique<TPrintPage>(QSize(900, 600), Dpi, Dpi);
    QPainter &p = page->Canvas();
    p.fillRect(QRect(100, 100, 600, 50), Qt::black);
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(100);
    p.setFont(f);
    p.setPen(Qt::black);
    p.drawText(100, 400, QStringLiteral("MMM"));
    page->Close();
    return page;
}

QImage Bitmap(QSize Size, int DotsPerInch)
{
    QImage image(Size, QImage::Format_RGB32);
    image.fill(Qt::white);
    const int dpm = qRound(DotsPerInch / 0.0254);
    image.setDotsPerMeterX(dpm);
    image.setDotsPerMeterY(dpm);
    return image;
}

TEST(PrintPage, ReplaysAtItsOwnSizeOnDevicesOfAnyResolution)
{
    auto page = SamplePage();
    // At the printer's resolution: pixel for pixel.
    QImage full = Bitmap(QSize(900, 600), Dpi);
    {
        QPainter p(&full);
        page->Play(p);
    }
    const QRect bar = imageprobe::InkBounds(full, QRect(0, 0, 900, 200));
    const QRect word = imageprobe::InkBounds(full, QRect(0, 250, 900, 350));
    EXPECT_EQ(bar, QRect(100, 100, 600, 50));
    EXPECT_NEAR(word.left(), 100, 12);
    EXPECT_NEAR(word.bottom(), 400, 3);

    // On a screen bitmap, stretched into a third of the size: everything a
    // third, the text as well.
    for (int dpi : {96, 300, 600}) {
        SCOPED_TRACE(dpi);
        QImage small = Bitmap(QSize(300, 200), dpi);
        {
            QPainter p(&small);
            page->PlayInto(p, QRectF(0, 0, 300, 200));
        }
        const QRect b = imageprobe::InkBounds(small, QRect(0, 0, 300, 66));
        const QRect w = imageprobe::InkBounds(small, QRect(0, 84, 300, 116));
        EXPECT_NEAR(b.left(), 33, 1);
        EXPECT_NEAR(b.width(), 200, 2);
        EXPECT_NEAR(b.height(), 17, 2);
        EXPECT_NEAR(w.width(), word.width() / 3.0, 4);
        EXPECT_NEAR(w.height(), word.height() / 3.0, 3);
    }
}

TEST(PrintPage, AnotherRecordingGoesOnAfterTheEarlierContent)
{
    auto page = SamplePage();
    page->Canvas().fillRect(QRect(800, 500, 50, 50), Qt::black);
    page->Close();
    QImage image = Bitmap(QSize(900, 600), Dpi);
    {
        QPainter p(&image);
        page->Play(p);
    }
    EXPECT_EQ(imageprobe::InkBounds(image, QRect(0, 0, 900, 200)), QRect(100, 100, 600, 50));
    EXPECT_EQ(imageprobe::InkBounds(image, QRect(750, 450, 150, 150)), QRect(800, 500, 50, 50));
}

TEST(PrintPage, APageFileGivesTheSamePageBack)
{
    QTemporaryDir dir;
    auto page = SamplePage();
    const QString file = dir.filePath(QStringLiteral("page001.wmf"));
    ASSERT_TRUE(page->Save(file));
    auto back = TPrintPage::Load(file);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Size(), QSize(900, 600));
    EXPECT_EQ(back->DpiX(), Dpi);
    EXPECT_EQ(back->MMWidth(), 7620);
    QImage a = Bitmap(QSize(900, 600), Dpi), b = Bitmap(QSize(900, 600), Dpi);
    {
        QPainter pa(&a), pb(&b);
        page->Play(pa);
        back->Play(pb);
    }
    EXPECT_TRUE(imageprobe::SameImage(b, a, 0, 0, dir.filePath(QStringLiteral("diff.png"))));
    // What is not a page file reads as none.
    QFile junk(dir.filePath(QStringLiteral("junk.wmf")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a page");
    junk.close();
    EXPECT_FALSE(TPrintPage::Load(junk.fileName()));
    EXPECT_FALSE(TPrintPage::Load(dir.filePath(QStringLiteral("missing.wmf"))));
}

TEST(PrintDevice, APdfDeviceMeasuresThePaperAndRefusesAnUnwritableFile)
{
    QTemporaryDir dir;
    auto pdf = TPrintDevice::CreatePdf(dir.filePath(QStringLiteral("out.pdf")), 300);
    EXPECT_EQ(pdf->DpiX(), 300);
    EXPECT_EQ(pdf->DpiY(), 300);
    // US Letter, the paper and not the printable area.
    EXPECT_EQ(pdf->PhysicalWidth(), 2550);
    EXPECT_EQ(pdf->PhysicalHeight(), 3300);
    pdf->SetLandscape(true);
    EXPECT_EQ(pdf->PhysicalWidth(), 3300);
    EXPECT_EQ(pdf->PhysicalHeight(), 2550);
    QString error;
    QPainter *p = pdf->BeginDocument(error);
    ASSERT_TRUE(p) << error.toStdString();
    auto page = SamplePage();
    page->Play(*p);
    pdf->EndDocument();
    EXPECT_GT(QFileInfo(dir.filePath(QStringLiteral("out.pdf"))).size(), 0);

    auto bad = TPrintDevice::CreatePdf(QStringLiteral("/no/such/folder/out.pdf"));
    EXPECT_FALSE(bad->BeginDocument(error));
    EXPECT_TRUE(error.contains(QStringLiteral("/no/such/folder/out.pdf")));
}

} // namespace
