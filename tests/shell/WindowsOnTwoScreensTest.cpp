// With the player on the second of two screens, every window it opens, and
// every message box, opens on that screen: the student who clicks
// Calculator sees it there, not on the other monitor.
//
// CTest runs this program on an offscreen platform of two screens side by
// side (a laptop's and a projector's); on one screen there is nothing to
// show.
#include "graphkit/QVKXYGraphControl.h"
#include "graphs/FrmDataGrapher.h"
#include "graphs/QVKSDGrapher.h"
#include "graphs/QVKSDGrapherControls.h"
#include "graphs/QVKXYGraph.h"
#include "platform/ui/ScreenFit.h"
#include "problem/QVKObjectManager.h"
#include "problem/QVKPopupStep.h"
#include "page/QVKPopupMsg.h"
#include "page/QVKPopupStepWindows.h"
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
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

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

    // The page moved so that the window system has its client's top-left
    // at Device, a point in its pixels; its logical geometry counts on the
    // screen its middle is on. Returns the page's frame in those pixels.
    QRect PutPageClientAt(const QPoint &Device)
    {
        QWidget *form = Panel->Form();
        const QRect client(Device, DeviceClient(form->windowHandle()).size());
        QScreen *pageScreen = Second;
        for (QScreen *s : QGuiApplication::screens())
            if (DeviceGeometry(s).contains(client.center()))
                pageScreen = s;
        const QPoint origin = pageScreen->geometry().topLeft();
        const QPoint logical = origin + (QPointF(client.topLeft() - origin) / pageScreen->devicePixelRatio()).toPoint();
        form->move(logical - (form->geometry().topLeft() - form->pos()));
        Settle();
        return DeviceFrame(form->windowHandle());
    }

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
    AskYesNoBox(Panel->Form(), QStringLiteral("Question"), QStringLiteral("Leave the test now?"), TYesNo::No);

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

// A page that straddles the two screens: the Graph Window opens with its
// top-left at the top-left of the graph's area on the page, on whichever
// screen that is, and moves only left or up as far as it must to stay on
// that screen. A window whose middle fell on the other screen than the
// page's middle was once thrown back over the page's middle.
TEST_F(WindowsOnTwoScreens, GraphWindowOpensAtItsGraphOnAPageAcrossTheSeam)
{
    const QRect laptop = QGuiApplication::screens().at(0)->availableGeometry();
    const QRect projector = Second->availableGeometry();
    struct TCase
    {
        const char *What;
        // Where the graph's area is put on the desktop.
        QPoint GraphAt;
        // The page's middle on the other screen than the graph's area's.
        bool AcrossTheSeam;
        // The screen the window is to lie on.
        QRect Area;
    };
    const TCase cases[] = {
        {"on the first screen, the page's middle on the second", QPoint(laptop.right() - 450, 100), true, laptop},
        {"across the seam, its middle on the first screen, the page's on the second", QPoint(laptop.right() - 300, 100),
         true, laptop},
        {"near the second screen's right edge", QPoint(projector.right() - 200, 150), false, projector},
        {"near the first screen's foot", QPoint(laptop.left() + 60, laptop.bottom() - 150), false, laptop},
    };
    OpenPage("break-even-graph.qvk");
    auto *drawing = dynamic_cast<TQVKSDGrapher *>(P().FindObject(QStringLiteral("draw")));
    ASSERT_TRUE(drawing);
    QWidget *form = Panel->Form();
    form->resize(1100, 700);
    Settle();
    auto *graph = dynamic_cast<QWidget *>(drawing->GetGraphControl() ? drawing->GetGraphControl()->Host() : nullptr);
    ASSERT_TRUE(graph && graph->parentWidget());
    QWidget *area = graph->parentWidget();
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.What);
        // The page moved so that the graph's area stands at GraphAt.
        form->move(form->pos() + (c.GraphAt - area->mapToGlobal(QPoint(0, 0))));
        Settle();
        // At a fractional scale the page lands within a pixel of it.
        const QPoint at = area->mapToGlobal(QPoint(0, 0));
        ASSERT_LE((at - c.GraphAt).manhattanLength(), 2);
        if (c.AcrossTheSeam) {
            ASSERT_NE(QGuiApplication::screenAt(form->frameGeometry().center()), QGuiApplication::screenAt(at));
        }
        QRect frame;
        Presenter.Expect(QStringLiteral("Graph Window"), [&](QObject *Dialog) {
            auto *window = qobject_cast<QWidget *>(Dialog);
            window->show();
            Settle();
            frame = window->frameGeometry();
            TScriptedPresenter::Close(Dialog, 2);
            return 2;
        });
        drawing->OpenGraphWindow();
        // Moved left and up, as far as it must to lie on its screen, and no
        // further.
        const QPoint expected(std::min(at.x(), c.Area.right() + 1 - frame.width()),
                              std::min(at.y(), c.Area.bottom() + 1 - frame.height()));
        // At a fractional scale a frame moved onto a screen stops a pixel
        // inside its edge.
        const qreal ratio = Second->devicePixelRatio();
        const int slack = ratio != std::floor(ratio) ? 1 : 0;
        const std::string where = "opened at " + RectText(frame) + ", expected at " + std::to_string(expected.x())
                                  + "," + std::to_string(expected.y()) + "; the page's frame is "
                                  + RectText(form->frameGeometry());
        EXPECT_LE(std::abs(frame.left() - expected.x()), slack) << where;
        EXPECT_LE(std::abs(frame.top() - expected.y()), slack) << where;
    }
}

