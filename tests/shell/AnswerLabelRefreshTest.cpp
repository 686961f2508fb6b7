// The labels that show an answer's "response" and "output" follow the
// answer: after a check, whether the step stays for another try or the
// page moves on, after Show Answer, and in a step shown before the answer's
// own. A field, a multiple choice and a fill-in blank are each answered as a
// student does it, in the real panel, and the labels are read as the page
// shows them.
#include "figures/QVKEqControls.h"
#include "page/QVKFramePanel.h"
#include "platform/richtext/RVItem.h"
#include "platform/richtext/RVLayout.h"
#include "platform/richtext/RVView.h"
#include "problem/QVKLayoutManager.h"
#include "problem/QVKProblem.h"
#include "shell/LedgerlyStartup.h"
#include "shell/QVKProblemPanel.h"
#include "support/KeyScript.h"
#include "support/ScriptedPresenter.h"

#include <QAbstractButton>
#include <QApplication>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

using B = TQVKProblemPanel::TButton;

struct TStep
{
    QString Name;
    QString Text; // rich text
};

// A problem whose window shows Steps in order.
QByteArray Document(const QString &Objects, const QList<TStep> &Steps)
{
    QString steps, script;
    for (const TStep &step : Steps) {
        steps += QStringLiteral("<step name=\"%1\"><rvxml><document>%2</document></rvxml></step>")
                     .arg(step.Name, step.Text);
        script += QStringLiteral("<display step=\"%1\"/>").arg(step.Name);
    }
    return QStringLiteral("<?xml version=\"1.0\"?>\n<qvk version=\"1.0\"><meta name=\"problemtype\" value=\"exercise\"/>"
                          "<objects>%1</objects><windows><window name=\"w\">%2</window></windows>"
                          "<layout type=\"full\"><frame window=\"w\"/></layout><controller>%3</controller></qvk>")
        .arg(Objects, steps, script)
        .toUtf8();
}

// The answer "a", its response and its correct answer, in one step.
const QString AskWithLabels = QStringLiteral(
    "<text>Compte débité : </text><control br=\"0\">a</control>"
    "<text br=\"0\"> — le vôtre : “</text><control br=\"0\">a.response</control>"
    "<text br=\"0\">”, le bon : “</text><control br=\"0\">a.output</control><text br=\"0\">” (montant en €).</text>");

struct TKind
{
    const char *Name;
    QString Object; // "%1" is its maxtries
    // Gives the wrong answer as a student does; the answer has the keys.
    std::function<void()> AnswerWrong;
    QString Placeholder; // what "response" shows before anything is checked
    QString Entry;       // what "response" shows once the wrong answer is taken
    QString Correct;     // what "output" shows
};

const TKind Kinds[] = {
    {"field",
     QStringLiteral(
         "<field name=\"a\" rule=\"numeric\" maxtries=\"%1\"><solution><expr>1282.5</expr></solution></field>"),
     [] { Type(QStringLiteral("7")); }, QStringLiteral("a.response"), QStringLiteral("7"), QStringLiteral("1282.5")},
    {"multiple choice",
     QStringLiteral("<multchoice name=\"a\" maxtries=\"%1\">"
                    "<answer fixed=\"1\"><rvxml><document><text>Caisse</text></document></rvxml></answer>"
                    "<answer correct=\"1\" fixed=\"1\"><rvxml><document><text>Créances clients</text></document>"
                    "</rvxml></answer></multchoice>"),
     [] { Key(Qt::Key_Space); }, QStringLiteral("nothing"), QStringLiteral("A"), QStringLiteral("B")},
    {"fill-in",
     QStringLiteral("<fillin name=\"a\" correct=\"1\" maxtries=\"%1\"><choice value=\"Caisse\"/>"
                    "<choice value=\"Créances clients\"/></fillin>"),
     [] { Key(Qt::Key_Down); }, QStringLiteral("a.response"), QStringLiteral("Caisse"),
     QStringLiteral("Créances clients")},
};

