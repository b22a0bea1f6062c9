// The readout texts, the engineering formatter, the hand-over of a sweep and
// the "show smith chart" switch with its setting in a real ini file.
#include <QFile>
#include <QLineEdit>
#include <QLocale>
#include <QRegularExpression>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTest>

#include <limits>

#include "data/settings.h"
#include "smith/smithview.h"
#include "smithtestutil.h"

// Checks how a cursor position becomes readout text, and how a sweep and the panel switch take
// effect. The table tests call FormatEng and SmithCursorTexts directly, while the readout test
// sends mouse moves through a chart whose cursor callback fills line edits, so that whole path
// runs. The other tests pass sweeps to a chart through a buffer and switch the panel inside a
// splitter, reading the setting back from an ini file. The default locale and the program path
// reach beyond one object, so the tests that change them do so before they build or call what
// depends on them.
class TestSmithView : public QObject {
    Q_OBJECT

private slots:
    // Qt calls init before each test function and each data row. The pattern matches every
    // message, so a single Qt warning fails the test that caused it; it is set here again because
    // Qt drops the patterns when a test function ends.
    void init() { QTest::failOnWarning(QRegularExpression(".*")); }

    void formatEng_data();
    void formatEng();
    void cursorTexts_data();
    void cursorTexts();
    void hugeValuesOfAnOpen();
    void readoutFieldsFollowTheCursor();
    void localeSeparator();
    void setSmithData();
    void showSmithPanel();
};

// Each row streams its values in the order of the columns and with their exact types, so the
// format has to be a QString and the separator a char. Plain string literals are turned into
// QString by Qt.
void TestSmithView::formatEng_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<char>("unit");
    QTest::addColumn<QString>("fmt");
    QTest::addColumn<char>("sep");
    QTest::addColumn<QString>("text");
    // The width of 5 includes the decimal point: 2.20 gets one leading blank, 150.00 is already
    // wider and gets none.
    const QString f = "%5.2f";
    QTest::newRow("nano") << 1.5e-7 << 'H' << f << '.' << "150.00 nH";
    QTest::newRow("pico, padded") << 2.2e-12 << 'F' << f << '.' << " 2.20 pF";
    QTest::newRow("no prefix is a blank") << 1.5 << 'H' << f << '.' << " 1.50  H";
    QTest::newRow("negative milli") << -0.0033 << 'H' << f << '.' << "-3.30 mH";
    // The next prefix begins above 1000, not at it: 1000 keeps the blank prefix, while 1500
    // becomes 1.50 k.
    QTest::newRow("1000 stays 1000") << 1000.0 << 'H' << f << '.' << "1000.00  H";
    QTest::newRow("kilo") << 1500.0 << 'H' << f << '.' << " 1.50 kH";
    QTest::newRow("micro sign") << 4.7e-6 << 'H' << f << '.' << QString::fromUtf8(" 4.70 \u00B5H");
    QTest::newRow("atto") << 4.7e-17 << 'F' << f << '.' << "47.00 aF";
    QTest::newRow("zetta") << 2.5e22 << 'F' << f << '.' << "25.00 ZF";
    // Beyond the prefix letters the power of ten is written out, still in steps of three: 3.3e-20
    // is 33.00 times 10^-21.
    QTest::newRow("below atto") << 3.3e-20 << 'F' << f << '.' << "33.00 10^-21F";
    QTest::newRow("above zetta") << 2.5e24 << 'F' << f << '.' << " 2.50 10^24F";
    // The scaling has to come to an end even here. 1e324 does not fit into a double, so this value
    // cannot be brought to 4.94 by one multiplication.
    QTest::newRow("smallest double ends") << 4.9406564584124654e-324 << 'F' << f << '.' << " 4.94 10^-324F";
    QTest::newRow("decimal comma") << 1.5 << 'H' << f << ',' << " 1,50  H";
    QTest::newRow("other format") << 1.5e-7 << 'H' << QString("%.1f") << '.' << "150.0 nH";
    // Zero has no magnitude to pick a prefix from and must come out with the blank one; negative
    // zero must also lose its sign.
    QTest::newRow("zero") << 0.0 << 'H' << f << '.' << " 0.00  H";
    QTest::newRow("negative zero") << -0.0 << 'H' << f << '.' << " 0.00  H";
    // An infinite value keeps its sign and unit but takes no prefix; NaN is reported without a
    // unit.
    QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << 'F' << f << '.' << "infinite F";
    QTest::newRow("minus infinite") << -std::numeric_limits<double>::infinity() << 'F' << f << '.' << "-infinite F";
    QTest::newRow("undefined") << std::numeric_limits<double>::quiet_NaN() << 'F' << f << '.' << "undefined";
}

