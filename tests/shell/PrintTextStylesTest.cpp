// Text and paragraph styles on paper, read back from the printed PDF by its
// glyph boxes and pages: scripts raised and lowered by their style's
// vertical shift, tab stops that align right and centre and draw their
// leader, a page break that starts a new page, and the lines of a long text
// each printed once, on the page that shows them.
#include "problem/QVKProblem.h"
#include "shell/LedgerlyStartup.h"
#include "shell/QVKPrinter.h"
#include "shell/QVKProblemPanel.h"
#include "support/ScriptedPresenter.h"
#include "utils/KVMath.h"

#include <poppler/qt6/poppler-qt6.h>

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace {

// One word of the printout: its page (from 0) and its box in points.
struct TWord
{
    int Page = 0;
    QString Text;
    QRectF Box;
    std::vector<QRectF> Chars;
};

class PrintTextStyles : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { StartLedgerly(); }

    // Prints a problem of one step whose text is Body, with the problem's
    // own Styles, and answers every word of the PDF in order.
    std::vector<TWord> PrintStep(const QByteArray &Styles, const QByteArray &Body)
    {
        const QString file = Dir.filePath(QStringLiteral("styles.qvk"));
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(R"(<?xml version="1.0" encoding="UTF-8"?>
<qvk version="1.0" currency="euro">
  <styles>)" + Styles + R"(</styles>
  <windows><window name="main"><step name="text"><rvxml><document>)"
                + Body + R"(</document></rvxml></step></window></windows>
  <layout type="full"><frame window="main"/></layout>
  <controller><display step="text"/></controller>
</qvk>
)");
        f.close();
        RandomSeed(7);
        Panel = std::make_unique<TQVKProblemPanel>();
        Panel->Form()->resize(882, 522);
        Panel->Form()->show();
        Panel->LoadFile(file, false, false);
        EXPECT_TRUE(Panel->Problem());
        const QString out = Dir.filePath(QStringLiteral("styles.pdf"));
        auto device = TPrintDevice::CreatePdf(out);
        Printer = std::make_unique<TQVKPrinter>();
        Printer->SetDevice(std::move(device));
        Printer->SetProblem(Panel->Problem());
        Printer->PrintProblem();
        std::vector<TWord> words;
        auto doc = Poppler::Document::load(out);
        EXPECT_TRUE(doc);
        if (!doc)
            return words;
        Pages = doc->numPages();
        for (int p = 0; p < doc->numPages(); ++p)
            for (const auto &box : doc->page(p)->textList()) {
                TWord w{p, box->text(), box->boundingBox(), {}};
                for (int i = 0; i < w.Text.size(); ++i)
                    w.Chars.push_back(box->charBoundingBox(i));
                words.push_back(std::move(w));
            }
        return words;
    }

    // The first word that starts with Text.
    static const TWord *Find(const std::vector<TWord> &Words, const QString &Text)
    {
        for (const TWord &w : Words)
            if (w.Text.startsWith(Text))
                return &w;
        return nullptr;
    }

    TScriptedPresenter Presenter;
    QTemporaryDir Dir;
    std::unique_ptr<TQVKProblemPanel> Panel;
    std::unique_ptr<TQVKPrinter> Printer;
    int Pages = 0;
};

// A script style stands above or below the line of the text beside it, by
// its vertical shift: the shell's two scripts and a style of the problem's
// own with a shift.
TEST_F(PrintTextStyles, ATextStylesVerticalShiftRaisesOrLowersItsText)
{
    const auto words = PrintStep(R"(<font name="Hochgestellt" fontname="Arial" size="10" vshift="40"/>)",
                                 R"(<text>Zinsen für »Kredit« </text><text br="0" textstyle="Superscript">hoch²</text>)"
                                 R"(<text br="0"> Müller </text><text br="0" textstyle="Subscript">tief₁</text>)"
                                 R"(<text br="0"> Größe </text><text br="0" textstyle="Hochgestellt">gehoben</text>)");
    const TWord *line = Find(words, QStringLiteral("Zinsen"));
    ASSERT_NE(line, nullptr);
    struct
    {
        const char *Word;
        int Direction; // 1: raised, -1: lowered
    } const cases[] = {{"hoch", 1}, {"tief", -1}, {"gehoben", 1}};
    for (const auto &c : cases) {
        const TWord *w = Find(words, QString::fromLatin1(c.Word));
        ASSERT_NE(w, nullptr) << c.Word;
        // The foot of the box moves with the baseline: a script of the same
        // line without a shift stands within a point of the text's foot.
        const double raised = line->Box.bottom() - w->Box.bottom();
        EXPECT_GT(raised * c.Direction, line->Box.height() / 6) << c.Word;
    }
}

