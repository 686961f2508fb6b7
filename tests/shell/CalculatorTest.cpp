// The calculator as a student uses it: button sequences and their display
// (a table), errors that leave only "C" and Esc, the keyboard through real
// key events on the window, sending the result into the focused answer
// control, and the window's place next to that control.
#include "equation/EqEditorWidget.h"
#include "platform/ui/ScreenFit.h"
#include "shell/ActiveControlManager.h"
#include "shell/FrmCalculator.h"
#include "shell/LedgerlyStartup.h"
#include "shell/QVKProblemPanel.h"
#include "shell/ToolCaptionBar.h"
#include "support/KeyPresenter.h"
#include "support/KeyScript.h"
#include "support/PagePieces.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <gtest/gtest.h>
#ifdef LEDGERLY_TEST_XCB
#include <xcb/xcb.h>
#endif

#include <cstdlib>
#include <string>

namespace {

// A window with the two kinds of answer controls the calculator writes
// into, and the calculator over it.
class CalculatorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Host = std::make_unique<QWidget>();
        Host->setGeometry(100, 100, 400, 200);
        auto *layout = new QVBoxLayout(Host.get());
        Edit = new QLineEdit(Host.get());
        Edit->setObjectName("edit");
        Editor = new TKVEqEditor(Host.get());
        Editor->setMinimumSize(150, 30);
        layout->addWidget(Edit);
        layout->addWidget(Editor);
        Host->show();
        QApplication::setActiveWindow(Host.get());
        Calc = new TfrmCalculator(Host.get());
        Calc->setAttribute(Qt::WA_DeleteOnClose);
    }
    void TearDown() override
    {
        Host.reset();
        QApplication::processEvents();
    }

    // Clicks the buttons named by a blank-separated script ("2 + 3 =").
    void Press(const QString &Script)
    {
        for (const QString &name : Script.split(' ', Qt::SkipEmptyParts)) {
            QPushButton *b = Calc->Button(name);
            ASSERT_TRUE(b) << name.toStdString();
            b->click();
        }
    }
    void Key(int K, Qt::KeyboardModifiers M = Qt::NoModifier, bool AutoRepeat = false)
    {
        QKeyEvent e(QEvent::KeyPress, K, M, QString(), AutoRepeat);
        QApplication::sendEvent(Calc, &e);
        QKeyEvent r(QEvent::KeyRelease, K, M, QString(), AutoRepeat);
        QApplication::sendEvent(Calc, &r);
    }
    QString Shown() const { return Calc->DisplayText(); }
    bool Only_C_Enabled() const
    {
        for (const char *name : {"0", "7", "+", "=", "MR", "CE", "Backspace", "send", "root", "1/x", "+/-"})
            if (Calc->Button(name)->isEnabled())
                return false;
        return Calc->Button("C")->isEnabled();
    }

    std::unique_ptr<QWidget> Host;
    QLineEdit *Edit = nullptr;
    TKVEqEditor *Editor = nullptr;
    QPointer<TfrmCalculator> Calc;
};

QString Repeat(const QString &Script, int Times)
{
    QStringList parts;
    for (int i = 0; i < Times; ++i)
        parts << Script;
    return parts.join(' ');
}

} // namespace

