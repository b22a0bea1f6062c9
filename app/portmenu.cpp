#include "app/portmenu.h"

#include "app/devicemanager.h"
#include "data/settings.h"
#include "device/simulatedlink.h"
#include "device/vnadevice.h"

#include <QApplication>
#include <QMenu>
#include <QTimer>
#include <QWindow>

#include <utility>

namespace {
const QString kNotConnected = QStringLiteral("not connected");
const QString kSimulated = QStringLiteral("simulated analyser");
const QString kSimulatedH4 = QStringLiteral("simulated NanoVNA-H 4");

// Queues a call for when the window's first paint is through: its children are
// painted in the same pass as the window itself, so a call queued at the
// window's own paint comes after all of them. A window already on the screen
// gets it once the pending events are through; one never painted (started
// minimised, say) still gets it after kLatestMs.
class TAfterFirstPaint : public QObject {
public:
    static constexpr int kLatestMs = 500;

    TAfterFirstPaint(QWidget* window, QObject* context, std::function<void()> then)
        : QObject(context), m_window(window), m_then(std::move(then))
    {
        const QWindow* handle = window ? window->windowHandle() : nullptr;
        if (!window || (handle && handle->isExposed())) {
            run();
            return;
        }
        window->installEventFilter(this);
        QTimer::singleShot(kLatestMs, this, [this] { run(); });
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_window && event->type() == QEvent::Paint)
            run();
        return false;
    }

private:
    void run()
    {
        std::function<void()> then = std::exchange(m_then, nullptr);
        if (!then)
            return;
        if (m_window)
            m_window->removeEventFilter(this);
        QTimer::singleShot(0, parent(), std::move(then));
        deleteLater();
    }
    QPointer<QWidget> m_window;
    std::function<void()> m_then;
};

}   // namespace

void BuildPortMenu(QMenu& selectCOMport1, std::uint32_t portSet, const QIcon& image5,
                   const std::function<void(int)>& onChoose)
{
    selectCOMport1.clear();   // deletes the entries it owns
    for (int n = 1; n <= kMaxPort; ++n) {
        // Bit n stands for COM n and bit 0 is unused: a portSet of 10, bits 1 and 3, gives COM 1
        // and COM 3.
        if (!(portSet & (1u << n)))
            continue;
        QAction* entry = selectCOMport1.addAction(image5, QStringLiteral("COM %1").arg(n));
        entry->setData(n);
        // The lambda holds its own copies of onChoose and n, since the reference passed in need
        // not outlive this call. Clearing the menu deletes the entry and its connection with it.
        QObject::connect(entry, &QAction::triggered, entry, [onChoose, n] { onChoose(n); });
    }
}

TPortMenu::TPortMenu(TVNADevice& device, IVNAUserInterface& ui, QWidget* dialogParent, QObject* parent)
    : QObject(parent), m_device(device), m_ui(ui), m_dialogParent(dialogParent)
{
    connect(&device, &TVNADevice::linkLost, this, [this] { emit statusChanged(kNotConnected); });
}

void TPortMenu::Install(QMenu* ComPortSelect, const QIcon& image5)
{
    m_image5 = image5;
    selectCOMport1 = ComPortSelect->addMenu(QStringLiteral("select COM port"));
    selectCOMport1->setObjectName(QStringLiteral("selectCOMport1"));
    ComPortSelect->addSeparator();
    devicemanger1 = ComPortSelect->addAction(QStringLiteral("device manger"));
    devicemanger1->setObjectName(QStringLiteral("devicemanger1"));
    simulatedAnalyser1 = ComPortSelect->addAction(kSimulated);
    simulatedAnalyser1->setObjectName(QStringLiteral("simulatedAnalyser1"));
    simulatedH4 = ComPortSelect->addAction(kSimulatedH4);
    simulatedH4->setObjectName(QStringLiteral("simulatedH4"));
    connect(ComPortSelect, &QMenu::aboutToShow, this, &TPortMenu::ComPortSelectClick);
    connect(selectCOMport1, &QMenu::aboutToShow, this, &TPortMenu::selectCOMport1Click);
    connect(devicemanger1, &QAction::triggered, this, &TPortMenu::devicemanger1Click);
    connect(simulatedAnalyser1, &QAction::triggered, this, &TPortMenu::simulatedAnalyser1Click);
    connect(simulatedH4, &QAction::triggered, this, &TPortMenu::simulatedH4Click);
}

