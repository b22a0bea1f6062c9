// The sweep document without any window: the order from measured to shown
// (averaging of the analyser's cycles only, then the line's delay), the one
// signal saying what changed, and the markers' table model.
#include "data/fileio.h"
#include "data/settings.h"
#include "session/markermodel.h"
#include "session/markers.h"
#include "session/references.h"
#include "session/sweepdocument.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <complex>
#include <memory>

namespace {

// n points of one S11 value over 1..2 MHz on their own frequencies.
TSweepRecord flat(int n, float s11)
{
    TSweepRecord r;
    r.S11Data.assign(size_t(n), TVNASample{s11, 0.0f});
    r.S21Data.assign(size_t(n), TVNASample{0.5f, 0.0f});
    for (int i = 0; i < n; ++i)
        r.FreqHz.push_back(1e6 + 1e6 * i / (n - 1));
    r.StartFreq = 1e6f;
    r.StopFreq = 2e6f;
    return r;
}

// 1,001 points over 1..1001 MHz: a small reflection 0.3 m out (2 ns round
// trip) and a large one 100 ns out, each a delayed constant.
TSweepRecord twoReflections()
{
    TSweepRecord r;
    const int n = 1001;
    r.S11Data.resize(n);
    r.S21Data.assign(n, TVNASample{0.25f, -0.5f});
    for (int i = 0; i < n; ++i) {
        const double hz = 1e6 + 1e6 * i;
        r.FreqHz.push_back(hz);
        const std::complex<double> s = 0.2 * std::polar(1.0, -2 * M_PI * hz * 2e-9)
                                       + 0.6 * std::polar(1.0, -2 * M_PI * hz * 100e-9);
        r.S11Data[size_t(i)] = {float(s.real()), float(s.imag())};
    }
    r.StartFreq = 1e6f;
    r.StopFreq = 1001e6f;
    return r;
}

}   // namespace

class TestSweepDocument : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup() { m_dir.reset(); }
    void averagesTheAnalyserNeverAFile();
    void delayComesOutAfterTheAveraging();
    void oneSignalSaysWhatChanged();
    void markerModelRowsAndTypedFrequencies();
    void gateShowsTheFarReflectionAlone();
    void gateThatDoesNotFitLeavesTheSweepAsItIs();
    void gateKeptInTheSettingsOnlyOnceSet();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestSweepDocument::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    SetProgramPath(m_dir->filePath(QStringLiteral("velquor")).toStdString());
}

void TestSweepDocument::averagesTheAnalyserNeverAFile()
{
    TSweepDocument doc;
    QVERIFY(!doc.HasSweep());
    QCOMPARE(doc.Sweep().Points(), SweepPoints);
    doc.Averager().setDepth(4);
    doc.SetMeasured(flat(11, 0.2f));
    doc.SetMeasured(flat(11, 0.4f));
    QVERIFY(doc.HasSweep());
    QCOMPARE(doc.Measured().S11Data[3].re, 0.4f);
    QVERIFY(std::abs(doc.Sweep().S11Data[3].re - 0.3f) < 1e-6f);
    // a file stands as it was written, and the mean goes on without it
    doc.SetMeasured(flat(11, 0.9f), TSweepOrigin::File, QStringLiteral("file comment: x"));
    QCOMPARE(doc.Sweep().S11Data[3].re, 0.9f);
    QCOMPARE(doc.Origin(), TSweepOrigin::File);
    QCOMPARE(doc.Note(), QStringLiteral("file comment: x"));
    doc.SetMeasured(flat(11, 0.6f));
    QVERIFY(std::abs(doc.Sweep().S11Data[3].re - 0.4f) < 1e-6f);
    QCOMPARE(doc.Averager().count(), 3);
    // off: the record handed in is the sweep itself
    doc.Averager().setDepth(1);
    doc.SetMeasured(flat(11, 0.1f));
    QCOMPARE(&doc.Sweep(), &doc.Measured());
    QCOMPARE(&doc.Shown(), &doc.Measured());
}

