// The analyser's screen: RGB565 and rle decoded bit for bit, the board's size,
// and the capture on the in-process simulated analyser of every model, with a
// reply cut short, none at all, a cancel and a firmware without capture.
#include "device/vnadevice.h"
#include "devicetesting.h"
#include "protocol/capture.h"
#include "sim/simscreen.h"

#include <QtTest>

Q_DECLARE_METATYPE(SimModel)

namespace {

// The image the screen's RGB565 pixels make, each channel widened on its own.
TScreenImage expected(const std::vector<std::uint16_t>& pixels, TScreenSize size)
{
    TScreenImage image{size, {}};
    for (const std::uint16_t p : pixels) {
        std::uint8_t rgb[3];
        ExpandRGB565(p, rgb[0], rgb[1], rgb[2]);
        image.rgb.insert(image.rgb.end(), rgb, rgb + 3);
    }
    return image;
}

std::string le16(unsigned v)
{
    return {char(v & 0xff), char(v >> 8)};
}

// A 4x2 rle screen of three colours: row 0 literal, row 1 one run.
std::string smallRle(const std::string& row0, const std::string& row1, unsigned width = 4)
{
    std::string b = "BM" + le16(width) + le16(2) + std::string{8, 1} + le16(6);
    b += std::string{char(0xf8), 0x00, 0x07, char(0xe0), 0x00, 0x1f};   // red, green, blue
    return b + le16(unsigned(row0.size())) + row0 + le16(unsigned(row1.size())) + row1;
}

}   // namespace

class TestCapture : public QObject {
    Q_OBJECT
private slots:
    void everyValueWidened();
    void plainDecodedBitForBit();
    void screenSize_data();
    void screenSize();
    void rleDecoded();
    void rleRefused_data();
    void rleRefused();
    void simRleMatchesItsScreen();
    void deadlineAtTheSerialSpeed();
    void capturedFromEachModel_data();
    void capturedFromEachModel();
    void classicToldSo();
    void shortOrMissingReply_data();
    void shortOrMissingReply();
    void cancelled();
};

void TestCapture::everyValueWidened()
{
    // each channel's own bits on top, its top bits repeated below: 0 stays 0, a full field becomes 255
    for (unsigned v = 0; v < 65536; ++v) {
        std::uint8_t r = 0, g = 0, b = 0;
        ExpandRGB565(std::uint16_t(v), r, g, b);
        const unsigned r5 = v >> 11, g6 = (v >> 5) & 63, b5 = v & 31;
        QVERIFY2(r >> 3 == r5 && (r & 7) == r5 >> 2, qPrintable(QString::number(v, 16)));
        QVERIFY2(g >> 2 == g6 && (g & 3) == g6 >> 4, qPrintable(QString::number(v, 16)));
        QVERIFY2(b >> 3 == b5 && (b & 7) == b5 >> 2, qPrintable(QString::number(v, 16)));
    }
    std::uint8_t r = 0, g = 0, b = 0;
    ExpandRGB565(0x8410, r, g, b);   // the firmware's grid grey, RGB565(128,128,128)
    QCOMPARE((QList<int>{r, g, b}), (QList<int>{132, 130, 132}));
}

void TestCapture::plainDecodedBitForBit()
{
    // a dump of every value once, high byte first, as the firmware sends it
    const TScreenSize size{256, 256};
    std::string dump;
    for (unsigned v = 0; v < 65536; ++v)
        dump += {char(v >> 8), char(v & 0xff)};
    TScreenImage image;
    QVERIFY(DecodeCapture(dump, size, image));
    QCOMPARE(image.rgb.size(), std::size_t(65536 * 3));
    // spot values by hand: red, green, blue at full scale, and the byte order
    const auto at = [&](unsigned v) {
        return QList<int>{image.rgb[3 * v], image.rgb[3 * v + 1], image.rgb[3 * v + 2]};
    };
    QCOMPARE(at(0xf800), (QList<int>{255, 0, 0}));
    QCOMPARE(at(0x07e0), (QList<int>{0, 255, 0}));
    QCOMPARE(at(0x001f), (QList<int>{0, 0, 255}));
    QCOMPARE(at(0x0020), (QList<int>{0, 4, 0}));   // the lowest bit of each channel
    QCOMPARE(at(0x0800), (QList<int>{8, 0, 0}));
    QCOMPARE(at(0x0001), (QList<int>{0, 0, 8}));
    std::vector<std::uint16_t> all(65536);
    for (unsigned v = 0; v < 65536; ++v)
        all[v] = std::uint16_t(v);
    QVERIFY(image.rgb == expected(all, size).rgb);
    // a byte short or over is no screen, and leaves the image as it was
    TScreenImage untouched;
    QVERIFY(!DecodeCapture(dump.substr(1), size, untouched));
    QVERIFY(!DecodeCapture(dump + "x", size, untouched));
    QVERIFY(untouched.rgb.empty());
}

