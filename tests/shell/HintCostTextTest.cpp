// The question asked before a hint that costs points is taken: its text is
// rich text, where a quotation mark stands for itself, so the student reads
// the hint's title in plain quotation marks (never "&quot;") and characters
// that mean markup come through as typed.
#include "page/QVKFramePanel.h"
#include "problem/QVKProblem.h"
#include "problem/QVKSocratic.h"
#include "shell/LedgerlyStartup.h"
#include "shell/QVKProblemPanel.h"
#include "support/ScriptedPresenter.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace {

const QString HintConfirmation = QStringLiteral("Hint confirmation");

// Socratic data is read under the finance subject.
class TFinanceSubject
{
public:
    TFinanceSubject() : m_Saved(TQVKProblem::Subject) { TQVKProblem::Subject = qvkSubjectFinance; }
    ~TFinanceSubject() { TQVKProblem::Subject = m_Saved; }

private:
    TQVKSubject m_Saved;
};

// One step with one hint whose title is given, worth 20 points.
QByteArray Problem(const QString &Title)
{
    return QStringLiteral(
               "<?xml version=\"1.0\"?>\n<qvk version=\"1.0\"><meta name=\"problemtype\" value=\"socratic\"/>"
               "<objects><field name=\"x\" rule=\"numeric\"><solution><expr>6</expr></solution></field></objects>"
               "<windows><window name=\"w\">"
               "<step name=\"ask\"><rvxml><document><text>Two times three: </text><control br=\"0\">x</control>"
               "</document></rvxml><socratic navto=\"help\"><hint text=\"%1\" nav=\"help\" points=\"20\"/>"
               "</socratic></step>"
               "<step name=\"help\"><rvxml><document><text>Add three twice.</text></document></rvxml></step>"
               "</window></windows><layout type=\"full\"><frame window=\"w\"/></layout><controller>"
               "<display step=\"ask\"/></controller></qvk>")
        .arg(Title.toHtmlEscaped())
        .toUtf8();
}

TEST(HintCostText, TheTitleReadsInPlainQuotationMarks)
{
    StartLedgerly();
    TFinanceSubject finance;
    const struct
    {
        const char *Title;
    } cases[] = {{"Work out the goods available for sale first"},
                 {"Say \"twice\" & <add>"},
                 {"Calculez d’abord les créances – 1 282,50 €"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Title);
        TScriptedPresenter presenter;
        TQVKProblemPanel panel;
        panel.Form()->resize(882, 522);
        panel.Form()->show();
        panel.LoadStream(Problem(QString::fromUtf8(c.Title)), false, -1, -1, false);
        ASSERT_TRUE(panel.Problem());
        const std::vector<TQVKSocraticHint *> hints = panel.OfferedHints();
        ASSERT_EQ(hints.size(), 1u);
        ASSERT_EQ(hints.front()->GetText(), QString::fromUtf8(c.Title));
        // Declined: nothing is taken, and the question was the plain text.
        presenter.Expect(HintConfirmation, 2);
        EXPECT_FALSE(panel.TakeHint(hints.front()));
        EXPECT_EQ(panel.Problem()->GetTakenHintCount(), 0);
        EXPECT_EQ(presenter.Last(HintConfirmation).Text.trimmed(),
                  TQVKProblemPanel::HintCostFormat.arg(QString::fromUtf8(c.Title)).arg(20));
    }
}

// A taken hint's header is rich text the player builds from the hint's
// title: it reads as the author wrote it, markup characters included.
TEST(HintCostText, ATakenHintsHeaderReadsAsWritten)
{
    StartLedgerly();
    TFinanceSubject finance;
    TScriptedPresenter presenter;
    TQVKProblemPanel panel;
    panel.Form()->resize(882, 522);
    panel.Form()->show();
    const QString title = QStringLiteral("Disponible – R&D « <brut> »");
    panel.LoadStream(Problem(title), false, -1, -1, false);
    ASSERT_TRUE(panel.Problem());
    const std::vector<TQVKSocraticHint *> hints = panel.OfferedHints();
    ASSERT_EQ(hints.size(), 1u);
    presenter.Expect(HintConfirmation, qvkModalOK);
    EXPECT_TRUE(panel.TakeHint(hints.front()));
    QString page;
    for (TQVKFramePanel *frame : panel.Form()->findChildren<TQVKFramePanel *>())
        page += frame->RichDocument().ItemsText() + QLatin1Char('\n');
    EXPECT_TRUE(page.contains(title + QStringLiteral("(20 points)"))) << page.toStdString();
    EXPECT_TRUE(page.contains(QStringLiteral("Add three twice."))) << page.toStdString();
}

} // namespace
