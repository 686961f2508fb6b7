// Printing from the panel: a whole test with items never opened loaded out
// of sight and everything the student sees left as it was (also when the
// progress window's Cancel stops the run), the options, the host's question
// headers, an item that does not load, the single problem's label.
#include "problem/QVKProblem.h"
#include "shell/FrmPrintPreview.h"
#include "shell/LedgerlyStartup.h"
#include "shell/QVKPrinter.h"
#include "shell/QVKProblemPanel.h"
#include "support/PdfText.h"
#include "support/Printers.h"
#include "support/ScriptedPresenter.h"

#include <poppler/qt6/poppler-qt6.h>

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

namespace {

// An example by its name, or a problem a test wrote by its whole path.
QString Example(const QString &Name)
{
    return QFileInfo(Name).isAbsolute() ? Name : QStringLiteral(LEDGERLY_TEST_DATA "/../examples/") + Name;
}

const QStringList TestFiles = {QStringLiteral("depreciation.qvk"), QStringLiteral("interest.qvk"),
                               QStringLiteral("inventory.qvk"), QStringLiteral("bank-reconciliation.qvk")};

class PanelPrint : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { StartLedgerly(); }
    void SetUp() override
    {
        Panel = std::make_unique<TQVKProblemPanel>();
        Panel->Form()->resize(882, 522);
        Panel->Form()->show();
        Panel->OnGetItemFile = [this](int Index, QString &Name) {
            ++Asked[Index];
            if (OnAsked)
                OnAsked(Index);
            if (Files.value(Index).isEmpty())
                return;
            Name = Dir.filePath(QStringLiteral("item%1-%2-%3").arg(Index).arg(Asked[Index]).arg(QFileInfo(Files[Index]).fileName()));
            if (Files[Index].startsWith(QLatin1Char('!'))) {
                QFile f(Name);
                EXPECT_TRUE(f.open(QIODevice::WriteOnly));
                f.write("<qvk><broken");
            } else
                QFile::copy(Example(Files[Index]), Name);
        };
        auto device = TPrintDevice::CreatePdf(Pdf());
        device->SetLandscape(true);
        Panel->Printer().SetDevice(std::move(device));
        Panel->Printer().ShowPrintDialog = false;
    }
    void TearDown() override { Panel.reset(); }
    void AddItems(const QStringList &Names)
    {
        for (const QString &name : Names) {
            auto item = std::make_unique<TQVKExerciseInfo>();
            item->Ordinal = Panel->GetItemCount();
            item->Id = 100 + item->Ordinal;
            item->Points = 10;
            Files[item->Ordinal] = name;
            Panel->AddItem(std::move(item));
        }
    }
    // Text written as UTF-8 to the file Name of the test's folder; its path.
    QString WriteFile(const QString &Name, const QString &Text) const
    {
        const QString path = Dir.filePath(Name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
        f.write(Text.toUtf8());
        return path;
    }
    QString Pdf() const { return Dir.filePath(QStringLiteral("out.pdf")); }
    QString PdfText() const { return ::PdfText(Pdf()); }
    // The item pages shown: their object names.
    QStringList VisiblePages() const
    {
        QStringList out;
        for (QWidget *w : Panel->Form()->findChildren<QWidget *>())
            if (w->property("ItemPage").toBool() && w->isVisibleTo(Panel->Form()))
                out << w->objectName();
        return out;
    }

    TScriptedPresenter Presenter;
    QTemporaryDir Dir;
    std::unique_ptr<TQVKProblemPanel> Panel;
    QMap<int, QString> Files;
    std::map<int, int> Asked;
    std::function<void(int)> OnAsked;
};

TEST_F(PanelPrint, ATestPrintsEveryItemAndLeavesThePageAsItWas)
{
    AddItems(TestFiles);
    Panel->StartTest(2);
    TQVKProblem *shown = Panel->Problem();
    ASSERT_TRUE(shown);
    const QStringList pages = VisiblePages();
    ASSERT_EQ(pages, QStringList{QStringLiteral("pnlItem3")});
    Panel->Printer().Scramble = false;
    Panel->PrintAssignment(QStringLiteral("AnswerSheet"));
    EXPECT_EQ(Presenter.Count(QStringLiteral("Building Printout")), 1);
    // Every item never opened was loaded once, and is kept for later.
    for (int i : {0, 1, 3}) {
        EXPECT_EQ(Asked[i], 1) << i;
        EXPECT_TRUE(Panel->ItemProblem(i)) << i;
    }
    EXPECT_EQ(Asked[2], 1);
    EXPECT_EQ(Panel->Problem(), shown);
    EXPECT_EQ(Panel->ItemIndex, 2);
    EXPECT_EQ(Panel->ProblemSlot(), 2);
    EXPECT_EQ(VisiblePages(), pages);
    EXPECT_FALSE(Panel->Printing);
    EXPECT_TRUE(Panel->Form()->isEnabled());
    EXPECT_FALSE(QApplication::overrideCursor());
    EXPECT_FALSE(Panel->Printer().AnswerSheet);
    const QString text = PdfText();
    for (const char *label : {"1.", "2.", "3.", "4."})
        EXPECT_TRUE(text.contains(QLatin1String(label))) << label;
    EXPECT_FALSE(text.isEmpty());
}

TEST_F(PanelPrint, CancelInTheProgressWindowStopsBeforeAnythingIsPrinted)
{
    AddItems(TestFiles);
    Panel->StartTest(0);
    TQVKProblem *shown = Panel->Problem();
    OnAsked = [this](int Index) {
        if (Index != 2)
            return;
        TfrmPrintLoadProgress *progress = Panel->PrintProgress();
        ASSERT_TRUE(progress);
        EXPECT_EQ(progress->Counter()->text(), QStringLiteral("3 of 4"));
        for (QPushButton *b : progress->findChildren<QPushButton *>())
            if (b->text() == QStringLiteral("Cancel"))
                b->click();
    };
    Panel->PrintAssignment(QStringLiteral("answersheet"));
    EXPECT_FALSE(QFile::exists(Pdf()));
    EXPECT_EQ(Asked[3], 0) << "no item is loaded after Cancel";
    EXPECT_EQ(Panel->Problem(), shown);
    EXPECT_EQ(Panel->ItemIndex, 0);
    EXPECT_EQ(VisiblePages(), QStringList{QStringLiteral("pnlItem1")});
    EXPECT_TRUE(Panel->Form()->isEnabled());
    EXPECT_FALSE(QApplication::overrideCursor());
    EXPECT_FALSE(Panel->PrintProgress());
}

TEST_F(PanelPrint, AHomeworkItemNeverOpenedIsReportedOnceLoadedForPrinting)
{
    // Exercises only: a guided problem records nothing.
    AddItems({TestFiles[2], TestFiles[1], TestFiles[2]});
    std::vector<std::pair<int, int>> records;
    Panel->OnAfterDisplay = [&] {
        if (TQVKProblem *p = Panel->Problem(); p && !p->OnRecord)
            p->OnRecord = [&records, this](TQVKProblem *, int Code) {
                records.push_back({Panel->ProblemSlot(), Code});
                return true;
            };
    };
    Panel->StartHomework(1);
    records.clear();
    TQVKProblem *shown = Panel->Problem();
    Panel->PrintAssignment(QStringLiteral("scramble"));
    // Items 1 and 3 were loaded for the printout and reported; the one shown
    // was not loaded again.
    std::vector<int> reported;
    for (const auto &[item, code] : records)
        reported.push_back(item);
    EXPECT_EQ(reported, (std::vector<int>{0, 2}));
    EXPECT_EQ(Asked[1], 1);
    EXPECT_EQ(Panel->Problem(), shown);
    EXPECT_EQ(Panel->ItemIndex, 1);
    EXPECT_FALSE(Panel->Printer().Scramble);
    EXPECT_TRUE(QFile::exists(Pdf()));
}

TEST_F(PanelPrint, APrintoutPastTheItemLimitLoadsOnlyItsFirstItems)
{
    AddItems(TestFiles);
    Panel->StartTest(0);
    Panel->MaxPrintItems = 2;
    Presenter.ExpectMessage();
    Panel->PrintAssignment(QStringLiteral("answersheet"));
    EXPECT_EQ(Presenter.Last(QStringLiteral("Message")).Text,
              QStringLiteral("The printout keeps at most 2 items; the rest is left out."));
    EXPECT_EQ(Asked[1], 1);
    EXPECT_EQ(Asked[2], 0);
    EXPECT_EQ(Asked[3], 0);
    EXPECT_FALSE(Panel->ItemProblem(2));
    EXPECT_TRUE(QFile::exists(Pdf()));
    EXPECT_EQ(Panel->ItemIndex, 0);
}

// The answer sheet shows a graph answer's "output" on the problem's own
// graph with the answer's lines on it: the revenue line's green is on paper
// only there (the item's own page shows the graph the student left empty).
TEST_F(PanelPrint, TheAnswerSheetPrintsAGraphAnswerOnTheProblemsGraph)
{
    AddItems({QStringLiteral("break-even-graph.qvk"), TestFiles[0]});
    Panel->StartHomework(1);
    Panel->PrintAssignment(QStringLiteral("answersheet"));
    auto doc = Poppler::Document::load(Pdf());
    ASSERT_TRUE(doc);
    int green = 0;
    for (int i = 0; i < doc->numPages(); ++i) {
        const QImage page = doc->page(i)->renderToImage(72, 72);
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x) {
                const QColor c = page.pixelColor(x, y);
                green += c.green() > 90 && c.red() < 70 && c.blue() < 70;
            }
    }
    EXPECT_GT(green, 20) << "the answer's revenue line on the answer sheet";
}

