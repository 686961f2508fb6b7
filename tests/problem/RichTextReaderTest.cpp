// Reading rich-text XML into a document: paragraphs and lines, styles and
// their fallbacks, pictures, controls, tables, checkpoints and the failures
// that stop a load.

#include "RichTextTestSupport.h"

#include "problem/QVKDocumentFiles.h"

#include "platform/richtext/RVTable.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QFont>
#include <QMap>
#include <QVariant>

#include <gtest/gtest.h>

using namespace richtext_test;

namespace {

class RichTextReaderTest : public ::testing::Test
{
protected:
    TRVStyle Sheet;
    TRVDocument View{&Sheet};

    void SetUp() override
    {
        for (const char *name : {"Bold", "Italic", "Big"}) {
            TFontInfo f;
            f.StyleName = QString::fromLatin1(name);
            Sheet.AddTextStyle(f);
        }
        TParaInfo center;
        center.StyleName = QStringLiteral("Center");
        center.Alignment = TRVAlignment::Center;
        Sheet.AddParaStyle(center);
    }

    // "P" new paragraph, "L" line break, "S" same line, one letter per item.
    QString Breaks() const
    {
        QString s;
        for (int i = 0; i < View.Items.Count(); ++i) {
            const TRVItem &item = View.Items.Item(i);
            s += item.SameAsPrev ? u'S' : item.BR ? u'L' : u'P';
        }
        return s;
    }
};

TEST_F(RichTextReaderTest, AppendsAfterWhatTheViewHolds)
{
    View.Items.AddEmptyText();
    View.Items.AddEmptyText();
    Load(View, "<rvxml><document><text>nothing</text></document></rvxml>");
    ASSERT_EQ(View.Items.Count(), 3);
    const TRVItem &item = View.Items.Item(2);
    EXPECT_EQ(item.ItemText, QStringLiteral("nothing"));
    EXPECT_EQ(item.StyleNo, 0);
    EXPECT_FALSE(item.SameAsPrev);
    EXPECT_FALSE(item.BR);
    EXPECT_EQ(View.FormatCount, 1);
}

TEST_F(RichTextReaderTest, BreaksAndNewParagraphs)
{
    const struct
    {
        const char *Items;
        const char *Expected;
    } cases[] = {
        {"<text>a</text><text>b</text>", "PP"},
        {"<text>a</text><text br=\"0\">b</text>", "PS"},
        {"<text>a</text><text newpara=\"0\">b</text>", "PL"},
        {"<text>a</text><text br=\"0\" newpara=\"0\">b</text>", "PS"},
        {"<text br=\"0\">a</text>", "P"},
        {"<text>a</text><break/><text br=\"0\">b</text>", "PPP"},
        {"<text>a</text><text br=\"x\" newpara=\"false\">b</text>", "PP"},
        {"<text>a</text><text/><text br=\"0\"/>", "PPS"},
    };
    for (const auto &c : cases) {
        View.Items.Clear();
        Load(View, Doc(c.Items));
        EXPECT_EQ(Breaks(), QString::fromLatin1(c.Expected)) << c.Items;
    }
}

TEST_F(RichTextReaderTest, ContinuedLineTakesTheParagraphStyleBeforeIt)
{
    Load(View, Doc("<text parastyle=\"center\">a</text><text br=\"0\" parastyleno=\"0\">b</text>"));
    ASSERT_EQ(View.Items.Count(), 2);
    EXPECT_EQ(View.Items.Item(0).ParaNo, 1);
    EXPECT_EQ(View.Items.Item(1).ParaNo, 1);
}

TEST_F(RichTextReaderTest, NumericReferencesInTextAndUnicodeText)
{
    Load(View, Doc("<text>caf&#233;</text><text>&#128;</text><utext>&#8364;</utext><text>&#8364;</text>"
                   "<utext hint=\"h&#233;\">x</utext>"));
    ASSERT_EQ(View.Items.Count(), 5);
    EXPECT_EQ(View.Items.Item(0).ItemText, QStringLiteral("caf\u00E9"));
    EXPECT_EQ(View.Items.Item(1).ItemText, QStringLiteral("\u20AC"));
    EXPECT_EQ(View.Items.Item(2).ItemText, QStringLiteral("\u20AC"));
    EXPECT_EQ(View.Items.Item(3).ItemText, QStringLiteral("\u00AC"));
    EXPECT_EQ(View.Items.Item(4).Hint, QStringLiteral("h\u00E9"));
}

TEST_F(RichTextReaderTest, StyleReferencesAndTheirFallbacks)
{
    Load(View, Doc("<text textstyle=\"BOLD\">a</text>"
                   "<text textstyleno=\"3\">b</text>"
                   "<text textstyleno=\"$2\">c</text>"
                   "<text textstyleno=\"99\">d</text>"
                   "<text textstyle=\"Nothing\" parastyle=\"Nothing\">e</text>"
                   "<text textstyle=\"Italic\" textstyleno=\"1\">f</text>"
                   "<break parastyleno=\"10\"/>"));
    ASSERT_EQ(View.Items.Count(), 7);
    EXPECT_EQ(View.Items.Item(0).StyleNo, 1);
    EXPECT_EQ(View.Items.Item(1).StyleNo, 3);
    EXPECT_EQ(View.Items.Item(2).StyleNo, 2);
    EXPECT_EQ(View.Items.Item(3).StyleNo, 0);
    EXPECT_EQ(View.Items.Item(4).StyleNo, 0);
    EXPECT_EQ(View.Items.Item(4).ParaNo, 0);
    EXPECT_EQ(View.Items.Item(5).StyleNo, 1); // the later attribute wins
    EXPECT_EQ(View.Items.Item(6).ParaNo, 0);
}

TEST_F(RichTextReaderTest, DefaultsApplyWhereTheyStandAndBadOnesFallBack)
{
    Load(View, Doc("<default textstyleno=\"2\" breakwidth=\"3\" breakcolor=\"clRed\" valign=\"middle\"/>"
                   "<text>a</text><break/>"
                   "<default textstyle=\"unknown\" parastyle=\"center\"/><text>b</text>"
                   "<default textstyleno=\"-2\"/><text>c</text>"));
    ASSERT_EQ(View.Items.Count(), 4);
    EXPECT_EQ(View.Items.Item(0).StyleNo, 2);
    const auto &br = static_cast<const TRVBreakItemInfo &>(View.Items.Item(1));
    EXPECT_EQ(br.LineWidth, 3);
    EXPECT_EQ(br.Color, rvcolors::clRed);
    // An unknown default style name falls back to style 0, not out of range.
    EXPECT_EQ(View.Items.Item(2).StyleNo, 0);
    EXPECT_EQ(View.Items.Item(2).ParaNo, 1);
    EXPECT_EQ(View.Items.Item(3).StyleNo, 0);
}

TEST_F(RichTextReaderTest, DefaultParagraphStyleIsNotTakenByFullLineOrListItems)
{
    const QByteArray bmp = Hex(RVImageToBmp(SmallImage(qRgb(0, 0, 0)))).toLatin1();
    Load(View, Doc("<default parastyle=\"Center\" valign=\"middle\"/><text>a</text>"
                   "<image class=\"TBitmap\" img=\"" + bmp + "\"/><break/>"
                   "<table rows=\"1\" cols=\"1\"/><marker/><tab/><marker parastyle=\"none\"/>"));
    ASSERT_EQ(View.Items.Count(), 7);
    const int expected[] = {1, 1, 0, 0, 0, 0, 1};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(View.Items.Item(i).ParaNo, expected[i]) << i;
    EXPECT_EQ(static_cast<TRVRectItemInfo &>(View.Items.Item(1)).VAlign, TRVVAlign::Middle);
    EXPECT_EQ(static_cast<TRVRectItemInfo &>(View.Items.Item(4)).VAlign, TRVVAlign::Baseline);
}

TEST_F(RichTextReaderTest, PageBreaksAndCheckpointsGoToItemsOfThisLoadOnly)
{
    View.Items.AddEmptyText();
    Load(View, Doc("<check>early</check><pagebreak/><default/>"
                   "<text>a</text><check tagnumber=\"7\" vis=\"0\">cp</check>"
                   "<pagebreak/><text br=\"0\">b</text>"));
    ASSERT_EQ(View.Items.Count(), 3);
    EXPECT_FALSE(View.Items.Item(0).Checkpoint.has_value());
    EXPECT_FALSE(View.Items.Item(0).PageBreakBefore);
    ASSERT_TRUE(View.Items.Item(1).Checkpoint.has_value());
    EXPECT_EQ(View.Items.Item(1).Checkpoint->Name, QStringLiteral("cp"));
    EXPECT_EQ(View.Items.Item(1).Checkpoint->TagNumber, 7);
    EXPECT_FALSE(View.Items.Item(1).Checkpoint->RaiseEvent);
    EXPECT_FALSE(View.Items.Item(1).PageBreakBefore);
    EXPECT_TRUE(View.Items.Item(2).PageBreakBefore);
    EXPECT_FALSE(View.Items.Item(2).SameAsPrev);
}

TEST_F(RichTextReaderTest, TagsAreTextsOrNumbersAsTheDocumentSays)
{
    Load(View, "<rvxml><document stringtags=\"1\"><text tag=\"t1\" tagnumber=\"5\">a</text></document></rvxml>");
    EXPECT_EQ(View.Items.Item(0).Tag, QStringLiteral("t1"));
    EXPECT_EQ(View.Items.Item(0).TagNumber, 0);
    Load(View, "<rvxml><document stringtags=\"0\"><text tag=\"t1\" tagnumber=\"5\">a</text></document></rvxml>");
    EXPECT_EQ(View.Items.Item(1).Tag, QString());
    EXPECT_EQ(View.Items.Item(1).TagNumber, 5);
}

TEST_F(RichTextReaderTest, PicturesFromDataOnlyNeverFromFiles)
{
    const QByteArray bmp = RVImageToBmp(SmallImage(qRgb(255, 0, 0)));
    TRichViewXML c;
    Load(View,
         Doc("<image class=\"TBitmap\" img=\"" + Hex(bmp).toLatin1()
             + "\" width=\"20\" transparent=\"1\" transparentmode=\"fixed\" transparentcolor=\"clRed\">pic</image>"
               "<image class=\"TNoSuchPicture\" img=\"" + Hex(bmp).toLatin1() + "\"/>"
               "<image class=\"TBitmap\" img=\"ABC\"/>"
               "<hotimage class=\"TBitmap\" imgsource=\"/etc/passwd\"/>"),
         &c);
    ASSERT_EQ(View.Items.Count(), 1);
    const auto &p = static_cast<const TRVGraphicItemInfo &>(View.Items.Item(0));
    EXPECT_EQ(p.StyleNo, rvsPicture);
    EXPECT_EQ(p.ItemText, QStringLiteral("pic"));
    EXPECT_EQ(p.ImageWidth, 20);
    EXPECT_EQ(p.Picture.Image.size(), QSize(2, 2));
    EXPECT_TRUE(p.Picture.Transparent);
    EXPECT_TRUE(p.Picture.TransparentModeFixed);
    EXPECT_EQ(p.Picture.TransparentColor, rvcolors::clRed);
    EXPECT_EQ(c.Diagnostics,
              QStringList{QStringLiteral("Picture file not read: /etc/passwd (no folder to read it from)")});

    // Data that is hexadecimal but not a bitmap stops the load.
    EXPECT_THROW(Load(View, Doc("<image class=\"TBitmap\" img=\"0011\"/>")), EConvertError);
}

// An exercise's folder as an author leaves it: its pictures beside it, one
// in a folder of its own, a note that is no picture, and outside it a file
// of the course server's and a link that points there.
class RichTextPictureFilesTest : public RichTextReaderTest
{
protected:
    QTemporaryDir Root;
    QString Folder;
    QImage Logo = SmallImage(qRgb(0, 90, 160), 5, 4);
    QImage Hot = SmallImage(qRgb(250, 200, 0), 5, 4);

