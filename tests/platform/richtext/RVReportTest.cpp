// The report cuts a document into pages between lines and table rows, at
// the device's resolution, and always makes progress.
#include "platform/richtext/RVReport.h"
#include "platform/richtext/RVTable.h"

#include "support/GuiApp.h"
#include "support/ImageProbe.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPicture>
#include <cmath>

#include <gtest/gtest.h>

namespace {

void AddText(TRVItemContainer &Items, const QString &Text)
{
    auto item = std::make_unique<TRVItem>(0);
    item->ItemText = Text;
    Items.Add(std::move(item));
}

struct TDoc
{
    TRVStyle Style;
    TRVDocument Doc{&Style};
    explicit TDoc(int Paragraphs, int Margin = 0)
    {
        TestGuiApp();
        Doc.LeftMargin = Doc.RightMargin = Doc.TopMargin = Doc.BottomMargin = Margin;
        for (int i = 0; i < Paragraphs; ++i)
            AddText(Doc.Items, QStringLiteral("Line %1").arg(i + 1));
    }
};

// The bottoms of the top-level lines, in layout pixels.
std::vector<int> LineBottoms(const TRVReportHelper &Report)
{
    std::vector<int> out;
    for (const auto &para : Report.Layout().Root().Paras)
        for (const TRVLine &line : para->Lines)
            out.push_back(para->Top + line.Top + line.Height);
    return out;
}

TEST(RVReport, PagesBreakBetweenLinesAndAddUpToTheWholeText)
{
    TDoc d(40);
    TRVReportHelper report(d.Doc);
    report.Init(400, 96);
    const std::vector<int> bottoms = LineBottoms(report);
    ASSERT_EQ(bottoms.size(), 40u);
    const int lineHeight = bottoms[0];
    const int height = lineHeight * 7 + lineHeight / 2; // seven and a half lines
    int y = 0, pages = 0;
    while (report.FormatNextPage(height)) {
        ++pages;
        EXPECT_LE(report.LastPageHeight(), height);
        y += report.LastPageHeight();
        // Every page ends at a line's bottom.
        EXPECT_NE(std::find(bottoms.begin(), bottoms.end(), y), bottoms.end()) << y;
    }
    EXPECT_EQ(pages, 6); // 40 lines, 7 a page
    EXPECT_EQ(y, report.TotalHeight());
    EXPECT_TRUE(report.Finished());
    EXPECT_EQ(report.PagesCount(), 6);
}

TEST(RVReport, HeightsAreDevicePixels)
{
    TDoc d(10, 4);
    TRVReportHelper screen(d.Doc), printer(d.Doc);
    screen.Init(400, 96);
    printer.Init(1250, 300); // the same width in inches
    ASSERT_TRUE(screen.FormatNextPage(10000));
    ASSERT_TRUE(printer.FormatNextPage(10000));
    EXPECT_NEAR(printer.LastPageHeight(), screen.LastPageHeight() * 300.0 / 96, 1);
    EXPECT_NEAR(printer.TotalHeight(), screen.TotalHeight() * 300.0 / 96, 1);
}

TEST(RVReport, APageTakesAtLeastOneLineSoEveryLoopEnds)
{
    TDoc d(5);
    TRVReportHelper report(d.Doc);
    report.Init(400, 96);
    int pages = 0;
    while (report.FormatNextPage(0) && pages < 100) {
        ++pages;
        // Taller than asked: the caller sees it did not fit.
        EXPECT_GT(report.LastPageHeight(), 0);
    }
    EXPECT_EQ(pages, 5);
    EXPECT_TRUE(report.Finished());
}

TEST(RVReport, UndoAndResetFormatAgain)
{
    TDoc d(20);
    TRVReportHelper report(d.Doc);
    report.Init(400, 96);
    const int line = LineBottoms(report)[0];
    ASSERT_TRUE(report.FormatNextPage(line * 5));
    ASSERT_TRUE(report.FormatNextPage(line * 5));
    const int second = report.LastPageHeight();
    report.UndoLastPage();
    EXPECT_EQ(report.PagesCount(), 1);
    ASSERT_TRUE(report.FormatNextPage(line * 5));
    EXPECT_EQ(report.LastPageHeight(), second);
    report.Reset();
    EXPECT_EQ(report.PagesCount(), 0);
    EXPECT_FALSE(report.Finished());
    ASSERT_TRUE(report.FormatNextPage(100000));
    EXPECT_TRUE(report.Finished());
    EXPECT_EQ(report.LastPageHeight(), report.TotalHeight());
}

TEST(RVReport, AnEmptyTextWithoutMarginsHasNoPage)
{
    TDoc d(0);
    TRVReportHelper report(d.Doc);
    report.Init(400, 96);
    EXPECT_FALSE(report.FormatNextPage(1000));
    EXPECT_TRUE(report.Finished());
}

TEST(RVReport, ATableBreaksBetweenItsRows)
{
    TDoc d(1);
    auto table = std::make_unique<TRVTableItemInfo>(12, 1);
    for (int r = 0; r < 12; ++r)
        table->Cell(r, 0)->Items.Item(0).ItemText = QStringLiteral("Row %1").arg(r + 1);
    d.Doc.Items.Add(std::move(table));
    TRVReportHelper report(d.Doc);
    report.Init(400, 96);
    // The rows' bottoms in layout pixels.
    std::vector<int> rows;
    for (const auto &para : report.Layout().Root().Paras)
        for (const TRVPiece &piece : para->Pieces)
            if (piece.Kind == TRVPiece::pkTable) {
                const TRVLine &line = para->Lines.front();
                const int top = para->Top + line.Top + line.Baseline - piece.Ascent;
                for (const TRVCellLayout &cell : para->Tables[size_t(piece.Table)]->Cells)
                    rows.push_back(top + cell.Rect.bottom() + 1);
            }
    ASSERT_EQ(rows.size(), 12u);
    // A page that ends in the middle of row 6 ends after row 5 instead.
    const int cut = (rows[4] + rows[5]) / 2;
    ASSERT_TRUE(report.FormatNextPage(cut));
    EXPECT_EQ(report.LastPageHeight(), rows[4]);
    ASSERT_TRUE(report.FormatNextPage(100000));
    EXPECT_TRUE(report.Finished());
}

TEST(RVReport, APageDrawsItsOwnLinesOnly)
{
    TDoc d(20);
    TRVReportHelper report(d.Doc);
    report.Init(300, 96);
    const int line = LineBottoms(report)[0];
    ASSERT_TRUE(report.FormatNextPage(line * 10));
    ASSERT_TRUE(report.FormatNextPage(line * 10));
    QImage image(400, 600, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter p(&image);
        report.DrawPageAt(50, 100, 2, p, false, 1000);
    }
    const QRect ink = imageprobe::InkBounds(image, image.rect());
    ASSERT_FALSE(ink.isNull());
    EXPECT_GE(ink.top(), 100);
    EXPECT_LE(ink.bottom(), 100 + report.LastPageHeight());
    EXPECT_GE(ink.left(), 50);
    // Drawn with less height than the page: cut there.
    image.fill(Qt::white);
    {
        QPainter p(&image);
        report.DrawPageAt(50, 100, 2, p, false, line * 3);
    }
    EXPECT_LE(imageprobe::InkBounds(image, image.rect()).bottom(), 100 + line * 3);
}

// A picture W x H whose columns are coloured by their x: red below the
// first third, green below two thirds, blue beyond.
std::unique_ptr<TRVGraphicItemInfo> Thirds(int W, int H)
{
    QImage image(W, H, QImage::Format_RGB32);
    for (int x = 0; x < W; ++x)
        for (int y = 0; y < H; ++y)
            image.setPixel(x, y, x < W / 3 ? qRgb(255, 0, 0) : x < 2 * W / 3 ? qRgb(0, 255, 0) : qRgb(0, 0, 255));
    auto item = std::make_unique<TRVGraphicItemInfo>();
    item->Picture.Image = image;
    return item;
}

int Count(const QImage &Image, QRgb Colour)
{
    int n = 0;
    for (int y = 0; y < Image.height(); ++y)
        for (int x = 0; x < Image.width(); ++x)
            n += Image.pixel(x, y) == Colour ? 1 : 0;
    return n;
}

// Nothing wider than the page is cut at its side: a picture of three page
// widths prints in bands one below the other, every column of it once and
// within the width, breaking pages between the bands; a picture a little
// wider than the page is scaled down to it; text around them prints as laid
// out.
TEST(RVReport, ABoxWiderThanThePagePrintsWholeInBandsOrScaled)
{
    struct TCase
    {
        int PictureWidth;
        int Bands; // 0: scaled
    };
    for (const TCase c : {TCase{590, 3}, TCase{250, 0}}) {
        SCOPED_TRACE(c.PictureWidth);
        TDoc d(1);
        d.Doc.Items.Add(Thirds(c.PictureWidth, 40));
        AddText(d.Doc.Items, QStringLiteral("After"));
        TRVReportHelper report(d.Doc);
        report.Init(200, 96);
        const std::vector<int> bottoms = LineBottoms(report);
        ASSERT_EQ(bottoms.size(), 3u);
        // The picture's box and line: its size and spacing.
        const int text = bottoms[0], line = bottoms[1] - bottoms[0], after = bottoms[2] - bottoms[1];
        const int box = report.Layout().BoxWidth();
        ASSERT_GT(box, 200);
        const double fit = 200.0 / box;
        EXPECT_EQ(c.Bands ? 0 : 1, fit >= TRVReportHelper::MinFitScale ? 1 : 0);
        const int wide =
            c.Bands ? c.Bands * line + (c.Bands - 1) * TRVReportHelper::BandGap : int(std::ceil(line * fit));
        EXPECT_EQ(report.TotalHeight(), text + wide + after);
        // Pages of 50 pixels: a band, or the scaled picture, at a time.
        QImage all(200, report.TotalHeight() + 60, QImage::Format_RGB32);
        all.fill(Qt::white);
        int y = 0, pages = 0;
        {
            QPainter p(&all);
            while (report.FormatNextPage(50)) {
                ++pages;
                report.DrawPageAt(0, y, pages, p, false, 50);
                y += report.LastPageHeight();
            }
        }
        EXPECT_EQ(y, report.TotalHeight());
        EXPECT_GE(pages, c.Bands ? c.Bands : 1);
        // Each third's area as printed.
        const double colour = c.Bands ? c.PictureWidth / 3 * 40 : c.PictureWidth / 3 * fit * 40 * fit;
        for (QRgb rgb : {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)})
            EXPECT_NEAR(Count(all, rgb), colour, colour / 10) << std::hex << rgb;
        all.save(QDir(QString::fromStdString(::testing::TempDir()))
                     .filePath(c.Bands ? QStringLiteral("wide-box-bands.png") : QStringLiteral("wide-box-scaled.png")));
    }
}

