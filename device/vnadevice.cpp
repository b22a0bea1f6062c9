#include "device/vnadevice.h"

#include <QTimer>

#include "data/numfmt.h"
#include "device/ports.h"
#include "device/serialportlink.h"

#include <charconv>
#include <cmath>

// Marks an operation under way. The outermost one reports a failed link and
// then runs the requests queued meanwhile.
class TVNADevice::Scope {
public:
    explicit Scope(TVNADevice& d) : m_d(d) { ++m_d.m_depth; }
    ~Scope() { m_d.endOperation(); }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

private:
    TVNADevice& m_d;
};

namespace {

// Keeps a flag set for the life of a scope, restoring what it was.
class FlagGuard {
public:
    FlagGuard(bool& flag, bool value) : m_flag(flag), m_old(flag) { m_flag = value; }
    ~FlagGuard() { m_flag = m_old; }
    FlagGuard(const FlagGuard&) = delete;
    FlagGuard& operator=(const FlagGuard&) = delete;

private:
    bool& m_flag;
    bool m_old;
};

} // namespace

std::string WholeHertz(float hz)
{
    if (!std::isfinite(hz))
        return "0";
    // every single of 2^24 or more is whole already; below, nearbyint rounds ties to even
    const double whole = std::nearbyint(static_cast<double>(hz));
    const bool negative = whole < 0;
    int exp = 0;
    const double mant = std::frexp(std::fabs(whole), &exp);   // |whole| = mant * 2^exp
    // 53 bits of mantissa shifted into place: exact for every single (below 2^128)
    unsigned __int128 v = static_cast<unsigned __int128>(std::ldexp(mant, 53));
    v = exp >= 53 ? v << (exp - 53) : v >> (53 - exp);
    char buf[48];
    char* p = buf + sizeof buf;
    do {
        *--p = static_cast<char>('0' + static_cast<int>(v % 10));
        v /= 10;
    } while (v != 0);
    if (negative)
        *--p = '-';
    return std::string(p, buf + sizeof buf);
}

QString FrequencyFieldText(float hz, char decimalSep)
{
    return QString::fromStdString(FormatFreqMHz(hz, decimalSep));
}

bool FieldToHertz(std::string_view text, char decimalSep, float& hz)
{
    // Scale the typed decimal before rounding to a single: 123.456789 MHz is
    // 123456792 Hz, where the single 123.456787 times a million would be 123456784.
    double mhz = 0.0;
    if (!ParseDecimal(text, decimalSep, mhz))
        return false;
    const float result = static_cast<float>(mhz * kMHz);
    if (!std::isfinite(result))
        return false;
    hz = result;
    return true;
}

TVNADevice::TVNADevice(TSweepRecord& sweep, IVNAUserInterface& ui, char decimalSep, QObject* parent)
    : QObject(parent), Commands(InitCommands()), Sweep(sweep), m_ui(ui), m_sep(decimalSep)
{
    m_splitter.setStopString("\r");
}

TVNADevice::~TVNADevice()
{
    if (m_link) {
        m_link->disconnect(this);
        m_link->close();
    }
}

bool TVNADevice::IsOpen() const
{
    return m_link && m_link->isOpen();
}

void TVNADevice::Request(std::function<void()> request)
{
    if (Busy()) {
        m_queue.push_back(std::move(request));
        return;
    }
    Scope scope(*this);
    request();
}

void TVNADevice::WhenIdle(std::function<void()> work)
{
    if (!Busy()) {
        work();
        return;
    }
    // posted, so it runs outside the operation and never marks the device busy;
    // it looks again when it comes up, since a queued request may have started
    m_queue.push_back([this, work = std::move(work)] { QTimer::singleShot(0, this, [this, work] { WhenIdle(work); }); });
}

bool TVNADevice::RunIfIdle(const std::function<void()>& fn)
{
    if (Busy())
        return false;
    Scope scope(*this);
    fn();
    return true;
}

void TVNADevice::endOperation()
{
    if (m_depth == 1 && m_failed)
        reportFailure();   // still marked busy, so clicks under the message queue up
    if (--m_depth > 0 || m_draining)
        return;
    FlagGuard draining(m_draining, true);
    while (!m_queue.empty()) {
        if (m_wait.Quitting()) {
            m_queue.clear();   // requests for a window that is going away
            break;
        }
        std::function<void()> next = std::move(m_queue.front());
        m_queue.pop_front();
        Scope scope(*this);
        next();
    }
}

void TVNADevice::dropLink()
{
    if (!m_link)
        return;
    m_link->disconnect(this);
    m_link->close();
    m_link->deleteLater();
    m_link = nullptr;
}

bool TVNADevice::ConnectPort(int n)
{
    if (m_waiting)
        return false;
    const std::string path = PortDevicePath(n);
    return ConnectLink(std::make_unique<SerialPortLink>(QString::fromStdString(path)),
                       QStringLiteral("COM %1").arg(n));
}

bool TVNADevice::ConnectLink(std::unique_ptr<SerialLink> link, const QString& label)
{
    if (m_waiting)
        return false;
    Scope scope(*this);
    dropLink();
    m_failed = false;
    m_splitter.setStopString("\r");
    m_link = link.release();
    m_link->setParent(this);
    connect(m_link, &SerialLink::bytesReceived, this, &TVNADevice::onBytes);
    connect(m_link, &SerialLink::failed, this,
            [this](QSerialPort::SerialPortError, const QString& text) { onLinkFailed(text); });
    const bool open = m_link->open();
    // a link that did not open stays, closed, so that its error can be read
    m_label = open ? label : QString();
    m_ui.Log(open ? "connected" : "connection error");
    return open;
}

