#pragma once
// The simulated analyser as a link: its replies come back through the event
// queue, after the delay its faults ask for, and strictly in order.
#include "device/seriallink.h"
#include "sim/simanalyser.h"

#include <deque>
#include <functional>
#include <memory>

class SimulatedLink : public SerialLink {
    Q_OBJECT
public:
    // Runs fn after delayMs; tests hand in their own clock's timeline.
    using Scheduler = std::function<void(int delayMs, std::function<void()> fn)>;

    explicit SimulatedLink(std::shared_ptr<SimAnalyser> engine = std::make_shared<SimAnalyser>(),
                           QObject* parent = nullptr);

    void setScheduler(Scheduler scheduler) { m_schedule = std::move(scheduler); }
    SimAnalyser& engine() { return *m_engine; }

    bool open() override;
    void close() override;
    bool isOpen() const override { return m_open; }
    bool write(const QByteArray& bytes) override;
    QString name() const override { return QStringLiteral("simulated analyser"); }
    QString errorString() const override { return m_error; }

private:
    struct Pending {
        std::uint64_t seq = 0;
        QByteArray bytes;
        bool ready = false;
        bool vanish = false;
    };
    void enqueue(QByteArray bytes, int delayMs);
    void markReady(std::uint64_t seq);

    std::shared_ptr<SimAnalyser> m_engine;
    Scheduler m_schedule;
    std::deque<Pending> m_pending;
    std::uint64_t m_nextSeq = 0;
    bool m_open = false;
    QString m_error;
};
