#pragma once
// The resonances window (view > resonances…): every dip of the shown sweep's
// S11 below a VSWR threshold, with frequency, VSWR, R+jX and the bandwidths at
// VSWR 2 and 3, as velquor-cli's --resonances lists them, read anew at each
// sweep; a double click on a row (or "marker here") puts the next free marker
// there. A threshold typed stays in the settings file's [resonances] section.
#include "analysis/resonance.h"
#include "app/analysiswindow.h"

class QLineEdit;

class TResonanceWindow : public TAnalysisWindow {
    Q_OBJECT
public:
    explicit TResonanceWindow(TSweepDocument& document, QWidget* parent = nullptr);

    // Appends "resonances…" to the view menu and opens the window where it was left open.
    void Install(QMenu* view1);
    // velquor-cli --resonances' text of the list shown.
    std::string Text() const override;

    double Threshold() const { return m_threshold; }
    const std::vector<Resonance>& Resonances() const { return m_list; }
    // The next free marker to resonance row; false (and said) without one.
    bool MarkRow(int row);

    QLineEdit* edThreshold = nullptr;
    QPushButton* btMarker = nullptr;

protected:
    void BuildControls(QHBoxLayout* row) override;
    void Analyse(const TSweepRecord* shown) override;

private:
    void thresholdEntered();

    double m_threshold = kResonanceVswr;
    std::vector<Resonance> m_list;
    QString m_unreadable;   // a stored threshold that could not be read, said when the window first fills
};
