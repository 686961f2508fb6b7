// Inline symbols of rich text drawn by the equation model, and a whole page
// of stored rich text (styles, a table, a symbol, hosted controls) shown in
// the view and written to a PNG under the build tree.

#include "RichTextTestSupport.h"

#include "equation/EqDocument.h"
#include "equation/EqLeaves.h"
#include "equation/KVEqUtils.h"
#include "problem/RVSymbolRenderer.h"

#include "platform/paint/QtPaint.h"
#include "platform/richtext/RVView.h"

#include "support/ImageProbe.h"

#include <QApplication>
#include <QLineEdit>
#include <QPainter>

#include <gtest/gtest.h>

using namespace imageprobe;

namespace {

TKVEqFont FontOf(int Size, QColor Color = Qt::black)
{
    TKVEqFont f;
    f.Name = QStringLiteral("Arial");
    f.Size = Size;
    f.Color = Color;
    return f;
}

class RichTextSymbolTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(qobject_cast<QApplication *>(QCoreApplication::instance()), nullptr);
        measurer = QtEqMeasurer();
        ASSERT_NE(measurer, nullptr);
        InstallRVSymbolRenderer(measurer);
    }
    void TearDown() override
    {
        SetRVSymbolEquationFactory(nullptr);
        SetRVSymbolCharMap(nullptr);
    }
    TKVEqMeasurer *measurer = nullptr;
};

TEST_F(RichTextSymbolTest, TextTheEquationModelRefusesShowsTheErrorMarkerAtTheTextSize)
{
    for (const char *bad : {"x^{", "{{"}) {
        const QString text = QString::fromLatin1(bad);
        auto refused = CreateRVSymbolEquation(text, measurer);
        auto marker = CreateRVSymbolEquation(QStringLiteral("!!ERROR"), measurer);
        ASSERT_NE(refused, nullptr) << bad;
        for (int size : {10, 24}) {
            refused->SetFont(FontOf(size));
            marker->SetFont(FontOf(size));
            EXPECT_GT(marker->Width(), 0);
            EXPECT_EQ(refused->Width(), marker->Width()) << bad << size;
            EXPECT_EQ(refused->Height(), marker->Height()) << bad << size;
            EXPECT_EQ(refused->Descent(), marker->Descent()) << bad << size;
        }
    }
    // A symbol item with such text has the marker's size in its text style.
    TRVStyle sheet;
    sheet.TextStyles[0].Size = 18;
    TQVKRVSymbolItemInfo bad(QStringLiteral("x^{"), 0, &sheet);
    TQVKRVSymbolItemInfo marker(QStringLiteral("!!ERROR"), 0, &sheet);
    EXPECT_EQ(bad.Width(), marker.Width());
    EXPECT_EQ(bad.Height(), marker.Height());
    EXPECT_EQ(bad.Equation()->Font().Size, 18);
}

TEST_F(RichTextSymbolTest, SymbolItemsMeasureAndDrawTheirEquation)
{
    TRVStyle sheet;
    sheet.TextStyles[0].Size = 12;
    sheet.TextStyles[0].Color = rvcolors::clGreen;
    TQVKRVSymbolItemInfo alpha(QStringLiteral("&alpha;"), 0, &sheet);
    TQVKRVSymbolItemInfo sum(QStringLiteral("&alpha;+&beta;=x^{2}"), 0, &sheet);
    EXPECT_GT(alpha.Width(), 3);
    EXPECT_GT(alpha.Height(), 10);
    EXPECT_GT(sum.Width(), 3 * alpha.Width());
    // A bigger style makes a bigger symbol; a new text a new size.
    TFontInfo big = sheet.TextStyles[0];
    big.Size = 24;
    sheet.AddTextStyle(big);
    const int small = alpha.Width();
    alpha.SetTextStyleNo(1);
    EXPECT_GT(alpha.Width(), small);
    alpha.SetText(QStringLiteral("&alpha;&alpha;"));
    EXPECT_GT(alpha.Width(), small * 3 / 2);

    // Drawn in its style's colour; selected in the selection colours, and in
    // its own colour again afterwards.
    QImage image(200, 60, QImage::Format_ARGB32);
    const auto paint = [&](bool selected) {
        image.fill(Qt::white);
        QPainter painter(&image);
        TRVRenderer::PaintSymbol(sum, painter, 10, 10, selected, sheet, 96);
    };
    const QRect box(10, 10, sum.Width(), sum.Height());
    paint(false);
    EXPECT_GT(ColorPixels(image, box, QColor(0, 128, 0), 60), 10);
    paint(true);
    EXPECT_TRUE(Near(image.pixelColor(box.topLeft()), RVToQColor(sheet.SelColor), 2));
    EXPECT_GT(ColorPixels(image, box, RVToQColor(sheet.SelTextColor), 60), 10);
    EXPECT_EQ(ColorPixels(image, box, QColor(0, 128, 0), 30), 0);
    paint(false);
    EXPECT_GT(ColorPixels(image, box, QColor(0, 128, 0), 60), 10);
    EXPECT_EQ(Ink(image, QRect(0, 0, 10, 60)), 0);
}