void TestSweepDocument::delayComesOutAfterTheAveraging()
{
    TSweepDocument doc;
    doc.Averager().setDepth(2);
    doc.SetMeasured(flat(21, 0.5f));
    doc.SetMeasured(flat(21, 0.3f));
    doc.DisplayChoices().delayPs = 500.0;
    doc.DisplayChoicesChanged();
    const TSweepRecord expected = withoutLineDelay(doc.Sweep(), doc.Display().DelaySeconds());
    const TSweepRecord& shown = doc.Shown();
    QCOMPARE(shown.Points(), 21);
    for (int i : {0, 10, 20}) {
        QCOMPARE(shown.S11Data[size_t(i)].re, expected.S11Data[size_t(i)].re);
        QCOMPARE(shown.S11Data[size_t(i)].im, expected.S11Data[size_t(i)].im);
    }
    QVERIFY(shown.S11Data[20].im != 0.0f);
    // the measurement and the mean keep their phase
    QCOMPARE(doc.Measured().S11Data[20].im, 0.0f);
    QCOMPARE(doc.Sweep().S11Data[20].im, 0.0f);
    // a delay changed without a word is still seen
    doc.DisplayChoices().delayPs = 0.0;
    QCOMPARE(&doc.Shown(), &doc.Sweep());
}

void TestSweepDocument::oneSignalSaysWhatChanged()
{
    TSweepDocument doc;
    QSignalSpy changed(&doc, &TSweepDocument::changed);
    doc.SetMeasured(flat(5, 0.1f));
    doc.DisplayChoicesChanged();
    doc.References().Restore();
    QCOMPARE(changed.size(), 3);
    QCOMPARE(changed[0][0].toUInt(), unsigned(TSweepDocument::SweepChanged));
    QCOMPARE(changed[1][0].toUInt(), unsigned(TSweepDocument::DisplayChanged));
    QCOMPARE(changed[2][0].toUInt(), unsigned(TSweepDocument::ReferencesChanged));
}

void TestSweepDocument::markerModelRowsAndTypedFrequencies()
{
    TSweepDocument doc;
    TMarkerModel& model = doc.MarkerModel();
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    TMarkers& markers = doc.Markers();
    markers.SetSweep(flat(11, 0.2f));
    // no marker: the "new" row alone, which places one
    QCOMPARE(model.rowCount(), 1);
    QCOMPARE(model.index(0, 0).data().toString(), QStringLiteral("new"));
    QCOMPARE(model.headerData(TMarkerModel::kFrequencyColumn, Qt::Horizontal).toString(), QStringLiteral("MHz"));
    const QModelIndex placeAt = model.index(0, TMarkerModel::kFrequencyColumn);
    QVERIFY(model.flags(placeAt) & Qt::ItemIsEditable);
    QVERIFY(!(model.flags(model.index(0, 0)) & Qt::ItemIsEditable));
    QVERIFY(model.setData(placeAt, QStringLiteral("1.3 MHz")));
    QVERIFY(markers.Used(0));
    QCOMPARE(model.rowCount(), 2);
    QCOMPARE(model.RowMarker(0), 0);
    QCOMPARE(model.RowMarker(1), -1);
    QCOMPARE(markers.PointHz(0), 1.3e6);
    // a marker's own row moves it; a frequency outside the sweep is refused and said
    QVERIFY(model.setData(model.index(0, TMarkerModel::kFrequencyColumn), QStringLiteral("1.5M")));
    QCOMPARE(markers.PointHz(0), 1.5e6);
    QVERIFY(!model.setData(model.index(0, TMarkerModel::kFrequencyColumn), QStringLiteral("7 MHz")));
    QVERIFY2(model.LastError().startsWith(QStringLiteral("M1 frequency \"7 MHz\" (7 MHz) lies outside the sweep")),
             qPrintable(model.LastError()));
    QCOMPARE(markers.PointHz(0), 1.5e6);
    // with a delta base, the differences follow the markers' own rows and take no frequency
    markers.Place(1.8e6);
    markers.SetDeltaBase(0);
    QCOMPARE(model.rowCount(), 4);
    QCOMPARE(model.index(2, 0).data().toString(), QStringLiteral("M2-M1"));
    QVERIFY(!(model.flags(model.index(2, TMarkerModel::kFrequencyColumn)) & Qt::ItemIsEditable));
    // all eight in use: the "new" row takes nothing
    for (int k = 2; k < TMarkers::kCount; ++k)
        markers.Place(1.0e6 + 1e5 * k);
    const int last = model.rowCount() - 1;
    QVERIFY(!(model.flags(model.index(last, TMarkerModel::kFrequencyColumn)) & Qt::ItemIsEditable));
    QVERIFY(!model.setData(model.index(last, TMarkerModel::kFrequencyColumn), QStringLiteral("1.1 MHz")));
}

