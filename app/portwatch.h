#pragma once
// Hot-plug: an analyser pulled out and plugged in again is reconnected by
// itself, and at a first start a lone analyser on its USB id is found. The
// device list is replaceable so tests can say what is plugged in.
#include "device/serialdevices.h"

#include <QObject>
#include <QTimer>

#include <functional>

class TPortMenu;
class TVNADevice;

class TPortWatch : public QObject {
    Q_OBJECT
public:
    using Lister = std::function<QList<TSerialDeviceInfo>()>;
    static constexpr int kPollMs = 1000;

    TPortWatch(TVNADevice& device, TPortMenu& menu, QObject* parent = nullptr);
    void SetLister(Lister lister) { m_list = std::move(lister); }

    // With no stored port: the one device with the analyser's USB id that
    // answers version as an analyser does, connected through the port menu.
    bool ConnectLoneAnalyser();
    // An answer to version that an analyser gives: a version number.
    static bool LooksLikeVersion(const std::string& line);

    QTimer Poll;

signals:
    // "reconnected to COM n" for the message panel.
    void reconnected(const QString& text);

private:
    void onLost();
    void poll();

    TVNADevice& m_device;
    TPortMenu& m_menu;
    // which device is which is all the watch asks
    Lister m_list = [] { return ListSerialDevices(TDeviceDetail::Identity); };
    int m_port = 0;       // the port in use, as the menu last said
    int m_lostPort = 0;   // the port that went away, 0 when none is missed
    QString m_lostPath;
};