// The columns that hold ink of one colour family: Red picks the reddish
// pixels, else the bluish ones.
std::pair<int, int> InkColumns(const QImage &Image, bool Red)
{
    int left = Image.width(), right = -1;
    for (int y = 0; y < Image.height(); ++y)
        for (int x = 0; x < Image.width(); ++x) {
            const QColor c = Image.pixelColor(x, y);
            const int own = Red ? c.red() : c.blue(), other = Red ? c.blue() : c.red();
            if (own - c.green() > 90 && own - other > 90) {
                left = qMin(left, x);
                right = qMax(right, x);
            }
        }
    return {left, right};
}

// A symbol takes the room its glyphs are drawn in, with the factory
// installed as the host installs it (no measurer named): the text after it
// starts right after its ink, never on top of it.
TEST(RichTextSymbolRoomTest, TextAfterASymbolStartsAfterItsInk)
{
    InstallRVSymbolRenderer();
    for (const char *symbol : {"abc", "&alpha;", "&euro;&Sigma;", "@DIV{1;2}", "@MNUM{2;3;4}", "x^{"}) {
        for (int size : {10, 24}) {
            TRVStyle sheet;
            sheet.TextStyles[0].Size = size;
            sheet.TextStyles[0].Color = rvcolors::clBlue;
            TFontInfo red = sheet.TextStyles[0];
            red.Color = rvcolors::clRed;
            const int symbolStyle = sheet.AddTextStyle(red);
            TRVView view;
            view.setFrameStyle(0);
            view.SetStyle(&sheet);
            view.resize(400, 120);
            TRichViewXML component;
            component.OnUnknownTag = [&](TRichViewXML *, const TXMLTag &Node, TRVItemContainer &, int, QString &Text,
                                         std::unique_ptr<TRVItem> &Item) {
                Item = std::make_unique<TQVKRVSymbolItemInfo>(Node.Text, symbolStyle, view.Style());
                Text = Node.Text;
            };
            const QByteArray xml = "<rvxml><document><qvksym>" + QByteArray(symbol)
                                   + "</qvksym><text br=\"0\">|]</text></document></rvxml>";
            richtext_test::Load(view.Document(), xml, &component);
            const QImage page = view.RenderToImage();
            const auto [symbolLeft, symbolRight] = InkColumns(page, true);
            const auto [textLeft, textRight] = InkColumns(page, false);
            ASSERT_GE(symbolRight, symbolLeft) << symbol << " at " << size;
            ASSERT_GE(textRight, textLeft) << symbol << " at " << size;
            // A gap as between two letters: no overlap, and no room for
            // another letter either.
            EXPECT_GT(textLeft, symbolRight) << symbol << " at " << size;
            EXPECT_LE(textLeft - symbolRight, 2 + size / 3) << symbol << " at " << size;
        }
    }
    SetRVSymbolEquationFactory(nullptr);
}

// A field that says where its text baseline is: centred text, as a line
// edit draws it.
class AnswerField : public QLineEdit, public IRVHostedControl
{
public:
    bool GetBaselineDescent(int &Descent) const override
    {
        const QFontMetrics fm(font());
        Descent = (height() - fm.height() + 1) / 2 + fm.descent();
        return true;
    }
};