bool TVNADevice::send(std::string_view bytes)
{
    // once the program is closing, nothing more goes to the analyser
    if (m_failed || m_wait.Quitting())
        return false;
    if (!m_link) {
        m_failed = true;
        m_failText = QStringLiteral("the port is not open");
        return false;
    }
    if (!m_link->write(QByteArray(bytes.data(), qsizetype(bytes.size())))) {
        onLinkFailed(m_link->errorString());
        return false;
    }
    return true;
}

void TVNADevice::onLinkFailed(const QString& text)
{
    if (m_failed)
        return;
    m_failed = true;
    m_failText = m_label.isEmpty() ? text : m_label + QStringLiteral(": ") + text;
    if (m_link)
        m_link->close();
    if (m_waiting)
        m_wait.Wake();
    if (!Busy()) {
        // the device vanished while nothing was going on: say so now
        Scope scope(*this);
    }
}

void TVNADevice::reportFailure()
{
    const QString text = m_failText;
    m_failed = false;
    m_failText.clear();
    dropLink();
    m_label.clear();
    emit linkLost(text);
    m_ui.MessageDlg(text.toStdString(), DlgKind::Error, DlgButton::OK);
}

int TVNADevice::waitReply(int maxSlices)
{
    FlagGuard waiting(m_waiting, true);
    return m_wait.WaitSlices(SliceMs, maxSlices, [this] { return State.RxDone || m_failed; });
}

void TVNADevice::onBytes(const QByteArray& bytes)
{
    const std::int32_t before = State.RxCount;
    m_splitter.feed(std::string_view(bytes.constData(), size_t(bytes.size())), [this](std::string_view packet) {
        HandlePacket(Commands, State, Sweep, packet, m_sep);
    });
    if (m_inCycle && State.RxCount != before
        && (State.CmdKind == kCmdData0 || State.CmdKind == kCmdData1)) {
        const int got = State.RxCount + (State.CmdKind == kCmdData1 ? SweepPoints : 0);
        emit progressChanged(QStringLiteral("fetching %1/%2").arg(got).arg(2 * SweepPoints));
    }
    if (m_waiting && State.RxDone)
        m_wait.Wake();
}

bool TVNADevice::ReadSweep()
{
    if (m_waiting)
        return false;
    Scope scope(*this);
    return readSweep();
}

bool TVNADevice::readSweep()
{
    State.CmdKind = kCmdSweepQuery;
    State.RxDone = false;
    State.RxCount = 0;
    if (!send("sweep\n\r"))
        return false;
    const int count = waitReply(CommandSlices);
    if (count > CommandSlices || !State.RxDone || m_failed)
        return false;
    Sweep.StartFreq = State.RxStart;
    Sweep.StopFreq = State.RxStop;
    return true;
}

bool TVNADevice::FetchTrace(int which)
{
    if (m_waiting)
        return false;
    Scope scope(*this);
    return fetchTrace(which);
}

bool TVNADevice::fetchTrace(int which)
{
    readSweep();
    if (m_failed)
        return false;
    emit smithRangeChanged(Sweep.StartFreq, Sweep.StopFreq);
    State.CmdKind = which == 0 ? kCmdData0 : kCmdData1;
    State.RxCount = 0;
    State.RxDone = false;
    if (!send(Commands[State.CmdKind].CmdText + "\n\r"))
        return false;
    const int count = waitReply(DataSlices);
    if (count <= DataSlices && State.RxDone && !m_failed) {
        m_ui.Log("data ready " + IntText(count));
        return true;
    }
    m_ui.Log("error data ");
    return false;
}

bool TVNADevice::FetchSweep()
{
    if (m_waiting)
        return false;
    Scope scope(*this);
    emit getDataEnabledChanged(false);
    bool ok = false;
    {
        FlagGuard cycle(m_inCycle, true);
        readSweep();
        emit frequencyFieldsChanged(FrequencyFieldText(Sweep.StartFreq, m_sep), FrequencyFieldText(Sweep.StopFreq, m_sep));
        // both traces are fetched whatever the first gave, unless the port is gone
        const bool s11 = !m_failed && fetchTrace(0);
        const bool s21 = !m_failed && fetchTrace(1);
        ok = s11 && s21;
    }
    emit progressChanged(QString());
    emit getDataEnabledChanged(true);
    return ok;
}

void TVNADevice::SendSweep(std::string_view startField, std::string_view stopField)
{
    if (m_waiting)
        return;
    Scope scope(*this);
    State.CmdKind = kCmdSweepSet;
    State.RxCount = 0;
    float hz = 0.0f;
    if (FieldToHertz(startField, m_sep, hz))
        Sweep.StartFreq = hz;
    if (FieldToHertz(stopField, m_sep, hz))
        Sweep.StopFreq = hz;
    send("sweep " + WholeHertz(Sweep.StartFreq) + " " + WholeHertz(Sweep.StopFreq) + "\n\r\n\r");
}

void TVNADevice::SaveDeviceConfig()
{
    if (m_waiting)
        return;
    Scope scope(*this);
    if (!IsOpen()) {
        m_ui.MessageDlg(kPortNotOpen, DlgKind::Warning, DlgButton::Cancel);
        return;
    }
    if (m_ui.MessageDlg("save configuration in device ?", DlgKind::Confirmation, DlgButton::Yes | DlgButton::Cancel)
        != DlgResult::Yes)
        return;
    State.CmdKind = kCmdSave;
    State.RxCount = 0;
    State.RxDone = false;
    if (!send("save 0\n\r\n\r"))
        return;
    const int count = waitReply(CommandSlices);
    if (m_failed || m_wait.Quitting())
        return;
    const bool saved = State.RxDone && count < CommandSlices;
    m_ui.MessageDlg(saved ? "configuration saved" : "error saving configuration", DlgKind::Information,
                    DlgButton::OK);
}
