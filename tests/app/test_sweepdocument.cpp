// The sweep document without any window: the order from measured to shown
// (averaging of the analyser's cycles only, then the line's delay), the one
// signal saying what changed, and the markers' table model.
#include "data/settings.h"
#include "session/markermodel.h"
#include "session/markers.h"
#include "session/references.h"
#include "session/sweepdocument.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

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

} // namespace

class TestSweepDocument : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup() { m_dir.reset(); }
    void averagesTheAnalyserNeverAFile();
    void delayComesOutAfterTheAveraging();
    void oneSignalSaysWhatChanged();
    void markerModelRowsAndTypedFrequencies();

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

QTEST_MAIN(TestSweepDocument)
#include "test_sweepdocument.moc"
