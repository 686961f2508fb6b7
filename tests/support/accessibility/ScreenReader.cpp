/*
 * Drives the platform plugin's own accessibility flag and, while a TFocusHeard lives, gathers the
 * targets of focus events through one process-wide update handler.
 */
#include "ScreenReader.h"

#include <QAccessible>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>
#include <private/qguiapplication_p.h>

bool SetScreenReaderListening(bool On)
{
    QPlatformIntegration *platform = QGuiApplicationPrivate::platformIntegration();
    QPlatformAccessibility *accessibility = platform ? platform->accessibility() : nullptr;
    if (!accessibility)
        return false;
    accessibility->setActive(On);
    return QAccessible::isActive() == On;
}

namespace {
// The handler is a plain function pointer and cannot capture this, so it finds the live listener
// here.
TFocusHeard *Current = nullptr;
}

// m_Before is read before the switch, so that the destructor can put back the state found.
TFocusHeard::TFocusHeard() : m_Before(QAccessible::isActive())
{
    Listening = SetScreenReaderListening(true);
    Current = this;
    QAccessible::installUpdateHandler([](QAccessibleEvent *Event) {
        if (Current && Event->type() == QAccessible::Focus)
            Current->Objects.emplace_back(Event->object());
    });
}

TFocusHeard::~TFocusHeard()
{
    QAccessible::installUpdateHandler(nullptr);
    Current = nullptr;
    SetScreenReaderListening(m_Before);
}
