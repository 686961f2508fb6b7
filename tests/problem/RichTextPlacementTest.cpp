// Loading rich text into a problem's views: where appended content goes,
// symbols read and written, the controls of named objects placed with their
// sizes, the error labels, the log window and the resource module.

#include "PageTestSupport.h"

#include "platform/richtext/RVItem.h"
#include "platform/richtext/RVLayout.h"
#include "platform/richtext/RVTable.h"
#include "problem/QVKPictureBudget.h"
#include "richtextxml/RVXmlRoutines.h"
#include "support/JpegScans.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QCoreApplication>
#include <QShortcut>
#include <QTextBlock>

#include <gtest/gtest.h>

using namespace pagetest;

namespace {

// An object kind whose control is a plain widget 30 x 12, or that fails
// to make one when its "fail" attribute is set.
class TTestControlObject : public TQVKNamedObject
{
public:
    explicit TTestControlObject(TQVKObjectHolder *AOwner) : TQVKNamedObject(AOwner)
    {
        ElementName = QStringLiteral("testctl");
    }
    bool Fail = false;
    int Grow = 0; // pixels the control widens by at every refresh
    QString LastProperty;
    int Updates = 0;
    void ReadFromXML(TXmlNode Element) override
    {
        TQVKNamedObject::ReadFromXML(Element);
        Fail = Element.Attribute(QStringLiteral("fail")) == QLatin1String("1");
        Grow = Element.Attribute(QStringLiteral("grow")).toInt();
    }
    QObject *CreateControl(QObject *, const QString &, const QString &PropertyName) override
    {
        LastProperty = PropertyName;
        if (Fail)
            throw Exception(QStringLiteral("cannot make it"));
        auto *w = new QWidget;
        w->resize(30, 12);
        return w;
    }
    void UpdateControl(QObject *, QObject *Control, int &) override
    {
        ++Updates;
        if (auto *w = qobject_cast<QWidget *>(Control); w && Grow)
            w->resize(w->width() + Grow, w->height() + 1);
    }
    bool IsAnswerControl(TQVKControlInfo *) override { return true; }
};

class Placement : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InstallQVKFramePanels();
        m_Old = SetObjectFactory(QStringLiteral("testctl"),
                                 [](TQVKObjectHolder *O) { return std::make_unique<TTestControlObject>(O); },
                                 QStringLiteral("tc"));
        Problem.OnErrorMessage = [this](const QString &M, TMessageKind) { Messages << M; };
        View.SetStyle(&Problem.ViewStyle());
        View.resize(400, 200);
    }
    void TearDown() override { SetObjectFactory(QStringLiteral("testctl"), m_Old); }

    void Load(const QString &Objects)
    {
        LoadText(Problem, Document(Objects, QString(), QString(), QString()));
        Problem.OnErrorMessage = [this](const QString &M, TMessageKind) { Messages << M; };
        View.SetStyle(&Problem.ViewStyle());
    }
    int Append(const QString &Items, TQVKNewlineMode Mode)
    {
        return Problem.AppendRichText(View.Document(), &View, Rvxml(Items), true, Mode);
    }
    TRVItem &Item(int Index) { return View.Document().Items.Item(Index); }
    QObject *ControlAt(int Index)
    {
        auto *item = dynamic_cast<TQVKRVControlItemInfo *>(&Item(Index));
        return item ? item->Control() : nullptr;
    }

    TTestKinds Kinds;
    TQVKProblem Problem;
    TRVView View;
    QStringList Messages;

private:
    TQVKObjectFactory m_Old;
};

} // namespace

TEST_F(Placement, AppendModesJoinNewContentToWhatIsShown)
{
    EXPECT_EQ(Append("<text>a</text>", qvkAddBlank), 0); // no blank paragraph before the first content
    EXPECT_EQ(View.ItemCount(), 1);
    Append("<text>b</text><text>c</text><text>d</text><text>e</text>", qvkNextLine);
    ASSERT_EQ(View.ItemCount(), 5);

    EXPECT_EQ(Append("<text>f</text>", qvkAddBlank), 6);
    EXPECT_EQ(View.ItemCount(), 7);
    EXPECT_TRUE(Item(5).ItemText.isEmpty()); // the blank paragraph
    EXPECT_FALSE(Item(5).SameAsPrev);
    EXPECT_FALSE(Item(6).SameAsPrev);

    EXPECT_EQ(Append("<text>g</text>", qvkSameLine), 7);
    EXPECT_TRUE(Item(7).SameAsPrev); // continues the last paragraph
    EXPECT_EQ(Append("<text>h</text>", qvkNextLine), 8);
    EXPECT_FALSE(Item(8).SameAsPrev); // a paragraph of its own
    EXPECT_GT(View.DocumentHeight(), 0);

    // An editor is emptied and filled from item 0.
    TQVKRichViewEdit editor;
    Problem.AppendRichText(editor.Document(), &editor, Rvxml("<text>x</text>"), true, qvkAddBlank);
    EXPECT_EQ(Problem.AppendRichText(editor.Document(), &editor, Rvxml("<text>y</text>"), true, qvkAddBlank), 0);
    EXPECT_EQ(editor.ItemCount(), 1);

    // Empty XML only places and formats.
    const int count = View.ItemCount();
    Problem.LoadRichText(View.Document(), &View, QString());
    EXPECT_EQ(View.ItemCount(), count);
}

