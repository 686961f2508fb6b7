/*
 * Listens to the application's native X11 events and runs a callback when the window manager asks
 * one widget's window to close while a modal window blocks it. The constructor looks up two atoms
 * and installs the filter only when both exist; each event is then narrowed down to the close
 * message for that very window. Built without XCB, the filter is not installed and the callback
 * never runs.
 */
#include "platform/ui/CloseAsked.h"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QWindow>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#ifdef LEDGERLY_HAVE_XCB
#include <xcb/xcb.h>
#endif

class TCloseAskedWatch::TFilter : public QAbstractNativeEventFilter
{
public:
    TFilter(QWidget *Window, std::function<void()> Asked) : m_Window(Window), m_Asked(std::move(Asked))
    {
#ifdef LEDGERLY_HAVE_XCB
        auto *x11 = QGuiApplication::platformName() == QLatin1String("xcb")
                        ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>()
                        : nullptr;
        xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
        if (!connection)
            return;
        // The 1 asks for an existing atom only, so an unknown name gives 0 and creates nothing on
        // the server. The reply belongs to the caller and must be freed.
        const auto atom = [connection](const char *Name) {
            xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
                connection, xcb_intern_atom(connection, 1, std::uint16_t(std::strlen(Name)), Name), nullptr);
            const std::uint32_t a = reply ? reply->atom : 0;
            std::free(reply);
            return a;
        };
        m_Protocols = atom("WM_PROTOCOLS");
        m_Delete = atom("WM_DELETE_WINDOW");
        if (m_Protocols && m_Delete)
            QCoreApplication::instance()->installNativeEventFilter(this);
#endif
    }

    ~TFilter() override
    {
        // The application object may be gone before the watch is.
        if (QCoreApplication *app = QCoreApplication::instance())
            app->removeNativeEventFilter(this);
    }

    bool nativeEventFilter(const QByteArray &EventType, void *Message, qintptr *) override
    {
#ifdef LEDGERLY_HAVE_XCB
        if (EventType != "xcb_generic_event_t" || !m_Window || !m_Window->isWindow())
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(Message);
        // The top bit only marks an event sent by another client, as the window manager's messages
        // are, so it is masked off before the type is compared.
        if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE)
            return false;
        const auto *message = reinterpret_cast<const xcb_client_message_event_t *>(event);
        QWindow *handle = m_Window->windowHandle();
        if (!handle || message->format != 32 || message->type != m_Protocols || message->data.data32[0] != m_Delete
            || message->window != xcb_window_t(handle->winId()))
            return false;
        // Unblocked, Qt delivers it as the window's close event itself.
        QWindow *modal = QGuiApplication::modalWindow();
        if (!modal || modal == handle)
            return false;
        // At once, as a close event would come: Qt drops the message after
        // this (a call queued from here can wait long for a loop to run it).
        if (m_Asked)
            m_Asked();
#else
        (void)EventType;
        (void)Message;
#endif
        // False even after the callback ran: Qt still handles the message as usual.
        return false;
    }

private:
    QPointer<QWidget> m_Window;
    std::function<void()> m_Asked;
    std::uint32_t m_Protocols = 0, m_Delete = 0;
};

TCloseAskedWatch::TCloseAskedWatch(QWidget *Window, std::function<void()> Asked)
    : m_Window(Window), m_Filter(std::make_unique<TFilter>(Window, std::move(Asked)))
{
}

// Defined here, where TFilter is complete, because the unique_ptr has to delete it.
TCloseAskedWatch::~TCloseAskedWatch() = default;