// The answer sheet holds an essay's sample answer, as the same "output"
// reference placed in a step would print it; the item's own page does not.
TEST_F(PanelPrint, TheAnswerSheetPrintsAnEssaysSampleAnswer)
{
    AddItems({TestFiles[1], QStringLiteral("explain-interest.qvk")});
    Panel->StartHomework(0);
    const QString sample = QStringLiteral("Interest is charged only on the principal still owed.");
    for (const bool answerSheet : {false, true}) {
        SCOPED_TRACE(answerSheet);
        Panel->PrintAssignment(answerSheet ? QStringLiteral("answersheet") : QString());
        const QString text = PdfText().simplified();
        EXPECT_EQ(text.count(sample), answerSheet ? 1 : 0) << text.toStdString();
    }
}

// A sample answer taller than an empty essay is printed whole on the answer
// sheet, to its last line: the example's sample answer made long.
TEST_F(PanelPrint, TheAnswerSheetPrintsALongSampleAnswerWhole)
{
    QFile example(Example(QStringLiteral("explain-interest.qvk")));
    ASSERT_TRUE(example.open(QIODevice::ReadOnly));
    QString text = QString::fromUtf8(example.readAll());
    const QString lastLine = QStringLiteral("<text>Each payment is recorded by debiting");
    ASSERT_TRUE(text.contains(lastLine));
    text.replace(lastLine, QStringLiteral("<text>A line of a long sample answer that goes on and on, so that it wraps "
                                      "across the whole width of the printed answer sheet.</text>")
                               .repeated(15)
                           + QStringLiteral("<text>Finis. Each payment is recorded by debiting"));
    AddItems({WriteFile(QStringLiteral("long-sample.qvk"), text)});
    Panel->ReviewMode = true;
    Panel->StartTest(0);
    Panel->PrintAssignment(QStringLiteral("answersheet"));
    const QStringList faults = PdfUnpaintedWords(Pdf(), {QStringLiteral("Finis.")});
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
    // The box round it is closed: its lower edge lies just below the last
    // line, not cut off with it.
    auto doc = Poppler::Document::load(Pdf());
    ASSERT_TRUE(doc);
    const std::unique_ptr<Poppler::Page> page = doc->page(doc->numPages() - 1);
    QRectF last;
    for (const auto &box : page->textList())
        if (box->text() == QStringLiteral("Finis."))
            last = box->boundingBox();
    ASSERT_FALSE(last.isEmpty());
    const double dpi = 150;
    const QImage image = page->renderToImage(dpi, dpi);
    const int x = qRound(last.center().x() * dpi / 72);
    int y = qRound(last.bottom() * dpi / 72) + 1;
    const int end = y + qRound(dpi / 4);
    while (y < end && qGray(image.pixel(x, y)) > 200)
        ++y;
    EXPECT_LT(y, end) << "no edge below the last line";
}

