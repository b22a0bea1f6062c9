// Port numbers, discovery, the "COM port" menu and the device-manager window.
#include "app/devicemanager.h"
#include "app/portmenu.h"
#include "data/settings.h"
#include "device/ports.h"
#include "device/serialdevices.h"
#include "device/vnadevice.h"
#include "devicetesting.h"
#include "tests/simprocess.h"

#include <QtTest>
#include <QLabel>
#include <QMenu>
#include <QTableWidget>

namespace {


// Captions in menu order; an action without text gives an empty string, so it shows up in a
// comparison too.
QStringList captions(const QMenu& menu)
{
    QStringList l;
    for (const QAction* a : menu.actions())
        l << a->text();
    return l;
}

// A QStringList because QCOMPARE then names the first index that differs and prints both strings.
QStringList toList(const std::vector<std::string>& v)
{
    QStringList l;
    for (const std::string& s : v)
        l << QString::fromStdString(s);
    return l;
}

// A plain picture made in memory, enough for portMenu to check that the entries carry an icon. A
// QPixmap needs a GUI application, so this helper would not work under QTEST_GUILESS_MAIN.
QIcon image5()
{
    QPixmap p(16, 16);
    p.fill(Qt::green);
    return QIcon(p);
}

// The window's part: a device, a recorder and the "COM port" menu.
struct MenuRig {
    // Connects the status recorder and the name source before a test touches the menu, so no
    // status text of a test is missed and the discovery reads the test's names, not the machine's.
    MenuRig() : device(sweep, ui, '.'), ports(device, ui, nullptr)
    {
        ports.Install(&comPort, image5());
        QObject::connect(&ports, &TPortMenu::statusChanged, [this](const QString& s) { status << s; });
        // The lambda reads names anew at each call, so a test can change rig.names between two
        // openings of the menu and the next discovery sees it.
        ports.Discovery.SetSource([this] { return names; });
    }
    // Looks in the sub-menu as it stands now: the menu has to be opened first, with
    // comPort.aboutToShow, or there is nothing to find. Gives null for an unknown caption, so the
    // tests that trigger the result must have put the name in before.
    QAction* entry(const QString& caption)
    {
        for (QAction* a : ports.selectCOMport1->actions())
            if (a->text() == caption)
                return a;
        return nullptr;
    }

    // Members are built from here downwards and destroyed in reverse. The device is given sweep
    // and ui, and the menu is given device and ui, so these three have to stay above what uses
    // them.
    TSweepRecord sweep;
    RecordingUi ui;
    TVNADevice device;
    QMenu comPort{QStringLiteral("COM port")};
    TPortMenu ports;
    std::vector<std::string> names;
    QStringList status;
};

}   // namespace

// Qt Test runs the private slots in the order declared, and a slot ending in _data fills the rows
// for the slot of the same name without it. The simulated analyser runs for the whole class, while
// init() comes before each test and each row, so a "ports" entry written in one row is gone in the
// next.
class TestPorts : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    // Runs after the last test, also when some failed, so the simulator does not outlive the
    // program's tests.
    void cleanupTestCase() { m_sim.stop(); }
    void init();
    void portDevicePath_data();
    void portDevicePath();
    void portNumberThroughLinks_data();
    void portNumberThroughLinks();
    void portMapReadsOnce();
    void usbTerminals();
    void watchListing();
    void portNumberFromName_data();
    void portNumberFromName();
    void listDosDevices_data();
    void listDosDevices();
    void systemDeviceNames();
    void portMenu_data();
    void portMenu();
    void everyOpeningDiscoversAgain();
    void noPortFound();
    void choosingAPort();
    void simulatedAnalyserEntry();
    void connectStoredPort();
    void deviceManagerListsMappedDevices();
    void deviceManagerShowsWhatHelps();

private:
    // Holds the settings folders of all tests and is deleted with the class. Names such as
    // "absent" are never created in it, which makes them good paths for a device that is not
    // there.
    QTemporaryDir m_dir;
    SimServer m_sim;
    // The path the simulator answers at: to the tests, a device that exists and opens.
    QString m_simPath;
};

// A failed check here ends the run before the first test, which would otherwise report a missing
// simulator as many separate faults.
void TestPorts::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(m_sim.start());
    m_simPath = m_sim.path;
}

