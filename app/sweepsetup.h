#pragma once
// Ways to set the sweep beside the classic frequency fields: a small window of
// centre and span (either pair sets the other, to the hertz), the band presets
// of the view menu (the amateur bands of the IARU region chosen, the ISM bands,
// the user's own ranges kept in the settings file) and any point count typed.
// Every range goes out as the frequency fields' does, through ApplyRange.
#include <QDialog>
#include <QObject>

#include <cstdint>
#include <functional>

class QActionGroup;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class TSweepOptions;
class TVNADevice;
struct TBand;

// Why this analyser cannot sweep n points, empty when it can: 11 to 10,001,
// and 100·k+1 where the firmware has no point count of its own.
QString PointCountProblem(const TVNADevice& device, int n);

class TCentreSpanWindow : public QDialog {
    Q_OBJECT
public:
    explicit TCentreSpanWindow(TVNADevice& device, QWidget* parent = nullptr);
    // Filled from the analyser's range as last read or sent, or from this one.
    void Fill();
    void Fill(std::uint64_t startHz, std::uint64_t stopHz);

    QLineEdit* edCentre;
    QLineEdit* edSpan;
    QLineEdit* edStart;
    QLineEdit* edStop;
    QLabel* laProblem;
    QPushButton* btSet;
    std::function<void(std::uint64_t startHz, std::uint64_t stopHz)> ApplyRange;

private:
    void pairEdited(bool centreSpan);
    void set();

    TVNADevice& m_device;
};

class TSweepSetup : public QObject {
    Q_OBJECT
public:
    TSweepSetup(TVNADevice& device, TSweepOptions& options, QWidget* parent);

    // "centre and span…" and "bands" in the view menu, "other…" in the points menu.
    void Install(QMenu* view1, QMenu* pointsMenu);
    // Sends a range through the window's own path (the frequency fields and "send").
    std::function<void(std::uint64_t startHz, std::uint64_t stopHz)> ApplyRange;
    // Questions a test answers: the name of a range to keep, a point count; empty or 0: cancelled.
    std::function<QString()> AskName;
    std::function<int()> AskPoints;
    std::function<void(const QString&)> ShowError;

    // A band's range and, where it carries them, its points; false (after
    // ShowError) when this analyser cannot sweep it, and nothing is changed.
    bool ApplyBand(const TBand& band);
    void SetRegion(int region);
    void OtherPoints();
    void KeepRange();
    void RemoveRange(int index);

    TCentreSpanWindow* CentreSpanWindow();
    QMenu* bandsMenu = nullptr;
    QMenu* regionMenu = nullptr;
    QMenu* removeMenu = nullptr;

private:
    void fillBands();
    QString rangeProblem(std::uint64_t startHz, std::uint64_t stopHz, int points) const;

    TVNADevice& m_device;
    TSweepOptions& m_options;
    QWidget* m_parent;
    TCentreSpanWindow* m_window = nullptr;
    QActionGroup* m_regionGroup = nullptr;
};
