// velquor-cli fetch --log against velquor-sim: the file carries the frequencies
// the analyser measured, and what cannot be swept so is refused before a sweep.
#include "protocol/logplan.h"
#include "tests/cli/clirun.h"
#include "tests/simprocess.h"

#include <QtTest>

// Starts a velquor-sim for each data row, runs fetch with --log against its path and judges the
// run by exit status, messages and files. An accepted run must leave a file whose frequencies
// equal the planner's own list for 1 to 100 MHz. A refused run must exit with 2, give its reason
// in err, send no sweep command and leave no output file. All rows share one temporary directory,
// so the accepted rows write to different names and the record files are named after their rows.
class TestCliLog : public QObject {
    Q_OBJECT
private slots:
    void init() { QVERIFY(m_dir.isValid()); }
    void fileCarriesThePlannedFrequencies_data();
    void fileCarriesThePlannedFrequencies();
    void refused_data();
    void refused();

private:
    QTemporaryDir m_dir;
};

void TestCliLog::fileCarriesThePlannedFrequencies_data()
{
    QTest::addColumn<QStringList>("points");   // empty: the default
    QTest::addColumn<int>("expected");
    QTest::addColumn<QString>("name");
    QTest::newRow("default 101") << QStringList{} << 101 << "log.csv";
    QTest::newRow("201") << QStringList{"--points", "201"} << 201 << "log201.csv";
}

void TestCliLog::fileCarriesThePlannedFrequencies()
{
    QFETCH(QStringList, points);
    QFETCH(int, expected);
    QFETCH(QString, name);
    SimServer h4;
    QVERIFY(h4.start({"--model", "h4"}));
    const QString file = m_dir.filePath(name);
    const CliRun r = cli(QStringList{"fetch", "--device", h4.path, "--range", "1", "100", "--log", "-o", file}
                         + points);
    QVERIFY2(r.status == 0, r.err);
    const TSweepRecord rec = opened(file);
    QCOMPARE(rec.Points(), expected);
    // The command took MHz, the planner takes hertz: 1 becomes 1000000 and 100 becomes 100000000.
    // Comparing whole lists checks the spacing inside the sweep, which a look at its two ends
    // would miss.
    QCOMPARE(SweepFrequencies(rec), PlanFrequencies(PlanLogSegments(1000000, 100000000, expected, 401)));
}

void TestCliLog::refused_data()
{
    QTest::addColumn<QString>("model");   // empty: the classic analyser
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message");
    QTest::newRow("without a range") << "h4" << QStringList{"--log"} << "give --range START_MHZ STOP_MHZ with it";
    QTest::newRow("classic analyser") << "" << QStringList{"--range", "1", "100", "--log"}
                                      << "a log sweep needs a firmware that takes a point count";
    // Log spacing multiplies by a fixed ratio from point to point, and no ratio leads away from 0.
    QTest::newRow("from 0 Hz") << "h4" << QStringList{"--range", "0", "100", "--log"}
                               << "--log: a log sweep cannot start at 0 Hz";
    // 0.00001 MHz is 10 Hz. Seven decades in 10000 steps give a ratio of about 1.0016, so the
    // first step is only 0.016 Hz.
    QTest::newRow("steps under a hertz") << "h4"
                                         << QStringList{"--range", "0.00001", "100", "--log", "--points", "10001"}
                                         << "is too narrow for 10001 log-spaced points";
}

void TestCliLog::refused()
{
    QFETCH(QString, model);
    QFETCH(QStringList, args);
    QFETCH(QString, message);
    SimServer sim;
    const QString record = m_dir.filePath("sent-" + QString::fromLatin1(QTest::currentDataTag()) + ".txt");
    QVERIFY(sim.start(model.isEmpty() ? QStringList{"--record", record}
                                      : QStringList{"--model", model, "--record", record}));
    const QString never = m_dir.filePath("never.csv");
    const CliRun r = cli(QStringList{"fetch", "--device", sim.path, "-o", never} + args);
    QCOMPARE(r.status, 2);
    QVERIFY2(r.err.contains(message.toUtf8()), r.err);
    // Stopped first, so the record cannot grow while it is checked.
    sim.stop();
    // nothing swept, nothing written
    QVERIFY2(!readAll(record).contains("sweep "), readAll(record));
    QVERIFY(!QFile::exists(never));
}

QTEST_GUILESS_MAIN(TestCliLog)
#include "test_cli_log.moc"
