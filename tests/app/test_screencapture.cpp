// "capture analyser screen" in the COM port menu: there for the firmwares whose
// help lists capture, absent for the classic analyser; the screen shown pixel for
// pixel, saved as PNG and copied. The whole program offscreen on the in-process
// simulated analyser.
#include "app/mainwindow.h"
#include "app/screencapture.h"
#include "app/velquorapp.h"
#include "data/settings.h"
#include "device/simulatedlink.h"
#include "device/vnadevice.h"
#include "protocol/capture.h"
#include "sim/simscreen.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// Connects simulated analysers to the main window and compares the screen image that arrives with
// one built from the simulator's own pixels. Firmware identification comes some time after the
// link opens, so the tests wait for it before they refresh the menu by emitting its aboutToShow
// signal. The captured image is then followed through the window, a PNG file and the clipboard.
// This declaration lets SimModel serve as a column type in the test data.
Q_DECLARE_METATYPE(SimModel)

namespace {

// Pixels lie row by row, so with a width of 480 the pixel at x 2, y 1 has index 482. Each 16-bit
// value is expanded to three 8-bit channels.
QImage expectedScreen(int width, int height)
{
    const std::vector<std::uint16_t> pixels = SimScreenPixels(width, height);
    QImage image(width, height, QImage::Format_RGB888);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t r = 0, g = 0, b = 0;
            ExpandRGB565(pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)], r, g, b);
            image.setPixel(x, y, qRgb(r, g, b));
        }
    return image;
}

}   // namespace

class TestScreenCapture : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void entryWhereTheFirmwareHasCapture_data();
    void entryWhereTheFirmwareHasCapture();
    void shownSavedAndCopied();

private:
    void start();
    void connectModel(SimModel model);
    // Looks the action up by object name and gives null when there is none, so a test can tell a
    // hidden entry from one that does not exist.
    QAction* entry() const { return m_app->frmMain->findChild<QAction*>(QStringLiteral("captureScreen1")); }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TVelquorApp> m_app;
    QStringList m_messages;
};

void TestScreenCapture::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    SetProgramPath(m_dir->filePath(QStringLiteral("velquor")).toStdString());
    m_messages.clear();
}

void TestScreenCapture::cleanup()
{
    // The application goes before the directory it was using.
    m_app.reset();
    m_dir.reset();
}

void TestScreenCapture::start()
{
    m_app = std::make_unique<TVelquorApp>();
    TfrmMain* w = m_app->frmMain;
    // Keeps message boxes from blocking the run; the texts are counted or compared later.
    w->ExecuteMessage = [this](const QString& text, DlgKind, std::uint32_t) {
        m_messages << text;
        return DlgResult::Cancel;
    };
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
}

// Goes past the menu and hands the device a link directly, which allows models to be chosen
// freely. A failed check here leaves this function only, not the calling test.
void TestScreenCapture::connectModel(SimModel model)
{
    TfrmMain* w = m_app->frmMain;
    auto engine = std::make_shared<SimAnalyser>();
    // Set before the link is opened, so that the identification already sees the chosen model.
    engine->setModel(model);
    QVERIFY(w->Device->ConnectLink(std::make_unique<SimulatedLink>(engine), QStringLiteral("simulated analyser")));
    QTRY_VERIFY(w->Device->Firmware().known);
}

void TestScreenCapture::entryWhereTheFirmwareHasCapture_data()
{
    QTest::addColumn<SimModel>("model");
    QTest::addColumn<bool>("shown");
    QTest::newRow("classic") << SimModel::Classic << false;
    QTest::newRow("original") << SimModel::Original << true;
    QTest::newRow("nanovna-d") << SimModel::NanoVNAD << true;
    QTest::newRow("nanovna-d4") << SimModel::NanoVNAD4 << true;
    QTest::newRow("nanovna-h") << SimModel::NanoVNAH << true;
    QTest::newRow("nanovna-h4") << SimModel::NanoVNAH4 << true;
}

// Checks the entry's visibility in three states: before a connection, while connected and after
// disconnecting. The menu signal is emitted before each check because visibility is refreshed
// then.
void TestScreenCapture::entryWhereTheFirmwareHasCapture()
{
    QFETCH(SimModel, model);
    QFETCH(bool, shown);
    start();
    TfrmMain* w = m_app->frmMain;
    QVERIFY(entry());
    emit w->ComPortSelect->aboutToShow();
    QVERIFY(!entry()->isVisible());
    connectModel(model);
    emit w->ComPortSelect->aboutToShow();
    QCOMPARE(entry()->isVisible(), shown);
    // the last entry, after the calibration's
    QCOMPARE(w->ComPortSelect->actions().last(), entry());
    w->Device->Disconnect();
    emit w->ComPortSelect->aboutToShow();
    QVERIFY(!entry()->isVisible());
    QCOMPARE(m_messages, QStringList());
}

void TestScreenCapture::shownSavedAndCopied()
{
    start();
    TfrmMain* w = m_app->frmMain;
    w->findChild<QAction*>(QStringLiteral("simulatedH4"))->trigger();
    QTRY_VERIFY(w->Device->Firmware().known);
    emit w->ComPortSelect->aboutToShow();
    QVERIFY(entry()->isVisible());
    entry()->trigger();
    TScreenWindow* window = nullptr;
    // The window appears only once the screen has arrived, so the search is repeated, with the
    // event loop running, until it finds one.
    QTRY_VERIFY((window = w->findChild<TScreenWindow*>()) != nullptr);
    const QImage want = expectedScreen(480, 320);
    // QImage equality also depends on the pixel format, hence the conversion to the format of the
    // expected image here and below.
    QCOMPARE(window->Screen().convertToFormat(QImage::Format_RGB888), want);
    QVERIFY(window->isVisible());
    const QString path = m_dir->filePath(QStringLiteral("screen.png"));
    QVERIFY(window->SaveTo(path));
    // PNG is lossless, so exact equality can be asked of the file read back.
    QCOMPARE(QImage(path).convertToFormat(QImage::Format_RGB888), want);
    window->CopyToClipboard();
    QCOMPARE(QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB888), want);
    // a file that cannot be written is said, and nothing else changes
    QVERIFY(!window->SaveTo(m_dir->filePath(QStringLiteral("no/such/dir/screen.png"))));
    // A count of one also shows that the capture, the good save and the copy raised no message.
    QCOMPARE(m_messages.size(), 1);
    QVERIFY(m_messages[0].startsWith("cannot write "));
    // the analyser goes on answering after the block and its prompt
    QVERIFY(w->Device->ReadSweep());
}

QTEST_MAIN(TestScreenCapture)
#include "test_screencapture.moc"
