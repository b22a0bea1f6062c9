#pragma once
// What the hardening tests share: velquor-sim as a child process, a heartbeat
// that notices a stalled event loop, the samples an analyser should have sent,
// and the process's own memory and descriptor counts.
#include "data/sweep.h"
#include "sim/simanalyser.h"
#include "tests/simprocess.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <complex>
#include <unistd.h>

// Ticks every 10 ms while the event loop runs and keeps the longest time
// between two ticks, including the stretch up to stop().
class Heartbeat {
public:
    Heartbeat()
    {
        m_timer.setInterval(10);
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { tick(); });
    }
    void start()
    {
        m_clock.start();
        m_last = 0;
        m_largest = 0;
        m_timer.start();
    }
    // Returns the largest gap in ms.
    qint64 stop()
    {
        tick();
        m_timer.stop();
        return m_largest;
    }
    qint64 elapsed() const { return m_clock.elapsed(); }

private:
    void tick()
    {
        const qint64 now = m_clock.elapsed();
        m_largest = std::max(m_largest, now - m_last);
        m_last = now;
    }
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_largest = 0;
};

// How far the samples are from what the analyser computes over its range
// (points as the engine places them); the largest error of either trace.
inline double SampleError(const TSweepRecord& sweep, const SimAnalyser& model)
{
    double worst = 0.0;
    for (int i = 0; i < SweepPoints; ++i) {
        std::complex<double> s11, s21;
        SimAnalyser::Response(double(model.pointHz(i)), s11, s21);
        const TVNASample a = sweep.S11Data[size_t(i)], b = sweep.S21Data[size_t(i)];
        const double e = std::max({std::abs(a.re - s11.real()), std::abs(a.im - s11.imag()),
                                   std::abs(b.re - s21.real()), std::abs(b.im - s21.imag())});
        if (!(e <= worst))   // NaN counts as the worst
            worst = std::isnan(e) ? INFINITY : e;
    }
    return worst;
}

// The replies carry 9 decimals, read into singles.
inline constexpr double kSampleTolerance = 1e-6;

inline qint64 ResidentBytes()
{
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = f.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLongLong() * ::sysconf(_SC_PAGESIZE) : -1;
}

inline int OpenDescriptors()
{
    return int(
        QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System).size());
}
