#pragma once
// The sweep document: the one home of the working state between the analyser
// and the windows. It holds the measured sweep (any point count, exact
// frequencies) and turns it into what is shown, in this order and nowhere else:
//   1. averaging on the PC (the mean of the last N analyser sweeps; a file stands as it is),
//   2. the line's electrical delay of the display choices taken out,
//   3. the time gate of the display choices applied to S11, when it is on,
//   4. what each pane shows of that (the display choices' quantities; drawn by the views).
// It holds the references, the markers (which stand on the shown sweep) and the
// display choices. The analyser and file open hand it a sweep through
// SetMeasured; every view follows the one signal changed().
#include "analysis/average.h"
#include "data/sweep.h"
#include "session/displaysettings.h"

#include <QObject>
#include <QString>

class TMarkerModel;
class TMarkers;
class TReferences;

// Where a measured sweep came from: an analyser's cycle is averaged, a file is not.
enum class TSweepOrigin { Analyser, File };

class TSweepDocument : public QObject {
    Q_OBJECT
public:
    // What a change touched; one signal carries any mix of them.
    enum Change : unsigned {
        SweepChanged = 1,        // a new measured sweep
        DisplayChanged = 2,      // the display choices
        ReferencesChanged = 4,   // the references or what they show
    };

    explicit TSweepDocument(QObject* parent = nullptr);
    ~TSweepDocument() override;

    // The one way a new sweep comes in. note says where it came from for the
    // window ("file comment: …"); empty for an analyser's cycle.
    void SetMeasured(TSweepRecord sweep, TSweepOrigin origin = TSweepOrigin::Analyser, const QString& note = {});
    // True once a sweep came in; before that the record is the empty classic one.
    bool HasSweep() const { return m_hasSweep; }
    TSweepOrigin Origin() const { return m_origin; }
    const QString& Note() const { return m_note; }

    // Each stage of the processing. Measured: as handed in. Sweep: after the
    // averaging, what a save writes and a stored reference keeps. Shown: with
    // the line's delay taken out, what panes, chart, readouts and markers show.
    const TSweepRecord& Measured() const { return m_measured; }
    const TSweepRecord& Sweep() const { return m_averaged ? m_mean : m_measured; }
    const TSweepRecord& Shown();
    // The shown sweep before the time gate: what a time-domain view transforms.
    const TSweepRecord& ShownBeforeGate();
    // Why the gate that is on does not gate the shown sweep (it does not fit
    // this sweep's grid or time range); empty when it does or is off.
    const QString& GateError();
    // The display choices as the shown sweep has them: the gate off while it is not applied.
    const TDisplaySettings& Applied();

    // Averaging: a new depth starts the mean afresh; the sweep shown stays until the next cycle.
    SweepAverager& Averager() { return m_averager; }

    // The display choices; whoever changes them calls DisplayChoicesChanged.
    const TDisplaySettings& Display() const { return m_display; }
    TDisplaySettings& DisplayChoices() { return m_display; }
    void DisplayChoicesChanged();

    TReferences& References() { return *m_references; }
    TMarkers& Markers() { return *m_markers; }
    // The markers' readouts as a table for the markers window.
    TMarkerModel& MarkerModel() { return *m_markerModel; }

signals:
    void changed(unsigned what);

private:
    // S11 of the shown sweep through the gate into m_gated; false, with the reason kept, when it cannot be.
    bool gate(const TSweepRecord& shown);

    TSweepRecord m_measured;
    TSweepRecord m_mean;
    bool m_averaged = false;   // m_mean holds the sweep (averaging on, from the analyser)
    bool m_hasSweep = false;
    TSweepOrigin m_origin = TSweepOrigin::Analyser;
    QString m_note;
    SweepAverager m_averager;
    TDisplaySettings m_display;
    TShownSweep m_shown;
    TSweepRecord m_gated;
    QString m_gateError;
    TDisplaySettings m_applied;
    const TSweepRecord* m_ungatedSweep = nullptr;
    const TSweepRecord* m_shownSweep = nullptr;   // null: to be taken again
    double m_shownDelay = 0.0;
    TReferences* m_references;
    TMarkers* m_markers;
    TMarkerModel* m_markerModel;
};
