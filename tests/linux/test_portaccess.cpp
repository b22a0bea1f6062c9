// A port that cannot be opened says why and what helps. The texts are checked
// against a table of what was found out about the device; the real cases open a
// pseudo-terminal through the COM port menu, as the unprivileged user 65534
// (through setpriv) where permissions matter, since the tests run as root.
#include "app/devicemanager.h"
#include "app/portmenu.h"
#include "data/settings.h"
#include "device/portaccess.h"
#include "device/vnadevice.h"
#include "tests/device/devicetesting.h"

#include <QtTest>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QSerialPort>
#include <QTemporaryDir>

#include <fcntl.h>
#include <grp.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

// Checks what a user is told when a port will not open, from two sides. The table tests hand
// made-up TPortFacts straight to the text functions, which is why the type is declared to Qt's
// meta-type system: a test data column needs it. The open tests put a pseudo-terminal into a given
// state, keep it so, and run this same executable again as a child that tries the device through
// the menu and prints the messages, which the parent compares. The last test reads the device
// manager's label, and main decides which of the two roles the process plays.
Q_DECLARE_METATYPE(TPortFacts)

namespace {

// Shared by runChild, which passes it, and main, which looks for it: both must use the same
// switch, or the child would run the whole test suite instead.
const char kChildSwitch[] = "--open-through-menu";

// The child's side: COM 1 mapped to the device, chosen from the menu; prints what the user is told.
int openThroughMenu(int argc, char** argv)
{
    QApplication app(argc, argv);
    QTemporaryDir dir;
    // Must come before the write below, so that the port mapping lands in the temporary directory
    // and not among real settings.
    SetProgramPath(dir.filePath("velquor").toStdString());
    WriteIniString("ports", "1", argv[2]);
    TSweepRecord sweep;
    RecordingUi ui;
    TVNADevice device(sweep, ui, '.');
    TPortMenu ports(device, ui, nullptr);
    QMenu comPort;
    ports.Install(&comPort, QIcon());
    // A fixed source makes COM 1 the only port on offer, whatever hardware the machine has.
    ports.Discovery.SetSource([] { return std::vector<std::string>{"COM1"}; });
    // No menu is shown on screen, so the signal that precedes showing it is sent by hand before
    // the entries are looked up.
    emit comPort.aboutToShow();
    for (QAction* a : ports.selectCOMport1->actions())
        if (a->text() == "COM 1")
            a->trigger();
    // One text per line on stdout: openFailures() splits on the newline and expects the headline
    // first, then the device path with the reason.
    for (const std::string& text : ui.texts())
        std::fputs((text + "\n").c_str(), stdout);
    return 0;
}

// A pseudo-terminal whose far end this test holds; the device is its near end.
struct Pty {
    Pty()
    {
        // O_NOCTTY keeps the terminal from becoming the controlling terminal of the test process.
        master = ::posix_openpt(O_RDWR | O_NOCTTY);
        // The near end can be opened only after grantpt and unlockpt. If any step fails, path
        // stays empty, and that is what the test checks.
        if (master >= 0 && ::grantpt(master) == 0 && ::unlockpt(master) == 0)
            path = QString::fromLocal8Bit(::ptsname(master));
    }
    ~Pty()
    {
        if (held >= 0)
            ::close(held);
        if (master >= 0)
            ::close(master);
    }
    int master = -1;
    // A descriptor on the near end, set only in the exclusive case; -1 means none. Keeping it here
    // holds the device until the child has answered and closes it even when a check returns early.
    int held = -1;
    QString path;
};

// Runs this program as the child and returns what it printed. Only stdout is read, so Qt warnings
// on the child's stderr do not mix with the messages. With asUser, setpriv changes user and group
// and also clears the supplementary groups; otherwise the child would keep root's groups and might
// get in through one of them.
QString runChild(const QString& device, bool asUser)
{
    QProcess p;
    QStringList args{kChildSwitch, device};
    if (asUser)
        p.start("setpriv",
                QStringList{"--reuid=65534", "--regid=65534", "--clear-groups", QCoreApplication::applicationFilePath()}
                    + args);
    else
        p.start(QCoreApplication::applicationFilePath(), args);
    // Also false when the program could not be started. The single line returned then fails the
    // caller's check for at least two lines, which prints it.
    if (!p.waitForFinished(30000))
        return QStringLiteral("(no answer)");
    return QString::fromUtf8(p.readAllStandardOutput());
}

// An existing device with the given mode and owning group; the other fields keep their defaults,
// and rows set what they need on a copy.
TPortFacts facts(unsigned mode, const char* group)
{
    TPortFacts f;
    f.path = "/dev/ttyACM0";
    f.exists = true;
    f.mode = mode;
    f.group = group;
    return f;
}

}   // namespace

