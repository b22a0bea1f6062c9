// Cables for the simulated analyser: what a CABLE text reads as and why one
// is refused, S11 and S21 against the lines' closed forms, and the cable on
// the analyser's ports behind its errors and its calibration.
#include "sim/simcable.h"
#include "simtesting.h"

#include <QtTest>

#include <cmath>
#include <numbers>

using namespace simtest;

namespace {

using Complex = std::complex<double>;
// The speed of light in metres per second. Times a line's velocity factor it gives the wave's
// speed on that line.
constexpr double kC = 299792458.0;

// "LEN/VF/Z0/LOSS ..., END" for comparing a cable read with what was meant.
QString described(const SimCable& c)
{
    // Numbers are printed with up to six significant digits, so 10.0 reads as "10" and the
    // expected texts must be written that way.
    QStringList parts;
    for (const SimCableLine& l : c.lines)
        parts << QStringLiteral("%1/%2/%3/%4").arg(l.metres).arg(l.vf).arg(l.z0).arg(l.lossDb);
    // Indexed by the value of SimCable::End, so the order here must match that enum.
    static const char* const kEnds[] = {"open", "short", "port 2", "r="};
    QString end = QString::fromLatin1(kEnds[int(c.end)]);
    if (c.end == SimCable::End::Resistor)
        end += QString::number(c.endOhms);
    return parts.join(' ') + ", " + end;
}

// For texts that must be valid: a refused one ends the whole test program with the reason, so no
// test goes on with a default cable. Tests of refusals call ParseSimCable themselves.
SimCable cable(const char* spec)
{
    SimCable c;
    const std::string why = ParseSimCable(spec, c);
    if (!why.empty())
        qFatal("%s: %s", spec, why.c_str());
    return c;
}

// A line's input impedance in closed form: Z0 (ZL + j Z0 tan bl) / (Z0 + j ZL tan bl);
// an open end (ZL infinite) gives -j Z0 cot bl.
Complex inputImpedance(double z0, double zl, bool open, double metres, double vf, double hz)
{
    // The argument is the electrical length bl in radians: 2 pi times the number of wavelengths on
    // the line.
    const double t = std::tan(2.0 * std::numbers::pi * hz * metres / (kC * vf));
    const Complex j(0.0, 1.0);
    // Returns before zl is used, so callers may pass any value for an open end. A tangent of 0
    // would divide by zero here, so this form does not serve at DC.
    if (open)
        return z0 / (j * t);
    return z0 * (zl + j * z0 * t) / (z0 + j * zl * t);
}

// Against the 50 ohms of the port: 100 ohms gives 1/3, 50 gives 0 and 0 gives -1. An infinite
// impedance would come out as NaN, so callers treat an open as 1 themselves.
Complex reflection(Complex z)
{
    return (z - 50.0) / (z + 50.0);
}

}   // namespace

class TestSimCable : public QObject {
    Q_OBJECT
private slots:
    // Runs before each test function and each data row, so a Qt warning fails the row that caused
    // it.
    void init() { QTest::failOnWarning(QRegularExpression(".*")); }
    void read_data();
    void read();
    void refused_data();
    void refused();
    void reflectionOfOneLine_data();
    void reflectionOfOneLine();
    void quarterWaveChains_data();
    void quarterWaveChains();
    void throughToPort2_data();
    void throughToPort2();
    void extremesStayFinite();
    void shellCommand();
    void measuredThroughTheErrors();
};

