// The pictures of a problem against its picture budget as the player prints
// it: a picture counts once however often its text is loaded (shown, then
// printed again and again from one panel), and every rich text the player
// loads beside the page's (a saved essay, the print header, the question
// header) holds its pictures to a budget too, leaving out the ones past it
// with a line in the problem's log.
#include "answers/controls/QVKEssayControls.h"
#include "platform/richtext/RVItem.h"
#include "platform/richtext/RVView.h"
#include "problem/QVKObjectManager.h"
#include "problem/QVKPictureBudget.h"
#include "problem/QVKProblem.h"
#include "richtextxml/RVXmlRoutines.h"
#include "shell/LedgerlyStartup.h"
#include "shell/QVKPrinter.h"
#include "shell/QVKProblemPanel.h"
#include "support/EmbeddedPicture.h"
#include "support/KeyScript.h"

#include <poppler/qt6/poppler-qt6.h>

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A problem of one frame whose step holds Items and a line of text.
QByteArray ProblemOf(const QString &Items)
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><qvk version=\"1.0\"><objects/>"
                          "<windows><window name=\"w\"><step name=\"s\"><rvxml><document>"
                          "<utext>Bilan d'été : 12 500 €</utext>%1</document></rvxml></step></window>"
                          "</windows><layout type=\"full\"><frame window=\"w\"/></layout>"
                          "<controller><display step=\"s\"/></controller></qvk>")
        .arg(Items)
        .toUtf8();
}

int PicturesIn(const TRVDocument &Doc)
{
    int count = 0;
    for (int i = 0; i < Doc.Items.Count(); ++i)
        if (const auto *picture = dynamic_cast<const TRVGraphicItemInfo *>(&Doc.Items.Item(i)))
            count += picture->Picture.Image.isNull() ? 0 : 1;
    return count;
}

int LinesWith(const QStringList &Log, const QString &Text)
{
    int count = 0;
    for (const QString &line : Log)
        count += line.contains(Text) ? 1 : 0;
    return count;
}

class PictureBudgetPrint : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { StartLedgerly(); }
    std::unique_ptr<TQVKProblemPanel> LoadText(const QByteArray &Text)
    {
        const QString file = Dir.filePath(QStringLiteral("p%1.qvk").arg(++FileCount));
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(Text);
        f.close();
        auto panel = std::make_unique<TQVKProblemPanel>();
        panel->Form()->resize(882, 522);
        panel->Form()->show();
        panel->LoadFile(file, false, false);
        return panel;
    }
    // Prints Problem to a PDF file and answers the share of its first page,
    // drawn at a low resolution, that is dark: the picture's ink.
    double PrintedInk(TQVKPrinter &Printer, TQVKProblem *Problem)
    {
        const QString out = Dir.filePath(QStringLiteral("out.pdf"));
        QFile::remove(out);
        auto device = TPrintDevice::CreatePdf(out);
        device->SetLandscape(true);
        Printer.SetDevice(std::move(device));
        Printer.SetProblem(Problem);
        Printer.PrintProblem();
        const auto pdf = Poppler::Document::load(out);
        if (!pdf || pdf->numPages() < 1)
            return -1;
        const QImage page = pdf->page(0)->renderToImage(18, 18).convertToFormat(QImage::Format_RGB32);
        qint64 dark = 0;
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x)
                dark += qGray(page.pixel(x, y)) < 80 ? 1 : 0;
        return double(dark) / (qint64(page.width()) * page.height());
    }

    QTemporaryDir Dir;
    int FileCount = 0;
};

