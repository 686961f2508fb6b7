#pragma once
// What the player needs of the application object, and the start of the
// session module.
//
// TKVApplication is an application-wide event filter (one per program,
// installed by StartSessionModule once the QApplication exists):
// - a hint (tool tip) stays up until the mouse leaves its control instead
//   of hiding after Qt's few seconds: each tool-tip request is answered by
//   showing the tip with the control's rectangle and the longest display
//   time there is;
// - numbers and dates keep the fixed United States formats: a locale change
//   announced while the program runs puts them back.
//
// Qt widgets live on the one user-interface thread and the host starts no
// threads, so there is nothing to clean up per thread: no hint windows to
// destroy when a thread ends and no hidden window to park the form in.

#include <QObject>

class TKVApplication : public QObject
{
public:
    explicit TKVApplication(QObject *Owner = nullptr) : QObject(Owner) {}
    // The idle work of our own code, done on every tick of the form's
    // timer; Qt's loop already tracks the mouse and the hints.
    void IdleStep() {}

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;
};

// The start of the session module, in order: the fixed United States
// formats, the application filter (when a QApplication exists; it lives as
// long as the application) and the download time-out from the machine
// settings. Safe to call more than once: the filter is installed once.
void StartSessionModule();

// The filter StartSessionModule installed; null before.
TKVApplication *KVApplication();
