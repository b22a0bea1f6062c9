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
    // string is discarded.
    void feed(std::string_view bytes, const PacketFn& onPacket);

    const std::string& pending() const { return m_pending; }
    void clear() { m_pending.clear(); }

private:
    std::string m_stop = "\r";
    std::string m_pending;
};
