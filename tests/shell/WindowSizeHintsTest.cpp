// Every top-level window of the player tells the window manager sound size
// hints (WM_NORMAL_HINTS, read back through the X client library) at every
// display scale: no negative base size, and no resize increment larger than
// one logical pixel. A window manager that sizes a window as its base size
// plus whole increments, reading them as sent, then opens each window whole;
// one base size of -2 by -2 at 150 % and 200 % opened the print preview as a
// strip 65534 pixels wide and 20 high.
//
// CTest runs this program on an X display of its own (Xvfb) at 1, 1.25, 1.5
// and 2: the scale is read when the application object is made. Elsewhere
// the test is skipped.
#include "graphkit/QVKXYGraphControl.h"
#include "graphs/QVKSDGrapher.h"
#include "graphs/QVKSDGrapherControls.h"
#include "graphs/QVKXYGraph.h"
#include "page/QVKPopupStepWindows.h"
#include "platform/ui/ScreenFit.h"
#include "problem/QVKObjectManager.h"
#include "problem/QVKPopupStep.h"
#include "problem/QVKProblem.h"
#include "shell/LedgerlyStartup.h"
#include "shell/QVKPrinter.h"
#include "shell/QVKProblemPanel.h"
#include "shell/ShellDialogs.h"
#include "support/KeyPresenter.h"
#include "support/KeyScript.h"
#include "support/PagePieces.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QWindow>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#ifdef LEDGERLY_TEST_XCB
#include <xcb/xcb.h>
#endif

namespace {

// WM_SIZE_HINTS as the window system keeps it: 18 words, flags first.
struct TSizeHints
{
    bool Read = false;
    uint32_t Flags = 0;
    int32_t Words[18] = {};
    enum : uint32_t { ResizeIncFlag = 1u << 6, BaseSizeFlag = 1u << 8 };
    int IncrementWidth() const { return Words[9]; }
    int IncrementHeight() const { return Words[10]; }
    int BaseWidth() const { return Words[15]; }
    int BaseHeight() const { return Words[16]; }
};

TSizeHints SentSizeHints(const QWindow *Window)
{
    TSizeHints hints;
#ifdef LEDGERLY_TEST_XCB
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return hints;
    const xcb_get_property_cookie_t cookie = xcb_get_property(
        connection, 0, xcb_window_t(Window->winId()), XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 0, 18);
    if (xcb_get_property_reply_t *reply = xcb_get_property_reply(connection, cookie, nullptr)) {
        if (reply->format == 32 && xcb_get_property_value_length(reply) >= int(sizeof hints.Words)) {
            std::memcpy(hints.Words, xcb_get_property_value(reply), sizeof hints.Words);
            hints.Flags = uint32_t(hints.Words[0]);
            hints.Read = true;
        }
        std::free(reply);
    }
#else
    (void)Window;
#endif
    return hints;
}

class WindowSizeHints : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        StartLedgerly();
        KeepWindowsOnScreen();
    }
    void SetUp() override
    {
#ifndef LEDGERLY_TEST_XCB
        GTEST_SKIP() << "built without the X client library";
#endif
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs an X display: the test_shell_window_size_hints cases run it under Xvfb";
        Presenter.AnswerPopupsAsRead();
    }
    void TearDown() override
    {
        Panel.reset();
        Settle();
    }

    void OpenPage(const char *File)
    {
        Panel = std::make_unique<TQVKProblemPanel>();
        Panel->LoadFile(QStringLiteral(LEDGERLY_TEST_DATA "/../examples/") + QLatin1String(File), false, false);
        ASSERT_TRUE(Panel->Problem());
        Panel->Form()->resize(882, 522);
        Panel->Form()->show();
        Panel->Form()->activateWindow();
        Settle();
    }
    TQVKProblem &P() { return *Panel->Problem(); }
    QObject *ControlOf(const char *Name)
    {
        const TQVKNamedObject *object = P().FindObject(QLatin1String(Name));
        for (const auto &info : P().ObjectManager->ControlInfos)
            if (info->Object == object)
                return info->Control.data();
        return nullptr;
    }

    // The hints of every top-level window shown now; What names the window
    // just opened, which must be among them.
    void ExpectSoundHints(const char *What)
    {
        Settle();
        SCOPED_TRACE(What);
        Seen.insert(What);
        const qreal scale = qApp->devicePixelRatio();
        // One logical pixel in the window system's pixels, as Qt rounds it.
        const int logicalPixel = std::max(1, int(std::lround(scale)));
        int shown = 0;
        for (QWidget *w : QApplication::topLevelWidgets()) {
            QWindow *handle = w->windowHandle();
            if (!w->isVisible() || !handle || !handle->handle() || w->windowType() == Qt::Popup
                || w->windowType() == Qt::ToolTip)
                continue;
            ++shown;
            // Each window once, as it was first seen shown.
            if (!Read.insert(handle->winId()).second)
                continue;
            const std::string name = (w->windowTitle().isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                                                 : w->windowTitle())
                                         .toStdString();
            const TSizeHints hints = SentSizeHints(handle);
            ASSERT_TRUE(hints.Read) << name << " has no size hints";
            if (hints.Flags & TSizeHints::BaseSizeFlag) {
                EXPECT_TRUE(hints.BaseWidth() >= 0 && hints.BaseHeight() >= 0)
                    << name << " sends a base size of " << hints.BaseWidth() << "x" << hints.BaseHeight()
                    << " at scale " << scale;
            }
            if (hints.Flags & TSizeHints::ResizeIncFlag) {
                EXPECT_TRUE(hints.IncrementWidth() <= logicalPixel && hints.IncrementHeight() <= logicalPixel)
                    << name << " sends an increment of " << hints.IncrementWidth() << "x" << hints.IncrementHeight()
                    << " at scale " << scale;
            }
        }
        EXPECT_GE(shown, 2) << "the page's window and " << What;
    }

    TKeyPresenter Presenter;
    std::unique_ptr<TQVKProblemPanel> Panel;
    std::set<std::string> Seen;
    std::set<WId> Read;
};

} // namespace