void TestPorts::init()
{
    // Any warning now fails the test. Qt Test forgets this after each test function, so it belongs
    // here and not in initTestCase().
    QTest::failOnWarning(QRegularExpression(".*"));
    // a fresh settings file for every test
    static int n = 0;
    // n grows in this line and is read again in the next, so the two must stay in this order: the
    // first test gets run1/velquor as program path and then the folder run1. Only the folder is
    // made, no file of that name.
    SetProgramPath(m_dir.filePath(QStringLiteral("run%1/velquor").arg(++n)).toStdString());
    QDir().mkpath(m_dir.filePath(QStringLiteral("run%1").arg(n)));
}

// clang-format off
void TestPorts::portDevicePath_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("mapped");   // the "ports" entry for n, if any
    QTest::addColumn<QString>("path");
    // Without an entry, 1 to 10 are ttyACM0 to ttyACM9 and 11 to 20 are ttyUSB0 to ttyUSB9. The
    // rows take both ends of both ranges: 10 - 1 = 9, 11 - 11 = 0.
    QTest::newRow("COM 1") << 1 << "" << "/dev/ttyACM0";
    QTest::newRow("COM 10") << 10 << "" << "/dev/ttyACM9";
    QTest::newRow("COM 11") << 11 << "" << "/dev/ttyUSB0";
    QTest::newRow("COM 20") << 20 << "" << "/dev/ttyUSB9";
    // The neighbours of the valid range on both sides have no path at all, which is told by an
    // empty string.
    QTest::newRow("COM 0") << 0 << "" << "";
    QTest::newRow("COM 21") << 21 << "" << "";
    QTest::newRow("settings win") << 3 << "/dev/serial/by-id/usb-x" << "/dev/serial/by-id/usb-x";
    // The range is checked before the settings count: an entry for 21 does not create a port 21.
    QTest::newRow("settings beyond 20 ignored") << 21 << "/dev/pts/9" << "";
}
// clang-format on

void TestPorts::portDevicePath()
{
    QFETCH(int, n);
    QFETCH(QString, mapped);
    QFETCH(QString, path);
    if (!mapped.isEmpty())
        WriteIniString("ports", QString::number(n).toStdString(), mapped.toStdString());
    // The number is looked up in the settings during this call, so the entry has to be written
    // before it.
    QCOMPARE(QString::fromStdString(PortDevicePath(n)), path);
    // The way back must give the same number, for a mapped path as well as for a fixed name. An
    // empty path belongs to no number and is left out.
    if (!path.isEmpty())
        QCOMPARE(PortNumberOf(path.toStdString()), n);
}

void TestPorts::portNumberThroughLinks_data()
{
    // "ports" entries (n=path, paths relative to the scratch folder unless absolute) and the device asked about
    QTest::addColumn<QStringList>("mapped");
    QTest::addColumn<QString>("asked");
    QTest::addColumn<int>("n");
    QTest::newRow("mapped by a link, asked by the device") << QStringList{"6=link"} << "sim" << 6;
    QTest::newRow("mapped by the device, asked by a link") << QStringList{"6=sim"} << "link" << 6;
    QTest::newRow("a link to a link") << QStringList{"8=link2"} << "sim" << 8;
    // The higher number is written first, so taking the first entry written would give 9 and fail;
    // the lower one has to win.
    QTest::newRow("two numbers for one device: the lower") << QStringList{"9=link", "4=sim"} << "link" << 4;
    // Entry 6 leads to a path where nothing is, so it does not match the device, and 0 stands for
    // "no number".
    QTest::newRow("mapped elsewhere") << QStringList{"6=absent"} << "sim" << 0;
    // Nothing exists at this path, so no link can be followed; the text of the entry itself has to
    // match.
    QTest::newRow("asked about a missing device by its name") << QStringList{"7=absent"} << "absent" << 7;
    // No entry is needed for the built-in names: 11 + 3 = 14.
    QTest::newRow("a fixed name") << QStringList{} << "/dev/ttyUSB3" << 14;
}

