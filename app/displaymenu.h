#pragma once
// The display choices in the view menu: what each pane shows, unwrapped phase,
// the electrical delay and the vertical scales (each in a small window), and
// the frequency zoom: Shift and drag across a pane zooms both panes to that
// span, a double click shows the whole sweep again.
#include "plots/displaychoices.h"

#include <QObject>
#include <QPoint>
#include <QPointer>

#include <functional>

class QAction;
class QActionGroup;
class QDialog;
class QMenu;
class QRubberBand;
class TfrmDelay;
class TfrmScale;
class TfrmXYBase;

class TDisplayMenu : public QObject {
    Q_OBJECT
public:
    // settings are the choices it reads from the settings file and changes (the sweep document's).
    TDisplayMenu(QWidget* window, TDisplaySettings& settings);

    // Appends the display entries to the view menu, checked as the settings file says.
    void Install(QMenu* view1);
    const TDisplaySettings& Settings() const { return m_settings; }
    // What the settings file held that could not be read ("key=value"), left at its default.
    const QStringList& Unreadable() const { return m_unreadable; }
    // Takes new choices: kept in the settings file and drawn at once.
    void Apply(const TDisplaySettings& d);
    // The panes to zoom: their paint boxes get the mouse's Shift-drag and
    // double click, and the stored zoom is put on them.
    void AttachPanes(TfrmXYBase* xy);
    void ZoomTo(double minMHz, double maxMHz);
    void ResetZoom();
    // A zoom that shares nothing with a new sweep's range (start..stop MHz) is
    // given up: the panes would show nothing of it.
    void KeepZoomWithin(double startMHz, double stopMHz);

    void delayClick();
    void scaleClick();
    TfrmDelay* DelayWindow();
    TfrmScale* ScaleWindow();

    QMenu* s11Menu = nullptr;
    QMenu* s21Menu = nullptr;
    QAction* unwrapPhase = nullptr;
    QAction* electricalDelay = nullptr;
    QAction* verticalScale = nullptr;
    QAction* resetZoom = nullptr;
    QAction* logFrequency = nullptr;
    QAction* logSweep = nullptr;

    // The log sweep choice for the analyser, at start and when it changes.
    std::function<void(bool)> LogSweepChanged;
    // Everything shown again from the measurement: panes, chart, readouts.
    std::function<void()> Redraw;
    // A double click reset the zoom: its first click must not have placed anything.
    std::function<void()> ZoomReset;
    // Runs a modal window (tests answer it themselves).
    std::function<int(QDialog*)> Execute;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void check();
    // Fills the window from the choices, runs it, and takes what it accepted.
    template <typename Window>
    void ask(Window* w);
    void setQuantity(int pane, PaneQuantity q);
    void setLog(bool frequency, bool sweep);
    int paneOf(QObject* box) const;

    QWidget* m_window;
    QStringList m_unreadable;
    TDisplaySettings& m_settings;
    QPointer<TfrmXYBase> m_xy;
    QPointer<QWidget> m_box[2];
    QActionGroup* m_group[2] = {};
    TfrmDelay* m_delay = nullptr;
    TfrmScale* m_scale = nullptr;
    QRubberBand* m_band = nullptr;
    QObject* m_dragBox = nullptr;
    QPoint m_dragFrom;
};
