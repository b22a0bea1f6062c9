#pragma once
// A real serial device behind the link interface.
#include "device/seriallink.h"

#include <QSerialPort>

// A serial device at 115200 baud, 8N1, no flow control, DTR and RTS off.
class SerialPortLink : public SerialLink {
    Q_OBJECT
public:
    explicit SerialPortLink(const QString& devicePath, QObject* parent = nullptr);
    ~SerialPortLink() override;

    bool open() override;
    void close() override;
    bool isOpen() const override;
    bool write(const QByteArray& bytes) override;
    QString name() const override { return m_path; }
    QString errorString() const override { return m_error; }

private:
    void onReadyRead();
    void onError(QSerialPort::SerialPortError error);

    QSerialPort m_port;
    QString m_path;
    QString m_error;
};
