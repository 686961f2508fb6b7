// Print jobs end to end: problems loaded in the panel, rendered by the print
// engine and written to real PDF files, which are read back with Poppler to
// find the pages, their size, the texts at their places, the empty margins
// and the frame boxes; batches with their page files and scratch folder,
// the print dialog cancelled, the order of a scrambled batch, the answers
// table.
#include "answers/QVKInputField.h"
#include "answers/controls/QVKInputFieldControls.h"
#include "platform/richtext/RVColor.h"
#include "problem/QVKObjectManager.h"
#include "problem/QVKProblem.h"
#include "shell/LedgerlyStartup.h"
#include "shell/QVKPrinter.h"
#include "shell/QVKProblemPanel.h"
#include "support/ImageProbe.h"
#include "support/ScriptedPresenter.h"
#include "utils/KVMath.h"

#include <poppler/qt6/poppler-qt6.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

QDir ExamplesDir() { return QDir(QStringLiteral(LEDGERLY_TEST_DATA "/../examples")); }

// A problem of one frame holding Paragraphs numbered lines and one answer
// field, "ans", whose solution is 42; Meta adds meta entries.
QByteArray LongProblem(int Paragraphs, const QString &Meta = QString(), int Fields = 1)
{
    QString text;
    for (int i = 1; i <= Paragraphs; ++i)
        text += QStringLiteral("<text>Line %1 of the long problem.</text>").arg(i);
    QString objects, controls;
    for (int f = 1; f <= Fields; ++f) {
        objects += QStringLiteral("<field name=\"ans%1\" rule=\"numeric\"><solution><expr>42</expr></solution></field>").arg(f);
        controls += QStringLiteral("<text>Answer %1: </text><control br=\"0\">ans%1</control>").arg(f);
    }
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><qvk version=\"1.0\">%1<objects>%2</objects>"
                          "<windows><window name=\"w\"><step name=\"s\"><rvxml><document>%3%4</document></rvxml>"
                          "</step></window></windows><layout type=\"full\"><frame window=\"w\"/></layout>"
                          "<controller><display step=\"s\"/></controller></qvk>")
        .arg(Meta, objects, text, controls)
        .toUtf8();
}

struct TPdf
{
    std::unique_ptr<Poppler::Document> Doc;
    int Pages() const { return Doc ? Doc->numPages() : 0; }
    // The words of page Index with their boxes, in points.
    std::vector<std::pair<QString, QRectF>> Words(int Index) const
    {
        std::vector<std::pair<QString, QRectF>> out;
        for (const auto &box : Doc->page(Index)->textList())
            out.push_back({box->text(), box->boundingBox()});
        return out;
    }
    QString Text(int Index) const
    {
        QStringList words;
        for (const auto &[w, r] : Words(Index))
            words << w;
        return words.join(QLatin1Char(' '));
    }
    QRectF Find(int Index, const QString &Word) const
    {
        for (const auto &[w, r] : Words(Index))
            if (w == Word)
                return r;
        return {};
    }
    QImage Image(int Index, int Dpi) const
    {
        Doc->setRenderHint(Poppler::Document::Antialiasing);
        Doc->setRenderHint(Poppler::Document::TextAntialiasing);
        return Doc->page(Index)->renderToImage(Dpi, Dpi).convertToFormat(QImage::Format_RGB32);
    }
};

TPdf ReadPdf(const QString &File)
{
    TPdf pdf;
    pdf.Doc = Poppler::Document::load(File);
    return pdf;
}

class PrintJob : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { StartLedgerly(); }
    std::unique_ptr<TQVKProblemPanel> NewPanel()
    {
        auto panel = std::make_unique<TQVKProblemPanel>();
        panel->Form()->resize(882, 522);
        panel->Form()->show();
        return panel;
    }
    std::unique_ptr<TQVKProblemPanel> Load(const QString &File)
    {
        auto panel = NewPanel();
        panel->LoadFile(File, false, false);
        return panel;
    }
    std::unique_ptr<TQVKProblemPanel> LoadText(const QByteArray &Text)
    {
        const QString file = Dir.filePath(QStringLiteral("p%1.qvk").arg(++FileCount));
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(Text);
        f.close();
        return Load(file);
    }
    // A printer writing to File, landscape as the panel sets it.
    static std::unique_ptr<TPrintDevice> Pdf(const QString &File)
    {
        auto d = TPrintDevice::CreatePdf(File);
        d->SetLandscape(true);
        return d;
    }
    QString Out(const QString &Name) const { return Dir.filePath(Name); }
    // Scratch folders go to a temporary folder of the test's own while it
    // runs, so that jobs of other test programs running beside it do not
    // show up here.
    struct TOwnTemp
    {
        QTemporaryDir Dir;
        QByteArray Saved = qgetenv("TMPDIR");
        TOwnTemp() { qputenv("TMPDIR", QFile::encodeName(Dir.path())); }
        ~TOwnTemp()
        {
            if (Saved.isEmpty())
                qunsetenv("TMPDIR");
            else
                qputenv("TMPDIR", Saved);
        }
        QStringList Folders() const
        {
            return QDir(Dir.path()).entryList({QStringLiteral("CORV*")}, QDir::Dirs | QDir::NoDotAndDotDot);
        }
    };

    QTemporaryDir Dir;
    int FileCount = 0;
};

