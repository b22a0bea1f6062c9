/*
 * Leads the user through resetting the analyser, measuring each standard and computing the
 * correction, one page at a time. A button handler checks the page and the busy flag, calls
 * setBusy(true) and hands the device's Request a lambda, which calls setBusy(false) and then picks
 * what to show next. The order is fixed: range and "reset" in Start, a RunCalStep for each
 * standard not skipped, "done" in finishSteps. m_reset is true from the reset until "done"
 * succeeds; it decides what cancelling, closing or a failure has to tell the user.
 */
#include "app/calwizard.h"

#include "device/vnadevice.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const char* stepName(CalStep s)
{
    switch (s) {
    case CalStep::Open: return "OPEN";
    case CalStep::Short: return "SHORT";
    case CalStep::Load: return "LOAD";
    case CalStep::Isolation: return "ISOLATION";
    case CalStep::Thru: return "THRU";
    }
    return "";
}

QString stepText(CalStep s)
{
    switch (s) {
    case CalStep::Open: return QStringLiteral("Connect the OPEN standard to port 1 (CH0), then press measure.");
    case CalStep::Short: return QStringLiteral("Connect the SHORT standard to port 1 (CH0), then press measure.");
    case CalStep::Load: return QStringLiteral("Connect the 50 ohm LOAD to port 1 (CH0), then press measure.");
    case CalStep::Isolation:
        return QStringLiteral(
            "ISOLATION (optional): connect 50 ohm loads to both ports, CH0 and CH1, then press "
            "measure, or skip it.");
    case CalStep::Thru:
        return QStringLiteral(
            "THRU (optional): connect port 1 (CH0) to port 2 (CH1) with the through cable, then "
            "press measure, or skip it.");
    }
    return {};
}

// Decides both whether showPage offers the skip button and whether SkipStep accepts the call, so
// the two cannot disagree.
bool optional(CalStep s)
{
    return s == CalStep::Isolation || s == CalStep::Thru;
}

}   // namespace

// Start and RecallSlotNow call this after commands that can change the range, so that the fields
// follow what the analyser now has.
void ShowDeviceRange(TVNADevice& device)
{
    // a field left as it is sends exactly what the analyser said
    device.NoteFieldRange(device.RangeStartHz(), device.RangeStopHz());
    const char sep = device.DecimalSeparator();
    emit device.frequencyFieldsChanged(FrequencyFieldText(float(device.RangeStartHz()), sep),
                                       FrequencyFieldText(float(device.RangeStopHz()), sep));
}

TCalWizard::TCalWizard(TVNADevice& device, IVNAUserInterface& ui, int bandwidthHz, QWidget* parent)
    : QDialog(parent), m_device(device), m_ui(ui), m_bandwidthHz(bandwidthHz)
{
    setObjectName(QStringLiteral("frmCalWizard"));
    setWindowTitle(QStringLiteral("calibrate"));
    const TSweepLimits limits = device.Limits();
    // The wanted count is cut to what one sweep of the analyser takes: with limits of 11 to 201,
    // 401 points become 201. Where the count cannot be set, the fixed SweepPoints is used.
    m_points = limits.pointsSettable ? std::clamp(device.Points(), limits.minPoints, limits.maxPoints) : SweepPoints;
    // The leading :: is needed: inside the class, plain SlotCount finds the member without
    // arguments, which only returns m_slots.
    m_slots = ::SlotCount(device);
    // The range is copied once here; the intro text and Start use this copy, so what the user is
    // shown is what gets set.
    m_startHz = device.RangeStartHz();
    m_stopHz = device.RangeStopHz();

    auto* layout = new QVBoxLayout(this);
    laText = new QLabel(this);
    laText->setObjectName(QStringLiteral("laText"));
    laText->setWordWrap(true);
    laText->setMinimumWidth(420);
    layout->addWidget(laText);
    laStatus = new QLabel(this);
    laStatus->setObjectName(QStringLiteral("laStatus"));
    laStatus->setWordWrap(true);
    layout->addWidget(laStatus);
    auto* slotRow = new QHBoxLayout;
    cbSlot = new QComboBox(this);
    cbSlot->setObjectName(QStringLiteral("cbSlot"));
    // The slot number travels as item data and is read back by the btSlot handler. With no slots
    // the list is empty and currentData() converts to 0, which the slot >= m_slots check then
    // refuses.
    for (int n = 0; n < m_slots; ++n)
        cbSlot->addItem(QStringLiteral("slot %1").arg(n), n);
    btSlot = new QPushButton(this);
    btSlot->setObjectName(QStringLiteral("btSlot"));
    slotRow->addWidget(cbSlot);
    slotRow->addWidget(btSlot);
    slotRow->addStretch();
    layout->addLayout(slotRow);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    btNext = new QPushButton(this);
    btNext->setObjectName(QStringLiteral("btNext"));
    btSkip = new QPushButton(QStringLiteral("skip"), this);
    btSkip->setObjectName(QStringLiteral("btSkip"));
    btCancel = new QPushButton(QStringLiteral("cancel"), this);
    btCancel->setObjectName(QStringLiteral("btCancel"));
    buttons->addWidget(btNext);
    buttons->addWidget(btSkip);
    buttons->addWidget(btCancel);
    layout->addLayout(buttons);

    // One button serves every page: the label set in showPage must match the branch taken here.
    // Done, Cancelled and Failed all end in closeDone.
    connect(btNext, &QPushButton::clicked, this, [this] {
        if (m_page == Page::Intro)
            Start();
        else if (m_page == Page::Step)
            Measure();
        else
            closeDone();
    });
    connect(btSkip, &QPushButton::clicked, this, &TCalWizard::SkipStep);
    connect(btCancel, &QPushButton::clicked, this, &TCalWizard::CancelWizard);
    // The button is visible on Done and Cancelled only, so the else branch is the Cancelled page.
    connect(btSlot, &QPushButton::clicked, this, [this] {
        const int n = cbSlot->currentData().toInt();
        if (m_page == Page::Done)
            SaveToSlot(n);
        else
            RecallSlotNow(n);
    });
    showPage();
}