TEST_F(Placement, SymbolElementsLoadAsSymbolItemsAndSaveAsQvksym)
{
    Problem.StyleSheet.TextStyles = {TQVKTextStyle{}, TQVKTextStyle{}};
    Problem.StyleSheet.TextStyles[0].Standard = true;
    Problem.StyleSheet.TextStyles[0].Name = QStringLiteral("Normal");
    Problem.StyleSheet.TextStyles[1].Name = QStringLiteral("Big");
    Problem.StyleSheet.TextStyles[1].Size = 14;
    Problem.UpdateViewStyle();
    Append("<symbol>a</symbol><qvksym textstyle=\"BIG\">&amp;beta;</qvksym>"
           "<qvksym textstyle=\"nosuch\">&amp;gamma;</qvksym><symbol></symbol><symbol>\xc3\xbf</symbol><other>x</other>",
           qvkAddBlank);
    ASSERT_EQ(View.ItemCount(), 3);
    const auto *alpha = dynamic_cast<TQVKRVSymbolItemInfo *>(&Item(0));
    const auto *beta = dynamic_cast<TQVKRVSymbolItemInfo *>(&Item(1));
    const auto *gamma = dynamic_cast<TQVKRVSymbolItemInfo *>(&Item(2));
    ASSERT_TRUE(alpha && beta && gamma);
    EXPECT_EQ(alpha->Text(), QStringLiteral("&alpha;"));
    EXPECT_EQ(alpha->TextStyleNo(), 0);
    EXPECT_EQ(beta->TextStyleNo(), 1);
    EXPECT_EQ(gamma->TextStyleNo(), 0); // a style name the sheet lacks

    QString xml;
    Problem.SaveRichText(View.Document(), xml);
    EXPECT_TRUE(xml.contains(QStringLiteral("<qvksym>&amp;alpha;</qvksym>"))) << xml.toStdString();
    EXPECT_TRUE(xml.contains(QStringLiteral("<qvksym textstyle=\"Big\">&amp;beta;</qvksym>"))) << xml.toStdString();
    EXPECT_FALSE(xml.contains(QStringLiteral("<symbol")));
}

