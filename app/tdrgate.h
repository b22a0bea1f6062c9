#pragma once
// The time gate's row of the time-domain window: on or off, its start and
// stop or its centre and span (any two of the four, in the window's axis
// unit), and its window. It edits the document's display choices, which
// gate S11 for the panes, the chart and the markers, and keeps the gate in
// the settings file; the window's plot draws it as a band.
#include "analysis/tdrview.h"

#include <QString>
#include <QWidget>

#include <array>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class TSweepDocument;

class TTdrGateBar : public QWidget {
    Q_OBJECT
public:
    TTdrGateBar(TSweepDocument& document, QWidget* parent);

    // The fields anew from the document's gate, in the axis' unit of these choices.
    void Fill(const TdrChoices& axis);
    // Why the gate is not applied ("time gate not applied: …"); empty hides it.
    void ShowNote(const QString& text);

    enum Field { Start, Stop, Centre, Span };
    QCheckBox* cbGate = nullptr;
    std::array<QLineEdit*, 4> edGate{};   // by Field
    QLabel* laUnit = nullptr;
    QComboBox* cbGateWindow = nullptr;
    QLineEdit* edGateBeta = nullptr;
    QLabel* laNote = nullptr;

signals:
    // A refused entry: the field, the rule and what is kept.
    void refused(const QString& text);
    // An entry taken; the window takes its message away.
    void taken();

private:
    void onClicked(bool on);
    void fieldEntered(Field f);
    void windowPicked();
    void betaEntered();
    // The gate's ends (seconds) taken: kept, written and, while it is on, applied.
    void take(double startSeconds, double stopSeconds);
    void apply(bool redraw);
    QString axisText(double seconds) const;

    TSweepDocument& m_document;
    TdrChoices m_axis;
    // what is typed of a gate not yet whole, seconds by Field; NaN for nothing
    std::array<double, 4> m_typed{};
};