TEST_F(CalculatorTest, ButtonSequencesShowTheirResult)
{
    const QString big = Repeat("9", 20); // 1e20 less one
    const struct
    {
        QString Script;
        QString Display;
    } cases[] = {
        {"2 + 3 =", "5"},
        {"2 + 3 = =", "8"}, // "=" again repeats the last operation
        {"2 + 3 = = =", "11"},
        {"5 + - 3 =", "2"}, // the second operator replaces the first
        {"2 + 3 + 4 =", "9"},
        {"9 - 4 * 3 =", "15"}, // left to right, no precedence
        {"8 / 2 =", "4"},
        {"2 / 3 =", "0.66666666666667"}, // 14 significant digits
        {"1 0 0 0 0 0 0 * 1 0 0 0 0 0 0 0 0 =", "1E14"},
        {"1 / 1 0 0 0 0 0 0 0 =", "1E-7"},
        {".", "0."},
        {". 5 .", "0.5"}, // a second "." in one number is ignored
        {"1 . . 2", "1.2"},
        {"0 0 7", "7"}, // leading zeros are not kept
        {"0 . 0 5", "0.05"},
        {"1 2 3 Backspace", "12"},
        {"5 Backspace", "0"},
        {"5 +/- Backspace", "0"}, // never a lone minus sign
        {"2 + 3 = Backspace", "5"}, // only while typing
        {"1 2 +/- 3", "-123"},
        {"1 . +/- 5", "-1.5"},
        {"2 + 3 CE 4 =", "6"},
        {"MR", "0"}, // nothing stored yet
        {"5 MS C MR", "5"},
        {"5 MS C MC MR", "0"},
        {"5 M+ 3 M+ C MR", "8"}, // M+ without memory stores
        {"5 0 + 1 0 %", "5"}, // 10 % of the accumulator
        {"5 0 + 1 0 % =", "55"},
        {"1 6 root", "4"},
        {"4 1/x", "0.25"},
        // A number typed after "=" starts a new calculation.
        {"2 + 3 = 7 + 1 =", "8"},
        {"2 + 3 = 7 =", "7"},
        {"2 + 3 = + 1 =", "6"}, // an operator right after "=" goes on with the result
        {"1 / 0 =", TfrmCalculator::DivideByZeroText},
        {"0 1/x", TfrmCalculator::DivideByZeroText},
        {"4 +/- root", TfrmCalculator::NegativeRootText},
        {big + " * = " + Repeat("=", 15), TfrmCalculator::InfinityText},
        {big + " +/- * " + big + " " + Repeat("=", 15), TfrmCalculator::NegativeInfinityText},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Script.toStdString());
        Press("C MC");
        Press(c.Script);
        EXPECT_EQ(Shown(), c.Display);
    }
}

TEST_F(CalculatorTest, AnErrorLeavesOnlyClearAndEscape)
{
    Press("1 / 0 =");
    ASSERT_TRUE(Calc->ErrorState);
    EXPECT_TRUE(Only_C_Enabled());
    EXPECT_EQ(Calc->Display()->toolTip(), TfrmCalculator::DivideByZeroText);
    // Neither a click nor a key but Esc does anything.
    Calc->Button("7")->click();
    Calc->DigitClick("7");
    Calc->BinaryOpClick(TfrmCalculator::opAdd);
    Key(Qt::Key_C);
    Key(Qt::Key_7);
    EXPECT_EQ(Shown(), TfrmCalculator::DivideByZeroText);
    EXPECT_TRUE(Calc->ErrorState);
    Key(Qt::Key_Escape);
    EXPECT_FALSE(Calc->ErrorState);
    EXPECT_EQ(Shown(), "0");
    EXPECT_TRUE(Calc->Button("7")->isEnabled());
    EXPECT_TRUE(Calc->Display()->toolTip().isEmpty());

    Press("4 +/- root");
    ASSERT_TRUE(Calc->ErrorState);
    Press("C");
    EXPECT_FALSE(Calc->ErrorState);
    Press("2 + 2 =");
    EXPECT_EQ(Shown(), "4");
}

TEST_F(CalculatorTest, MemoryIndicatorFollowsTheMemory)
{
    QLabel *m = Calc->MemoryIndicator();
    EXPECT_TRUE(m->text().isEmpty());
    Press("7 MS");
    EXPECT_EQ(m->text(), "M");
    Press("C");
    EXPECT_EQ(m->text(), "M"); // "C" keeps the memory
    Press("MC");
    EXPECT_TRUE(m->text().isEmpty());
    Press("3 M+");
    EXPECT_EQ(m->text(), "M");
}