// A page that grows step by step lays out only what each step adds, unless
// refreshing the controls changed one shown before (a control that resizes
// itself, an error label replaced by the object's control once the object
// exists): then that paragraph is laid out again too. Either way the page
// is what a full layout of the same items gives.
TEST_F(Placement, AppendingStepByStepLaysOutWhatAFullLayoutDoes)
{
    Load(QStringLiteral("<testctl name=\"fixed\"/><testctl name=\"grows\" grow=\"7\"/>"));
    Problem.ObjectManager->PreviewTestItem = true; // a missing object shows a label
    View.resize(400, 2000); // no scroll bar coming and going
    struct TStep
    {
        const char *What;
        std::function<void()> Before;
        const char *Items;
        TQVKNewlineMode Mode;
    };
    const std::vector<TStep> steps = {
        {"the first step", {},
         "<text>Cash: </text><control br=\"0\">fixed</control><text>The trial balance lists every account of the "
         "ledger with its balance, long enough to wrap.</text>",
         qvkAddBlank},
        {"a run on the same line", {}, "<text> It must balance.</text>", qvkSameLine},
        {"a blank line and a paragraph", {}, "<text>Adjusting entries.</text>", qvkAddBlank},
        {"an object not made yet", {}, "<control>late</control>", qvkNextLine},
        {"the object made: its control replaces the label above",
         [this] { Problem.ObjectManager->NewObject(QStringLiteral("testctl"), QStringLiteral("late")); },
         "<text>Next.</text>", qvkNextLine},
        {"a control that grows at every refresh", {}, "<text>Total: </text><control br=\"0\">grows</control>",
         qvkNextLine},
        {"a paragraph after the control grew again", {}, "<text>Then close.</text>", qvkNextLine},
    };
    using TPieces = std::vector<std::tuple<int, int, bool, QRect, QRect, int>>;
    const auto pieces = [this] {
        TPieces out;
        View.Layout().ForEachPiece([&](const TRVPlacedPiece &p) {
            out.emplace_back(p.Piece->ItemNo, p.TopItemNo, p.InCell, p.Rect, p.LineRect, p.Baseline);
            return true;
        });
        return out;
    };
    const auto controls = [this] {
        std::vector<QRect> out;
        for (int i = 0; i < View.ItemCount(); ++i)
            if (auto *w = qobject_cast<QWidget *>(ControlAt(i)))
                out.push_back(w->geometry());
        return out;
    };
    for (const TStep &step : steps) {
        SCOPED_TRACE(step.What);
        if (step.Before)
            step.Before();
        Append(step.Items, step.Mode);
        // Only the new paragraphs, and the one a control changed in, were
        // laid out: never the whole page.
        EXPECT_LE(View.LastFormatted(), 2);
        const TPieces stepwise = pieces();
        const std::vector<QRect> placed = controls();
        const int height = View.DocumentHeight();
        View.Reformat(); // every paragraph laid out afresh
        EXPECT_EQ(stepwise, pieces());
        EXPECT_EQ(placed, controls());
        EXPECT_EQ(height, View.DocumentHeight());
    }
    EXPECT_FALSE(qobject_cast<TErrLabel *>(ControlAt(View.ItemCount() - 5))); // "late"
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

TEST_F(Placement, ControlsTakeTheirSizeParametersAndSaveThem)
{
    Load(QStringLiteral("<testctl name=\"box\"/><testctl name=\"wide\"/>"));
    Append("<control data=\"width=40&#13;&#10;height=20\">box.output</control>"
           "<control data=\"name='wide'&#13;&#10;width=0\"></control>",
           qvkAddBlank);
    ASSERT_EQ(View.ItemCount(), 2);
    auto *box = qobject_cast<QWidget *>(ControlAt(0));
    auto *wide = qobject_cast<QWidget *>(ControlAt(1));
    ASSERT_TRUE(box && wide);
    EXPECT_EQ(box->size(), QSize(40, 20));
    EXPECT_EQ(wide->size(), QSize(30, 12)); // width 0 keeps the control's own
    ASSERT_EQ(Problem.ObjectManager->GetControlInfoCount(), 2);
    const TQVKControlInfo *info = Problem.ObjectManager->GetControlInfo(0);
    EXPECT_EQ(info->PropertyName, QStringLiteral("output"));
    EXPECT_EQ(info->Object, Problem.FindObject(QStringLiteral("box")));
    EXPECT_EQ(static_cast<TTestControlObject *>(info->Object)->LastProperty, QStringLiteral("output"));
    EXPECT_GT(static_cast<TTestControlObject *>(info->Object)->Updates, 0);
    EXPECT_EQ(info->View, &View);
    EXPECT_EQ(Problem.ObjectManager->GetControlInfo(1)->Object, Problem.FindObject(QStringLiteral("wide")));

    QString params;
    Problem.ObjectManager->GetControlParams(params, box);
    EXPECT_EQ(params, QStringLiteral("\r\nwidth=40\r\nheight=20"));
    Problem.ObjectManager->GetControlParams(params, wide);
    EXPECT_EQ(params, QString());
    EXPECT_TRUE(Messages.isEmpty());

    // A size that is no integer is reported once and leaves the size alone.
    Append("<control data=\"width=big\">box</control>", qvkAddBlank);
    EXPECT_EQ(Messages, QStringList{QStringLiteral("Error reading attribute width: value is not an integer.")});
    EXPECT_EQ(qobject_cast<QWidget *>(ControlAt(View.ItemCount() - 1))->size(), QSize(30, 12));
}

TEST_F(Placement, MissingAndFailingObjectsGiveErrorLabels)
{
    Load(QStringLiteral("<testctl name=\"broken\" fail=\"1\"/>"));
    // Outside a test-item preview a missing object shows nothing.
    Append("<text>a</text><control>ghost</control><control>broken.response</control>", qvkAddBlank);
    ASSERT_EQ(View.ItemCount(), 2);
    auto *failed = qobject_cast<TErrLabel *>(ControlAt(1));
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->text(), QStringLiteral("!ERROR: broken.response"));
    EXPECT_EQ(failed->palette().color(QPalette::Window), QColor(Qt::white));
    EXPECT_EQ(failed->ObjectName, QStringLiteral("broken"));
    EXPECT_EQ(failed->cursor().shape(), Qt::PointingHandCursor);
    const TQVKControlInfo *info = Problem.ObjectManager->FindControlInfo(failed);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->ErrorText, QStringLiteral("cannot make it"));
    EXPECT_EQ(info->Object, Problem.FindObject(QStringLiteral("broken")));

    Problem.ObjectManager->PreviewTestItem = true;
    Append("<control data=\"width=50\">ghost</control>", qvkAddBlank);
    QPointer<TErrLabel> missing = qobject_cast<TErrLabel *>(ControlAt(View.ItemCount() - 1));
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->text(), QStringLiteral("ghost not found"));
    EXPECT_EQ(missing->palette().color(QPalette::Window), QColor(Qt::red));
    EXPECT_EQ(missing->width(), 50);
    EXPECT_NE(missing->cursor().shape(), Qt::PointingHandCursor);
    info = Problem.ObjectManager->FindControlInfo(missing);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->Object, nullptr);
    EXPECT_EQ(info->ErrorText, QStringLiteral("Object ghost does not exist in this problem"));

    // Once the object exists the next refresh puts its control in place.
    Problem.ObjectManager->NewObject(QStringLiteral("testctl"), QStringLiteral("ghost"));
    Problem.PlaceControls(View.Document(), &View, nullptr);
    QObject *control = ControlAt(View.ItemCount() - 1);
    EXPECT_FALSE(qobject_cast<TErrLabel *>(control));
    ASSERT_TRUE(qobject_cast<QWidget *>(control));
    EXPECT_EQ(Problem.ObjectManager->FindControlInfo(control)->Object, Problem.FindObject(QStringLiteral("ghost")));
    EXPECT_FALSE(missing); // the label went with its item's control
}