class AnswerLabelRefresh : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { StartLedgerly(); }
    void SetUp() override { Presenter.AnswerPopupsAsRead(); }
    void TearDown() override
    {
        Panel.reset();
        Settle();
    }
    void Open(const QByteArray &Document, bool Preview = false)
    {
        Panel.reset();
        Settle();
        Panel = std::make_unique<TQVKProblemPanel>();
        // A test item previewed by its author offers Show Answer.
        Panel->PreviewTestItem = Preview;
        ShowAsThePlayerOpens(*Panel->Form());
        Panel->LoadStream(Document, Preview, -1, -1, false);
        ASSERT_TRUE(Panel->Problem());
        Settle();
    }
    void Check()
    {
        QAbstractButton *check = Panel->Button(B::btnCheckAnswer);
        ASSERT_TRUE(check->isVisible() && check->isEnabled()) << "nothing to check";
        check->click();
        Settle();
        while (Panel->Problem()->State == qvkPaused) {
            Panel->Button(B::btnContinue)->click();
            Settle();
        }
    }
    // The texts of the page's answer labels, in the order of the page.
    QStringList Labels()
    {
        QStringList texts;
        auto *frame =
            qobject_cast<TQVKFramePanel *>(Panel->Problem()->LayoutManager->GetFrame(0)->PanelObject.data());
        if (!frame || !frame->View())
            return texts;
        RVForEachItem(frame->View()->Document().Items, [&](TRVItem &Item, TRVItemContainer &, int) {
            if (auto *item = dynamic_cast<TQVKRVControlItemInfo *>(&Item))
                if (auto *label = dynamic_cast<TQVKEqLabel *>(item->Control()))
                    texts << label->GetText();
        });
        return texts;
    }

    // Each label of the page stands in a place of its own size on its line:
    // the line was laid out for what it shows now.
    void ExpectLinesLaidOutForTheLabels()
    {
        auto *frame =
            qobject_cast<TQVKFramePanel *>(Panel->Problem()->LayoutManager->GetFrame(0)->PanelObject.data());
        ASSERT_TRUE(frame && frame->View());
        int labels = 0;
        frame->View()->Layout().ForEachControlPiece([&](const TRVPlacedPiece &Piece) {
            auto *item = dynamic_cast<TQVKRVControlItemInfo *>(Piece.Item);
            auto *label = item ? dynamic_cast<TQVKEqLabel *>(item->Control()) : nullptr;
            if (!label)
                return true;
            ++labels;
            EXPECT_EQ(Piece.Rect.width(), label->width() + 2 * std::max(0, item->Spacing))
                << label->GetText().toStdString() << " in a place laid out for another width";
            return true;
        });
        EXPECT_EQ(labels, 2);
    }

    // Checks the labels' lines each time a label of the page is painted.
    class TPaintWatch : public QObject
    {
    public:
        explicit TPaintWatch(AnswerLabelRefresh &ATest) : Test(ATest)
        {
            for (QWidget *w : Test.Panel->Form()->findChildren<QWidget *>())
                if (dynamic_cast<TQVKEqLabel *>(w))
                    w->installEventFilter(this);
        }
        int Paints = 0;

    protected:
        bool eventFilter(QObject *Watched, QEvent *Event) override
        {
            if (Event->type() == QEvent::Paint) {
                ++Paints;
                SCOPED_TRACE("painting " + dynamic_cast<TQVKEqLabel *>(Watched)->GetText().toStdString());
                Test.ExpectLinesLaidOutForTheLabels();
            }
            return false;
        }

    private:
        AnswerLabelRefresh &Test;
    };

    TScriptedPresenter Presenter;
    std::unique_ptr<TQVKProblemPanel> Panel;
};

} // namespace