// Every key of the table, as real key events on the window.
TEST_F(CalculatorTest, KeysPlayTheirButtons)
{
    const auto KP = Qt::KeypadModifier;
    const auto S = Qt::ShiftModifier;
    const auto C = Qt::ControlModifier;
    const struct
    {
        std::vector<std::pair<int, Qt::KeyboardModifiers>> Keys;
        QString Display;
    } cases[] = {
        {{{Qt::Key_1, {}}, {Qt::Key_2, {}}}, "12"},
        {{{Qt::Key_7, KP}, {Qt::Key_Period, KP}, {Qt::Key_5, KP}}, "7.5"},
        {{{Qt::Key_Period, {}}, {Qt::Key_5, {}}}, "0.5"},
        {{{Qt::Key_2, {}}, {Qt::Key_Plus, KP}, {Qt::Key_3, {}}, {Qt::Key_Enter, KP}}, "5"},
        {{{Qt::Key_2, {}}, {Qt::Key_Equal, S}, {Qt::Key_3, {}}, {Qt::Key_Return, {}}}, "5"},
        {{{Qt::Key_2, {}}, {Qt::Key_Plus, S}, {Qt::Key_3, {}}, {Qt::Key_Equal, {}}}, "5"},
        {{{Qt::Key_9, {}}, {Qt::Key_Minus, KP}, {Qt::Key_3, {}}, {Qt::Key_Equal, {}}}, "6"},
        {{{Qt::Key_9, {}}, {Qt::Key_Minus, {}}, {Qt::Key_3, {}}, {Qt::Key_Equal, {}}}, "6"},
        {{{Qt::Key_4, {}}, {Qt::Key_Asterisk, KP}, {Qt::Key_3, {}}, {Qt::Key_Equal, {}}}, "12"},
        {{{Qt::Key_4, {}}, {Qt::Key_8, S}, {Qt::Key_3, {}}, {Qt::Key_Equal, {}}}, "12"},
        {{{Qt::Key_8, {}}, {Qt::Key_Slash, KP}, {Qt::Key_2, {}}, {Qt::Key_Equal, {}}}, "4"},
        {{{Qt::Key_8, {}}, {Qt::Key_Slash, {}}, {Qt::Key_2, {}}, {Qt::Key_Equal, {}}}, "4"},
        {{{Qt::Key_1, {}}, {Qt::Key_2, {}}, {Qt::Key_Backspace, {}}}, "1"},
        {{{Qt::Key_1, {}}, {Qt::Key_2, {}}, {Qt::Key_Delete, {}}}, "0"},
        {{{Qt::Key_1, {}}, {Qt::Key_2, {}}, {Qt::Key_Escape, {}}}, "0"},
        {{{Qt::Key_1, {}}, {Qt::Key_2, {}}, {Qt::Key_C, {}}}, "0"},
        {{{Qt::Key_4, {}}, {Qt::Key_R, {}}}, "0.25"},
        {{{Qt::Key_5, {}}, {Qt::Key_0, {}}, {Qt::Key_Plus, KP}, {Qt::Key_1, {}}, {Qt::Key_0, {}}, {Qt::Key_5, S}}, "5"},
        {{{Qt::Key_5, {}}, {Qt::Key_0, {}}, {Qt::Key_Plus, KP}, {Qt::Key_1, {}}, {Qt::Key_0, {}}, {Qt::Key_Percent, S}},
         "5"},
        {{{Qt::Key_9, {}}, {Qt::Key_2, S}}, "3"},
        {{{Qt::Key_9, {}}, {Qt::Key_At, S}}, "3"},
        {{{Qt::Key_9, {}}, {Qt::Key_F9, {}}}, "-9"},
        {{{Qt::Key_6, {}}, {Qt::Key_M, C}, {Qt::Key_Escape, {}}, {Qt::Key_R, C}}, "6"},
        {{{Qt::Key_6, {}}, {Qt::Key_M, C}, {Qt::Key_2, {}}, {Qt::Key_P, C}, {Qt::Key_R, C}}, "8"},
        {{{Qt::Key_6, {}}, {Qt::Key_M, C}, {Qt::Key_L, C}, {Qt::Key_R, C}}, "0"},
        // Alt, Meta and Ctrl or Shift with other keys do nothing.
        {{{Qt::Key_7, Qt::AltModifier}, {Qt::Key_C, Qt::AltModifier}}, "0"},
        {{{Qt::Key_7, Qt::MetaModifier}}, "0"},
        {{{Qt::Key_7, C}, {Qt::Key_C, C}, {Qt::Key_7, S}, {Qt::Key_C, S}, {Qt::Key_R, S}}, "0"},
        {{{Qt::Key_6, {}}, {Qt::Key_M, C | Qt::AltModifier}, {Qt::Key_Escape, {}}, {Qt::Key_R, C}}, "0"},
    };
    int row = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(row++);
        Press("C MC");
        for (const auto &[key, mods] : c.Keys)
            Key(key, mods);
        EXPECT_EQ(Shown(), c.Display);
    }
}