// An essay written in French keeps its characters on the answer sheet: its
// question on the item's page and its sample answer on the sheet.
TEST_F(PanelPrint, TheAnswerSheetShowsAFrenchEssayAsWritten)
{
    QFile example(Example(QStringLiteral("explain-interest.qvk")));
    ASSERT_TRUE(example.open(QIODevice::ReadOnly));
    QString text = QString::fromUtf8(example.readAll());
    const QString sample = QStringLiteral("Interest is charged only on the principal still owed.");
    const QString question = QStringLiteral("Explain why it falls, and how the company records each payment.");
    ASSERT_TRUE(text.contains(sample) && text.contains(question));
    const QString frenchSample = QStringLiteral("Les intérêts – 1 282,50 € – ne portent que sur le “capital” restant dû.");
    const QString frenchQuestion = QStringLiteral("Expliquez pourquoi elle baisse, et comment l’entreprise l’enregistre.");
    text.replace(sample, frenchSample).replace(question, frenchQuestion);
    AddItems({WriteFile(QStringLiteral("intérêts.qvk"), text)});
    Panel->ReviewMode = true;
    Panel->StartTest(0);
    Panel->PrintAssignment(QStringLiteral("answersheet"));
    const QString printed = PdfText().simplified();
    for (const QString &words : {frenchQuestion, frenchSample})
        EXPECT_TRUE(printed.contains(words)) << words.toStdString() << "\n" << printed.toStdString();
    const QStringList faults = PdfUnpaintedWords(Pdf(), {QStringLiteral("intérêts"), QStringLiteral("l’entreprise")});
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}