// clang-format off
void TestSimCable::read_data()
{
    QTest::addColumn<QString>("spec");
    QTest::addColumn<QString>("meant");
    // Only the length is required. The velocity factor, impedance and loss default to 0.66, 50 and
    // 0.
    QTest::newRow("defaults") << "line:10+open" << "10/0.66/50/0, open";
    QTest::newRow("three sections") << "line:5:z0=50+line:2:z0=75+line:3+open"
                                    << "5/0.66/50/0 2/0.66/75/0 3/0.66/50/0, open";
    // The expected text has the fixed order of described(), whatever the order in the spec.
    QTest::newRow("settings in any order") << "line:1.5:loss=0.3:z0=75:vf=0.82+short" << "1.5/0.82/75/0.3, short";
    // "load" connects the cable to port 2, which makes S21 more than zero. It is not the same as
    // "r=50".
    QTest::newRow("load is port 2") << "line:2+load" << "2/0.66/50/0, port 2";
    QTest::newRow("resistor") << "line:0.25+r=100" << "0.25/0.66/50/0, r=100";
    QTest::newRow("resistor 0, exponent") << "line:1e1:vf=1+r=0" << "10/1/50/0, r=0";
}
// clang-format on

void TestSimCable::read()
{
    QFETCH(QString, spec);
    QFETCH(QString, meant);
    SimCable c;
    // An empty string means the cable was taken. Otherwise the result is the reason for refusing
    // it.
    QCOMPARE(ParseSimCable(spec.toStdString(), c), std::string());
    QCOMPARE(described(c), meant);
    // The text is kept as typed, since the shell's "simdut" query gives it back.
    QCOMPARE(QString::fromStdString(c.spec), spec);
}

// clang-format off
void TestSimCable::refused_data()
{
    QTest::addColumn<QString>("spec");
    // A part of the message is enough, as the test looks for it with contains().
    QTest::addColumn<QString>("message");
    // Sections are counted from 1 in the messages, and the end counts as a section too.
    QTest::newRow("empty") << "" << "an empty cable: give line:LEN_M";
    QTest::newRow("no end") << "line:5+line:2"
                            << "the cable has no end after section 2 \"line:2\": finish it with +open";
    QTest::newRow("an end alone") << "load" << "\"load\" is an end without a cable";
    QTest::newRow("after the end") << "line:5+open+line:3"
                                   << "section 2 \"open\" ends the cable, yet \"line:3\" follows it";
    QTest::newRow("two pluses") << "line:5++open" << "section 2 is empty";
    QTest::newRow("plus at the end") << "line:5+open+" << "section 3 is empty";
    QTest::newRow("unknown section") << "line:5+wire:3+open"
                                     << "section 2 \"wire:3\": neither line:LEN_M[...] nor an end";
    QTest::newRow("capital end") << "line:5+Open" << "section 2 \"Open\": neither";
    QTest::newRow("no length") << "line+open" << "section 1 \"line\": the length in metres comes first";
    QTest::newRow("setting first") << "line:vf=0.7+open" << "section 1 \"line:vf=0.7\": the length in metres";
    QTest::newRow("length text") << "line:5+line:x+open" << "section 2 \"line:x\": the length \"x\" is not metres";
    QTest::newRow("length 0") << "line:0+open" << "the length \"0\" is not metres above 0";
    QTest::newRow("length negative") << "line:-2+open" << "the length \"-2\" is not metres above 0";
    QTest::newRow("vf above 1") << "line:5:vf=1.2+open" << "vf takes a velocity factor from 0.01 to 1, not \"1.2\"";
    // The decimal sign is a point whatever the locale of the user.
    QTest::newRow("vf comma") << "line:5:vf=0,7+open" << "vf takes a velocity factor from 0.01 to 1, not \"0,7\"";
    QTest::newRow("vf without value") << "line:5:vf+open" << "vf takes a velocity factor from 0.01 to 1, not \"\"";
    QTest::newRow("z0 zero") << "line:5:z0=0+open" << "section 1 \"line:5:z0=0\": z0 takes ohms above 0";
    QTest::newRow("loss negative") << "line:5:loss=-1+open" << "loss takes dB per metre at 1 GHz, from 0 to 1000";
    QTest::newRow("unknown setting") << "line:5:zz=3+open"
                                     << "no setting \"zz=3\": a line takes vf=F, z0=OHM and loss=DB_PER_M_AT_1GHZ";
    QTest::newRow("twice") << "line:5:vf=0.7:vf=0.8+open" << "section 1 \"line:5:vf=0.7:vf=0.8\": vf is given twice";
    QTest::newRow("resistor text") << "line:5+r=abc" << "section 2 \"r=abc\": r takes ohms from 0 to 1e9, not \"abc\"";
    QTest::newRow("resistor negative") << "line:5+r=-50" << "r takes ohms from 0 to 1e9, not \"-50\"";
}
// clang-format on

