#pragma once
// Switches the platform's accessibility on or off for the test process.

// Qt hands accessibility events (a name, value or description that changed,
// a focus move) to an installed update handler only while the platform's
// accessibility is active, which a screen reader's bridge does when a reader
// listens. The offscreen platform the tests run on has no bridge, so it is
// never switched on there, and QAccessible::setActive only tells observers.
// This switches the platform's own flag, as a bridge would; it returns
// whether QAccessible::isActive() now says what was asked (false on a
// platform without accessibility).
bool SetScreenReaderListening(bool On);

#include <QObject>
#include <QPointer>
#include <vector>

// A screen reader listening for as long as this lives: the objects the
// focus was said on, in their order. One at a time.
class TFocusHeard
{
public:
    TFocusHeard();
    ~TFocusHeard();
    TFocusHeard(const TFocusHeard &) = delete;
    TFocusHeard &operator=(const TFocusHeard &) = delete;

    // Whether the platform's accessibility could be switched on.
    bool Listening = false;
    std::vector<QPointer<QObject>> Objects;

private:
    bool m_Before = false;
};
