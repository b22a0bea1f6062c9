#pragma once
// What the window tests share: the main window shown at a fixed size, a sweep
// handed on as a fetch hands it on, a fixture opened as the file menu opens it,
// and sweeps whose readouts are known by hand or by formula.
#include "app/filecommands.h"
#include "app/mainwindow.h"
#include "session/sweepdocument.h"
#include "data/sweep.h"
#include "device/measurementcontrol.h"
#include "device/vnadevice.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileDialog>
#include <QTest>

#include <complex>
#include <functional>
#include <vector>

namespace windowrig {

// Shown at 1200 x 700 and activated as at start; false when it never appeared.
inline bool ShowWindow(TfrmMain* w)
{
    w->resize(1200, 700);
    w->show();
    if (!QTest::qWaitForWindowExposed(w))
        return false;
    w->FormActivate();
    return true;
}

// A whole cycle's sweep, handed on as a fetch hands it on.
inline void ShowSweep(TfrmMain* w, const TSweepRecord& sweep)
{
    w->Device->Sweep = sweep;
    emit w->Controls->plotRequested();
    QCoreApplication::processEvents();
}

// A fixture copied to path and opened through file > open; false when the copy failed.
inline bool OpenFixture(TfrmMain* w, const char* fixture, const QString& path)
{
    if (!QFile::copy(QStringLiteral(VELQUOR_FIXTURES "/") + QLatin1String(fixture), path))
        return false;
    w->FileCommands().ExecuteDialog = [path](QFileDialog*) { return path; };
    w->FileCommands().open1Click();
    return true;
}

// A sweep over its own frequencies (MHz) whose S11 is a resistance of ohms at
// every point and whose S21 is a 6 dB pad.
inline TSweepRecord ResistiveSweep(const std::vector<double>& mhz, double ohms)
{
    TSweepRecord r;
    const double g = (ohms - 50.0) / (ohms + 50.0);
    r.S11Data.assign(mhz.size(), TVNASample{float(g), 0.0f});
    r.S21Data.assign(mhz.size(), TVNASample{0.5f, 0.0f});
    for (double f : mhz)
        r.FreqHz.push_back(f * 1e6);
    r.StartFreq = float(r.FreqHz.front());
    r.StopFreq = float(r.FreqHz.back());
    return r;
}

// A sweep of equally spaced points whose S11 at each frequency is given by formula; S21 nothing.
inline TSweepRecord FormulaSweep(int points, double startMHz, double stopMHz,
                                 const std::function<std::complex<double>(double hz)>& s11)
{
    TSweepRecord r;
    r.S11Data.resize(size_t(points));
    r.S21Data.assign(size_t(points), TVNASample{});
    for (int i = 0; i < points; ++i) {
        const double hz = (startMHz + (stopMHz - startMHz) * i / (points - 1)) * 1e6;
        const std::complex<double> s = s11(hz);
        r.S11Data[size_t(i)] = {float(s.real()), float(s.imag())};
        r.FreqHz.push_back(hz);
    }
    r.StartFreq = float(r.FreqHz.front());
    r.StopFreq = float(r.FreqHz.back());
    return r;
}

inline const std::vector<double> kGrid{144.0, 144.3, 144.9, 145.2, 146.0};

}   // namespace windowrig
