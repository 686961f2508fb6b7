#include "shell/SessionClock.h"

#include <QTimer>

#include <chrono>

namespace {

class TEventLoopTicker final : public TSessionClock::TTicker
{
public:
    TEventLoopTicker(int IntervalMs, std::function<void()> Tick) : m_Tick(std::move(Tick))
    {
        m_Timer.setInterval(IntervalMs);
        // A tick may open a box and wait in its loop. Qt never delivers a
        // timer again while its last timeout is still being handled, so a
        // tick run from the timeout itself would stop the clock shown
        // until the box closed. Handed on through the event queue, the
        // timeout has returned, and the next ticks come inside that loop.
        QObject::connect(&m_Timer, &QTimer::timeout, &m_Timer, [this] {
            QMetaObject::invokeMethod(
                &m_Timer, [this] { m_Tick(); }, Qt::QueuedConnection);
        });
        m_Timer.start();
    }

private:
    std::function<void()> m_Tick;
    // Destroyed first: a tick still queued goes with it.
    QTimer m_Timer;
};

class TSteadyClock final : public TSessionClock
{
public:
    quint32 TickCount() const override
    {
        const auto ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch());
        return quint32(quint64(ms.count()));
    }
    std::unique_ptr<TTicker> StartTicker(int IntervalMs, std::function<void()> Tick) override
    {
        return StartEventLoopTicker(IntervalMs, std::move(Tick));
    }
};

TSteadyClock g_Steady;
TSessionClock *g_Installed = nullptr;

} // namespace

std::unique_ptr<TSessionClock::TTicker> StartEventLoopTicker(int IntervalMs, std::function<void()> Tick)
{
    return std::make_unique<TEventLoopTicker>(IntervalMs, std::move(Tick));
}

TSessionClock &SessionClock() { return g_Installed ? *g_Installed : g_Steady; }

TSessionClock *SetSessionClock(TSessionClock *Clock)
{
    TSessionClock *previous = g_Installed;
    g_Installed = Clock;
    return previous;
}
