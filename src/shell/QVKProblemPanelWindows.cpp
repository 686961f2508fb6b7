// The keyboard comes back to the page when a window the student opened from
// it closes: the enlarged graph, the data grapher, the guided solution, a
// message. One watch on the application sees every window of the program
// shown and hidden, so that no window has to remember to hand the keys back.
#include "shell/QVKProblemPanel.h"

#include "problem/QVKProblem.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace {

class TPageWindowWatch : public QObject
{
public:
    TPageWindowWatch(TQVKProblemPanel &Panel, QWidget *Form) : QObject(&Panel), m_Panel(Panel), m_Form(Form)
    {
        QCoreApplication::instance()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override
    {
        const QEvent::Type type = Event->type();
        if ((type != QEvent::Show && type != QEvent::Hide) || !Watched->isWidgetType() || !m_Form)
            return false;
        auto *window = static_cast<QWidget *>(Watched);
        QWidget *page = m_Form->window();
        if (!window->isWindow() || window == page || !OwnWindow(window))
            return false;
        std::erase_if(m_Opened, [](const TOpened &O) { return !O.Window; });
        auto opened = std::find_if(m_Opened.begin(), m_Opened.end(),
                                   [window](const TOpened &O) { return O.Window == window; });
        if (type == QEvent::Show) {
            // Opened from the page: the page had the keys when it came. A
            // printout's windows are not: the printout gives the keys back
            // itself, judged by where they were when it was asked for.
            if (opened == m_Opened.end() && page->isVisible() && QApplication::activeWindow() == page
                && !m_Panel.PrintoutRunning())
                m_Opened.push_back({window, page->focusWidget()});
        } else if (opened != m_Opened.end()) {
            QPointer<QWidget> opener = opened->Opener;
            m_Opened.erase(opened);
            // Once the closing has run its course (a modal run returning,
            // the window system activating the page again).
            QMetaObject::invokeMethod(
                this, [this, opener] { m_Panel.WindowFromPageClosed(opener); }, Qt::QueuedConnection);
        }
        return false;
    }

private:
    // Menus, lists and tips give the keys back on their own.
    static bool OwnWindow(const QWidget *Window)
    {
        switch (Window->windowType()) {
        case Qt::Popup:
        case Qt::ToolTip:
        case Qt::SplashScreen:
        case Qt::Desktop:
            return false;
        default:
            return true;
        }
    }

    struct TOpened
    {
        QPointer<QWidget> Window;
        // What had the page's keys when it opened: the button that opened it.
        QPointer<QWidget> Opener;
    };
    TQVKProblemPanel &m_Panel;
    QPointer<QWidget> m_Form;
    std::vector<TOpened> m_Opened;
};

} // namespace

void TQVKProblemPanel::WatchPageWindows()
{
    if (!m_WindowWatch)
        m_WindowWatch = new TPageWindowWatch(*this, Form());
}

bool TQVKProblemPanel::PageTakesKeysBack()
{
    if (m_Creating || IsLoading() || Printing || FlowPopupOpen())
        return false;
    QWidget *page = Form()->window();
    if (!page->isVisible())
        return false;
    // Another window has the keys (one opened in its place, or one the
    // student went on to): it keeps them.
    QWidget *active = QApplication::activeWindow();
    if (active && active != page && active->isVisible())
        return false;
    if (active != page)
        page->activateWindow();
    return true;
}

void TQVKProblemPanel::KeysOnOpener(QWidget *Opener)
{
    TQVKProblem *problem = Problem();
    const bool waits = problem && problem->State == qvkWaitingInput && !problem->ReviewMode;
    // The first answer that waits; with none, the button on the keys stays,
    // and keys that went nowhere go to the button the status line names.
    if (waits || !Opener)
        FocusPage();
    else if (Opener->isVisible() && Opener->isEnabled())
        Opener->setFocus(Qt::OtherFocusReason);
}

void TQVKProblemPanel::WindowFromPageClosed(QWidget *Opener)
{
    if (!PageTakesKeysBack())
        return;
    // The student put the keys somewhere else on the page meanwhile: they
    // stay there.
    QWidget *focus = Form()->window()->focusWidget();
    if (focus && (focus != Opener || FocusOnAnswer(focus)))
        return;
    KeysOnOpener(focus);
}

void TQVKProblemPanel::KeysAfterPrintout(QWidget *HadKeys)
{
    // The page was disabled while the printout ran, which took the keys
    // from it: where they were when it was asked for decides.
    if (!PageTakesKeysBack())
        return;
    const bool onPrintButton = HadKeys
                               && (HadKeys == Button(btnPrintTest) || HadKeys == Button(btnPrintHomework)
                                   || HadKeys == Button(btnPrintQuestion));
    if (onPrintButton || !HadKeys) {
        KeysOnOpener(HadKeys);
        return;
    }
    // Put elsewhere by the student: they go back there.
    if (HadKeys->isVisible() && HadKeys->isEnabled())
        HadKeys->setFocus(Qt::OtherFocusReason);
    else
        FocusPage();
}
