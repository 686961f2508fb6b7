// The style sheet, list styles and view settings of rich-text XML: defaults,
// write orders, and how a loaded sheet replaces or merges into the view's
// with the items renumbered.

#include "RichTextTestSupport.h"

#include <gtest/gtest.h>

using namespace richtext_test;

namespace {

QByteArray WithStyle(const QByteArray &Style, const QByteArray &Items = {})
{
    return "<rvxml><style>" + Style + "</style><document>" + Items + "</document></rvxml>";
}

TEST(RichTextStyleSheetTest, EmptyFontAndParaTakeEveryDefault)
{
    TRVStyle sheet;
    sheet.TextStyles[0].FontName = QStringLiteral("Courier New");
    TRVDocument view(&sheet);
    Load(view, WithStyle("<font/><para/><list><marker/></list>"));
    ASSERT_EQ(sheet.TextStyles.size(), 1);
    const TFontInfo &f = sheet.TextStyles[0];
    EXPECT_EQ(f.FontName, QStringLiteral("Arial"));
    EXPECT_EQ(f.Size, 10);
    EXPECT_EQ(f.Color, rvcolors::clWindowText);
    EXPECT_EQ(f, TFontInfo());
    EXPECT_EQ(sheet.ParaStyles[0], TParaInfo());
    ASSERT_EQ(sheet.ListStyles.size(), 1);
    const TRVListLevel &level = sheet.ListStyles[0].Levels.at(0);
    EXPECT_EQ(level.ListType, TRVListType::Bullet);
    EXPECT_EQ(level.FirstIndent, 10);
    EXPECT_EQ(level.Font.Size, 8);
    EXPECT_EQ(level.Options, unsigned(rvloContinuous | rvloLevelReset));
}

TEST(RichTextStyleSheetTest, AttributesReadAndUnknownValuesAreIgnored)
{
    TRVStyle sheet;
    TRVDocument view(&sheet);
    Load(view, WithStyle("<font name=\"Link\" fontname=\"Times New Roman\" size=\"$C\" color=\"clBlue\" "
                         "charset=\"FOO\" bold=\"1\" italic=\"yes\" jump=\"1\" hovercolor=\"clRed\" "
                         "standard=\"0\" unicode=\"1\" bidimode=\"RTL\" sticking=\"1\"/>"
                         "<font charset=\"russian_charset\"/>"
                         "<para align=\"Justify\" linespacingtype=\"SPACEBETWEEN\" wrap=\"0\" "
                         "borderleftvisible=\"0\" backcolor=\"$00010203\">"
                         "<tab position=\"20\" align=\"right\" leader=\".\"/><tab position=\"40\"/></para>"
                         "<para linespacingtype=\"%\"/>"));
    const TFontInfo &f = sheet.TextStyles[0];
    EXPECT_EQ(f.StyleName, QStringLiteral("Link"));
    EXPECT_EQ(f.FontName, QStringLiteral("Times New Roman"));
    EXPECT_EQ(f.Size, 12);
    EXPECT_EQ(f.Color, rvcolors::clBlue);
    EXPECT_EQ(f.Charset, DEFAULT_CHARSET);
    EXPECT_EQ(f.Style, unsigned(fsBold));
    EXPECT_TRUE(f.Jump);
    EXPECT_EQ(f.HoverColor, rvcolors::clRed);
    EXPECT_FALSE(f.Standard);
    EXPECT_TRUE(f.Unicode);
    EXPECT_EQ(f.BiDiMode, TRVBiDiMode::RightToLeft);
    EXPECT_EQ(f.Protection, unsigned(rvprSticking));
    EXPECT_EQ(sheet.TextStyles[1].Charset, 204);
    const TParaInfo &p = sheet.ParaStyles[0];
    EXPECT_EQ(p.Alignment, TRVAlignment::Justify);
    EXPECT_EQ(p.LineSpacingType, TRVLineSpacingType::SpaceBetween);
    EXPECT_TRUE(p.Options & rvpaoNoWrap);
    EXPECT_FALSE(p.Border.VisibleBorders.Left);
    EXPECT_EQ(p.Background.Color, 0x010203);
    ASSERT_EQ(p.Tabs.size(), 2);
    EXPECT_EQ(p.Tabs[0].Position, 20);
    EXPECT_EQ(p.Tabs[0].Align, TRVTabAlign::Right);
    EXPECT_EQ(p.Tabs[0].Leader, QStringLiteral("."));
    EXPECT_EQ(sheet.ParaStyles[1].LineSpacingType, TRVLineSpacingType::Percent);

    EXPECT_THROW(Load(view, WithStyle("<para><tab position=\"x\"/></para>")), EConvertError);
    EXPECT_THROW(Load(view, WithStyle("<para><tab/></para>")), EConvertError);
}

TEST(RichTextStyleSheetTest, StyleSheetWrittenInItsOrder)
{
    TRVStyle sheet;
    TFontInfo &f = sheet.TextStyles[0];
    f.StyleName = QStringLiteral("Link");
    f.Jump = true;
    f.HoverColor = rvcolors::clRed;
    f.Size = 12;
    f.Style = fsBold | fsUnderline;
    f.BackColor = rvcolors::clYellow;
    f.Charset = ANSI_CHARSET;
    f.Standard = false;
    f.Unicode = true;
    TParaInfo &p = sheet.ParaStyles[0];
    p.StyleName = QStringLiteral("Body");
    p.Alignment = TRVAlignment::Right;
    p.SpaceBefore = 4;
    p.LeftIndent = 8;
    p.Options = rvpaoNoWrap | rvpaoKeepWithNext;
    p.Border.VisibleBorders.Bottom = false;
    p.Tabs.append(TRVTabInfo{30, TRVTabAlign::Center, QString()});
    TRVListInfo list;
    list.StyleName = QStringLiteral("Steps");
    TRVListLevel level;
    level.ListType = TRVListType::Decimal;
    level.FormatString = QStringLiteral("%0:s.");
    level.FormatStringW = QStringLiteral("\u2022");
    level.Font.Size = 9;
    level.Options = rvloLevelReset;
    list.Levels.append(level);
    TRVListLevel images;
    images.ListType = TRVListType::ImageList;
    images.ImageList = std::make_shared<TRVImageList>(2, 2);
    images.ImageList->Add(SmallImage(qRgb(9, 9, 9)));
    list.Levels.append(images);
    sheet.ListStyles.append(list);

    TXMLTag style(QStringLiteral("style"));
    WriteStyleSheet(sheet, style, true);
    TXMLTree tree;
    QByteArray out;
    tree.WriteTag(style, 0, false, out);
    const QByteArray bmp = Hex(RVImageToBmp(images.ImageList->Images[0])).toLatin1();
    EXPECT_EQ(out, "<style inactiveselcolor=\"clHighlight\" inactiveseltextcolor=\"clHighlightText\">\r\n"
                   "<font backcolor=\"clYellow\" charset=\"ANSI_CHARSET\" jump=\"1\" hovercolor=\"clRed\" "
                   "size=\"12\" standard=\"0\" bold=\"1\" underline=\"1\" name=\"Link\" unicode=\"1\" />\r\n"
                   "<para align=\"right\" borderbottomvisible=\"0\" leftindent=\"8\" wrap=\"0\" keepwithnext=\"1\" "
                   "spacebefore=\"4\" name=\"Body\">\r\n"
                   "<tab position=\"30\" align=\"center\" />\r\n"
                   "</para>\r\n"
                   "<list name=\"Steps\">\r\n"
                   "<marker type=\"decimal\" formatstr=\"%0:s.\" formatstrw=\"2220\" continuous=\"0\" fontsize=\"9\" />\r\n"
                   "<marker type=\"imglist\">\r\n<img>" + bmp + "</img>\r\n</marker>\r\n"
                   "</list>\r\n"
                   "</style>\r\n");

    // Without style names no "name" is written; the sheet reads back equal.
    TXMLTag unnamed(QStringLiteral("style"));
    WriteStyleSheet(sheet, unnamed, false);
    EXPECT_EQ(unnamed.Child(0).FindAttribute(QStringLiteral("name")), nullptr);
    TRVStyle back;
    TRVStyleMaps maps;
    ReadStyleSheet(&style, back, slmReplace, maps);
    EXPECT_EQ(back.TextStyles, sheet.TextStyles);
    EXPECT_EQ(back.ParaStyles, sheet.ParaStyles);
    ASSERT_EQ(back.ListStyles.size(), 1);
    EXPECT_EQ(back.ListStyles[0].Levels[0], level);
    EXPECT_EQ(back.ListStyles[0].Levels[1].ImageList->Count(), 1);
}

TEST(RichTextStyleSheetTest, ImageListLevelsAndPictureLevels)
{
    const QByteArray bmp = Hex(RVImageToBmp(SmallImage(qRgb(0, 255, 0), 4, 3))).toLatin1();
    TRVStyle sheet;
    TRVDocument view(&sheet);
    TRichViewXML c;
    Load(view,
         WithStyle("<list><marker type=\"imglist\"><img>" + bmp + "</img><img>" + bmp + "</img><img>" + bmp
                   + "</img><img source=\"c:\\x.bmp\"/></marker>"
                     "<marker type=\"picture\" class=\"TBitmap\" img=\"" + bmp + "\" imgsource=\"y.bmp\"/></list>"),
         &c);
    const TRVListLevel &level = sheet.ListStyles.at(0).Levels.at(0);
    ASSERT_TRUE(level.ImageList);
    EXPECT_EQ(level.ImageList->Count(), 3);
    EXPECT_EQ(level.ImageList->Width, 4);
    EXPECT_EQ(level.ImageIndex, 0);
    EXPECT_EQ(sheet.ListStyles[0].Levels[1].Picture.Image.size(), QSize(4, 3));
    // Without a reader of the document's files, named files are not read.
    EXPECT_EQ(c.Diagnostics,
              (QStringList{QStringLiteral("Picture file not read: c:\\x.bmp (no folder to read it from)"),
                           QStringLiteral("Picture file not read: y.bmp (no folder to read it from)")}));
}

TEST(RichTextStyleSheetTest, MergingRenumbersTheItems)
{
    const QByteArray text = WithStyle("<font name=\"Bold\" bold=\"1\"/><font name=\"Big\" size=\"20\"/><font/>"
                                      "<para name=\"Center\" align=\"center\"/>",
                                      "<text textstyleno=\"0\">a</text><text textstyleno=\"1\" parastyleno=\"0\">b</text>"
                                      "<text textstyleno=\"2\">c</text><tab textstyleno=\"1\"/>");
    TRVStyle sheet;
    TFontInfo bold;
    bold.StyleName = QStringLiteral("Bold");
    bold.Style = fsBold;
    sheet.AddTextStyle(bold);

    // Merge: "Bold" and the plain style exist (1 and 0), "Big" is appended.
    TRVDocument merged(&sheet);
    TRichViewXML c;
    c.StyleLoadingMode = slmMerge;
    Load(merged, text, &c);
    ASSERT_EQ(sheet.TextStyles.size(), 3);
    EXPECT_EQ(sheet.TextStyles[2].StyleName, QStringLiteral("Big"));
    ASSERT_EQ(sheet.ParaStyles.size(), 2);
    EXPECT_EQ(merged.Items.Item(0).StyleNo, 1);
    EXPECT_EQ(merged.Items.Item(1).StyleNo, 2);
    EXPECT_EQ(merged.Items.Item(1).ParaNo, 1);
    EXPECT_EQ(merged.Items.Item(2).StyleNo, 0);
    EXPECT_EQ(static_cast<TRVTabItemInfo &>(merged.Items.Item(3)).TextStyleNo, 2);

    // Map: nothing is added; each style goes to the most similar one.
    TRVStyle small;
    TRVDocument mapped(&small);
    TRichViewXML m;
    m.StyleLoadingMode = slmMap;
    Load(mapped, text, &m);
    EXPECT_EQ(small.TextStyles.size(), 1);
    EXPECT_EQ(small.ParaStyles.size(), 1);
    for (int i = 0; i < mapped.Items.Count(); ++i)
        EXPECT_EQ(mapped.Items.Item(i).StyleNo >= 0 ? mapped.Items.Item(i).StyleNo : 0, 0);

    // Ignore: the sheet stays, numbers are taken as they stand (and fall
    // back to style 0 where the view has no such style).
    TRVStyle kept;
    kept.AddTextStyle(bold);
    TRVDocument ignored(&kept);
    TRichViewXML i;
    i.StyleLoadingMode = slmIgnore;
    Load(ignored, text, &i);
    EXPECT_EQ(kept.TextStyles.size(), 2);
    EXPECT_EQ(ignored.Items.Item(1).StyleNo, 1);
    EXPECT_EQ(ignored.Items.Item(2).StyleNo, 0);

    // Replace with two fonts leaves exactly those two.
    TRVStyle replaced;
    TRVDocument r(&replaced);
    Load(r, WithStyle("<font name=\"A\"/><font name=\"B\"/>"));
    ASSERT_EQ(replaced.TextStyles.size(), 2);
    EXPECT_EQ(replaced.TextStyles[1].StyleName, QStringLiteral("B"));
}

TEST(RichTextStyleSheetTest, ViewSettingsAndEditorSettings)
{
    TRVStyle sheet;
    TRVDocument view(&sheet);
    view.RTFOptions |= rvrtfSaveEMFDefault;
    Load(view, "<rvxml><document backstyle=\"TILE\" backcolor=\"clInfoBk\" leftmargin=\"12\" singleclick=\"1\" "
               "rtfdefaultimgformat=\"wmf\" rtftransformjpeg=\"1\" checkevent=\"visible\" tabnavigation=\"none\" "
               "allowselection=\"0\" ignoretab=\"0\" ctrljump=\"1\" backimgsource=\"x.bmp\"/></rvxml>");
    EXPECT_EQ(view.BackgroundStyle, TRVBackgroundStyle::TiledAndScrolled);
    EXPECT_EQ(view.Color, rvcolors::clInfoBk);
    EXPECT_EQ(view.LeftMargin, 12);
    EXPECT_TRUE(view.Options & rvoSingleClick);
    EXPECT_FALSE(view.Options & rvoAllowSelection);
    EXPECT_TRUE(view.RTFOptions & rvrtfSaveEMFDefault);
    EXPECT_FALSE(view.RTFOptions & rvrtfSaveBitmapDefault);
    EXPECT_FALSE(view.RTFOptions & rvrtfSaveJpegAsJpeg);
    EXPECT_EQ(view.CPEventKind, TCPEventKind::WhenVisible);
    EXPECT_EQ(view.TabNavigation, TRVTabNavigation::None);
    EXPECT_EQ(view.EditorOptions, 0u); // not an editor

    TRVDocument editor(&sheet);
    editor.IsEditor = true;
    Load(editor, "<rvxml><document tabnavigation=\"none\" allowselection=\"0\" ignoretab=\"0\" ctrljump=\"1\" "
                 "rtfdefaultimgformat=\"emf\"/></rvxml>");
    EXPECT_EQ(editor.TabNavigation, TRVTabNavigation::Tab);
    EXPECT_TRUE(editor.Options & rvoAllowSelection);
    EXPECT_EQ(editor.EditorOptions, unsigned(rvoWantTabs | rvoCtrlJumps));
    EXPECT_TRUE(editor.RTFOptions & rvrtfSaveEMFDefault);

    // Not applied when the component is told not to.
    TRVDocument plain(&sheet);
    TRichViewXML c;
    c.LoadBackground = false;
    Load(plain, "<rvxml><document leftmargin=\"99\"/></rvxml>", &c);
    EXPECT_EQ(plain.LeftMargin, 5);

    // Written in the stored order for an editor.
    TXMLTag doc(QStringLiteral("document"));
    WriteViewSettings(editor, doc);
    QStringList names;
    for (const auto &a : doc.Attributes)
        names << a.first;
    EXPECT_EQ(names.mid(names.size() - 6).join(u' '),
              QStringLiteral("rvfsavelayout cleartagbystylechange ctrljump ignoreenter ignoretab langautoswitch"));
}

} // namespace