// Each _data slot fills the table for the slot of the same name, which then runs once per row.
class TestPortAccess : public QObject {
    Q_OBJECT
private slots:
    // Runs before every row, so any Qt warning in this process fails the row that caused it.
    void init() { QTest::failOnWarning(QRegularExpression(".*")); }
    void texts_data();
    void texts();
    void modemManagerAdvice_data();
    void modemManagerAdvice();
    void openFailures_data();
    void openFailures();
    void deviceWindowSaysHowToStopModemManager();
};

void TestPortAccess::texts_data()
{
    QTest::addColumn<TPortFacts>("f");
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("text");   // the whole text, or the part it begins with when ending in "..."

    // The error travels as a plain int column and texts() casts it back to PortOpenError.
    const int refused = int(PortOpenError::Refused);
    TPortFacts absent;
    absent.path = "/dev/ttyACM0";
    QTest::newRow("gone") << absent << int(PortOpenError::NotFound)
                          << "the device is gone: it was unplugged or has another name now.";
    // it vanished between the look and the open
    QTest::newRow("gone while opening") << facts(0660, "dialout") << int(PortOpenError::NotFound)
                                        << "the device is gone: it was unplugged or has another name now.";

    const QString join =
        "no permission to open it. Join the group that owns it, dialout: "
        "sudo usermod -aG dialout $USER, then log in again.";
    QTest::newRow("permission, dialout") << facts(0660, "dialout") << refused << join;
    QTest::newRow("permission, other group") << facts(0660, "uucp") << refused
                                             << "no permission to open it. Join the group that owns it, uucp: "
                                                "sudo usermod -aG uucp $USER, then log in again.";
    TPortFacts joined = facts(0660, "dialout");
    joined.joinedAfterLogin = true;
    QTest::newRow("joined, not logged in again")
        << joined << refused
        << "no permission to open it. You are in its group, dialout, but this session started before you joined "
           "it: log out and in again.";
    // Expected in two cases: the group is root, which nobody should be told to join, or the mode
    // gives the group too little. In 0640 the middle digit 4 is read only, so joining dialout
    // would not help.
    const QString noGroup =
        "no permission to open it. No group of users may open it: as root, add a udev rule for "
        "it, like 70-velquor-nanovna.rules for the analyser.";
    QTest::newRow("group root") << facts(0660, "root") << refused << noGroup;
    QTest::newRow("group may not write") << facts(0640, "dialout") << refused << noGroup;
    TPortFacts rule = facts(0660, "dialout");
    rule.udevRuleInstalled = true;
    QTest::newRow("permission, udev rule installed")
        << rule << refused
        << "no permission to open it. With the udev rule installed with Velquor, the user at the seat may open the "
           "analyser (USB 0483:5740) once it is plugged in again: unplug it and plug it back. For any other device, "
           "or over a remote login: join the group that owns it, dialout: sudo usermod -aG dialout $USER, then log "
           "in again.";

    TPortFacts held = facts(0660, "dialout");
    // This turns the same Refused error from a permission problem into a busy one: the user may
    // read and write, so something else must be in the way.
    held.mayReadWrite = true;
    held.holder = "velquor (process 4242)";
    QTest::newRow("busy, holder seen")
        << held << refused << "it is busy: another program holds it, velquor (process 4242). Close it and try again.";
    // Copied from held, so mayReadWrite stays true; only the holder's name is lost.
    TPortFacts unseen = held;
    unseen.holder.clear();
    unseen.modemManagerRunning = true;
    QTest::newRow("busy, ModemManager running")
        << unseen << refused
        << "it is busy: another program holds it. Close it and try again. Often that is ModemManager, which probes "
           "a newly plugged analyser as a modem: try again in a few seconds. To stop it: sudo systemctl stop "
           "ModemManager; Velquor's udev rule keeps it away from the analyser for good.";
    TPortFacts byMm = unseen;
    byMm.holder = "ModemManager (process 612)";
    byMm.udevRuleInstalled = true;
    QTest::newRow("busy, ModemManager seen, rule installed")
        << byMm << refused
        << "it is busy: another program holds it, ModemManager (process 612). Close it and try again. Often that is "
           "ModemManager, which probes a newly plugged analyser as a modem: try again in a few seconds. The udev rule "
           "installed with Velquor keeps it away once the analyser is plugged in again.";
    // Holder and access are set as in the busy row, yet error Other wins: the system's own text is
    // passed through unchanged.
    TPortFacts other = held;
    QTest::newRow("other failure") << other << int(PortOpenError::Other) << "Input/output error";
}