namespace {

// A problem of the layout Type with Frames frames, each showing a window of
// one step whose text names the frame.
QByteArray LayoutProblem(const QString &Type, int Frames)
{
    QString windows, frames, display;
    for (int i = 0; i < 4; ++i) {
        windows += QStringLiteral("<window name=\"w%1\"><step name=\"s%1\"><rvxml><document><text>Cadre %1 : "
                                  "« reçu » de 1 250 € — “payé” ✓</text></document></rvxml></step></window>")
                       .arg(i);
        if (i < Frames) {
            frames += QStringLiteral("<frame window=\"w%1\"/>").arg(i);
            display += QStringLiteral("<display step=\"s%1\"/>").arg(i);
        }
    }
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><qvk version=\"1.0\"><windows>%1</windows>"
                          "<layout type=\"%2\">%3</layout><controller>%4</controller></qvk>")
        .arg(windows, Type, frames, display)
        .toUtf8();
}

} // namespace

// Every layout type with none to four frames prints through Print Question
// and on the answer sheet of a homework holding them all: the frames it
// places, each once, and none past them.
TEST_F(PanelPrint, EveryLayoutPrintsWithTheFramesItHas)
{
    QStringList names;
    std::map<QString, int> printed; // frames each file prints
    for (const QString &type : LayoutTypeNames())
        for (int n = 0; n <= 4; ++n) {
            const QString name = Dir.filePath(QStringLiteral("%1-%2.qvk").arg(type).arg(n));
            QFile f(name);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(LayoutProblem(type, n));
            f.close();
            names << name;
            printed[name] = std::min(n, type == QLatin1String("full") ? 1 : type == QLatin1String("topbottom") || type == QLatin1String("leftright") ? 2 : 3);
        }
    for (const QString &name : names) {
        SCOPED_TRACE(QFileInfo(name).fileName().toStdString());
        QFile::remove(Pdf());
        Panel->LoadFile(name, false, false);
        Panel->PrintProblem(QString());
        const QString text = PdfText().simplified();
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(text.count(QStringLiteral("Cadre %1 :").arg(i)), i < printed[name] ? 1 : 0)
                << i << ": " << text.toStdString();
    }
    QFile::remove(Pdf());
    AddItems(names);
    Panel->StartHomework(0);
    Panel->Printer().Scramble = false;
    Panel->PrintAssignment(QStringLiteral("answersheet"));
    const QString text = PdfText();
    EXPECT_TRUE(text.contains(QStringLiteral("%1.").arg(names.size()))) << "the last item";
    int frames = 0;
    for (const auto &[name, count] : printed)
        frames += count;
    EXPECT_EQ(text.count(QStringLiteral("Cadre ")), frames);
}