TEST_F(Placement, AnAnswerControlMarksItsStep)
{
    LoadText(Problem, Document(QStringLiteral("<testctl name=\"ans\"/>"),
                               QStringLiteral("<window name=\"w\"><step name=\"s\">")
                                   + Rvxml("<text>Answer: </text><control br=\"0\">ans</control>")
                                   + QStringLiteral("</step></window>"),
                               QStringLiteral("<layout type=\"full\"><frame window=\"w\"/></layout>"),
                               QStringLiteral("<display step=\"s\"/>")));
    QWidget page;
    page.resize(600, 400);
    Problem.Display(&page);
    EXPECT_TRUE(Problem.FindStep(QStringLiteral("s"))->HasAnswerControls);
    EXPECT_EQ(Problem.State, qvkWaitingInput);
    ASSERT_EQ(Problem.ObjectManager->GetControlInfoCount(), 1);
    EXPECT_EQ(Problem.ObjectManager->GetControlInfo(0)->Step, Problem.FindStep(QStringLiteral("s")));
}

TEST(LogWindow, ShowsTheLinesAndGrowsWhileOpen)
{
    InstallQVKFramePanels();
    TQVKProblem problem;
    problem.LogMessage(QStringLiteral("one"));
    problem.LogMessage(QStringLiteral("two"));
    problem.ShowLogWindow();
    QPointer<TfrmLog> window = qobject_cast<TfrmLog *>(problem.LogWindow.data());
    ASSERT_TRUE(window);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Preview Log"));
    EXPECT_EQ(window->size(), QSize(512, 403));
    problem.LogMessage(QStringLiteral("three"));
    problem.ShowLogWindow();
    EXPECT_EQ(problem.LogWindow, window.data()); // the same window
    const QStringList lines = window->Memo1->toPlainText().split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral("\tone")));
    EXPECT_TRUE(lines[2].endsWith(QStringLiteral("\tthree")));

    // The caret at the start of the third line.
    QTextCursor cursor(window->Memo1->document()->findBlockByNumber(2));
    window->Memo1->setTextCursor(cursor);
    EXPECT_EQ(window->pnlStatus->text(), QStringLiteral("[0,2]"));

    // Escape closes it; closing frees it and the problem forgets it.
    bool escape = false;
    for (const QShortcut *shortcut : window->findChildren<QShortcut *>())
        escape = escape || shortcut->key() == QKeySequence(Qt::Key_Escape);
    EXPECT_TRUE(escape);
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(window);
    EXPECT_FALSE(problem.LogWindow);
    problem.LogMessage(QStringLiteral("four")); // nothing to add it to
}