QString TCalWizard::rangeText() const
{
    const char sep = m_device.DecimalSeparator();
    return FrequencyFieldText(float(m_startHz), sep) + QStringLiteral(" to ") + FrequencyFieldText(float(m_stopHz), sep)
           + QStringLiteral(" MHz, %1 points").arg(m_points);
}

void TCalWizard::showPage()
{
    const bool slotsShown = m_page == Page::Done || m_page == Page::Cancelled;
    cbSlot->setVisible(slotsShown);
    btSlot->setVisible(slotsShown);
    btSkip->setVisible(m_page == Page::Step && optional(m_step));
    btCancel->setVisible(m_page != Page::Done && m_page != Page::Cancelled);
    switch (m_page) {
    case Page::Intro: {
        QString text = QStringLiteral(
                           "Calibrates the analyser at %1.\nThe analyser's current calibration will be "
                           "replaced: it is reset first.")
                           .arg(rangeText());
        const TSweepLimits limits = m_device.Limits();
        // Compares the user's own count, not the clamped m_points, which can never exceed this
        // limit. With a limit of 201 and 401 points swept, the text names 401 as swept and 201 as
        // covered.
        const int most = limits.pointsSettable ? limits.maxPoints : SweepPoints;
        if (m_device.Points() > most)
            text += QStringLiteral(
                        "\nYou sweep %1 points, more than the analyser sweeps at once: the calibration "
                        "covers the analyser's own %2 points, and the joined sweep interpolates between "
                        "them.")
                        .arg(m_device.Points())
                        .arg(m_points);
        laText->setText(text);
        btNext->setText(QStringLiteral("start"));
        break;
    }
    case Page::Step: showStep(); break;
    case Page::Done:
        laText->setText(QStringLiteral("The new calibration is applied (%1).\nSave it into a slot of the analyser? "
                                       "That replaces what the slot holds.")
                            .arg(rangeText()));
        if (m_device.CalibrationUnsaved())
            laText->setText(laText->text()
                            + QStringLiteral("\nThis analyser's firmware puts the calibration of the slot last saved "
                                             "or recalled back in place at its next range change or sweep of more "
                                             "than 101 points: save this one into a slot, or it is lost then."));
        btSlot->setText(QStringLiteral("save into slot"));
        btNext->setText(QStringLiteral("close"));
        break;
    case Page::Cancelled:
        laText->setText(
            QStringLiteral("Cancelled. The analyser is now uncalibrated: its calibration was reset and "
                           "no new one was finished.\nRecall a slot to bring a stored calibration back."));
        btSlot->setText(QStringLiteral("recall slot"));
        btNext->setText(QStringLiteral("close"));
        break;
    // The text is left alone here because fail() writes the reason after showPage returns.
    case Page::Failed: btNext->setText(QStringLiteral("close")); break;
    }
}