TEST_F(PanelPrint, AnAssignmentWithoutItemsSaysSo)
{
    Presenter.ExpectMessage();
    Panel->PrintAssignment(QStringLiteral("preview"));
    EXPECT_EQ(Presenter.Last(QStringLiteral("Message")).Text,
              QStringLiteral("This assignment does not have any items to print."));
    EXPECT_EQ(Presenter.Count(QStringLiteral("Building Printout")), 0);
}

TEST_F(PanelPrint, AnItemThatDoesNotLoadPrintsItsMessageAndTheRunGoesOn)
{
    AddItems({TestFiles[0], QStringLiteral("!broken"), TestFiles[2]});
    Panel->StartTest(0);
    Panel->PrintAssignment(QString());
    EXPECT_TRUE(PdfText().contains(QStringLiteral("Sorry, there was an error loading this question.")));
    EXPECT_FALSE(Panel->Form()->findChild<QWidget *>(QStringLiteral("pnlLoadError")));
    EXPECT_EQ(Asked[2], 1);
    EXPECT_EQ(VisiblePages(), QStringList{QStringLiteral("pnlItem1")});
}

TEST_F(PanelPrint, OnlyRichTextRepliesBecomeQuestionHeaders)
{
    AddItems({TestFiles[0], TestFiles[1]});
    Panel->StartTest(0);
    std::vector<int> asked;
    Panel->OnGetQuestionHeader = [&](int Index, QString &Text) {
        asked.push_back(Index);
        Text = Index == 0 ? QStringLiteral("<rvxml><document><text>Chapter 3</text></document></rvxml>")
                          : QStringLiteral("Server error 500");
    };
    Panel->PrintAssignment(QStringLiteral("\"questionheader\""));
    EXPECT_EQ(asked, (std::vector<int>{0, 1}));
    EXPECT_TRUE(Panel->ItemProblem(0)->PrintQuestionHeader.startsWith(QLatin1String("<rvxml>")));
    EXPECT_TRUE(Panel->ItemProblem(1)->PrintQuestionHeader.isEmpty());
    EXPECT_TRUE(PdfText().contains(QStringLiteral("Chapter 3")));
}

