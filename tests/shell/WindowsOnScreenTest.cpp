// Every window a student opens lies wholly within the available area of its
// screen, frame and title bar included, after it is shown and after a
// resize; where its design size fits the screen, it keeps that size.
//
// CTest runs this program once for each screen (1366x768, 1920x1080,
// 2560x1600, 3840x2160) and display scale (1 to 2), and for the smallest
// screens at their largest scales (1280x720 at 2, 1024x600 at 1.5): both are
// read when the application object is made. The offscreen screen frames its windows as a
// window manager does. Each window is opened from a page whose window stands
// at the bottom of the screen, so that what opens below a graph meets the
// screen's bottom edge.
#include "graphs/FrmDataGrapher.h"
#include "graphs/FrmInteractions.h"
#include "graphs/FrmXYGrapher.h"
#include "graphs/QVKSDGrapher.h"
#include "graphs/QVKSDGrapherControls.h"
#include "graphs/QVKXYGraph.h"
#include "graphkit/QVKXYGraphControl.h"
#include "page/QVKPopupStepWindows.h"
#include "platform/ui/ScreenFit.h"
#include "problem/QVKPopupStep.h"
#include "problem/QVKProblem.h"
#include "shell/FrmCalculator.h"
#include "shell/FrmPrintPreview.h"
#include "shell/FrmToolPalette.h"
#include "shell/LedgerlyStartup.h"
#include "shell/QVKProblemPanel.h"
#include "shell/ShellDialogs.h"
#include "support/KeyPresenter.h"
#include "support/accessibility/DevicePixels.h"
#include "support/KeyScript.h"
#include "support/PagePieces.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <thread>
#include <vector>

#ifdef LEDGERLY_TEST_XCB
#include <xcb/xcb.h>
#endif