void TPortMenu::ComPortSelectClick()
{
    // The search comes first: the rebuild reads Discovery.PortSet, and the sub-menu opens later
    // and reads PortCount.
    Discovery.FindPorts(m_ui);
    if (selectCOMport1)
        BuildPortMenu(*selectCOMport1, Discovery.PortSet, m_image5, [this](int n) { PortMenuClick(n); });
}

void TPortMenu::selectCOMport1Click()
{
    if (Discovery.PortCount > 0)
        return;
    // Said once the menus have closed, not from inside their opening.
    QTimer::singleShot(0, this, [this] {
        // Closes the open popups one after another, the sub-menu and then the menu under it, so
        // that none is up when the modal box appears.
        while (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
        m_ui.MessageDlg("no COM port found", DlgKind::Warning, DlgButton::Cancel);
    });
}

void TPortMenu::PortMenuClick(int n)
{
    m_device.Request([this, n] {
        if (m_device.ConnectPort(n)) {
            emit statusChanged(QStringLiteral("COM %1").arg(n));
            WriteIniInt("port", "nr", n);
        } else {
            emit statusChanged(kNotConnected);
            // the link stays, closed, with the reason it did not open
            const SerialLink* link = m_device.Link();
            std::string text = kPortNotOpen;
            if (link && !link->errorString().isEmpty())
                text += "\n" + (link->name().isEmpty() ? std::string() : link->name().toStdString() + ": ")
                        + link->errorString().toStdString();
            m_ui.MessageDlg(text, DlgKind::Warning, DlgButton::Cancel);
        }
    });
}

void TPortMenu::simulatedAnalyser1Click()
{
    connectSimulated(SimModel::Classic, kSimulated);
}

void TPortMenu::simulatedH4Click()
{
    connectSimulated(SimModel::H4, kSimulatedH4);
}

void TPortMenu::connectSimulated(SimModel model, const QString& status)
{
    // not remembered: the next start reconnects to the last real port
    m_device.Request([this, model, status] {
        // Each choice starts a fresh engine, so nothing set in an earlier simulated one carries
        // over.
        auto engine = std::make_shared<SimAnalyser>();
        if (model != engine->model())
            engine->setModel(model);
        const bool open = m_device.ConnectLink(std::make_unique<SimulatedLink>(engine), status);
        emit statusChanged(open ? status : kNotConnected);
    });
}

void TPortMenu::devicemanger1Click()
{
    // Only a list to read, so it must not hold automatic mode back: it opens at
    // once when nothing waits for the analyser, else right after the wait.
    m_device.WhenIdle([this] {
        TDeviceManagerDialog dialog(m_dialogParent);
        if (CalibrationText)
            dialog.ShowCalibration(CalibrationText());
        dialog.exec();
    });
}

void TPortMenu::PortConnected(int n)
{
    // The caller has already connected the port; nothing is opened here.
    emit statusChanged(QStringLiteral("COM %1").arg(n));
    WriteIniInt("port", "nr", n);
}

void TPortMenu::ConnectStoredPort()
{
    const int n = ReadIniInt("port", "nr", 0);
    if (n == 0 && FindAnalyser) {
        // the search lists the devices and may wait for an answer: after the
        // window's first complete paint, not before it
        emit statusChanged(kNotConnected);
        new TAfterFirstPaint(m_dialogParent ? m_dialogParent->window() : nullptr, this, [this] {
            if (!m_device.IsOpen())
                FindAnalyser();
        });
        return;
    }
    if (n != 0 && m_device.ConnectPort(n))
        emit statusChanged(QStringLiteral("COM %1").arg(n));
    else
        emit statusChanged(kNotConnected);
}
