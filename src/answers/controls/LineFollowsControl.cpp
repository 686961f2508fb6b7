#include "answers/controls/LineFollowsControl.h"

#include "platform/richtext/RVView.h"
#include "problem/IQVKProblemHost.h"

#include <QEvent>
#include <QWidget>

namespace {

class TLineFollowsControl : public QObject
{
public:
    TLineFollowsControl(IQVKProblemHost *AProblem, QWidget *Control) : QObject(Control), Problem(AProblem) {}

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override
    {
        // A page still being built is formatted by its builder.
        if (Event->type() == QEvent::Resize && !Busy && static_cast<QWidget *>(Watched)->isVisible()) {
            TRVView *view = nullptr;
            for (QWidget *w = static_cast<QWidget *>(Watched)->parentWidget(); w && !view; w = w->parentWidget())
                view = qobject_cast<TRVView *>(w);
            // A view only printed from is laid out by the printout, and its
            // hidden controls get their resize events late, when each is
            // rendered: laying the view out then would do it once per control.
            if (!view || view->ControlsHidden())
                return false;
            if (Problem && Problem->DeferLayout(view, true))
                return false;
            // Placing the controls may resize this one again.
            Busy = true;
            view->Format();
            if (Problem)
                Problem->Relayout();
            Busy = false;
        }
        return false;
    }

private:
    IQVKProblemHost *Problem; // not owned; its pages own the control
    bool Busy = false;
};

} // namespace

void LayOutLineOnResize(IQVKProblemHost *Problem, QWidget *Control)
{
    Control->installEventFilter(new TLineFollowsControl(Problem, Control));
}
