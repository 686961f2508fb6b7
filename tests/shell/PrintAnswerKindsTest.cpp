// What paper shows of a problem: every answer kind as the student sees it
// (the choices of a multiple choice with their texts, values, fields,
// grids), values as text that a PDF reader finds rather than pictures of
// the screen, and the pieces under the frames kept within the frames'
// width, each popup with all its steps.
#include "answers/controls/QVKInputFieldControls.h"
#include "graphs/QVKSDGrapher.h"
#include "platform/richtext/RVColor.h"
#include "platform/xml/XmlDom.h"
#include "problem/QVKProblem.h"
#include "problem/QVKStep.h"
#include "shell/LedgerlyStartup.h"
#include "shell/QVKPrinter.h"
#include "shell/QVKProblemPanel.h"
#include "support/PdfText.h"
#include "support/ScriptedPresenter.h"
#include "utils/KVMath.h"

#include <poppler/qt6/poppler-qt6.h>

#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

QString Example(const char *Name) { return QStringLiteral(LEDGERLY_TEST_DATA "/../examples/") + QLatin1String(Name); }

class PrintAnswerKinds : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { StartLedgerly(); }
    // Loads File in a panel of the usual size and prints it, as shown, to
    // a PDF file; answers the file's name.
    QString PrintExample(const char *File)
    {
        RandomSeed(7);
        Panel = std::make_unique<TQVKProblemPanel>();
        Panel->Form()->resize(882, 522);
        Panel->Form()->show();
        Panel->LoadFile(Example(File), false, false);
        EXPECT_TRUE(Panel->Problem()) << File;
        return PrintShown(QString::fromLatin1(File) + QStringLiteral(".pdf"));
    }
    // Prints the panel's problem, as shown, to the PDF file Name in the
    // test's folder; answers the file's path.
    QString PrintShown(const QString &Name)
    {
        const QString out = Dir.filePath(Name);
        auto device = TPrintDevice::CreatePdf(out);
        device->SetLandscape(true);
        Printer = std::make_unique<TQVKPrinter>();
        Printer->SetDevice(std::move(device));
        Printer->SetProblem(Panel->Problem());
        Printer->PrintProblem();
        return out;
    }
    static std::unique_ptr<Poppler::Document> Read(const QString &File)
    {
        auto doc = Poppler::Document::load(File);
        if (doc) {
            doc->setRenderHint(Poppler::Document::Antialiasing);
            doc->setRenderHint(Poppler::Document::TextAntialiasing);
        }
        return doc;
    }
    static QString Text(Poppler::Document &Doc)
    {
        QStringList words;
        for (int i = 0; i < Doc.numPages(); ++i)
            for (const auto &box : Doc.page(i)->textList())
                words << box->text();
        return words.join(QLatin1Char(' '));
    }

    TScriptedPresenter Presenter;
    QTemporaryDir Dir;
    std::unique_ptr<TQVKProblemPanel> Panel;
    std::unique_ptr<TQVKPrinter> Printer;
};

