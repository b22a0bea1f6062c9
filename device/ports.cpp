/*
 * Translates between port numbers, device paths and "COM" names, and discovers which ports are
 * present. Each direction goes through PortDevicePath, so a path mapped in the settings counts
 * everywhere. By default discovery runs from SystemDeviceNames through ListDosDevices to
 * FindPorts, which parses the names back into numbers.
 */
#include "device/ports.h"

#include "data/settings.h"

#include "data/numfmt.h"

#include <charconv>
#include <filesystem>
#include <system_error>

namespace {

bool exists(const std::string& path)
{
    // With an error code the check does not throw; a path that cannot be examined counts as
    // absent.
    std::error_code ec;
    return !path.empty() && std::filesystem::exists(path, ec);
}

} // namespace

std::string PortDevicePath(int n)
{
    if (n < 1 || n > kMaxPort)
        return {};
    const std::string mapped = ReadIniString("ports", IntText(n), "");
    if (!mapped.empty())
        return mapped;
    // Port 1 gives ttyACM0, 10 gives ttyACM9, 11 gives ttyUSB0 and 20 gives ttyUSB9.
    return n <= 10 ? "/dev/ttyACM" + IntText(n - 1) : "/dev/ttyUSB" + IntText(n - 11);
}

int PortNumberOf(const std::string& devicePath)
{
    std::error_code ec;
    const std::filesystem::path target = std::filesystem::weakly_canonical(devicePath, ec);
    for (int n = 1; n <= kMaxPort; ++n) {
        const std::string p = PortDevicePath(n);
        // Equal text matches even when the path cannot be resolved. If several numbers reach one
        // device, the lowest wins.
        if (p == devicePath)
            return n;
        std::error_code ec2;
        if (!ec && std::filesystem::weakly_canonical(p, ec2) == target && !ec2)
            return n;
    }
    return 0;
}

int PortNumberFromName(std::string_view name)
{
    if (name.size() < 4 || name.substr(0, 3) != "COM" || name[3] == '0')
        return 0;
    int n = 0;
    const char* end = name.data() + name.size();
    const auto r = std::from_chars(name.data() + 3, end, n);
    // "COM7x" fails because parsing stops before the end, "COM-1" and "COM21" because of the
    // range.
    if (r.ec != std::errc() || r.ptr != end || n < 1 || n > kMaxPort)
        return 0;
    return n;
}

std::vector<std::string> SystemDeviceNames()
{
    std::vector<std::string> names;
    for (int n = 1; n <= kMaxPort; ++n)
        if (exists(PortDevicePath(n)))
            names.push_back("COM" + IntText(n));
    return names;
}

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
        // Bit 0 stays unused and bit 20 is the highest, so 32 bits are enough.
        PortSet |= 1u << n;
        ++count;
    }
    PortCount = count;
    return count;
}