namespace {

QString Example(const char *Name) { return QStringLiteral(LEDGERLY_TEST_DATA "/../examples/") + QLatin1String(Name); }

class WindowsOnScreen : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        StartLedgerly();
        KeepWindowsOnScreen();
    }
    void SetUp() override { Presenter.AnswerPopupsAsRead(); }
    void TearDown() override
    {
        Panel.reset();
        Settle();
    }

    // The problem in a page window of Size, its frame's bottom-left corner
    // at the bottom-left of Screen's available area.
    void OpenPage(const char *File, QScreen *Screen, QSize Size = QSize(882, 522))
    {
        Panel = std::make_unique<TQVKProblemPanel>();
        Panel->LoadFile(Example(File), false, false);
        ASSERT_TRUE(Panel->Problem());
        QWidget *form = Panel->Form();
        const QRect area = Screen->availableGeometry();
        form->resize(Size);
        // Framed as the page windows already shown are.
        const QMargins frame = ExpectedFrameMargins(form);
        form->move(area.left(), area.bottom() + 1 - Size.height() - frame.top() - frame.bottom());
        form->show();
        form->activateWindow();
        Settle();
        ASSERT_EQ(form->screen(), Screen);
    }
    TQVKProblem &P() { return *Panel->Problem(); }

    // Window lies within the screen's available area, frame included, now
    // and after a student drags it larger than the screen; where Design
    // (its client size as made) fits, it has that size.
    void ExpectOnScreen(QWidget *Window, QScreen *Screen, const char *What, QSize Design = QSize())
    {
        ASSERT_TRUE(Window) << What << " did not open";
        Settle();
        SCOPED_TRACE(What);
        const QRect area = Screen->availableGeometry();
        const QRect frame = Window->frameGeometry();
        const QRect client = Window->geometry();
        const QMargins margins(client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
                               frame.bottom() - client.bottom());
        // No window is made larger than the screen: 1366x768 at 2 has room
        // for the page's button row beside the side column.
        const QSize smallest = Window->minimumSize().grownBy(margins);
        EXPECT_TRUE(smallest.width() <= area.width() && smallest.height() <= area.height())
            << "its smallest size " << smallest.width() << "x" << smallest.height() << " is larger than the screen";
        EXPECT_TRUE(area.contains(frame)) << "shown at " << RectText(frame) << ", the screen's area is " << RectText(area);
        // In the device's pixels too, where a fractional scale rounds.
        const QRect deviceArea = DeviceAvailableArea(Screen), deviceFrame = DeviceFrame(Window->windowHandle());
        EXPECT_TRUE(deviceArea.contains(deviceFrame))
            << "shown at " << RectText(deviceFrame) << " device pixels, the screen's area is " << RectText(deviceArea);
        // Where the content scrolls, the buttons that close the window
        // stay in sight at its foot.
        if (Window->findChild<QWidget *>(QStringLiteral("ScreenFitScroll"))) {
            for (QPushButton *button : Window->findChildren<QPushButton *>())
                if (!button->isHidden() && QStringList{QStringLiteral("OK"), QStringLiteral("Cancel"), QStringLiteral("Close")}.contains(button->text().remove(QLatin1Char('&'))))
                    ExpectWholeInSight(button);
        }
        if (!(Window->windowFlags() & Qt::FramelessWindowHint)) {
            EXPECT_FALSE(margins.isNull()) << "the test's screen frames every window";
        }
        const QSize designFrame = Design.grownBy(margins);
        // At a fractional scale a window keeps a logical pixel clear of each
        // of the screen's edges, against the rounding of its frame.
        const qreal ratio = Screen->devicePixelRatio();
        const QSize room = ratio == std::floor(ratio) ? area.size() : area.size() - QSize(2, 2);
        if (Design.isValid() && designFrame.width() <= room.width() && designFrame.height() <= room.height()) {
            EXPECT_EQ(Window->size(), Design) << "the design size fits the screen";
        }
        Window->resize(area.size() + QSize(100, 100));
        Settle();
        EXPECT_TRUE(area.contains(Window->frameGeometry()))
            << "after a resize at " << RectText(Window->frameGeometry()) << ", the screen's area is " << RectText(area);
    }

    // A click on the profit curve opens Graph Interactions, on the screen,
    // covering no button under the page: neither the status line's "?" nor
    // one of the row's (nor, where there is room, the status line and the
    // row at all).
    void ExpectInteractionsClearOfTheButtons(const char *What)
    {
        ClickPlot("profitgraph", "profit", 5);
        auto *tool = qobject_cast<TfrmInteractions *>(P().GraphToolWindow.data());
        ASSERT_TRUE(tool) << What;
        Settle();
        QWidget *bar = Panel->Form()->findChild<QWidget *>(QStringLiteral("pnlBottom"));
        for (QAbstractButton *b : Panel->Form()->findChildren<QAbstractButton *>())
            if (b->isVisible() && (bar->isAncestorOf(b) || b->objectName() == QLatin1String("btnHelp"))) {
                const QRect button(b->mapToGlobal(QPoint(0, 0)), b->size());
                EXPECT_FALSE(tool->frameGeometry().intersects(button))
                    << What << " at " << RectText(tool->frameGeometry()) << " covers " << b->accessibleName().toStdString()
                    << " at " << RectText(button);
            }
        // Where the screen has room for it above the status line, it leaves
        // the status line and the row whole.
        QWidget *status = Panel->Form()->findChild<QWidget *>(QStringLiteral("pnlBottomWhite"));
        const QRect area = Panel->Form()->screen()->availableGeometry();
        const QRect underPage(status->mapToGlobal(QPoint(0, 0)),
                              Panel->Form()->mapToGlobal(QPoint(Panel->Form()->width(), Panel->Form()->height())));
        if (underPage.top() - area.top() >= tool->frameGeometry().height()) {
            EXPECT_FALSE(tool->frameGeometry().intersects(underPage))
                << What << " at " << RectText(tool->frameGeometry()) << " covers the status line and the row at "
                << RectText(underPage);
        }
        ExpectOnScreen(tool, Panel->Form()->screen(), What);
    }

    // Button lies whole within its window's client area, not scrolled out
    // of sight.
    static void ExpectWholeInSight(QWidget *Button)
    {
        ASSERT_TRUE(Button);
        const QRect inWindow(Button->mapTo(Button->window(), QPoint(0, 0)), Button->size());
        EXPECT_TRUE(Button->isVisible() && Button->visibleRegion().boundingRect().size() == Button->size()
                    && Button->window()->rect().contains(inWindow))
            << Button->accessibleName().toStdString() << " is not whole in sight at " << RectText(inWindow) << " in "
            << RectText(Button->window()->rect());
    }

    // The page's window on the screen at its usual size where that fits,
    // and nothing in the bar under the page overlapping or cut: each button,
    // the progress and its label lie whole within the bar, apart from each
    // other, at the size the window opened at and after a student's resize.
    void ExpectPageWindowWhole(const char *What)
    {
        QWidget *form = Panel->Form();
        QWidget *bar = form->findChild<QWidget *>(QStringLiteral("pnlBottom"));
        ASSERT_TRUE(bar);
        const auto expectBarWhole = [&](const char *When) {
            Settle();
            std::vector<QWidget *> shown;
            for (QWidget *w : bar->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
                if (w->isVisible())
                    shown.push_back(w);
            const auto name = [](const QWidget *W) {
                const QString n = W->accessibleName().isEmpty() ? W->objectName() : W->accessibleName();
                return (n.isEmpty() ? QString::fromLatin1(W->metaObject()->className()) : n).toStdString();
            };
            for (std::size_t i = 0; i < shown.size(); ++i) {
                EXPECT_TRUE(bar->rect().contains(shown[i]->geometry()))
                    << What << " " << When << ": " << name(shown[i]) << " at " << RectText(shown[i]->geometry())
                    << " is cut by the bar at " << RectText(bar->rect());
                for (std::size_t j = i + 1; j < shown.size(); ++j)
                    EXPECT_FALSE(shown[i]->geometry().intersects(shown[j]->geometry()))
                        << What << " " << When << ": " << name(shown[i]) << " at " << RectText(shown[i]->geometry())
                        << " overlaps " << name(shown[j]) << " at " << RectText(shown[j]->geometry());
            }
        };
        expectBarWhole("as it opens");
        const QPoint openedAt = form->pos();
        const QSize openedSize = form->size();
        ExpectOnScreen(form, form->screen(), What, QSize(882, 522));
        expectBarWhole("after a resize");
        // Back where it opened, for the windows opened from it next.
        form->resize(openedSize);
        form->move(openedAt);
        Settle();
    }

    QWidget *ControlOf(const TQVKNamedObject *Object)
    {
        for (const auto &info : P().ObjectManager->ControlInfos)
            if (info->Object == Object)
                return qobject_cast<QWidget *>(info->Control.data());
        return nullptr;
    }
    // A click on the plot of Graph at its data point Index.
    void ClickPlot(const char *GraphName, const char *PlotName, int Index)
    {
        auto *graph = dynamic_cast<TQVKXYGraph *>(P().FindObject(QLatin1String(GraphName)));
        ASSERT_TRUE(graph);
        auto *plot = dynamic_cast<TQVKXYPlotData *>(graph->FindPlot(QLatin1String(PlotName)));
        ASSERT_TRUE(plot);
        QWidget *widget = ControlOf(graph);
        TQVKXYGraphControl *control = TQVKXYGraph::ControlOf(widget);
        ASSERT_TRUE(widget && control);
        const TKVGraphPt at = plot->GetValue(Index);
        const QPoint point(control->AxisX()->ValueToPixel(at.X), control->AxisY()->ValueToPixel(at.Y));
        widget->setFocus(Qt::MouseFocusReason);
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent event(type, QPointF(point), widget->mapToGlobal(QPointF(point)), Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(widget, &event);
        }
        Settle();
    }

    TKeyPresenter Presenter;
    std::unique_ptr<TQVKProblemPanel> Panel;
};

} // namespace

