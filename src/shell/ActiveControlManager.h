#pragma once
// Follows the keyboard focus across the whole program for the windows that
// act on the focused control (the panel's tool palette, the calculator, the
// symbol palettes): it answers which control has the focus and posts
// WM_QVK_ACTIVECONTROL to every registered window after the focus moved.
//
// One tracker exists for the program (ActiveControlManager()). Windows are
// held by guarded pointers: a destroyed window drops out by itself. All use
// is on the user-interface thread.

#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <vector>

// The event posted to registered windows (both parameters 0 in the
// message it stands for).
constexpr QEvent::Type WM_QVK_ACTIVECONTROL = QEvent::Type(QEvent::User + 0x51C);

class TActiveControlManager
{
public:
    TActiveControlManager() = default;
    ~TActiveControlManager();
    TActiveControlManager(const TActiveControlManager &) = delete;
    TActiveControlManager &operator=(const TActiveControlManager &) = delete;

    // The focused widget of the application, or null.
    static QWidget *GetActiveControl();
    // Adds Form once (registering again changes nothing); hooks the
    // application's focus changes on first use.
    void Register(QWidget *Form);
    void Unregister(QWidget *Form);
    // Posts the event to every registered window that exists and has a
    // native window (the handle of the window it stands for).
    void ActiveControlChanged();
    int Count() const;
    bool IsRegistered(QWidget *Form) const;

private:
    void Hook();
    void Prune();
    std::vector<QPointer<QWidget>> m_Forms;
    QMetaObject::Connection m_Hook;
    bool m_Hooked = false;
};

TActiveControlManager &ActiveControlManager();
