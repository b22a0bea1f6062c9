/*
 * Blocks the caller for a time while Qt events are still handled, ending early on a wake-up or
 * when the program quits. WaitSlices repeats WaitPumping and tests its condition after each slice,
 * and WaitPumping has the clock pump until a deadline. A quit is kept in m_quitting, after which
 * no wait pumps again.
 */
#include "device/waitpump.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

namespace {

// Any other code from exec() counts as a quit, so the program must not exit with either value.
constexpr int kTimedOut = 0x5e1;
constexpr int kWoken = 0x5e2;

class EventLoopClock : public WaitClock {
public:
    EventLoopClock() { m_elapsed.start(); }

    std::int64_t NowMs() override { return m_elapsed.elapsed(); }

    PumpEnd Pump(std::int64_t ms) override
    {
        if (QCoreApplication::closingDown())
            return PumpEnd::Quit;
        QEventLoop loop;
        QTimer timer;
        timer.setSingleShot(true);
        timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer, &QTimer::timeout, &loop, [&loop] { loop.exit(kTimedOut); });
        // A handler run by exec() may start another Pump. Wake() then ends the innermost loop, and
        // restoring the outer one makes it reachable again.
        QEventLoop* outer = m_loop;
        m_loop = &loop;
        timer.start(static_cast<int>(ms));
        const int rc = loop.exec();
        m_loop = outer;
        if (rc == kTimedOut)
            return PumpEnd::TimedOut;
        if (rc == kWoken)
            return PumpEnd::Woken;
        // anything else is QCoreApplication::exit() ending every loop
        return PumpEnd::Quit;
    }

    void Wake() override
    {
        if (m_loop)
            m_loop->exit(kWoken);
    }

private:
    QElapsedTimer m_elapsed;
    QEventLoop* m_loop = nullptr;
};

}   // namespace

std::unique_ptr<WaitClock> MakeEventLoopClock()
{
    return std::make_unique<EventLoopClock>();
}

WaitPump::WaitPump(std::unique_ptr<WaitClock> clock) : m_clock(std::move(clock)) {}

void WaitPump::WaitPumping(int ms)
{
    if (m_quitting)
        return;
    // Fixed once, so rounds do not add up: a 50 ms wait whose pump ends at 48 pumps 2 more.
    const std::int64_t deadline = m_clock->NowMs() + ms;
    for (std::int64_t remaining = ms; remaining > 0; remaining = deadline - m_clock->NowMs()) {
        switch (m_clock->Pump(remaining)) {
        case WaitClock::PumpEnd::TimedOut: break;
        case WaitClock::PumpEnd::Woken: return;
        case WaitClock::PumpEnd::Quit: m_quitting = true; return;
        }
    }
}

int WaitPump::WaitSlices(int sliceMs, int maxSlices, const std::function<bool()>& done)
{
    int count = 0;
    // The count is at least 1, even if done() held beforehand; with maxSlices 3 it can reach 4.
    do {
        WaitPumping(sliceMs);
        ++count;
    } while (!done() && count <= maxSlices && !m_quitting);
    return count;
}