// Each answer kind's words are found in the PDF as text: drawn by the
// control through the page's painter, not pasted as a picture of it.
TEST_F(PrintAnswerKinds, EveryAnswerKindPrintsItsTextAsText)
{
    const struct
    {
        const char *File;
        QStringList Words;
    } cases[] = {
        // A multiple choice: every choice, not an empty box.
        {"account-classification.qvk",
         {QStringLiteral("Accounts Receivable"), QStringLiteral("Accounts Payable"), QStringLiteral("Prepaid Insurance"),
          QStringLiteral("None of these")}},
        // Two fields and a choice under values shown in the text.
        {"interest.qvk", {QStringLiteral("first bank's loan"), QStringLiteral("second bank's loan")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.File);
        auto doc = Read(PrintExample(c.File));
        ASSERT_TRUE(doc);
        const QString text = Text(*doc);
        for (const QString &w : c.Words)
            EXPECT_TRUE(text.contains(w)) << w.toStdString() << "\n" << text.toStdString();
    }
}

// A value of the problem ("$12,345") is text at the printer's resolution,
// on the page's white, not a screen picture on the window's grey.
TEST_F(PrintAnswerKinds, ValuesAreTextOnWhite)
{
    auto doc = Read(PrintExample("interest.qvk"));
    ASSERT_TRUE(doc);
    std::unique_ptr<Poppler::Page> page = doc->page(0);
    QRectF value;
    for (const auto &box : page->textList()) {
        if (QRegularExpression(QStringLiteral("^\\$\\d[\\d,]*$")).match(box->text()).hasMatch()) {
            value = box->boundingBox();
            break;
        }
    }
    ASSERT_FALSE(value.isEmpty()) << Text(*doc).toStdString();
    // Round the word, just outside its glyphs, the paper is white.
    const int dpi = 150;
    const QImage image = page->renderToImage(dpi, dpi).convertToFormat(QImage::Format_RGB32);
    const double k = dpi / 72.0;
    const QRect r(qRound(value.left() * k) - 2, qRound(value.top() * k) - 2, qRound(value.width() * k) + 4,
                  qRound(value.height() * k) + 4);
    for (const QPoint &p : {r.topLeft(), r.topRight(), r.bottomLeft(), r.bottomRight()})
        EXPECT_EQ(image.pixelColor(p), QColor(Qt::white)) << p.x() << "," << p.y();
}

// Each popup prints every step of its message under its own caption, also
// a step an earlier popup printed: "outstanding checks" shows the checks'
// step, then "Reconciling items" shows both steps, each under its caption.
// The rule above each step ends where the problem's frame ends, not at the
// paper's margin.
TEST_F(PrintAnswerKinds, EachPopupPrintsItsStepsWithinTheFramesWidth)
{
    PrintExample("bank-reconciliation.qvk");
    auto doc = Read(Dir.filePath(QStringLiteral("bank-reconciliation.qvk.pdf")));
    ASSERT_TRUE(doc);
    const QString text = Text(*doc);
    EXPECT_EQ(text.count(QStringLiteral("not yet paid")), 2) << text.toStdString();
    EXPECT_EQ(text.count(QStringLiteral("not yet added")), 1) << text.toStdString();
    EXPECT_EQ(text.count(QStringLiteral("Reconciling items")), 2) << text.toStdString();
    const auto firstCaption = text.indexOf(QStringLiteral("Reconciling items"));
    EXPECT_LT(text.indexOf(QStringLiteral("not yet paid")), firstCaption);
    EXPECT_LT(firstCaption, text.indexOf(QStringLiteral("not yet added")));
    EXPECT_LT(text.lastIndexOf(QStringLiteral("Reconciling items")), text.lastIndexOf(QStringLiteral("not yet paid")));

    // On the page as the preview draws it: the frame box's grey and the
    // rules' darker grey, each at its rightmost column.
    QImage page;
    Printer->RenderPageBitmap(page, 0, 1.0);
    const QColor border = RVToQColor(Panel->Problem()->InActiveBorderColor, QColor(192, 192, 192));
    const auto near = [](const QColor &A, const QColor &B) {
        return qAbs(A.red() - B.red()) + qAbs(A.green() - B.green()) + qAbs(A.blue() - B.blue()) < 60;
    };
    int boxRight = -1, ruleRight = -1;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) {
            const QColor c = page.pixelColor(x, y);
            if (near(c, border))
                boxRight = qMax(boxRight, x);
            else if (near(c, QColor(128, 128, 128)))
                ruleRight = qMax(ruleRight, x);
        }
    ASSERT_GT(boxRight, 0);
    ASSERT_GT(ruleRight, 0);
    EXPECT_LE(ruleRight, boxRight + 1);
    EXPECT_GT(ruleRight, boxRight - 40) << "the rule spans the frame's width";
}