void TestSmithView::formatEng()
{
    QFETCH(double, value);
    QFETCH(char, unit);
    QFETCH(QString, fmt);
    QFETCH(char, sep);
    QFETCH(QString, text);
    QCOMPARE(FormatEng(unit, fmt.toStdString(), value, sep), text);
}

void TestSmithView::cursorTexts_data()
{
    QTest::addColumn<float>("re");
    QTest::addColumn<float>("im");
    QTest::addColumn<float>("f");
    QTest::addColumn<char>("sep");
    QTest::addColumn<QStringList>("texts");   // frq, real, imag, xs, rs, xp, rp
    const QString micro = QString::fromUtf8("\u00B5");
    // With s = 0.5j, z = (1 + s) / (1 - s) = 0.6 + 0.8j, which is 30 + 40j Ohm at 50 Ohm. 40 Ohm
    // at 10 MHz is 636.62 nH in series. The parallel values come from |Z|^2 = 2500: 2500 / 30 =
    // 83.33 Ohm and 2500 / 40 = 62.5 Ohm, or 994.72 nH. The real and imaginary texts are the
    // sample times 50, not the impedance.
    QTest::newRow("0 + 0.5j at 10 MHz") << 0.0f << 0.5f << 10e6f << '.'
                                        << QStringList{"10.000",       "0.000",        "25.000",      "Ls 636.62 nH",
                                                       "Rs 30.00 Ohm", "Lp 994.72 nH", "Rp 83.33 Ohm"};
    // The mirrored sample gives 30 - 40j Ohm: the negative reactance turns both L texts into C
    // texts, while the resistances stay the same.
    QTest::newRow("0 - 0.5j at 10 MHz") << 0.0f << -0.5f << 10e6f << '.'
                                        << QStringList{"10.000",       "0.000",        "-25.000",     "Cs 397.89 pF",
                                                       "Rs 30.00 Ohm", "Cp 254.65 pF", "Rp 83.33 Ohm"};
    QTest::newRow("0.2 + 0.3j at 1 MHz") << 0.2f << 0.3f << 1e6f << '.'
                                         << QStringList{"1.000",        "10.000",
                                                        "15.000",       "Ls  6.54 " + micro + "H",
                                                        "Rs 59.59 Ohm", "Lp 20.29 " + micro + "H",
                                                        "Rp 87.93 Ohm"};
    QTest::newRow("decimal comma") << 0.0f << 0.5f << 10e6f << ','
                                   << QStringList{"10,000",       "0,000",        "25,000",      "Ls 636,62 nH",
                                                  "Rs 30,00 Ohm", "Lp 994,72 nH", "Rp 83,33 Ohm"};
    // A reactance of zero is neither coil nor capacitor, so a text replaces the value, and the
    // parallel resistance equals the series one.
    QTest::newRow("matched: no reactance")
        << 0.0f << 0.0f << 1e6f << '.'
        << QStringList{"1.000", "0.000", "0.000", "no reactance", "Rs 50.00 Ohm", "no reactance", "Rp 50.00 Ohm"};
    // At s = -1 the impedance is zero, so |Z|^2 / R would be 0 / 0; the parallel resistance is
    // expected as 0.00, not as undefined.
    QTest::newRow("short: nothing at all")
        << -1.0f << 0.0f << 1e6f << '.'
        << QStringList{"1.000", "-50.000", "0.000", "no reactance", "Rs  0.00 Ohm", "no reactance", "Rp  0.00 Ohm"};
    // NaN in the real part spoils what is computed from it, but the imaginary text needs only im
    // and still reads 25.000.
    QTest::newRow("undefined sample") << std::numeric_limits<float>::quiet_NaN() << 0.5f << 1e6f << '.'
                                      << QStringList{"1.000",        "undefined", "25.000",      "undefined",
                                                     "Rs undefined", "undefined", "Rp undefined"};
}

void TestSmithView::cursorTexts()
{
    QFETCH(float, re);
    QFETCH(float, im);
    QFETCH(float, f);
    QFETCH(char, sep);
    QFETCH(QStringList, texts);
    const TSmithCursorTexts t = SmithCursorTexts(re, im, f, sep);
    // The extra parentheses keep the commas inside the braces from being taken as separators of
    // macro arguments.
    QCOMPARE((QStringList{t.frq, t.real, t.imag, t.xs, t.rs, t.xp, t.rp}), texts);
}

