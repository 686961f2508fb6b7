// With the player on the second of two screens, every window it opens, and
// every message box, opens on that screen: the student who clicks
// Calculator sees it there, not on the other monitor.
//
// CTest runs this program on an offscreen platform of two screens side by
// side (a laptop's and a projector's); on one screen there is nothing to
// show.
#include "graphs/FrmDataGrapher.h"
#include "graphs/QVKSDGrapher.h"
#include "graphs/QVKSDGrapherControls.h"
#include "graphs/QVKXYGraph.h"
#include "platform/ui/ScreenFit.h"
#include "problem/QVKObjectManager.h"
#include "problem/QVKProblem.h"
#include "shell/FrmCalculator.h"
#include "shell/FrmPrintPreview.h"
#include "shell/LedgerlyStartup.h"
#include "shell/QVKProblemPanel.h"
#include "shell/ShellDialogs.h"
#include "support/KeyPresenter.h"
#include "support/KeyScript.h"
#include "support/accessibility/DevicePixels.h"
#include "support/PagePieces.h"

#include <QApplication>
#include <QMessageBox>
#include <QScreen>

#include <gtest/gtest.h>

namespace {

class WindowsOnTwoScreens : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        StartLedgerly();
        KeepWindowsOnScreen();
    }
    void SetUp() override
    {
        if (QGuiApplication::screens().size() < 2)
            GTEST_SKIP() << "one screen";
        Second = QGuiApplication::screens().at(1);
        Presenter.AnswerPopupsAsRead();
    }
    void TearDown() override
    {
        Panel.reset();
        Settle();
    }

    // File in a page window in the middle of the second screen.
    void OpenPage(const char *File)
    {
        Panel = std::make_unique<TQVKProblemPanel>();
        Panel->LoadFile(QStringLiteral(LEDGERLY_TEST_DATA "/../examples/") + QLatin1String(File), false, false);
        ASSERT_TRUE(Panel->Problem());
        QWidget *form = Panel->Form();
        form->resize(882, 522);
        QRect frame(QPoint(), form->size().grownBy(ExpectedFrameMargins(form)));
        frame.moveCenter(Second->availableGeometry().center());
        form->move(frame.topLeft());
        form->show();
        form->activateWindow();
        Settle();
        ASSERT_EQ(form->screen(), Second);
    }
    TQVKProblem &P() { return *Panel->Problem(); }

    // Window lies on the second screen, frame included.
    void ExpectOnSecondScreen(QObject *Object, const char *What)
    {
        auto *window = qobject_cast<QWidget *>(Object);
        ASSERT_TRUE(window) << What << " did not open";
        window->show();
        Settle();
        const QRect frame = window->frameGeometry();
        EXPECT_TRUE(Second->availableGeometry().contains(frame))
            << What << " opened at " << RectText(frame) << ", the second screen is "
            << RectText(Second->availableGeometry());
    }

    QScreen *Second = nullptr;
    TKeyPresenter Presenter;
    std::unique_ptr<TQVKProblemPanel> Panel;
};

} // namespace

TEST_F(WindowsOnTwoScreens, EveryWindowOpensOnTheScreenOfTheWindowItComesFrom)
{
    OpenPage("current-ratio-toolbuttons.qvk");
    // The calculator with no answer to stand by, centred on the screen.
    Panel->Form()->setFocus();
    Panel->DoLearningAide(QStringLiteral("calculator"));
    Settle();
    ExpectOnSecondScreen(Panel->Calculator(), "the calculator");
    Panel->Calculator()->close();

    // Display Log, from the page's menu.
    Panel->Form()->activateWindow();
    Settle();
    P().ShowLogWindow(QStringLiteral("Preview Log"));
    ExpectOnSecondScreen(P().LogWindow.data(), "Preview Log");

    Presenter.Expect(QStringLiteral("Print Preview"), [&](QObject *Dialog) {
        ExpectOnSecondScreen(Dialog, "the print preview");
        TScriptedPresenter::Close(Dialog, 0);
        return 0;
    });
    Panel->PrintProblem(QStringLiteral("preview"));

    Presenter.Expect(QStringLiteral("Question"), [&](QObject *Dialog) {
        ExpectOnSecondScreen(Dialog, "a message box");
        TScriptedPresenter::Close(Dialog, QMessageBox::No);
        return int(QMessageBox::No);
    });
    AskYesNoBox(Panel->Form(), QStringLiteral("Question"), QStringLiteral("Leave the test now?"));

    // The popup of a wrong answer.
    Panel->Form()->activateWindow();
    Settle();
    if (QWidget *field = AnswerControl(P(), QStringLiteral("current")))
        field->setFocus(Qt::TabFocusReason);
    Type(QStringLiteral("0.01"));
    Key(Qt::Key_Return);
    ExpectOnSecondScreen(P().PopupMessage.data(), "the popup of a wrong answer");

    OpenPage("break-even-graph.qvk");
    auto *drawing = dynamic_cast<TQVKSDGrapher *>(P().FindObject(QStringLiteral("draw")));
    ASSERT_TRUE(drawing);
    Presenter.Expect(QStringLiteral("Graph Window"), [&](QObject *Dialog) {
        ExpectOnSecondScreen(Dialog, "the Graph Window");
        TScriptedPresenter::Close(Dialog, 2);
        return 2;
    });
    drawing->OpenGraphWindow();

    OpenPage("expense-analysis.qvk");
    auto *graph = dynamic_cast<TQVKXYGraph *>(P().FindObject(QStringLiteral("trend")));
    ASSERT_TRUE(graph);
    QObject *control = nullptr;
    for (const auto &info : P().ObjectManager->ControlInfos)
        if (info->Object == graph)
            control = info->Control.data();
    P().ShowDataGrapher(graph, control);
    Settle();
    ExpectOnSecondScreen(P().GraphToolWindow.data(), "the Data Grapher");
}