// The window system places windows in its own pixels. At a display scale Qt
// counts each screen's logical coordinates from that screen's own corner,
// so that the two screens' logical areas leave a gap between them: a page
// the student dragged across the seam counts, in logical pixels, on the
// screen its middle is on, left of that screen's logical area, while its
// graph on the other screen counts on that one. The page is put as the
// window system puts it, by device pixels (its client at x 900, 1100 and
// 1250, the seam at 1366), and the Graph Window opens at its graph: its
// top-left at the top-left of the graph's area, moved left and up only as
// far as it must to lie wholly on the screen that point is on.
TEST_F(WindowsOnTwoScreens, GraphWindowOpensAtItsGraphOnAPageTheWindowSystemPutAcrossTheSeam)
{
    OpenPage("break-even-graph.qvk");
    auto *drawing = dynamic_cast<TQVKSDGrapher *>(P().FindObject(QStringLiteral("draw")));
    ASSERT_TRUE(drawing);
    auto *graph = dynamic_cast<QWidget *>(drawing->GetGraphControl() ? drawing->GetGraphControl()->Host() : nullptr);
    ASSERT_TRUE(graph && graph->parentWidget());
    QWidget *area = graph->parentWidget();
    QWidget *form = Panel->Form();
    const qreal ratio = Second->devicePixelRatio();
    const int seam = DeviceGeometry(Second).left();
    // A fractional scale rounds each edge, and a frame moved onto a screen
    // stops a logical pixel inside its edge.
    const int slack = ratio != std::floor(ratio) ? 3 : 0;
    for (const int clientX : {900, 1100, 1250}) {
        SCOPED_TRACE("the page's client at x " + std::to_string(clientX));
        // Where the window system has the page: its logical geometry counts
        // on the screen its middle is on.
        const QRect client(QPoint(clientX, 150), DeviceClient(form->windowHandle()).size());
        QScreen *pageScreen = nullptr;
        for (QScreen *s : QGuiApplication::screens())
            if (DeviceGeometry(s).contains(client.center()))
                pageScreen = s;
        ASSERT_TRUE(pageScreen);
        const QPoint origin = pageScreen->geometry().topLeft();
        const QPoint logical = origin + (QPointF(client.topLeft() - origin) / ratio).toPoint();
        form->move(logical - (form->geometry().topLeft() - form->pos()));
        Settle();
        const QRect shown = DeviceClient(form->windowHandle());
        ASSERT_LE(std::abs(shown.left() - clientX), 1) << "the page is at " << RectText(shown);
        ASSERT_LT(shown.left(), seam);
        ASSERT_GT(shown.right(), seam);
        // The graph's area's top-left, and the screen it is on.
        const QPoint graphAt = shown.topLeft() + (QPointF(area->mapTo(form, QPoint(0, 0))) * ratio).toPoint();
        QRect screenArea;
        for (QScreen *s : QGuiApplication::screens())
            if (DeviceGeometry(s).contains(graphAt))
                screenArea = DeviceAvailableArea(s);
        ASSERT_FALSE(screenArea.isEmpty());
        QRect frame;
        Presenter.Expect(QStringLiteral("Graph Window"), [&](QObject *Dialog) {
            auto *window = qobject_cast<QWidget *>(Dialog);
            window->show();
            Settle();
            frame = DeviceFrame(window->windowHandle());
            TScriptedPresenter::Close(Dialog, 2);
            return 2;
        });
        drawing->OpenGraphWindow();
        const QPoint expected(std::min(graphAt.x(), screenArea.right() + 1 - frame.width()),
                              std::min(graphAt.y(), screenArea.bottom() + 1 - frame.height()));
        const std::string where = "opened at " + RectText(frame) + " device pixels, expected at "
                                  + std::to_string(expected.x()) + "," + std::to_string(expected.y())
                                  + " on the screen's area " + RectText(screenArea);
        EXPECT_TRUE(screenArea.contains(frame)) << where;
        EXPECT_LE(std::abs(frame.left() - expected.x()), slack) << where;
        EXPECT_LE(std::abs(frame.top() - expected.y()), slack) << where;
    }
}

