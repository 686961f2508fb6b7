// The focus tracker on Qt's own focus changes: registered windows are told
// once per change, windows without a native window are skipped, and a
// destroyed window drops out.
#include "shell/ActiveControlManager.h"

#include <QApplication>
#include <QLineEdit>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

class TCountingWindow : public QWidget
{
public:
    int Told = 0;

protected:
    bool event(QEvent *Event) override
    {
        if (Event->type() == WM_QVK_ACTIVECONTROL)
            ++Told;
        return QWidget::event(Event);
    }
};

TEST(FocusTracker, TellsEachRegisteredWindowOncePerChange)
{
    TActiveControlManager tracker;
    TCountingWindow window;
    auto *layout = new QVBoxLayout(&window);
    auto *a = new QLineEdit(&window);
    auto *b = new QLineEdit(&window);
    layout->addWidget(a);
    layout->addWidget(b);
    window.show();
    window.activateWindow();
    QApplication::setActiveWindow(&window);
    QApplication::processEvents();

    tracker.Register(&window);
    tracker.Register(&window); // the calculator registers on every show
    EXPECT_EQ(tracker.Count(), 1);

    TCountingWindow unshown; // no native window yet
    tracker.Register(&unshown);

    a->setFocus();
    QApplication::processEvents();
    window.Told = 0;
    b->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(TActiveControlManager::GetActiveControl(), b);
    EXPECT_EQ(window.Told, 1);
    EXPECT_EQ(unshown.Told, 0);

    // Once it has a window it is told too.
    unshown.winId();
    a->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(window.Told, 2);
    EXPECT_EQ(unshown.Told, 1);

    tracker.Unregister(&window);
    b->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(window.Told, 2);

    {
        TCountingWindow gone;
        gone.winId();
        tracker.Register(&gone);
        EXPECT_TRUE(tracker.IsRegistered(&gone));
    }
    EXPECT_EQ(tracker.Count(), 1); // only the one still alive
    a->setFocus();
    QApplication::processEvents(); // nothing is posted to the destroyed one
}

TEST(FocusTracker, NoActiveControlWithoutFocus)
{
    if (QWidget *w = QApplication::focusWidget())
        w->clearFocus();
    EXPECT_EQ(TActiveControlManager::GetActiveControl(), nullptr);
}

} // namespace