TEST_F(WindowsOnScreen, EveryWindowOpensWhollyOnItsScreen)
{
    QScreen *screen = QGuiApplication::primaryScreen();
    ASSERT_TRUE(screen);
    // Its size in logical pixels, rounded: 1366 at 1.5 is 911.
    const QSize native = screen->geometry().size() * screen->devicePixelRatio();
    if (const QByteArray expected = qgetenv("LEDGERLY_TEST_SCREEN"); !expected.isEmpty()) {
        const QList<QByteArray> wh = expected.split('x');
        ASSERT_EQ(wh.size(), 2);
        EXPECT_NEAR(native.width(), wh[0].toInt(), 1) << "the screen's configuration was not read";
        EXPECT_NEAR(native.height(), wh[1].toInt(), 1) << "the screen's configuration was not read";
    }
    SCOPED_TRACE(QStringLiteral("screen %1x%2 at scale %3")
                     .arg(native.width())
                     .arg(native.height())
                     .arg(screen->devicePixelRatio())
                     .toStdString());
    {

        // The player's own window, and a course page's (the same page in a
        // window of the course page's size): the status line and the
        // buttons under the page stay on the screen.
        OpenPage("current-ratio-toolbuttons.qvk", screen);
        for (const QSize size : {QSize(882, 522), QSize(900, 660)}) {
            const std::string what = size.width() == 882 ? "the player's window" : "a course page's window";
            QWidget *form = Panel->Form();
            if (size.width() != 882) {
                form->hide();
                form->resize(size);
                form->show();
            }
            ExpectOnScreen(form, screen, what.c_str(), size);
            form->resize(size);
            Settle();
            QWidget *bar = form->findChild<QWidget *>(QStringLiteral("pnlBottom"));
            ASSERT_TRUE(bar);
            const QRect area = screen->availableGeometry();
            const QRect shown(bar->mapToGlobal(QPoint(0, 0)), bar->size());
            EXPECT_TRUE(shown.top() >= area.top() && shown.bottom() <= area.bottom())
                << what << ": the status line and the buttons are below the screen's edge at " << RectText(shown);
        }

        // The tool windows of a page of fields.
        Panel->ShowToolPalette();
        ExpectOnScreen(Panel->ToolPalette(), screen, "the Tool Palette");
        Panel->DoLearningAide(QStringLiteral("calculator"));
        Settle();
        ExpectOnScreen(Panel->Calculator(), screen, "the calculator");
        Presenter.Expect(QStringLiteral("Print Preview"), [&](QObject *Dialog) {
            auto *preview = qobject_cast<QWidget *>(Dialog);
            if (preview)
                preview->show();
            ExpectOnScreen(preview, screen, "the print preview", QSize(709, 581));
            TScriptedPresenter::Close(Dialog, 0);
            return 0;
        });
        Panel->PrintProblem(QStringLiteral("preview"));
        Presenter.Expect(QStringLiteral("Question"), [&](QObject *Dialog) {
            auto *box = qobject_cast<QMessageBox *>(Dialog);
            if (box) {
                box->show();
                Settle();
                // Over the window it comes from, not in the screen's corner.
                const QPoint off = box->frameGeometry().center() - Panel->Form()->frameGeometry().center();
                EXPECT_LE(off.manhattanLength(), 4) << "a message box at " << RectText(box->frameGeometry())
                                                    << " over a page at " << RectText(Panel->Form()->frameGeometry());
            }
            ExpectOnScreen(box, screen, "a message box");
            TScriptedPresenter::Close(Dialog, QMessageBox::No);
            return int(QMessageBox::No);
        });
        AskYesNoBox(Panel->Form(), QStringLiteral("Question"),
                    QStringLiteral("Zażółć gęślą jaźń: € 1 282,50 – leave the test now? Your answers so far are kept, "
                                   "and the time goes on."),
                    TYesNo::No);

        // The popup of a wrong answer, typed and checked with Enter.
        Panel->Form()->activateWindow();
        Settle();
        if (QWidget *field = AnswerControl(P(), QStringLiteral("current")))
            field->setFocus(Qt::TabFocusReason);
        Type(QStringLiteral("0.01"));
        Key(Qt::Key_Return);
        ExpectOnScreen(qobject_cast<QWidget *>(P().PopupMessage.data()), screen, "the popup of a wrong answer");

        // The Graph Window at each of its sizes, from a page of two parts
        // whose bar shows the question's progress beside the row.
        OpenPage("break-even-graph.qvk", screen);
        ExpectPageWindowWhole("the page's window of a graph to draw");
        // Preview Log, a window without an owner, from the page's window.
        P().ShowLogWindow();
        ExpectOnScreen(qobject_cast<QWidget *>(P().LogWindow.data()), screen, "Preview Log", QSize(512, 403));
        if (auto *log = qobject_cast<QWidget *>(P().LogWindow.data()))
            log->close();
        Settle();
        auto *drawing = dynamic_cast<TQVKSDGrapher *>(P().FindObject(QStringLiteral("draw")));
        ASSERT_TRUE(drawing);
        for (const int size : {2, 1}) {
            Presenter.Expect(QStringLiteral("Graph Window"), [&](QObject *Dialog) {
                auto *window = qobject_cast<TfrmSDGrapher *>(Dialog);
                if (window) {
                    window->show();
                    Settle();
                    window->CaptionButtonClick(size);
                }
                ExpectOnScreen(window, screen, size == 1 ? "the Graph Window, Medium" : "the Graph Window, Normal",
                               size == 1 ? QSize(525, 570) : QSize(420, 460));
                // OK and Cancel are in sight, whether the graph scrolls or
                // not, and so are the size buttons.
                if (window) {
                    for (QWidget *button : {static_cast<QWidget *>(window->btnOK), static_cast<QWidget *>(window->btnCancel),
                                            static_cast<QWidget *>(window->CaptionButtons[1])})
                        ExpectWholeInSight(button);
                }
                TScriptedPresenter::Close(Dialog, 2);
                return 2;
            });
            drawing->OpenGraphWindow();
        }

        // The enlarged graph, from its zoom button, and Graph Interactions,
        // from a click on the curve.
        OpenPage("cvp-explorer.qvk", screen);
        Presenter.Expect(QStringLiteral("Enlarged Graph"), [&](QObject *Dialog) {
            auto *window = qobject_cast<TFrmXYGrapher *>(Dialog);
            if (window)
                window->show();
            ExpectOnScreen(window, screen, "the enlarged graph", QSize(366, 398));
            TScriptedPresenter::Close(Dialog, 2);
            return 2;
        });
        {
            auto *graph = dynamic_cast<TQVKXYGraph *>(P().FindObject(QStringLiteral("profitgraph")));
            ASSERT_TRUE(graph);
            TQVKXYGraphControl *control = TQVKXYGraph::ControlOf(ControlOf(graph));
            ASSERT_TRUE(control && control->ZoomButton);
            qobject_cast<QAbstractButton *>(control->ZoomButton.data())->click();
        }
        ExpectInteractionsClearOfTheButtons("Graph Interactions");
        // And one of four track bars, taller than the room above the status
        // line on a small screen.
        OpenPage("../tests/shell/four-track-bars.qvk", screen);
        ExpectInteractionsClearOfTheButtons("Graph Interactions of four track bars");

        // The Data Grapher, under a graph at the bottom of the page.
        OpenPage("expense-analysis.qvk", screen);
        ExpectPageWindowWhole("the page's window of the Data Grapher");
        {
            auto *graph = dynamic_cast<TQVKXYGraph *>(P().FindObject(QStringLiteral("trend")));
            ASSERT_TRUE(graph);
            // What a click on its plot does.
            P().ShowDataGrapher(graph, ControlOf(graph));
            Settle();
        }
        ExpectOnScreen(qobject_cast<TfrmDataGrapher *>(P().GraphToolWindow.data()), screen, "the Data Grapher");
    }
}