void TestSimCable::refused()
{
    QFETCH(QString, spec);
    QFETCH(QString, message);
    // Starts from a cable that differs from the defaults, so a parser that clears or half fills
    // its target before refusing is caught.
    SimCable c = cable("line:7:z0=60+short");
    const QString before = described(c);
    const std::string why = ParseSimCable(spec.toStdString(), c);
    QVERIFY2(QString::fromStdString(why).contains(message), why.c_str());
    // A refusal must leave both the parsed lines and the text alone, or a mistyped command would
    // lose the cable in use.
    QCOMPARE(described(c), before);
    QCOMPARE(c.spec, std::string("line:7:z0=60+short"));
}

void TestSimCable::reflectionOfOneLine_data()
{
    QTest::addColumn<QString>("end");
    QTest::addColumn<double>("z0");
    QTest::addColumn<double>("vf");
    QTest::addColumn<double>("hz");
    for (const char* end : {"r=100", "r=12.5", "r=0", "open"})
        for (const double hz : {1.0e6, 123.456e6, 2.7e9}) {
            const QString name = QStringLiteral("%1 at %2 Hz").arg(QLatin1String(end)).arg(hz);
            // With z0 equal to the port's 50 ohms the line only turns the phase of the end's
            // reflection. The 75 ohm rows add a mismatch at the port.
            QTest::newRow(qPrintable(name + ", 50 ohm")) << QString::fromLatin1(end) << 50.0 << 0.66 << hz;
            QTest::newRow(qPrintable(name + ", 75 ohm PTFE")) << QString::fromLatin1(end) << 75.0 << 0.7 << hz;
        }
}

void TestSimCable::reflectionOfOneLine()
{
    QFETCH(QString, end);
    QFETCH(double, z0);
    QFETCH(double, vf);
    QFETCH(double, hz);
    const double metres = 3.7;
    const SimCable c = cable(qPrintable(QStringLiteral("line:%1:vf=%2:z0=%3+%4").arg(metres).arg(vf).arg(z0).arg(end)));
    // s21 starts at 1, so the final check fails if Response leaves it unwritten.
    Complex s11, s21 = 1.0;
    c.Response(hz, s11, s21);
    const bool open = end == "open";
    // Cuts off the "r=" to get the ohms. For an open end the value is not used.
    const double zl = open ? 0.0 : end.mid(2).toDouble();
    const Complex want = reflection(inputImpedance(z0, zl, open, metres, vf, hz));
    QVERIFY2(
        std::abs(s11 - want) < 1e-12,
        qPrintable(
            QStringLiteral("%1 %2, want %3 %4").arg(s11.real()).arg(s11.imag()).arg(want.real()).arg(want.imag())));
    // only a chain ending on port 2 reaches it
    QCOMPARE(s21, Complex(0.0));
}