// Each line begins with its time: the window opens at the left of its
// lines, however long the last one, with the newest lines in view.
TEST(LogWindow, OpensAtTheLeftWhereTheTimesAre)
{
    InstallQVKFramePanels();
    TQVKProblem problem;
    for (int i = 0; i < 40; ++i)
        problem.LogMessage(QStringLiteral("Error in variable v%1: « reçu » de 1 250 € — zażółć gęślą jaźń, ").arg(i)
                           + QString(200, QLatin1Char('x')));
    problem.ShowLogWindow();
    QPointer<TfrmLog> window = qobject_cast<TfrmLog *>(problem.LogWindow.data());
    ASSERT_TRUE(window);
    QCoreApplication::processEvents();
    const QScrollBar *across = window->Memo1->horizontalScrollBar();
    ASSERT_GT(across->maximum(), 0);
    EXPECT_EQ(across->value(), 0);
    const QScrollBar *down = window->Memo1->verticalScrollBar();
    EXPECT_EQ(down->value(), down->maximum());
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(Resources, PopupTypesAndPicturesOfTheGivenSizes)
{
    const TQVKResources &r = QVKResources();
    QString s;
    EXPECT_EQ(r.GetPopupTypeCount(), 6);
    r.GetPopupTypeName(0, s);
    EXPECT_EQ(s, QStringLiteral("More Info"));
    r.GetPopupTypeName(5, s);
    EXPECT_EQ(s, QStringLiteral("Definition"));
    r.GetPopupTypeName(6, s);
    EXPECT_EQ(s, QString());
    r.GetPopupTypeName(-1, s);
    EXPECT_EQ(s, QString());
    EXPECT_EQ(r.QVKImages.Picture(qvkimgCheckAnswer, 0).size(), QSize(112, 25));
    EXPECT_EQ(r.QVKImages.Picture(qvkimgContinue, 3).size(), QSize(92, 25));
    EXPECT_EQ(r.QVKImages.Picture(qvkimgBackToExercise, 0).size(), QSize(122, 25));
    EXPECT_EQ(r.QVKImages.Picture(qvkimgChoiceMarks, 1).size(), QSize(15, 15));
    EXPECT_EQ(r.QVKImages.Picture(qvkimgGraphButtons, 0).width(), 18);
    EXPECT_EQ(r.QVKImages.Picture(qvkimgGrapherButton, 0).size(), QSize(114, 46));
    EXPECT_EQ(r.QVKPopupImages.Picture(0, 5).size(), QSize(25, 25));
    EXPECT_EQ(r.QVKPopupImages.Picture(1, 0).size(), QSize(69, 25));
    EXPECT_TRUE(r.QVKPopupImages.Picture(0, 6).isNull());
    // Faces are drawn: the button's middle is not transparent.
    const QImage face = r.QVKImages.Picture(qvkimgCheckAnswer, 0);
    EXPECT_GT(qAlpha(face.pixel(56, 12)), 0);
}

TEST_F(Placement, ImportedStepsTakeTheExercisesTextAndObjects)
{
    TQVKProblem exercise;
    LoadText(exercise, Document(QStringLiteral("<testctl name=\"price\"/>"),
                                QStringLiteral("<window name=\"w\"><step name=\"s\">")
                                    + Rvxml("<text>Price: </text><control br=\"0\" data=\"width=44\">price</control>")
                                    + QStringLiteral("</step></window>"),
                                QString(), QString()));
    LoadText(Problem, QStringLiteral("<qvk version=\"1.0\"><meta name=\"problemtype\" value=\"guided\"/><windows>"
                                     "<window name=\"w\"><step name=\"s\" import=\"1\">")
                          + Rvxml("<text>own</text>")
                          + QStringLiteral("</step><step name=\"t\" import=\"1\">") + Rvxml("<text>kept</text>")
                          + QStringLiteral("</step></window></windows></qvk>"));
    Problem.ImportFromExercise(&exercise);

    TQVKNamedObject *copy = nullptr;
    for (int i = 0; i < Problem.ObjectManager->GetObjectCount(); ++i)
        if (Problem.ObjectManager->GetObject(i)->SourceName == QLatin1String("price"))
            copy = Problem.ObjectManager->GetObject(i);
    ASSERT_TRUE(copy);
    const QString text = Problem.FindStep(QStringLiteral("s"))->RichText;
    EXPECT_TRUE(text.contains(QStringLiteral("Price: "))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral(">") + copy->Name() + QStringLiteral("</control>"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("width=44"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("own")));
    EXPECT_EQ(Problem.ObjectManager->ExerciseSource, nullptr);
    EXPECT_EQ(Problem.ObjectManager->GetControlInfoCount(), 0);

    EXPECT_TRUE(Problem.FindStep(QStringLiteral("t"))->RichText.contains(QStringLiteral("kept")));
    ASSERT_FALSE(Problem.Log.isEmpty());
    EXPECT_TRUE(Problem.Log.last().endsWith(QStringLiteral("\tCould not find step <t> in exercise to import into GS")));
}

TEST_F(Placement, OverlongReferencesNeverEndTheLoad)
{
    Load(QString());
    const QString name = QString(300, QLatin1Char('n')) + QStringLiteral(":\\dir\\") + QString(300, QLatin1Char('x'))
                         + QLatin1Char('.') + QString(400, QLatin1Char('p'));
    const QString item = QStringLiteral("<control>") + name + QStringLiteral("</control>");
    EXPECT_NO_THROW(Append(item, qvkAddBlank));
    EXPECT_EQ(View.ItemCount(), 0);
    EXPECT_EQ(Problem.ObjectManager->GetControlInfoCount(), 0);

    Problem.ObjectManager->PreviewTestItem = true;
    EXPECT_NO_THROW(Append(item, qvkAddBlank));
    ASSERT_EQ(View.ItemCount(), 1);
    auto *label = qobject_cast<TErrLabel *>(ControlAt(0));
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), name + QStringLiteral(" not found"));
    EXPECT_EQ(label->ObjectName, QString(300, QLatin1Char('x')));
    EXPECT_EQ(Problem.ObjectManager->GetControlInfo(0)->PropertyName.size(), 260);
}

