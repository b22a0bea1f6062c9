#include "device/serialportlink.h"

#include "device/portaccess.h"

#include <QFile>

SerialPortLink::SerialPortLink(const QString& devicePath, QObject* parent)
    : SerialLink(parent), m_port(this), m_path(devicePath)
{
    connect(&m_port, &QSerialPort::readyRead, this, &SerialPortLink::onReadyRead);
    connect(&m_port, &QSerialPort::errorOccurred, this, &SerialPortLink::onError);
}

SerialPortLink::~SerialPortLink()
{
    m_port.disconnect(this);
    m_port.close();
}

bool SerialPortLink::open()
{
    m_port.close();
    m_port.setPortName(m_path);
    m_port.setBaudRate(QSerialPort::Baud115200);
    m_port.setDataBits(QSerialPort::Data8);
    m_port.setParity(QSerialPort::NoParity);
    m_port.setStopBits(QSerialPort::OneStop);
    m_port.setFlowControl(QSerialPort::NoFlowControl);
    if (m_path.isEmpty()) {
        m_error = QStringLiteral("no device for this port");
        return false;
    }
    if (!m_port.open(QIODevice::ReadWrite)) {
        // the serial layer's "Permission denied" alone does not tell the user what to do
        const PortOpenError why = m_port.error() == QSerialPort::DeviceNotFoundError ? PortOpenError::NotFound
                                  : m_port.error() == QSerialPort::PermissionError   ? PortOpenError::Refused
                                                                                     : PortOpenError::Other;
        m_error = QString::fromStdString(PortOpenFailureText(
            GatherPortFacts(QFile::encodeName(m_path).toStdString(), true), why, m_port.errorString().toStdString()));
        return false;
    }
    // The analyser ignores the modem lines; a pseudo-terminal refuses them.
    m_port.setDataTerminalReady(false);
    m_port.setRequestToSend(false);
    // whatever waited in the line before we opened it answers none of our commands
    m_port.clear(QSerialPort::AllDirections);
    m_port.clearError();
    m_error.clear();
    return true;
}

void SerialPortLink::close()
{
    m_port.close();
}

bool SerialPortLink::isOpen() const
{
    return m_port.isOpen();
}

bool SerialPortLink::write(const QByteArray& bytes)
{
    if (!m_port.isOpen()) {
        m_error = QStringLiteral("the port is not open");
        return false;
    }
    if (m_port.write(bytes) != bytes.size()) {
        m_error = m_port.errorString();
        return false;
    }
    // push it out now instead of at the next turn of the event loop
    m_port.flush();
    return true;
}

void SerialPortLink::onReadyRead()
{
    const QByteArray bytes = m_port.readAll();
    if (!bytes.isEmpty())
        emit bytesReceived(bytes);
}

void SerialPortLink::onError(QSerialPort::SerialPortError error)
{
    // Only errors after which the port cannot go on end the link; the modem-line
    // refusals of a pseudo-terminal and the like are not among them.
    if (error != QSerialPort::ResourceError && error != QSerialPort::WriteError && error != QSerialPort::ReadError)
        return;
    if (!m_port.isOpen())
        return;
    // A read that finds the line hung up (a pseudo-terminal whose server went
    // away) leaves Qt quoting a stale errno; say what happened instead.
    m_error = error == QSerialPort::ReadError ? QStringLiteral("reading failed: the device hung up or was unplugged")
                                              : m_port.errorString();
    m_port.close();
    emit failed(error, m_error);
}
