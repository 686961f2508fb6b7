// The rich-text document model: style sheet operations with their number
// maps, tables with spans, walks, and the hosted-control item.

#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVPicture.h"
#include "platform/richtext/RVTable.h"

#include <QFont>
#include <QVariant>

#include <gtest/gtest.h>

namespace {

TFontInfo Font(const QString &Name, int Size = 10, unsigned Style = 0)
{
    TFontInfo f;
    f.StyleName = Name;
    f.Size = Size;
    f.Style = Style;
    return f;
}

TEST(RVStyleTest, NewSheetHoldsOneDefaultTextAndParagraphStyle)
{
    const TRVStyle sheet;
    ASSERT_EQ(sheet.TextStyles.size(), 1);
    ASSERT_EQ(sheet.ParaStyles.size(), 1);
    EXPECT_TRUE(sheet.ListStyles.isEmpty());
    const TFontInfo &f = sheet.TextStyles[0];
    EXPECT_EQ(f.FontName, QStringLiteral("Arial"));
    EXPECT_EQ(f.Size, 10);
    EXPECT_EQ(f.Color, rvcolors::clWindowText);
    EXPECT_EQ(f.BackColor, rvcolors::clNone);
    EXPECT_EQ(f.StyleName, QStringLiteral("Font Style"));
    EXPECT_EQ(sheet.ParaStyles[0].StyleName, QStringLiteral("Paragraph Style"));
}

TEST(RVStyleTest, FindByNameIgnoresCaseAndTakesTheFirst)
{
    TRVStyle sheet;
    sheet.AddTextStyle(Font(QStringLiteral("Bold")));
    sheet.AddTextStyle(Font(QStringLiteral("BOLD")));
    EXPECT_EQ(sheet.FindTextStyleByName(QStringLiteral("bold")), 1);
    EXPECT_EQ(sheet.FindTextStyleByName(QStringLiteral("Italic")), -1);
    EXPECT_EQ(sheet.FindListStyleByName(QStringLiteral("x")), -1);
}

TEST(RVStyleTest, MergeMapsEqualStylesAndAppendsOthers)
{
    QList<TFontInfo> target{Font(QStringLiteral("Normal")), Font(QStringLiteral("Bold"), 10, fsBold)};
    const QList<TFontInfo> source{Font(QStringLiteral("Bold"), 10, fsBold), Font(QStringLiteral("Big"), 14),
                                  Font(QStringLiteral("Normal"))};
    EXPECT_EQ(RVMergeStyles(target, source), (QList<int>{1, 2, 0}));
    ASSERT_EQ(target.size(), 3);
    EXPECT_EQ(target[2].StyleName, QStringLiteral("Big"));

    // The mapping merge adds nothing and takes the most similar style.
    QList<TFontInfo> view{Font(QStringLiteral("Normal")), Font(QStringLiteral("Heading"), 16, fsBold)};
    const QList<TFontInfo> text{Font(QStringLiteral("Title"), 18, fsBold), Font(QStringLiteral("Body"), 10)};
    EXPECT_EQ(RVMapStyles(view, text), (QList<int>{1, 0}));
    EXPECT_EQ(view.size(), 2);
}

TEST(RVTableTest, MergeCellsCutsSpansAtTheTableAndOtherSpans)
{
    TRVTableItemInfo table(3, 3);
    table.MergeCells(0, 1, 5, 1); // only two columns remain to the right edge
    EXPECT_EQ(table.Cell(0, 1)->ColSpan, 2);
    EXPECT_EQ(table.Cell(0, 2), nullptr);
    table.MergeCells(0, 0, 2, 2); // (0,1) spans already: stop before it
    EXPECT_EQ(table.Cell(0, 0)->ColSpan, 1);
    EXPECT_EQ(table.Cell(0, 0)->RowSpan, 2);
    EXPECT_EQ(table.Cell(1, 0), nullptr);
    table.MergeCells(2, 2, -4, 99);
    EXPECT_EQ(table.Cell(2, 2)->RowSpan, 1);
    EXPECT_EQ(table.Cell(5, 5), nullptr);

    TRVTableItemInfo huge(5000, 2);
    EXPECT_EQ(huge.RowCount(), TRVTableItemInfo::MaxRowsOrCols);
}

std::unique_ptr<TRVItem> Text(int Style, const QString &S)
{
    auto item = std::make_unique<TRVItem>(Style);
    item->ItemText = S;
    return item;
}

TEST(RVDocumentTest, WalksCellsDepthFirstAndRenumbersAfterDeletingUnusedStyles)
{
    TRVStyle sheet;
    for (int i = 1; i <= 5; ++i) {
        TFontInfo f = Font(QStringLiteral("S%1").arg(i), 10 + i);
        f.Standard = false;
        sheet.AddTextStyle(f);
    }
    TRVDocument doc(&sheet);
    doc.Items.Add(Text(5, QStringLiteral("a")));
    auto table = std::make_unique<TRVTableItemInfo>(1, 2);
    table->Cell(0, 0)->Items.Clear();
    table->Cell(0, 0)->Items.Add(Text(3, QStringLiteral("b")));
    auto control = std::make_unique<TQVKRVControlItemInfo>(new QObject, TRVVAlign::Baseline, 5, &sheet);
    QObject *hosted = control->Control();
    table->Cell(0, 1)->Items.Clear();
    table->Cell(0, 1)->Items.Add(std::move(control));
    doc.Items.Add(std::move(table));
    doc.Items.Add(Text(0, QStringLiteral("c")));

    QStringList order;
    RVForEachItem(doc.Items, [&](TRVItem &item, TRVItemContainer &, int index) {
        order << QStringLiteral("%1:%2").arg(item.StyleNo).arg(index);
    });
    EXPECT_EQ(order.join(u' '), QStringLiteral("5:0 -60:1 3:0 -301:0 0:2"));

    doc.DeleteUnusedStyles();
    // Styles 1, 2 and 4 go; 3 becomes 1 and 5 becomes 2.
    ASSERT_EQ(sheet.TextStyles.size(), 3);
    EXPECT_EQ(doc.Items.Item(0).StyleNo, 2);
    auto &t = static_cast<TRVTableItemInfo &>(doc.Items.Item(1));
    EXPECT_EQ(t.Cell(0, 0)->Items.Item(0).StyleNo, 1);
    auto &c = static_cast<TQVKRVControlItemInfo &>(t.Cell(0, 1)->Items.Item(0));
    EXPECT_EQ(c.TextStyleNo(), 2);
    // The control keeps the same font as before.
    EXPECT_EQ(hosted->property("font").value<QFont>().pointSize(), 15);
}

TEST(RVControlItemTest, AppliesItsTextStyleToTheHostedControl)
{
    TRVStyle sheet;
    TFontInfo bold = Font(QStringLiteral("Bold"), 12, fsBold | fsItalic);
    bold.FontName = QStringLiteral("Times New Roman");
    sheet.AddTextStyle(bold);
    auto *control = new QObject;
    TQVKRVControlItemInfo item(control, TRVVAlign::Baseline, 0, &sheet);
    QFont f = control->property("font").value<QFont>();
    EXPECT_EQ(f.family(), QStringLiteral("Arial"));
    EXPECT_EQ(f.pointSize(), 10);

    item.SetTextStyleNo(1);
    f = control->property("font").value<QFont>();
    EXPECT_EQ(f.family(), QStringLiteral("Times New Roman"));
    EXPECT_TRUE(f.bold());
    EXPECT_TRUE(f.italic());

    // The same number again does not touch the control; a number outside the
    // sheet leaves it as it is.
    control->setProperty("font", QVariant());
    item.SetTextStyleNo(1);
    EXPECT_FALSE(control->property("font").isValid());
    item.SetTextStyleNo(-1);
    item.SetTextStyleNo(7);
    EXPECT_FALSE(control->property("font").isValid());
}

TEST(RVColorTest, ColoursAndNumbersReadAsStored)
{
    TColor c = 0;
    EXPECT_TRUE(StringToColor(QStringLiteral("clred"), c));
    EXPECT_EQ(c, rvcolors::clRed);
    EXPECT_TRUE(StringToColor(QStringLiteral("$00FF0000"), c));
    EXPECT_EQ(c, rvcolors::clBlue);
    EXPECT_TRUE(StringToColor(QStringLiteral("255"), c));
    EXPECT_EQ(ColorToString(c), QStringLiteral("clRed"));
    EXPECT_EQ(ColorToString(0x123456), QStringLiteral("$00123456"));
    EXPECT_FALSE(StringToColor(QStringLiteral("red"), c));

    int v = 7;
    EXPECT_TRUE(RVStrToInt(QStringLiteral("$1F"), v));
    EXPECT_EQ(v, 31);
    EXPECT_TRUE(RVStrToInt(QStringLiteral("-2147483648"), v));
    EXPECT_EQ(v, INT_MIN);
    for (const char *bad : {"", "-", "$", "12x", "2147483648", "$100000000", " 1"})
        EXPECT_FALSE(RVStrToInt(QString::fromLatin1(bad), v)) << bad;
}

// A JPEG's scans are counted from its markers alone: a marker byte inside a
// scan's data is stuffed (followed by zero) or a restart, and fill bytes may
// stand before a marker, so none of those starts a scan; bytes that are not
// a JPEG have none, and a file cut short counts the scans it began.
TEST(RVPictureTest, AJpegsScansAreCountedFromItsMarkers)
{
    const QByteArray soi("\xFF\xD8", 2);
    const QByteArray eoi("\xFF\xD9", 2);
    const QByteArray table("\xFF\xDB\x00\x04\xDA\xDA", 6); // a segment whose body holds the scan marker's byte
    const QByteArray scan("\xFF\xDA\x00\x03\x01", 5);
    const QByteArray data("\x12\xFF\x00\xDA\x34\xFF\xD3\xDA\x56", 9); // stuffed, restart, bytes of the marker
    const struct
    {
        const char *Name;
        QByteArray Bytes;
        int Scans;
    } cases[] = {
        {"not a JPEG", QByteArray("GIF89a\xFF\xDA\x00\x02", 10), 0},
        {"one scan", soi + table + scan + data + eoi, 1},
        {"three scans", soi + scan + data + scan + data + scan + data + eoi, 3},
        {"fill bytes before a marker", soi + scan + data + QByteArray("\xFF\xFF", 2) + scan + data + eoi, 2},
        {"cut inside a scan", soi + scan + data + scan + data.left(3), 2},
        {"nothing after the end", soi + scan + data + eoi + scan + data, 1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TRVPicture::JpegScanCount(c.Bytes), c.Scans) << c.Name;
}

} // namespace