void TestPorts::portNumberThroughLinks()
{
    QFETCH(QStringList, mapped);
    QFETCH(QString, asked);
    QFETCH(int, n);
    QTemporaryDir dir;
    // A name starting with a slash is taken as it is, the rest is placed in this row's own folder.
    const auto at = [&](const QString& name) { return name.startsWith('/') ? name : dir.filePath(name); };
    // QFile::link takes the target first and the new link second. The chain is link2 to link to
    // sim to the simulator's path, so even "sim" is a link and a comparison of plain names would
    // not do.
    QVERIFY(QFile::link(m_simPath, at("sim")));
    QVERIFY(QFile::link(at("sim"), at("link")));
    QVERIFY(QFile::link(at("link"), at("link2")));
    // The part before the equals sign is the port number, the part after it goes through at(), so
    // the settings hold full paths.
    for (const QString& entry : mapped)
        WriteIniString("ports", entry.section('=', 0, 0).toStdString(), at(entry.section('=', 1)).toStdString());
    // The free function and a map made just now have to agree, since both see the same settings
    // here.
    QCOMPARE(PortNumberOf(at(asked).toStdString()), n);
    QCOMPARE(TPortMap().NumberOf(at(asked).toStdString()), n);
}

void TestPorts::portMapReadsOnce()
{
    WriteIniString("ports", "3", m_simPath.toStdString());
    // From here on the map must not look at the settings again; the two writes that follow would
    // show it if it did.
    const TPortMap map;
    // what the settings said when the map was made, whatever they say now
    WriteIniString("ports", "3", "/dev/pts/elsewhere");
    WriteIniString("ports", "5", m_simPath.toStdString());
    QCOMPARE(QString::fromStdString(map.Path(3)), m_simPath);
    QVERIFY(map.Mapped(3));
    // Entry 5 came after the map was made, so the map still gives the fixed name: 5 - 1 = 4.
    QCOMPARE(QString::fromStdString(map.Path(5)), QString("/dev/ttyACM4"));
    QVERIFY(!map.Mapped(5));
    QCOMPARE(map.NumberOf(m_simPath.toStdString()), 3);
    // The free function reads the settings as they are now, where 3 leads elsewhere and 5 leads to
    // the simulator. The same question therefore has two right answers, 3 from the map and 5 from
    // here.
    QCOMPARE(PortNumberOf(m_simPath.toStdString()), 5);
    // 0 and kMaxPort + 1 are the nearest numbers outside the range; the map answers with an empty
    // path for both.
    QCOMPARE(QString::fromStdString(map.Path(0)), QString());
    QCOMPARE(QString::fromStdString(map.Path(kMaxPort + 1)), QString());
    QVERIFY(!map.Mapped(kMaxPort + 1));
}

void TestPorts::usbTerminals()
{
    // the kernel's tty class folder as it looks: each terminal a folder whose
    // "device" leads into the device tree, the USB ids one or two levels up
    QTemporaryDir sys;
    // QFile::open does not create folders, so the folder comes first. The result is false when the
    // file cannot be opened or is written short, so a half-built tree stops the test instead of
    // giving a misleading list.
    const auto make = [&](const QString& file, const QByteArray& text = {}) {
        QDir().mkpath(QFileInfo(sys.filePath(file)).path());
        QFile f(sys.filePath(file));
        return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
    };
    // The device folder has to be made before the link, so that the link leads somewhere. Neither
    // mkpath call complains about a folder that is already there.
    const auto terminal = [&](const QString& name, const QString& device) {
        QDir().mkpath(sys.filePath("class/" + name));
        QDir().mkpath(sys.filePath(device));
        return QFile::link(sys.filePath(device), sys.filePath("class/" + name + "/device"));
    };
    // CDC ACM: "device" is the USB interface, the ids are on its parent
    QVERIFY(make("devices/usb1/1-1/idVendor", "0483\n") && make("devices/usb1/1-1/idProduct", "5740\n"));
    // The link ends in 1-1:1.0 and the ids lie in 1-1, one level up.
    QVERIFY(terminal("ttyACM0", "devices/usb1/1-1/1-1:1.0"));
    // a USB serial converter: "device" is its port below the interface
    QVERIFY(make("devices/usb1/1-2/idVendor", "0403\n") && make("devices/usb1/1-2/idProduct", "6001\n"));
    // The link ends in 1-2/1-2:1.0/ttyUSB0 and the ids lie in 1-2, two levels up.
    QVERIFY(terminal("ttyUSB0", "devices/usb1/1-2/1-2:1.0/ttyUSB0"));
    // a board's own serial port, a virtual console, and ids no one can read
    QVERIFY(terminal("ttyS0", "devices/pnp0/00:00"));
    // This terminal has no "device" at all, unlike ttyS0, which has one without USB ids above it.
    QVERIFY(make("class/tty1/dev", "4:1\n"));
    // The vendor text is not hexadecimal while the product is, so one readable id must not be
    // enough for a listing.
    QVERIFY(make("devices/usb1/1-3/idVendor", "nanovna\n") && make("devices/usb1/1-3/idProduct", "5740\n"));
    QVERIFY(terminal("ttyACM1", "devices/usb1/1-3/1-3:1.0"));

    QStringList found;
    for (const TUsbTerminal& t : UsbTerminals(sys.filePath("class"), "/dev"))
        found << QStringLiteral("%1 %2:%3")
                     .arg(t.path)
                     .arg(t.vendorId, 4, 16, QChar('0'))
                     .arg(t.productId, 4, 16, QChar('0'));
    // Folders are not listed in a promised order, so the result is sorted before it is compared.
    found.sort();
    QCOMPARE(found, QStringList({"/dev/ttyACM0 0483:5740", "/dev/ttyUSB0 0403:6001"}));
    // A system without this folder gives an empty list and no warning, which init() would turn
    // into a failure.
    QVERIFY(UsbTerminals(sys.filePath("absent")).isEmpty());
}