namespace {

// The same on a desktop, where the window manager frames a window only
// once it maps it: a window is placed before its frame is known.
// Window's frame as the X server has it now, in its pixels: the window
// manager's frame around the client (the client's ancestor that is a child
// of the root), or the client itself where nothing framed it. Empty off X
// or without the X client library.
QRect XServerFrame(QWidget *Window)
{
#ifdef LEDGERLY_TEST_XCB
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *c = x11 ? x11->connection() : nullptr;
    if (!c || !Window->windowHandle() || !Window->windowHandle()->handle())
        return {};
    xcb_window_t w = xcb_window_t(Window->winId());
    for (;;) {
        xcb_query_tree_reply_t *tree = xcb_query_tree_reply(c, xcb_query_tree(c, w), nullptr);
        if (!tree)
            return {};
        const bool top = tree->parent == tree->root;
        const xcb_window_t parent = tree->parent;
        std::free(tree);
        if (top)
            break;
        w = parent;
    }
    xcb_get_geometry_reply_t *g = xcb_get_geometry_reply(c, xcb_get_geometry(c, w), nullptr);
    if (!g)
        return {};
    const QRect frame(g->x, g->y, g->width + 2 * g->border_width, g->height + 2 * g->border_width);
    std::free(g);
    return frame;
#else
    Q_UNUSED(Window);
    return {};
#endif
}

// Threads that keep every core busy while they live: a loaded machine,
// where the window manager and the player take turns at a window, as on a
// student's laptop busy with something else.
class TBusyMachine
{
public:
    TBusyMachine()
    {
        for (unsigned i = 0, n = std::max(1u, std::thread::hardware_concurrency()); i < n; ++i)
            m_Threads.emplace_back([this] {
                while (!m_Stop.load(std::memory_order_relaxed))
                    m_Spins.fetch_add(1, std::memory_order_relaxed);
            });
    }
    ~TBusyMachine()
    {
        m_Stop = true;
        for (std::thread &t : m_Threads)
            t.join();
    }

private:
    std::atomic<bool> m_Stop{false};
    std::atomic<unsigned long> m_Spins{0};
    std::vector<std::thread> m_Threads;
};


class WindowsOnADesktop : public WindowsOnScreen
{
protected:
    // Window, shown, framed by the window manager and lying within the
    // screen's area: the window system's answer is waited for, not timed,
    // the bound only keeps a display that never answers from hanging the
    // run.
    static void ExpectFramedOnScreen(QWidget *Window, const char *What)
    {
        ASSERT_TRUE(Window) << What << " did not open";
        QWindow *handle = Window->windowHandle();
        ASSERT_TRUE(handle);
        const QRect area = DeviceAvailableArea(Window->screen());
        const auto placed = [&] {
            return Window->isVisible() && handle->isExposed() && !handle->frameMargins().isNull()
                   && area.contains(DeviceFrame(handle));
        };
        for (QDeadlineTimer bound(60000); !placed() && !bound.hasExpired();)
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        EXPECT_FALSE(handle->frameMargins().isNull()) << What << " was never framed";
        EXPECT_TRUE(area.contains(DeviceFrame(handle)))
            << What << " is shown at " << RectText(DeviceFrame(handle)) << " device pixels, the screen's area is "
            << RectText(area);
    }

