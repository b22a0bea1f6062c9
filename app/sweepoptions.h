#pragma once
// The sweep's own choices beside the classic controls: points per sweep and the
// pause between automatic sweeps (entries in the view menu, kept in the
// settings file), and what the status bar adds while they matter: the
// analyser's model and firmware, the point count, a segmented sweep's progress.
#include <QObject>

#include <vector>

class QActionGroup;
class QLabel;
class QMenu;
class QProgressBar;
class QStatusBar;
class TMeasurementControl;
class TVNADevice;

class TSweepOptions : public QObject {
    Q_OBJECT
public:
    static const std::vector<int>& PointChoices();   // 101 first: the classic sweep
    static const std::vector<int>& PauseChoices();   // ms, 1000 first

    TSweepOptions(TVNADevice& device, TMeasurementControl& controls, QObject* parent = nullptr);

    // Appends "points" and "pause between sweeps" to the view menu and the
    // status widgets (hidden until they have something to say) to the bar.
    void Install(QMenu* view1, QStatusBar* bar);
    // The stored choices, applied to the device and the automatic mode.
    void Restore();

    void SetPoints(int n);
    void SetPause(int ms);

    QMenu* pointsMenu = nullptr;
    QMenu* pauseMenu = nullptr;
    QLabel* laFirmware = nullptr;
    QLabel* laPoints = nullptr;
    QProgressBar* pbSegments = nullptr;

private:
    void showFirmware();
    void showSegments(int done, int total);

    TVNADevice& m_device;
    TMeasurementControl& m_controls;
    QActionGroup* m_pointsGroup = nullptr;
    QActionGroup* m_pauseGroup = nullptr;
};