// An item with a page break before it starts a page, wherever the page
// would have ended: before a text, before a picture scaled to the width,
// and before a picture in bands right after another such picture. A page
// break before the first item makes no empty page.
TEST(RVReport, APageBreakStartsAPageAtItsItem)
{
    struct TCase
    {
        const char *Name;
        int FirstWidth;  // a picture after "Line 1"; 0: none
        int SecondWidth; // the item after the break: a picture, or 0: text
    };
    for (const TCase c : {TCase{"text", 0, 0}, TCase{"scaled picture", 0, 250}, TCase{"bands after bands", 590, 590}}) {
        SCOPED_TRACE(c.Name);
        TDoc d(1);
        d.Doc.Items.Item(0).PageBreakBefore = true;
        if (c.FirstWidth)
            d.Doc.Items.Add(Thirds(c.FirstWidth, 40));
        else
            AddText(d.Doc.Items, QStringLiteral("« Zeile 2 »"));
        if (c.SecondWidth)
            d.Doc.Items.Add(Thirds(c.SecondWidth, 40));
        else
            AddText(d.Doc.Items, QStringLiteral("Écart €"));
        d.Doc.Items.Item(2).PageBreakBefore = true;
        AddText(d.Doc.Items, QStringLiteral("Ende"));
        TRVReportHelper report(d.Doc);
        report.Init(200, 96);
        const std::vector<int> bottoms = LineBottoms(report);
        // The first picture prints in three bands a gap apart.
        const int before = c.FirstWidth ? bottoms[0] + 3 * (bottoms[1] - bottoms[0]) + 2 * TRVReportHelper::BandGap
                                        : bottoms[1];
        ASSERT_TRUE(report.FormatNextPage(10000));
        EXPECT_EQ(report.LastPageHeight(), before);
        EXPECT_FALSE(report.Finished());
        ASSERT_TRUE(report.FormatNextPage(10000));
        EXPECT_EQ(report.LastPageHeight(), report.TotalHeight() - before);
        EXPECT_TRUE(report.Finished());
    }
}

} // namespace