    // File in a page window the window manager has shown and framed, with
    // the keys; the test is skipped without an X display.
    void OpenFramedPage(const char *File)
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs an X display with a window manager: the test_shell_windows_on_a_desktop cases run "
                            "it under Xvfb and openbox";
        Panel = std::make_unique<TQVKProblemPanel>();
        Panel->LoadFile(Example(File), false, false);
        ASSERT_TRUE(Panel->Problem());
        Panel->Form()->resize(882, 522);
        Panel->Form()->show();
        ExpectFramedOnScreen(Panel->Form(), "the page's window");
        Panel->Form()->activateWindow();
    }

    // File in a page window across the seam of two monitors side by side,
    // its client a third of its width left of the seam, counted on the
    // monitor its middle lies on, as the window system counts it; skipped
    // where there are not two monitors.
    void OpenPageAcrossTheSeam(const char *File)
    {
        if (QGuiApplication::platformName() == QLatin1String("xcb") && QGuiApplication::screens().size() < 2)
            GTEST_SKIP() << "needs two monitors: the test_shell_windows_on_two_monitors cases run it on Xorg's dummy "
                            "driver (support/display/with-two-monitors)";
        OpenFramedPage(File);
        if (IsSkipped() || HasFatalFailure())
            return;
        if (QGuiApplication::screens().size() < 2)
            GTEST_SKIP() << "needs two monitors";
        QWidget *form = Panel->Form();
        const int seam = DeviceGeometry(QGuiApplication::screens().at(0)).right() + 1;
        const QSize client = DeviceClient(form->windowHandle()).size();
        const QPoint device(seam - client.width() / 3, 80);
        QScreen *middle = QGuiApplication::screenAt(QPoint(0, 0));
        for (QScreen *s : QGuiApplication::screens())
            if (DeviceGeometry(s).contains(device + QPoint(client.width() / 2, client.height() / 2)))
                middle = s;
        const QPoint origin = middle->geometry().topLeft();
        form->move(origin + (QPointF(device - origin) / middle->devicePixelRatio()).toPoint()
                   - (form->geometry().topLeft() - form->pos()));
        for (QDeadlineTimer bound(60000);
             !(XServerFrame(form).left() < seam && XServerFrame(form).right() >= seam) && !bound.hasExpired();)
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        ASSERT_TRUE(XServerFrame(form).left() < seam && XServerFrame(form).right() >= seam)
            << "the page's window is at " << RectText(XServerFrame(form)) << ", not across the seam at x " << seam;
        Settle();
    }

