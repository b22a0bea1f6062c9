#pragma once
// The byte pipe to the analyser. A real serial port and the in-process
// simulated analyser both sit behind it, so the operations never ask which one
// they talk to. Received bytes arrive through the event queue on the thread
// that owns the link.
#include <QByteArray>
#include <QObject>
#include <QSerialPort>
#include <QString>

class SerialLink : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~SerialLink() override = default;

    // True when the link is open afterwards; errorString() says why not.
    virtual bool open() = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    // Hands all bytes to the link; false when it cannot take them.
    virtual bool write(const QByteArray& bytes) = 0;
    // What the link is attached to (a device path, or the simulated analyser).
    virtual QString name() const = 0;
    // The serial layer's text for the last failure.
    virtual QString errorString() const = 0;

signals:
    void bytesReceived(const QByteArray& bytes);
    // The link broke and has been closed; ResourceError when the device vanished.
    void failed(QSerialPort::SerialPortError error, const QString& text);
};
