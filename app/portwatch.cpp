#include "app/portwatch.h"

#include "app/portmenu.h"
#include "device/ports.h"
#include "device/vnadevice.h"

#include <cctype>

TPortWatch::TPortWatch(TVNADevice& device, TPortMenu& menu, QObject* parent)
    : QObject(parent), m_device(device), m_menu(menu)
{
    Poll.setInterval(kPollMs);
    connect(&Poll, &QTimer::timeout, this, &TPortWatch::poll);
    connect(&menu, &TPortMenu::statusChanged, this, [this](const QString& text) {
        if (text.startsWith(QStringLiteral("COM ")))
            m_port = text.mid(4).toInt();
        else if (m_device.IsOpen())
            m_port = 0;   // the simulated analyser, say: nothing to watch for
    });
    connect(&device, &TVNADevice::linkLost, this, &TPortWatch::onLost);
}

void TPortWatch::onLost()
{
    if (m_port <= 0)
        return;
    m_lostPort = m_port;
    m_lostPath = QString::fromStdString(PortDevicePath(m_port));
    Poll.start();
}

void TPortWatch::poll()
{
    // the user connected something himself meanwhile
    if (m_device.IsOpen() || m_lostPort == 0) {
        Poll.stop();
        m_lostPort = 0;
        return;
    }
    int again = 0;
    int analysers = 0, analyserPort = 0;
    for (const TSerialDeviceInfo& d : m_list()) {
        if (!d.exists || d.comNumber <= 0)
            continue;
        if (d.path == m_lostPath)
            again = d.comNumber;
        if (d.isAnalyser) {
            ++analysers;
            analyserPort = d.comNumber;
        }
    }
    // the same device path first; else the one analyser that came back under another number
    if (again == 0 && analysers == 1)
        again = analyserPort;
    if (again == 0)
        return;
    const int n = again;
    m_device.Request([this, n] {
        if (m_device.IsOpen() || m_lostPort == 0)
            return;
        if (!m_device.ConnectPort(n))
            return;   // not ready yet: the next poll tries again
        Poll.stop();
        m_lostPort = 0;
        m_menu.PortConnected(n);
        emit reconnected(QStringLiteral("reconnected to COM %1").arg(n));
    });
}

bool TPortWatch::LooksLikeVersion(const std::string& line)
{
    // "1.2.43", "0.2.3-2-g1234abc": a digit first, a point among the first few characters
    if (line.empty() || !std::isdigit(static_cast<unsigned char>(line[0])))
        return false;
    const size_t point = line.find('.');
    return point != std::string::npos && point <= 3 && point + 1 < line.size()
           && std::isdigit(static_cast<unsigned char>(line[point + 1]));
}

bool TPortWatch::ConnectLoneAnalyser()
{
    int found = 0, port = 0;
    for (const TSerialDeviceInfo& d : m_list()) {
        if (d.exists && d.isAnalyser && d.comNumber > 0) {
            ++found;
            port = d.comNumber;
        }
    }
    if (found != 1 || !m_device.ConnectPort(port))
        return false;
    // many gadgets share the id: only one that answers version like an analyser stays
    std::vector<std::string> lines;
    const bool answered = m_device.RunTextCommand("version", 300, lines);
    if (!answered || lines.empty() || !LooksLikeVersion(lines.front())) {
        m_device.Disconnect();
        return false;
    }
    m_menu.PortConnected(port);
    return true;
}