    // Where a window opens is decided once, before the window system shows
    // it, and nothing moves it after: opened again and again over the same
    // page, beside a busy machine, the window What (Open opens it and
    // returns it) stands in one place every time, its frame wholly on one
    // monitor as the X server has it once the window manager has framed and
    // shown it, and centred over the page, moved only as far as it must to
    // lie on the monitor of the page's middle. Preview Log once opened in
    // some of the opens with its title bar above the screen, or where the
    // window manager put it by its own rule (a placing made again while the
    // window manager was still framing the window); a popup step's window
    // far from the page.
    void ExpectOpensInOnePlace(const char *What, const std::function<QWidget *()> &Open)
    {
        const QRect page = XServerFrame(Panel->Form());
        if (page.isEmpty())
            GTEST_SKIP() << "needs the X client library to read a frame from the X server";
        Settle();
        QRect area;
        for (QScreen *s : QGuiApplication::screens())
            if (DeviceGeometry(s).contains(page.center()))
                area = DeviceAvailableArea(s);
        ASSERT_FALSE(area.isEmpty()) << "the page's middle is on no monitor";
        std::map<std::string, int> places;
        {
            TBusyMachine busy;
            for (int open = 1; open <= 200; ++open) {
                Panel->Form()->activateWindow();
                QPointer<QWidget> window = Open();
                ASSERT_TRUE(window) << What << ", open " << open;
                QWindow *handle = window->windowHandle();
                // The window manager has framed and shown it: waited for,
                // not timed (the bound only keeps a display that never
                // answers from hanging the run).
                for (QDeadlineTimer bound(60000);
                     !(handle->isExposed() && !handle->frameMargins().isNull()) && !bound.hasExpired();)
                    QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
                const QRect frame = XServerFrame(window);
                const int expected =
                    std::clamp(page.center().x() - frame.width() / 2, area.left(), area.right() + 1 - frame.width());
                EXPECT_TRUE(area.contains(frame) && std::abs(frame.left() - expected) <= 3)
                    << What << ", open " << open << ": framed at " << RectText(frame) << " over the page at "
                    << RectText(page) << ", expected wholly within " << RectText(area) << " at x " << expected;
                ++places[RectText(frame)];
                // Closed and gone: the next open makes a new window.
                window->close();
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                ASSERT_FALSE(window) << What << ", open " << open << ": it stayed after its close";
            }
        }
        std::string seen;
        for (const auto &[place, times] : places)
            seen += " " + std::to_string(times) + " at " + place;
        EXPECT_EQ(places.size(), 1u) << What << " opened in more than one place:" << seen;
    }