// A window the student resizes by hand stays where the student has it, even
// partly off the screen: fitted onto the screen at each step of the drag,
// it fought the window manager, which put it back a title bar higher each
// time.
TEST_F(WindowsOnTwoScreens, WindowResizedByHandStaysWhereItIs)
{
    QWidget window;
    window.setWindowTitle(QStringLiteral("Graph Interactions"));
    window.resize(340, 150);
    window.move(Second->availableGeometry().topLeft() + QPoint(200, 100));
    window.show();
    Settle();
    // The student drags it half below the screen's foot.
    const QPoint at(Second->availableGeometry().left() + 300, Second->availableGeometry().bottom() - 80);
    window.move(at);
    Settle();
    ASSERT_EQ(window.pos(), at);
    ResizeByHand(window.windowHandle(), QSize(380, 160));
    Settle();
    EXPECT_EQ(window.size(), QSize(380, 160));
    EXPECT_EQ(window.pos(), at) << "moved to " << window.pos().x() << "," << window.pos().y();
}

// The print preview, a window without an owner, opens centred over a page
// the window system put across the seam (its client at x 900, 1100 and
// 1250), moved only as far as it must to lie wholly on the screen the
// page's middle is on. At 150 % it is taller than the first screen: made
// before it was shown, it was once fitted into that screen's corner, and
// then taken for a window its code had put where the page is seen.
TEST_F(WindowsOnTwoScreens, PrintPreviewOpensOverAPageTheWindowSystemPutAcrossTheSeam)
{
    OpenPage("bank-reconciliation.qvk");
    QWidget *form = Panel->Form();
    const qreal ratio = Second->devicePixelRatio();
    const int seam = DeviceGeometry(Second).left();
    const int slack = ratio != std::floor(ratio) ? 3 : 1;
    for (const int clientX : {900, 1100, 1250}) {
        SCOPED_TRACE("the page's client at x " + std::to_string(clientX));
        const QRect page = PutPageClientAt(QPoint(clientX, 150));
        ASSERT_LT(page.left(), seam);
        ASSERT_GT(page.right(), seam);
        QScreen *middleScreen = nullptr;
        for (QScreen *s : QGuiApplication::screens())
            if (DeviceGeometry(s).contains(page.center()))
                middleScreen = s;
        ASSERT_TRUE(middleScreen);
        const QRect screenArea = DeviceAvailableArea(middleScreen);
        form->activateWindow();
        Settle();
        QRect frame;
        Presenter.Expect(QStringLiteral("Print Preview"), [&](QObject *Dialog) {
            auto *preview = qobject_cast<QWidget *>(Dialog);
            preview->show();
            Settle();
            frame = DeviceFrame(preview->windowHandle());
            TScriptedPresenter::Close(Dialog, 0);
            return 0;
        });
        Panel->PrintProblem(QStringLiteral("preview"));
        ASSERT_FALSE(frame.isEmpty()) << "no print preview";
        const QPoint expected(std::clamp(page.center().x() - frame.width() / 2, screenArea.left(),
                                         screenArea.right() + 1 - frame.width()),
                              std::clamp(page.center().y() - frame.height() / 2, screenArea.top(),
                                         screenArea.bottom() + 1 - frame.height()));
        const std::string where = "opened at " + RectText(frame) + " device pixels, expected at "
                                  + std::to_string(expected.x()) + "," + std::to_string(expected.y())
                                  + " over the page at " + RectText(page);
        EXPECT_TRUE(screenArea.contains(frame)) << where;
        EXPECT_LE(std::abs(frame.left() - expected.x()), slack) << where;
        EXPECT_LE(std::abs(frame.top() - expected.y()), slack) << where;
    }
}

