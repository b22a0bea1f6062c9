/*
 * Builds the list of serial devices with their port number, USB identity and access state.
 * ListSerialDevices takes the ports the serial layer reports, adds those reachable only by port
 * number, and sorts the result; describe fills the fields common to both kinds.
 */
#include "device/serialdevices.h"

#include "data/settings.h"
#include "device/portaccess.h"
#include "device/ports.h"

#include <QFileInfo>
#include <QSerialPortInfo>

#include <algorithm>

QString AccessHint(const QString& path)
{
    // Skips the pass over /proc, which would otherwise run once for every device listed.
    const TPortFacts facts = GatherPortFacts(QFile::encodeName(path).toStdString(), false);
    if (!facts.exists)
        return QStringLiteral("the device is not present");
    if (facts.mayReadWrite)
        return {};
    return QString::fromStdString(PortPermissionAdvice(facts));
}

namespace {

TSerialDeviceInfo describe(const QString& path)
{
    TSerialDeviceInfo d;
    d.path = path;
    d.comNumber = PortNumberOf(path.toStdString());
    d.exists = QFileInfo::exists(path);
    d.hint = AccessHint(path);
    d.accessible = d.exists && d.hint.isEmpty();
    return d;
}

} // namespace

QList<TSerialDeviceInfo> ListSerialDevices()
{
    QList<TSerialDeviceInfo> list;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        TSerialDeviceInfo d = describe(info.systemLocation());
        d.description = info.description();
        d.manufacturer = info.manufacturer();
        d.hasUsbId = info.hasVendorIdentifier() && info.hasProductIdentifier();
        d.vendorId = info.vendorIdentifier();
        d.productId = info.productIdentifier();
        d.isAnalyser = d.hasUsbId && d.vendorId == kAnalyserVendorId && d.productId == kAnalyserProductId;
        list.push_back(d);
    }
    // Mapped devices the serial layer does not list (pseudo-terminals, links, absent ones).
    for (int n = 1; n <= kMaxPort; ++n) {
        const QString path = QString::fromStdString(PortDevicePath(n));
        // Comparing the number as well as the path matters for links: the listed device may have
        // another path but already carry number n.
        const bool known = std::any_of(list.cbegin(), list.cend(), [&](const TSerialDeviceInfo& d) {
            return d.comNumber == n || d.path == path;
        });
        if (known)
            continue;
        TSerialDeviceInfo d = describe(path);
        // An absent device is listed only if the settings map it; otherwise each unused fixed name
        // would add a row.
        if (d.exists || !ReadIniString("ports", QString::number(n).toStdString(), "").empty())
            list.push_back(d);
    }
    // Devices without a number sort as 99, behind ports 1 to 20, and the stable sort keeps them in
    // the order they were found.
    std::stable_sort(list.begin(), list.end(), [](const TSerialDeviceInfo& a, const TSerialDeviceInfo& b) {
        return (a.comNumber == 0 ? 99 : a.comNumber) < (b.comNumber == 0 ? 99 : b.comNumber);
    });
    return list;
}