// A printed socratic exercise shows each taken hint at the cost the page
// showed (a hint of a group, then the solution worth what the hint left of
// it), and printing leaves the points as they were.
TEST_F(PrintAnswerKinds, ASocraticPrintoutShowsTheCostsThePageShows)
{
    struct TSubject
    {
        TQVKSubject Saved = TQVKProblem::Subject;
        ~TSubject() { TQVKProblem::Subject = Saved; }
    } subject;
    TQVKProblem::Subject = qvkSubjectFinance;
    RandomSeed(7);
    Panel = std::make_unique<TQVKProblemPanel>();
    Panel->Form()->resize(882, 522);
    Panel->Form()->show();
    Panel->LoadFile(Example("socratic-cogs.qvk"), false, false);
    TQVKProblem *problem = Panel->Problem();
    ASSERT_TRUE(problem);
    const auto take = [problem](const char *Target) {
        auto *step = dynamic_cast<TQVKStep *>(problem->CurrentStep);
        ASSERT_TRUE(step && step->Socratic);
        TQVKSocraticHint *hint = step->Socratic->FindHint(QLatin1String(Target));
        ASSERT_TRUE(hint) << Target;
        hint->Select();
    };
    take("avail_step");
    take("solution");
    const int left = problem->GetSocraticPointsLeft();
    const auto groups = problem->UsedGroupPoints;

    const QString out = PrintShown(QStringLiteral("socratic.pdf"));
    auto doc = Read(out);
    ASSERT_TRUE(doc);
    const QString text = Text(*doc);
    EXPECT_TRUE(text.contains(QStringLiteral("Goods available for sale(20 points)"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Solution(40 points)"))) << text.toStdString();
    EXPECT_EQ(problem->GetSocraticPointsLeft(), left);
    EXPECT_EQ(problem->UsedGroupPoints, groups);
}

// A handed-in answer is printed whole, as the reviewed page shows it: every
// character of a long answer at the end of a line in a field, of a fill-in's
// chosen entry, of a table's cell and of the last line of a long essay has
// ink on paper (a field printed at an empty field's width showed "29" of
// "2900").
TEST_F(PrintAnswerKinds, AHandedInAnswerIsPaintedWhole)
{
    const QString problemFile = Dir.filePath(QStringLiteral("whole.qvk"));
    const QString savedFile = Dir.filePath(QStringLiteral("whole-saved.xml"));
    const auto write = [](const QString &Name, const QString &Text) {
        QFile f(Name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(Text.toUtf8());
    };
    write(problemFile,
          QStringLiteral(
              "<qvk version=\"1.0\"><objects>"
              "<field name=\"units\" rule=\"numeric\"><solution><expr>2900123456</expr></solution></field>"
              "<fillin name=\"debit\" correct=\"1\"><choice value=\"Cash\"/>"
              "<choice value=\"Accounts Receivable from customers\"/></fillin>"
              "<acctable name=\"ledger\" format=\"#,###\"><columns><col widthm=\"8\"/><col widthm=\"10\"/></columns>"
              "<rows><row><cell text=\"Cash\"/><cell type=\"inputfield\" text=\"7654321\" align=\"Right\"/></row></rows>"
              "</acctable><essay name=\"why\"/>"
              "<field name=\"assets\" rule=\"numeric\"><solution><expr>987654321</expr></solution></field>"
              "<field name=\"debts\" rule=\"numeric\"><solution><expr>987654221</expr></solution></field>"
              "<formula name=\"equation\"><expr>@INPUT{assets}=@INPUT{debts}+100</expr></formula></objects>"
              "<windows><window name=\"w\"><step name=\"s\"><rvxml><document>"
              "<text>A company sells one product for forty dollars a unit and has fixed costs of a hundred "
              "and sixteen thousand dollars a month. How many units must it sell to break even? </text>"
              "<control br=\"0\">units</control>"
              "<text>The account a sale on credit debits: </text><control br=\"0\">debit</control>"
              "<control>ledger</control><control>why</control><control>equation</control>"
              "</document></rvxml></step></window></windows>"
              "<layout type=\"full\"><frame window=\"w\"/></layout>"
              "<controller><display step=\"s\"/></controller></qvk>"));
    write(savedFile,
          QStringLiteral("<kvxreviewdata version=\"1.0\" state=\"waitinginput\" attempted=\"1\" step=\"s\" tries=\"0\">"
                         "<response name=\"units\" value=\"2900123456\"/><response name=\"assets\" value=\"987654321\"/>"
                         "<response name=\"debts\" value=\"987654221\"/><response name=\"debit\" value=\"1\"/>"
                         "<response name=\"ledger\"><cell row=\"0\" col=\"1\" value=\"7654321\"/></response>"
                         "<response name=\"why\"><rvxml><document><text>")
              + QStringLiteral("The interest falls because the balance owed falls every year. ").repeated(12)
              + QStringLiteral("Finis.</text></document></rvxml></response></kvxreviewdata>"));

    Panel = std::make_unique<TQVKProblemPanel>();
    Panel->Form()->resize(882, 522);
    Panel->OnGetItemFile = [&](int, QString &Name) {
        Name = Dir.filePath(QStringLiteral("item.qvk"));
        QFile::remove(Name);
        QFile::copy(problemFile, Name);
    };
    Panel->OnGetReviewData = [&](int, QString &Name) { Name = savedFile; };
    auto item = std::make_unique<TQVKExerciseInfo>();
    item->Points = 10;
    Panel->AddItem(std::move(item));
    Panel->ReviewMode = true;
    Panel->Form()->show();
    Panel->StartTest(0);
    ASSERT_TRUE(Panel->Problem());
    ASSERT_TRUE(Panel->Problem()->ReviewMode);
    // On screen, each field and each box of the formula is as wide as its
    // answer.
    int fields = 0;
    for (QWidget *w : Panel->Form()->findChildren<QWidget *>()) {
        auto *field = dynamic_cast<TQVKEqEditorField *>(w);
        if (!field)
            continue;
        ++fields;
        EXPECT_GE(field->width(), field->EqDocument()->GetWidth() + 2 * (field->BevelExtent + field->BorderWidth))
            << field->GetText().toStdString();
    }
    EXPECT_EQ(fields, 3);

    const QString out = PrintShown(QStringLiteral("whole.pdf"));
    if (const QString shots = qEnvironmentVariable("LEDGERLY_SHOT_DIR"); !shots.isEmpty())
        QFile::copy(out, shots + QStringLiteral("/printed-whole.pdf"));
    const QStringList faults = PdfUnpaintedWords(
        out, {QStringLiteral("2900123456"), QStringLiteral("Receivable"), QStringLiteral("customers"),
              QStringLiteral("7,654,321"), QStringLiteral("Finis."), QStringLiteral("987654321"),
              QStringLiteral("987654221")});
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}

// The student's drawing, held by the graph answer (as a saved homework
// item holds it), is on the graph of the printed assignment.
TEST_F(PrintAnswerKinds, TheStudentsDrawingIsOnThePrintedGraph)
{
    const auto print = [this](bool Drawn) {
        RandomSeed(7);
        Panel = std::make_unique<TQVKProblemPanel>();
        Panel->Form()->resize(882, 522);
        Panel->Form()->show();
        Panel->LoadFile(Example("break-even-graph.qvk"), false, false);
        auto *draw = dynamic_cast<TQVKSDGrapher *>(Panel->Problem()->ObjectManager->FindObject(QStringLiteral("draw")));
        EXPECT_TRUE(draw);
        if (Drawn && draw) {
            TXmlDocument doc;
            draw->LoadResponse(doc.ImportXml(QStringLiteral(
                "<data><object type=\"line\" label=\"Total revenue\"><point x=\"0\" y=\"0\"/>"
                "<point x=\"10\" y=\"40\"/></object></data>")));
            Panel->UpdateAll();
        }
        // As an assignment is printed: the items as they hold their
        // answers, shown in the preview.
        Printer = std::make_unique<TQVKPrinter>();
        Printer->SetFixedMetrics(1100, 850, 100, 100);
        QImage page;
        Printer->OnPreview = [&page](TQVKPrinter &P) { P.RenderPageBitmap(page, 0, 1.0); };
        Printer->PrintProblems({Panel->Problem()}, nullptr, true);
        return page;
    };
    const QImage plain = print(false), drawn = print(true);
    ASSERT_EQ(plain.size(), drawn.size());
    int changed = 0;
    for (int y = 0; y < plain.height(); ++y)
        for (int x = 0; x < plain.width(); ++x)
            if (plain.pixel(x, y) != drawn.pixel(x, y))
                ++changed;
    if (const QString dir = qEnvironmentVariable("LEDGERLY_SHOT_DIR"); !dir.isEmpty())
        drawn.save(dir + QStringLiteral("/printed-drawing.png"));
    // A line across the graph, a few hundred pixels of it.
    EXPECT_GT(changed, 100);
}

} // namespace