// A step's pictures named by file come from the problem's own folder; one
// that is not there leaves its place empty, the step is shown all the same,
// and the author finds the name in the log. A problem loaded anew forgets
// the folder of the one before.
TEST_F(Placement, StepPicturesComeFromTheProblemsFolderAndMissingOnesAreLogged)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    ASSERT_TRUE(QImage(QSize(7, 5), QImage::Format_RGB32).save(folder.filePath(QStringLiteral("bilan.bmp")), "BMP"));
    Load(QString());
    Problem.DocumentFiles = TQVKDocumentFiles::InFolder(folder.path());
    Append("<image imgsource=\"bilan.bmp\">Bilan</image><image imgsource=\"compte-r&#233;sultat.bmp\"/>"
           "<utext>R&#233;sultat net : 12 500 &#8364;</utext>",
           qvkNextLine);
    ASSERT_EQ(View.ItemCount(), 2);
    EXPECT_EQ(static_cast<TRVGraphicItemInfo &>(Item(0)).Picture.Image.size(), QSize(7, 5));
    EXPECT_EQ(Item(1).ItemText, QStringLiteral("Résultat net : 12 500 €"));
    ASSERT_FALSE(Problem.Log.isEmpty());
    EXPECT_TRUE(Problem.Log.last().endsWith(
        QStringLiteral("\tPicture file not read: compte-résultat.bmp (No such file or directory)")))
        << Problem.Log.last().toStdString();

    Load(QString());
    EXPECT_EQ(Problem.DocumentFiles, nullptr);
    View.Clear();
    Append("<image imgsource=\"bilan.bmp\"/>", qvkNextLine);
    EXPECT_EQ(View.ItemCount(), 0);
}

namespace {

// Every decoded image a text left in a view or its style sheet, one for each
// place that shows one: pictures, bullets and hot spots, table and cell
// backgrounds, the document's background, list markers and their images.
QList<QImage> PicturesShown(const TRVDocument &Doc, const TRVStyle &Style)
{
    QList<QImage> shown;
    const auto add = [&shown](const QImage &Image) {
        if (!Image.isNull())
            shown << Image;
    };
    const auto addList = [&add](const std::shared_ptr<TRVImageList> &List) {
        if (List)
            for (const QImage &image : List->Images)
                add(image);
    };
    add(Doc.BackgroundBitmap.Image);
    for (int i = 0; i < Doc.Items.Count(); ++i) {
        const TRVItem &item = Doc.Items.Item(i);
        if (item.StyleNo == rvsPicture || item.StyleNo == rvsHotPicture)
            add(static_cast<const TRVGraphicItemInfo &>(item).Picture.Image);
        else if (item.StyleNo == rvsBullet || item.StyleNo == rvsHotspot)
            addList(static_cast<const TRVBulletItemInfo &>(item).ImageList);
        else if (item.StyleNo == rvsTable) {
            const auto &table = static_cast<const TRVTableItemInfo &>(item);
            add(table.BackgroundImage.Image);
            for (int r = 0; r < table.RowCount(); ++r)
                for (int c = 0; c < table.ColCount(); ++c)
                    if (const TRVTableCellData *cell = table.Cell(r, c))
                        add(cell->BackgroundImage.Image);
        }
    }
    for (const TRVListInfo &list : Style.ListStyles)
        for (const TRVListLevel &level : list.Levels) {
            add(level.Picture.Image);
            addList(level.ImageList);
        }
    return shown;
}

} // namespace

