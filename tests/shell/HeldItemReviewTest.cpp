// Review Test right after the hand-in, of items played in the same window:
// each answer kind is marked as it is when the item is loaded again for the
// review from the answers the server received (the wrong answers beside
// their correct ones, the status line pointing at them), and a field says
// "Wrong" or "Correct" to a screen reader. Through the real panel against
// the loopback course server, by keys.
#include "CourseSession.h"

#include "answers/QVKAccountingTable.h"
#include "answers/controls/QVKAccountingGrid.h"
#include "answers/controls/QVKInputFieldControls.h"
#include "answers/controls/QVKMultChoiceControls.h"
#include "equation/EqDocument.h"
#include "equation/EqEditorWidget.h"
#include "problem/QVKObjectManager.h"
#include "problem/QVKProblem.h"
#include "shell/FrmNavigation.h"
#include "shell/QVKProblemPanel.h"
#include "support/KeyScript.h"
#include "support/ScriptedPresenter.h"
#include "support/accessibility/ScreenReader.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QFile>
#include <QMessageBox>

#include <functional>
#include <string>
#include <vector>

namespace {

using B = TQVKProblemPanel::TButton;

const std::string Complete = "This question is complete.";
const std::string RollOver = "Roll your mouse over the red indicators to see incorrect answers.";
const std::string RollOverCells = "Roll your mouse over the cells with red arrows to see incorrect answers.";

QByteArray OnePage(const QString &Objects, const QString &Text)
{
    return QStringLiteral("<?xml version=\"1.0\"?>\n<qvk version=\"1.0\" currency=\"dollar\"><objects>%1</objects>"
                          "<windows><window name=\"w\"><step name=\"ask\"><rvxml><document>%2</document></rvxml>"
                          "</step></window></windows><layout type=\"full\"><frame window=\"w\"/></layout>"
                          "<controller><display step=\"ask\"/></controller></qvk>")
        .arg(Objects, Text)
        .toUtf8();
}

QString Example(const char *Name) { return QStringLiteral(LEDGERLY_TEST_DATA "/../examples/") + QLatin1String(Name); }

class HeldItemReview : public CourseSession
{
protected:
    static void SetUpTestSuite()
    {
        CourseSession::SetUpTestSuite();
        ListeningBefore = QAccessible::isActive();
        Listening = SetScreenReaderListening(true);
    }
    static void TearDownTestSuite() { SetScreenReaderListening(ListeningBefore); }
    void SetUp() override
    {
        CourseSession::SetUp();
        ASSERT_TRUE(Listening);
        Write(QStringLiteral("field.qvk"), TwoFieldItem(42, 6));
        Write(QStringLiteral("choice.qvk"),
              OnePage(QStringLiteral("<multchoice name=\"one\"><answer><rvxml><document><text>Cash</text></document>"
                                     "</rvxml></answer><answer correct=\"1\"><rvxml><document><text>Accounts Payable"
                                     "</text></document></rvxml></answer></multchoice>"),
                      QStringLiteral("<text>Which is a liability?</text><control>one</control>")));
        Write(QStringLiteral("fillin.qvk"),
              OnePage(QStringLiteral("<fillin name=\"dr\" correct=\"1\"><choice value=\"Cash\"/>"
                                     "<choice value=\"Supplies\"/></fillin>"),
                      QStringLiteral("<text>The purchase debits </text><control br=\"0\">dr</control>")));
        Write(QStringLiteral("formula.qvk"),
              OnePage(QStringLiteral("<field name=\"a\" rule=\"numeric\"><solution><expr>12</expr></solution></field>"
                                     "<formula name=\"f\"><expr>@INPUT{a}=5+7</expr></formula>"),
                      QStringLiteral("<text>Complete: </text><control br=\"0\">f</control>")));
        for (const char *name : {"journal-entries.qvk", "break-even-graph.qvk", "plot-break-even.qvk"})
            QFile::copy(Example(name), Root.filePath(QLatin1String(name)));
    }
public:
    TQVKProblemPanel &Panel() const { return *Form->Panel(); }
    void Press(QWidget *Widget)
    {
        ASSERT_TRUE(Widget && Widget->isVisible());
        Widget->setFocus();
        Key(Qt::Key_Return);
        Settle();
    }
    // The page's fields (a formula's boxes are not fields) in their order.
    QList<TQVKEqEditorField *> Fields() const
    {
        QList<TQVKEqEditorField *> fields;
        for (const auto &info : Panel().Problem()->ObjectManager->ControlInfos)
            if (auto *field = dynamic_cast<TQVKEqEditorField *>(info->Control.data()))
                fields << field;
        return fields;
    }
    // The placed control of the answer named Name.
    QWidget *ControlOf(const QString &Name) const
    {
        for (const auto &info : Panel().Problem()->ObjectManager->ControlInfos)
            if (info->Object && info->Object->Name() == Name)
                return qobject_cast<QWidget *>(info->Control.data());
        return nullptr;
    }
    // The names of the answers the page asks for.
    QStringList AnswerNames() const
    {
        QStringList names;
        for (const auto &info : Panel().Problem()->ObjectManager->ControlInfos)
            if (info->Object && info->Object->IsAnswerControl(info.get()))
                names << info->Object->Name();
        return names;
    }
    // What the review shows of the item on screen; Answers are the answers
    // the page asked for in the play.
    struct TMarks
    {
        std::string Status;
        bool WrongShown = false;
        int Finished = 0;
        std::vector<std::string> Verdicts; // each field's, as a screen reader hears it
    };
    TMarks Marks(const QStringList &Answers) const
    {
        TMarks m;
        TQVKProblem *problem = Panel().Problem();
        m.Status = Panel().StatusText().toStdString();
        m.WrongShown = problem->WrongAnswersShown;
        for (const auto &info : problem->ObjectManager->ControlInfos)
            if (info->Object && Answers.contains(info->Object->Name()))
                m.Finished += info->Object->IsFinished();
        for (TQVKEqEditorField *field : Fields()) {
            QAccessibleInterface *face = QAccessible::queryAccessibleInterface(field);
            m.Verdicts.push_back(face ? face->text(QAccessible::Description).toStdString() : "<no interface>");
        }
        return m;
    }

