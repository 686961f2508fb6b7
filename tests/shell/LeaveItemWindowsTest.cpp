// The student leaves an item while windows opened from it are open: they
// close before the item is recorded, so that the item's posts are those of
// an item left with no window open, and none of them stays over the next
// item. The calculator and the Tool Palette serve every item: they stay.
#include "CourseSession.h"

#include "page/QVKPopupStepWindows.h"
#include "problem/QVKObjectManager.h"
#include "problem/QVKProblem.h"
#include "shell/FrmCalculator.h"
#include "shell/FrmToolPalette.h"
#include "graphs/QVKXYGraph.h"
#include "shell/QVKProblemPanel.h"
#include "support/KeyScript.h"
#include "support/PagePieces.h"
#include "support/ScriptedPresenter.h"
#include "support/VisibleWindows.h"

#include "utils/KVMath.h"

#include <QApplication>
#include <QRegularExpression>

#include <functional>

namespace {

class LeaveItemWindows : public CourseSession
{
protected:
    TQVKProblemPanel &Panel() const { return *Form->Panel(); }
    TQVKProblem &P() const { return *Panel().Problem(); }

    // A list of two items of File from the examples, as homework or as a
    // test, its random values drawn as in every other run.
    void OpenItems(const char *File, bool Test)
    {
        RandomSeed(20261215);
        const QString name = QLatin1String(File);
        QFile::remove(Root.filePath(name));
        ASSERT_TRUE(QFile::copy(QStringLiteral(LEDGERLY_TEST_DATA "/../examples/") + name, Root.filePath(name)));
        const QString items = QStringLiteral(R"(<ex id="1" points="10" file="%1"/><ex id="2" points="2" file="%1"/>)")
                                  .arg(name);
        Open((Test ? QStringLiteral("<testresults>%1</testresults>") : QStringLiteral("<HomeworkResults>%1</HomeworkResults>"))
                 .arg(items)
                 .toUtf8());
        ShowAsThePlayerOpens(*Form);
    }

    void ClickPlotOf(const char *GraphName)
    {
        auto *graph = dynamic_cast<TQVKXYGraph *>(P().ObjectManager->FindObject(QLatin1String(GraphName)));
        ASSERT_TRUE(graph && graph->GetControl());
        graph->ControlPlotClick(graph->GetControl(), 0, 0);
        Settle();
    }

    QStringList VisibleWindows() const { return VisibleWindowsBesides(Form.get()); }

    // The student moves to the second item: Next in a test, the item's
    // button in homework.
    void LeaveForTheSecondItem(bool Test)
    {
        if (Test)
            Panel().NextQuestion();
        else
            Form->SelectItem(1);
        Settle();
    }

    // A post as the server reads it, but for the moment it was made at.
    static std::string Content(const TCourseServer::TRequest &Post)
    {
        static const QRegularExpression madeAt(QStringLiteral(R"( time="[^"]*")"));
        std::string out;
        for (const auto &[name, value] : Post.Params)
            out += name + "=" + (name == "data" ? QString::fromStdString(value).remove(madeAt).toStdString() : value) + "\n";
        return out;
    }

    TScriptedPresenter Presenter;
};

} // namespace

TEST_F(LeaveItemWindows, TheItemsWindowsCloseBeforeItIsRecordedAndThePlayersToolsStay)
{
    struct TCase
    {
        const char *Name;
        const char *File;
        bool Test;
        // Opens the window as a student does.
        std::function<void()> OpenWindow;
        // The window stays after the move (the player's own tools).
        bool Stays;
    };
    const auto wrongAnswer = [this] {
        if (QWidget *field = AnswerControl(P(), QStringLiteral("current")))
            field->setFocus(Qt::TabFocusReason);
        Type(QStringLiteral("0.01"));
        Key(Qt::Key_Return);
        ASSERT_TRUE(P().PopupMessage) << "no popup";
        // The program shows it; the scripted presenter only notes it.
        if (auto *w = qobject_cast<QWidget *>(P().PopupMessage.data()))
            w->show();
    };
    const auto popupStep = [this] {
        auto *popup = Form->findChild<TQVKPopupStepPanel *>();
        ASSERT_TRUE(popup);
        popup->ShowPopup();
        ShowPopupStepWindows();
    };
    const TCase cases[] = {
        {"popup of a wrong answer", "current-ratio-toolbuttons.qvk", false, wrongAnswer, false},
        {"popup step", "bank-reconciliation.qvk", false, popupStep, false},
        {"popup step, test", "bank-reconciliation.qvk", true, popupStep, false},
        {"Graph Interactions", "cvp-explorer.qvk", false, [this] { ClickPlotOf("profitgraph"); }, false},
        {"Graph Interactions, test", "cvp-explorer.qvk", true, [this] { ClickPlotOf("profitgraph"); }, false},
        {"Data Grapher, test", "expense-analysis.qvk", true, [this] { ClickPlotOf("trend"); }, false},
        {"calculator", "break-even-graph.qvk", false,
         [this] { Panel().DoLearningAide(QStringLiteral("calculator")); }, true},
        {"Tool Palette, test", "current-ratio-toolbuttons.qvk", true,
         [this] { Panel().DoLearningAide(QStringLiteral("toolpalette")); }, true},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        Presenter.AnswerPopupsAsRead();

        // The same work on the item, left once the student has closed the
        // window, then with the window open.
        std::vector<std::string> posted[2];
        QStringList open;
        for (const bool withWindow : {false, true}) {
            ASSERT_NO_FATAL_FAILURE(OpenItems(c.File, c.Test));
            ASSERT_EQ(VisibleWindows(), QStringList());
            ASSERT_NO_FATAL_FAILURE(c.OpenWindow());
            Settle();
            open = VisibleWindows();
            ASSERT_FALSE(open.isEmpty()) << "the window did not open";
            if (!withWindow) {
                for (QWidget *w : QApplication::topLevelWidgets())
                    if (w->isVisible() && w != Form.get())
                        w->close();
                Settle();
                ASSERT_EQ(VisibleWindows(), QStringList());
            }
            const std::size_t before = Posts().size();
            LeaveForTheSecondItem(c.Test);
            ASSERT_EQ(Panel().ItemIndex, 1) << "the move did not happen";
            for (std::size_t i = before; i < Posts().size(); ++i)
                posted[withWindow].push_back(Content(Posts()[i]));
            if (withWindow) {
                EXPECT_EQ(VisibleWindows(), c.Stays ? open : QStringList())
                    << "open before the move: " << open.join(QStringLiteral(", ")).toStdString();
            }
            Form.reset();
            Settle();
        }
        EXPECT_EQ(posted[1], posted[0]) << "the item's posts differ from those of the item left with no window open";
    }
}
