#pragma once
// Keeps a read-only answer's control from taking input: the control and
// every widget inside it (also those it makes later) take no keyboard focus,
// and keys, mouse clicks, drops and context menus never reach them. The
// wheel goes on to the page around the control, so the page still scrolls;
// hovering is left alone, so an answer's hint or marker still shows. Tab
// still moves on.
//
// Installed when the control is made for a problem whose answers may no
// longer change (a handed-in homework, a test item in review), or when a
// problem kept with its page becomes so (a test item reviewed after the
// hand-in): the problem asks for it through its answer gate hook
// (SetAnswerInputGate), which RegisterAnswerControlKinds sets. A control
// takes one gate however often it is asked. A problem whose answers become
// editable again is shown anew, with new controls.

#include <QObject>

class TAnswerInputGate : public QObject
{
public:
    // The gate is owned by Control and goes with it; nothing when Control
    // has one already.
    static void Install(QObject *Control);

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    explicit TAnswerInputGate(QObject *Control);
    void Watch(QObject *Object);
};