TEST_F(PrintJob, ALongProblemRunsOverPagesWithLabelsFootersMarginsAndBoxes)
{
    auto panel = LoadText(LongProblem(110));
    ASSERT_TRUE(panel->Problem());
    TQVKPrinter printer;
    printer.SetDevice(Pdf(Out(QStringLiteral("long.pdf"))));
    printer.SetProblem(panel->Problem());
    printer.QuestionLabel = QStringLiteral("1.");
    printer.PrintProblem();
    const TPdf pdf = ReadPdf(Out(QStringLiteral("long.pdf")));
    ASSERT_GE(pdf.Pages(), 3);
    const int n = pdf.Pages();
    for (int i = 0; i < n; ++i) {
        SCOPED_TRACE(i);
        // Landscape US Letter.
        EXPECT_EQ(pdf.Doc->page(i)->pageSizeF(), QSizeF(792, 612));
        // The footer, centred under the content, one line below it.
        const QString footer = QStringLiteral("Page %1 of %2").arg(i + 1).arg(n);
        EXPECT_TRUE(pdf.Text(i).contains(footer)) << pdf.Text(i).toStdString();
        const QRectF page = pdf.Find(i, QStringLiteral("Page"));
        EXPECT_GT(page.top(), 612 - 72) << "in the bottom margin";
        EXPECT_NEAR(page.left(), (46.8 + 749.6) / 2 - 40, 40);
        // The label in the left column, with "(cont.)" from the second page.
        const QRectF label = pdf.Find(i, i == 0 ? QStringLiteral("1.") : QStringLiteral("(cont.)"));
        ASSERT_FALSE(label.isNull());
        EXPECT_NEAR(label.left(), 46.8, 2);
        EXPECT_LT(label.right(), 46.8 + 54);
        // 11-point text comes out 11 points high, near enough.
        EXPECT_NEAR(label.height(), 11, 3);

        const QImage image = pdf.Image(i, 72);
        // The margins hold nothing but the footer.
        EXPECT_EQ(imageprobe::Ink(image, QRect(0, 0, 46, 612)), 0) << "left margin";
        EXPECT_EQ(imageprobe::Ink(image, QRect(0, 0, 792, 53)), 0) << "top margin";
        EXPECT_EQ(imageprobe::Ink(image, QRect(792 - 42, 0, 42, 612)), 0) << "right margin";
        // The frame's box, in the problem's inactive border colour, at the
        // content column (0.65 + 0.75 inch).
        const QColor border = RVToQColor(panel->Problem()->InActiveBorderColor);
        EXPECT_GT(imageprobe::ColorPixels(image, QRect(99, 60, 4, 100), border, 60), 80) << "left edge";
    }
    // The box is open where the frame goes on: no top edge on the second page.
    const QImage second = pdf.Image(1, 72);
    const QColor border = RVToQColor(panel->Problem()->InActiveBorderColor);
    EXPECT_LT(imageprobe::ColorPixels(second, QRect(110, 52, 300, 4), border, 60), 20);
}

