/*
 * Collects received bytes in m_pending until they end with the stop string, then hands the text
 * before it to the caller's handler. feed() goes byte by byte and keeps its state between calls,
 * so a packet or a stop string may arrive split over several reads. A line that grows to
 * kMaxPending starts a discarding state, which lasts until the next stop string or clear().
 */
#include "protocol/linesplitter.h"

void LineSplitter::setStopString(std::string_view stop)
{
    if (stop != m_stop) {
        m_stop = std::string(stop);
        clear();
    }
}

bool LineSplitter::endsWithStop() const
{
    return m_pending.size() >= m_stop.size()
           && std::string_view(m_pending).substr(m_pending.size() - m_stop.size()) == m_stop;
}

bool LineSplitter::promptPending(std::string_view prompt) const
{
    // With "\r" as the stop string, the '\n' of a "\r\n" stays at the front of the pending text,
    // ahead of the prompt.
    std::string_view p = m_pending;
    while (!p.empty() && (p.front() == '\n' || p.front() == '\r'))
        p.remove_prefix(1);
    return !m_discarding && p == prompt;
}

std::size_t LineSplitter::feed(std::string_view bytes, const PacketFn& onPacket)
{
    if (m_stop.empty()) {
        // nothing can end a packet; keep only what the limit allows
        m_pending.append(bytes);
        if (m_pending.size() >= kMaxPending)
            m_pending.clear();
        return bytes.size();
    }
    const char last = m_stop.back();
    // An interrupt() called before this feed() has no effect on it.
    m_interrupted = false;
    std::size_t used = 0;
    for (const char c : bytes) {
        ++used;
        m_pending.push_back(c);
        const bool stopped = c == last && endsWithStop();
        if (m_discarding) {
            if (stopped) {
                m_discarding = false;
                m_pending.clear();
            } else if (m_pending.size() >= m_stop.size()) {
                // One byte in, one out: m_stop.size() - 1 characters stay, so a "\r\n" split
                // between two reads is still found.
                m_pending.erase(0, 1);
            }
            continue;
        }
        if (stopped) {
            // the packet is moved out first so a handler may feed or reconfigure us
            std::string packet = std::move(m_pending);
            m_pending.clear();
            packet.resize(packet.size() - m_stop.size());
            onPacket(packet);
            if (m_interrupted) {
                m_interrupted = false;
                // The stop string is counted in used and m_pending was emptied before the handler
                // ran, so the caller goes on at bytes[used].
                return used;
            }
            continue;
        }
        if (m_pending.size() >= kMaxPending) {
            // keep what may be the start of a stop string
            m_pending.erase(0, m_pending.size() - (m_stop.size() - 1));
            m_discarding = true;
        }
    }
    return used;
}