// A key shows its button pressed for a moment without holding up the next
// key: typing fast or holding a key (auto-repeat) gives one press per key.
TEST_F(CalculatorTest, EachKeyIsOnePressShownOnItsButton)
{
    Key(Qt::Key_7);
    EXPECT_TRUE(Calc->Button("7")->isDown());
    Key(Qt::Key_7, Qt::NoModifier, true);
    Key(Qt::Key_7, Qt::NoModifier, true);
    EXPECT_EQ(Shown(), "777");
    Key(Qt::Key_8);
    EXPECT_FALSE(Calc->Button("7")->isDown()); // let go for the next key
    EXPECT_TRUE(Calc->Button("8")->isDown());
    EXPECT_EQ(Shown(), "7778");
}

TEST_F(CalculatorTest, SendsTheDisplayIntoTheTarget)
{
    // An edit box gets the text with the cursor at its end.
    Edit->setText("old");
    Calc->SetTarget(Edit);
    Press("4 2 . 5");
    Press("send");
    EXPECT_EQ(Edit->text(), "42.5");
    EXPECT_EQ(Edit->cursorPosition(), 4);

    // An equation editor is cleared and the text typed in.
    Editor->SetText("x+1");
    Calc->SetTarget(Editor);
    Press("C 1 2 +/-");
    Press("send");
    EXPECT_EQ(Editor->GetText(), "-12");
    Press("C 7 send");
    EXPECT_EQ(Editor->GetText(), "7");

    // An error message never reaches a target.
    Press("1 / 0 =");
    Calc->SendToTarget();
    EXPECT_EQ(Editor->GetText(), "7");
    Press("C");

    // A read-only or disabled target is left alone.
    Edit->setReadOnly(true);
    Calc->SetTarget(Edit);
    Press("9 send");
    EXPECT_EQ(Edit->text(), "42.5");
    Edit->setReadOnly(false);
    Edit->setEnabled(false);
    Press("send");
    EXPECT_EQ(Edit->text(), "42.5");

    // A target that has gone away (the page was rebuilt): nothing happens.
    Calc->SetTarget(Editor);
    delete Editor;
    Editor = nullptr;
    EXPECT_EQ(Calc->Target(), nullptr);
    Press("send");
}

// The target is the answer control that last had the focus, never the
// calculator's own controls; the caption shows whether the calculator has
// the keyboard.
TEST_F(CalculatorTest, LearnsItsTargetFromTheFocus)
{
    Edit->setFocus();
    QApplication::processEvents();
    Calc->show();
    QApplication::processEvents();
    EXPECT_EQ(Calc->Target(), Edit);
    EXPECT_TRUE(ActiveControlManager().IsRegistered(Calc));
    EXPECT_TRUE(Calc->HasFocus());
    EXPECT_EQ(Calc->CaptionBar()->Colour(), QColor(10, 36, 106));

    // Keys go to the calculator, not to the answer.
    Key(Qt::Key_3);
    EXPECT_EQ(Shown(), "3");
    EXPECT_TRUE(Edit->text().isEmpty());

    QApplication::setActiveWindow(Host.get());
    Editor->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(Calc->Target(), Editor);
    EXPECT_FALSE(Calc->HasFocus());
    EXPECT_EQ(Calc->CaptionBar()->Colour(), QColor(128, 128, 128));

    // A click on a button gives the calculator the focus and keeps the target.
    Calc->activateWindow();
    QApplication::setActiveWindow(Calc);
    Press("C 5 send");
    QApplication::processEvents();
    EXPECT_EQ(Calc->Target(), Editor);
    EXPECT_EQ(Editor->GetText(), "5");

    // "X" closes and deletes it.
    Calc->CaptionBar()->CloseButton()->click();
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(Calc.isNull());
}