TEST_F(PrintJob, ThePdfPageIsTheRecordedPage)
{
    // The examples: with a popup icon, the socratic one, the package.
    const char *files[] = {"bank-reconciliation.qvk", "socratic-cogs.qvk", "petty-cash-package.zip"};
    for (const char *file : files) {
        SCOPED_TRACE(file);
        auto panel = Load(ExamplesDir().filePath(QString::fromLatin1(file)));
        ASSERT_TRUE(panel->Problem());
        TQVKPrinter printer;
        const QString out = Out(QString::fromLatin1(file) + QStringLiteral(".pdf"));
        printer.SetDevice(Pdf(out));
        printer.SetProblem(panel->Problem());
        printer.PrintProblem();
        const TPdf pdf = ReadPdf(out);
        ASSERT_EQ(pdf.Pages(), 1);
        // One page: no footer.
        EXPECT_FALSE(pdf.Text(0).contains(QStringLiteral("Page 1")));
        // The preview's bitmap and the PDF page agree, text sizes included.
        QImage bitmap;
        printer.RenderPageBitmap(bitmap, 0, 1.0);
        const QImage page = pdf.Image(0, TQVKPrinter::ScreenPixelsPerInch);
        ASSERT_EQ(bitmap.size(), page.size());
        const QRect pdfInk = imageprobe::InkBounds(page, page.rect());
        const QRect bitmapInk = imageprobe::InkBounds(bitmap.convertToFormat(QImage::Format_RGB32), bitmap.rect());
        EXPECT_NEAR(pdfInk.left(), bitmapInk.left(), 2);
        EXPECT_NEAR(pdfInk.top(), bitmapInk.top(), 2);
        EXPECT_NEAR(pdfInk.right(), bitmapInk.right(), 3);
        EXPECT_NEAR(pdfInk.bottom(), bitmapInk.bottom(), 3);
        EXPECT_GT(pdfInk.width(), 300);
    }
}

