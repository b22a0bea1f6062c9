/*
 * Feeds written bytes to the engine and hands its replies back later through bytesReceived. Each
 * write queues the replies in m_pending and schedules markReady after their delays; markReady then
 * sends from the front as far as entries are ready. A write needs a successful open first, and
 * close drops what is still queued.
 */
#include "device/simulatedlink.h"

#include <QPointer>
#include <QTimer>

namespace {
const QString kUnplugged = QStringLiteral("the simulated analyser was unplugged");
}

SimulatedLink::SimulatedLink(std::shared_ptr<SimAnalyser> engine, QObject* parent)
    : SerialLink(parent), m_engine(std::move(engine))
{
    m_schedule = [this](int delayMs, std::function<void()> fn) { QTimer::singleShot(delayMs, this, std::move(fn)); };
}

bool SimulatedLink::open()
{
    m_open = !m_engine->vanished();
    m_error = m_open ? QString() : kUnplugged;
    return m_open;
}

void SimulatedLink::close()
{
    m_open = false;
    m_pending.clear();
}

bool SimulatedLink::write(const QByteArray& bytes)
{
    if (!m_open) {
        m_error = m_engine->vanished() ? kUnplugged : QStringLiteral("the port is not open");
        return false;
    }
    for (SimReply& reply : m_engine->receive(std::string_view(bytes.constData(), size_t(bytes.size()))))
        enqueue(QByteArray::fromStdString(reply.bytes), reply.delayMs);
    // The unplugging rides on the last queued reply, so earlier ones still arrive; an empty entry
    // carries it if none is queued.
    if (m_engine->vanished()) {
        if (m_pending.empty())
            enqueue(QByteArray(), 0);
        m_pending.back().vanish = true;
    }
    return true;
}

void SimulatedLink::enqueue(QByteArray bytes, int delayMs)
{
    Pending p;
    p.seq = m_nextSeq++;
    p.bytes = std::move(bytes);
    m_pending.push_back(std::move(p));
    // A scheduler handed in may fire after the link is destroyed.
    QPointer<SimulatedLink> self(this);
    m_schedule(delayMs, [self, seq = m_pending.back().seq] {
        if (self)
            self->markReady(seq);
    });
}

void SimulatedLink::markReady(std::uint64_t seq)
{
    for (Pending& p : m_pending)
        if (p.seq == seq)
            p.ready = true;
    // a serial line is first in, first out: a quick reply waits for a slow one before it
    while (m_open && !m_pending.empty() && m_pending.front().ready) {
        // Taken out before the signal, since a slot may call close or write and change the queue.
        Pending p = std::move(m_pending.front());
        m_pending.pop_front();
        if (!p.bytes.isEmpty())
            emit bytesReceived(p.bytes);
        if (p.vanish && m_open) {
            close();
            m_error = kUnplugged;
            emit failed(QSerialPort::ResourceError, m_error);
            return;
        }
    }
}
