// velquor-cli fetch --center/--span and --band [--region]: the range the
// analyser sweeps, to the hertz, and what is refused before it is asked.
#include "tests/cli/clirun.h"
#include "tests/simprocess.h"

#include <QTemporaryDir>
#include <QtTest>

// Runs the command-line program's fetch as a separate process and checks the frequencies it
// prints, or its refusal. Accepted ranges come from a table and run with --sim on a private copy
// of the program, so the settings file beside it belongs to that row alone. Refusals that need no
// analyser run against a device path that does not exist. The last test uses a running simulator,
// because there the limit depends on the analyser's model. Qt Test calls each slot once for every
// row its _data partner adds.
class TestCliBands : public QObject {
    Q_OBJECT
private slots:
    void sweepsTheNamedRange_data();
    void sweepsTheNamedRange();
    void refusedBeforeTheAnalyserIsAsked_data();
    void refusedBeforeTheAnalyserIsAsked();
    void bandBeyondTheAnalyserRefusedWithTheReason();
};

namespace {

// The frequencies of standard Touchstone's rows, as written.
QList<quint64> rowHertz(const QByteArray& touchstone)
{
    // Comment lines begin with ! and the option line with #, so a leading digit marks a data row.
    // The text up to the first space is the frequency: a row starting "14000000 " gives 14000000.
    // The number must be written as whole hertz, since toULongLong gives 0 for anything else.
    QList<quint64> out;
    for (const QByteArray& line : touchstone.split('\n'))
        if (!line.isEmpty() && line.at(0) >= '0' && line.at(0) <= '9')
            out << line.left(line.indexOf(' ')).toULongLong();
    return out;
}

// velquor-cli copied into its own folder, with this settings file beside it.
QString toolWithSettings(const QTemporaryDir& place, const QByteArray& ini)
{
    // The program reads its settings from its own folder, so a copy lets a test supply them
    // without touching the folder of kCli. An empty result means the setup failed, which the
    // caller must check before running it.
    const QString tool = place.filePath("velquor-cli");
    if (!QFile::copy(kCli, tool)
        || !QFile::setPermissions(tool, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        return {};
    // Without ini text no file is made, so the program runs as it would with no settings at all.
    if (!ini.isEmpty() && !writeAll(place.filePath("ini"), ini))
        return {};
    return tool;
}

}   // namespace

void TestCliBands::sweepsTheNamedRange_data()
{
    // Each row must stream its values in this order and in exactly these types, hence the quint64
    // and QByteArray casts below.
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("ini");   // beside the program; empty: none
    QTest::addColumn<quint64>("first");
    QTest::addColumn<quint64>("last");
    QTest::addColumn<int>("points");
    // 201 Hz about 100 MHz: the odd hertz above the centre, 2 Hz a step
    QTest::newRow("odd span") << QStringList{"--center", "100", "--span", "0.000201"} << QByteArray()
                              << quint64(99999900) << quint64(100000101) << 101;
    // 145,5 is read as 145.5 MHz, and half of the 1 MHz span on either side gives 145000000 to
    // 146000000.
    QTest::newRow("comma as in the window") << QStringList{"--center", "145,5", "--span", "1"} << QByteArray()
                                            << quint64(145000000) << quint64(146000000) << 101;
    QTest::newRow("20m, region 1 by default")
        << QStringList{"--band", "20m"} << QByteArray() << quint64(14000000) << quint64(14350000) << 101;
    QTest::newRow("40m in region 2") << QStringList{"--band", "40m", "--region", "2"} << QByteArray()
                                     << quint64(7000000) << quint64(7300000) << 101;
    QTest::newRow("the settings file's region") << QStringList{"--band", "80m"} << QByteArray("[bands]\r\nregion=3\r\n")
                                                << quint64(3500000) << quint64(3900000) << 101;
    // The settings are those of the row before, which stops at 3900000; a stop of 4000000 shows
    // that the option won.
    QTest::newRow("--region over the settings'")
        << QStringList{"--band", "80m", "--region", "2"} << QByteArray("[bands]\r\nregion=3\r\n") << quint64(3500000)
        << quint64(4000000) << 101;
    QTest::newRow("ISM") << QStringList{"--band", "ism433", "--points", "201"} << QByteArray() << quint64(433050000)
                         << quint64(434790000) << 201;
    // A user's entry holds name, start and stop in hertz, and points. Its 201 is used because no
    // --points is given.
    QTest::newRow("the user's own with its points")
        << QStringList{"--band", "dipole"} << QByteArray("[bands]\r\nuser1=dipole 140000000 150000000 201\r\n")
        << quint64(140000000) << quint64(150000000) << 201;
    // The entry is user2 with no user1 before it, so a gap in the numbering must not hide it.
    QTest::newRow("--points over the band's") << QStringList{"--band", "dipole", "--points", "301"}
                                              << QByteArray("[bands]\r\nuser2=dipole 140000000 150000000 201\r\n")
                                              << quint64(140000000) << quint64(150000000) << 301;
}

void TestCliBands::sweepsTheNamedRange()
{
    QFETCH(QStringList, args);
    QFETCH(QByteArray, ini);
    QFETCH(quint64, first);
    QFETCH(quint64, last);
    QFETCH(int, points);
    // Removed with everything in it when the row ends, so it has to outlive both the run and the
    // last read of the settings.
    QTemporaryDir place;
    const QString tool = toolWithSettings(place, ini);
    QVERIFY(!tool.isEmpty());
    const CliRun r = cli(QStringList{"fetch", "--sim"} + args, tool);
    // Compared before the status, so that a failing run shows its message in the test log. A good
    // run prints nothing here.
    QCOMPARE(r.err, QByteArray());
    QCOMPARE(r.status, 0);
    const QList<quint64> hz = rowHertz(r.out);
    // The count comes first: QCOMPARE leaves the function on a mismatch, so front() and back() are
    // not reached on an empty list.
    QCOMPARE(hz.size(), points);
    QCOMPARE(hz.front(), first);
    QCOMPARE(hz.back(), last);
    // reading the settings never writes them
    QCOMPARE(readAll(place.filePath("ini")), ini);
}

void TestCliBands::refusedBeforeTheAnalyserIsAsked_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("error");
    QTest::newRow("centre alone") << QStringList{"--center", "100"} << "--center and --span go together";
    QTest::newRow("span alone") << QStringList{"--span", "1"} << "--center and --span go together";
    QTest::newRow("not MHz") << QStringList{"--center", "x", "--span", "1"} << "take frequencies in MHz, not x 1";
    // Half the span is 0.5 MHz, so the start would be 0.1 - 0.5 = -0.4 MHz.
    QTest::newRow("below 0 Hz") << QStringList{"--center", "0.1", "--span", "1"} << "would start below 0 Hz";
    // The stop would be 4294 + 5 = 4299 MHz, or 4299000000 Hz, past the 32-bit maximum of
    // 4294967295, while the start at 4289 MHz still fits. No analyser is needed to refuse this.
    QTest::newRow("past 32 bits") << QStringList{"--center", "4294", "--span", "10"}
                                  << "above this analyser's highest frequency";
    QTest::newRow("with --range") << QStringList{"--range", "1", "2", "--band", "20m"} << "give one of them";
    QTest::newRow("band and centre") << QStringList{"--band", "20m", "--center", "14", "--span", "1"}
                                     << "give one of them";
    QTest::newRow("4m in region 3") << QStringList{"--band", "4m", "--region", "3"} << "IARU region 3 has no 4m band";
    QTest::newRow("unknown band") << QStringList{"--band", "11m"} << "no band is named 11m; region 1 has 160m";
    QTest::newRow("region 4") << QStringList{"--band", "20m", "--region", "4"} << "1, 2 or 3, not 4";
    QTest::newRow("region alone") << QStringList{"--region", "2"} << "give --band NAME with it";
    // The row's arguments are appended last, so nothing follows --band that could be taken as its
    // value.
    QTest::newRow("no value") << QStringList{"--band"} << "--band needs a value";
}

void TestCliBands::refusedBeforeTheAnalyserIsAsked()
{
    QFETCH(QStringList, args);
    QFETCH(QString, error);
    // a device that is not there: a refusal that came later would say so instead
    const CliRun r = cli(QStringList{"fetch", "--device", "/no/such/velquor-device"} + args);
    QCOMPARE(r.status, 2);
    QVERIFY2(r.err.contains(error.toUtf8()), r.err.constData());
    // Standard output stays empty, so a redirected result never holds an error text.
    QCOMPARE(r.out, QByteArray());
}

// NanoVNA-H's firmware stops at 2 GHz: ism2400 is refused with that, and
// nothing is swept; a band inside its limits goes through.
void TestCliBands::bandBeyondTheAnalyserRefusedWithTheReason()
{
    SimServer sim;
    QVERIFY(sim.start({"--model", "nanovna-h"}));
    const CliRun refused = cli({"fetch", "--device", sim.path, "--band", "ism2400"});
    QCOMPARE(refused.status, 2);
    // The message must give the option, the stop that is too high and the limit it broke, and say
    // that nothing was sent.
    QVERIFY2(refused.err.contains("--band ism2400: the stop 2500.000 MHz is above this analyser's highest frequency, "
                                  "2000.000 MHz: nothing sent"),
             refused.err.constData());
    QCOMPARE(refused.out, QByteArray());
    // The same simulator serves this second run, so the refusal must have left it able to answer.
    const CliRun taken = cli({"fetch", "--device", sim.path, "--band", "23cm"});
    QCOMPARE(taken.status, 0);
    const QList<quint64> hz = rowHertz(taken.out);
    QCOMPARE(hz.size(), 101);
    QCOMPARE(hz.front(), quint64(1240000000));
    QCOMPARE(hz.back(), quint64(1300000000));
}

QTEST_MAIN(TestCliBands)
#include "test_cli_bands.moc"