// clang-format off
void TestCapture::screenSize_data()
{
    QTest::addColumn<QString>("model");
    QTest::addColumn<QString>("info");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::newRow("H4 says") << "NanoVNA-H 4" << "Version: 1.2.52 [p:401, IF:12k, ADC:384k, Lcd:480x320]" << 480 << 320;
    QTest::newRow("H says") << "NanoVNA-H" << "Version: 1.2.43 [p:101, IF:12k, ADC:192k, Lcd:320x240]" << 320 << 240;
    QTest::newRow("H4 silent") << "NanoVNA-H 4" << "Version: 1.0" << 480 << 320;
    QTest::newRow("original") << "NanoVNA" << "Version: 1.0.45" << 320 << 240;
    QTest::newRow("bad Lcd") << "NanoVNA-H" << "Lcd:0x320]" << 320 << 240;
}
// clang-format on

void TestCapture::screenSize()
{
    QFETCH(QString, model);
    QFETCH(QString, info);
    QFETCH(int, width);
    QFETCH(int, height);
    TFirmwareInfo f;
    f.model = model.toStdString();
    f.infoLines = {"Board: " + f.model, info.toStdString()};
    const TScreenSize size = ScreenSizeOf(f);
    QCOMPARE(size.width, width);
    QCOMPARE(size.height, height);
}

void TestCapture::rleDecoded()
{
    // row 0: a literal of four (header 3); row 1: blue four times (header -3)
    const std::string block = smallRle(std::string{3, 0, 1, 2, 0}, std::string{char(-3), 2});
    QCOMPARE(CaptureRleLength(block), block.size());
    QCOMPARE(CaptureRleLength(block.substr(0, block.size() - 1)), std::size_t(0));
    TScreenImage image;
    QCOMPARE(DecodeCaptureRle(block, image), std::string());
    QCOMPARE(image.size.width, 4);
    QCOMPARE(image.size.height, 2);
    const std::vector<std::uint8_t> want{255, 0, 0,   0, 255, 0,   0, 0, 255, 255, 0, 0,
                                         0,   0, 255, 0, 0,   255, 0, 0, 255, 0,   0, 255};
    QVERIFY(image.rgb == want);
    // a no-op header (-128) between blocks is skipped
    QCOMPARE(DecodeCaptureRle(smallRle(std::string{char(-128), 3, 0, 1, 2, 0}, std::string{char(-3), 2}), image),
             std::string());
}

void TestCapture::rleRefused_data()
{
    QTest::addColumn<QByteArray>("block");
    QTest::addColumn<QString>("why");
    const auto row1 = std::string{char(-3), 2};
    const auto raw = [](const std::string& s) { return QByteArray(s.data(), qsizetype(s.size())); };
    QTest::newRow("not rle") << raw("\x12\x34" + std::string(20, '\0')) << "not a capture rle header";
    QTest::newRow("cut") << raw(smallRle(std::string{3, 0, 1, 2, 0}, row1).substr(0, 26)) << "the capture ends early";
    QTest::newRow("trailing") << raw(smallRle(std::string{3, 0, 1, 2, 0}, row1) + "ch> ")
                              << "bytes follow the capture's last row";
    QTest::newRow("index") << raw(smallRle(std::string{3, 0, 1, 5, 0}, row1))
                           << "row 0 has a colour outside its palette or too many pixels";
    QTest::newRow("wide") << raw(smallRle(std::string{4, 0, 1, 2, 0, 0}, row1))
                          << "row 0 has a colour outside its palette or too many pixels";
    QTest::newRow("narrow") << raw(smallRle(std::string{2, 0, 1, 2}, row1)) << "row 0 has 3 pixels, not 4";
    QTest::newRow("literal cut") << raw(smallRle(std::string{5, 0, 1, 2, 0}, row1)) << "row 0 is cut short";
}

void TestCapture::rleRefused()
{
    QFETCH(QByteArray, block);
    QFETCH(QString, why);
    TScreenImage image;
    QCOMPARE(QString::fromStdString(DecodeCaptureRle(block.toStdString(), image)), why);
    QVERIFY(image.rgb.empty());
}

