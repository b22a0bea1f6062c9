#pragma once
// The markers in the main window: the model, its table window and the view
// menu's "markers" entry that opens it; each shown sweep is handed on to them.
#include <QObject>

class QAction;
class QMenu;
class TMarkerTable;
class TMarkers;
struct TSweepRecord;

class TMarkerTools : public QObject {
    Q_OBJECT
public:
    explicit TMarkerTools(QWidget* window);

    // Appends "markers" to the view menu and opens the table where it was left open.
    void Install(QMenu* view1);
    // The sweep now shown: markers follow it to their frequencies.
    void SetSweep(const TSweepRecord& sweep);

    TMarkers* Markers = nullptr;
    TMarkerTable* Table = nullptr;
    QAction* markers1 = nullptr;
};
