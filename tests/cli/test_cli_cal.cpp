// velquor-cli cal against velquor-sim on a pseudo-terminal: the analyser's own
// calibration state, a slot saved and recalled, an empty slot, and usage errors.
#include "tests/cli/clirun.h"
#include "tests/simprocess.h"

#include <QtTest>

class TestCliCal : public QObject {
    Q_OBJECT
private slots:
    void saveRecallAndState();
    void analyserWithoutCalibration();
    void usageErrors_data();
    void usageErrors();
};

void TestCliCal::saveRecallAndState()
{
    SimServer sim;
    QVERIFY(sim.start({"--model", "h4"}));
    const auto cal = [&sim](QStringList args) {
        args << "--device" << sim.path;
        return cli(QStringList{"cal"} + args);
    };
    CliRun r = cal({"state"});
    QCOMPARE(r.status, 0);
    QVERIFY2(r.out.contains("correction: on\n"), r.out);
    // the firmware's state line: load and isolation taken, the three terms solved, applied
    QVERIFY(r.out.contains("standards:  load isoln\n"));
    QVERIFY(r.out.contains("terms:      Es Er Et\n"));
    QVERIFY(r.out.contains("state line: load isoln Es Er Et cal'ed\n"));
    // the analyser does not say the range its correction covers
    QVERIFY(!r.out.contains("range:"));

    r = cal({"save", "3"});
    QCOMPARE(r.status, 0);
    QCOMPARE(r.out, QByteArray("saved into slot 3\n"));
    // an empty slot: NanoVNA-H loads nothing, and that is a failure
    r = cal({"recall", "1"});
    QCOMPARE(r.status, 1);
    QVERIFY2(r.err.contains("slot 1 holds no calibration; nothing was loaded"), r.err);
    QVERIFY(cal({"state"}).out.contains("correction: on\n"));
    // the saved slot brings the calibration and its range back
    r = cal({"recall", "3"});
    QCOMPARE(r.status, 0);
    QVERIFY(r.out.contains("range:      100000 900000000 Hz\n"));
    QVERIFY(cal({"state"}).out.contains("correction: on\n"));
    // slots beyond what the 401-point analyser has
    r = cal({"recall", "7"});
    QCOMPARE(r.status, 2);
    QVERIFY(r.err.contains("this analyser has slots 0..6"));
}

void TestCliCal::analyserWithoutCalibration()
{
    // the classic analyser answers none of version, info and help
    SimServer sim;
    QVERIFY(sim.start());
    const CliRun r = cli({"cal", "state", "--device", sim.path});
    QCOMPARE(r.status, 1);
    QVERIFY2(r.err.contains("does not report its calibration"), r.err);
}

void TestCliCal::usageErrors_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("said");
    QTest::newRow("no action") << QStringList{"cal"} << 2 << "cal needs state, recall N or save N";
    QTest::newRow("unknown action") << QStringList{"cal", "wipe", "--sim"} << 2 << "unknown action wipe";
    QTest::newRow("slot not a number") << QStringList{"cal", "recall", "one", "--sim"} << 2 << "takes a slot number";
    QTest::newRow("negative slot") << QStringList{"cal", "save", "-1", "--sim"} << 2 << "takes a slot number";
    QTest::newRow("no analyser named") << QStringList{"cal", "state"} << 2 << "exactly one of";
    QTest::newRow("no such device") << QStringList{"cal", "state", "--device", "/dev/no-such-analyser"} << 1
                                    << "/dev/no-such-analyser";
}

void TestCliCal::usageErrors()
{
    QFETCH(QStringList, args);
    QFETCH(int, status);
    QFETCH(QString, said);
    const CliRun r = cli(args);
    QCOMPARE(r.status, status);
    QVERIFY2(r.err.contains(said.toUtf8()), r.err);
    QVERIFY(r.out.isEmpty());
}

QTEST_MAIN(TestCliCal)
#include "test_cli_cal.moc"
