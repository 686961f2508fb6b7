// The host program's window opening on a problem, on a real display: the
// window system hands a window the keys some time after it shows, where the
// offscreen platform the other tests run on hands them over at once. This
// case runs under Xvfb (test_control_window_focus) and is skipped elsewhere.
#include "ControlFixture.h"
#include "ControlHost.h"
#include "control/LedgerlyImpl.h"
#include "shell/QVKProblemPanel.h"
#include "support/KeyScript.h"
#include "support/PagePieces.h"
#include "support/accessibility/ScreenReader.h"

#include <QAccessible>
#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QTextStream>
#include <QUrl>

namespace {

QString Describe(const QObject *Object)
{
    if (!Object)
        return QStringLiteral("(gone)");
    QAccessibleInterface *i = QAccessible::queryAccessibleInterface(const_cast<QObject *>(Object));
    return QString::fromLatin1(Object->metaObject()->className()) + QLatin1Char(' ')
           + (i ? i->text(QAccessible::Name) : QString());
}

} // namespace

class HostWindow : public ControlFixture
{
};

// A problem opened in the host program's window: the only focus a screen
// reader hears is the problem's first answer, not the empty panel (or the
// first button) the window would have handed the keys to while the problem
// was still loading.
TEST_F(HostWindow, OpensWithTheFocusHeardOnlyOnTheFirstAnswer)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs an X display: test_control_window_focus runs it under Xvfb";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("p.qvk"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(OneFieldProblem());
    }
    QString printed, failures;
    QTextStream out(&printed), err(&failures);
    TControlHost host(out, err);
    ASSERT_TRUE(host.Create());
    auto *form = dynamic_cast<TLedgerlyX *>(host.Window());
    ASSERT_TRUE(form);
    QMainWindow window;
    window.setCentralWidget(host.Window());
    window.resize(812, 600);
    {
        TFocusHeard heard;
        ASSERT_TRUE(heard.Listening);
        HRESULT hr = E_FAIL;
        ShowThenLoad(window, [&] {
            host.InitNew();
            hr = host.Call(QStringLiteral("LoadProblem"), {TComVariant::Text(QUrl::fromLocalFile(file).toString())});
        });
        ASSERT_EQ(hr, S_OK) << failures.toStdString();
        // The window system's answer is waited for, not timed: the bound
        // only keeps a display that never answers from hanging the run.
        for (QDeadlineTimer bound(60000); !window.isActiveWindow() && !bound.hasExpired();)
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        ASSERT_TRUE(window.isActiveWindow());
        Settle();
        QWidget *focus = QApplication::focusWidget();
        ASSERT_TRUE(focus);
        QWidget *answer = AnswerControl(*form->Panel()->Problem(), QStringLiteral("x"));
        ASSERT_TRUE(answer);
        EXPECT_TRUE(focus == answer || answer->isAncestorOf(focus)) << Describe(focus).toStdString();
        QStringList told;
        for (const QPointer<QObject> &o : heard.Objects)
            told << Describe(o);
        EXPECT_EQ(told.join(QStringLiteral(" | ")).toStdString(), Describe(focus).toStdString());
    }
    EXPECT_TRUE(failures.isEmpty()) << failures.toStdString();
    window.takeCentralWidget();
    host.Release();
}