void TestPorts::watchListing()
{
    // what the watch sees: the mapped devices with their numbers, absent ones too,
    // and no one's permissions looked into
    WriteIniString("ports", "6", m_simPath.toStdString());
    WriteIniString("ports", "7", m_dir.filePath("absent").toStdString());
    // With Identity the list tells number, path and presence. The full listing in
    // deviceManagerListsMappedDevices gives the absent device a hint; here the hint stays empty.
    const QList<TSerialDeviceInfo> devices = ListSerialDevices(TDeviceDetail::Identity);
    // Gives devices.end() when the number is not listed, so each number is checked against it
    // before the result is used.
    const auto find = [&](int n) {
        return std::find_if(devices.begin(), devices.end(),
                            [n](const TSerialDeviceInfo& d) { return d.comNumber == n; });
    };
    QVERIFY(find(6) != devices.end());
    QCOMPARE(find(6)->path, m_simPath);
    QVERIFY(find(6)->exists);
    QVERIFY(!find(6)->isAnalyser);
    QVERIFY(find(6)->hint.isEmpty());
    QVERIFY(find(7) != devices.end());
    QVERIFY(!find(7)->exists);
    QVERIFY(find(7)->hint.isEmpty());
}

// The name must be COM in capitals followed directly by 1 to 20, without a leading zero, a blank
// or anything behind it. Everything else gives 0, which is no valid port, so callers need no
// separate error.
void TestPorts::portNumberFromName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("n");
    QTest::newRow("COM1") << "COM1" << 1;
    QTest::newRow("COM20") << "COM20" << 20;
    QTest::newRow("COM21") << "COM21" << 0;
    QTest::newRow("COM0") << "COM0" << 0;
    QTest::newRow("leading zero") << "COM03" << 0;
    QTest::newRow("lower case") << "com3" << 0;
    QTest::newRow("no number") << "COM" << 0;
    QTest::newRow("trailing text") << "COM3x" << 0;
    QTest::newRow("blank") << "COM 3" << 0;
    QTest::newRow("LPT1") << "LPT1" << 0;
}

void TestPorts::portNumberFromName()
{
    QFETCH(QString, name);
    QFETCH(int, n);
    QCOMPARE(PortNumberFromName(name.toStdString()), n);
}

void TestPorts::listDosDevices_data()
{
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QStringList>("listed");
    // The prefix is just compared, so COMX passes though it has no number; the discovery leaves it
    // out later. The order is the source's.
    QTest::newRow("COM") << "COM" << QStringList{"COM3", "COM10", "COMX"};
    QTest::newRow("empty prefix takes all") << "" << QStringList{"COM3", "LPT1", "COM10", "CNCA0", "COMX", "com4"};
    QTest::newRow("case-sensitive") << "com" << QStringList{"com4"};
    // COM10 is the beginning of this prefix, not the other way round, so it does not match.
    QTest::newRow("longer than the names") << "COM100" << QStringList{};
}

