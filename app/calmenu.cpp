/*
 * Runs the analyser's calibration, slot recall and bandwidth from the port menu and shows the
 * calibration's state in the status bar. A firmware change calls Refresh, which has readState fill
 * m_state and m_bandwidth and end in showState, where the label and the entries are brought up to
 * date. Work with the analyser is handed to the device's Request or WhenIdle instead of being done
 * directly in the menu's handlers.
 */
#include "app/calmenu.h"

#include "app/calwizard.h"
#include "data/settings.h"
#include "device/measurementcontrol.h"
#include "device/vnadevice.h"

#include <QAction>
#include <QActionGroup>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QStatusBar>

TCalibrationMenu::TCalibrationMenu(TVNADevice& device, TMeasurementControl& controls, IVNAUserInterface& ui,
                                   QWidget* dialogParent, QObject* parent)
    : QObject(parent), m_device(device), m_controls(controls), m_ui(ui), m_dialogParent(dialogParent)
{
    setObjectName(QStringLiteral("calibrationMenu"));
    // after the firmware is known: only then is it clear whether it has cal at all
    connect(&device, &TVNADevice::firmwareChanged, this, &TCalibrationMenu::Refresh);
    // What was read belongs to the analyser that has gone; emptying it keeps the label and the
    // bandwidth menu from showing it for the next one.
    connect(&device, &TVNADevice::linkLost, this, [this] {
        m_state = TCalState();
        m_bandwidth = TBandwidthInfo();
        showState();
    });
}

void TCalibrationMenu::Install(QMenu* comPortMenu, QStatusBar* bar)
{
    comPortMenu->addSeparator();
    // asks version, info and help again: an analyser that answered too late was taken for the classic one
    identifyAnalyser1 = comPortMenu->addAction(QStringLiteral("identify analyser"));
    identifyAnalyser1->setObjectName(QStringLiteral("identifyAnalyser1"));
    connect(identifyAnalyser1, &QAction::triggered, this,
            [this] { m_device.Request([this] { m_device.DetectFirmware(); }); });
    calibrate1 = comPortMenu->addAction(QStringLiteral("calibrate…"));
    calibrate1->setObjectName(QStringLiteral("calibrate1"));
    recallCalibration1 = comPortMenu->addAction(QStringLiteral("recall calibration…"));
    recallCalibration1->setObjectName(QStringLiteral("recallCalibration1"));
    bandwidthMenu = comPortMenu->addMenu(QStringLiteral("bandwidth"));
    bandwidthMenu->setObjectName(QStringLiteral("bandwidthMenu"));
    connect(calibrate1, &QAction::triggered, this, &TCalibrationMenu::calibrate1Click);
    connect(recallCalibration1, &QAction::triggered, this, &TCalibrationMenu::recallCalibration1Click);
    // Filled anew at each opening, so the list and its tick match what was last read or set.
    connect(bandwidthMenu, &QMenu::aboutToShow, this, &TCalibrationMenu::fillBandwidthMenu);
    laCalibration = new QLabel;
    laCalibration->setObjectName(QStringLiteral("laCalibration"));
    laCalibration->hide();
    bar->addPermanentWidget(laCalibration);
    showState();
}

QString TCalibrationMenu::StateText() const
{
    if (!m_state.known)
        return {};
    if (!m_state.Calibrated()) {
        // standards taken but not yet made into a correction say so; a made one switched off does not
        return m_state.standards.empty() || !m_state.terms.empty()
                   ? QStringLiteral("calibration off")
                   : QStringLiteral("calibration off (%1 taken)").arg(QString::fromStdString(m_state.BitsText()));
    }
    // CheckSweep cuts "calibration on: " off the front of this text to quote the range, so the
    // wording has to match in both places.
    QString text = QStringLiteral("calibration on");
    if (m_state.hasRange) {
        const char sep = m_device.DecimalSeparator();
        text += QStringLiteral(": %1 to %2 MHz, %3 points")
                    .arg(FrequencyFieldText(float(m_state.startHz), sep),
                         FrequencyFieldText(float(m_state.stopHz), sep))
                    .arg(m_state.points);
    }
    if (m_device.CalibrationUnsaved())
        text += QStringLiteral(", not saved in a slot");
    return text;
}

// The device's signals can arrive before Install has made the label and entries, hence the null
// checks.
void TCalibrationMenu::showState()
{
    if (laCalibration) {
        laCalibration->setText(StateText());
        laCalibration->setVisible(m_state.known && m_device.IsOpen());
    }
    if (identifyAnalyser1)
        identifyAnalyser1->setEnabled(m_device.IsOpen());
    const bool has = m_device.IsOpen() && m_device.Firmware().has("cal");
    if (calibrate1)
        calibrate1->setEnabled(has);
    // Either command will do: an analyser that has "recall" but not "cal" can still load a slot,
    // though it cannot be calibrated from here.
    if (recallCalibration1)
        recallCalibration1->setEnabled(has || (m_device.IsOpen() && m_device.Firmware().has("recall")));
    if (bandwidthMenu)
        bandwidthMenu->setEnabled(m_device.IsOpen() && m_device.Firmware().has("bandwidth"));
}

void TCalibrationMenu::Refresh()
{
    m_device.Request([this] { readState(); });
}