    void SetUp() override
    {
        RichTextReaderTest::SetUp();
        ASSERT_TRUE(Root.isValid());
        Folder = Root.filePath(QStringLiteral("Exercice-été"));
        ASSERT_TRUE(QDir().mkpath(Folder + QStringLiteral("/images")));
        ASSERT_TRUE(Logo.save(Folder + QStringLiteral("/logo.bmp"), "BMP"));
        ASSERT_TRUE(Hot.save(Folder + QStringLiteral("/logo-survolé.bmp"), "BMP"));
        ASSERT_TRUE(SmallImage(qRgb(200, 0, 0), 8, 6).save(Folder + QStringLiteral("/images/Bilan été.jpg"), "JPEG"));
        Write(Folder + QStringLiteral("/notes.txt"), "Débit « 100 € »");
        ASSERT_TRUE(Logo.save(Root.filePath(QStringLiteral("secret.bmp")), "BMP"));
        ASSERT_TRUE(QFile::link(Root.filePath(QStringLiteral("secret.bmp")), Folder + QStringLiteral("/lien.bmp")));
    }
    static void Write(const QString &Path, const char *Text)
    {
        QFile f(Path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(Text);
    }
    // A component that reads the files beside a document in Folder.
    void Beside(TRichViewXML &C) const
    {
        C.ReadFile = [files = TQVKDocumentFiles::InFolder(Folder)](const QString &Name, QByteArray &Data,
                                                                    QString &Why) {
            return files->Read(Name, Data, Why);
        };
    }
};

TEST_F(RichTextPictureFilesTest, PicturesNamedByFilesAreReadFromBesideTheDocument)
{
    TRichViewXML c;
    Beside(c);
    Load(View,
         "<rvxml><style><list><marker type=\"picture\" imgsource=\"logo.bmp\"/>"
         "<marker type=\"imglist\"><img source=\"logo.bmp\"/><img source=\"logo-survol&#233;.bmp\"/></marker></list></style>"
         "<bullets><imgsource>logo.bmp</imgsource></bullets>"
         "<document backimgsource=\"logo.bmp\">"
         "<image imgsource=\"logo.bmp\">Logo</image>"
         "<image imgsource=\"images\\Bilan &#233;t&#233;.jpg\">Bilan</image>"
         "<hotspot imgsource=\"logo.bmp\" hotimgsource=\"logo-survol&#233;.bmp\">Aide</hotspot>"
         "<bullet img=\"0\"/>"
         "<table rows=\"1\" cols=\"1\" backimgclass=\"TBitmap\" backimgsource=\"logo.bmp\">"
         "<row><cell backimgsource=\"logo-survol&#233;.bmp\"><utext>Total : 1 250 &#8364;</utext></cell></row></table>"
         "</document></rvxml>",
         &c);
    EXPECT_EQ(c.Diagnostics, QStringList{});
    ASSERT_EQ(View.Items.Count(), 5);
    const auto &logo = static_cast<const TRVGraphicItemInfo &>(View.Items.Item(0));
    EXPECT_EQ(logo.Picture.ClassName, QStringLiteral("TBitmap"));
    EXPECT_EQ(logo.Picture.Image.pixel(0, 0), Logo.pixel(0, 0));
    const auto &bilan = static_cast<const TRVGraphicItemInfo &>(View.Items.Item(1));
    EXPECT_EQ(bilan.Picture.ClassName, QStringLiteral("TJPEGImage"));
    EXPECT_EQ(bilan.Picture.Image.size(), QSize(8, 6));
    const auto &spot = static_cast<const TRVBulletItemInfo &>(View.Items.Item(2));
    ASSERT_TRUE(spot.ImageList);
    ASSERT_EQ(spot.ImageList->Count(), 2);
    EXPECT_EQ(spot.ImageList->Images[spot.HotImageIndex].pixel(0, 0), Hot.pixel(0, 0));
    const auto &bullet = static_cast<const TRVBulletItemInfo &>(View.Items.Item(3));
    EXPECT_EQ(bullet.ImageList->Width, 5);
    const auto &table = static_cast<const TRVTableItemInfo &>(View.Items.Item(4));
    EXPECT_FALSE(table.BackgroundImage.IsEmpty());
    EXPECT_FALSE(table.Cell(0, 0)->BackgroundImage.IsEmpty());
    EXPECT_FALSE(View.BackgroundBitmap.IsEmpty());
    const TRVListLevel &picture = Sheet.ListStyles.at(0).Levels.at(0);
    EXPECT_EQ(picture.Picture.Image.size(), QSize(5, 4));
    const TRVListLevel &images = Sheet.ListStyles.at(0).Levels.at(1);
    ASSERT_TRUE(images.ImageList);
    EXPECT_EQ(images.ImageList->Count(), 2);
}

// A name that leaves the document's folder, or a file that does not read as
// a picture, leaves its place empty and says so in the log; the rest of the
// text is read.
TEST_F(RichTextPictureFilesTest, FilesOutsideTheFolderOrUnreadableAreLoggedAndSkipped)
{
    struct Case
    {
        const char *Name;
        const char *Why;
        const char *BitmapWhy; // for a hot spot, which takes bitmaps only
    } cases[] = {
        {"../secret.bmp", "not a file beside the document", nullptr},
        {"images/../../secret.bmp", "not a file beside the document", nullptr},
        {"/etc/passwd", "not a file beside the document", nullptr},
        {"C:\\Windows\\win.ini", "not a file beside the document", nullptr},
        {"lien.bmp", "not a file beside the document", nullptr},
        {"images", "(not a file)", nullptr},
        {"manquant.bmp", "No such file or directory", nullptr},
        {"notes.txt", "(not a picture)", "(not a bitmap)"},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.Name);
        for (const bool hotspot : {false, true}) {
            View.Items.Clear();
            TRichViewXML c;
            Beside(c);
            const QString item = QString::fromLatin1(hotspot ? "<hotspot imgsource=\"%1\"/>" : "<image imgsource=\"%1\"/>")
                                     .arg(QString::fromUtf8(k.Name));
            ASSERT_NO_THROW(Load(View, Doc(item.toUtf8() + "<utext>&#201;criture &#171; suivante &#187;</utext>"), &c));
            ASSERT_EQ(View.Items.Count(), 1) << item.toStdString();
            EXPECT_EQ(View.Items.Item(0).ItemText, QStringLiteral("Écriture « suivante »"));
            ASSERT_EQ(c.Diagnostics.size(), 1);
            const QString line = c.Diagnostics[0];
            EXPECT_TRUE(line.startsWith(QStringLiteral("Picture file not read: ") + QString::fromUtf8(k.Name)))
                << line.toStdString();
            EXPECT_TRUE(line.contains(QString::fromUtf8(hotspot && k.BitmapWhy ? k.BitmapWhy : k.Why)))
                << line.toStdString();
        }
    }
}

// A file named in many places (every cell's background) is read once and
// its bytes shared; a name that did not read is not tried again either.
TEST(DocumentFiles, EachFileIsReadOnce)
{
    QMap<QString, int> reads;
    TQVKDocumentFiles files(QStringLiteral("exercice/"), [&reads](const QString &Path, QIODevice &Out, QString &Why) {
        ++reads[Path];
        if (Path.endsWith(QLatin1String("absent.bmp"))) {
            Why = QStringLiteral("No such file or directory");
            return false;
        }
        return Out.write(QByteArray(1024, 'x')) == 1024;
    });
    QByteArray first, data;
    QString why;
    ASSERT_TRUE(files.Read(QStringLiteral("fond é.bmp"), first, why));
    for (int i = 0; i < 500; ++i) {
        ASSERT_TRUE(files.Read(i % 2 ? QStringLiteral("fond é.bmp") : QStringLiteral("./images/../fond é.bmp"), data, why));
        EXPECT_TRUE(data.isSharedWith(first));
        EXPECT_FALSE(files.Read(QStringLiteral("absent.bmp"), data, why));
        EXPECT_EQ(why, QStringLiteral("No such file or directory"));
    }
    EXPECT_EQ(reads, (QMap<QString, int>{{QStringLiteral("exercice/fond é.bmp"), 1}, {QStringLiteral("exercice/absent.bmp"), 1}}));
}

// The files of a document read at most a total of bytes, the bytes of a
// file refused part way included, and a reader is never handed room for
// more than a file may still have: a document naming hundreds of large
// files has the first few read, and the rest refused at once. A read that
// runs out of memory is a file that did not read, not the player's end.
TEST(DocumentFiles, FilesPastTheTotalAreNotReadAndAFailedAllocationIsNoCrash)
{
    constexpr qint64 chunkSize = 64 * 1024, total = 16 * chunkSize;
    QMap<QString, qint64> taken;
    TQVKDocumentFiles files(
        QString(),
        [&taken](const QString &Path, QIODevice &Out, QString &Why) {
            if (Path == QStringLiteral("mémoire.bmp"))
                throw std::bad_alloc();
            if (Path.startsWith(QLatin1String("petit")))
                return Out.write("BM", 2) == 2;
            // A file that never ends: written until Out refuses.
            const QByteArray chunk(chunkSize, '\0');
            taken[Path] = 0;
            while (Out.write(chunk) == chunk.size())
                taken[Path] += chunk.size();
            Why = Out.errorString();
            return false;
        },
        total);
    const QString pastBudget = QStringLiteral("past the problem's picture budget");
    const struct
    {
        const char *Name;
        bool Read;
        QString Why;
    } reads[] = {
        {"mémoire.bmp", false, QStringLiteral("not enough memory to read it")},
        {"petit-1.bmp", true, {}},
        {"sans-fin-1.bmp", false, pastBudget}, // 15 chunks, the 16th 2 bytes short
        {"petit-2.bmp", true, {}},             // the little room that is left
        {"sans-fin-2.bmp", false, pastBudget},
        {"petit-1.bmp", true, {}}, // read before: still there
    };
    for (const auto &r : reads) {
        SCOPED_TRACE(r.Name);
        QByteArray data;
        QString why;
        EXPECT_EQ(files.Read(QString::fromUtf8(r.Name), data, why), r.Read);
        EXPECT_EQ(why, r.Why);
        EXPECT_EQ(data, r.Read ? QByteArray("BM") : QByteArray());
    }
    EXPECT_EQ(taken, (QMap<QString, qint64>{{QStringLiteral("sans-fin-1.bmp"), total - chunkSize},
                                            {QStringLiteral("sans-fin-2.bmp"), 0}}));
}

TEST_F(RichTextReaderTest, BulletsAndHotSpotsUseTheirImageLists)
{
    const QString red = Hex(RVImageToBmp(SmallImage(qRgb(255, 0, 0))));
    const QString blue = Hex(RVImageToBmp(SmallImage(qRgb(0, 0, 255), 3, 3)));
    Load(View, "<rvxml><bullets><img>" + red.toLatin1() + "</img><imgsource>x.bmp</imgsource><img>"
                   + blue.toLatin1()
                   + "</img></bullets><document>"
                     "<bullet img=\"2\">b</bullet><bullet img=\"1\"/><bullet/>"
                     "<hotspot img=\"" + red.toLatin1() + "\" hotimg=\"" + blue.toLatin1() + "\"/>"
                     "<hotspot img=\"" + red.toLatin1() + "\"/><hotspot/>"
                     "</document></rvxml>");
    // The bullet of the ignored file and the one without "img" show nothing
    // and are left out; so is the hot spot without a picture.
    ASSERT_EQ(View.Items.Count(), 3);
    const auto &b = static_cast<const TRVBulletItemInfo &>(View.Items.Item(0));
    ASSERT_TRUE(b.ImageList);
    EXPECT_EQ(b.ImageList->Width, 3);
    const auto &h = static_cast<const TRVBulletItemInfo &>(View.Items.Item(1));
    EXPECT_EQ(h.ImageList->Count(), 2);
    EXPECT_EQ(h.HotImageIndex, 1);
    EXPECT_EQ(h.ImageList->TransparentColor, rvcolors::clRed);
    const auto &h1 = static_cast<const TRVBulletItemInfo &>(View.Items.Item(2));
    EXPECT_EQ(h1.HotImageIndex, 0);

    EXPECT_THROW(Load(View, Doc("<bullet img=\"x\"/>")), EConvertError);
    EXPECT_THROW(Load(View, Doc("<bullet img=\"0\"/>")), EListError);
}

TEST_F(RichTextReaderTest, ControlsComeOnlyFromTheLoadControlHandler)
{
    TRichViewXML c;
    QStringList calls;
    c.OnLoadControl = [&](TRichViewXML *, QString &Name, const QString &Data) -> QObject * {
        calls << Name + u'|' + Data;
        if (Data == QLatin1String("none"))
            return nullptr;
        Name = QStringLiteral("renamed");
        return new QObject;
    };
    Load(View,
         Doc("<control data=\"obj1\" textstyle=\"Big\">ctl</control>"
             "<control data=\"none\">gone</control>"
             "<control textstyle=\"Unknown\" class=\"QWidget\">plain</control>"
             "<control textstyleno=\"-1\" data=\"x\"/>"),
         &c);
    EXPECT_EQ(calls, (QStringList{QStringLiteral("ctl|obj1"), QStringLiteral("gone|none"), QStringLiteral("plain|"),
                                  QStringLiteral("|x")}));
    ASSERT_EQ(View.Items.Count(), 3);
    const auto &item = static_cast<const TQVKRVControlItemInfo &>(View.Items.Item(0));
    EXPECT_EQ(item.StyleNo, rvsQVKControl);
    EXPECT_EQ(item.ItemText, QStringLiteral("renamed"));
    EXPECT_EQ(item.TextStyleNo(), 3);
    EXPECT_EQ(item.Control()->property("font").value<QFont>().pointSize(), 10);
    EXPECT_EQ(static_cast<const TQVKRVControlItemInfo &>(View.Items.Item(1)).TextStyleNo(), 0);
    EXPECT_EQ(static_cast<const TQVKRVControlItemInfo &>(View.Items.Item(2)).TextStyleNo(), 0);

    // Without a handler a control element inserts nothing, whatever class
    // it names.
    TRVDocument other(&Sheet);
    Load(other, Doc("<control class=\"QObject\" data=\"object X: QObject end\">c</control>"));
    EXPECT_EQ(other.Items.Count(), 0);
}

TEST_F(RichTextReaderTest, TablesWithSpans)
{
    Load(View, Doc("<table rows=\"2\" cols=\"3\" borderwidth=\"1\" color=\"clNone\" editing=\"0\">"
                   "<row valign=\"bottom\"><cell colspan=\"2\" color=\"clYellow\"><text>a</text><text br=\"0\">b</text></cell>"
                   "<cell/><cell rowspan=\"2\"/></row>"
                   "<row><cell><default textstyleno=\"1\"/><text>c</text></cell><cell/><cell/></row>"
                   "</table><text>after</text>"));
    ASSERT_EQ(View.Items.Count(), 2);
    auto &t = static_cast<TRVTableItemInfo &>(View.Items.Item(0));
    ASSERT_EQ(t.RowCount(), 2);
    ASSERT_EQ(t.ColCount(), 3);
    EXPECT_EQ(t.BorderWidth, 1);
    EXPECT_EQ(t.Color, rvcolors::clNone);
    EXPECT_FALSE(t.Options & rvtoEditing);
    EXPECT_EQ(t.Rows[0].VAlign, TRVCellVAlign::Bottom);
    EXPECT_EQ(t.Cell(0, 0)->ColSpan, 2);
    EXPECT_EQ(t.Cell(0, 0)->Color, rvcolors::clYellow);
    EXPECT_EQ(t.Cell(0, 1), nullptr);
    EXPECT_EQ(t.Cell(0, 2)->RowSpan, 2);
    EXPECT_EQ(t.Cell(1, 2), nullptr);
    ASSERT_EQ(t.Cell(0, 0)->Items.Count(), 2);
    EXPECT_TRUE(t.Cell(0, 0)->Items.Item(1).SameAsPrev);
    EXPECT_EQ(t.Cell(1, 0)->Items.Item(0).StyleNo, 1);
    // An empty cell keeps one empty paragraph.
    ASSERT_EQ(t.Cell(1, 1)->Items.Count(), 1);
    EXPECT_EQ(t.Cell(1, 1)->Items.Item(0).ItemText, QString());
    // A default inside a cell holds for the items after the table too.
    EXPECT_EQ(View.Items.Item(1).StyleNo, 1);
}

TEST_F(RichTextReaderTest, TablesWithoutSizeOrTooLargeAreSkipped)
{
    TRichViewXML c;
    Load(View,
         Doc("<table rows=\"2\"><row><cell><text>x</text></cell></row></table>"
             "<table rows=\"0\" cols=\"2\"/><table rows=\"x\" cols=\"2\"/><table rows=\"-1\" cols=\"2\"/>"
             "<table rows=\"1001\" cols=\"1\"/><table rows=\"1\" cols=\"100000000\"/>"
             "<table rows=\"1000\" cols=\"1\"/>"),
         &c);
    ASSERT_EQ(View.Items.Count(), 1);
    EXPECT_EQ(static_cast<TRVTableItemInfo &>(View.Items.Item(0)).RowCount(), 1000);
    EXPECT_EQ(c.Diagnostics.size(), 2);
    EXPECT_TRUE(c.Diagnostics[0].startsWith(QStringLiteral("Table refused: 1001 rows")));

    // The cells of all tables of one text are capped too: a text of a few
    // bytes must not build millions of cells.
    TRVDocument Other{&Sheet};
    TRichViewXML big;
    Load(Other, Doc("<table rows=\"1000\" cols=\"1000\"/><table rows=\"300\" cols=\"300\"/>"
                    "<table rows=\"300\" cols=\"300\"/>"),
         &big);
    EXPECT_EQ(Other.Items.Count(), 1);
    ASSERT_EQ(big.Diagnostics.size(), 2);
    EXPECT_TRUE(big.Diagnostics[0].contains(QStringLiteral("at most 100000 cells in one text")));

    EXPECT_THROW(Load(View, Doc("<table rows=\"1\" cols=\"1\"><row/><row/></table>")), EListError);
    EXPECT_THROW(Load(View, Doc("<table rows=\"1\" cols=\"1\"><row><cell/><cell/></row></table>")), EListError);
}

// A text past the caps is refused whole: nothing of it joins the document,
// what the document held before stays, and the reason is diagnosed. Items
// in table cells count, and so do the characters of every run, but not a
// picture's data.
TEST_F(RichTextReaderTest, TextsPastTheCapsAreRefusedWhole)
{
    const auto repeat = [](const QByteArray &Item, long long Count) {
        QByteArray items;
        items.reserve(qsizetype(Item.size() * Count));
        for (long long i = 0; i < Count; ++i)
            items += Item;
        return items;
    };
    const QByteArray run = "<text>" + QByteArray(TRVDocument::MaxCharsPerText / 2, 'x') + "</text>";
    struct Case
    {
        const char *What;
        QByteArray Items;
        int Read; // items the document gains; 0: refused
    } cases[] = {
        {"items at the cap", repeat("<text>a</text>", TRVDocument::MaxItemsPerText), int(TRVDocument::MaxItemsPerText)},
        {"one item more", repeat("<text>a</text>", TRVDocument::MaxItemsPerText + 1), 0},
        {"items in cells", "<table rows=\"1\" cols=\"1\"><row><cell>" +
                                repeat("<text>a</text>", TRVDocument::MaxItemsPerText) + "</cell></row></table>", 0},
        {"characters at the cap", run + run, 2},
        {"one character more", run + run + "<text>y</text>", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.What);
        TRVDocument doc{&Sheet};
        Load(doc, Doc("<text>before</text>"));
        TRichViewXML component;
        Load(doc, Doc(c.Items), &component);
        EXPECT_EQ(doc.Items.Count(), 1 + c.Read);
        EXPECT_EQ(doc.Items.Item(0).ItemText, "before");
        if (c.Read == 0) {
            ASSERT_EQ(component.Diagnostics.size(), 1);
            EXPECT_EQ(component.Diagnostics[0], "Text refused: more than 100000 items or 1000000 characters in one text");
        } else {
            EXPECT_TRUE(component.Diagnostics.isEmpty());
        }
    }
}

TEST_F(RichTextReaderTest, MarkersTabsAndUnknownElements)
{
    TRVListInfo list;
    list.StyleName = QStringLiteral("Numbers");
    list.Levels.append(TRVListLevel{});
    Sheet.AddListStyle(list);
    TRichViewXML c;
    c.OnUnknownTag = [](TRichViewXML *, const TXMLTag &Node, TRVItemContainer &, int, QString &Text,
                        std::unique_ptr<TRVItem> &Item) {
        if (!Node.NameIs(QStringLiteral("qvksym")))
            return;
        Item = std::make_unique<TQVKRVSymbolItemInfo>(Node.Text, 0);
        Text = QStringLiteral("sym");
    };
    Load(View,
         Doc("<marker style=\"numbers\" level=\"1\" start=\"5\" usestart=\"1\"/><marker styleno=\"4\"/>"
             "<tab textstyleno=\"2\" br=\"0\"/><tab textstyle=\"nothing\"/>"
             "<QVKSYM br=\"0\" hint=\"h\">&amp;alpha;</QVKSYM><other>x</other>"),
         &c);
    ASSERT_EQ(View.Items.Count(), 5);
    const auto &m = static_cast<const TRVMarkerItemInfo &>(View.Items.Item(0));
    EXPECT_EQ(m.ListNo, 0);
    EXPECT_EQ(m.Level, 1);
    EXPECT_EQ(m.StartFrom, 5);
    EXPECT_TRUE(m.Reset);
    EXPECT_EQ(static_cast<const TRVMarkerItemInfo &>(View.Items.Item(1)).ListNo, -1);
    EXPECT_EQ(static_cast<const TRVTabItemInfo &>(View.Items.Item(2)).TextStyleNo, 2);
    EXPECT_TRUE(View.Items.Item(2).SameAsPrev);
    EXPECT_EQ(static_cast<const TRVTabItemInfo &>(View.Items.Item(3)).TextStyleNo, 0);
    const auto &sym = static_cast<const TQVKRVSymbolItemInfo &>(View.Items.Item(4));
    EXPECT_EQ(sym.Text(), QStringLiteral("&alpha;"));
    EXPECT_EQ(sym.ItemText, QStringLiteral("sym"));
    EXPECT_EQ(sym.Hint, QStringLiteral("h"));
    EXPECT_TRUE(sym.SameAsPrev);
}

TEST_F(RichTextReaderTest, RootElementAndMeta)
{
    for (const char *bad : {"<document><text>x</text></document>", "", "plain text",
                            "<!DOCTYPE rvxml><rvxml><document/></rvxml>", "<rvxmlx/>"}) {
        try {
            Load(View, bad);
            ADD_FAILURE() << bad;
        } catch (const ERichViewXMLError &e) {
            EXPECT_EQ(e.Message, QStringLiteral("No root element"));
        }
    }
    Load(View, "<?xml version=\"1.0\"?>\r\n<RVXML><Document><Text>x</Text></Document></RVXML>");
    EXPECT_EQ(View.Items.Count(), 1);

    // Without a view the text is still checked, and nothing is loaded.
    TRichViewXML none;
    QByteArray bytes = "<other/>";
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    EXPECT_THROW(none.LoadFromStream(buffer), ERichViewXMLError);

    // Reading starts at the stream's position.
    QByteArray two = "<junk/><rvxml><document><text>y</text></document></rvxml>";
    QBuffer at(&two);
    at.open(QIODevice::ReadOnly);
    at.seek(7);
    TRichViewXML c;
    c.RichView = &View;
    c.RootElement = QStringLiteral("rvxml");
    c.LoadFromStream(at);
    EXPECT_EQ(View.Items.Item(1).ItemText, QStringLiteral("y"));
}

} // namespace
