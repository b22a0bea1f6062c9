// velquor-cli fetch against analysers that do not do what was asked: a file is
// written only for a whole cycle of the asked range.
#include "tests/simprocess.h"

#include <QtTest>

namespace {
const QString kCli = QStringLiteral(VELQUOR_BIN_DIR "/tools/velquor-cli");
}

// Each test row starts a simulated analyser of its own, runs velquor-cli against its path as a
// child process and judges it from outside: by exit code, by printed text and, for fetch, by
// whether the output file exists.
class TestCliFetch : public QObject {
    Q_OBJECT
private slots:
    void refusals_data();
    void refusals();
    void info_data();
    void info();
};

void TestCliFetch::refusals_data()
{
    QTest::addColumn<QStringList>("simArgs");
    QTest::addColumn<QStringList>("fetchArgs");
    QTest::addColumn<QString>("said");
    QTest::addColumn<int>("cycles");   // how many cycles were tried before the run ended
    // 2 where the asked range itself is refused, 1 where the analyser does not deliver: it keeps
    // its own range, goes away or answers too late.
    QTest::addColumn<int>("status");
    QTest::newRow("range the wrong way round, refused before sending")
        << QStringList{} << QStringList{"--range", "200", "100"}
        << "--range: the start 200.000 MHz is above the stop 100.000 MHz" << 0 << 2;
    QTest::newRow("range beyond the family's limit")
        << QStringList{"--model", "nanovna-h"} << QStringList{"--range", "1", "2500"}
        << "--range: the stop 2500.000 MHz is above this analyser's highest frequency, 2000.000 MHz" << 0 << 2;
    QTest::newRow("range the analyser did not take")
        << QStringList{"--keep-range"} << QStringList{"--range", "200", "300"}
        << "the analyser kept 0.100 to 900.000 MHz" << 0 << 1;
    // A lost device ends the run: of the three cycles asked for, only the first is tried.
    QTest::newRow("device lost in the first of three cycles")
        << QStringList{"--target", "data 1", "--vanish-after", "30"} << QStringList{"--count", "3"} << "cycle 1: " << 1
        << 1;
    // A missed reply, unlike a lost device, does not end the run: the second cycle is still tried,
    // so both show up in the count.
    QTest::newRow("late range replies") << QStringList{"--target", "sweep", "--body-delay", "350"}
                                        << QStringList{"--count", "2"} << "no reply to sweep" << 2 << 1;
}

void TestCliFetch::refusals()
{
    QFETCH(QStringList, simArgs);
    QFETCH(QStringList, fetchArgs);
    QFETCH(QString, said);
    QFETCH(int, cycles);
    QTemporaryDir dir;
    SimServer sim;
    QVERIFY(sim.start(simArgs));
    const QString out = dir.filePath("sweep.csv");
    QProcess p;
    p.start(kCli, QStringList{"fetch", "--device", sim.path, "-o", out} + fetchArgs);
    QVERIFY(p.waitForFinished(60000));
    const QByteArray err = p.readAllStandardError();
    // QTEST takes the expected value from the row's status column itself, so status is not fetched
    // above.
    QTEST(p.exitCode(), "status");
    QVERIFY2(err.contains(said.toUtf8()), err.constData());
    // Counts the attempts by their mention on stderr, so no other message may contain "cycle "
    // with the blank after it.
    QCOMPARE(int(err.count("cycle ")), cycles);
    // The folder is new for this row, so a file found here, even a partial one, can only come from
    // this run.
    QVERIFY(!QFile::exists(out));
}

void TestCliFetch::info_data()
{
    QTest::addColumn<QStringList>("simArgs");
    QTest::addColumn<QStringList>("lines");   // lines the report must hold
    QTest::newRow("401-point firmware") << QStringList{"--model", "h4"}
                                        << QStringList{"model:      NanoVNA-H 4", "firmware:   1.2.43",
                                                       "points:     401 per sweep command",
                                                       "commands:   sweep, data, scan, scan_bin"};
    QTest::newRow("classic analyser") << QStringList{}
                                      << QStringList{"points:     101 per sweep command", "commands:   sweep, data"};
    QTest::newRow("silent analyser") << QStringList{"--no-reply"}
                                     << QStringList{"model:      unknown (no answer to version, info or help)",
                                                    "points:     101 per sweep command"};
}

void TestCliFetch::info()
{
    QFETCH(QStringList, simArgs);
    QFETCH(QStringList, lines);
    SimServer sim;
    QVERIFY(sim.start(simArgs));
    QProcess p;
    p.start(kCli, {"info", "--device", sim.path});
    QVERIFY(p.waitForFinished(30000));
    // Holds for the silent analyser too: info still reports, with 101 points, and does not fail.
    QCOMPARE(p.exitCode(), 0);
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    // The added newline ties the match to the end of the line: "commands:   sweep, data" must not
    // pass on a report that goes on with ", scan, scan_bin".
    for (const QString& line : lines)
        QVERIFY2(out.contains(line + "\n"), qPrintable(out));
}

QTEST_GUILESS_MAIN(TestCliFetch)
#include "test_clifetch.moc"
