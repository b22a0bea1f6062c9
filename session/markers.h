#pragma once
// The markers M1..M8 on the shown sweep: where each was put, the point it stands
// on, which one is selected and which is the delta base; their readouts and the
// search markers of the sweep; named marker sets in the settings file.
#include "analysis/table.h"
#include "data/sweep.h"

#include <QObject>
#include <QStringList>

#include <array>
#include <vector>

class TMarkers : public QObject {
    Q_OBJECT
public:
    static constexpr int kCount = 8;

    explicit TMarkers(QObject* parent = nullptr);

    // A new sweep: every marker goes to the point nearest the frequency it was put at.
    void SetSweep(const TSweepRecord& sweep);
    const std::vector<double>& Frequencies() const { return m_hz; }
    SweepSpans Spans() const { return sweepSpans(m_sweep, m_hz); }
    int Points() const { return static_cast<int>(m_hz.size()); }
    // Counts the sweeps taken: what depends on the sweep alone changes only with it.
    int SweepCount() const { return m_sweepCount; }

    bool Used(int m) const { return valid(m) && m_marks[size_t(m)].used; }
    bool Any() const;
    // The point marker m stands on (-1 without a sweep or when unused) and its real frequency.
    int Index(int m) const { return Used(m) ? m_marks[size_t(m)].index : -1; }
    double PointHz(int m) const;
    // Where it was put: it follows each new sweep there.
    double WantedHz(int m) const { return Used(m) ? m_marks[size_t(m)].wantHz : 0.0; }
    static QString Label(int m) { return QStringLiteral("M%1").arg(m + 1); }

    // Puts the next free marker at hz (the nearest point); its number, or -1 when all 8 are in use.
    int Place(double hz);
    // Marker m to the point nearest hz, placing it when unused.
    void Move(int m, double hz);
    // Marker m to point index (clamped to the sweep).
    void MoveToPoint(int m, int index);
    // One point up or down; false at an end.
    bool Step(int m, int delta);
    void Remove(int m);
    void Clear();

    int Selected() const { return m_selected; }
    void Select(int m);
    int DeltaBase() const { return m_deltaBase; }
    void SetDeltaBase(int m);

    // The markers' readouts, then with a delta base each other marker's difference from it.
    std::vector<MarkerRow> Rows() const;
    // The marker each row of Rows() belongs to.
    std::vector<int> RowMarkers() const;
    const SearchMarkers& Search() const { return m_search; }

    // Named sets of the markers' frequencies and delta base in the settings
    // file. A name is one line, not empty, of any characters; false after
    // setting error.
    bool SaveSet(const QString& name, QString* error = nullptr);
    bool LoadSet(const QString& name, QString* error = nullptr);
    bool DeleteSet(const QString& name);
    static QStringList SetNames();
    // The markers' places kept in the settings file at the end of a run, and
    // put back at the next start (they stand on the first sweep shown).
    void SavePlacement() const;
    void RestorePlacement();

signals:
    // Something a readout or a drawing shows has changed.
    void changed();
    void selectionChanged(int m);

private:
    struct Mark {
        bool used = false;
        double wantHz = 0.0;
        int index = -1;
    };
    static bool valid(int m) { return m >= 0 && m < kCount; }
    // The places as "hz hz - hz …" ("-" an unused one), with " base N" for a delta base, and back.
    std::string placementText() const;
    enum class Placement { Taken, Empty, Unreadable };
    Placement takePlacement(const std::string& value);
    void snap(Mark& mark) const;
    void recompute();

    TSweepRecord m_sweep;
    std::vector<double> m_hz;
    std::array<Mark, kCount> m_marks{};
    int m_selected = -1;
    int m_deltaBase = -1;
    SearchMarkers m_search;
    int m_sweepCount = 0;
};