void TCalWizard::showStep()
{
    // The number shown is the enumerator's value plus one, so CalStep has to count from 0 in
    // measuring order: Open gives "Step 1 of 5", Thru "Step 5 of 5".
    const int total = 5;
    QString text = QStringLiteral("Step %1 of %2: %3").arg(int(m_step) + 1).arg(total).arg(stepText(m_step));
    // Calling an empty std::function throws, hence the first test. The hook runs each time the
    // step's page is shown; a measurement that failed and is repeated does not run it again.
    if (ConnectStandard && ConnectStandard(m_step))
        text += QStringLiteral("\nThe simulated analyser has connected it: press measure.");
    laText->setText(text);
    // a longer page than the last makes the window grow rather than cut its text
    if (isVisible())
        adjustSize();
    btNext->setText(QStringLiteral("measure"));
}

// The default status is empty, so a plain setBusy(false) wipes the progress text. A result message
// must therefore be written after that call, as Measure does.
void TCalWizard::setBusy(bool busy, const QString& status)
{
    m_busy = busy;
    btNext->setEnabled(!busy);
    btSkip->setEnabled(!busy);
    btCancel->setEnabled(!busy);
    btSlot->setEnabled(!busy);
    laStatus->setText(status);
}

void TCalWizard::fail(const QString& why)
{
    // after the reset the way back is the cancel page's: say so, offer the slots
    m_page = m_reset ? Page::Cancelled : Page::Failed;
    // showPage must come first: it puts the cancel page's text into laText, and the next line sets
    // the reason in front of it. Without a reset the old text is replaced by the reason alone.
    showPage();
    laText->setText(m_reset ? why + QStringLiteral("\n") + laText->text() : why);
    emit calibrationChanged();
}

void TCalWizard::Start()
{
    // The busy test refuses a second call while the first request is still waiting or running.
    if (m_page != Page::Intro || m_busy)
        return;
    setBusy(true, QStringLiteral("setting the range and resetting the calibration…"));
    m_device.Request([this] {
        TCalResult r = SetCalSweep(m_device, m_startHz, m_stopHz, m_points);
        if (r.ok) {
            // the analyser may have kept a little other range than asked
            m_startHz = m_device.RangeStartHz();
            m_stopHz = m_device.RangeStopHz();
            ShowDeviceRange(m_device);
            // Set before the command goes out: if "reset" itself fails, the old calibration may
            // already be gone, and fail() then shows the Cancelled page with its slots instead of
            // Failed.
            m_reset = true;
            r = RunCal(m_device, "reset");
        }
        setBusy(false);
        if (!r.ok) {
            fail(QString::fromStdString(r.message));
            return;
        }
        m_page = Page::Step;
        m_step = CalStep::Open;
        showPage();
    });
}

void TCalWizard::Measure()
{
    if (m_page != Page::Step || m_busy)
        return;
    // Takes the longer of the two deadlines and rounds it up to whole seconds: 12300 ms gives
    // (12300 + 999) / 1000 = 13.
    const int limitS = (std::max(CalStepTimeoutMs(m_points, m_bandwidthHz), CalStepTimeoutMs(m_device, m_points)) + 999)
                       / 1000;
    setBusy(true, QStringLiteral("measuring %1… (at most %2 s)").arg(stepName(m_step)).arg(limitS));
    m_device.Request([this] {
        const TCalResult r = RunCalStep(m_device, m_step, m_points, m_bandwidthHz);
        setBusy(false);
        if (!r.ok) {
            // A closed port cannot be measured again, so the run ends there. With the port still
            // open, page and step stay as they are and the same button repeats the measurement.
            if (!m_device.IsOpen()) {
                fail(QString::fromStdString(r.message));
                return;
            }
            laStatus->setText(QString::fromStdString(r.message)
                              + QStringLiteral(". Check the connection and measure again, or cancel."));
            return;
        }
        laStatus->setText(QStringLiteral("%1 measured.").arg(stepName(m_step)));
        // Thru is the last step: adding one to it would leave the enumeration, so it leads to
        // finishSteps instead.
        if (m_step == CalStep::Thru)
            finishSteps();
        else {
            m_step = CalStep(int(m_step) + 1);
            showPage();
        }
    });
}

