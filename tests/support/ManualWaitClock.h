#pragma once
// A wait clock that moves only when the test says so. Installed for its
// lifetime (the previous clock comes back afterwards): a blocking download's
// deadline then passes exactly when the test calls Advance, whatever the
// machine's load. Advance rings the alarms that have come due at once, so
// call it from inside the wait (a timer's or a notification's handler), as
// the real alarms ring from the event loop.

#include "platform/net/URL_Loader.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class TManualWaitClock final : public TWaitClock
{
public:
    TManualWaitClock() : m_Previous(SetWaitClock(this)) {}
    ~TManualWaitClock() override { SetWaitClock(m_Previous); }
    TManualWaitClock(const TManualWaitClock &) = delete;
    TManualWaitClock &operator=(const TManualWaitClock &) = delete;

    TTimePoint Now() const override { return m_Now; }

    std::unique_ptr<TAlarm> MakeAlarm(std::function<void()> Ring) override
    {
        return std::make_unique<TManualAlarm>(*this, std::move(Ring));
    }

    // Moves the time on and rings, in time order, every alarm now due; an
    // alarm set again for a time already reached rings at the next Advance.
    void Advance(std::chrono::milliseconds By)
    {
        m_Now += By;
        std::vector<TManualAlarm *> Rung;
        for (;;) {
            TManualAlarm *Due = nullptr;
            for (TManualAlarm *Alarm : m_Alarms)
                if (Alarm->When && *Alarm->When <= m_Now && std::find(Rung.begin(), Rung.end(), Alarm) == Rung.end() &&
                    (!Due || *Alarm->When < *Due->When))
                    Due = Alarm;
            if (!Due)
                return;
            Rung.push_back(Due);
            Due->When.reset();
            Due->Ring(); // may set it again, or destroy other alarms
        }
    }

    // Alarms set and not yet rung.
    int PendingAlarms() const
    {
        return int(std::count_if(m_Alarms.begin(), m_Alarms.end(), [](const TManualAlarm *A) { return A->When.has_value(); }));
    }

private:
    struct TManualAlarm final : TAlarm
    {
        TManualAlarm(TManualWaitClock &Owner, std::function<void()> Ring) : Clock(Owner), Ring(std::move(Ring))
        {
            Clock.m_Alarms.push_back(this);
        }
        ~TManualAlarm() override { std::erase(Clock.m_Alarms, this); }
        void Set(TTimePoint At) override { When = At; }

        TManualWaitClock &Clock;
        std::function<void()> Ring;
        std::optional<TTimePoint> When;
    };

    TTimePoint m_Now{};
    TWaitClock *m_Previous;
    std::vector<TManualAlarm *> m_Alarms;
};