TEST_F(CalculatorTest, ShowsNextToItsTargetOnTheScreen)
{
    const QRect area = Host->screen()->availableGeometry();
    const QSize size = Calc->frameGeometry().size();
    const auto onScreen = [&] { return area.contains(Calc->frameGeometry()); };

    // Without a target: centred.
    Calc->SetTarget(nullptr);
    Calc->PlaceNearTarget();
    EXPECT_EQ(Calc->frameGeometry().center(), area.center()) << Calc->frameGeometry().x();

    // Below the target, left edges aligned.
    Host->move(area.left() + 20, area.top() + 20);
    QApplication::processEvents();
    Calc->SetTarget(Edit);
    Calc->PlaceNearTarget();
    const QRect target(Edit->mapToGlobal(QPoint(0, 0)), Edit->size());
    EXPECT_EQ(Calc->pos(), QPoint(target.left(), target.bottom() + 1));
    EXPECT_TRUE(onScreen());

    // At the bottom right of the screen: above the target, inside the screen.
    Host->move(area.right() - 150, area.bottom() - Host->height() + 1);
    QApplication::processEvents();
    Calc->SetTarget(Editor);
    Calc->PlaceNearTarget();
    const QRect low(Editor->mapToGlobal(QPoint(0, 0)), Editor->size());
    EXPECT_EQ(Calc->y() + size.height(), low.top());
    EXPECT_EQ(Calc->frameGeometry().right(), area.right());
    EXPECT_TRUE(onScreen());

    // Partly off the screen at the top left: pulled onto it.
    Host->move(area.left() - 300, area.top() - 150);
    QApplication::processEvents();
    Calc->SetTarget(Edit);
    Calc->PlaceNearTarget();
    EXPECT_TRUE(onScreen());
}

namespace {

// Until Done, as the window system answers; the bound only keeps a display
// that never answers from hanging the run.
template <class TDone> bool SettleUntil(TDone Done)
{
    Settle();
    for (QDeadlineTimer bound(60000); !Done() && !bound.hasExpired();)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    Settle();
    return Done();
}

// Where Window stands, as the window system shows it. On X a window moved
// twice before it is mapped can be left with a place Qt took from an early
// answer of the window system (the screen's corner) while it stands where
// it was put last: the X server's own answer counts there.
QPoint ShownAt(const QWidget *Window)
{
#ifdef LEDGERLY_TEST_XCB
    auto *x11 = QGuiApplication::platformName() == QLatin1String("xcb")
                    ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>()
                    : nullptr;
    if (xcb_connection_t *c = x11 ? x11->connection() : nullptr) {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        if (auto *r = xcb_translate_coordinates_reply(
                c, xcb_translate_coordinates(c, xcb_window_t(Window->winId()), root, 0, 0), nullptr)) {
            const QPoint device(r->dst_x, r->dst_y);
            std::free(r);
            return (QPointF(device) / Window->devicePixelRatio()).toPoint();
        }
    }
#endif
    return Window->geometry().topLeft();
}

} // namespace

