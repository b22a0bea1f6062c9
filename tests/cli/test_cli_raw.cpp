// velquor-cli fetch --raw against velquor-sim on a pseudo-terminal: the
// analyser's uncorrected data in the file, its correction as it was after,
// and the classic analyser refused before a sweep.
#include "tests/cli/clirun.h"
#include "tests/simprocess.h"
#include "tests/simraw.h"

#include <QtTest>
#include <QTemporaryDir>

class TestCliRaw : public QObject {
    Q_OBJECT
private slots:
    void uncorrectedFile_data();
    void uncorrectedFile();
    void classicRefused();

private:
    QTemporaryDir m_dir;
};

void TestCliRaw::uncorrectedFile_data()
{
    QTest::addColumn<QString>("model");
    QTest::addColumn<QString>("points");
    QTest::addColumn<QString>("sent");   // what the commands that measure carry
    QTest::newRow("original") << "original"
                              << "201"
                              << "cal off";
    QTest::newRow("NanoVNA-D") << "nanovna-d"
                               << "101"
                               << "scan_bin 100000 900000000 101 191";
    QTest::newRow("NanoVNA-H4") << "h4"
                                << "1001"
                                << "scan_bin 100000 299766700 334 191";
}

void TestCliRaw::uncorrectedFile()
{
    QFETCH(QString, model);
    QFETCH(QString, points);
    QFETCH(QString, sent);
    SimServer sim;
    const QString record = m_dir.filePath(model + "-sent.txt");
    QVERIFY(sim.start({"--model", model, "--record", record}));
    const QString raw = m_dir.filePath(model + "-raw.csv");
    CliRun r = cli({"fetch", "--device", sim.path, "--raw", "--points", points, "-o", raw});
    QVERIFY2(r.status == 0, r.err);
    const TSweepRecord rec = opened(raw);
    QCOMPARE(rec.Points(), points.toInt());
    // single precision in the data file
    QVERIFY2(SimWorstError(rec, true) < 1e-6, qPrintable(QString::number(SimWorstError(rec, true))));
    // the analyser's correction is as it was: a sweep without --raw is the device itself
    const QString corrected = m_dir.filePath(model + ".csv");
    r = cli({"fetch", "--device", sim.path, "--points", points, "-o", corrected});
    QVERIFY2(r.status == 0, r.err);
    QVERIFY(SimWorstError(opened(corrected), false) < 1e-6);
    sim.stop();
    QVERIFY2(readAll(record).contains(sent.toUtf8() + "\r"), readAll(record));
}

void TestCliRaw::classicRefused()
{
    SimServer sim;
    const QString record = m_dir.filePath("classic-sent.txt");
    QVERIFY(sim.start({"--record", record}));
    const QString out = m_dir.filePath("never.csv");
    const CliRun r = cli({"fetch", "--device", sim.path, "--raw", "--range", "1", "30", "-o", out});
    QCOMPARE(r.status, 2);
    QVERIFY2(r.err.contains("--raw: this analyser (NanoVNA) cannot give uncorrected data"), r.err);
    QVERIFY(!QFile::exists(out));
    sim.stop();
    const QByteArray sentBytes = readAll(record);
    QVERIFY2(!sentBytes.contains("sweep") && !sentBytes.contains("data") && !sentBytes.contains("cal"), sentBytes);
    // the same from the in-process simulated analyser, which is the classic one
    QCOMPARE(cli({"fetch", "--sim", "--raw"}).status, 2);
}

QTEST_GUILESS_MAIN(TestCliRaw)
#include "test_cli_raw.moc"