// Sends nothing to the analyser for the step left out; only the page moves on. The required
// standards are refused even when this is called directly.
void TCalWizard::SkipStep()
{
    if (m_page != Page::Step || m_busy || !optional(m_step))
        return;
    laStatus->setText(QStringLiteral("%1 left out.").arg(stepName(m_step)));
    if (m_step == CalStep::Thru)
        finishSteps();
    else {
        m_step = CalStep(int(m_step) + 1);
        showPage();
    }
}

// Reached once Thru is measured or skipped. If "done" fails, m_reset is still true, so fail()
// leads to the Cancelled page and its offer to recall a slot.
void TCalWizard::finishSteps()
{
    setBusy(true, QStringLiteral("computing the correction…"));
    m_device.Request([this] {
        const TCalResult r = RunCal(m_device, "done");
        setBusy(false);
        if (!r.ok) {
            fail(QString::fromStdString(r.message));
            return;
        }
        // A finished correction is in place, so closing from here on no longer has to report an
        // uncalibrated analyser.
        m_reset = false;
        m_page = Page::Done;
        showPage();
        emit calibrationChanged();
    });
}

void TCalWizard::CancelWizard()
{
    if (m_busy)
        return;
    // Before the reset nothing was lost and the window simply closes. The base class is named
    // because the override below can call back into this method.
    if (!m_reset || m_page == Page::Done || m_page == Page::Cancelled) {
        QDialog::reject();
        return;
    }
    // After the reset the window stays open to say what state the analyser is in; the next attempt
    // to close it then goes through.
    m_page = Page::Cancelled;
    laStatus->clear();
    showPage();
    emit calibrationChanged();
}

void TCalWizard::reject()
{
    // closing the window is a cancel: after the reset it first says what that left
    if (m_page == Page::Step || (m_page == Page::Failed && m_reset))
        CancelWizard();
    else if (!m_busy)
        QDialog::reject();
}

void TCalWizard::closeDone()
{
    // The question is asked on the Done page only; Cancelled and Failed have no new calibration to
    // lose and close at once.
    if (m_page == Page::Done && m_device.CalibrationUnsaved()
        && m_ui.MessageDlg("The new calibration is not saved in a slot: this analyser drops it at its next range "
                           "change or sweep of more than 101 points. Close anyway?",
                           DlgKind::Confirmation, DlgButton::Yes | DlgButton::Cancel)
               != DlgResult::Yes)
        return;
    accept();
}

void TCalWizard::SaveToSlot(int slot)
{
    // The checks repeat what the page already ensures, because the method is public and can be
    // called with any number. The page stays Done afterwards, so a failed save can be tried again
    // or another slot chosen.
    if (m_page != Page::Done || m_busy || slot < 0 || slot >= m_slots)
        return;
    if (m_ui.MessageDlg(QStringLiteral("save this calibration into slot %1? What the slot holds is replaced.")
                            .arg(slot)
                            .toStdString(),
                        DlgKind::Confirmation, DlgButton::Yes | DlgButton::Cancel)
        != DlgResult::Yes)
        return;
    setBusy(true, QStringLiteral("saving into slot %1…").arg(slot));
    m_device.Request([this, slot] {
        const TCalResult r = SaveSlot(m_device, slot);
        setBusy(false, r.ok ? QStringLiteral("saved into slot %1.").arg(slot) : QString::fromStdString(r.message));
    });
}

void TCalWizard::RecallSlotNow(int slot)
{
    if (m_busy || slot < 0 || slot >= m_slots)
        return;
    setBusy(true, QStringLiteral("recalling slot %1…").arg(slot));
    m_device.Request([this, slot] {
        const TCalResult r = RecallSlot(m_device, slot);
        // A recall can bring its own range, so the fields are refreshed even if it reported an
        // error, as long as the port is open.
        if (m_device.IsOpen())
            ShowDeviceRange(m_device);
        setBusy(false, r.ok ? QStringLiteral("slot %1 recalled.").arg(slot) : QString::fromStdString(r.message));
        // Sent after a failure too, since the analyser's state is then uncertain and has to be
        // read again.
        emit calibrationChanged();
    });
}
