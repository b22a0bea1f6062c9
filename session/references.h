#pragma once
// Reference traces: up to four earlier sweeps or networks shown under the
// current one, each from a file (a stored sweep is kept as a data file in the
// settings folder), remembered in the settings file. Optionally the panes show
// the sweep minus one of them.
#include "analysis/grid.h"
#include "data/sweep.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

struct TReference {
    QString name;
    QString file;
    bool stored = false;   // the file was written for it in the settings folder
    bool shown = true;
    TSweepRecord sweep;
};

class TReferences : public QObject {
    Q_OBJECT
public:
    static constexpr int kMax = 4;

    explicit TReferences(QObject* parent = nullptr);

    int Count() const { return static_cast<int>(m_list.size()); }
    const TReference& At(int i) const { return m_list[size_t(i)]; }

    // A data file or a Touchstone file (by its .s1p or .s2p). False, with the
    // reason and nothing changed, when it cannot be read or four are there.
    bool Load(const QString& file, QString* error);
    // The sweep as a data file in the settings folder, then as a reference.
    bool Store(const TSweepRecord& sweep, QString* error);
    // A stored sweep's file goes with it.
    void Remove(int i);
    void SetShown(int i, bool shown);
    // The reference the panes subtract from the sweep; -1 for none.
    int DifferenceFrom() const { return m_difference; }
    void SetDifferenceFrom(int i);

    // Whether the list is kept in the settings file, as the window's is; a
    // run that only draws pictures keeps its references to itself.
    void SetRemembered(bool on) { m_remembered = on; }

    // The list the settings file names; files that cannot be read are left out
    // and named in the returned list.
    QStringList Restore();

    // Reference i's colour as 0xRRGGBB: subdued, distinct from the sweep's own.
    static std::uint32_t Color(int i);
    // Trace 1 (S11) or 2 (S21) of the sweep minus that of reference i, on the
    // sweep's frequencies; NaN where the reference does not reach. A line's
    // one-way delay, when given, is taken out of the reference first (the
    // sweep comes with it taken out): a quickly turning phase between the
    // reference's points would otherwise be interpolated along a chord.
    std::vector<TraceDifference> Difference(const TSweepRecord& sweep, int i, int trace,
                                            double lineSeconds = 0.0) const;

signals:
    void changed();

private:
    bool add(TReference r, QString* error);
    void save() const;

    std::vector<TReference> m_list;
    int m_difference = -1;
    bool m_remembered = true;
};