void TestPorts::listDosDevices()
{
    QFETCH(QString, prefix);
    QFETCH(QStringList, listed);
    // Starts with an entry of its own because ListDosDevices must append and leave what is there.
    std::vector<std::string> list{"before"};
    ListDosDevices(list, prefix.toStdString(),
                   [] { return std::vector<std::string>{"COM3", "LPT1", "COM10", "CNCA0", "COMX", "com4"}; });
    QCOMPARE(toList(list), QStringList{"before"} + listed);
}

void TestPorts::systemDeviceNames()
{
    WriteIniString("ports", "4", m_simPath.toStdString());
    WriteIniString("ports", "5", m_dir.filePath("absent").toStdString());
    const std::vector<std::string> names = SystemDeviceNames();
    // A mapped port is listed when its device exists: 4 leads to the simulator, 5 to nothing. The
    // rest of the list depends on the machine, so just these two are looked for.
    QVERIFY(std::find(names.begin(), names.end(), "COM4") != names.end());
    QVERIFY(std::find(names.begin(), names.end(), "COM5") == names.end());
}

void TestPorts::portMenu_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QStringList>("log");
    QTest::addColumn<int>("count");
    QTest::newRow("COM3 and COM10") << QStringList{"COM3", "COM10"} << QStringList{"COM 3", "COM 10"}
                                    << QStringList{"available COM port 3", "available COM port 10"} << 2;
    QTest::newRow("LPT1 is not a port") << QStringList{"LPT1", "COM2"} << QStringList{"COM 2"}
                                        << QStringList{"available COM port 2"} << 1;
    // The log follows the order of discovery, 7 before 2, while the menu is sorted by number.
    QTest::newRow("7 and 2 listed in order") << QStringList{"COM7", "COM2"} << QStringList{"COM 2", "COM 7"}
                                             << QStringList{"available COM port 7", "available COM port 2"} << 2;
    QTest::newRow("names without a port number")
        << QStringList{"COM21", "COM0", "COMX"} << QStringList{} << QStringList{} << 0;
    // Both names are logged and counted, giving 2, but the menu shows the port once. PortCount is
    // therefore not the number of entries.
    QTest::newRow("a name listed twice") << QStringList{"COM4", "COM4"} << QStringList{"COM 4"}
                                         << QStringList{"available COM port 4", "available COM port 4"} << 2;
}

void TestPorts::portMenu()
{
    QFETCH(QStringList, names);
    QFETCH(QStringList, entries);
    QFETCH(QStringList, log);
    QFETCH(int, count);
    MenuRig rig;
    for (const QString& n : names)
        rig.names.push_back(n.toStdString());
    // Emitting the signal by hand runs the discovery as opening the menu would, without a window
    // on the screen.
    emit rig.comPort.aboutToShow();
    QCOMPARE(captions(*rig.ports.selectCOMport1), entries);
    QCOMPARE(toList(rig.ui.log), log);
    QCOMPARE(rig.ports.Discovery.PortCount, count);
    for (const QAction* a : rig.ports.selectCOMport1->actions()) {
        // The number starts at index 4 of the caption, after "COM ": "COM 10" gives 10. The
        // action's data must hold the same number.
        QCOMPARE(a->data().toInt(), a->text().mid(4).toInt());
        QVERIFY(!a->icon().isNull());
    }
    // Found ports go into the sub-menu, so the outer menu keeps these five captions however many
    // there are.
    QCOMPARE(captions(rig.comPort),
             QStringList({"select COM port", "", "device manger", "simulated analyser", "simulated NanoVNA-H 4"}));
}

void TestPorts::everyOpeningDiscoversAgain()
{
    MenuRig rig;
    rig.names = {"COM3"};
    emit rig.comPort.aboutToShow();
    // The second opening logs the port again but must replace its entry, not add another one.
    emit rig.comPort.aboutToShow();
    QCOMPARE(toList(rig.ui.log), QStringList({"available COM port 3", "available COM port 3"}));
    QCOMPARE(captions(*rig.ports.selectCOMport1), QStringList{"COM 3"});
    // the port went away: its entry goes too
    rig.names.clear();
    emit rig.comPort.aboutToShow();
    QVERIFY(rig.ports.selectCOMport1->actions().isEmpty());
    // The set has to be emptied along with the menu.
    QCOMPARE(rig.ports.Discovery.PortSet, 0u);
}

