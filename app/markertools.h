#pragma once
// The markers in the main window: the model, its table window and the view
// menu's "markers" entry that opens it; each shown sweep is handed on to them.
// A click on a plot pane or the Smith chart away from any marker places the
// next one, a drag moves one, and with a marker selected and a pane or the
// chart focused Left/Right move it by a point and Delete removes it.
#include <QObject>
#include <QPoint>
#include <QRgb>

#include <functional>

class QAction;
class QMenu;
class QWidget;
class TMarkerModel;
class TMarkerTable;
class TMarkers;
class TSmithChart;
class TSweepDocument;
class TfrmXYBase;
struct TSweepRecord;

class TMarkerTools : public QObject {
    Q_OBJECT
public:
    static constexpr int kColorCount = 8;
    static const QRgb kColors[kColorCount];   // M1..M8

    // markers and their model may be another's (the sweep document's); without them the tools make their own.
    explicit TMarkerTools(QWidget* window, TMarkers* markers = nullptr, TMarkerModel* model = nullptr);

    // Appends "markers" to the view menu and opens the table where it was left open.
    void Install(QMenu* view1);
    // The sweep now shown: markers follow it to their frequencies.
    void SetSweep(const TSweepRecord& sweep);
    // Follows the document: each new sweep, and the choices' redraw of one, as shown.
    void Follow(TSweepDocument& document);
    // Where the markers are drawn; asked for at each sweep, since they come later than this.
    std::function<TfrmXYBase*()> Panes;
    // A double click took place: takes back the marker its first press placed.
    void ForgetClickPlacement();
    std::function<TSmithChart*()> Chart;

    TMarkers* Markers = nullptr;
    // The markers window, made when first asked for (at the start only where it was left open).
    TMarkerTable* Table();
    QAction* markers1 = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void attach();
    void draw();
    // The marker under pos on the surface (a pane's paint box or the chart's), -1 for none.
    int markerAt(QObject* surface, QPoint pos) const;
    // The sweep point under pos on the surface; -1 for none.
    int pointAt(QObject* surface, QPoint pos) const;
    bool mouse(QObject* surface, QEvent* event);
    bool key(QEvent* event);

    QWidget* m_window = nullptr;
    TMarkerModel* m_model = nullptr;
    TMarkerTable* m_table = nullptr;
    QWidget* m_pane[2] = {};
    QWidget* m_chart = nullptr;
    int m_dragging = -1;
    // the marker the last press placed, when it did, and that press
    int m_placedByClick = -1;
    quint64 m_placedAt = 0;   // the event's time stamp, ms
    QPoint m_placedPos;
    QObject* m_placedOn = nullptr;
};