// Stops at 150 (left), 350 (right, with a leader of dots) and 450 (centre):
// each text stands at its stop as its stop aligns it, the dots fill the gap
// before the right-aligned text.
TEST_F(PrintTextStyles, TabStopsAlignTheTextAfterThemAndDrawTheirLeader)
{
    const auto words = PrintStep(R"(<para name="Stops"><tab position="150"/><tab position="350" align="right" leader="."/>)"
                                 R"(<tab position="450" align="center"/></para>)",
                                 R"(<text parastyle="Stops">|</text><tab br="0"/><text br="0">Débit</text>)"
                                 R"(<tab br="0"/><text br="0">€1 250,00</text><tab br="0"/><text br="0">«Solde»</text>)");
    const TWord *origin = Find(words, QStringLiteral("|"));
    const TWord *left = Find(words, QStringLiteral("D"));
    const TWord *amount = Find(words, QStringLiteral("250,00"));
    ASSERT_TRUE(origin && left && amount);
    const TWord *currency = amount - 1;
    const TWord *centre = amount + 1;
    ASSERT_TRUE(centre < words.data() + words.size() && centre->Text.contains(QStringLiteral("Solde")));
    // Layout pixels at 96 per inch are 3/4 of a point; a glyph's side
    // bearing is within 2 points.
    const double x0 = origin->Box.left();
    EXPECT_NEAR(left->Box.left() - x0, 150 * 0.75, 2.5);
    EXPECT_NEAR(amount->Box.right() - x0, 350 * 0.75, 2.5);
    EXPECT_NEAR(centre->Box.center().x() - x0, 450 * 0.75, 2.5);
    // The leader: dots from the left text's end to the amount (the PDF's
    // reader may take them for the end of the left text's word).
    const qsizetype first = left->Text.indexOf(QStringLiteral("...."));
    ASSERT_GT(first, 0) << qPrintable(left->Text);
    const qsizetype count = left->Text.size() - first;
    EXPECT_EQ(left->Text.mid(first), QString(count, QLatin1Char('.')));
    // They fill the gap to within a dot or so at either end.
    EXPECT_LT(left->Chars[size_t(first)].left() - left->Chars[size_t(first - 1)].right(), 5);
    EXPECT_LE(left->Chars.back().right(), currency->Box.left());
    EXPECT_LT(currency->Box.left() - left->Chars.back().right(), 5);
}

TEST_F(PrintTextStyles, APageBreakStartsTheNextItemOnANewPage)
{
    const auto words = PrintStep({}, R"(<text>E7 « début »</text><pagebreak/><text>E8 “fin”</text><text>E9</text>)");
    const TWord *e7 = Find(words, QStringLiteral("E7"));
    const TWord *e8 = Find(words, QStringLiteral("E8"));
    const TWord *e9 = Find(words, QStringLiteral("E9"));
    ASSERT_TRUE(e7 && e8 && e9);
    EXPECT_EQ(e7->Page, 0);
    EXPECT_EQ(e8->Page, 1);
    EXPECT_EQ(e9->Page, 1);
    EXPECT_EQ(Pages, 2);
}

// A text of several pages whose paragraphs run over the pages' ends: every
// word is on one page only (a line drawn out of sight beyond a page's end
// would be found twice by searching the PDF).
TEST_F(PrintTextStyles, EachLineOfALongTextIsPrintedOnce)
{
    QByteArray body;
    for (int p = 0; p < 40; ++p) {
        QByteArray para = "<text>";
        for (int w = 0; w < 60; ++w)
            para += QStringLiteral("p%1w%2x·é€ ").arg(p).arg(w).toUtf8();
        body += para + "</text>";
    }
    const auto words = PrintStep({}, body);
    EXPECT_GE(Pages, 5);
    // Each word is known by its letters and digits before the "x".
    std::map<QString, int> seen;
    for (const TWord &w : words)
        if (const QString key = w.Text.section(QLatin1Char('x'), 0, 0); key.startsWith(QLatin1Char('p')))
            ++seen[key];
    EXPECT_EQ(seen.size(), 40u * 60u);
    for (const auto &[word, count] : seen)
        EXPECT_EQ(count, 1) << qPrintable(word);
}

} // namespace