// A wrong answer with a try left: the step stays, and its labels show the
// answer taken. The last try moves the page on; the labels of the step left
// behind show the answer and the right one.
TEST_F(AnswerLabelRefresh, LabelsInTheAnswersStepFollowEveryCheck)
{
    for (const TKind &kind : Kinds) {
        SCOPED_TRACE(kind.Name);
        Open(Document(kind.Object.arg(2), {{"ask", AskWithLabels}, {"end", "<text>Fin.</text>"}}));
        EXPECT_EQ(Labels(), (QStringList{kind.Placeholder, kind.Correct}));
        kind.AnswerWrong();
        Check();
        ASSERT_EQ(Panel->Problem()->CurrentStep->Name, QLatin1String("ask"));
        EXPECT_EQ(Labels(), (QStringList{kind.Entry, kind.Correct})) << "after a try with another left";
        Check();
        ASSERT_EQ(Panel->Problem()->State, qvkComplete);
        EXPECT_EQ(Labels(), (QStringList{kind.Entry, kind.Correct})) << "after the last try";
    }
}

// Show Answer on a previewed test item, with nothing answered: the page
// stays as it is (no later step comes to refresh it), and the response
// label says the student answered nothing.
TEST_F(AnswerLabelRefresh, ShowAnswerBringsTheLabelsUpToDate)
{
    for (const TKind &kind : Kinds) {
        SCOPED_TRACE(kind.Name);
        Open(Document(kind.Object.arg(2), {{"ask", AskWithLabels}}), true);
        QAbstractButton *show = Panel->Button(B::btnShowAnswer);
        ASSERT_TRUE(show->isVisible());
        show->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), show);
        Key(Qt::Key_Space);
        EXPECT_EQ(Labels(), (QStringList{QStringLiteral("nothing"), kind.Correct}));
    }
}

// A label in a step the page has moved on from (its question was answered
// wrong on its last try) has no placement of its own any more when the
// answer it shows is checked in a later step; it follows that answer all the
// same.
TEST_F(AnswerLabelRefresh, LabelsInAnEarlierStepFollowTheCheck)
{
    const TKind &blank = Kinds[2];
    Open(Document(blank.Object.arg(1) + Kinds[0].Object.arg(1).replace(QLatin1String("\"a\""), QLatin1String("\"b\"")),
                  {{"first", "<text>Montant : </text><control br=\"0\">b</control>"
                             "<text br=\"0\"> ; votre compte, plus bas : «\u00a0</text><control br=\"0\">a.response</control>"
                             "<text br=\"0\">\u00a0»</text>"},
                   {"ask", "<text>Compte débité : </text><control br=\"0\">a</control>"},
                   {"end", "<text>Fin.</text>"}}));
    Kinds[0].AnswerWrong();
    Check();
    ASSERT_EQ(Panel->Problem()->CurrentStep->Name, QLatin1String("ask"));
    EXPECT_EQ(Labels(), (QStringList{blank.Placeholder}));
    blank.AnswerWrong();
    Check();
    ASSERT_EQ(Panel->Problem()->State, qvkComplete);
    EXPECT_EQ(Labels(), (QStringList{blank.Entry}));
}

// The line of a label is laid out for the text it shows at every moment:
// when a check gives it a new text, the text after it moves along before
// the label is drawn again, while the popup the check opened shows over the
// page (the label covered "” (montant en €)", or kept the room of
// "nothing"), and after it as well.
TEST_F(AnswerLabelRefresh, ALabelsLineIsLaidOutAsItsTextChanges)
{
    for (const TKind &kind : Kinds) {
        SCOPED_TRACE(kind.Name);
        Open(Document(kind.Object.arg(2), {{"ask", AskWithLabels}, {"end", "<text>Fin.</text>"}}));
        ExpectLinesLaidOutForTheLabels();
        // Every time a label is drawn, its line must fit it.
        TPaintWatch watch(*this);
        kind.AnswerWrong();
        Check();
        EXPECT_EQ(Labels().value(0), kind.Entry);
        EXPECT_GT(Presenter.Count(QStringLiteral("Popup message")), 0) << Presenter.Transcript().toStdString();
        EXPECT_GT(watch.Paints, 0);
        ExpectLinesLaidOutForTheLabels();
    }
}