// At s = 1 the divisor 1 - s is zero, yet the texts must show huge finite numbers rather than
// "infinite".
void TestSmithView::hugeValuesOfAnOpen()
{
    const TSmithCursorTexts t = SmithCursorTexts(1.0f, 0.0f, 10e6f, '.');
    // Only the L, the written power of ten and the unit are checked, so the exact digits of these
    // inductances are left open.
    QVERIFY2(t.xs.startsWith("Ls ") && t.xs.contains("10^") && t.xs.endsWith('H'), qPrintable(t.xs));
    QVERIFY2(t.xp.startsWith("Lp ") && t.xp.contains("10^") && t.xp.endsWith('H'), qPrintable(t.xp));
    // 50 * 1e99 and its parallel twin about 1e101, written out in full.
    QVERIFY2(QRegularExpression("^Rs (49999999|50000000)\\d{93}\\.\\d\\d Ohm$").match(t.rs).hasMatch(),
             qPrintable(t.rs));
    // Two beginnings are accepted because rounding may land just below or on the round number. The
    // digit counts differ with them: 8 + 93 = 101 digits below 1e101, and 8 + 94 = 102 from there
    // on.
    QVERIFY2(QRegularExpression("^Rp (99999999\\d{93}|10000000\\d{94})\\.\\d\\d Ohm$").match(t.rp).hasMatch(),
             qPrintable(t.rp));
}

void TestSmithView::readoutFieldsFollowTheCursor()
{
    QLineEdit edFrq, edReal, edImag, edXs, edRs, edXp, edRp;
    TSmithReadout readout;
    readout.edFrq = &edFrq;
    readout.edReal = &edReal;
    readout.edImag = &edImag;
    readout.edXs = &edXs;
    readout.edRs = &edRs;
    readout.edXp = &edXp;
    readout.edRp = &edRp;
    readout.decimalSep = '.';

    TSmithChart chart(QSize(300, 500), 101);
    chart.SetData(TDataFld{{0.0f, 0.5f}, {0.0f, -0.5f}});   // (150, 195) and (150, 305)
    // Equal start and stop give both samples the same 10 MHz, so the expected texts match the
    // table rows whichever sample is hit.
    chart.SetStartFreq(10e6f);
    chart.SetStopFreq(10e6f);
    // The callback is a method paired with its object. The readout is declared before the chart
    // and therefore outlives it.
    chart.fOnCursorMove = {&TSmithReadout::ShowSmithCursor, &readout};
    // One pixel off the first sample in each direction, to show that the pointer need not hit it
    // exactly; the texts are still those of the sample itself.
    chart.MouseMove(Qt::NoButton, Qt::NoModifier, 151, 196);
    QCOMPARE(edFrq.text(), QString("10.000"));
    QCOMPARE(edReal.text(), QString("0.000"));
    QCOMPARE(edImag.text(), QString("25.000"));
    QCOMPARE(edXs.text(), QString("Ls 636.62 nH"));
    QCOMPARE(edRs.text(), QString("Rs 30.00 Ohm"));
    QCOMPARE(edXp.text(), QString("Lp 994.72 nH"));
    QCOMPARE(edRp.text(), QString("Rp 83.33 Ohm"));
    // Off the curve: the fields keep their values.
    chart.MouseMove(Qt::NoButton, Qt::NoModifier, 20, 20);
    QCOMPARE(edXs.text(), QString("Ls 636.62 nH"));

    readout.Clear();
    for (QLineEdit* e : {&edFrq, &edReal, &edImag, &edXs, &edRs, &edXp, &edRp})
        QVERIFY(e->text().isEmpty());

    // A readout with only some fields fills those.
    TSmithReadout partial;
    partial.edXs = &edXs;
    partial.decimalSep = '.';
    chart.fOnCursorMove = {&TSmithReadout::ShowSmithCursor, &partial};
    chart.MouseMove(Qt::NoButton, Qt::NoModifier, 150, 305);
    QCOMPARE(edXs.text(), QString("Cs 397.89 pF"));
    // Clear emptied this field above, so it would hold text again if the partial readout had
    // reached it or the former callback were still connected.
    QVERIFY(edFrq.text().isEmpty());
}

// The readout and the chart are built after the switch to German, because the separator and the
// label texts are checked without any further call that could refresh them.
void TestSmithView::localeSeparator()
{
    // A default-constructed QLocale is a copy of the current default, kept here to be restored at
    // the end.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    QCOMPARE(LocaleDecimalSeparator(), ',');
    TSmithReadout readout;
    QCOMPARE(readout.decimalSep, ',');
    TSmithChart chart(QSize(300, 500), 101);
    QCOMPARE(chart.Labels()[5].text, QString("1,00"));
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QCOMPARE(LocaleDecimalSeparator(), '.');
    QLocale::setDefault(saved);
}

