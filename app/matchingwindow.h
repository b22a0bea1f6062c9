#pragma once
// The matching window (view > matching network…): every L-network that
// matches the load at a marker to a target resistance (50 ohms unless typed),
// its parts and its layout in words; the one chosen is drawn on the main Smith
// chart as the matched trace, its parts fixed across the sweep. It follows the
// marker and each sweep; closing it, or choosing "none", takes the trace off.
// Its place and whether it is open stay in the settings file's [matching]
// section once it has been opened, the target once one was typed.
#include "analysis/matching.h"
#include "app/windowplace.h"

#include <QRgb>
#include <QString>

#include <functional>
#include <vector>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class TSmithChart;
class TSweepDocument;

class TMatchingWindow : public TPlacedWindow {
    Q_OBJECT
public:
    // Apart from the references' dashed greys, the chart's greens and the cursor's red.
    static constexpr QRgb kTraceColor = 0xFFE000E0;

    TMatchingWindow(TSweepDocument& document, QWidget* parent);

    // Appends "matching network…" to the view menu and opens the window where it was left open.
    void Install(QMenu* view1);

    // The chart the matched trace goes on; none: the list alone.
    std::function<TSmithChart*()> Chart;

    // The marker matched at (0..7), -1 while none is placed.
    int Marker() const { return m_marker; }
    // Chooses the marker; the list and the trace follow.
    void ChooseMarker(int m);
    const MatchSolutions& Solutions() const { return m_solutions; }
    // The network drawn (position in Solutions()), -1 for none.
    int Chosen() const { return m_chosen; }
    void Choose(int network);
    double TargetOhms() const { return m_target; }

    QComboBox* cbMarker = nullptr;
    QLineEdit* edTarget = nullptr;
    QLabel* laLoad = nullptr;
    QListWidget* lbNetworks = nullptr;   // "none", then one row a network
    QLabel* laNote = nullptr;            // why there is no list, or what was typed wrong
    QAction* entry = nullptr;

protected:
    void Opened() override;
    void hideEvent(QHideEvent* event) override;

private:
    void refresh();
    void fillMarkers();
    void fillList();
    void drawTrace();
    void targetTyped();

    TSweepDocument& m_document;
    MatchSolutions m_solutions;
    int m_marker = -1;
    int m_chosen = -1;
    double m_target = kMatchOhms;
    double m_loadHz = 0.0;
    bool m_filling = false;
    QString m_typedError;   // stands until a good target is typed
};