// An embedded picture is decoded once for as long as the problem holds it:
// rendered, then printed five times from one panel, it is charged once and
// every printout holds it, whether it takes just under half the budget or
// just under all of it.
TEST_F(PictureBudgetPrint, AnEmbeddedPictureCountsOnceAndEveryPrintoutHoldsIt)
{
    const struct
    {
        QSize Size;
    } cases[] = {
        {QSize(4096, 4095)}, // 16,773,120 pixels: two copies would fit
        {QSize(5792, 5792)}, // 33,547,264 pixels: 7,168 short of the budget
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Size.width());
        const qint64 pixels = qint64(c.Size.width()) * c.Size.height();
        ASSERT_LT(pixels, MaxProblemPicturePixels);
        auto panel = LoadText(ProblemOf(EmbeddedJpeg(GreyJpeg(c.Size, 20))));
        TQVKProblem *problem = panel->Problem();
        ASSERT_TRUE(problem);
        EXPECT_FALSE(panel->Form()->grab().isNull());
        EXPECT_EQ(PicturePixels(problem), pixels);
        TQVKPrinter printer;
        for (int print = 1; print <= 5; ++print) {
            SCOPED_TRACE(print);
            // The picture prints 400 x 300 pixels on a landscape page:
            // a good part of its ink.
            EXPECT_GT(PrintedInk(printer, problem), 0.05);
            EXPECT_EQ(PicturePixels(problem), pixels);
            EXPECT_EQ(LinesWith(problem->Log, QStringLiteral("Picture not read")), 0);
        }
    }
}

// A text the player loads beside the page's is held to a budget: twelve
// distinct pictures of 2400 x 2400 pixels (5.76 M each, 69 M in all) in a
// saved essay, the print header or the question header leave out all past
// the budget, each with its line in the problem's log, however often the
// text is loaded; one ordinary picture in a saved essay still shows.
TEST_F(PictureBudgetPrint, EveryTextThePlayerLoadsHoldsItsPicturesToABudget)
{
    QString twelve;
    for (int i = 0; i < 12; ++i)
        twelve += EmbeddedJpeg(GreyJpeg(QSize(2400, 2400), 10 + 5 * i));
    const QString many = QStringLiteral("<rvxml><document><utext>Réponse €</utext>%1</document></rvxml>")
                             .arg(twelve);
    const QString one = QStringLiteral("<rvxml><document><utext>Mon logo €</utext>%1</document></rvxml>")
                            .arg(EmbeddedJpeg(GreyJpeg(QSize(60, 40), 30)));
    const QString line =
        QStringLiteral("Picture not read: a TJPEGImage of 2400 x 2400 pixels in the text (past the problem's picture "
                       "budget)");
    enum TPath { Essay, PrintHeader, QuestionHeader };
    const struct
    {
        const char *Name;
        TPath Path;
        const QString &Text;
        int Refused; // of 12: 5 fit in the budget
    } cases[] = {
        {"saved essay", Essay, many, 7},
        {"print header", PrintHeader, many, 7},
        {"question header", QuestionHeader, many, 7},
        {"saved essay of one picture", Essay, one, 0},
    };
    const QString essayProblem = QStringLiteral(LEDGERLY_TEST_DATA "/../examples/explain-interest.qvk");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        std::unique_ptr<TQVKProblemPanel> panel;
        if (c.Path == Essay) {
            panel = std::make_unique<TQVKProblemPanel>();
            panel->Form()->resize(882, 522);
            panel->Form()->show();
            panel->LoadFile(essayProblem, false, false);
        } else {
            panel = LoadText(ProblemOf(QString()));
        }
        TQVKProblem *problem = panel->Problem();
        ASSERT_TRUE(problem);
        problem->Log.clear();
        TQVKEssayControl *essay = panel->Form()->findChild<TQVKEssayControl *>();
        TQVKPrinter printer;
        // Loaded twice (a saved answer read again, a second printout):
        // the second load costs nothing more and refuses the same pictures.
        for (int load = 1; load <= 2; ++load) {
            SCOPED_TRACE(load);
            const qsizetype logged = problem->Log.size();
            if (c.Path == Essay) {
                ASSERT_TRUE(essay);
                essay->LoadXml(c.Text);
                EXPECT_EQ(PicturesIn(essay->RichViewEdit->Document()), c.Text == one ? 1 : 5);
            } else {
                if (c.Path == PrintHeader)
                    printer.SetPrintHeader(c.Text);
                else
                    problem->PrintQuestionHeader = c.Text;
                EXPECT_GE(PrintedInk(printer, problem), 0);
            }
            EXPECT_EQ(LinesWith(problem->Log.mid(logged), line), c.Refused);
            EXPECT_LE(PicturePixels(problem), MaxProblemPicturePixels);
        }
        if (c.Text == one) {
            EXPECT_EQ(PicturePixels(problem), 60 * 40);
        }
        panel.reset();
        Settle();
    }
}

} // namespace