void TestSweepDocument::gateShowsTheFarReflectionAlone()
{
    TSweepDocument doc;
    doc.SetMeasured(twoReflections());
    TGateChoice& g = doc.DisplayChoices().gate;
    g.on = true;
    g.startNs = 80.0;
    g.stopNs = 120.0;
    doc.DisplayChoicesChanged();
    const TSweepRecord& shown = doc.Shown();
    QVERIFY2(doc.GateError().isEmpty(), qPrintable(doc.GateError()));
    QVERIFY(&shown != &doc.Sweep());
    QCOMPARE(&doc.ShownBeforeGate(), &doc.Sweep());
    // away from the band's edges the near reflection is gone and the far one stays
    double worst = 0.0;
    for (int i = 100; i <= 900; ++i) {
        const double hz = shown.FreqHz[size_t(i)];
        const std::complex<double> far = 0.6 * std::polar(1.0, -2 * M_PI * hz * 100e-9);
        const std::complex<double> got(shown.S11Data[size_t(i)].re, shown.S11Data[size_t(i)].im);
        worst = std::max(worst, std::abs(got - far));
    }
    QVERIFY2(worst < 0.01, qPrintable(QString::number(worst)));
    // S21, the measurement and what a save writes keep every sample
    QCOMPARE(shown.S21Data[500].re, 0.25f);
    QCOMPARE(doc.Sweep().S11Data[500].re, twoReflections().S11Data[500].re);
    QVERIFY(doc.Display().PaneChanged(1));
    QVERIFY(!doc.Display().PaneChanged(2));
    QCOMPARE(PaneCaptionFor(doc.Display(), 1), QStringLiteral("S11, gated 80 to 120 ns"));
    QCOMPARE(PaneCaptionFor(doc.Display(), 2), QStringLiteral("S21"));
    // off again: the sweep itself
    g.on = false;
    doc.DisplayChoicesChanged();
    QCOMPARE(&doc.Shown(), &doc.Sweep());
}

void TestSweepDocument::gateThatDoesNotFitLeavesTheSweepAsItIs()
{
    TSweepDocument doc;
    doc.SetMeasured(twoReflections());
    TGateChoice& g = doc.DisplayChoices().gate;
    g.on = true;
    // a 1 MHz step repeats every 1000 ns: times past 500 ns wrap round
    g.startNs = 80.0;
    g.stopNs = 900.0;
    doc.DisplayChoicesChanged();
    QCOMPARE(&doc.Shown(), &doc.Sweep());
    QVERIFY(!doc.GateError().isEmpty());
    // the choices as applied have it off, so that no caption names it
    QVERIFY(doc.Display().gate.on);
    QVERIFY(!doc.Applied().gate.on);
    QCOMPARE(PaneCaptionFor(doc.Applied(), 1), QStringLiteral("S11"));
    // a sweep it fits is gated again, and the reason goes
    g.stopNs = 120.0;
    doc.DisplayChoicesChanged();
    QVERIFY(&doc.Shown() != &doc.Sweep());
    QVERIFY(doc.GateError().isEmpty());
    QCOMPARE(&doc.Applied(), &doc.Display());
}

void TestSweepDocument::gateKeptInTheSettingsOnlyOnceSet()
{
    const std::string ini = m_dir->filePath(QStringLiteral("ini")).toStdString();
    TDisplaySettings d;
    d.delayPs = 10.0;
    d.Write();
    std::string text, error;
    QVERIFY(ReadTextFile(ini, text, &error));
    QVERIFY2(text.find("gate") == std::string::npos, text.c_str());

    d.gate.on = true;
    d.gate.startNs = 1.5;
    d.gate.stopNs = 20.0;
    d.gate.window = {TdrWindow::Kind::Hann, 6.0};
    d.WriteGate();
    QStringList unreadable;
    const TDisplaySettings back = TDisplaySettings::Read(&unreadable);
    QCOMPARE(unreadable, QStringList());
    QVERIFY(back.gate.on);
    QCOMPARE(back.gate.startNs, 1.5);
    QCOMPARE(back.gate.stopNs, 20.0);
    QVERIFY(back.gate.window.kind == TdrWindow::Kind::Hann);
    QCOMPARE(back.delayPs, 10.0);

    // a hand edit that cannot gate leaves the gate off and names what it could not read
    WriteIniStrings(
        "display", std::vector<std::pair<std::string, std::string>>{{"gate.stopns", "1"}, {"gate.window", "triangle"}});
    const TDisplaySettings edited = TDisplaySettings::Read(&unreadable);
    QVERIFY(!edited.gate.on);
    QCOMPARE(unreadable, QStringList{QStringLiteral("gate.window=triangle")});
}

QTEST_MAIN(TestSweepDocument)
#include "test_sweepdocument.moc"
