#pragma once
// The clock the session keeps time by: a tick count in milliseconds (a
// steady count that wraps at 2^32, never the wall clock, so that a change of
// the system's time neither eats nor adds test time) and the repeating
// ticker that drives time keeping. The process's clock is the steady clock
// with a Qt timer; a test installs one it moves itself, so that what happens
// at a time limit is decided by the test and not by the machine's load.

#include <QtGlobal>

#include <functional>
#include <memory>

class TSessionClock
{
public:
    class TTicker
    {
    public:
        // Destroying a ticker stops it.
        virtual ~TTicker() = default;
    };

    virtual ~TSessionClock() = default;
    // Milliseconds since an arbitrary start; differences are taken modulo
    // 2^32, so they stay right across the wrap.
    virtual quint32 TickCount() const = 0;
    // Calls Tick every IntervalMs from the event loop until the ticker goes.
    virtual std::unique_ptr<TTicker> StartTicker(int IntervalMs, std::function<void()> Tick) = 0;
};

// The program's ticker, which the steady clock starts: a Qt timer whose
// ticks reach Tick from the event loop, also from a loop that an earlier
// tick runs (a box it opened). A test clock that sets only the tick count
// starts it to tick as the program does.
std::unique_ptr<TSessionClock::TTicker> StartEventLoopTicker(int IntervalMs, std::function<void()> Tick);
// The installed clock (the steady clock when none is installed).
TSessionClock &SessionClock();
// Installs the clock of every later reading and ticker (not owned; null
// restores the steady clock). Returns the previous one, null for the
// steady clock. Tickers already started keep the clock that made them.
TSessionClock *SetSessionClock(TSessionClock *Clock);