TEST_F(RichTextSymbolTest, PageWithStylesTableSymbolAndControlsRendersToPng)
{
    const QByteArray xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<rvxml>
<style>
<font fontname="Arial" size="10" name="Normal" />
<font fontname="Arial" size="14" bold="1" color="clNavy" name="Heading" />
<font fontname="Times New Roman" size="12" italic="1" name="Note" />
<font fontname="Arial" size="10" jump="1" color="clBlue" underline="1" name="Link" />
<para name="Normal" />
<para align="center" spacebefore="4" spaceafter="6" name="Title" />
<para leftindent="20" backcolor="$00E0FFFF" bordercolor="clGray" borderstyle="single" name="Box" />
</style>
<document>
<text textstyle="Heading" parastyle="Title">Adjusting entries</text>
<text>At year end the company owes interest of </text>
<control br="0" data="width=70&#13;&#10;height=22">interest</control>
<text br="0"> on a note of $12,000 at 8% for </text>
<control br="0" data="width=40&#13;&#10;height=22">months</control>
<text br="0"> months. The rate per month is </text>
<qvksym br="0">&amp;alpha;=8%/12</qvksym>
<text br="0">.</text>
<text textstyle="Note" parastyle="Box">Record the accrual before closing the books; see </text>
<text textstyle="Link" br="0">the rules</text>
<text textstyle="Note" br="0">.</text>
<table rows="3" cols="3" cellborderwidth="1" borderwidth="1" cellpadding="3">
<row>
<cell colspan="2"><text textstyle="Heading">Account</text></cell>
<cell><text>Amount</text></cell>
</row>
<row>
<cell><text>Interest expense</text></cell>
<cell><text>Dr</text></cell>
<cell rowspan="2"><text>640.00</text></cell>
</row>
<row>
<cell><text>Interest payable</text></cell>
<cell><text>Cr</text></cell>
</row>
</table>
<text>End of step.</text>
</document>
</rvxml>
)";
    TRVStyle sheet;
    TRVView view;
    view.setFrameStyle(0);
    view.SetStyle(&sheet);
    view.resize(520, 400);
    std::vector<AnswerField *> fields;
    TRichViewXML component;
    component.OnLoadControl = [&](TRichViewXML *, QString &, const QString &Data) -> QObject * {
        auto *field = new AnswerField;
        const QStringList lines = Data.split(QStringLiteral("\r\n"));
        field->resize(lines.value(0).section(u'=', 1).toInt(), lines.value(1).section(u'=', 1).toInt());
        field->setText(fields.empty() ? QStringLiteral("960.00") : QStringLiteral("12"));
        fields.push_back(field);
        return field;
    };
    component.OnUnknownTag = [&](TRichViewXML *, const TXMLTag &Node, TRVItemContainer &, int, QString &Text,
                                 std::unique_ptr<TRVItem> &Item) {
        if (!Node.NameIs(QStringLiteral("qvksym")))
            return;
        Item = std::make_unique<TQVKRVSymbolItemInfo>(Node.Text, 0, view.Style());
        Text = Node.Text;
    };
    richtext_test::Load(view.Document(), xml, &component);
    ASSERT_EQ(fields.size(), 2u);
    ASSERT_EQ(view.Document().Items.Count(), 13);
    EXPECT_GT(view.LastFormatted(), 0);

    // Both fields stand on the baseline of their line, their text lined up.
    int symbolNo = -1, tableNo = -1;
    for (int i = 0; i < view.ItemCount(); ++i) {
        if (view.Document().Items.Item(i).StyleNo == rvsQVKSymbol)
            symbolNo = i;
        if (view.Document().Items.Item(i).StyleNo == rvsTable)
            tableNo = i;
    }
    ASSERT_GE(symbolNo, 0);
    ASSERT_GE(tableNo, 0);
    int checked = 0;
    view.Layout().ForEachPiece([&](const TRVPlacedPiece &p) {
        if (p.Item->StyleNo != rvsQVKControl)
            return true;
        auto *f = static_cast<AnswerField *>(static_cast<TQVKRVControlItemInfo *>(p.Item)->Control());
        const int baseline = p.Baseline + view.Document().TopMargin;
        EXPECT_EQ(f->parentWidget(), view.viewport());
        int descent = 0;
        f->GetBaselineDescent(descent);
        EXPECT_NEAR(f->geometry().bottom() + 1 - descent, baseline, 1);
        // The text before it stands on the same baseline.
        const QRect before = view.GetItemRect(p.Piece->ItemNo - 1);
        EXPECT_LE(before.top(), baseline);
        // The field took the font of text style 0.
        EXPECT_EQ(f->font().pointSize(), 10);
        ++checked;
        return true;
    });
    EXPECT_EQ(checked, 2);

    const QImage page = view.RenderToImage();
    const QString file = QStringLiteral(LEDGERLY_BUILD_DIR "/richtext_page.png");
    ASSERT_TRUE(page.save(file));
    // The symbol, the heading in navy, the table's borders, the fields.
    EXPECT_GT(Ink(page, view.GetItemRect(symbolNo)), 20);
    EXPECT_GT(ColorPixels(page, view.GetItemRect(0), QColor(0, 0, 128), 60), 20);
    const QRect table = view.GetItemRect(tableNo);
    EXPECT_GT(table.height(), 40);
    // Raised: the outer border is light at the top and dark at the bottom.
    EXPECT_GT(Ink(page, QRect(table.left(), table.bottom(), table.width(), 1)), table.width() / 2);
    EXPECT_LE(table.right(), view.TextWidth() + view.Document().LeftMargin);
    EXPECT_EQ(page.width(), 520);
    for (AnswerField *f : fields)
        EXPECT_GT(Ink(page, f->geometry().adjusted(0, 0, 0, 0), Qt::white, 10), 10);
}