void TestPortAccess::texts()
{
    QFETCH(TPortFacts, f);
    QFETCH(int, error);
    QFETCH(QString, text);
    QCOMPARE(QString::fromStdString(PortOpenFailureText(f, PortOpenError(error), "Input/output error")), text);
}

void TestPortAccess::modemManagerAdvice_data()
{
    QTest::addColumn<bool>("running");
    QTest::addColumn<bool>("rule");
    QTest::addColumn<QStringList>("says");
    QTest::newRow("running, no rule") << true << false
                                      << QStringList{"ModemManager is running.", "ID_MM_DEVICE_IGNORE",
                                                     "sudo systemctl stop ModemManager",
                                                     "sudo systemctl disable --now ModemManager"};
    QTest::newRow("running, rule") << true << true
                                   << QStringList{"ModemManager is running.",
                                                  "70-velquor-nanovna.rules) keeps it away"};
    QTest::newRow("not running") << false << false
                                 << QStringList{"ModemManager is not running now.", "sudo systemctl stop ModemManager"};
}

void TestPortAccess::modemManagerAdvice()
{
    QFETCH(bool, running);
    QFETCH(bool, rule);
    QFETCH(QStringList, says);
    TPortFacts f;
    f.modemManagerRunning = running;
    f.udevRuleInstalled = rule;
    const QString text = QString::fromStdString(ModemManagerAdvice(f));
    for (const QString& part : says)
        QVERIFY2(text.contains(part), qPrintable(text));
    // The commands depend on the rule, not on whether ModemManager runs: the row "not running" has
    // no rule and still expects systemctl.
    QCOMPARE(text.contains("systemctl"), !rule);
}

void TestPortAccess::openFailures_data()
{
    QTest::addColumn<QString>("situation");
    QTest::addColumn<bool>("asUser");
    // "%1" stands for this process's id. "..." stands for a stretch that depends on the machine,
    // such as advice about an installed udev rule or a running ModemManager.
    QTest::addColumn<QString>("reason");   // the second line after the device's path, up to its end or "..."
    QTest::newRow("permission, no group may") << "mode 0600" << true << "no permission to open it. ...";
    QTest::newRow("permission, dialout")
        << "group dialout" << true
        << "no permission to open it. ...join the group that owns it, dialout: sudo usermod -aG dialout $USER, then "
           "log in again.";
    QTest::newRow("busy, another program's lock")
        << "locked" << false
        << "it is busy: another program holds it, test_portaccess (process %1). Close it and try again.";
    // Run as the unprivileged user because root may open a terminal despite TIOCEXCL.
    QTest::newRow("busy, held exclusively")
        << "exclusive" << true << "it is busy: another program holds it. Close it and try again. ...";
    QTest::newRow("gone") << "gone" << false << "the device is gone: it was unplugged or has another name now.";
}