void TestCapture::simRleMatchesItsScreen()
{
    // the palette's colours where the screen has them, index 0 elsewhere (capture_rle8's lookup)
    const auto& palette = SimScreenPalette();
    QCOMPARE(std::set<std::uint16_t>(palette.begin(), palette.end()).size(), palette.size());
    for (const TScreenSize size : {TScreenSize{320, 240}, TScreenSize{480, 320}}) {
        std::vector<std::uint16_t> pixels = SimScreenPixels(size.width, size.height);
        QCOMPARE(std::set<std::uint16_t>(pixels.begin(), pixels.end()).size(), std::size_t(65536));
        for (std::uint16_t& p : pixels)
            if (std::find(palette.begin(), palette.end(), p) == palette.end())
                p = palette[0];
        const std::string block = SimCaptureBlock(size.width, size.height, true);
        TScreenImage image;
        QCOMPARE(DecodeCaptureRle(block, image), std::string());
        QVERIFY(image.rgb == expected(pixels, size).rgb);
        // packed: far smaller than the plain block
        QVERIFY(block.size() < CaptureBytes(size) / 4);
    }
}

void TestCapture::deadlineAtTheSerialSpeed()
{
    // 153600 bytes of 10 bits at 115200 baud: 13.33 s, and a second to spare
    QCOMPARE(CaptureDeadlineMs(153600), 14333);
    QCOMPARE(CaptureDeadlineMs(307200), 27666);
    QCOMPARE(CaptureDeadlineMs(307200, 921600), 4333);
}

void TestCapture::capturedFromEachModel_data()
{
    QTest::addColumn<SimModel>("model");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::newRow("original") << SimModel::Original << 320 << 240;
    QTest::newRow("nanovna-d") << SimModel::NanoVNAD << 320 << 240;
    QTest::newRow("nanovna-d4") << SimModel::NanoVNAD4 << 480 << 320;
    QTest::newRow("nanovna-h") << SimModel::NanoVNAH << 320 << 240;
    QTest::newRow("nanovna-h4") << SimModel::NanoVNAH4 << 480 << 320;
}

void TestCapture::capturedFromEachModel()
{
    QFETCH(SimModel, model);
    QFETCH(int, width);
    QFETCH(int, height);
    SimRig rig;
    rig.DetectAs(model);
    QCOMPARE(rig.device.CaptureRefusal(), QString());
    TScreenImage image;
    QVERIFY(rig.device.CaptureScreen(image));
    QCOMPARE(rig.device.CycleMessage(), QString());
    QCOMPARE(rig.sim->received(), std::string("capture\r"));
    const TScreenSize size{width, height};
    QCOMPARE(image.size.width, width);
    QCOMPARE(image.size.height, height);
    QVERIFY(image.rgb == expected(SimScreenPixels(width, height), size).rgb);
    // the prompt after the block is no part of the next reply
    QVERIFY(rig.device.ReadSweep());
}

void TestCapture::classicToldSo()
{
    SimRig rig;
    rig.DetectAs(SimModel::Classic);
    TScreenImage image;
    QVERIFY(!rig.device.CaptureScreen(image));
    QCOMPARE(rig.device.CycleMessage(),
             QString("this analyser's firmware lists no capture command: it cannot send its screen"));
    QCOMPARE(rig.sim->received(), std::string());
    QVERIFY(image.rgb.empty());
}

void TestCapture::shortOrMissingReply_data()
{
    QTest::addColumn<bool>("silent");
    QTest::addColumn<QString>("message");
    // cut short, the prompt is taken for the block's first bytes, and the rest never comes
    QTest::newRow("short") << false << "no whole screen from capture: 4 of 153600 bytes came in time";
    QTest::newRow("none") << true << "no whole screen from capture: 0 of 153600 bytes came in time";
}

void TestCapture::shortOrMissingReply()
{
    QFETCH(bool, silent);
    QFETCH(QString, message);
    SimRig rig;
    rig.DetectAs(SimModel::NanoVNAD);
    rig.sim->faults().target = "capture";
    rig.sim->faults().shortByOne = !silent;
    rig.sim->faults().noReply = silent;
    const std::int64_t start = rig.clock->NowMs();
    TScreenImage image;
    QVERIFY(!rig.device.CaptureScreen(image));
    QCOMPARE(rig.device.CycleMessage(), message);
    // it waited the block's time at 115200 baud and a sweep, not less
    QVERIFY(rig.clock->NowMs() - start >= CaptureDeadlineMs(153600));
    QVERIFY(image.rgb.empty());
    rig.sim->faults() = {};
    QVERIFY(rig.device.CaptureScreen(image));
}

void TestCapture::cancelled()
{
    SimRig rig;
    rig.DetectAs(SimModel::NanoVNAH4);
    rig.sim->faults().target = "capture";
    rig.sim->faults().delayMs = 5000;
    rig.clock->Scheduler()(200, [&rig] { rig.device.CancelSweep(); });
    const std::int64_t start = rig.clock->NowMs();
    TScreenImage image;
    QVERIFY(!rig.device.CaptureScreen(image));
    QCOMPARE(rig.device.CycleMessage(), QString("cancelled"));
    QVERIFY(rig.clock->NowMs() - start < 1000);
}

QTEST_GUILESS_MAIN(TestCapture)
#include "test_capture.moc"
