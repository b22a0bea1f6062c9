/*
 * Builds the list of serial devices with their port numbers, USB ids and, if asked, access hints.
 * ListSerialDevices takes its first entries from sysfs or from Qt's serial layer, depending on the
 * detail wanted, then adds port devices that source did not give and sorts by number. Each entry
 * starts in describe, while setUsbId is called apart where an id is known.
 */
#include "device/serialdevices.h"

#include "device/portaccess.h"
#include "device/ports.h"

#include <QFileInfo>
#include <QSerialPortInfo>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>

QString AccessHint(const QString& path)
{
    // The process look is left out: it costs a pass over /proc, and permission advice uses neither
    // the holder nor ModemManager.
    const TPortFacts facts = GatherPortFacts(QFile::encodeName(path).toStdString(), false);
    if (!facts.exists)
        return QStringLiteral("the device is not present");
    if (facts.mayReadWrite)
        return {};
    return QString::fromStdString(PortPermissionAdvice(facts));
}

namespace {

// An empty hint means access only when the hint was asked for. With Identity detail it stays empty
// and accessible stays false, so callers must not read the hint alone.
TSerialDeviceInfo describe(const QString& path, const TPortMap& ports, TDeviceDetail detail)
{
    TSerialDeviceInfo d;
    d.path = path;
    d.comNumber = ports.NumberOf(path.toStdString());
    d.exists = QFileInfo::exists(path);
    if (detail == TDeviceDetail::Access) {
        d.hint = AccessHint(path);
        d.accessible = d.exists && d.hint.isEmpty();
    }
    return d;
}

void setUsbId(TSerialDeviceInfo& d, quint16 vendor, quint16 product)
{
    d.hasUsbId = true;
    d.vendorId = vendor;
    d.productId = product;
    d.isAnalyser = vendor == kAnalyserVendorId && product == kAnalyserProductId;
}

// A four-digit hexadecimal id as sysfs writes it ("0483\n").
bool readId(const std::filesystem::path& file, quint16& id)
{
    std::ifstream in(file);
    std::string text;
    // Reading by word drops the newline, so the strict parse sees "0483" and gives 0x0483. A value
    // beyond 16 bits, such as "10000", is refused.
    if (!(in >> text))
        return false;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), id, 16);
    return r.ec == std::errc() && r.ptr == text.data() + text.size();
}

}   // namespace

QList<TUsbTerminal> UsbTerminals(const QString& classRoot, const QString& devRoot)
{
    QList<TUsbTerminal> found;
    std::error_code ec;
    const std::filesystem::directory_iterator end;
    // Errors land in ec instead of being thrown, so a missing class folder gives an empty list and
    // a failure midway ends the walk with what was found.
    for (auto it = std::filesystem::directory_iterator(QFile::encodeName(classRoot).toStdString(), ec);
         !ec && it != end; it.increment(ec)) {
        const std::filesystem::path device = it->path() / "device";
        // A separate error code, because the loop ends when ec is set and one odd entry must not
        // stop the rest.
        std::error_code ec2;
        if (!std::filesystem::exists(device, ec2))
            continue;   // a virtual terminal
        // the USB device is the terminal's device (its interface for CDC ACM) or one of its next two parents
        std::filesystem::path up = device;
        // "device" is a symbolic link, and the system follows it before applying "..", so the
        // climb goes through the real device's parents. Shortening the path as text would lead
        // back into the class folder instead.
        for (int level = 0; level < 3; ++level, up /= "..") {
            TUsbTerminal t;
            if (!readId(up / "idVendor", t.vendorId))
                continue;
            if (readId(up / "idProduct", t.productId)) {
                t.path = devRoot + '/' + QFile::decodeName(it->path().filename().string().c_str());
                found.push_back(t);
            }
            // The first folder with a readable vendor id ends the climb, even if its product id
            // cannot be read; the terminal is then left out.
            break;
        }
    }
    return found;
}

QList<TSerialDeviceInfo> ListSerialDevices(TDeviceDetail detail)
{
    // One map serves the whole listing, so the settings are read once and resolved port paths are
    // reused for each device.
    const TPortMap ports;
    QList<TSerialDeviceInfo> list;
    if (detail == TDeviceDetail::Identity) {
        for (const TUsbTerminal& t : UsbTerminals()) {
            TSerialDeviceInfo d = describe(t.path, ports, detail);
            setUsbId(d, t.vendorId, t.productId);
            list.push_back(d);
        }
    } else {
        for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
            TSerialDeviceInfo d = describe(info.systemLocation(), ports, detail);
            d.description = info.description();
            d.manufacturer = info.manufacturer();
            if (info.hasVendorIdentifier() && info.hasProductIdentifier())
                setUsbId(d, info.vendorIdentifier(), info.productIdentifier());
            list.push_back(d);
        }
    }
    // Mapped devices the serial layer does not list (pseudo-terminals, links, absent ones).
    for (int n = 1; n <= kMaxPort; ++n) {
        const QString path = QString::fromStdString(ports.Path(n));
        // The number is compared as well as the path, since a port mapped to a link may already be
        // listed under the device's own name.
        const bool known = std::any_of(list.cbegin(), list.cend(),
                                       [&](const TSerialDeviceInfo& d) { return d.comNumber == n || d.path == path; });
        if (known)
            continue;
        TSerialDeviceInfo d = describe(path, ports, detail);
        // A fixed path such as /dev/ttyUSB7 is shown only when it exists, but a device named in
        // the settings is listed even while absent.
        if (d.exists || ports.Mapped(n))
            list.push_back(d);
    }
    std::stable_sort(list.begin(), list.end(), [](const TSerialDeviceInfo& a, const TSerialDeviceInfo& b) {
        // Number 0 counts as 99, behind the highest port 20: 0, 12, 3 becomes 3, 12, 0. The stable
        // sort keeps unnumbered devices in the order they were found.
        return (a.comNumber == 0 ? 99 : a.comNumber) < (b.comNumber == 0 ? 99 : b.comNumber);
    });
    return list;
}