void TestPortAccess::openFailures()
{
    QFETCH(QString, situation);
    QFETCH(bool, asUser);
    QFETCH(QString, reason);
    if (::geteuid() != 0)
        QSKIP("preparing the device needs root");
    Pty pty;
    QVERIFY(!pty.path.isEmpty());
    const QByteArray dev = QFile::encodeName(pty.path);
    // Lives to the end of the function so that its lock lasts while the child runs, and is
    // destroyed before pty, being declared after it.
    QSerialPort holder;
    if (situation == "mode 0600") {
        QVERIFY(::chown(dev.constData(), 0, 0) == 0 && ::chmod(dev.constData(), 0600) == 0);
    } else if (situation == "group dialout") {
        const struct group* g = ::getgrnam("dialout");
        if (!g)
            QSKIP("this system has no group dialout");
        QVERIFY(::chown(dev.constData(), 0, g->gr_gid) == 0 && ::chmod(dev.constData(), 0660) == 0);
    } else if (situation == "locked") {
        holder.setPortName(pty.path);
        // QSerialPort takes a lock file naming this process, which is how the child can report
        // test_portaccess and its id.
        QVERIFY2(holder.open(QIODevice::ReadWrite), qPrintable(holder.errorString()));
    } else if (situation == "exclusive") {
        // as ModemManager or a terminal program may hold it: open and exclusive, without a lock file
        QVERIFY(::chmod(dev.constData(), 0666) == 0);
        // Mode 0666 above rules out a permission failure, so only the exclusive flag can refuse
        // the child.
        pty.held = ::open(dev.constData(), O_RDWR | O_NOCTTY);
        QVERIFY(pty.held >= 0 && ::ioctl(pty.held, TIOCEXCL) == 0);
    }
    const QString device = situation == "gone" ? pty.path + "-gone" : pty.path;

    const QStringList lines = runChild(device, asUser).split('\n');
    QVERIFY2(lines.size() >= 2, qPrintable(lines.join('\n')));
    QCOMPARE(lines[0], QStringLiteral("com port not open"));
    const QString prefix = device + ": ";
    QVERIFY2(lines[1].startsWith(prefix), qPrintable(lines[1]));
    const QString said = lines[1].mid(prefix.size());
    // QString::arg warns when there is no place marker, and a warning fails the test, so it is
    // called only where "%1" occurs.
    const QString expected = reason.contains("%1") ? reason.arg(QCoreApplication::applicationPid()) : reason;
    if (!expected.contains("...")) {
        QCOMPARE(said, expected);
    } else {
        // One "..." gives two parts, the required beginning and end. For "no permission to open
        // it. ..." the second part is empty, which any ending satisfies.
        const QStringList parts = expected.split("...");
        // the advice that follows may begin a sentence or go on one
        QVERIFY2(said.startsWith(parts[0]) && said.endsWith(parts[1], Qt::CaseInsensitive), qPrintable(said));
    }
}

void TestPortAccess::deviceWindowSaysHowToStopModemManager()
{
    TDeviceManagerDialog dialog;
    const QString text = dialog.laModemManager->text();
    // The expected text is built from this machine's present state, so the test holds whether or
    // not ModemManager runs or the rule is installed.
    QCOMPARE(text, QString::fromStdString(ModemManagerAdvice(GatherPortFacts({}, true))));
    QVERIFY(text.contains("ModemManager"));
    QVERIFY(text.contains("udev rule"));
}

int main(int argc, char** argv)
{
    // Checked before the QApplication below exists, because openThroughMenu() creates its own and
    // a process may have only one. The count of 3 is program, switch and device.
    if (argc == 3 && std::strcmp(argv[1], kChildSwitch) == 0)
        return openThroughMenu(argc, argv);
    QApplication app(argc, argv);
    TestPortAccess test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_portaccess.moc"