// Graph Interactions, from a click on the profit curve of a page across
// the seam, opens wholly on one monitor; where the page's foot is on the
// screen it opens beside the page's window on the monitor the graph's foot
// is on (below the graph it would cover the status line): its right edge
// at the page's left edge, its top at the graph's. At 150 % the page's
// window counts on the other monitor than its graph, and the window once
// opened against the seam, over the page.
TEST_F(WindowsOnTwoScreens, GraphInteractionsOpenBesideAPageAcrossTheSeam)
{
    OpenPage("cvp-explorer.qvk");
    auto *graph = dynamic_cast<TQVKXYGraph *>(P().ObjectManager->FindObject(QStringLiteral("profitgraph")));
    ASSERT_TRUE(graph && graph->GetControl());
    QWidget *graphWidget = nullptr;
    for (const auto &info : P().ObjectManager->ControlInfos)
        if (info->Object == graph)
            graphWidget = qobject_cast<QWidget *>(info->Control.data());
    ASSERT_TRUE(graphWidget);
    const qreal ratio = Second->devicePixelRatio();
    const int seam = DeviceGeometry(Second).left();
    const int slack = ratio != std::floor(ratio) ? 3 : 1;
    for (const int clientX : {900, 1100, 1250}) {
        SCOPED_TRACE("the page's client at x " + std::to_string(clientX));
        const QRect page = PutPageClientAt(QPoint(clientX, 60));
        ASSERT_LT(page.left(), seam);
        ASSERT_GT(page.right(), seam);
        const QRect graphAt(DeviceClient(Panel->Form()->windowHandle()).topLeft()
                                + (QPointF(graphWidget->mapTo(Panel->Form(), QPoint(0, 0))) * ratio).toPoint(),
                            (QSizeF(graphWidget->size()) * ratio).toSize());
        ASSERT_LT(graphAt.bottomLeft().x(), seam);
        graph->ControlPlotClick(graph->GetControl(), 0, 0);
        Settle();
        auto *tool = qobject_cast<QWidget *>(P().GraphToolWindow.data());
        ASSERT_TRUE(tool && tool->isVisible()) << "no Graph Interactions";
        const QRect frame = DeviceFrame(tool->windowHandle());
        const std::string where = "opened at " + RectText(frame) + " device pixels beside the page at "
                                  + RectText(page) + ", the graph at " + RectText(graphAt);
        const QRect first = DeviceAvailableArea(QGuiApplication::screens().at(0));
        EXPECT_TRUE(first.contains(frame) || DeviceAvailableArea(Second).contains(frame)) << where;
        // Where the page's foot lies off the first monitor (a page taller
        // than it, at 175 % and more), below the graph covers nothing.
        if (page.bottom() <= first.bottom()) {
            EXPECT_TRUE(first.contains(frame)) << where;
            EXPECT_LE(std::abs(frame.right() + 1 - page.left()), slack) << where;
            EXPECT_LE(std::abs(frame.top() - graphAt.top()), slack) << where;
        }
        tool->close();
        Settle();
    }
}

// A popup step's window opens centred over the page's window, frame on
// frame (its middle was once lower by half a title bar), also when the
// page stands across the seam with its corner on the first monitor and its
// middle on the second: at 150 % Qt counts the page's corner on the first
// monitor, and the window, centred on it as if on the second, once opened
// on the first monitor, far from the page's middle.
TEST_F(WindowsOnTwoScreens, PopupStepWindowOpensOverAPageAcrossTheSeam)
{
    OpenPage("bank-reconciliation.qvk");
    TQVKPopupStepPanel *icon = nullptr;
    for (TQVKPopupStepPanel *p : Panel->Form()->findChildren<TQVKPopupStepPanel *>())
        if (p->PopupStep && !p->PopupStep->Rollover)
            icon = p;
    ASSERT_TRUE(icon);
    const int seam = DeviceGeometry(Second).left();
    // The offscreen screens place a window moved before it is made by its
    // client, where a window manager places its frame: a border's width off.
    const int slack = (Second->devicePixelRatio() != std::floor(Second->devicePixelRatio()) ? 3 : 1) + 3;
    for (const int clientX : {1100, 1300}) {
        SCOPED_TRACE("the page's client at x " + std::to_string(clientX));
        const QRect page = PutPageClientAt(QPoint(clientX, 60));
        ASSERT_LT(page.left(), seam);
        ASSERT_GT(page.center().x(), seam);
        icon->ShowPopup();
        Settle();
        QWidget *window = icon->PopupStepWindow ? static_cast<QWidget *>(icon->PopupStepWindow.data())
                                                : static_cast<QWidget *>(icon->PopupMessageWindow.data());
        ASSERT_TRUE(window && window->isVisible()) << "no popup step window";
        const QRect frame = DeviceFrame(window->windowHandle());
        const std::string where = "opened at " + RectText(frame) + " device pixels over the page at " + RectText(page);
        // Moved only as far as it must to lie on the screen of the page's
        // middle.
        const QRect area = DeviceAvailableArea(Second);
        const int expected = std::clamp(page.center().x() - frame.width() / 2, area.left(), area.right() + 1 - frame.width());
        EXPECT_TRUE(area.contains(frame)) << where;
        EXPECT_LE(std::abs(frame.left() - expected), slack) << where << ", expected at x " << expected;
        // Frame on frame: its middle at the height of the page's.
        EXPECT_LE(std::abs(frame.center().y() - page.center().y()), slack) << where;
        icon->ClosePopups();
        Settle();
    }
}
