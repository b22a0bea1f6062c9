#pragma once
// The time-domain window (view > time domain…): the shown sweep's S11 against
// distance or time as a low-pass impulse, a low-pass step read as impedance,
// or a band-pass impulse; the window over the spectrum and the line's velocity
// factor; the resolution and how far the response reaches before it wraps; a
// marker; the largest reflection and a cable's open or short end, found anew
// at every sweep; the document's time gate, set here and drawn as a band.
// Its choices and its place stay in the settings file's [time domain] section.
#include "analysis/tdrview.h"
#include "plots/tdrplot.h"

#include "app/windowplace.h"

#include <QImage>

#include <complex>
#include <functional>
#include <vector>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class TSweepDocument;
class TTdrGateBar;
struct TSweepRecord;

class TTdrWindow : public TPlacedWindow {
    Q_OBJECT
public:
    explicit TTdrWindow(QWidget* parent = nullptr);
    // Makes the controls on first showing.
    void setVisible(bool visible) override;

    // Appends "time domain…" to the view menu and opens the window where it was left open.
    void Install(QMenu* view1);
    // The sweep now shown: transformed and drawn at once while the window is
    // open, else when it opens. The controls below exist once it has been shown.
    void SetSweep(const TSweepRecord& sweep);
    // Follows the document's shown sweep before the gate, and offers its gate;
    // before the window first shows. Without a document there is no gate row.
    void Follow(TSweepDocument& document);

    const TdrChoices& Choices() const { return m_choices; }
    const TdrView& View() const { return m_view; }
    const TTdrPlot& Plot() const { return m_plot; }
    // The sample after time zero the marker stands on; -1 while there is none.
    int MarkerIndex() const { return m_marker; }
    // The marker to the sample nearest this time (seconds); it keeps that time over later sweeps.
    void PlaceMarker(double seconds);
    // The marker by this many samples; false at an end or without a marker.
    bool StepMarker(int samples);

    // The plot as the window shows it, in this size.
    QImage Picture(QSize size) const;
    // The same as lines and text.
    QByteArray Svg(QSize size) const;
    // PNG or SVG as the name ends; false with the reason in error.
    bool SavePicture(const QString& fileName, QString* error) const;
    // Asks for a picture's file name; tests replace it.
    std::function<QString()> AskPictureName;
    // Asks before a file is replaced; true to go on. Tests replace it.
    std::function<bool(const QString& question)> Confirm;

    QComboBox* cbMode = nullptr;
    QComboBox* cbWindow = nullptr;
    QLineEdit* edBeta = nullptr;
    QPushButton* btPreset[3] = {};   // minimum, normal, maximum
    QLineEdit* edVf = nullptr;
    QLineEdit* edShowTo = nullptr;   // the axis' end; empty for as far as the response reaches
    QLabel* laShowToUnit = nullptr;
    QComboBox* cbCable = nullptr;
    QComboBox* cbAxis = nullptr;
    QWidget* pbPlot = nullptr;
    QLabel* laRange = nullptr;     // resolution and alias-free range
    QLabel* laLargest = nullptr;   // largest reflection and cable length
    QLabel* laMarker = nullptr;
    QLabel* laGrid = nullptr;   // off the harmonic grid: what was done and what would avoid it
    QPushButton* btSetStart = nullptr;
    QLabel* laError = nullptr;
    QPushButton* btSavePicture = nullptr;
    QPushButton* btCopyPicture = nullptr;   // the picture and its SVG onto the clipboard
    TTdrGateBar* gateBar = nullptr;
    QAction* timeDomain1 = nullptr;

signals:
    // The harmonic grid's start (stop / points, Hz) asked of the analyser.
    void startWanted(double hz);
    // Why the gate that is on is not applied ("time gate not applied: …"), or
    // empty once it is again; before the text it replaces.
    void gateNoteChanged(const QString& now, const QString& before);

protected:
    void Opened() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void readChoices();
    void fillControls();
    // The choices with one changed, kept and drawn; nothing happens to refused ones.
    void takeChoices(const TdrChoices& c);
    bool refuse(const QString& text);
    void betaEntered();
    void vfEntered();
    void showToEntered();
    // The number typed into field when it is new and accepted takes it; a
    // refused one is said, naming what and the rule, and current is kept.
    bool typed(QLineEdit* field, double current, bool (*accepted)(double), const char* what, const char* rule,
               double& out);
    void windowPicked();
    void recompute();
    void buildCurve();
    void showTexts();
    void savePictureClick();

    TdrChoices m_choices;
    std::vector<std::complex<double>> m_s;
    std::vector<double> m_hz;
    bool m_haveSweep = false;
    bool m_dirty = false;
    TdrView m_view;
    std::vector<double> m_curve;   // what is drawn, from time zero on
    TTdrPlot m_plot;
    int m_marker = -1;
    double m_markerSeconds = 0.0;
    TSweepDocument* m_document = nullptr;
    QString m_gateNote;
    QString m_unreadable;   // the stored choices that could not be read, said when the window first fills
};