TEST(PanelPrintOptions, ACommaTextWithQuotesAndBlanks)
{
    struct TCase
    {
        const char *Text;
        QStringList Items;
    };
    for (const TCase &c : {TCase{"", {}}, TCase{"preview", {"preview"}}, TCase{"Preview,AnswerSheet", {"Preview", "AnswerSheet"}},
                           TCase{"preview answersheet", {"preview", "answersheet"}},
                           TCase{"\"ItemText=Exercise 4\",preview", {"ItemText=Exercise 4", "preview"}},
                           TCase{" scramble ,, questionanswers", {"scramble", "questionanswers"}}}) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(TQVKProblemPanel::PrintOptions(QString::fromUtf8(c.Text)), c.Items);
    }
}

TEST_F(PanelPrint, TheQuestionLabelIsTheItemNumberInATestElseTheItemText)
{
    struct TCase
    {
        bool Test;
        const char *Options;
        const char *Label;
    };
    for (const TCase &c : {TCase{true, "preview,\"ItemText=Exercise 4\"", "2."}, TCase{false, "preview,\"ItemText=Exercise 4\"", "Exercise 4"},
                           TCase{false, "preview", ""}}) {
        SCOPED_TRACE(c.Options);
        TearDown();
        Files.clear();
        SetUp();
        if (c.Test) {
            AddItems({TestFiles[0], TestFiles[1]});
            Panel->StartTest(1);
        } else
            Panel->LoadFile(Example(TestFiles[0]), false, false);
        Presenter.Expect(QStringLiteral("Print Preview"), [&](QObject *Dialog) {
            EXPECT_EQ(Panel->Printer().QuestionLabel, QString::fromUtf8(c.Label));
            TScriptedPresenter::Close(Dialog, 0);
            return 0;
        });
        Panel->PrintProblem(QString::fromUtf8(c.Options));
        EXPECT_FALSE(QFile::exists(Pdf())) << "a preview closed prints nothing";
    }
    // Without "preview" the print dialog comes first.
    Panel->Printer().ShowPrintDialog = true;
    Presenter.Expect(QStringLiteral("Print"), 0);
    Panel->PrintProblem(QString());
    EXPECT_FALSE(QFile::exists(Pdf()));
}

// Without a printer a printout is a PDF file of the student's own: in the
// documents folder (made when missing; the home folder when it cannot be),
// named after the problem or the assignment, never over an earlier one, and
// the student is told where it is. A file chosen in the print dialog is
// written as chosen, and nothing is said.
class PanelPrintWithoutPrinter : public PanelPrint
{
protected:
    void SetUp() override
    {
        if (!QPrinterInfo::defaultPrinter().isNull())
            GTEST_SKIP() << "a printer is installed";
        m_Home = qgetenv("HOME");
        m_ConfigHome = qgetenv("XDG_CONFIG_HOME");
        qputenv("HOME", Home.path().toUtf8());
        qunsetenv("XDG_CONFIG_HOME");
        PanelPrint::SetUp();
        Panel->Printer().SetDevice(nullptr);
    }
    void TearDown() override
    {
        PanelPrint::TearDown();
        qputenv("HOME", m_Home);
        if (m_ConfigHome.isEmpty())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", m_ConfigHome);
    }
    QString Documents() const { return Home.filePath(QStringLiteral("Documents")); }
    // Prints the problem shown; the message box it gave names the file.
    QString PrintShown()
    {
        Presenter.ExpectMessage();
        Panel->PrintProblem(QString());
        const TScriptedPresenter::TShown shown = Presenter.Last(QStringLiteral("Message"));
        EXPECT_EQ(shown.Box, TMessageKind::Information);
        return shown.Text.section(QLatin1Char('\n'), 1);
    }

    QTemporaryDir Home;

private:
    QByteArray m_Home, m_ConfigHome;
};

