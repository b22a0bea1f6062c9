#pragma once
// What the device tests share: a clock whose time only moves when the code
// under test waits, a user interface that records what it is told, and a
// device talking to the in-process simulated analyser on that clock.
#include "device/simulatedlink.h"
#include "device/userinterface.h"
#include "device/vnadevice.h"
#include "device/waitpump.h"

#include <QCoreApplication>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

// Virtual milliseconds. A wait jumps to the next thing scheduled within it and
// runs it there, so "the reply arrives 190 ms after the command" lands in the
// 10th slice of 20 ms every time.
class FakeClock : public WaitClock {
public:
    std::int64_t NowMs() override { return m_now; }

    PumpEnd Pump(std::int64_t ms) override
    {
        const std::int64_t target = m_now + ms;
        m_woken = false;
        ++m_pumps;
        for (;;) {
            QCoreApplication::processEvents();
            if (m_woken)
                return PumpEnd::Woken;
            auto next = m_timeline.begin();
            if (next == m_timeline.end() || next->first > target) {
                m_now = target;
                return PumpEnd::TimedOut;
            }
            m_now = std::max(m_now, next->first);
            std::function<void()> fn = std::move(next->second);
            m_timeline.erase(next);
            fn();
        }
    }

    void Wake() override { m_woken = true; }

    void At(std::int64_t ms, std::function<void()> fn) { m_timeline.emplace(ms, std::move(fn)); }
    SimulatedLink::Scheduler Scheduler()
    {
        return [this](int delayMs, std::function<void()> fn) { At(m_now + delayMs, std::move(fn)); };
    }
    int Pumps() const { return m_pumps; }

private:
    std::int64_t m_now = 0;
    bool m_woken = false;
    int m_pumps = 0;
    std::multimap<std::int64_t, std::function<void()>> m_timeline;
};

struct ShownMessage {
    std::string text;
    DlgKind kind;
    std::uint32_t buttons;
};

class RecordingUi : public IVNAUserInterface {
public:
    int MessageDlg(const std::string& text, DlgKind kind, std::uint32_t buttons) override
    {
        messages.push_back({text, kind, buttons});
        if (onMessage)
            onMessage();
        return kind == DlgKind::Confirmation ? answer : DlgResult::OK;
    }
    void Log(const std::string& line) override { log.push_back(line); }

    std::vector<std::string> texts() const
    {
        std::vector<std::string> t;
        for (const ShownMessage& m : messages)
            t.push_back(m.text);
        return t;
    }

    std::vector<ShownMessage> messages;
    std::vector<std::string> log;
    int answer = DlgResult::Yes;
    std::function<void()> onMessage;
};

// A device connected to the simulated analyser, with a fake clock.
struct SimRig {
    explicit SimRig(char sep = '.') : device(sweep, ui, sep)
    {
        auto c = std::make_unique<FakeClock>();
        clock = c.get();
        device.Waiter().SetClock(std::move(c));
        Connect();
    }
    bool Connect()
    {
        auto link = std::make_unique<SimulatedLink>(sim);
        link->setScheduler(clock->Scheduler());
        return device.ConnectLink(std::move(link), QStringLiteral("simulated analyser"));
    }
    // The analyser becomes this model and is asked version, info and help as a
    // connection does; what it received until then is forgotten.
    void DetectAs(SimModel model)
    {
        sim->setModel(model);
        device.DetectFirmware();
        sim->clearReceived();
    }

    TSweepRecord sweep;
    RecordingUi ui;
    std::shared_ptr<SimAnalyser> sim = std::make_shared<SimAnalyser>();
    TVNADevice device;
    FakeClock* clock = nullptr;
};