    static bool Listening, ListeningBefore;
};

bool HeldItemReview::Listening = false;
bool HeldItemReview::ListeningBefore = false;

TEST_F(HeldItemReview, ReviewTestMarksTheAnswersJustHandedIn)
{
    struct TRow
    {
        const char *Kind;
        const char *File;
        std::function<void(HeldItemReview &)> Answer; // by keys, on the item's page
        const char *Posted; // the item's score as handed in
        std::string Status;
        std::vector<std::string> Verdicts;
    };
    const TRow table[] = {
        {"field", "field.qvk",
         [](HeldItemReview &T) {
             const auto fields = T.Fields();
             ASSERT_EQ(fields.size(), 2);
             fields[0]->setFocus();
             TypeText(QStringLiteral("1"));
             fields[1]->setFocus();
             TypeText(QStringLiteral("6"));
         },
         "0.5", RollOver, {"Wrong", "Correct"}},
        {"choice", "choice.qvk",
         [](HeldItemReview &T) {
             QWidget *choice = T.ControlOf(QStringLiteral("one"));
             ASSERT_TRUE(choice);
             // Cash, not a liability; the choices stand in a drawn order.
             TQVKMCButton *cash = nullptr;
             for (TQVKMCButton *button : choice->findChildren<TQVKMCButton *>())
                 if (button->accessibleName().endsWith(QLatin1String("Cash")))
                     cash = button;
             ASSERT_TRUE(cash);
             cash->setFocus();
             Key(Qt::Key_Space);
             ASSERT_TRUE(cash->isChecked());
         },
         "0", RollOver, {}},
        // Left blank: an answer not given is marked as a wrong one.
        {"fill-in", "fillin.qvk", nullptr, "-1", RollOver, {}},
        {"journal", "journal-entries.qvk",
         [](HeldItemReview &T) {
             auto *grid = dynamic_cast<TQVKAccountingGrid *>(T.ControlOf(QStringLiteral("journal")));
             ASSERT_TRUE(grid);
             grid->setFocus(Qt::TabFocusReason);
             Settle();
             // The first amount cell gets an amount it does not want.
             for (int i = 0; i < 12; ++i) {
                 TQVKAccountingCell *cell = grid->GetCellAt(grid->Col(), grid->Row());
                 if (cell && cell->CellType == actInputField)
                     break;
                 Key(Qt::Key_Tab);
             }
             TQVKAccountingCell *cell = grid->GetCellAt(grid->Col(), grid->Row());
             ASSERT_TRUE(cell && cell->CellType == actInputField);
             QString right;
             cell->GetCorrectText(right);
             Type(right == QLatin1String("400") ? QStringLiteral("500") : QStringLiteral("400"));
             Key(Qt::Key_Tab);
         },
         "0", RollOverCells, {}},
        // Drawn and moved by mouse: left as the page showed them (the
        // cursors stand where they start, an answer).
        {"graph", "break-even-graph.qvk", nullptr, "-1", RollOver, {}},
        {"cursors", "plot-break-even.qvk", nullptr, "0", RollOver, {}},
        {"formula", "formula.qvk",
         [](HeldItemReview &T) {
             auto *formula = dynamic_cast<TKVEqEditor *>(T.ControlOf(QStringLiteral("f")));
             ASSERT_TRUE(formula && formula->EqDocument()->GetControlCount() == 1);
             auto *box = qobject_cast<QWidget *>(formula->EqDocument()->GetControl(0));
             ASSERT_TRUE(box);
             box->setFocus(Qt::TabFocusReason);
             Type(QStringLiteral("5"));
         },
         "0", RollOver, {"Wrong"}},
    };
    for (const TRow &row : table) {
        SCOPED_TRACE(row.Kind);
        TScriptedPresenter presenter;
        presenter.AnswerPopupsAsRead();
        presenter.Answer(TQVKProblemPanelBase::SubmitKind, QMessageBox::Yes);
        presenter.Answer(TQVKProblemPanelBase::LeaveTestKind, QMessageBox::No);
        Open(QStringLiteral(R"(<testresults partialcredit="yes"><ex id="1" points="2" file="%1"/></testresults>)")
                 .arg(QLatin1String(row.File))
                 .toUtf8());
        Panel().AllowReview = true;
        ShowAsThePlayerOpens(*Form);
        if (row.Answer) {
            ASSERT_NO_FATAL_FAILURE(row.Answer(*this));
        }
        const QStringList answers = AnswerNames();
        ASSERT_FALSE(answers.isEmpty());
        const std::size_t before = Posts().size();
        Press(Panel().Button(B::btnSubmitTest));
        ASSERT_TRUE(Panel().ReviewMode);
        ASSERT_GT(Posts().size(), before);
        const std::string saved = Posts()[before].Param("data");
        EXPECT_EQ(Posts()[before].Param("correct"), row.Posted);

        // Review Test, at once: the item played here is shown again, marked.
        Press(Panel().Button(B::btnReviewTest));
        ASSERT_EQ(Panel().ItemIndex, 0);
        ASSERT_TRUE(Panel().Problem());
        const TMarks held = Marks(answers);
        EXPECT_EQ(held.Status, row.Status);
        EXPECT_TRUE(held.WrongShown);
        EXPECT_EQ(held.Finished, answers.size());
        EXPECT_EQ(held.Verdicts, row.Verdicts);

        // The same answers loaded for the review later read the same.
        Write(QStringLiteral("saved.xml"), QByteArray::fromStdString(saved));
        Open(QStringLiteral(R"(<testresults handedin="12/14/2026 9:00 AM" partialcredit="yes">)"
                            R"(<ex id="1" points="2" lastcorrect="0" file="%1" answers="saved.xml"/></testresults>)")
                 .arg(QLatin1String(row.File))
                 .toUtf8());
        ShowAsThePlayerOpens(*Form);
        ASSERT_TRUE(Panel().ReviewMode);
        Press(Panel().Navigation()->Button(0));
        ASSERT_TRUE(Panel().Problem());
        const TMarks loaded = Marks(answers);
        EXPECT_EQ(loaded.Status, held.Status);
        EXPECT_EQ(loaded.WrongShown, held.WrongShown);
        EXPECT_EQ(loaded.Finished, held.Finished);
        EXPECT_EQ(loaded.Verdicts, held.Verdicts);
    }
}

// Marked once: going to another item and back keeps the marks and does not
// mark the page again.
TEST_F(HeldItemReview, AMarkedItemKeepsItsMarksWhenVisitedAgain)
{
    TScriptedPresenter presenter;
    presenter.AnswerPopupsAsRead();
    presenter.Answer(TQVKProblemPanelBase::SubmitKind, QMessageBox::Yes);
    Open(R"(<testresults partialcredit="yes"><ex id="1" points="2" file="field.qvk"/>)"
         R"(<ex id="2" points="2" file="field.qvk"/></testresults>)");
    Panel().AllowReview = true;
    ShowAsThePlayerOpens(*Form);
    auto fields = Fields();
    ASSERT_EQ(fields.size(), 2);
    fields[0]->setFocus();
    TypeText(QStringLiteral("42"));
    fields[1]->setFocus();
    TypeText(QStringLiteral("7"));
    Press(Panel().Navigation()->Button(1));
    ASSERT_EQ(Panel().ItemIndex, 1);
    fields = Fields();
    ASSERT_EQ(fields.size(), 2);
    fields[0]->setFocus();
    TypeText(QStringLiteral("42"));
    fields[1]->setFocus();
    TypeText(QStringLiteral("6"));
    Press(Panel().Button(B::btnSubmitTest));
    ASSERT_TRUE(Panel().ReviewMode);

    const struct
    {
        int Item;
        std::string Status;
        std::vector<std::string> Verdicts;
    } visits[] = {
        {0, RollOver, {"Correct", "Wrong"}},
        {1, Complete, {"Correct", "Correct"}},
        {0, RollOver, {"Correct", "Wrong"}},
    };
    const QStringList answers = {QStringLiteral("x"), QStringLiteral("y")};
    Press(Panel().Button(B::btnReviewTest));
    for (const auto &visit : visits) {
        SCOPED_TRACE(visit.Item);
        if (Panel().ItemIndex != visit.Item)
            Press(Panel().Navigation()->Button(visit.Item));
        ASSERT_EQ(Panel().ItemIndex, visit.Item);
        const TMarks m = Marks(answers);
        EXPECT_EQ(m.Status, visit.Status);
        EXPECT_EQ(m.Verdicts, visit.Verdicts);
        EXPECT_EQ(m.Finished, 2);
    }
}

} // namespace