// Talks to the analyser, so it has to run inside a Request, as both of its callers see to.
void TCalibrationMenu::readState()
{
    ReadCalState(m_device, m_state);
    if (ReadBandwidth(m_device, m_bandwidth)) {
        // the bandwidth the user chose last, wherever this analyser offers it
        const int wantedHz = ReadIniInt("analyser", "bandwidth", 0);
        // A stored 0 means nothing was chosen yet. With 1000 stored and 4000 current, an analyser
        // offering 1000 is switched to it; one that does not offer it keeps its own, and the
        // stored choice stays for the next analyser.
        for (const TBandwidthChoice& c : m_bandwidth.choices)
            if (wantedHz > 0 && c.hz == wantedHz && c.hz != m_bandwidth.currentHz) {
                const TCalResult r = SetBandwidth(m_device, c);
                // Taken from the device and not from the choice, so that a failed setting does not
                // show as made.
                m_bandwidth.currentHz = m_device.BandwidthHz();
                m_bandwidth.currentValue = r.ok ? c.value : -1;
                break;
            }
    }
    showState();
}

// Adds a warning to the cycle's message when the sweep just taken is not covered by the
// correction. It stays silent while the state is unknown, since nothing can then be said either
// way.
void TCalibrationMenu::CheckSweep()
{
    if (!m_state.known || !SetMessage)
        return;
    const int points = m_device.Points();
    if (m_state.Covers(m_device.RangeStartHz(), m_device.RangeStopHz(), points))
        return;
    const QString why = m_state.Calibrated() ? QStringLiteral("uncalibrated: the calibration covers %1")
                                                   .arg(StateText().mid(QStringLiteral("calibration on: ").size()))
                                             : QStringLiteral("uncalibrated: the analyser's correction is off");
    const QString before = m_device.CycleMessage();
    // A message already there is kept in front, joined with "; ", so the warning does not hide it.
    SetMessage(before.isEmpty() ? why : before + QStringLiteral("; ") + why);
}

void TCalibrationMenu::calibrate1Click()
{
    // The port is checked inside the callback, as it may have closed by the time the device is
    // idle.
    m_device.WhenIdle([this] {
        if (!m_device.IsOpen()) {
            m_ui.MessageDlg(kPortNotOpen, DlgKind::Warning, DlgButton::Cancel);
            return;
        }
        // a sweep between the standards would measure whatever is connected
        m_controls.btStopAutoClick();
        TCalWizard wizard(m_device, m_ui, m_device.BandwidthHz(), m_dialogParent);
        // Connected before exec, which returns only when the wizard closes, so the state is read
        // again for changes made while it is still open.
        connect(&wizard, &TCalWizard::calibrationChanged, this, &TCalibrationMenu::Refresh);
        wizard.ConnectStandard = ConnectStandard;
        wizard.exec();
        // Runs however the wizard was left, finished or cancelled.
        if (StandardsDone)
            StandardsDone();
    });
}

// Works in two steps: the slot is asked for once the device is idle, and only then is the recall
// itself handed to Request.
void TCalibrationMenu::recallCalibration1Click()
{
    m_device.WhenIdle([this] {
        if (!m_device.IsOpen()) {
            m_ui.MessageDlg(kPortNotOpen, DlgKind::Warning, DlgButton::Cancel);
            return;
        }
        QStringList items;
        // Slots count from 0 and are listed in order, so an entry's place in the list is its slot
        // number: "slot 3" has index 3. The dialog takes no typed text, so the answer is one of
        // these.
        for (int n = 0; n < SlotCount(m_device); ++n)
            items << QStringLiteral("slot %1").arg(n);
        bool ok = false;
        const QString item = QInputDialog::getItem(m_dialogParent, QStringLiteral("recall calibration"),
                                                   QStringLiteral("the analyser's slot to load (its calibration and "
                                                                  "its range):"),
                                                   items, 0, false, &ok);
        if (!ok)
            return;
        const int slot = int(items.indexOf(item));
        m_device.Request([this, slot] {
            const TCalResult r = RecallSlot(m_device, slot);
            // A recall brings the slot's range with it, so the range shown has to follow. The port
            // is asked again because the link can be lost during the recall.
            if (m_device.IsOpen())
                ShowDeviceRange(m_device);
            // Read after a failure too, before the message, so that the label shows what the
            // analyser now has.
            readState();
            if (!r.ok && m_device.IsOpen())
                m_ui.MessageDlg(r.message, DlgKind::Warning, DlgButton::OK);
        });
    });
}

void TCalibrationMenu::fillBandwidthMenu()
{
    bandwidthMenu->clear();
    auto* group = new QActionGroup(bandwidthMenu);
    const TBandwidthChoice* now = m_bandwidth.current();
    for (const TBandwidthChoice& c : m_bandwidth.choices) {
        QAction* a = bandwidthMenu->addAction(QStringLiteral("%1 Hz").arg(c.hz));
        a->setObjectName(QStringLiteral("bandwidth%1Hz").arg(c.hz));
        a->setCheckable(true);
        // Compared by address, so c has to stay a reference into the list; a copy would never
        // match. With no current choice nothing is ticked.
        a->setChecked(now == &c);
        group->addAction(a);
        // The choice is captured by value, since the list may be read anew before the entry is
        // clicked.
        connect(a, &QAction::triggered, this, [this, c] { SetBandwidthChoice(c); });
    }
}

void TCalibrationMenu::SetBandwidthChoice(const TBandwidthChoice& choice)
{
    m_device.Request([this, choice] {
        const TCalResult r = SetBandwidth(m_device, choice);
        // what the analyser said it set, right or wrong, is what the menu ticks
        m_bandwidth.currentHz = m_device.BandwidthHz();
        // After a failure -1 replaces the value, so the refused choice is not recorded as the
        // current one.
        m_bandwidth.currentValue = r.ok ? choice.value : -1;
        if (!r.ok) {
            if (m_device.IsOpen())
                m_ui.MessageDlg(r.message, DlgKind::Warning, DlgButton::OK);
            return;
        }
        // Stored only after success: readState applies this number at later connections, and a
        // refused one would be tried again there.
        WriteIniInt("analyser", "bandwidth", choice.hz);
    });
}
