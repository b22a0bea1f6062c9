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
    void fetchCalCorrects();
    void kitFileStandards();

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

// Standards fetched raw from analysers with each one connected, a calibration
// made of them, and the device fetched through it.
void TestCliRaw::fetchCalCorrects()
{
    const QString cal = m_dir.filePath("pc.cal");
    QStringList calibrate{"calibrate", "-o", cal};
    for (const char* standard : {"short", "open", "load", "thru"}) {
        SimServer sim;
        QVERIFY(sim.start({"--model", "nanovna-d", "--standard", standard}));
        const QString file = m_dir.filePath(QString("std-%1.csv").arg(standard));
        const CliRun r = cli({"fetch", "--device", sim.path, "--raw", "--points", "1001", "-o", file});
        QVERIFY2(r.status == 0, r.err);
        calibrate << QString("--%1").arg(standard) << file;
    }
    // the load's S21 is the leakage with both ports terminated
    calibrate << "--isolation" << m_dir.filePath("std-load.csv");
    CliRun r = cli(calibrate);
    QVERIFY2(r.status == 0, r.err);

    SimServer dut;
    const QString record = m_dir.filePath("cal-sent.txt");
    QVERIFY(dut.start({"--model", "nanovna-d", "--record", record}));
    // the calibration's own range and points
    const QString fixed = m_dir.filePath("fixed.csv");
    r = cli({"fetch", "--device", dut.path, "--cal", cal, "-o", fixed});
    QVERIFY2(r.status == 0 && r.err.isEmpty(), r.err);
    TSweepRecord rec = opened(fixed);
    QCOMPARE(rec.Points(), 1001);
    QVERIFY2(SimWorstError(rec, false) < 1e-4, qPrintable(QString::number(SimWorstError(rec, false))));
    // inside its range at other points: interpolated, and said
    const QString part = m_dir.filePath("part.csv");
    r = cli({"fetch", "--device", dut.path, "--cal", cal, "--range", "100", "500", "--points", "301", "-o", part});
    QVERIFY2(r.status == 0 && r.err.contains("interpolated"), r.err);
    rec = opened(part);
    QCOMPARE(rec.Points(), 301);
    QVERIFY(SweepPointHz(rec, 0) == 100e6 && SweepPointHz(rec, 300) == 500e6);
    QVERIFY2(SimWorstError(rec, false) < 1e-2, qPrintable(QString::number(SimWorstError(rec, false))));
    // reaching outside: refused before a sweep
    const QString sentBefore = QString::fromLatin1(readAll(record));
    r = cli({"fetch", "--device", dut.path, "--cal", cal, "--range", "0.05", "500", "-o", m_dir.filePath("no.csv")});
    QCOMPARE(r.status, 2);
    QVERIFY2(r.err.contains("reaches outside the calibration"), r.err);
    QVERIFY(!QFile::exists(m_dir.filePath("no.csv")));
    // and a file that is no calibration
    r = cli({"fetch", "--device", dut.path, "--cal", fixed});
    QCOMPARE(r.status, 2);
    QVERIFY(!r.err.isEmpty() && r.out.isEmpty());
    dut.stop();
    const QString sent = QString::fromLatin1(readAll(record));
    QVERIFY2(!sent.mid(sentBefore.size()).contains("scan"), qPrintable(sent.mid(sentBefore.size())));
    // a 50 ohm load: 15 to 25 dB of return loss raw, better than 60 dB corrected
    SimServer load;
    QVERIFY(load.start({"--model", "nanovna-d", "--standard", "load"}));
    const QString loadFile = m_dir.filePath("load.csv");
    r = cli({"fetch", "--device", load.path, "--cal", cal, "-o", loadFile});
    QVERIFY2(r.status == 0, r.err);
    for (const auto& [file, atLeast, below] :
         {std::tuple{m_dir.filePath("std-load.csv"), 15.0, 25.0}, std::tuple{loadFile, 60.0, 1e9}}) {
        rec = opened(file);
        for (const TVNASample& v : rec.S11Data) {
            const double rl = -20 * std::log10(std::max(1e-30, std::hypot(double(v.re), double(v.im))));
            QVERIFY2(rl > atLeast && rl < below, qPrintable(QString("%1: %2 dB").arg(file).arg(rl)));
        }
    }
    // every measurement without the analyser's own correction
    for (const QString& line : sent.split('\r'))
        if (line.startsWith("scan"))
            QVERIFY2(line.endsWith(" 191"), qPrintable(line));
}

// Standards served as a real kit's (velquor-sim --kit-file): calibrated as if
// ideal the device comes back wrong, with the same kit file right.
void TestCliRaw::kitFileStandards()
{
    const QString kit = m_dir.filePath("real.kit");
    QFile kitFile(kit);
    QVERIFY(kitFile.open(QIODevice::WriteOnly));
    kitFile.write("open_c0 50\nopen_delay 30\nshort_l0 20\nshort_delay 25\n");
    kitFile.close();
    QStringList standards;
    for (const char* standard : {"short", "open", "load", "thru"}) {
        SimServer sim;
        QVERIFY(sim.start({"--model", "nanovna-h4", "--standard", standard, "--kit-file", kit}));
        const QString file = m_dir.filePath(QString("kit-%1.csv").arg(standard));
        const CliRun r = cli({"fetch", "--device", sim.path, "--raw", "--points", "1001", "-o", file});
        QVERIFY2(r.status == 0, r.err);
        standards << QString("--%1").arg(standard) << file;
    }
    standards << "--isolation" << m_dir.filePath("kit-load.csv");
    const QString ideal = m_dir.filePath("ideal.cal"), matched = m_dir.filePath("matched.cal");
    CliRun r = cli(QStringList{"calibrate", "-o", ideal} + standards);
    QVERIFY2(r.status == 0, r.err);
    r = cli(QStringList{"calibrate", "-o", matched, "--kit-file", kit} + standards);
    QVERIFY2(r.status == 0, r.err);

    SimServer dut;
    QVERIFY(dut.start({"--model", "nanovna-h4"}));
    const QString viaIdeal = m_dir.filePath("via-ideal.csv"), viaKit = m_dir.filePath("via-kit.csv");
    r = cli({"fetch", "--device", dut.path, "--cal", ideal, "-o", viaIdeal});
    QVERIFY2(r.status == 0, r.err);
    r = cli({"fetch", "--device", dut.path, "--cal", matched, "-o", viaKit});
    QVERIFY2(r.status == 0, r.err);
    const double wrong = SimWorstError(opened(viaIdeal), false), right = SimWorstError(opened(viaKit), false);
    QVERIFY2(wrong > 1e-2, qPrintable(QString::number(wrong)));
    QVERIFY2(right < 1e-4, qPrintable(QString::number(right)));

    // a kit file that cannot be read: refused before the terminal opens
    QProcess bad;
    bad.start(kSimProgram, {"--kit-file", m_dir.filePath("missing.kit")});
    QVERIFY(bad.waitForFinished(5000));
    QCOMPARE(bad.exitCode(), 2);
    QVERIFY2(bad.readAllStandardError().contains("--kit-file"), "no message");
}

QTEST_GUILESS_MAIN(TestCliRaw)
#include "test_cli_raw.moc"
