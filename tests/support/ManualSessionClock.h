#pragma once
// A session clock that moves only when the test says so. Installed for its
// lifetime (the previous clock comes back afterwards). Advance moves the
// tick count on in steps of the tickers' interval and calls every ticker
// whose time has come, as the event loop would, so a test of time keeping
// runs the same ticks however loaded the machine is.

#include "shell/SessionClock.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

class TManualSessionClock final : public TSessionClock
{
public:
    explicit TManualSessionClock(quint32 Start = 1000) : m_Now(Start), m_Previous(SetSessionClock(this)) {}
    ~TManualSessionClock() override
    {
        SetSessionClock(m_Previous);
        for (TManualTicker *Ticker : m_Tickers)
            Ticker->Clock = nullptr;
    }
    TManualSessionClock(const TManualSessionClock &) = delete;
    TManualSessionClock &operator=(const TManualSessionClock &) = delete;

    quint32 TickCount() const override { return m_Now; }

    std::unique_ptr<TTicker> StartTicker(int IntervalMs, std::function<void()> Tick) override
    {
        return std::make_unique<TManualTicker>(this, IntervalMs, std::move(Tick), m_Now);
    }

    // Moves the count on by Ms, one millisecond step at a time as far as
    // the tickers care: each ticker is called once per interval passed, at
    // the count it falls due (a ticker may run nested loops and dialogs).
    void Advance(quint32 Ms)
    {
        const quint32 End = m_Now + Ms;
        for (;;) {
            TManualTicker *Due = nullptr;
            quint32 DueIn = End - m_Now;
            for (TManualTicker *T : m_Tickers) {
                const quint32 In = T->Next - m_Now;
                if (In <= DueIn) {
                    Due = T;
                    DueIn = In;
                }
            }
            if (!Due) {
                m_Now = End;
                return;
            }
            m_Now += DueIn;
            Due->Next = m_Now + quint32(Due->Interval);
            Due->Tick();
        }
    }
    // Moves the count on without calling any ticker.
    void Jump(quint32 Ms)
    {
        m_Now += Ms;
        for (TManualTicker *T : m_Tickers)
            T->Next = m_Now + quint32(T->Interval);
    }
    int Tickers() const { return int(m_Tickers.size()); }

private:
    struct TManualTicker final : TTicker
    {
        TManualTicker(TManualSessionClock *Owner, int Ms, std::function<void()> Fn, quint32 Now)
            : Clock(Owner), Interval(std::max(1, Ms)), Next(Now + quint32(Interval)), Tick(std::move(Fn))
        {
            Clock->m_Tickers.push_back(this);
        }
        ~TManualTicker() override
        {
            if (Clock)
                std::erase(Clock->m_Tickers, this);
        }
        TManualSessionClock *Clock;
        int Interval;
        quint32 Next;
        std::function<void()> Tick;
    };

    quint32 m_Now;
    TSessionClock *m_Previous;
    std::vector<TManualTicker *> m_Tickers;
};