    QWidget *OpenPreviewLog()
    {
        P().ShowLogWindow();
        return qobject_cast<QWidget *>(P().LogWindow.data());
    }

    QWidget *OpenPopupStepWindow()
    {
        for (TQVKPopupStepPanel *icon : Panel->Form()->findChildren<TQVKPopupStepPanel *>())
            if (icon->PopupStep && !icon->PopupStep->Rollover) {
                icon->ShowPopup();
                return icon->PopupStepWindow.data();
            }
        return nullptr;
    }
};

} // namespace

// Preview Log over a page on one screen (a small one's at 150 %, where it is
// as tall as the screen): the same place at every open.
TEST_F(WindowsOnADesktop, PreviewLogOpensInOnePlaceEveryTime)
{
    OpenFramedPage("break-even-graph.qvk");
    if (IsSkipped() || HasFatalFailure())
        return;
    ExpectOpensInOnePlace("Preview Log", [this] { return OpenPreviewLog(); });
}

// The same over a page across the seam of two monitors side by side, where
// a window placed by the window manager's own rule lands in a monitor's
// corner, far from the page, and one placed on the wrong monitor's count
// reaches over both, or stands far from the page: every open lies wholly on
// one monitor, over the page, in one place.
TEST_F(WindowsOnADesktop, PreviewLogOpensInOnePlaceOverAPageAcrossTheSeam)
{
    OpenPageAcrossTheSeam("bank-reconciliation.qvk");
    if (IsSkipped() || HasFatalFailure())
        return;
    ExpectOpensInOnePlace("Preview Log", [this] { return OpenPreviewLog(); });
    ExpectOpensInOnePlace("The popup step window", [this] { return OpenPopupStepWindow(); });
}