void TestPorts::noPortFound()
{
    MenuRig rig;
    emit rig.comPort.aboutToShow();
    // Discovery belongs to the outer menu and the message to the sub-menu, so the two signals are
    // emitted in the order a user would cause them.
    emit rig.ports.selectCOMport1->aboutToShow();
    // Waits with the event loop running, since the message need not be there when the signal
    // returns.
    QTRY_COMPARE(toList(rig.ui.texts()), QStringList{"no COM port found"});
    QCOMPARE(rig.ui.messages[0].kind, DlgKind::Warning);
    QCOMPARE(rig.ui.messages[0].buttons, DlgButton::Cancel);
    // with a port found, opening the sub-menu says nothing
    rig.names = {"COM1"};
    emit rig.comPort.aboutToShow();
    emit rig.ports.selectCOMport1->aboutToShow();
    QCoreApplication::processEvents();
    // Still the one message from before; the events were processed first so that a late second one
    // would be counted.
    QCOMPARE(int(rig.ui.messages.size()), 1);
}

void TestPorts::choosingAPort()
{
    WriteIniString("ports", "9", m_simPath.toStdString());
    WriteIniString("ports", "8", m_dir.filePath("absent").toStdString());
    MenuRig rig;
    rig.names = {"COM9", "COM8"};
    emit rig.comPort.aboutToShow();
    rig.entry("COM 9")->trigger();
    QCOMPARE(rig.status, QStringList{"COM 9"});
    // The number is remembered in the settings once the port has opened; the failing COM 8 below
    // leaves the 9 in place.
    QCOMPARE(ReadIniInt("port", "nr", 0), 9);
    QVERIFY(rig.device.IsOpen());
    // a port that does not open: no port afterwards, the remembered one stays
    rig.entry("COM 8")->trigger();
    QCOMPARE(rig.status, QStringList({"COM 9", "not connected"}));
    // the first line as it always was, then the device and why it did not open
    QCOMPARE(toList(rig.ui.texts()), QStringList{"com port not open\n" + m_dir.filePath("absent")
                                                 + ": the device is gone: it was unplugged or has another name now."});
    QCOMPARE(rig.ui.messages[0].buttons, DlgButton::Cancel);
    QCOMPARE(ReadIniInt("port", "nr", 0), 9);
    // The link to COM 9 does not survive the failed choice.
    QVERIFY(!rig.device.IsOpen());
    // The first two log lines come from the discovery of the two names, hence mid(2).
    QCOMPARE(toList(rig.ui.log).mid(2), QStringList({"connected", "connection error"}));
}

void TestPorts::simulatedAnalyserEntry()
{
    // A number is stored beforehand to show that the simulated analyser does not replace it as the
    // remembered port.
    WriteIniInt("port", "nr", 4);
    MenuRig rig;
    rig.ports.simulatedAnalyser1->trigger();
    QCOMPARE(rig.status, QStringList{"simulated analyser"});
    QVERIFY(rig.device.IsOpen());
    QCOMPARE(rig.device.PortLabel(), QString("simulated analyser"));
    QCOMPARE(ReadIniInt("port", "nr", 0), 4);
    QVERIFY(rig.device.FetchSweep());
    // unplugged: the status bar follows
    auto* link = qobject_cast<SimulatedLink*>(rig.device.Link());
    // The cast gives null for another kind of link, so this has to be checked before the faults
    // are reached through it.
    QVERIFY(link);
    // With 0 the analyser is gone at the next sweep read, which has to fail and close the status.
    link->engine().faults().vanishAfterLines = 0;
    QVERIFY(!rig.device.ReadSweep());
    QCOMPARE(rig.status, QStringList({"simulated analyser", "not connected"}));
    QCOMPARE(int(rig.ui.messages.size()), 1);
}

void TestPorts::connectStoredPort()
{
    MenuRig rig;
    // The settings are fresh and hold no number: the status is told, but nothing is logged.
    rig.ports.ConnectStoredPort();
    QCOMPARE(rig.status, QStringList{"not connected"});
    QVERIFY(rig.ui.log.empty());
    WriteIniString("ports", "2", m_simPath.toStdString());
    WriteIniInt("port", "nr", 2);
    rig.ports.ConnectStoredPort();
    QCOMPARE(rig.status, QStringList({"not connected", "COM 2"}));
    WriteIniInt("port", "nr", 3);
    WriteIniString("ports", "3", m_dir.filePath("absent").toStdString());
    rig.ports.ConnectStoredPort();
    QCOMPARE(rig.status.last(), QString("not connected"));
    // Neither the missing number nor the absent device brings up a message, unlike the same
    // failure after a choice in the menu.
    QVERIFY(rig.ui.messages.empty());
}

