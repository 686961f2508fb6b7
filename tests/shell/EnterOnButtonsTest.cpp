// Enter on a button the keyboard has reached presses that button, on every
// page a student plays: a single problem, a drawing problem, a homework
// item, a test item and the test's summary; so it does a popup step's link
// or icon in the text, and a command of the popup step window.
// Each page has its answers typed first, so that an Enter which travelled on
// to the page would check them and spend a try. The key is held, as a
// person's key sometimes is: its repeats press nothing more.
#include "CourseSession.h"

#include "answers/controls/QVKInputFieldControls.h"
#include "page/QVKPopupStepWindows.h"
#include "problem/QVKElement.h"
#include "problem/QVKObjectManager.h"
#include "problem/QVKProblem.h"
#include "shell/FrmCalculator.h"
#include "shell/QVKProblemPanel.h"
#include "support/KeyScript.h"
#include "support/ScriptedPresenter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QUrl>

#include <functional>
#include <map>
#include <set>

namespace {

// A button's line in the table: its name (a link's, its words), and for a
// button of a graph's tool palette (which has a Help of its own) the
// palette's.
QString KeyOf(const QWidget *Button)
{
    for (const QWidget *w = Button->parentWidget(); w; w = w->parentWidget())
        if (w->objectName() == QLatin1String("frmGraphPalette"))
            return QStringLiteral("palette ") + Button->accessibleName();
    if (auto *label = qobject_cast<const TQVKCommandLabel *>(Button); label && Button->accessibleName().isEmpty())
        return label->text();
    return Button->accessibleName();
}

// What Enter presses: a push button, or a link or command that acts.
bool IsPressable(QWidget *W)
{
    if (auto *b = qobject_cast<QAbstractButton *>(W))
        return !b->isCheckable();
    auto *label = qobject_cast<TQVKCommandLabel *>(W);
    return label && label->OnPress;
}

// Counts the presses of Face, of a button by its click, of a link or
// command by each time it is asked to act.
void CountPresses(QWidget *Face, int &Presses)
{
    if (auto *b = qobject_cast<QAbstractButton *>(Face))
        QObject::connect(b, &QAbstractButton::clicked, [&Presses] { ++Presses; });
    else if (auto *label = qobject_cast<TQVKCommandLabel *>(Face))
        label->OnPress = [&Presses, press = label->OnPress] {
            ++Presses;
            return press();
        };
}

// Enter held on the widget with the keyboard, as the window system gives
// it: the press, repeats (a release and a press with one time stamp),
// marked as repeats, then two that a busy program gets unmarked, and the
// release. Each goes to whatever has the keys then.
void HoldEnter()
{
    const auto send = [](QEvent::Type Type, quint64 Time, bool Repeat) {
        QWidget *target = QApplication::focusWidget();
        ASSERT_TRUE(target);
        QKeyEvent event(Type, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), Repeat);
        event.setTimestamp(Time);
        QApplication::sendEvent(target, &event);
        Settle();
    };
    send(QEvent::KeyPress, 1000, false);
    for (const quint64 time : {1660, 1700, 1740}) {
        send(QEvent::KeyRelease, time, true);
        send(QEvent::KeyPress, time, true);
    }
    for (const quint64 time : {1780, 1820}) {
        send(QEvent::KeyRelease, time, false);
        send(QEvent::KeyPress, time, false);
    }
    send(QEvent::KeyRelease, 1860, false);
}

class EnterOnButtons : public CourseSession
{
protected:
    TQVKProblemPanel &Panel() const { return *Form->Panel(); }
    // A number typed into every field of the page.
    void AnswerAll()
    {
        if (!Panel().Problem())
            return;
        for (const auto &info : Panel().Problem()->ObjectManager->ControlInfos)
            if (auto *field = dynamic_cast<TQVKEqEditorField *>(info->Control.data())) {
                field->setFocus();
                TypeText(QStringLiteral("123"));
            }
    }
    // The push buttons, links and commands a whole round of Tab reaches,
    // in their order.
    std::vector<QWidget *> ButtonsTabReaches()
    {
        std::vector<QWidget *> found;
        QWidget *first = QApplication::focusWidget();
        if (IsPressable(first))
            found.push_back(first);
        for (int i = 0; i < 80; ++i) {
            Key(Qt::Key_Tab);
            QWidget *w = QApplication::focusWidget();
            if (!w || w == first)
                break;
            if (IsPressable(w) && std::find(found.begin(), found.end(), w) == found.end())
                found.push_back(w);
        }
        return found;
    }
};