// A picture file is decoded once for the whole document: every place naming
// it, under any spelling of its name and in any text of the problem, shows
// the same image, and the problem's picture budget is charged for it once.
// Starting over starts the budget again, and the picture is charged anew.
TEST_F(Placement, APictureFileIsDecodedOnceForEveryPlaceThatNamesIt)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("images")));
    ASSERT_TRUE(QImage(QSize(6, 4), QImage::Format_RGB32).save(folder.filePath(QStringLiteral("logo été.bmp")), "BMP"));
    Load(QString());
    Problem.DocumentFiles = TQVKDocumentFiles::InFolder(folder.path());
    QString cells;
    for (int r = 0; r < 10; ++r) {
        cells += QStringLiteral("<row>");
        for (int c = 0; c < 10; ++c)
            cells += QStringLiteral("<cell backimgsource=\"logo &#233;t&#233;.bmp\"><utext>%1 &#8364;</utext></cell>")
                         .arg(r * 10 + c);
        cells += QStringLiteral("</row>");
    }
    const QString text = QStringLiteral("<table rows=\"10\" cols=\"10\">") + cells
                         + QStringLiteral("</table><image imgsource=\"logo &#233;t&#233;.bmp\"/>"
                                          "<image imgsource=\"images\\..\\logo &#233;t&#233;.bmp\"/>"
                                          "<hotspot imgsource=\"./logo &#233;t&#233;.bmp\"/>");
    for (int load = 1; load <= 2; ++load) {
        SCOPED_TRACE(load);
        Append(text, qvkNextLine);
        const QList<QImage> shown = PicturesShown(View.Document(), Problem.ViewStyle());
        ASSERT_EQ(shown.size(), 103 * load);
        QSet<qint64> decoded;
        for (const QImage &image : shown)
            decoded << image.cacheKey();
        EXPECT_EQ(decoded.size(), 1);
        EXPECT_EQ(PicturePixels(&Problem), 24);
    }
    Problem.Clear();
    View.Clear();
    Append(text, qvkNextLine);
    EXPECT_EQ(PicturePixels(&Problem), 24);
}

namespace {

// A grey progressive JPEG of 64 x 64 pixels with Scans scans: its last scan
// repeated (the bytes of a scan's start marker occur nowhere else).
QByteArray ProgressiveJpeg(int Scans)
{
    QImage image(64, 64, QImage::Format_Grayscale8);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            image.scanLine(y)[x] = uchar(x * 3 + y);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setProgressiveScanWrite(true);
    if (!writer.write(image))
        return {};
    return WithScans(buffer.data(), Scans);
}

} // namespace