void TestSimCable::quarterWaveChains_data()
{
    // Q is a quarter wave at 100 MHz: each turns the impedance behind it into Z0^2 / Z,
    // so the order of the sections tells in the answer
    QTest::addColumn<QString>("chain");
    QTest::addColumn<double>("ohms");
    // Work from the end towards the port: 50^2 / 25 is 100, then 100^2 / 100 is 100.
    QTest::newRow("100 then 50 on 25") << "Q:z0=100+Q:z0=50+r=25" << 100.0;
    // The same sections swapped: 100^2 / 25 is 400, then 50^2 / 400 is 6.25. A chain worked in the
    // wrong order would swap these two answers.
    QTest::newRow("50 then 100 on 25") << "Q:z0=50+Q:z0=100+r=25" << 6.25;
    // The matching impedance is the root of 50 times 25, so 1250 / 25 gives 50.
    QTest::newRow("matching 25 ohms") << "Q:z0=35.35533905932738+r=25" << 50.0;
    // The 100 ohm section turns 200 into 50, and the two 75 ohm quarters together are a half wave,
    // which leaves it at 50.
    QTest::newRow("half wave, then a match") << "Q:z0=75+Q:z0=75+Q:z0=100+r=200" << 50.0;
    // short, open, short, open
    QTest::newRow("three quarters on a short") << "Q:z0=75+Q:z0=20+Q:z0=75+short" << double(INFINITY);
}

void TestSimCable::quarterWaveChains()
{
    QFETCH(QString, chain);
    QFETCH(double, ohms);
    const double hz = 100e6;
    // About 0.4947 m with the default velocity factor of 0.66, since the chains set none. All 17
    // digits are needed: rounded to six, the length would be off by about one part in a million,
    // too much for the 1e-9 tolerance.
    const QString quarter = QStringLiteral("line:") + QString::number(kC * 0.66 / hz / 4.0, 'g', 17) + ':';
    // The colon is part of the replaced text, so the settings that follow Q attach to the length.
    const SimCable c = cable(qPrintable(QString(chain).replace(QStringLiteral("Q:"), quarter)));
    Complex s11, s21;
    c.Response(hz, s11, s21);
    // An infinite impedance reflects everything in phase, so 1 is put in directly instead of
    // dividing infinity by infinity.
    const Complex want = std::isinf(ohms) ? Complex(1.0) : reflection(ohms);
    QVERIFY2(std::abs(s11 - want) < 1e-9, qPrintable(QStringLiteral("%1 %2").arg(s11.real()).arg(s11.imag())));
}

void TestSimCable::throughToPort2_data()
{
    QTest::addColumn<double>("z0");
    QTest::addColumn<double>("lossDb");
    QTest::addColumn<double>("hz");
    QTest::addColumn<double>("s21Db");   // NaN: lossless, from the closed form
    // 10 m losing 0.2 dB/m at 1 GHz: 2 dB there, half at a quarter, twice at four times
    QTest::newRow("matched, 1 GHz") << 50.0 << 0.2 << 1.0e9 << -2.0;
    QTest::newRow("matched, 250 MHz") << 50.0 << 0.2 << 250.0e6 << -1.0;
    QTest::newRow("matched, 4 GHz") << 50.0 << 0.2 << 4.0e9 << -4.0;
    // NaN picks the branch that compares with the closed form, as the ripple of a mismatched line
    // has no single dB figure to list.
    QTest::newRow("75 ohm, lossless") << 75.0 << 0.0 << 321.0e6 << std::nan("");
    QTest::newRow("25 ohm, lossless") << 25.0 << 0.0 << 1.5e9 << std::nan("");
}

