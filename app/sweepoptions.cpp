/*
 * Adds the points and pause choices to the view menu and three widgets to the status bar, and
 * keeps device, settings file and menu checks in step. SetPoints() and SetPause() apply a value,
 * store it and move the check; Restore() reads the stored values back without writing. Device
 * signals drive the firmware label and the segment bar. Outside Install() the widgets and groups
 * are tested for null, so these calls also work before it has run.
 */
#include "app/sweepoptions.h"

#include "data/settings.h"
#include "device/measurementcontrol.h"
#include "device/vnadevice.h"

#include <QAction>
#include <QActionGroup>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QStatusBar>

#include <algorithm>
#include <functional>

namespace {

// Each action carries its value as data, which check() compares. The connection is to triggered,
// which setChecked() does not emit, so moving the check from code never calls onChoose.
template <typename Fn>
QActionGroup* choiceGroup(QMenu* menu, const std::vector<int>& values, const QString& objectPrefix,
                          const std::function<QString(int)>& caption, Fn onChoose)
{
    auto* group = new QActionGroup(menu);
    group->setExclusive(true);
    for (int v : values) {
        QAction* a = menu->addAction(caption(v));
        a->setObjectName(objectPrefix + QString::number(v));
        a->setCheckable(true);
        a->setData(v);
        group->addAction(a);
        QObject::connect(a, &QAction::triggered, menu, [onChoose, v] { onChoose(v); });
    }
    return group;
}

// A value not on the menu leaves every entry unchecked, as with 1001 points typed by hand.
void check(QActionGroup* group, int value)
{
    if (!group)
        return;
    for (QAction* a : group->actions())
        a->setChecked(a->data().toInt() == value);
}

// A stored value must be one of the choices: a pause of 300 in the file is read as 1000, the first
// entry.
int stored(const char* key, const std::vector<int>& choices)
{
    const int v = ReadIniInt("sweep", key, choices.front());
    return std::find(choices.begin(), choices.end(), v) != choices.end() ? v : choices.front();
}

}   // namespace

const std::vector<int>& TSweepOptions::PointChoices()
{
    // The first entry is also the default when the file holds no usable count, so the order
    // matters beyond the menu.
    static const std::vector<int> v{101, 201, 401, 801, 1601, 3201, 5001, 10001};
    return v;
}

const std::vector<int>& TSweepOptions::PauseChoices()
{
    static const std::vector<int> v{1000, 500, 200, 100, 0};
    return v;
}

TSweepOptions::TSweepOptions(TVNADevice& device, TMeasurementControl& controls, QObject* parent)
    : QObject(parent), m_device(device), m_controls(controls)
{
    connect(&device, &TVNADevice::firmwareChanged, this, &TSweepOptions::showFirmware);
    // A lost link needs no slot of its own: showFirmware() hides the label once the device is no
    // longer open.
    connect(&device, &TVNADevice::linkLost, this, &TSweepOptions::showFirmware);
    connect(&device, &TVNADevice::segmentProgress, this, &TSweepOptions::showSegments);
}

void TSweepOptions::Install(QMenu* view1, QStatusBar* bar)
{
    view1->addSeparator();
    pointsMenu = view1->addMenu(QStringLiteral("points"));
    pointsMenu->setObjectName("pointsMenu");
    m_pointsGroup = choiceGroup(
        pointsMenu, PointChoices(), QStringLiteral("points"), [](int n) { return QString::number(n); },
        [this](int n) { SetPoints(n); });
    pauseMenu = view1->addMenu(QStringLiteral("pause between sweeps"));
    pauseMenu->setObjectName("pauseMenu");
    m_pauseGroup = choiceGroup(
        pauseMenu, PauseChoices(), QStringLiteral("pause"),
        [](int ms) { return ms == 0 ? QStringLiteral("none (continuous)") : QStringLiteral("%1 ms").arg(ms); },
        [this](int ms) { SetPause(ms); });

    laFirmware = new QLabel;
    laFirmware->setObjectName("laFirmware");
    laPoints = new QLabel;
    laPoints->setObjectName("laPoints");
    pbSegments = new QProgressBar;
    pbSegments->setObjectName("pbSegments");
    pbSegments->setMaximumWidth(120);
    pbSegments->setTextVisible(false);
    // no taller than a text panel: the bar keeps its height whether it shows or not
    pbSegments->setMaximumHeight(laPoints->sizeHint().height());
    // The widgets were made without a parent; adding them to the bar makes it their owner.
    for (QWidget* w :
         {static_cast<QWidget*>(laFirmware), static_cast<QWidget*>(laPoints), static_cast<QWidget*>(pbSegments)}) {
        w->hide();
        bar->addPermanentWidget(w);
    }
    check(m_pointsGroup, m_device.Points());
    check(m_pauseGroup, m_controls.Pause());
}

void TSweepOptions::Restore()
{
    // a count typed under points > other… stands as well as one of the menu's
    const int points = ReadIniInt("sweep", "points", PointChoices().front());
    // Only the limits are tested here: 1001 stands, while 5 falls back to 101.
    m_device.SetPoints(points >= 11 && points <= 10001 ? points : PointChoices().front());
    m_controls.SetPause(stored("pause", PauseChoices()));
    check(m_pointsGroup, m_device.Points());
    check(m_pauseGroup, m_controls.Pause());
    if (laPoints) {
        laPoints->setText(QStringLiteral("%1 points").arg(m_device.Points()));
        laPoints->setVisible(m_device.Points() != SweepPoints);
    }
}

// The limits are not tested here, so a caller with a typed or stored count must check it first.
void TSweepOptions::SetPoints(int n)
{
    m_device.SetPoints(n);
    WriteIniInt("sweep", "points", n);
    check(m_pointsGroup, n);
    if (laPoints) {
        laPoints->setText(QStringLiteral("%1 points").arg(n));
        laPoints->setVisible(n != SweepPoints);
    }
}

void TSweepOptions::SetPause(int ms)
{
    m_controls.SetPause(ms);
    WriteIniInt("sweep", "pause", ms);
    check(m_pauseGroup, ms);
}

void TSweepOptions::showFirmware()
{
    if (!laFirmware)
        return;
    const QString text = QString::fromStdString(m_device.Firmware().summary());
    laFirmware->setText(text);
    laFirmware->setVisible(!text.isEmpty() && m_device.IsOpen());
}

void TSweepOptions::showSegments(int done, int total)
{
    if (!pbSegments)
        return;
    pbSegments->setVisible(total > 0);
    // A range of 0 to 0 would turn the bar into a busy indicator, hence a maximum of at least 1.
    // The range is set before the value because QProgressBar ignores a value outside its current
    // range.
    pbSegments->setRange(0, std::max(total, 1));
    pbSegments->setValue(done);
}