// Background pictures of cells print on the page that holds their row: a
// table cut between its rows shows the first cell's stretched picture on
// the first page and the second's centred one, whole and only once, on the
// next.
TEST(RVReport, CellBackgroundPicturesPrintWithTheirRows)
{
    TDoc d(1);
    const auto solid = [](QRgb Colour, int Size) {
        QImage image(Size, Size, QImage::Format_RGB32);
        image.fill(Colour);
        return TRVPicture::FromImage(image);
    };
    const QRgb red = qRgb(220, 0, 0), green = qRgb(0, 160, 0);
    auto table = std::make_unique<TRVTableItemInfo>(2, 1);
    table->BestWidth = 120;
    for (int r = 0; r < 2; ++r) {
        table->Cell(r, 0)->BestHeight = 40;
        table->Cell(r, 0)->Items.Item(0).ItemText = QString();
    }
    table->Cell(0, 0)->BackgroundStyle = TRVItemBackgroundStyle::Stretch;
    table->Cell(0, 0)->BackgroundImage = solid(red, 4);
    table->Cell(1, 0)->BackgroundStyle = TRVItemBackgroundStyle::Center;
    table->Cell(1, 0)->BackgroundImage = solid(green, 6);
    d.Doc.Items.Add(std::move(table));
    TRVReportHelper report(d.Doc);
    report.Init(400, 96);
    const int firstRow = LineBottoms(report)[0] + 45; // the text line, then into row 2
    ASSERT_TRUE(report.FormatNextPage(firstRow));
    ASSERT_TRUE(report.FormatNextPage(10000));
    ASSERT_TRUE(report.Finished());
    QImage page[2];
    for (int i = 0; i < 2; ++i) {
        page[i] = QImage(400, 200, QImage::Format_RGB32);
        page[i].fill(Qt::white);
        QPainter p(&page[i]);
        report.DrawPageAt(0, 0, i + 1, p, false, 200);
    }
    EXPECT_GE(Count(page[0], red), 100 * 30);
    EXPECT_EQ(Count(page[0], green), 0);
    EXPECT_EQ(Count(page[1], red), 0);
    EXPECT_EQ(Count(page[1], green), 36);
}