void TestPorts::deviceManagerListsMappedDevices()
{
    WriteIniString("ports", "6", m_simPath.toStdString());
    WriteIniString("ports", "7", m_dir.filePath("absent").toStdString());
    const QList<TSerialDeviceInfo> devices = ListSerialDevices();
    const auto find = [&](int n) {
        return std::find_if(devices.begin(), devices.end(),
                            [n](const TSerialDeviceInfo& d) { return d.comNumber == n; });
    };
    QVERIFY(find(6) != devices.end());
    QCOMPARE(find(6)->path, m_simPath);
    QVERIFY(find(6)->exists);
    QVERIFY(find(6)->accessible);
    QVERIFY(find(7) != devices.end());
    QVERIFY(!find(7)->exists);
    QCOMPARE(find(7)->hint, QString("the device is not present"));

    // The dialog fills its table by itself, from the settings written above; the next test hands
    // it a list instead.
    TDeviceManagerDialog dialog;
    QTableWidget* table = dialog.twDevices;
    QList<QStringList> rows;
    for (int r = 0; r < table->rowCount(); ++r) {
        QStringList row;
        // item() is null for a cell that was not set, so this loop relies on the dialog filling
        // every column.
        for (int c = 0; c < table->columnCount(); ++c)
            row << table->item(r, c)->text();
        rows << row;
    }
    // The machine may have devices of its own in the table, so the row is searched for, not
    // expected at a place. Column 0 is the port, 1 the path, 6 the access.
    QVERIFY(std::any_of(rows.begin(), rows.end(),
                        [&](const QStringList& r) { return r[0] == "COM 6" && r[1] == m_simPath && r[6] == "yes"; }));
    QVERIFY(std::any_of(rows.begin(), rows.end(),
                        [](const QStringList& r) { return r[0] == "COM 7" && r[6] == "absent"; }));
    QVERIFY(dialog.laSettings->text().contains(QString::fromStdString(IniFileName())));
}

void TestPorts::deviceManagerShowsWhatHelps()
{
    // Made-up devices, so the rows do not depend on what is plugged in: one analyser that may not
    // be opened, and one plain port without number, ids or hint.
    TSerialDeviceInfo analyser;
    analyser.comNumber = 1;
    analyser.path = "/dev/ttyACM0";
    analyser.description = "ChibiOS/RT Virtual COM Port";
    analyser.hasUsbId = true;
    analyser.vendorId = kAnalyserVendorId;
    analyser.productId = kAnalyserProductId;
    analyser.isAnalyser = true;
    analyser.accessible = false;
    analyser.hint = "the device belongs to group \"dialout\": add yourself to it";
    TSerialDeviceInfo other;
    other.path = "/dev/ttyS0";
    other.accessible = true;
    TDeviceManagerDialog dialog;
    dialog.Show({analyser, other});
    QCOMPARE(dialog.twDevices->rowCount(), 2);
    // Both ids are shown as four hexadecimal digits, with the leading zero kept.
    QCOMPARE(dialog.twDevices->item(0, 4)->text(), QString("0483:5740"));
    QCOMPARE(dialog.twDevices->item(0, 5)->text(), QString("NanoVNA"));
    QCOMPARE(dialog.twDevices->item(0, 6)->text(), QString("no"));
    // comNumber was left as it is by default, which the table shows as "none".
    QCOMPARE(dialog.twDevices->item(1, 0)->text(), QString("none"));
    QCOMPARE(dialog.twDevices->item(1, 5)->text(), QString());
    QVERIFY(dialog.laHints->text().contains("/dev/ttyACM0: the device belongs to group \"dialout\""));
    // A device without a hint is not mentioned below the table.
    QVERIFY(!dialog.laHints->text().contains("ttyS0"));
    QVERIFY(AccessHint(m_simPath).isEmpty() || ::geteuid() != 0);
}

// Menus, the table and the icon need the full QApplication that this macro makes.
QTEST_MAIN(TestPorts)
#include "test_ports.moc"
