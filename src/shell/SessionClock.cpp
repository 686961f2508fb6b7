#include "shell/SessionClock.h"

#include <QTimer>

#include <chrono>

namespace {

class TSteadyTicker final : public TSessionClock::TTicker
{
public:
    TSteadyTicker(int IntervalMs, std::function<void()> Tick)
    {
        m_Timer.setInterval(IntervalMs);
        QObject::connect(&m_Timer, &QTimer::timeout, [Tick = std::move(Tick)] { Tick(); });
        m_Timer.start();
    }

private:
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
        return std::make_unique<TSteadyTicker>(IntervalMs, std::move(Tick));
    }
};

TSteadyClock g_Steady;
TSessionClock *g_Installed = nullptr;

} // namespace

TSessionClock &SessionClock() { return g_Installed ? *g_Installed : g_Steady; }

TSessionClock *SetSessionClock(TSessionClock *Clock)
{
    TSessionClock *previous = g_Installed;
    g_Installed = Clock;
    return previous;
}
