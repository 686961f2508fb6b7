// A student who leaves an unfinished item is asked "Do you want to complete
// this exercise now?": Yes stays, No leaves (and posts the item, or hands the
// homework in). Escape and the box's close are how a person backs out, and
// backing out must leave everything as it was: the student stays on the
// item, nothing is posted or handed in, and the keys are back in the page.
// Played through the host program's own container against the course
// server on loopback, the box answered by the key or the close on the real
// message box.
#include "ControlHost.h"
#include "ServedCourse.h"
#include "control/LedgerlyImpl.h"
#include "problem/QVKObjectManager.h"
#include "problem/QVKProblem.h"
#include "shell/QVKProblemPanel.h"
#include "support/KeyPresenter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTextStream>

#include <functional>

namespace {

using B = TQVKProblemPanel::TButton;

// Two fields, x (6) and y (8), asked in one step: one answered leaves the
// item unfinished in a test as in homework.
const char *const TwoFields = "<?xml version=\"1.0\"?>\n<qvk version=\"1.0\"><objects>"
                              "<field name=\"x\" rule=\"numeric\"><solution><expr>6</expr></solution></field>"
                              "<field name=\"y\" rule=\"numeric\"><solution><expr>8</expr></solution></field>"
                              "</objects><windows><window name=\"w\"><step name=\"ask\"><rvxml><document>"
                              "<text>2 x 3 = </text><control br=\"0\">x</control>"
                              "<text> and 2 x 4 = </text><control br=\"0\">y</control>"
                              "</document></rvxml></step></window></windows>"
                              "<layout type=\"full\"><frame window=\"w\"/></layout>"
                              "<controller><display step=\"ask\"/></controller></qvk>";

QWidget *AnswerWidget(TQVKProblem *Problem, const QString &Name)
{
    for (const auto &info : Problem->ObjectManager->ControlInfos)
        if (info->Object && info->Object->Name() == Name)
            return qobject_cast<QWidget *>(info->Control.data());
    return nullptr;
}

} // namespace

class LeaveWarning : public ServedCourseFixture
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Root.isValid());
        Write(QStringLiteral("f.qvk"), TwoFields);
        Write(QStringLiteral("homework.xml"), R"(<HomeworkResults>
  <ex id="1" points="2" file="f.qvk"/>
  <ex id="2" points="2" file="f.qvk"/>
</HomeworkResults>)");
        Write(QStringLiteral("test.xml"), R"(<testresults>
  <ex id="1" points="2" file="f.qvk"/>
  <ex id="2" points="2" file="f.qvk"/>
</testresults>)");
    }
    QList<QPair<QString, QString>> Page(const QString &List)
    {
        return PageOn(List) << qMakePair(QStringLiteral("SubmitURL"), Server->Url(QStringLiteral("/submit")));
    }
};