// The Calculator command of a page opens the calculator beside the answer
// it serves at each new show: opened, closed with its "X", the page moved
// and opened again, it stands below the answer where the answer now is.
// Another program's window is active as the command comes, as when the
// student clicks Calculator on a page that is not active yet: the click
// reaches the page before the window system activates it, and the
// calculator once took no answer then and opened in the middle of the
// screen, far from the page. The command while the calculator is open
// leaves it where the student put it. On a desktop (the
// test_shell_calculator_on_a_desktop cases) a window manager maps it and
// activates the windows.
TEST(CalculatorOfAPage, EachNewShowOpensBesideTheAnswer)
{
    StartLedgerly();
    KeepWindowsOnScreen();
    TKeyPresenter presenter;
    presenter.AnswerPopupsAsRead();
    TQVKProblemPanel panel;
    panel.LoadFile(QStringLiteral(LEDGERLY_TEST_DATA "/../examples/bank-reconciliation.qvk"), false, false);
    ASSERT_TRUE(panel.Problem());
    QWidget *form = panel.Form();
    form->resize(form->minimumSizeHint().expandedTo(QSize(660, 400)));
    form->show();
    ASSERT_TRUE(SettleUntil([&] { return form->windowHandle()->isExposed(); }));
    // Another program's window, beside the page.
    QWidget other;
    other.setWindowTitle(QStringLiteral("Another program"));
    other.resize(200, 100);
    other.show();
    // A window manager gives a window the keys as it maps it: that is over
    // before the page asks for them back, or it takes them from the page.
    other.activateWindow();
    ASSERT_TRUE(SettleUntil([&] { return QApplication::activeWindow() == &other; }));
    const QRect area = form->screen()->availableGeometry();
    const QMargins frame = ExpectedFrameMargins(form);
    // The page's window at the screen's top-left, then as far right and
    // down as the screen has room for, then back.
    const QPoint topLeft = area.topLeft() + QPoint(frame.left(), frame.top());
    const QPoint bottomRight = area.bottomRight() - QPoint(form->width() + frame.right(), form->height() + frame.bottom());
    QWidget *field = AnswerControl(*panel.Problem(), QStringLiteral("adjusted"));
    ASSERT_TRUE(field);
    for (const QPoint &place : {topLeft, bottomRight, topLeft}) {
        const std::string page = "the page at " + std::to_string(place.x()) + "," + std::to_string(place.y());
        // The student works in the answer, then in another program.
        form->activateWindow();
        ASSERT_TRUE(SettleUntil([&] { return QApplication::activeWindow() == form; }));
        field->setFocus(Qt::MouseFocusReason);
        other.activateWindow();
        ASSERT_TRUE(SettleUntil([&] { return QApplication::activeWindow() == &other; }));
        form->move(place);
        EXPECT_TRUE(SettleUntil([&] { return form->pos() == place; }))
            << page << " stands at " << form->x() << "," << form->y();
        panel.DoLearningAide(QStringLiteral("calculator"));
        QPointer<TfrmCalculator> calc = panel.Calculator();
        ASSERT_TRUE(calc);
        ASSERT_TRUE(SettleUntil([&] { return calc->windowHandle() && calc->windowHandle()->isExposed(); }));
        EXPECT_EQ(calc->Target(), field) << page;
        // Below the answer, left edges aligned, or above it where the
        // screen has no room below (a logical pixel's rounding allowed at a
        // fractional scale).
        const QRect answer(ShownAt(form) + field->mapTo(form, QPoint(0, 0)), field->size());
        // Frameless: its window is all there is of it.
        const QRect shown(ShownAt(calc), calc->size());
        const bool beside = std::abs(shown.left() - answer.left()) <= 1
                            && (std::abs(shown.top() - (answer.bottom() + 1)) <= 1
                                || std::abs(shown.bottom() + 1 - answer.top()) <= 1);
        EXPECT_TRUE(beside) << page << ": the calculator opened at " << shown.x() << "," << shown.y()
                            << ", the answer is at " << answer.x() << "," << answer.y() << " " << answer.width() << "x"
                            << answer.height();
        // The command again while it is open: it stays where it was put.
        const QPoint dragged = shown.topLeft() + QPoint(-40, 30);
        calc->move(dragged);
        SettleUntil([&] { return (ShownAt(calc) - dragged).manhattanLength() <= 2; });
        panel.DoLearningAide(QStringLiteral("calculator"));
        Settle();
        EXPECT_LE((ShownAt(calc) - dragged).manhattanLength(), 2) << page << ": the command moved the open calculator";
        calc->CaptionBar()->CloseButton()->click();
        Settle();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(calc.isNull()) << "closing did not free the calculator";
    }
}

TEST_F(CalculatorTest, NumbersInGeneralFormat)
{
    const struct
    {
        double Value;
        const char *Text;
    } cases[] = {
        {0, "0"},         {-0.0, "0"},          {5, "5"},
        {-2.5, "-2.5"},   {1.0 / 3, "0.33333333333333"}, {123456789012344.0, "1.2345678901234E14"},
        {1e14, "1E14"},   {1e-8, "1E-8"},       {0.0001, "0.0001"},
        {99999999999999.0, "99999999999999"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TfrmCalculator::FormatNumber(c.Value), c.Text) << c.Value;
}

TEST_F(CalculatorTest, RendersToPng)
{
    Press("7 MS");
    Calc->show(); // a fresh calculation; the memory stays
    QApplication::processEvents();
    Press("1 2 3 . 4 5");
    const QImage image = Calc->grab().toImage();
    EXPECT_EQ(image.size(), QSize(259, 221));
    const QString out = QStringLiteral(LEDGERLY_BUILD_DIR "/calculator.png");
    EXPECT_TRUE(image.save(out));
}