// The Graph Window over a page across the seam opens at its graph, on the
// monitor of the graph's corner, whole and at its usual size where that
// monitor has room for it: with the page's middle on a smaller monitor (a
// laptop's at 200 %, less tall than the window) it once took that
// monitor's height as its largest and opened cut short on the larger one.
TEST_F(WindowsOnADesktop, GraphWindowOpensWholeAtItsGraphOverAPageAcrossTheSeam)
{
    OpenPageAcrossTheSeam("break-even-graph.qvk");
    if (IsSkipped() || HasFatalFailure())
        return;
    auto *drawing = dynamic_cast<TQVKSDGrapher *>(P().FindObject(QStringLiteral("draw")));
    ASSERT_TRUE(drawing);
    QRect frame;
    QSize client, deviceClient;
    QScreen *screen = nullptr;
    Presenter.Expect(QStringLiteral("Graph Window"), [&](QObject *Dialog) {
        if (auto *window = qobject_cast<TfrmSDGrapher *>(Dialog)) {
            window->show();
            QWindow *handle = window->windowHandle();
            for (QDeadlineTimer bound(60000);
                 !(handle->isExposed() && !handle->frameMargins().isNull()) && !bound.hasExpired();)
                QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
            Settle();
            frame = XServerFrame(window);
            client = window->size();
            deviceClient = DeviceClient(handle).size();
            for (QScreen *s : QGuiApplication::screens())
                if (DeviceGeometry(s).contains(frame.topLeft()))
                    screen = s;
        }
        TScriptedPresenter::Close(Dialog, 2);
        return 2;
    });
    drawing->OpenGraphWindow();
    ASSERT_TRUE(screen) << "the Graph Window opened at " << RectText(frame) << ", on no monitor";
    EXPECT_TRUE(DeviceAvailableArea(screen).contains(frame))
        << "the Graph Window is framed at " << RectText(frame) << ", its monitor's area is "
        << RectText(DeviceAvailableArea(screen));
    // Where its monitor has room for it whole.
    if (DeviceAvailableArea(screen).height() >= frame.height() - deviceClient.height() + 460 * screen->devicePixelRatio()) {
        EXPECT_EQ(client, QSize(420, 460)) << "the Graph Window is " << client.width() << "x" << client.height()
                                           << ", framed at " << RectText(frame);
    }
}

// Preview Log, a window without an owner and taller than a laptop's screen
// at 200 % (or a small one's at 150 %), opens from the page's window with
// its title bar on the screen, where the mouse can move and close it.
TEST_F(WindowsOnADesktop, PreviewLogOpensWithItsTitleBarOnTheScreen)
{
    OpenFramedPage("break-even-graph.qvk");
    if (IsSkipped() || HasFatalFailure())
        return;
    P().ShowLogWindow();
    ExpectFramedOnScreen(qobject_cast<QWidget *>(P().LogWindow.data()), "Preview Log");
    if (auto *log = qobject_cast<QWidget *>(P().LogWindow.data()))
        log->close();
}

// The print preview is made by the window system as it is shown, before
// anything places it; a window made so gets its client, not its frame,
// where it is put until the window manager has framed it. Larger than the
// screen, it is fitted to the screen's top-left corner: it asks for its
// client a title bar lower, so that its frame opens there, title bar on the
// screen. It once asked for its client in the corner, and opened with its
// title bar above the screen (a later move, once framed, was undone by the
// window manager as often as not).
TEST_F(WindowsOnADesktop, PrintPreviewOpensWithItsTitleBarOnTheScreen)
{
    OpenFramedPage("bank-reconciliation.qvk");
    if (IsSkipped() || HasFatalFailure())
        return;
    Settle();
    // How the window manager frames the player's windows, in device pixels.
    QWindow *page = Panel->Form()->windowHandle();
    const QRect pageFrame = DeviceFrame(page), pageClient = DeviceClient(page);
    const QMargins frameMargins(pageClient.left() - pageFrame.left(), pageClient.top() - pageFrame.top(),
                                pageFrame.right() - pageClient.right(), pageFrame.bottom() - pageClient.bottom());
    ASSERT_FALSE(frameMargins.isNull());
    const QRect area = DeviceAvailableArea(Panel->Form()->screen());
    bool shown = false;
    Presenter.Expect(QStringLiteral("Print Preview"), [&](QObject *Dialog) {
        auto *preview = qobject_cast<QWidget *>(Dialog);
        shown = preview != nullptr;
        if (!preview)
            return 0;
        preview->show();
        // Where it asked to be, before the window manager has framed it.
        const QRect asked = DeviceClient(preview->windowHandle()).marginsAdded(frameMargins);
        EXPECT_TRUE(area.contains(asked)) << "asked for a frame at " << RectText(asked)
                                          << " device pixels, the screen's area is " << RectText(area);
        ExpectFramedOnScreen(preview, "the print preview");
        TScriptedPresenter::Close(Dialog, 0);
        return 0;
    });
    Panel->PrintProblem(QStringLiteral("preview"));
    EXPECT_TRUE(shown) << "no print preview";
}