TEST_F(WindowSizeHints, EveryWindowSendsSoundSizeHints)
{
    // The page's tool windows, a message box, the print dialog and the
    // print preview, and the popup of a wrong answer.
    OpenPage("current-ratio-toolbuttons.qvk");
    Panel->ShowToolPalette();
    ExpectSoundHints("the Tool Palette");
    Panel->DoLearningAide(QStringLiteral("calculator"));
    ExpectSoundHints("the calculator");
    const auto whileShown = [this](const char *What) {
        return [this, What](QObject *Dialog) {
            if (auto *window = qobject_cast<QWidget *>(Dialog))
                window->show();
            ExpectSoundHints(What);
            TScriptedPresenter::Close(Dialog, 0);
            return 0;
        };
    };
    Presenter.Expect(QStringLiteral("Question"), whileShown("a message box"));
    AskYesNoBox(Panel->Form(), QStringLiteral("Question"), QStringLiteral("Leave the test now?"), TYesNo::No);
    Panel->Printer().ShowPrintDialog = true;
    Presenter.Expect(QStringLiteral("Print"), whileShown("the print dialog"));
    Panel->PrintProblem(QString());
    Presenter.Expect(QStringLiteral("Print Preview"), whileShown("the print preview"));
    Panel->PrintProblem(QStringLiteral("preview"));
    if (QWidget *field = AnswerControl(P(), QStringLiteral("current")))
        field->setFocus(Qt::TabFocusReason);
    Type(QStringLiteral("0.01"));
    Key(Qt::Key_Return);
    ExpectSoundHints("the popup of a wrong answer");

    // Preview Log and the Graph Window.
    OpenPage("break-even-graph.qvk");
    P().ShowLogWindow();
    ExpectSoundHints("Preview Log");
    if (auto *log = qobject_cast<QWidget *>(P().LogWindow.data()))
        log->close();
    auto *drawing = dynamic_cast<TQVKSDGrapher *>(P().FindObject(QStringLiteral("draw")));
    ASSERT_TRUE(drawing);
    Presenter.Expect(QStringLiteral("Graph Window"), whileShown("the Graph Window"));
    drawing->OpenGraphWindow();

    // The enlarged graph, Graph Interactions and the Data Grapher.
    OpenPage("cvp-explorer.qvk");
    auto *graph = dynamic_cast<TQVKXYGraph *>(P().FindObject(QStringLiteral("profitgraph")));
    ASSERT_TRUE(graph);
    QObject *control = ControlOf("profitgraph");
    TQVKXYGraphControl *plot = TQVKXYGraph::ControlOf(qobject_cast<QWidget *>(control));
    ASSERT_TRUE(plot && plot->ZoomButton);
    Presenter.Expect(QStringLiteral("Enlarged Graph"), whileShown("the enlarged graph"));
    qobject_cast<QAbstractButton *>(plot->ZoomButton.data())->click();
    P().ShowGraphInteractions(graph, control);
    ExpectSoundHints("Graph Interactions");
    P().CloseGraphToolWindow();
    P().ShowDataGrapher(graph, control);
    ExpectSoundHints("the Data Grapher");
    P().CloseGraphToolWindow();

    // A popup step's window.
    OpenPage("bank-reconciliation.qvk");
    TQVKPopupStepPanel *icon = nullptr;
    for (TQVKPopupStepPanel *p : Panel->Form()->findChildren<TQVKPopupStepPanel *>())
        if (p->PopupStep && !p->PopupStep->Rollover)
            icon = p;
    ASSERT_TRUE(icon);
    icon->ShowPopup();
    ExpectSoundHints("a popup step's window");
    icon->ClosePopups();

    // Each window was shown, and read.
    for (const char *what : {"the calculator", "a message box", "the print dialog", "the print preview",
                             "the Graph Window", "the enlarged graph"})
        EXPECT_TRUE(Seen.count(what)) << what << " was not read";
}