void TestSimCable::throughToPort2()
{
    QFETCH(double, z0);
    QFETCH(double, lossDb);
    QFETCH(double, hz);
    QFETCH(double, s21Db);
    const double metres = 10.0;
    const SimCable c = cable(qPrintable(QStringLiteral("line:%1:z0=%2:loss=%3+load").arg(metres).arg(z0).arg(lossDb)));
    Complex s11, s21;
    c.Response(hz, s11, s21);
    const double bl = 2.0 * std::numbers::pi * hz * metres / (kC * 0.66);
    const Complex j(0.0, 1.0);
    // Needs isnan, because NaN is not equal even to itself.
    if (std::isnan(s21Db)) {
        // a line between two 50 ohm ports
        const double k = z0 / 50.0 + 50.0 / z0;
        const Complex den = 2.0 * std::cos(bl) + j * k * std::sin(bl);
        QVERIFY(std::abs(s21 - 2.0 / den) < 1e-12);
        QVERIFY(std::abs(s11 - j * (z0 / 50.0 - 50.0 / z0) * std::sin(bl) / den) < 1e-12);
        // Without loss, the reflected and transmitted power add up to all that went in.
        QVERIFY(std::abs(std::norm(s11) + std::norm(s21) - 1.0) < 1e-12);
    } else {
        QVERIFY(std::abs(s11) < 1e-15);
        QVERIFY2(std::abs(20.0 * std::log10(std::abs(s21)) - s21Db) < 1e-9, qPrintable(QString::number(std::abs(s21))));
        // The wave arrives late by bl, so its phase is -bl, known only up to whole turns. The 10 m
        // line is about 50.5 wavelengths at 1 GHz, and remainder() takes the whole turns out.
        QVERIFY(std::abs(std::remainder(std::arg(s21) + bl, 2.0 * std::numbers::pi)) < 1e-9);
    }
}

void TestSimCable::extremesStayFinite()
{
    Complex s11, s21;
    // far more loss than a double holds, past a mismatch: port 2 sees nothing, port 1 the first junction
    cable("line:100000:loss=1000+line:5:z0=75+load").Response(2.7e9, s11, s21);
    // The first line loses 1e8 dB at 1 GHz and more at 2.7 GHz, so the wave underflows and the
    // result must be exactly 0, not NaN.
    QCOMPARE(s21, Complex(0.0));
    // The first line matches the port, and the echo from the 75 ohm junction dies on the way back.
    QVERIFY(std::abs(s11) < 1e-12);
    // The lowest velocity factor and the largest resistor that are accepted, with nearly 1e8
    // wavelengths on the line. Only finiteness is asked for, since the phase has few good digits
    // left.
    cable("line:100000:vf=0.01:z0=1e6+line:1:z0=1e6+r=1e9").Response(2.7e9, s11, s21);
    QVERIFY(std::isfinite(s11.real()) && std::isfinite(s11.imag()));
    // DC: every line is a piece of wire
    for (const auto& [spec, want] :
         {std::pair{"line:3:z0=75+open", 1.0}, {"line:3:z0=75+short", -1.0}, {"line:3:z0=75+r=150", 0.5}}) {
        // The 75 ohms must not show at 0 Hz: 150 ohms at the end gives (150 - 50) / (150 + 50),
        // which is 0.5.
        cable(spec).Response(0.0, s11, s21);
        QVERIFY2(std::abs(s11 - want) < 1e-15, spec);
    }
}

