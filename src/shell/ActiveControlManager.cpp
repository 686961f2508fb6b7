/*
 * Tells registered windows that the keyboard focus moved. The first registration connects to the
 * application's focusChanged signal; a change then posts an event to the windows, which handle it
 * later from the event loop and not inside the focus change. Destroyed windows leave null entries,
 * swept out at the next registration, removal or focus change.
 */
#include "shell/ActiveControlManager.h"

#include <QApplication>
#include <QCoreApplication>

#include <algorithm>

TActiveControlManager::~TActiveControlManager()
{
    // The connection's context object is the application, so Qt would not drop it when the manager
    // goes first, and the lambda would use a dead this.
    if (m_Hooked)
        QObject::disconnect(m_Hook);
}

QWidget *TActiveControlManager::GetActiveControl() { return QApplication::focusWidget(); }

void TActiveControlManager::Hook()
{
    if (m_Hooked)
        return;
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    // m_Hooked stays false here, so a later Register tries again.
    if (!app)
        return; // no widgets, no focus to follow
    m_Hook = QObject::connect(app, &QApplication::focusChanged, app, [this](QWidget *, QWidget *) {
        ActiveControlChanged();
    });
    m_Hooked = true;
}

void TActiveControlManager::Prune()
{
    std::erase_if(m_Forms, [](const QPointer<QWidget> &Form) { return Form.isNull(); });
}

void TActiveControlManager::Register(QWidget *Form)
{
    Hook();
    Prune();
    if (Form && !IsRegistered(Form))
        m_Forms.emplace_back(Form);
}

void TActiveControlManager::Unregister(QWidget *Form)
{
    std::erase_if(m_Forms, [Form](const QPointer<QWidget> &F) { return F.isNull() || F.data() == Form; });
}

void TActiveControlManager::ActiveControlChanged()
{
    Prune();
    // A copy: a receiver may register or leave while the events go out.
    const std::vector<QPointer<QWidget>> forms = m_Forms;
    // internalWinId reads the handle without creating one, as winId would.
    for (const QPointer<QWidget> &form : forms)
        if (form && form->internalWinId() != 0)
            QCoreApplication::postEvent(form.data(), new QEvent(WM_QVK_ACTIVECONTROL));
}

int TActiveControlManager::Count() const
{
    return int(std::count_if(m_Forms.begin(), m_Forms.end(), [](const QPointer<QWidget> &F) { return !F.isNull(); }));
}

bool TActiveControlManager::IsRegistered(QWidget *Form) const
{
    return std::any_of(m_Forms.begin(), m_Forms.end(), [Form](const QPointer<QWidget> &F) { return F == Form; });
}

TActiveControlManager &ActiveControlManager()
{
    static TActiveControlManager manager;
    return manager;
}