TEST_F(PrintJob, PopupStepsPrintTheirStepsUnderTheProblem)
{
    auto panel = Load(ExamplesDir().filePath(QStringLiteral("bank-reconciliation.qvk")));
    ASSERT_TRUE(panel->Problem());
    TQVKPrinter printer;
    const QString out = Out(QStringLiteral("popups.pdf"));
    printer.SetDevice(Pdf(out));
    printer.SetProblem(panel->Problem());
    printer.PrintProblem();
    EXPECT_TRUE(printer.PopupContentUsed);
    const TPdf pdf = ReadPdf(out);
    ASSERT_EQ(pdf.Pages(), 1);
    const QString text = pdf.Text(0);
    // Each popup's caption, then its steps; the web link prints nothing.
    EXPECT_TRUE(text.contains(QStringLiteral("Reconciling items Deposits in transit"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Outstanding checks")));
    EXPECT_FALSE(text.contains(QStringLiteral("wikipedia")));
    // Below the frame, in the content column.
    const QRectF caption = pdf.Find(0, QStringLiteral("Reconciling"));
    EXPECT_GT(caption.top(), pdf.Find(0, QStringLiteral("adjusted")).bottom());
    EXPECT_NEAR(caption.left(), 46.8 + 54 + 4, 4);
}

TEST_F(PrintJob, ABatchWritesPageFilesToAScratchFolderAndRemovesThem)
{
    const TOwnTemp temp;
    auto a = LoadText(LongProblem(3));
    auto b = LoadText(LongProblem(60));
    TQVKPrinter printer;
    printer.SetDevice(Pdf(Out(QStringLiteral("batch.pdf"))));
    QString folder;
    QStringList files;
    bool existed = false;
    printer.OnPreview = [&](TQVKPrinter &P) {
        folder = P.ScratchFolder;
        files = P.PageFiles;
        existed = !files.isEmpty() && std::all_of(files.begin(), files.end(), [](const QString &f) { return QFile::exists(f); });
    };
    // A missing problem prints its message in its place.
    printer.PrintProblems({a->Problem(), nullptr, b->Problem()}, nullptr, true);
    ASSERT_FALSE(files.isEmpty());
    EXPECT_TRUE(QFileInfo(folder).fileName().startsWith(QStringLiteral("CORV")));
    EXPECT_EQ(QFileInfo(files.first()).fileName(), QStringLiteral("page001.wmf"));
    EXPECT_EQ(QFileInfo(files.first()).absolutePath(), QFileInfo(folder).absoluteFilePath());
    EXPECT_TRUE(existed);
    EXPECT_GE(files.size(), 2);
    EXPECT_FALSE(QFileInfo::exists(folder));
    for (const QString &f : files)
        EXPECT_FALSE(QFile::exists(f));
    EXPECT_EQ(QFileInfo(folder).absolutePath(), QFileInfo(temp.Dir.path()).absoluteFilePath());
    EXPECT_TRUE(temp.Folders().isEmpty());
    EXPECT_FALSE(printer.BatchMode);
}

TEST_F(PrintJob, ABatchPrintsEveryProblemLabelledInOrder)
{
    auto a = LoadText(LongProblem(3));
    auto b = LoadText(LongProblem(60));
    TQVKPrinter printer;
    const QString out = Out(QStringLiteral("batch.pdf"));
    printer.SetDevice(Pdf(out));
    printer.ShowPrintDialog = false;
    printer.PrintProblems({a->Problem(), nullptr, b->Problem()}, nullptr, false);
    const TPdf pdf = ReadPdf(out);
    ASSERT_GE(pdf.Pages(), 2);
    EXPECT_TRUE(pdf.Text(0).contains(QStringLiteral("1.")));
    EXPECT_TRUE(pdf.Text(0).contains(QStringLiteral("2. Sorry, there was an error loading this question.")))
        << pdf.Text(0).toStdString();
    QString all;
    for (int i = 0; i < pdf.Pages(); ++i)
        all += pdf.Text(i) + QLatin1Char(' ');
    EXPECT_TRUE(all.contains(QStringLiteral("3.")));
    EXPECT_TRUE(all.contains(QStringLiteral("Page 1 of %1").arg(pdf.Pages())));
}

TEST_F(PrintJob, ABlockOfMoreThanFortyPagesAbortsAndLeavesNothingBehind)
{
    const TOwnTemp temp;
    auto huge = LoadText(LongProblem(1800));
    TQVKPrinter printer;
    const QString out = Out(QStringLiteral("huge.pdf"));
    printer.SetDevice(Pdf(out));
    printer.ShowPrintDialog = false;
    try {
        printer.PrintProblems({huge->Problem()}, nullptr, false);
        ADD_FAILURE() << "no abort";
    } catch (const TQVKPrinterAbortException &e) {
        EXPECT_EQ(e.Message, QStringLiteral("We're sorry. This item cannot be printed."));
    }
    EXPECT_TRUE(temp.Folders().isEmpty());
    EXPECT_TRUE(printer.PageFiles.isEmpty());
    EXPECT_FALSE(QFile::exists(out));
    EXPECT_FALSE(huge->Problem()->Printing);
}

TEST_F(PrintJob, TheCancelledPrintDialogRendersNothing)
{
    auto a = LoadText(LongProblem(3));
    TScriptedPresenter presenter;
    presenter.Expect(QStringLiteral("Print"), QDialog::Rejected);
    TQVKPrinter printer;
    const QString out = Out(QStringLiteral("cancelled.pdf"));
    printer.SetDevice(Pdf(out));
    printer.PrintProblems({a->Problem()}, nullptr, false);
    EXPECT_EQ(printer.GetPageCount(), 0);
    EXPECT_EQ(printer.PagesInMemory(), 0);
    EXPECT_FALSE(QFile::exists(out));
}

TEST_F(PrintJob, ScrambleShufflesTheItemsButTheLabelsRunInOrder)
{
    std::vector<std::unique_ptr<TQVKProblemPanel>> panels;
    std::vector<TQVKProblem *> problems;
    for (int i = 0; i < 5; ++i) {
        panels.push_back(LoadText(LongProblem(1 + i)));
        problems.push_back(panels.back()->Problem());
    }
    TQVKPrinter printer;
    printer.SetDevice(Pdf(Out(QStringLiteral("scrambled.pdf"))));
    printer.Scramble = true;
    printer.Tracing = true;
    // The job is only looked at here: no preview window.
    printer.OnPreview = [](TQVKPrinter &) {};
    RandomSeed(7);
    printer.PrintProblems({problems.front()}, nullptr, true);
    EXPECT_EQ(printer.Problems, std::vector<TQVKProblem *>{problems.front()});

    RandomSeed(7);
    printer.PrintProblems(problems, nullptr, true);
    EXPECT_NE(printer.Problems, problems);
    EXPECT_TRUE(std::is_permutation(printer.Problems.begin(), printer.Problems.end(), problems.begin()));
    QStringList labels;
    for (const TQVKPrintMark &m : printer.Trace)
        if (m.Kind == TQVKPrintMark::mkLabel)
            labels << m.Text;
    EXPECT_EQ(labels, (QStringList{"1.", "2.", "3.", "4.", "5."}));
}

TEST_F(PrintJob, TheAnswersTableHasARowOnlyForWhatItShouldShow)
{
    struct TCase
    {
        const char *Name;
        int Fields;
        bool QuestionAnswers;
        bool Review;
        const char *Typed;    // checked until the field is finished; empty: left alone
        const char *Expected; // the table's label in the printout; empty: none
    };
    const TCase cases[] = {
        // Without the answers asked for: a row only for a wrong answer the
        // student is done with, or any wrong one in review.
        {"open, not in review", 1, false, false, "", ""},
        {"open in review", 1, false, true, "", "YOU ANSWERED:"},
        {"finished wrong", 1, false, false, "7", "YOU ANSWERED:"},
        {"finished right", 1, false, false, "42", ""},
        {"finished right in review", 1, false, true, "42", ""},
        // With them: every answer, "Answer: " for one, "Answers: " for more.
        {"answers asked for, one field", 1, true, false, "", "Answer:"},
        {"answers asked for, finished", 1, true, false, "42", "Answer:"},
        {"answers asked for, two fields", 2, true, false, "", "Answers:"},
    };
    TScriptedPresenter presenter;
    presenter.AnswerPopupsAsRead();
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        auto panel = LoadText(LongProblem(2, QString(), c.Fields));
        ASSERT_TRUE(panel->Problem());
        if (*c.Typed) {
            auto *field = dynamic_cast<TQVKInputField *>(panel->Problem()->ObjectManager->FindObject(QStringLiteral("ans1")));
            ASSERT_TRUE(field);
            for (int tries = 0; tries < 10 && !field->IsFinished(); ++tries) {
                TQVKEqEditorField *editor = nullptr;
                for (const auto &info : panel->Problem()->ObjectManager->ControlInfos)
                    if (info->Object == field && !editor)
                        editor = dynamic_cast<TQVKEqEditorField *>(info->Control.data());
                ASSERT_TRUE(editor);
                editor->Clear();
                editor->TypeText(QString::fromLatin1(c.Typed));
                panel->Button(TQVKProblemPanel::btnCheckAnswer)->click();
                QCoreApplication::processEvents();
            }
            ASSERT_TRUE(field->IsFinished());
        }
        panel->Problem()->ReviewMode = c.Review;
        TQVKPrinter printer;
        const QString out = Out(QStringLiteral("answers.pdf"));
        QFile::remove(out);
        printer.SetDevice(Pdf(out));
        printer.SetProblem(panel->Problem());
        printer.QuestionAnswers = c.QuestionAnswers;
        printer.PrintProblem();
        const QString text = ReadPdf(out).Text(0);
        for (const char *label : {"YOU ANSWERED:", "Answer:", "Answers:"}) {
            const bool expected = QString::fromLatin1(c.Expected) == QLatin1String(label);
            EXPECT_EQ(text.contains(QString::fromLatin1(label)), expected) << label << " in " << text.toStdString();
        }
        EXPECT_EQ(printer.AnswerTableUsed, *c.Expected != 0);
    }
}

} // namespace

namespace {

TEST_F(PrintJob, HeadersPrintOnEveryPageAndABrokenOneIsReportedNotFatal)
{
    struct TCase
    {
        const char *Name;
        QString PrintHeader;
        QString QuestionHeader;
        const char *Message;   // the error box's first line; empty: none
        const char *OnPage;    // a word that must print; empty: none
    };
    const TCase cases[] = {
        {"plain print header", QStringLiteral("Student: Ann Smith"), {}, "", "Smith"},
        {"rich print header", QStringLiteral("<rvxml><document><text>Course ACC101</text></document></rvxml>"), {}, "",
         "ACC101"},
        {"broken print header", QStringLiteral("<rvxml><document><bullet img=\"x\"/></document></rvxml>"), {},
         "An error occurred processing the print header.", ""},
        {"question header", {}, QStringLiteral("Read carefully"), "", "carefully"},
        {"broken question header", {}, QStringLiteral("<rvxml><document><bullet img=\"x\"/></document></rvxml>"),
         "An error occurred processing the question header.", ""},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        auto panel = LoadText(LongProblem(60));
        ASSERT_TRUE(panel->Problem());
        panel->Problem()->PrintQuestionHeader = c.QuestionHeader;
        TScriptedPresenter presenter;
        if (*c.Message)
            presenter.ExpectMessage();
        TQVKPrinter printer;
        const QString out = Out(QStringLiteral("header.pdf"));
        QFile::remove(out);
        printer.SetDevice(Pdf(out));
        printer.SetProblem(panel->Problem());
        printer.SetPrintHeader(c.PrintHeader);
        printer.PrintProblem();
        if (*c.Message) {
            const QString shown = presenter.Last(QStringLiteral("Message")).Text;
            EXPECT_TRUE(shown.startsWith(QString::fromLatin1(c.Message) + QStringLiteral("\nError: "))) << shown.toStdString();
        }
        // The job went on.
        const TPdf pdf = ReadPdf(out);
        ASSERT_GE(pdf.Pages(), 1);
        EXPECT_TRUE(pdf.Text(0).contains(QStringLiteral("Line 1 ")));
        if (*c.OnPage) {
            const QRectF word = pdf.Find(0, QString::fromLatin1(c.OnPage));
            ASSERT_FALSE(word.isNull());
            // At the top margin, above the problem.
            EXPECT_NEAR(word.top(), 54, 4);
            EXPECT_LT(word.bottom(), pdf.Find(0, QStringLiteral("Line")).top());
        }
        // The print header takes its height from every page.
        if (!c.PrintHeader.isEmpty() && !*c.Message)
            EXPECT_GT(printer.PrintHeaderHeight(), 0);
        else
            EXPECT_EQ(printer.PrintHeaderHeight(), 0);
    }
}

TEST_F(PrintJob, AnOutputThatCannotBeWrittenIsAClearError)
{
    auto panel = LoadText(LongProblem(2));
    TQVKPrinter printer;
    printer.SetDevice(Pdf(QStringLiteral("/no/such/folder/out.pdf")));
    printer.SetProblem(panel->Problem());
    try {
        printer.PrintProblem();
        ADD_FAILURE() << "no error";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.Message.contains(QStringLiteral("/no/such/folder/out.pdf"))) << e.Message.toStdString();
    }
    EXPECT_FALSE(panel->Problem()->Printing);
}

TEST_F(PrintJob, TheAnswerSheetFollowsOnAnswerPagesCountedOnTheirOwn)
{
    auto a = LoadText(LongProblem(2));
    auto notest = LoadText(LongProblem(2, QStringLiteral("<meta name=\"notest\" value=\"Yes\"/>")));
    TQVKPrinter printer;
    const QString out = Out(QStringLiteral("sheet.pdf"));
    printer.SetDevice(Pdf(out));
    printer.ShowPrintDialog = false;
    printer.AnswerSheet = true;
    printer.PrintProblems({a->Problem(), notest->Problem()}, nullptr, false);
    const TPdf pdf = ReadPdf(out);
    ASSERT_EQ(pdf.Pages(), 2);
    // Problem pages: a "notest" item in a batch prints its message.
    EXPECT_TRUE(pdf.Text(0).contains(QStringLiteral("2. Sorry, the layout for this question is not suitable for printing.")))
        << pdf.Text(0).toStdString();
    // One problem page and one answer page: neither has a footer.
    EXPECT_FALSE(pdf.Text(0).contains(QStringLiteral("Page 1 of")));
    const QString sheet = pdf.Text(1);
    EXPECT_FALSE(sheet.contains(QStringLiteral("Answers - Page")));
    EXPECT_TRUE(sheet.contains(QStringLiteral("1.")));
    EXPECT_TRUE(sheet.contains(QStringLiteral("2. N/A"))) << sheet.toStdString();
}

TEST_F(PrintJob, FootersCountProblemPagesAndAnswerPagesApart)
{
    // Pages of fixed content: three problem pages and two answer pages.
    std::vector<std::unique_ptr<TQVKProblemPanel>> panels;
    std::vector<TQVKProblem *> problems;
    for (int i = 0; i < 2; ++i) {
        panels.push_back(LoadText(LongProblem(50, QString(), 12)));
        problems.push_back(panels.back()->Problem());
    }
    TQVKPrinter printer;
    const QString out = Out(QStringLiteral("footers.pdf"));
    printer.SetDevice(Pdf(out));
    printer.ShowPrintDialog = false;
    printer.AnswerSheet = true;
    printer.PrintProblems(problems, nullptr, false);
    const TPdf pdf = ReadPdf(out);
    const int answers = printer.GetAnswerPageCount();
    const int pages = pdf.Pages() - answers;
    ASSERT_GE(pages, 2);
    ASSERT_GE(answers, 1);
    for (int i = 0; i < pages; ++i)
        EXPECT_TRUE(pdf.Text(i).contains(QStringLiteral("Page %1 of %2").arg(i + 1).arg(pages))) << i;
    for (int i = 0; i < answers; ++i) {
        const bool footer = pdf.Text(pages + i).contains(QStringLiteral("Answers - Page %1 of %2").arg(i + 1).arg(answers));
        EXPECT_EQ(footer, answers > 1) << i;
    }
}

} // namespace