void TestSimCable::shellCommand()
{
    SimAnalyser sim;
    // A setting that is taken prints nothing, so an empty answer is the sign of success.
    QCOMPARE(ask(sim, "simdut line:10+open"), std::string());
    QCOMPARE(sim.standard(), SimStandard::Cable);
    QCOMPARE(askLines(sim, "simdut"), std::vector<std::string>{"line:10+open"});
    // what the analyser returns is the cable itself (the factory calibration is exact)
    const std::vector<Complex> s11 = samples(sim, "data 0");
    QCOMPARE(int(s11.size()), SimAnalyser::kPoints);
    const SimCable want = cable("line:10+open");
    for (int i = 0; i < SimAnalyser::kPoints; ++i) {
        Complex e11, e21;
        // The frequency comes from the analyser's own grid, so both sides are worked out at the
        // same points.
        want.Response(double(sim.pointHz(i)), e11, e21);
        QVERIFY(std::abs(s11[size_t(i)] - e11) < 1e-9);
    }

    // refused: the reason and the usage, and nothing changes
    const std::vector<std::string> refused = askLines(sim, "simdut line:10:vf=2+short");
    QCOMPARE(int(refused.size()), 2);
    QCOMPARE(refused[0],
             std::string("section 1 \"line:10:vf=2\": vf takes a velocity factor from 0.01 to 1, not \"2\""));
    QVERIFY(refused[1].starts_with("usage: simdut open|short|load|thru|dut|CABLE"));
    // A word that is no known name is read as a cable, so the refusal speaks of sections.
    QCOMPARE(askLines(sim, "simdut match")[0], std::string("section 1 \"match\": neither line:LEN_M[...] nor an end "
                                                           "(open, short, load, r=OHM)"));
    QCOMPARE(askLines(sim, "simdut line:1+open short")[0], std::string("simdut takes one word: a name or a cable"));
    QCOMPARE(askLines(sim, "simdut"), std::vector<std::string>{"line:10+open"});

    // a standard in its place keeps the cable for later, as the calibration wizard needs
    QCOMPARE(ask(sim, "simdut load"), std::string());
    QCOMPARE(askLines(sim, "simdut"), std::vector<std::string>{"load"});
    // Brings back the cable given earlier without its text being sent again.
    sim.setStandard(SimStandard::Cable);
    QCOMPARE(askLines(sim, "simdut"), std::vector<std::string>{"line:10+open"});
    // the built-in device under test is still there
    QCOMPARE(ask(sim, "simdut dut"), std::string());
    QCOMPARE(sim.standard(), SimStandard::Dut);
    // no cable given: asking for one changes nothing
    SimAnalyser fresh;
    fresh.setStandard(SimStandard::Cable);
    QCOMPARE(fresh.standard(), SimStandard::Dut);
    // The request above must not leave an empty cable behind either.
    QVERIFY(!fresh.cable());
}

void TestSimCable::measuredThroughTheErrors()
{
    // a mismatched cable through to port 2, so both S11 and S21 have something to show
    const char* spec = "line:1.5+line:0.7:z0=75:loss=0.4+line:0.4:z0=35+load";
    const SimCable want = cable(spec);
    SimAnalyser sim;
    ask(sim, "sweep 1000000 900000000");
    // The worst difference between the samples and the cable alone, over S11 and S21 at each
    // point. It puts the cable on the ports itself, because the calibration steps leave a standard
    // there. A refused cable gives INFINITY, which cannot pass the last check.
    const auto distance = [&]() -> double {
        if (!ask(sim, std::string("simdut ") + spec).empty())
            return INFINITY;
        const std::vector<Complex> s11 = samples(sim, "data 0"), s21 = samples(sim, "data 1");
        double worst = 0.0;
        for (int i = 0; i < SimAnalyser::kPoints; ++i) {
            Complex e11, e21;
            want.Response(double(sim.pointHz(i)), e11, e21);
            worst = std::max({worst, std::abs(s11[size_t(i)] - e11), std::abs(s21[size_t(i)] - e21)});
        }
        return worst;
    };
    // raw: the analyser's own errors show
    QCOMPARE(ask(sim, "cal off"), std::string());
    // Shows that there are errors to remove. If the raw samples already fitted, the calibrated
    // check below would prove nothing.
    QVERIFY(distance() > 0.05);
    // calibrated at this range: the cable itself, to the printed digits
    QCOMPARE(ask(sim, "cal reset"), std::string());
    // Each standard has to be on the ports before the step that measures it. There is no standard
    // called "isoln", so that step is measured with the load in place.
    for (const char* step : {"open", "short", "load", "isoln", "thru"}) {
        ask(sim, std::string("simdut ") + (std::string(step) == "isoln" ? "load" : step));
        QCOMPARE(ask(sim, std::string("cal ") + step), std::string());
    }
    QCOMPARE(ask(sim, "cal done"), std::string());
    // The correction must be switched on and be the one just measured, not the ideal one.
    QVERIFY(sim.correctionOn() && !sim.correction().ideal);
    const double corrected = distance();
    QVERIFY2(corrected < 1e-8, qPrintable(QString::number(corrected)));
}

QTEST_GUILESS_MAIN(TestSimCable)
#include "test_simcable.moc"
