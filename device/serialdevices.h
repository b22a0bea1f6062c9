#pragma once
// What the device-manager window lists: every serial device the system shows,
// and every device the settings map to a port number.
#include <QString>
#include <QList>

struct TSerialDeviceInfo {
    int comNumber = 0;   // 0: no port number reaches it
    QString path;
    QString description;
    QString manufacturer;
    bool hasUsbId = false;
    quint16 vendorId = 0;
    quint16 productId = 0;
    bool isAnalyser = false;   // the analyser's USB id 0483:5740
    bool exists = true;
    bool accessible = false;   // this user may read and write it
    QString hint;              // what usually makes it accessible
};

inline constexpr quint16 kAnalyserVendorId = 0x0483;
inline constexpr quint16 kAnalyserProductId = 0x5740;

// Access: what the device window shows. Identity: for a watch that only asks
// which device is which: the devices with a USB id (UsbTerminals) and the
// mapped ones, without descriptions and without a look at permissions (hint
// empty, accessible false); a fraction of the serial layer's full pass.
enum class TDeviceDetail { Identity, Access };
QList<TSerialDeviceInfo> ListSerialDevices(TDeviceDetail detail = TDeviceDetail::Access);

// The terminals the kernel lists in its tty class folder (classRoot) whose
// device has a USB id, with their nodes in devRoot, in the folder's order.
struct TUsbTerminal {
    QString path;
    quint16 vendorId = 0;
    quint16 productId = 0;
};
QList<TUsbTerminal> UsbTerminals(const QString& classRoot = QStringLiteral("/sys/class/tty"),
                                 const QString& devRoot = QStringLiteral("/dev"));

// Why this user cannot open the device and what usually fixes it; empty when he can.
QString AccessHint(const QString& path);