void TestSmithView::setSmithData()
{
    TSmithChart chart(QSize(300, 500), 101);
    TDataFld SmithBuffer(101);
    const TVNADataFld sweep = Ring(101, 0.6f);
    SetSmithData(chart, SmithBuffer, sweep);
    QCOMPARE(SmithBuffer.size(), size_t(101));
    QCOMPARE(chart.Data().size(), size_t(101));
    for (size_t i = 0; i < sweep.size(); ++i) {
        QCOMPARE(SmithBuffer[i].re, sweep[i].re);
        QCOMPARE(SmithBuffer[i].im, sweep[i].im);
        QCOMPARE(chart.Data()[i].im, sweep[i].im);
    }
    TSmithChart direct(QSize(300, 500), 101);
    direct.SetData(sweep);
    // The way through the buffer must give the same picture as SetData called directly.
    QCOMPARE(chart.Image(), direct.Image());

    // A shorter sweep overwrites only its own samples; a longer one grows the buffer.
    SetSmithData(chart, SmithBuffer, Ring(50, 0.3f));
    QCOMPARE(SmithBuffer.size(), size_t(101));
    QCOMPARE(SmithBuffer[49].re, Ring(50, 0.3f)[49].re);
    // Index 50 is the first sample after the shorter sweep, so it still holds the value of the
    // 101-point sweep.
    QCOMPARE(SmithBuffer[50].re, sweep[50].re);
    SetSmithData(chart, SmithBuffer, Ring(150, 0.3f));
    QCOMPARE(SmithBuffer.size(), size_t(150));
    QCOMPARE(chart.Data().size(), size_t(150));
}

void TestSmithView::showSmithPanel()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // This must come before the first ShowSmithPanel, which writes the setting: the ini file is
    // expected beside the program path, here in the temporary directory.
    SetProgramPath((dir.path() + "/velquor.exe").toStdString());
    const QString ini = dir.path() + "/velquor.ini";
    // Opens the file anew at each call, so the checks see what has really been written to disk and
    // not a cached value.
    auto iniText = [&] {
        QFile f(ini);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    };

    // Inside a window of its own, as in the main window, so that the panel's
    // size limits never reach the top level.
    QWidget window;
    window.resize(1000, 400);
    auto* splitter = new QSplitter(Qt::Horizontal, &window);
    QSplitter& Splitter2 = *splitter;
    Splitter2.setHandleWidth(4);
    auto* paRight = new QWidget;
    auto* paSmith = new QWidget;
    paSmith->setMinimumWidth(300);
    Splitter2.addWidget(paRight);
    Splitter2.addWidget(paSmith);
    Splitter2.setGeometry(0, 0, 1000, 400);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    ShowSmithPanel(false, &Splitter2, paRight, paSmith);
    QVERIFY(!paSmith->isVisible());
    // Handle 1 is the one between the two widgets; handle 0 exists in every QSplitter but is
    // always hidden.
    QVERIFY(!Splitter2.handle(1)->isVisible());
    // The splitter may lay out its children later from the event loop, so the width is polled.
    QTRY_COMPARE(paRight->width(), 1000);
    // The default passed here is the opposite of the expected value, so a missing entry cannot
    // pass for a stored one.
    QCOMPARE(ReadIniBool("show", "smith", true), false);
    QVERIFY2(iniText().contains("[show]") && iniText().contains("smith=0"), qPrintable(iniText()));

    ShowSmithPanel(true, &Splitter2, paRight, paSmith);
    QVERIFY(paSmith->isVisible());
    QVERIFY(Splitter2.handle(1)->isVisible());
    QTRY_COMPARE(paSmith->width(), 300);
    QCOMPARE(paSmith->geometry().right(), 999);
    // The handle takes 4 pixels and the panel its minimum of 300, which leaves 696 for the plots.
    QCOMPARE(paRight->width(), 1000 - 4 - 300);
    QCOMPARE(ReadIniBool("show", "smith", false), true);
    QVERIFY2(iniText().contains("smith=1"), qPrintable(iniText()));

    // The plots take a change of the window's width; the chart keeps 300.
    Splitter2.resize(1200, 400);
    QTRY_COMPARE(paRight->width(), 1200 - 4 - 300);
    QCOMPARE(paSmith->width(), 300);
}

#include "test_smith_view.moc"

// Needs a QApplication to exist already, since the tests create widgets. The result is 0 only if
// nothing failed.
int RunSmithViewTests(int argc, char** argv)
{
    TestSmithView t;
    return QTest::qExec(&t, argc, argv);
}
