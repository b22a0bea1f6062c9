/*
 * Translates between port numbers, "COM" names and Linux device paths, and finds which ports are
 * present. A TPortMap takes its paths from the settings once and answers from that copy; the free
 * functions build a fresh map per call, so they see current settings at the cost of another read.
 * Discovery goes from SystemDeviceNames through ListDosDevices to FindPorts, which turns the names
 * back into numbers.
 */
#include "device/ports.h"

#include "data/numfmt.h"
#include "data/settings.h"

#include <charconv>
#include <filesystem>
#include <system_error>

namespace {

bool exists(const std::string& path)
{
    std::error_code ec;
    return !path.empty() && std::filesystem::exists(path, ec);
}

// "" when the path does not resolve: symbolic links followed, the missing tail kept as written
std::string resolved(const std::string& path, bool& ok)
{
    std::error_code ec;
    const std::filesystem::path p = std::filesystem::weakly_canonical(path, ec);
    ok = !ec;
    return ok ? p.string() : std::string();
}

}   // namespace

TPortMap::TPortMap() : TPortMap(TIniSnapshot()) {}

TPortMap::TPortMap(const TIniSnapshot& settings)
{
    // Port n sits at index n - 1. An empty setting counts as unmapped and gets the fixed path: 3
    // gives /dev/ttyACM2, 11 gives /dev/ttyUSB0 and 20 gives /dev/ttyUSB9.
    for (int n = 1; n <= kMaxPort; ++n) {
        Port& p = m_ports[n - 1];
        p.path = settings.String("ports", IntText(n), "");
        p.mapped = !p.path.empty();
        if (!p.mapped)
            p.path = n <= 10 ? "/dev/ttyACM" + IntText(n - 1) : "/dev/ttyUSB" + IntText(n - 11);
    }
}

const TPortMap::Port* TPortMap::port(int n) const
{
    return n < 1 || n > kMaxPort ? nullptr : &m_ports[n - 1];
}

const std::string& TPortMap::Path(int n) const
{
    // Static because a reference is returned, which must outlive the call.
    static const std::string none;
    const Port* p = port(n);
    return p ? p->path : none;
}

bool TPortMap::Mapped(int n) const
{
    const Port* p = port(n);
    return p && p->mapped;
}

// The lowest matching number wins, by equal text or by equal resolved path. Canonical paths are
// worked out on first need and kept in mutable fields, so this const method writes to the map and
// must not run on one map from two threads at once.
int TPortMap::NumberOf(const std::string& devicePath) const
{
    bool targetOk = false;
    const std::string target = resolved(devicePath, targetOk);
    for (int n = 1; n <= kMaxPort; ++n) {
        const Port& p = m_ports[n - 1];
        if (p.path == devicePath)
            return n;
        // A path that cannot be resolved can still match a port by its exact text.
        if (!targetOk)
            continue;
        if (!p.resolved) {
            p.canonical = resolved(p.path, p.resolvable);
            p.resolved = true;
        }
        if (p.resolvable && p.canonical == target)
            return n;
    }
    return 0;
}

std::string PortDevicePath(int n)
{
    // The path is copied into the result before the temporary map is destroyed.
    return TPortMap().Path(n);
}

int PortNumberOf(const std::string& devicePath)
{
    return TPortMap().NumberOf(devicePath);
}

int PortNumberFromName(std::string_view name)
{
    // The length test guards name[3]. "COM07" stops here for its zero; "COM7x", "COM-3" and
    // "COM21" fail the tests below.
    if (name.size() < 4 || name.substr(0, 3) != "COM" || name[3] == '0')
        return 0;
    int n = 0;
    const char* end = name.data() + name.size();
    const auto r = std::from_chars(name.data() + 3, end, n);
    if (r.ec != std::errc() || r.ptr != end || n < 1 || n > kMaxPort)
        return 0;
    return n;
}

std::vector<std::string> SystemDeviceNames()
{
    const TPortMap map;
    std::vector<std::string> names;
    for (int n = 1; n <= kMaxPort; ++n)
        if (exists(map.Path(n)))
            names.push_back("COM" + IntText(n));
    return names;
}

// Appends without clearing list. A name shorter than the prefix does not match.
void ListDosDevices(std::vector<std::string>& list, std::string_view prefix, const DeviceNameSource& source)
{
    for (const std::string& name : source())
        if (name.compare(0, prefix.size(), prefix) == 0)
            list.push_back(name);
}

int TPortDiscovery::FindPorts(IVNAUserInterface& ui)
{
    std::vector<std::string> names;
    ListDosDevices(names, "COM", m_source);
    PortSet = 0;
    int count = 0;
    for (const std::string& name : names) {
        // "COM" names without a number 1..20 name no port the menu could offer
        const int n = PortNumberFromName(name);
        if (n == 0)
            continue;
        ui.Log("available COM port " + IntText(n));
        // Ports 1 and 11 give 0x2 | 0x800 = 0x802; bit 0 stays clear, as 0 means no port.
        PortSet |= 1u << n;
        ++count;
    }
    PortCount = count;
    return count;
}