// A JPEG of more scans than any real picture has is left out before it is
// decoded, embedded or from a file, with its line in the log and nothing
// charged to the budget; one at the bound is shown.
TEST_F(Placement, AJpegOfMoreScansThanAPictureHasIsNotRead)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const struct
    {
        int Scans;
        bool Embedded;
        const char *Line; // empty: shown
    } cases[] = {
        {100, false, ""},
        {100, true, ""},
        {101, false, "Picture file not read: Relev\u00e9 \u20ac.jpg (101 scans, more than 100)"},
        {101, true, "Picture not read: a TJPEGImage of 64 x 64 pixels in the text (101 scans, more than 100)"},
        {10000, true, "Picture not read: a TJPEGImage of 64 x 64 pixels in the text (10000 scans, more than 100)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.Scans << (c.Embedded ? " embedded" : " file"));
        const QByteArray jpeg = ProgressiveJpeg(c.Scans);
        ASSERT_FALSE(jpeg.isEmpty());
        QFile file(folder.filePath(QStringLiteral("Relevé €.jpg")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(jpeg);
        file.close();
        Load(QString());
        Problem.DocumentFiles = TQVKDocumentFiles::InFolder(folder.path());
        View.Clear();
        Problem.Log.clear();
        const QString picture = c.Embedded
                                    ? QStringLiteral("<image class=\"TJPEGImage\" img=\"%1\"/>").arg(RVBinaryToHex(jpeg))
                                    : QStringLiteral("<image imgsource=\"Relevé €.jpg\"/>");
        Problem.AppendRichText(View.Document(),
                               &View,
                               QStringLiteral("<rvxml><document>%1<utext>Solde : 12 500 &#8364;</utext></document>"
                                              "</rvxml>")
                                   .arg(picture),
                               true,
                               qvkNextLine);
        const bool shown = !*c.Line;
        EXPECT_EQ(PicturesShown(View.Document(), Problem.ViewStyle()).size(), shown ? 1 : 0);
        EXPECT_EQ(PicturePixels(&Problem), shown ? 64 * 64 : 0);
        if (!shown) {
            ASSERT_FALSE(Problem.Log.isEmpty());
            EXPECT_TRUE(Problem.Log.last().endsWith(QLatin1Char('\t') + QString::fromUtf8(c.Line)))
                << Problem.Log.last().toStdString();
        }
    }
}

// Every picture of a text, embedded or read from a file and in each place a
// text may have one, is charged to the problem's picture budget, which the
// figures' pictures share; one past it is left out with a line in the log,
// and the rest of the text is read.
TEST_F(Placement, EveryPictureOfATextIsChargedToTheProblemsPictureBudget)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QImage logo(QSize(6, 4), QImage::Format_RGB32);
    logo.fill(qRgb(0, 90, 160));
    ASSERT_TRUE(logo.save(folder.filePath(QStringLiteral("Bilan-été.bmp")), "BMP"));
    const QString hex = RVBinaryToHex(RVImageToBmp(logo));
    const QString file = QStringLiteral("Bilan-&#233;t&#233;.bmp");
    const QString fileLine = QStringLiteral("Picture file not read: Bilan-été.bmp (past the problem's picture budget)");
    const QString embeddedLine =
        QStringLiteral("Picture not read: a TBitmap of 6 x 4 pixels in the text (past the problem's picture budget)");
    const struct
    {
        QString Style, Bullets, Document, Items;
        bool Embedded;
    } cases[] = {
        {{}, {}, {}, QStringLiteral("<image imgsource=\"%1\"/>").arg(file), false},
        {{}, {}, {}, QStringLiteral("<image class=\"TBitmap\" img=\"%1\"/>").arg(hex), true},
        {{}, {}, {}, QStringLiteral("<hotspot imgsource=\"%1\"/>").arg(file), false},
        {{}, {}, {}, QStringLiteral("<hotspot img=\"%1\"/>").arg(hex), true},
        {{}, {}, {}, QStringLiteral("<table rows=\"1\" cols=\"1\"><row><cell backimgsource=\"%1\"/></row></table>").arg(file), false},
        {{}, {}, {}, QStringLiteral("<table rows=\"1\" cols=\"1\"><row><cell backimgclass=\"TBitmap\" backimg=\"%1\"/></row></table>").arg(hex), true},
        {{}, {}, {}, QStringLiteral("<table rows=\"1\" cols=\"1\" backimgsource=\"%1\"><row><cell/></row></table>").arg(file), false},
        {{}, {}, {}, QStringLiteral("<table rows=\"1\" cols=\"1\" backimgclass=\"TBitmap\" backimg=\"%1\"><row><cell/></row></table>").arg(hex), true},
        {{}, {}, QStringLiteral(" backimgsource=\"%1\"").arg(file), {}, false},
        {{}, {}, QStringLiteral(" backimg=\"%1\"").arg(hex), {}, true},
        {QStringLiteral("<list><marker type=\"picture\" imgsource=\"%1\"/></list>").arg(file), {}, {}, {}, false},
        {QStringLiteral("<list><marker type=\"picture\" class=\"TBitmap\" img=\"%1\"/></list>").arg(hex), {}, {}, {}, true},
        {QStringLiteral("<list><marker type=\"imglist\"><img source=\"%1\"/></marker></list>").arg(file), {}, {}, {}, false},
        {QStringLiteral("<list><marker type=\"imglist\"><img>%1</img></marker></list>").arg(hex), {}, {}, {}, true},
        {{}, QStringLiteral("<imgsource>%1</imgsource>").arg(file), {}, QStringLiteral("<bullet img=\"0\"/>"), false},
        {{}, QStringLiteral("<img>%1</img>").arg(hex), {}, QStringLiteral("<bullet img=\"0\"/>"), true},
    };
    for (const auto &c : cases) {
        const QString xml = QStringLiteral("<rvxml>%1%2<document%3>%4<utext>R&#233;sultat : 12 500 &#8364;</utext>"
                                           "</document></rvxml>")
                                .arg(c.Style.isEmpty() ? QString() : QStringLiteral("<style>") + c.Style + QStringLiteral("</style>"),
                                     c.Bullets.isEmpty() ? QString() : QStringLiteral("<bullets>") + c.Bullets + QStringLiteral("</bullets>"),
                                     c.Document, c.Items);
        SCOPED_TRACE(xml.left(120).toStdString());
        for (const bool full : {false, true}) {
            Load(QString());
            Problem.DocumentFiles = TQVKDocumentFiles::InFolder(folder.path());
            View.Clear();
            View.Document().BackgroundBitmap = TRVPicture();
            Problem.ViewStyle().ListStyles.clear();
            // A figure's picture took all but 23 pixels of the budget.
            if (full) {
                ASSERT_TRUE(ChargePicturePixels(&Problem, MaxProblemPicturePixels - 23));
            }
            const qint64 before = PicturePixels(&Problem);
            Problem.Log.clear();
            Problem.AppendRichText(View.Document(), &View, xml, true, qvkNextLine);
            EXPECT_EQ(PicturesShown(View.Document(), Problem.ViewStyle()).size(), full ? 0 : 1);
            EXPECT_EQ(PicturePixels(&Problem) - before, full ? 0 : 24);
            ASSERT_FALSE(View.Document().Items.Count() == 0);
            EXPECT_EQ(View.Document().Items.Item(View.Document().Items.Count() - 1).ItemText,
                      QStringLiteral("Résultat : 12 500 €"));
            if (full) {
                ASSERT_FALSE(Problem.Log.isEmpty());
                EXPECT_TRUE(Problem.Log.last().endsWith(QLatin1Char('\t') + (c.Embedded ? embeddedLine : fileLine)))
                    << Problem.Log.last().toStdString();
            }
        }
    }
}
