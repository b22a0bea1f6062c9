#pragma once
// The display choices in the view menu: what each pane shows, unwrapped phase,
// the electrical delay and the vertical scales (each in a small window), and
// the frequency zoom: Shift and drag across a pane zooms both panes to that
// span, a double click shows the whole sweep again.
#include "app/displaychoices.h"

#include <QDialog>
#include <QObject>
#include <QPoint>
#include <QPointer>

#include <functional>

class QAction;
class QActionGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QRubberBand;
class TfrmXYBase;

// The line's delay: picoseconds, or a cable's length and velocity factor.
class TfrmDelay : public QDialog {
    Q_OBJECT
public:
    explicit TfrmDelay(QWidget* parent);
    void Fill(const TDisplaySettings& d);
    // The choices with the fields taken in; false, with the reason shown, when a field is not acceptable.
    bool Take(TDisplaySettings& d);

    QRadioButton* rbPs;
    QRadioButton* rbCable;
    QLineEdit* edPs;
    QLineEdit* edLength;
    QLineEdit* edVf;
    QLabel* laError;
    QPushButton* btOk;
};

// Each pane's vertical scale for what it shows now: fitted or fixed limits.
class TfrmScale : public QDialog {
    Q_OBJECT
public:
    explicit TfrmScale(QWidget* parent);
    void Fill(const TDisplaySettings& d);
    bool Take(TDisplaySettings& d);

    QLabel* laWhat[2];
    QCheckBox* cbAuto[2];
    QLineEdit* edMin[2];
    QLineEdit* edMax[2];
    QLabel* laError;
    QPushButton* btOk;

private:
    bool m_vswr[2] = {false, false};
};

class TDisplayMenu : public QObject {
    Q_OBJECT
public:
    explicit TDisplayMenu(QWidget* window);

    // Appends the display entries to the view menu, checked as the settings file says.
    void Install(QMenu* view1);
    const TDisplaySettings& Settings() const { return m_settings; }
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
    int paneOf(QObject* box) const;

    QWidget* m_window;
    TDisplaySettings m_settings;
    QPointer<TfrmXYBase> m_xy;
    QPointer<QWidget> m_box[2];
    QActionGroup* m_group[2] = {};
    TfrmDelay* m_delay = nullptr;
    TfrmScale* m_scale = nullptr;
    QRubberBand* m_band = nullptr;
    QObject* m_dragBox = nullptr;
    QPoint m_dragFrom;
};
