#pragma once
// Port numbers and the devices behind them on Linux: /dev/ttyACM0..9 are
// COM 1..10, /dev/ttyUSB0..9 are COM 11..20, and the settings section "ports"
// may give any number 1..20 another device path (it wins over the fixed ones).
#include "device/userinterface.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class TIniSnapshot;

inline constexpr int kMaxPort = 20;

// The device path of port n ("" when n is outside 1..20).
std::string PortDevicePath(int n);
// The port number whose device is this path (symbolic links followed); 0 for none.
int PortNumberOf(const std::string& devicePath);

// Every port's device path from one read of the settings, each resolved at
// most once: a listing asks about many devices, and a reread of the file and a
// walk of every path per question cost a start hundreds of file operations.
class TPortMap {
public:
    TPortMap();   // the settings as they are now
    explicit TPortMap(const TIniSnapshot& settings);
    // PortDevicePath(n) as it was when the map was made
    const std::string& Path(int n) const;
    // the settings give n a device of its own
    bool Mapped(int n) const;
    // PortNumberOf(devicePath) as it was when the map was made
    int NumberOf(const std::string& devicePath) const;

private:
    struct Port {
        std::string path;
        bool mapped = false;
        mutable bool resolved = false;
        mutable bool resolvable = false;
        mutable std::string canonical;
    };
    const Port* port(int n) const;
    std::array<Port, kMaxPort> m_ports;
};

// The number n of a name "COM<n>" (1..20, no leading zero); 0 for any other name.
int PortNumberFromName(std::string_view name);

// The device names present, as the operating system would list them: "COM<n>"
// for every port number whose device exists.
using DeviceNameSource = std::function<std::vector<std::string>()>;
std::vector<std::string> SystemDeviceNames();

// Appends every device name that begins with prefix (case-sensitive; an empty
// prefix takes all), in the order the source gives them.
void ListDosDevices(std::vector<std::string>& list, std::string_view prefix,
                    const DeviceNameSource& source = SystemDeviceNames);

// The ports found by the last discovery.
class TPortDiscovery {
public:
    explicit TPortDiscovery(DeviceNameSource source = SystemDeviceNames) : m_source(std::move(source)) {}
    void SetSource(DeviceNameSource source) { m_source = std::move(source); }

    // Rebuilds PortSet from the names "COM1".."COM20" found, logging each one
    // as "available COM port n"; returns and keeps the count.
    int FindPorts(IVNAUserInterface& ui);

    std::uint32_t PortSet = 0;   // bit n = port n
    int PortCount = 0;

private:
    DeviceNameSource m_source;
};