// Every push button Tab reaches on each page, Enter held on it: its own
// action ran once (its dialog, window or effect), no dialog it does not
// open was shown, and no try was spent but by Check Answer's one check.
// A button Tab reaches that the table does not list fails the test.
TEST_F(EnterOnButtons, EveryButtonTabReachesIsPressedOnce)
{
    const auto single = [this](const char *Example) {
        const QString file = Root.filePath(QStringLiteral("single.qvk"));
        QFile::remove(file);
        ASSERT_TRUE(QFile::copy(QStringLiteral(LEDGERLY_TEST_DATA "/../examples/") + QLatin1String(Example), file));
        Form = std::make_unique<TPlayerActiveForm>();
        Form->resize(900, 640);
        Form->show();
        Form->LoadProblem(QUrl::fromLocalFile(file).toString());
    };
    const std::map<std::string, std::function<void()>> pages = {
        {"problem", [&] { single("depreciation.qvk"); }},
        {"homework", [this] { Open(HomeworkList); }},
        {"test", [this] { Open(TestList); }},
        {"test summary", [this] {
             Open(TestList);
             Panel().SubmitTest(false);
         }},
        {"drawing problem", [&] { single("break-even-graph.qvk"); }},
        {"problem with a detour", [&] { single("bank-reconciliation.qvk"); }},
        {"popup step window", [&] { single("bank-reconciliation.qvk"); }},
    };
    // The popup step window over its page, opened by its icon once the
    // page's answers are typed: the window has the keys.
    QPointer<TfrmPopupStep> popupStep;
    const auto openPopupStep = [this, &popupStep] {
        auto *icon = Form->findChild<TQVKPopupStepButton *>();
        ASSERT_TRUE(icon);
        icon->click();
        popupStep = Form->findChild<TfrmPopupStep *>();
        ASSERT_TRUE(popupStep);
        popupStep->show();
        QApplication::setActiveWindow(popupStep);
        Settle();
    };

    // What the test sees of the page's actions.
    QStringList aides;
    int submittedWork = 0;
    int graphHelp = 0;
    const auto item = [this](int Index) { return [this, Index] { EXPECT_EQ(Panel().ItemIndex, Index); }; };
    const auto aide = [&aides](const char *Keyword) {
        return [&aides, Keyword] { EXPECT_EQ(aides, QStringList{QLatin1String(Keyword)}); };
    };
    struct TRow
    {
        QString Dialog; // the one dialog or popup the button opens, if any
        int Result = 0; // a modal dialog's answer; -1: a popup that waits for no one
        int Tries = 0;  // tries its press spends
        std::function<void()> Effect;
    };
    const auto none = [] {};
    const int yes = QMessageBox::Yes, no = QMessageBox::No;
    using TRows = std::map<QString, TRow>;
    // The side column of a problem or homework page, and the "?".
    const TRows column = {
        {QStringLiteral("Help"), {{}, 0, 0, aide("help")}},
        {QStringLiteral("Calculator"),
         {{}, 0, 0, [this] { EXPECT_TRUE(Panel().Calculator() && Panel().Calculator()->isVisible()); }}},
        {QStringLiteral("Ask My Instructor"), {{}, 0, 0, aide("mail")}},
        {QStringLiteral("Print"), {{}, 0, 0, aide("print")}},
    };
    const auto withColumn = [&column](TRows Rows) {
        Rows.insert(column.begin(), column.end());
        return Rows;
    };
    const TRow check{QStringLiteral("Popup message"), -1, 1, none};
    const std::map<std::string, TRows> table = {
        {"problem", withColumn({{QStringLiteral("Check Answer"), check}})},
        {"homework",
         withColumn({{QStringLiteral("Check Answer"), check},
                     {QStringLiteral("Submit Work"), {{}, 0, 0, [&submittedWork] { EXPECT_EQ(submittedWork, 1); }}},
                     // Leaving unfinished work is confirmed: Yes stays to finish it.
                     {QStringLiteral("1"), {TQVKProblemPanelBase::LeaveKind, yes, 0, item(0)}},
                     {QStringLiteral("2"), {TQVKProblemPanelBase::LeaveKind, no, 0, item(1)}}})},
        {"test",
         {{QStringLiteral("Next Question"), {{}, 0, 0, item(1)}},
          {QStringLiteral("Help"), {{}, 0, 0, aide("help")}},
          {QStringLiteral("Print Question"), {{}, 0, 0, none}},
          {QStringLiteral("Submit Test"),
           {TQVKProblemPanelBase::SubmitKind, no, 0, [this] { EXPECT_FALSE(Panel().ReviewMode); }}},
          {QStringLiteral("1"), {{}, 0, 0, item(0)}},
          {QStringLiteral("2"), {{}, 0, 0, item(1)}},
          {QStringLiteral("3"), {{}, 0, 0, item(2)}}}},
        {"test summary",
         {{QStringLiteral("Help"), {{}, 0, 0, aide("help")}},
          {QStringLiteral("Print Question"), {{}, 0, 0, none}},
          {QStringLiteral("Print Summary"), {{}, 0, 0, none}},
          {QStringLiteral("Close"), {{}, 0, 0, none}}}},
        {"drawing problem",
         withColumn({{QStringLiteral("Click to enlarge graph"), {QStringLiteral("Graph Window"), 0, 0, none}},
                     {QStringLiteral("palette Help"), {{}, 0, 0, [&graphHelp] { EXPECT_EQ(graphHelp, 1); }}}})},
        {"problem with a detour",
         withColumn({{QStringLiteral("Check Answer"), check},
                     {QStringLiteral("Reconciling items"), {{}, 0, 0, none}},
                     {QStringLiteral("outstanding checks"), {{}, 0, 0, [this] {
                          // Its rollover is open, as the first Enter left it.
                          int open = 0;
                          for (TQVKPopupStepPanel *p : Form->findChildren<TQVKPopupStepPanel *>())
                              open += p->RolloverWindow && p->RolloverWindow->isVisible();
                          EXPECT_EQ(open, 1);
                      }}},
                     {QStringLiteral("Detour"), {{}, 0, 0, [this] {
                          const TQVKElement *step = Panel().Problem()->CurrentStep;
                          EXPECT_TRUE(step && step->Name == QLatin1String("add_dit"));
                      }}}})},
        // Next Step shows the second and last step and the window stays;
        // Close Window closes it and the page's answers are not checked.
        {"popup step window",
         {{QStringLiteral("Next Step"), {{}, 0, 0, [&popupStep] {
               ASSERT_TRUE(popupStep);
               EXPECT_TRUE(popupStep->isVisible());
               EXPECT_TRUE(popupStep->PlainText().contains(QLatin1String("Outstanding checks")))
                   << popupStep->PlainText().toStdString();
           }}},
          {QStringLiteral("Close Window"), {{}, 0, 0, [&popupStep] { EXPECT_FALSE(popupStep && popupStep->isVisible()); }}}}},
    };

    for (const auto &[page, open] : pages) {
        SCOPED_TRACE(page);
        const auto &rows = table.at(page);
        // A fresh page, its answers typed, the keyboard where it opened.
        const auto fresh = [&] {
            open();
            Settle();
            aides.clear();
            submittedWork = 0;
            graphHelp = 0;
            Panel().OnGraphHelp = [&graphHelp] { ++graphHelp; };
            Panel().OnLearningAide = [&aides](const QString &Keyword) { aides << Keyword; };
            Panel().OnSubmitHomework = [&submittedWork] { ++submittedWork; };
            QWidget *start = QApplication::focusWidget();
            AnswerAll();
            if (start)
                start->setFocus(Qt::TabFocusReason);
            Settle();
            if (page == "popup step window")
                openPopupStep();
        };
        std::size_t count = 0;
        {
            TScriptedPresenter presenter;
            fresh();
            std::set<QString> reached;
            for (QWidget *b : ButtonsTabReaches())
                reached.insert(KeyOf(b));
            for (const QString &name : reached)
                EXPECT_TRUE(rows.count(name)) << "a button the table does not list: " << name.toStdString();
            for (const auto &row : rows)
                EXPECT_TRUE(reached.count(row.first)) << "Tab did not reach " << row.first.toStdString();
            count = ButtonsTabReaches().size();
            Form.reset();
            Settle();
        }
        for (std::size_t i = 0; i < count; ++i) {
            TScriptedPresenter presenter;
            fresh();
            const std::vector<QWidget *> buttons = ButtonsTabReaches();
            ASSERT_LT(i, buttons.size());
            QWidget *button = buttons[i];
            const QString name = KeyOf(button);
            SCOPED_TRACE(name.toStdString());
            if (!rows.count(name))
                continue;
            const TRow &row = rows.at(name);
            if (!row.Dialog.isEmpty() && row.Result >= 0)
                presenter.Expect(row.Dialog, row.Result);
            int clicks = 0;
            CountPresses(button, clicks);
            TQVKProblem *problem = Panel().Problem();
            const int tries = problem ? problem->Tries : 0;
            ASSERT_TRUE(TabTo(button));
            HoldEnter();
            EXPECT_EQ(clicks, 1);
            if (row.Result < 0) {
                EXPECT_EQ(presenter.Count(row.Dialog), 1);
            }
            if (problem && Panel().Problem() == problem) {
                EXPECT_EQ(problem->Tries - tries, row.Tries);
            }
            row.Effect();
            Form.reset();
            Settle();
        }
    }
}

} // namespace
