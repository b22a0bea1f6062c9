// velquor-cli capture: the analyser's screen in a PNG file, pixel for pixel,
// from the built-in analyser and from velquor-sim on a pseudo-terminal; the
// classic analyser told so; what the command line must hold.
#include "tests/cli/clirun.h"
#include "tests/simprocess.h"

#include "protocol/capture.h"
#include "sim/simscreen.h"

#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Whether the file holds the simulated screen of this size, every pixel.
QString differs(const QString& path, int width, int height)
{
    // QImage loads to a null image both when the file is missing and when it cannot be decoded, so
    // a capture that wrote nothing is reported here too.
    QImage image(path);
    if (image.isNull())
        return path + " is no picture";
    if (image.width() != width || image.height() != height)
        return QStringLiteral("%1x%2, not %3x%4").arg(image.width()).arg(image.height()).arg(width).arg(height);
    // The loop below reads three bytes a pixel in the order red, green, blue, whatever depth the
    // PNG was loaded at. Rows are fetched one by one with constScanLine because QImage may pad
    // each of them.
    image = image.convertToFormat(QImage::Format_RGB888);
    const std::vector<std::uint16_t> pixels = SimScreenPixels(width, height);
    for (int y = 0; y < height; ++y) {
        const uchar* row = image.constScanLine(y);
        for (int x = 0; x < width; ++x) {
            std::uint8_t rgb[3];
            // The expected pixels lie row after row in one vector: on a screen 320 wide, x 5 of y
            // 2 is entry 645. They are 16-bit values, widened here to the 8-bit channels the
            // picture holds.
            ExpandRGB565(pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)], rgb[0], rgb[1], rgb[2]);
            if (row[3 * x] != rgb[0] || row[3 * x + 1] != rgb[1] || row[3 * x + 2] != rgb[2])
                return QStringLiteral("pixel %1,%2 differs").arg(x).arg(y);
        }
    }
    // An empty string means equal, so callers compare with QString() and a failing test prints the
    // reason.
    return {};
}

}   // namespace

class TestCliCapture : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls the _data slot first and then runs the slot of the same name once for each
    // row.
    void builtIn_data();
    void builtIn();
    void overPseudoTerminal_data();
    void overPseudoTerminal();
    void classicToldSo();
    void usage_data();
    void usage();

private:
    // One folder serves all slots and rows, so each names its picture differently, such as
    // sim320.png and sim480.png.
    QTemporaryDir m_dir;
};

void TestCliCapture::builtIn_data()
{
    QTest::addColumn<QStringList>("model");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::newRow("default") << QStringList{} << 320 << 240;
    QTest::newRow("nanovna-d4") << QStringList{"--model", "nanovna-d4"} << 480 << 320;
}

void TestCliCapture::builtIn()
{
    QFETCH(QStringList, model);
    QFETCH(int, width);
    QFETCH(int, height);
    const QString out = m_dir.filePath(QStringLiteral("sim%1.png").arg(width));
    const CliRun r = cli(QStringList{"capture", "--sim"} + model + QStringList{out});
    QCOMPARE(r.status, 0);
    // The whole of standard output is compared, so one extra line or another spelling of the path
    // fails the row.
    QCOMPARE(QString::fromUtf8(r.out),
             QStringLiteral("%1: %2x%3 screen of simulated analyser\n").arg(out).arg(width).arg(height));
    QCOMPARE(differs(out, width, height), QString());
}

void TestCliCapture::overPseudoTerminal_data()
{
    QTest::addColumn<QString>("model");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::newRow("original") << "original" << 320 << 240;
    QTest::newRow("nanovna-h") << "nanovna-h" << 320 << 240;
    QTest::newRow("nanovna-h4") << "nanovna-h4" << 480 << 320;
}

void TestCliCapture::overPseudoTerminal()
{
    QFETCH(QString, model);
    QFETCH(int, width);
    QFETCH(int, height);
    SimServer sim;
    // sim.path is used only after start() has succeeded, since a failing QVERIFY leaves the
    // function.
    QVERIFY(sim.start({"--model", model}));
    const QString out = m_dir.filePath(model + ".png");
    const CliRun r = cli({"capture", "--device", sim.path, out});
    QCOMPARE(r.status, 0);
    QCOMPARE(differs(out, width, height), QString());
}

void TestCliCapture::classicToldSo()
{
    SimServer sim;
    // Started without --model, unlike the rows above; this simulated analyser does not offer the
    // capture command.
    QVERIFY(sim.start());
    const QString out = m_dir.filePath("classic.png");
    const CliRun r = cli({"capture", "--device", sim.path, out});
    // Status 1 tells a refusal by the analyser from the 2 of a bad command line, and no picture
    // may be left behind.
    QCOMPARE(r.status, 1);
    QVERIFY2(r.err.contains("lists no capture command"), r.err.constData());
    QVERIFY(!QFile::exists(out));
}

void TestCliCapture::usage_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("said");
    // Each row breaks one rule of the command line and names a part of the message that rule
    // gives.
    QTest::newRow("no file") << QStringList{"--sim"} << "capture needs the file to write";
    QTest::newRow("two files") << QStringList{"--sim", "a.png", "b.png"} << "capture writes one file";
    QTest::newRow("no analyser") << QStringList{"a.png"} << "exactly one of --port N, --device PATH or --sim";
    QTest::newRow("two analysers") << QStringList{"--sim", "--port", "1", "a.png"} << "exactly one of";
    QTest::newRow("model alone") << QStringList{"--port", "1", "--model", "original", "a.png"} << "it goes with --sim";
    QTest::newRow("bad model") << QStringList{"--sim", "--model", "tinysa", "a.png"} << "no such model: tinysa";
}

void TestCliCapture::usage()
{
    QFETCH(QStringList, args);
    QFETCH(QString, said);
    const CliRun r = cli(QStringList{"capture"} + args);
    QCOMPARE(r.status, 2);
    QVERIFY2(QString::fromUtf8(r.err).contains(said), r.err.constData());
    // The relative name is looked up in the test's working directory, which must hold no a.png of
    // its own beforehand.
    QVERIFY(!QFile::exists("a.png"));
    const CliRun help = cli({"capture", "--help"});
    QCOMPARE(help.status, 0);
    QVERIFY(help.out.startsWith("usage: velquor-cli capture"));
}

QTEST_GUILESS_MAIN(TestCliCapture)
#include "test_cli_capture.moc"
