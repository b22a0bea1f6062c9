#pragma once
// The one way the device code waits: slices that keep handling events and end
// at a deadline, or as soon as the awaited reply is complete. The clock is
// replaceable so tests can say exactly in which slice a reply arrives.
#include <cstdint>
#include <functional>
#include <memory>

class WaitClock {
public:
    enum class PumpEnd { TimedOut, Woken, Quit };
    virtual ~WaitClock() = default;
    // Milliseconds of a monotonic clock.
    virtual std::int64_t NowMs() = 0;
    // Handles events until ms have passed, Wake() is called or the program quits.
    virtual PumpEnd Pump(std::int64_t ms) = 0;
    // Ends the running Pump; does nothing outside one.
    virtual void Wake() = 0;
};

// Blocks in a nested event loop with a precise timer: no CPU while nothing happens.
std::unique_ptr<WaitClock> MakeEventLoopClock();

class WaitPump {
public:
    explicit WaitPump(std::unique_ptr<WaitClock> clock = MakeEventLoopClock());

    void SetClock(std::unique_ptr<WaitClock> clock) { m_clock = std::move(clock); }
    WaitClock& Clock() { return *m_clock; }

    // About ms of handling events; returns early after Wake() or when the program quits.
    void WaitPumping(int ms);
    // Waits slices of sliceMs until done() holds or more than maxSlices have
    // passed; returns how many slices were counted (the one in which done()
    // became true included). Ends early when the program quits.
    int WaitSlices(int sliceMs, int maxSlices, const std::function<bool()>& done);

    void Wake() { m_clock->Wake(); }
    bool Quitting() const { return m_quitting; }

private:
    std::unique_ptr<WaitClock> m_clock;
    bool m_quitting = false;
};