// Text of a style set in the Symbol face, by the face's name or by the
// symbol character set, holds that face's codes ("a" for alpha). No font
// here is that face, so the signs they stand for are laid out and drawn,
// each in a font that has it; the equation editor draws the same sign for
// each code. Picture faces and plain faces keep their text.
TEST_F(RichTextSymbolTest, TextInTheSymbolFaceShowsItsSigns)
{
    const QString greek = QStringLiteral("αβγδπμΣΩ");
    struct TCase
    {
        const char *What;
        const char *Face;
        const char *Charset;
        QString Text;
        QString Shown;
    };
    const TCase cases[] = {
        {"the Symbol face", "Symbol", "DEFAULT_CHARSET", QStringLiteral("abgdpmSW"), greek},
        {"its name in capitals", "SYMBOL", "DEFAULT_CHARSET", QStringLiteral("abgdpmSW"), greek},
        {"the Symbol face in its character set", "Symbol", "SYMBOL_CHARSET", QStringLiteral("abgdpmSW"), greek},
        {"another face in the symbol character set", "Arial", "SYMBOL_CHARSET", QStringLiteral("abgdpmSW"), greek},
        {"codes above 127, stored as their Windows-1252 characters", "Symbol", "DEFAULT_CHARSET",
         QStringLiteral("£¥³"), QStringLiteral("≤∞≥")},
        {"codes without a sign, and a sign stored as itself", "Symbol", "DEFAULT_CHARSET",
         QStringLiteral("1 2 α"), QStringLiteral("1 2 α")},
        {"a picture face in the symbol character set", "Wingdings", "SYMBOL_CHARSET", QStringLiteral("abg"),
         QStringLiteral("abg")},
        {"a plain face", "Arial", "DEFAULT_CHARSET", QStringLiteral("abg"), QStringLiteral("abg")},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.What);
        TRVStyle sheet;
        TRVView view;
        view.SetStyle(&sheet);
        view.resize(400, 120);
        QString text; // as references to the characters, which any stored text may hold
        for (QChar ch : c.Text)
            text += QStringLiteral("&#%1;").arg(ch.unicode());
        const QByteArray xml = QStringLiteral("<rvxml><style><font fontname=\"Arial\" size=\"10\" name=\"Normal\"/>"
                                              "<font fontname=\"%1\" size=\"12\" charset=\"%2\" name=\"Signs\"/>"
                                              "</style><document><utext textstyle=\"Signs\">%3</utext></document></rvxml>")
                                   .arg(QLatin1String(c.Face), QLatin1String(c.Charset), text)
                                   .toLatin1();
        richtext_test::Load(view.Document(), xml);
        QString shown;
        view.Layout().ForEachPiece([&](const TRVPlacedPiece &p) {
            if (p.Piece->Kind != TRVPiece::pkText)
                return true;
            const TRVRun &run = p.Para->Runs[size_t(p.Piece->Run)];
            shown += run.PieceText(*p.Piece);
            for (QChar sign : run.PieceText(*p.Piece)) {
                if (c.Shown != c.Text) {
                    EXPECT_TRUE(QFontMetrics(run.Font).inFont(sign)) << QString(sign).toStdString();
                }
            }
            return true;
        });
        EXPECT_EQ(shown, c.Shown);
    }

    // The equation editor's sign of each code, with the Symbol face on.
    TKVEqDocument equation;
    equation.SetUseSymbolFont(true);
    const QString codes = QStringLiteral("abgdpmSW");
    for (qsizetype i = 0; i < codes.size(); ++i) {
        int row = 0;
        ASSERT_TRUE(KVEqUtils::FindSymbolBySymbolChar(codes.at(i).unicode(), row));
        equation.SetText(QLatin1Char('&') + QLatin1String(EqSymbol(row).Name) + QLatin1Char(';'));
        auto *symbol = dynamic_cast<TKVEqSymbolW *>(equation.GetChild(0));
        ASSERT_TRUE(symbol) << EqSymbol(row).Name;
        EXPECT_EQ(symbol->Glyphs(), QString(greek.at(i))) << EqSymbol(row).Name;
    }
}

} // namespace