// Homework and a test, the first item's x answered and y not, left every
// way a student leaves it; the warning answered by Escape, or closed by its
// title bar. The student is on the item as before, with what was typed and
// the keys in it; the server got nothing; the host was told of no hand-in.
// Submit Test's own confirmation ("Are you sure you want to submit your
// test?") backs out the other way, by No: Escape there keeps the test open.
TEST_F(LeaveWarning, EscapeOrTheCloseStaysOnTheItemAndPostsNothing)
{
    using TLeave = std::function<void(TLedgerlyX &, TQVKProblemPanel &)>;
    // Pressed with the keys, so that the keys have somewhere to come back
    // from.
    const auto press = [](B Which) {
        return [Which](TLedgerlyX &, TQVKProblemPanel &Panel) {
            QAbstractButton *button = Panel.Button(Which);
            ASSERT_TRUE(button && button->isVisible());
            button->setFocus();
            Key(Qt::Key_Space);
        };
    };
    const struct
    {
        const char *Name;
        const char *List;
        TLeave Leave;
        // Answered: y too, so that no warning comes before Submit Test's
        // confirmation.
        bool BothAnswered = false;
        // Closed by its title bar as well (each box once: what the close
        // answers is the box's own, whoever asks).
        bool AlsoByClose = false;
    } rows[] = {
        {"Submit Work", "homework.xml", press(B::btnSubmitWork), false, true},
        {"item button", "homework.xml",
         [](TLedgerlyX &Form, TQVKProblemPanel &) {
             QAbstractButton *button = nullptr;
             for (QAbstractButton *b : Form.findChildren<QAbstractButton *>())
                 if (b->isVisible() && b->accessibleName() == QLatin1String("2"))
                     button = b;
             ASSERT_TRUE(button) << "no button of the second item";
             button->setFocus();
             Key(Qt::Key_Return);
         }},
        // The button shows on a finished item only; its request reaches the
        // host's next-item move whatever the item holds.
        {"Next Exercise", "homework.xml", [](TLedgerlyX &, TQVKProblemPanel &Panel) { Panel.DoNextExercise(); }},
        {"Next Question", "test.xml", press(B::btnNextQuestion), false, true},
        {"Submit Test", "test.xml", press(B::btnSubmitTest)},
        {"Submit Test, every answer given", "test.xml", press(B::btnSubmitTest), true, true},
    };
    for (const auto &row : rows) {
        for (const bool byClose : {false, true}) {
            if (byClose && !row.AlsoByClose)
                continue;
            SCOPED_TRACE(std::string(row.Name) + (byClose ? ", the close" : ", Escape"));
            // A server of its own, which holds nothing an earlier run posted.
            Server = std::make_unique<TCourseServer>(Root.path());
            TKeyPresenter presenter;
            QString printed, failures;
            QTextStream out(&printed), err(&failures);
            TControlHost host(out, err);
            ASSERT_TRUE(host.Create());
            auto *form = dynamic_cast<TLedgerlyX *>(host.Window());
            ASSERT_TRUE(form);
            ASSERT_EQ(host.Load(Page(QLatin1String(row.List))), S_OK) << failures.toStdString();
            ShowAsThePlayerOpens(*form);
            TQVKProblemPanel *panel = form->Panel();
            TQVKProblem *problem = panel->Problem();
            ASSERT_TRUE(problem);
            const bool test = panel->TestMode;
            QWidget *x = AnswerWidget(problem, QStringLiteral("x"));
            ASSERT_TRUE(x);
            x->setFocus();
            Type(QStringLiteral("6"));
            if (row.BothAnswered) {
                Key(Qt::Key_Tab);
                Type(QStringLiteral("8"));
                x->setFocus();
            }

            QString kind = test ? TQVKProblemPanelBase::LeaveTestKind : TQVKProblemPanelBase::LeaveKind;
            if (row.BothAnswered)
                kind = TQVKProblemPanelBase::SubmitKind;
            if (byClose)
                presenter.ExpectClose(kind);
            else
                presenter.ExpectKey(kind, Qt::Key_Escape);
            row.Leave(*form, *panel);
            Settle();

            EXPECT_FALSE(presenter.Pending()) << "no question was asked";
            EXPECT_FALSE(panel->ReviewMode) << "handed in";
            EXPECT_FALSE(printed.contains(QLatin1String("OnSubmitHomework"))) << printed.toStdString();
            EXPECT_FALSE(printed.contains(QLatin1String("OnSubmitTest"))) << printed.toStdString();
            EXPECT_EQ(panel->ItemIndex, 0);
            EXPECT_EQ(panel->Problem(), problem);
            // Submit Test records the item as it is before it asks (it is
            // the test's to keep); nothing more.
            EXPECT_EQ(Server->Requests("/submit").size(), row.BothAnswered ? 1u : 0u);
            QWidget *focus = QApplication::focusWidget();
            EXPECT_TRUE(focus && (focus == x || x->isAncestorOf(focus)))
                << "the keys are on "
                << (focus ? focus->metaObject()->className() + std::string(" ") + focus->accessibleName().toStdString()
                          : std::string("nothing"));
            EXPECT_TRUE(failures.isEmpty()) << failures.toStdString();
            host.Release();
            Settle();
        }
    }
}
