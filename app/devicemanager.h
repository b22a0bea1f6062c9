#pragma once
// Our own "device manger": the serial devices this system has, which port
// number reaches each, whether this user may open it and what usually helps.
#include "device/serialdevices.h"

#include <QDialog>

class QLabel;
class QTableWidget;

class TDeviceManagerDialog : public QDialog {
    Q_OBJECT
public:
    explicit TDeviceManagerDialog(QWidget* parent = nullptr);

    // Lists the devices again.
    void Refresh();
    void Show(const QList<TSerialDeviceInfo>& devices);

    QTableWidget* twDevices = nullptr;
    QLabel* laHints = nullptr;
    QLabel* laModemManager = nullptr;
    QLabel* laSettings = nullptr;
    // The connected analyser's calibration; hidden when empty.
    void ShowCalibration(const QString& text);
    QLabel* laCalibration = nullptr;
};
