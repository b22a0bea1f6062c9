#pragma once
// Cuts received bytes into packets at a stop string. Plain C++.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

class LineSplitter {
public:
    using PacketFn = std::function<void(std::string_view)>;
    static constexpr std::size_t kMaxPending = 1024;

    // A different stop string discards the pending text.
    void setStopString(std::string_view stop);
    const std::string& stopString() const { return m_stop; }

    // Appends the bytes and delivers every completed packet, in order, without
    // its stop string. Pending text that reaches kMaxPending without a stop
    // string is discarded, and so is the rest of that line up to the next stop
    // string: a line's tail alone is never a packet.
    // Returns how many bytes it took: all, unless a handler called interrupt().
    std::size_t feed(std::string_view bytes, const PacketFn& onPacket);
    // From a packet handler: feed() returns right after that packet, so the
    // bytes behind it can be read another way (a binary block).
    void interrupt() { m_interrupted = true; }
    // Whether the pending text is a prompt alone, as a reply of unknown length ends.
    bool promptPending(std::string_view prompt) const;

    const std::string& pending() const { return m_pending; }
    // Whether text is being dropped until the next stop string.
    bool discarding() const { return m_discarding; }
    void clear()
    {
        m_pending.clear();
        m_discarding = false;
    }

private:
    bool endsWithStop() const;

    std::string m_stop = "\r";
    std::string m_pending;
    // While set, m_pending keeps only the last characters, enough to find a
    // stop string that arrives split over two reads.
    bool m_discarding = false;
    bool m_interrupted = false;
};
