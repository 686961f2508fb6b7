// Writing documents as rich-text XML: the exact lines, attribute orders and
// write conditions, and round trips through the reader.

#include "RichTextTestSupport.h"

#include "platform/richtext/RVTable.h"

#include <gtest/gtest.h>

using namespace richtext_test;

namespace {

class RichTextWriterTest : public ::testing::Test
{
protected:
    TRVStyle Sheet;
    TRVDocument View{&Sheet};

    void SetUp() override
    {
        TFontInfo bold;
        bold.StyleName = QStringLiteral("Bold");
        bold.Style = fsBold;
        Sheet.AddTextStyle(bold);
        TFontInfo uni;
        uni.StyleName = QStringLiteral("Uni");
        uni.Unicode = true;
        Sheet.AddTextStyle(uni);
        TParaInfo center;
        center.StyleName = QStringLiteral("Center");
        center.Alignment = TRVAlignment::Center;
        Sheet.AddParaStyle(center);
    }

    TRVItem &AddText(int Style, const QString &Text, bool SameLine = false)
    {
        auto item = std::make_unique<TRVItem>(Style);
        item->ItemText = Text;
        item->SameAsPrev = SameLine;
        TRVItem &ref = *item;
        View.Items.Add(std::move(item));
        return ref;
    }
};

TEST_F(RichTextWriterTest, ContinuedLinesCarryOnlyBr)
{
    AddText(0, QStringLiteral("a"));
    AddText(0, QStringLiteral("b"), true);
    AddText(0, QStringLiteral("c"), true);
    EXPECT_EQ(SaveLikeProblem(View), ProblemText("<text>a</text>\r\n<text br=\"0\">b</text>\r\n<text br=\"0\">c</text>\r\n"));
}

TEST_F(RichTextWriterTest, GroupAOrderAndStyleReferences)
{
    TRVItem &a = AddText(1, QStringLiteral("x"));
    a.Hint = QStringLiteral("say \"<&>\"");
    a.TagNumber = 4;
    a.ParaNo = 1;
    a.BR = true;
    TRVItem &b = AddText(0, QStringLiteral("y"));
    b.ParaNo = 1;
    b.SameAsPrev = true;
    b.BR = true;

    EXPECT_EQ(SaveLikeProblem(View),
              ProblemText("<text textstyle=\"Bold\" tagnumber=\"4\" hint=\"say &quot;&lt;&amp;&gt;&quot;\" "
                          "parastyle=\"Center\" newpara=\"0\">x</text>\r\n<text br=\"0\">y</text>\r\n"));

    TRichViewXML numbers;
    numbers.SaveBackground = false;
    numbers.SaveStyles = false;
    EXPECT_EQ(Save(View, &numbers),
              ProblemText("<text textstyleno=\"1\" tagnumber=\"4\" hint=\"say &quot;&lt;&amp;&gt;&quot;\" "
                          "parastyleno=\"1\" newpara=\"0\">x</text>\r\n<text br=\"0\">y</text>\r\n"));

    // The hint reads back unchanged, and only once.
    TRVStyle sheet2 = Sheet;
    TRVDocument back(&sheet2);
    Load(back, SaveLikeProblem(View));
    EXPECT_EQ(back.Items.Item(0).Hint, a.Hint);
    EXPECT_EQ(back.Items.Item(0).StyleNo, 1);
    EXPECT_EQ(back.Items.Item(0).ParaNo, 1);
    EXPECT_TRUE(back.Items.Item(0).BR);
}

TEST_F(RichTextWriterTest, TextOrUnicodeTextByStyleAndContent)
{
    AddText(0, QStringLiteral("caf\u00E9 \u20AC"));
    AddText(2, QStringLiteral("\u20AC"));
    AddText(0, QStringLiteral("\u0141\u00F3d\u017A")); // not in the code page
    TRichViewXML c;
    c.SaveBackground = false;
    c.SaveStyles = false;
    const QByteArray text = Save(View, &c);
    EXPECT_EQ(text, ProblemText("<text>caf&#233; &#128;</text>\r\n<utext textstyleno=\"2\">&#8364;</utext>\r\n"
                                "<utext>&#321;&#243;d&#378;</utext>\r\n"));
    TRVDocument back(&Sheet);
    Load(back, text);
    ASSERT_EQ(back.Items.Count(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(back.Items.Item(i).ItemText, View.Items.Item(i).ItemText);
}

TEST_F(RichTextWriterTest, BulletsShareOnePicturePerImage)
{
    auto list = std::make_shared<TRVImageList>(2, 2);
    list->Add(SmallImage(qRgb(255, 0, 0)));
    for (int i = 0; i < 2; ++i) {
        auto b = std::make_unique<TRVBulletItemInfo>();
        b->ImageList = list;
        View.Items.Add(std::move(b));
    }
    const QByteArray text = SaveLikeProblem(View);
    const QByteArray hex = Hex(RVImageToBmp(list->Images[0])).toLatin1();
    EXPECT_EQ(text, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<rvxml>\r\n<bullets>\r\n<img>" + hex
                        + "</img>\r\n</bullets>\r\n<document stringtags=\"0\">\r\n"
                          "<bullet spacing=\"1\" img=\"0\" />\r\n<bullet spacing=\"1\" img=\"0\" />\r\n"
                          "</document>\r\n</rvxml>\r\n");
    TRVDocument back(&Sheet);
    Load(back, text);
    ASSERT_EQ(back.Items.Count(), 2);
    EXPECT_EQ(static_cast<TRVBulletItemInfo &>(back.Items.Item(1)).ImageList->Images[0].pixel(0, 0),
              qRgb(255, 0, 0));
}

// A system colour is written by its identifier however the document wrote
// it, and a table colour equal to the default (clWindow) is not written.
TEST_F(RichTextWriterTest, SystemColoursAreWrittenByTheirIdentifiers)
{
    struct Case
    {
        const char *read, *written;
    };
    const Case breaks[] = {
        {"<break color=\"$8000000F\"/>", "<break color=\"clBtnFace\" />"},
        {"<break color=\"clbtnface\"/>", "<break color=\"clBtnFace\" />"},
        {"<break color=\"$80000005\"/>", "<break color=\"clWindow\" />"},
        {"<break color=\"$8000001E\"/>", "<break color=\"clMenuBar\" />"},
        {"<break color=\"$80000019\"/>", "<break color=\"$80000019\" />"}, // index 25 has no name
        {"<break color=\"$000000FF\"/>", "<break color=\"clRed\" />"},
        {"<break color=\"$00123456\"/>", "<break color=\"$00123456\" />"},
    };
    const Case tables[] = {
        {"<table rows=\"1\" cols=\"1\" color=\"$80000005\"><row><cell/></row></table>",
         "<table rows=\"1\" cols=\"1\">\r\n"},
        {"<table rows=\"1\" cols=\"1\" color=\"clWindow\"><row><cell/></row></table>",
         "<table rows=\"1\" cols=\"1\">\r\n"},
        {"<table rows=\"1\" cols=\"1\" color=\"$8000000F\" bordercolor=\"$80000008\"><row><cell/></row></table>",
         "<table rows=\"1\" cols=\"1\" color=\"clBtnFace\">\r\n"},
    };
    auto check = [&](const Case &c, bool whole) {
        TRVStyle sheet = Sheet;
        TRVDocument first(&sheet);
        Load(first, Doc(c.read));
        const QByteArray once = SaveLikeProblem(first);
        if (whole)
            EXPECT_EQ(once, ProblemText(QByteArray(c.written) + "\r\n")) << c.read;
        else
            EXPECT_TRUE(once.contains(c.written)) << c.read << "\n" << once.constData();
        // What was written reads back as the same document.
        TRVStyle sheet2 = Sheet;
        TRVDocument second(&sheet2);
        Load(second, once);
        EXPECT_EQ(SaveLikeProblem(second), once) << c.read;
    };
    for (const Case &c : breaks)
        check(c, true);
    for (const Case &c : tables)
        check(c, false);
}

TEST_F(RichTextWriterTest, TableWithSpanWritesEveryCell)
{
    auto table = std::make_unique<TRVTableItemInfo>(2, 2);
    table->MergeCells(0, 0, 2, 1);
    table->Cell(0, 0)->Items.Item(0).ItemText = QStringLiteral("wide");
    table->Cell(1, 1)->VAlign = TRVCellVAlign::Middle;
    table->Cell(1, 1)->VisibleBorders.Top = false;
    table->Rows[1].VAlign = TRVCellVAlign::Bottom;
    table->BorderWidth = 1;
    table->Options &= ~unsigned(rvtoEditing);
    table->PrintOptions |= rvtoWhiteBackground;
    View.Items.Add(std::move(table));
    const QByteArray text = SaveLikeProblem(View);
    EXPECT_EQ(text, ProblemText("<table rows=\"2\" cols=\"2\" borderwidth=\"1\" editing=\"0\" printwhiteback=\"1\">\r\n"
                                "<row>\r\n"
                                "<cell colspan=\"2\">\r\n<text>wide</text>\r\n</cell>\r\n"
                                "<cell />\r\n"
                                "</row>\r\n"
                                "<row valign=\"bottom\">\r\n"
                                "<cell>\r\n<text />\r\n</cell>\r\n"
                                "<cell valign=\"middle\" topbordervisible=\"0\">\r\n<text />\r\n</cell>\r\n"
                                "</row>\r\n"
                                "</table>\r\n"));
    TRVDocument back(&Sheet);
    Load(back, text);
    EXPECT_EQ(SaveLikeProblem(back), text);
}

TEST_F(RichTextWriterTest, PictureHotSpotMarkerAndTabAttributeOrder)
{
    const QImage red = SmallImage(qRgb(255, 0, 0));
    auto pic = std::make_unique<TRVGraphicItemInfo>(rvsHotPicture);
    pic->Picture = TRVPicture::FromImage(red);
    pic->Picture.Transparent = true;
    pic->Picture.TransparentModeFixed = true;
    pic->Picture.TransparentColor = rvcolors::clRed;
    pic->ImageWidth = 10;
    pic->MinHeightOnPage = 3;
    pic->NoHTMLImageSize = true;
    pic->Alt = QStringLiteral("alt");
    pic->DeleteProtect = true;
    pic->VAlign = TRVVAlign::Middle;
    pic->VShift = -2;
    pic->VShiftAbs = true;
    pic->Spacing = 4;
    pic->Hint = QStringLiteral("h");
    pic->ItemText = QStringLiteral("name");
    View.Items.Add(std::move(pic));
    auto hot = std::make_unique<TRVBulletItemInfo>(rvsHotspot);
    hot->ImageList = std::make_shared<TRVImageList>(2, 2);
    hot->ImageList->Add(red);
    hot->ImageList->Add(SmallImage(qRgb(0, 0, 255)));
    hot->HotImageIndex = 1;
    View.Items.Add(std::move(hot));
    auto marker = std::make_unique<TRVMarkerItemInfo>();
    marker->Level = 1;
    marker->StartFrom = 0;
    marker->Reset = true;
    marker->ParaNo = 1;
    View.Items.Add(std::move(marker));
    auto tab = std::make_unique<TRVTabItemInfo>();
    tab->TextStyleNo = 1;
    tab->SameAsPrev = true;
    View.Items.Add(std::move(tab));

    TRichViewXML c;
    c.SaveBackground = false;
    c.SaveStyles = false;
    const QByteArray redHex = Hex(RVImageToBmp(red)).toLatin1();
    const QByteArray blueHex = Hex(RVImageToBmp(SmallImage(qRgb(0, 0, 255)))).toLatin1();
    EXPECT_EQ(Save(View, &c),
              ProblemText("<hotimage hint=\"h\" deleteprotect=\"1\" valign=\"middle\" vshift=\"-2\" vshiftabs=\"1\" "
                          "spacing=\"4\" width=\"10\" minheighonpage=\"3\" htmlimagesize=\"0\" alt=\"alt\" "
                          "transparent=\"1\" transparentmode=\"fixed\" transparentcolor=\"clRed\" class=\"TBitmap\" img=\""
                          + redHex + "\">name</hotimage>\r\n"
                          "<hotspot spacing=\"1\" img=\"" + redHex + "\" hotimg=\"" + blueHex + "\" />\r\n"
                          "<marker parastyleno=\"1\" styleno=\"-1\" level=\"1\" usestart=\"1\" />\r\n"
                          "<tab br=\"0\" textstyleno=\"1\" />\r\n"));
}

TEST_F(RichTextWriterTest, ControlsAndUnknownItemsThroughTheHandlers)
{
    auto control = std::make_unique<TQVKRVControlItemInfo>(new QObject, TRVVAlign::Middle, 0, &Sheet);
    control->ItemText = QStringLiteral("answer1");
    View.Items.Add(std::move(control));
    auto sym = std::make_unique<TQVKRVSymbolItemInfo>(QStringLiteral("&alpha;"), 1);
    sym->SameAsPrev = true;
    View.Items.Add(std::move(sym));

    TRichViewXML c;
    c.SaveBackground = false;
    c.SaveStyles = false;
    c.UseStyleNames = true;
    c.OnSaveControl = [](TRichViewXML *, const QString &Name, QObject *) { return Name + QStringLiteral(".data"); };
    c.OnUnknownItem = [&](TRichViewXML *, const TRVItemContainer &, int, const TRVItem &Item, TXMLTag &Node) {
        const auto &s = static_cast<const TQVKRVSymbolItemInfo &>(Item);
        Node.Name = QStringLiteral("qvksym");
        Node.Text = s.Text();
        if (s.TextStyleNo() != 0)
            Node.AddAttribute(QStringLiteral("textstyle"), Sheet.TextStyles[s.TextStyleNo()].StyleName);
    };
    EXPECT_EQ(Save(View, &c), ProblemText("<control valign=\"middle\" spacing=\"1\" textstyle=\"Font Style\" "
                                          "data=\"answer1.data\">answer1</control>\r\n"
                                          "<qvksym br=\"0\" textstyle=\"Bold\">&amp;alpha;</qvksym>\r\n"));
    // Without the handler for unknown items the symbol is left out.
    TRichViewXML plain;
    plain.SaveBackground = false;
    plain.SaveStyles = false;
    EXPECT_EQ(Save(View, &plain), ProblemText("<control valign=\"middle\" spacing=\"1\" textstyleno=\"0\" "
                                              "class=\"QObject\" data=\"\">answer1</control>\r\n"));
}

TEST_F(RichTextWriterTest, DefaultsPageBreaksAndCheckpoints)
{
    TRVItem &a = AddText(1, QStringLiteral("a"));
    a.Checkpoint = TRVCheckpoint{QStringLiteral("here"), QString(), 3, false};
    TRVItem &b = AddText(0, QStringLiteral("b"));
    b.PageBreakBefore = true;
    auto br = std::make_unique<TRVBreakItemInfo>();
    br->LineWidth = 2;
    br->Color = rvcolors::clRed;
    View.Items.Add(std::move(br));

    TRichViewXML c;
    c.SaveBackground = false;
    c.SaveStyles = false;
    c.DefaultStyleNo = 1;
    c.DefaultBreakWidth = 2;
    c.DefaultVAlign = TRVVAlign::Middle;
    EXPECT_EQ(Save(View, &c), ProblemText("<default textstyleno=\"1\" valign=\"middle\" breakwidth=\"2\" />\r\n"
                                          "<text>a</text>\r\n<check tagnumber=\"3\" vis=\"0\">here</check>\r\n"
                                          "<pagebreak />\r\n<text textstyleno=\"0\">b</text>\r\n"
                                          "<break color=\"clRed\" />\r\n"));
}

TEST_F(RichTextWriterTest, EmptyViewWithInitialSettingsAndMeta)
{
    TRichViewXML c;
    const QByteArray text = Save(View, &c);
    EXPECT_TRUE(text.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<rvxml>\r\n<style "
                                "inactiveselcolor=\"clHighlight\" inactiveseltextcolor=\"clHighlightText\">\r\n"
                                "<font />\r\n<font bold=\"1\" name=\"Bold\" />\r\n"))
        << text.constData();
    EXPECT_TRUE(text.contains("<document stringtags=\"0\" backstyle=\"color\" backcolor=\"clWindow\" "
                              "hscrollbarvisible=\"1\" vscrollbarvisible=\"1\" vsmallstep=\"10\""));
    EXPECT_TRUE(text.endsWith("tabnavigation=\"tab\" allowselection=\"1\" />\r\n</rvxml>\r\n")) << text.constData();

    // A meta element read by a load is written first by the next save.
    TRVDocument doc(&Sheet);
    TRichViewXML m;
    Load(doc, "<rvxml><meta><author id=\"7\">me</author></meta><document/></rvxml>", &m);
    m.SaveStyles = false;
    m.SaveBackground = false;
    EXPECT_EQ(Save(doc, &m), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<rvxml>\r\n<meta>\r\n"
                             "<author id=\"7\">me</author>\r\n</meta>\r\n<document stringtags=\"0\" />\r\n"
                             "</rvxml>\r\n");

    // Without a view only the declaration and an empty root are written.
    TRichViewXML none;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    none.SaveToStream(buffer);
    EXPECT_EQ(bytes, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<rvxml />\r\n");
}

TEST_F(RichTextWriterTest, RichDocumentSurvivesTwoRoundTrips)
{
    const QByteArray bmp = Hex(RVImageToBmp(SmallImage(qRgb(1, 2, 3)))).toLatin1();
    const QByteArray source =
        "<rvxml><document stringtags=\"1\">"
        "<text tag=\"t\" hint=\"h\">one &amp; two</text><text br=\"0\" textstyleno=\"1\">bold</text>"
        "<text newpara=\"0\" parastyleno=\"1\">line</text><break width=\"3\"/>"
        "<image class=\"TBitmap\" img=\"" + bmp + "\" alt=\"a\" vshift=\"2\" vshiftabs=\"1\">p</image>"
        "<check tag=\"c\">cp</check><pagebreak/><tab textstyleno=\"1\"/><marker level=\"2\"/>"
        "<table rows=\"1\" cols=\"2\" cellpadding=\"4\"><row><cell width=\"50\"><utext>&#8364;</utext></cell>"
        "<cell/></row></table>"
        "</document></rvxml>";
    TRVDocument first(&Sheet);
    Load(first, source);
    const QByteArray once = Save(first);
    TRVStyle sheet2;
    TRVDocument second(&sheet2);
    Load(second, once);
    EXPECT_EQ(Save(second), once);
    EXPECT_EQ(second.Items.Count(), first.Items.Count());
}

} // namespace