namespace {

// Pixels that no compression shrinks, so that a recording's size tells how
// much of a picture it keeps.
QImage Noise(int Width, int Height)
{
    QImage image(Width, Height, QImage::Format_RGB32);
    quint32 seed = 12345;
    for (int y = 0; y < Height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < Width; ++x) {
            seed = seed * 1664525u + 1013904223u;
            line[x] = 0xFF000000u | (seed >> 8);
        }
    }
    return image;
}

qint64 RecordedSize(const QImage &Image)
{
    QPicture picture;
    {
        QPainter p(&picture);
        p.drawImage(QPoint(0, 0), Image);
    }
    return picture.size();
}

} // namespace

// A recorded page keeps every image drawn on it whole (and a PDF then
// compresses each): a picture taller than a page keeps on each page only
// the part that page shows, and a picture printed smaller than its pixels
// is kept at the size it prints at, once however often it is drawn.
TEST(RVReport, APageKeepsOnlyWhatItShowsOfALargePicture)
{
    const QImage large = Noise(300, 3000);
    const qint64 whole = RecordedSize(large);
    struct Case
    {
        const char *Name;
        int Copies;
        int Shown; // the side each copy is shown at, 0 for its own size
    } cases[] = {
        {"a picture over many pages", 1, 0},
        {"the same picture small in twenty places", 20, 40},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        TDoc d(0);
        for (int i = 0; i < c.Copies; ++i) {
            auto picture = std::make_unique<TRVGraphicItemInfo>();
            picture->Picture = TRVPicture::FromImage(large);
            picture->ImageWidth = picture->ImageHeight = c.Shown;
            d.Doc.Items.Add(std::move(picture));
        }
        TRVReportHelper report(d.Doc);
        report.Init(400, 96);
        ASSERT_TRUE(report.FormatNextPage(300));
        QPicture page;
        {
            QPainter p(&page);
            report.DrawPageAt(0, 0, 1, p, false, 300);
        }
        EXPECT_GT(page.size(), 0);
        EXPECT_LT(page.size(), whole / 4);
    }
}