TEST_F(PanelPrintWithoutPrinter, APrintoutIsAFileOfTheStudentsOwnAndTheyAreToldWhere)
{
    const QString problem = WriteFile(QStringLiteral("p.qvk"),
                                      QString::fromUtf8(LayoutProblem(QStringLiteral("full"), 1))
                                          .replace(QStringLiteral("<windows>"),
                                                   QStringLiteral("<meta name=\"title\" value=\"Amortyzacja: "
                                                                  "środki trwałe 1/2 — Łódź\"/><windows>")));
    Panel->LoadFile(problem, false, false);
    ASSERT_FALSE(QFileInfo::exists(Documents()));
    const QString first = Documents() + QStringLiteral("/Amortyzacja_ środki trwałe 1_2 — Łódź.pdf");
    // The print dialog shows the file in a folder that exists: it refuses
    // to accept a file it could not write.
    Panel->Printer().ShowPrintDialog = true;
    Presenter.Expect(QStringLiteral("Print"), [&](QObject *Dialog) {
        EXPECT_EQ(qobject_cast<QPrintDialog *>(Dialog)->printer()->outputFileName(), first);
        EXPECT_TRUE(QFileInfo(Documents()).isDir());
        TScriptedPresenter::Close(Dialog, QDialog::Rejected);
        return int(QDialog::Rejected);
    });
    Panel->PrintProblem(QString());
    EXPECT_FALSE(QFileInfo::exists(first));
    Panel->Printer().ShowPrintDialog = false;
    EXPECT_EQ(PrintShown(), first);
    EXPECT_TRUE(::PdfText(first).contains(QStringLiteral("Cadre 0")));
    const QByteArray firstBytes = [&] {
        QFile f(first);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    // Again: a file of its own beside the first, which stays as it was.
    const QString second = Documents() + QStringLiteral("/Amortyzacja_ środki trwałe 1_2 — Łódź (2).pdf");
    EXPECT_EQ(PrintShown(), second);
    EXPECT_TRUE(QFileInfo::exists(second));
    QFile f(first);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), firstBytes);

    // The print dialog offers the next free file; a file chosen there is
    // written as chosen, without a word.
    Panel->Printer().ShowPrintDialog = true;
    const QString chosen = Dir.filePath(QStringLiteral("mój wydruk.pdf"));
    Presenter.Expect(QStringLiteral("Print"), [&](QObject *Dialog) {
        auto *dialog = qobject_cast<QPrintDialog *>(Dialog);
        EXPECT_EQ(dialog->printer()->outputFileName(),
                  Documents() + QStringLiteral("/Amortyzacja_ środki trwałe 1_2 — Łódź (3).pdf"));
        dialog->printer()->setOutputFileName(chosen);
        return int(QDialog::Accepted);
    });
    Panel->PrintProblem(QString());
    EXPECT_TRUE(QFileInfo::exists(chosen));
    EXPECT_EQ(Presenter.Count(QStringLiteral("Message")), 2);

    // An assignment's printout is named after it.
    Panel->Printer().ShowPrintDialog = false;
    Panel->Printer().SetDevice(nullptr);
    AddItems({TestFiles[0], TestFiles[1]});
    Panel->StartHomework(0);
    Presenter.ExpectMessage();
    Panel->PrintAssignment(QString());
    EXPECT_EQ(Presenter.Last(QStringLiteral("Message")).Text.section(QLatin1Char('\n'), 1),
              Documents() + QStringLiteral("/Homework.pdf"));
    EXPECT_TRUE(QFileInfo::exists(Documents() + QStringLiteral("/Homework.pdf")));
}

TEST_F(PanelPrintWithoutPrinter, WithoutADocumentsFolderToWriteToThePrintoutGoesHome)
{
    // "Documents" is a file: no folder can be made there.
    QFile blocker(Documents());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    Panel->LoadFile(Example(TestFiles[0]), false, false);
    EXPECT_EQ(PrintShown(), Home.filePath(QStringLiteral("Straight-line depreciation.pdf")));
    EXPECT_TRUE(QFileInfo::exists(Home.filePath(QStringLiteral("Straight-line depreciation.pdf"))));
}

} // namespace
