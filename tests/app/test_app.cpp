/*
 * Drives the real main window and its dialogs on Qt's offscreen platform and checks what a user
 * would see, together with what ends up in the settings file. Each test gets a fresh scratch
 * directory from init(), may put settings there with writeIni(), and then calls start(), which
 * builds the application and waits until its main window has been activated. Settings have to be
 * written before start(), because the tests expect them to take effect while the window comes up.
 * Dialogs block in their own event loop, so whileModal() queues the work on a timer before it
 * opens them. The directory outlives the application, so a test can drop the application, start a
 * second one and see what the first left behind.
 */
#include "app/about.h"
#include "data/buildinfo.h"
#include "app/commentdialog.h"
#include "app/filecommands.h"
#include "app/mainwindow.h"
#include "session/sweepdocument.h"
#include "app/portmenu.h"
#include "app/velquorapp.h"
#include "app/whatsnew.h"
#include "data/settings.h"
#include "plots/plotcolumn.h"
#include "plots/xybase.h"
#include "smith/smithchart.h"

#include <QtTest>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMenu>
#include <QPlainTextEdit>
#include <QDesktopServices>
#include <QPushButton>
#include <QSplitter>
#include <QTemporaryDir>

#include "tests/simprocess.h"

#include <functional>
#include <memory>

// Stands in for the desktop's browser.
class UrlCatcher : public QObject {
    Q_OBJECT
public slots:
    // QDesktopServices finds this slot by its name, "open", so renaming it means changing the
    // string in webAddressOpensItsOwnText() too.
    void open(const QUrl& url) { opened << url; }

public:
    // Addresses in the order they came, duplicates included, so that a test can also tell that one
    // click opened one address.
    QList<QUrl> opened;
};

// The whole program's windows, offscreen, against a real settings file in a
// scratch directory that stands in for the program's own.
class TestApp : public QObject {
    Q_OBJECT
private slots:
    // QtTest calls init() and cleanup() around each test, and around each data row of a test that
    // has a _data function. The other private slots run as tests in the order they are declared.
    void init();
    void cleanup();

    void startWithoutSettingsFile();
    void startFromSettings_data();
    void startFromSettings();
    void unknownColorSetIsWrittenBackUnchanged();
    void colorSets_data();
    void colorSets();
    void colorSetMenu();
    void storedPortReconnects();
    void portSubmenuOpensEveryTime();
    void restartRestoresLayout();
    void functionKeysReachTheWindowFirst();
    void fetchWithSimulatedAnalyser();
    void savedFileOpensIntoTheWindow();
    void frequencyFieldTakesEitherSeparator_data();
    void frequencyFieldTakesEitherSeparator();
    void activationRestoresSmithWidth();
    void activationFromOtherProgramKeepsSmithWidth();
    void closingWritesLayout();
    void hiddenSmithPanelKeepsItsStoredWidth();
    void exitCloses();
    void logGoesToHiddenMemo();

    void creditLineKeys_data();
    void creditLineKeys();
    void creditLineNotWithMouseButton();
    void aboutShowsItsPicture();
    void reopeningAboutHidesCreditLine();
    void aboutClosesOnEscape();
    void webAddressOpensItsOwnText();
    void releaseNotesStayOneLine();

private:
    // Valid only between init() and cleanup(), since it dereferences m_dir.
    QString iniPath() const { return m_dir->filePath("velquor.ini"); }
    void writeIni(const QByteArray& text);
    QByteArray readIni() const;
    void start();
    // Runs a modal window's exec() from a menu handler and acts on it once it is up.
    void whileModal(const std::function<void()>& open, const std::function<void(QWidget*)>& act);

    // Declared before m_app and therefore destroyed after it, the same order that cleanup()
    // follows.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TVelquorApp> m_app;
};

// The warning filter is set here and not once for the whole run, because QtTest forgets it at the
// end of each test function. The negative lookahead matches a message unless it begins with one of
// the three tolerated ones, so a new Qt warning fails the test that caused it.
void TestApp::init()
{
    // The offscreen platform cannot pass size hints on, raise a window or grab the
    // keyboard for a menu, and says so.
    QTest::failOnWarning(QRegularExpression(
        "^(?!This plugin does not support (propagateSizeHints\\(\\)|raise\\(\\)|grabbing the keyboard)).*"));
    m_dir = std::make_unique<QTemporaryDir>();
    // The settings file is looked for beside the program, so this path has to be set before an
    // application is created. The executable itself need not exist.
    SetProgramPath(m_dir->filePath("velquor.exe").toStdString());
}

void TestApp::cleanup()
{
    // The application goes first, while the directory with its settings file still exists. Both
    // resets do nothing on an empty pointer, so a test may call cleanup() itself.
    m_app.reset();
    m_dir.reset();
}

// Replaces the whole file, as WriteOnly truncates it. Sections that an earlier call wrote are gone
// unless the new text repeats them. The file is closed when f leaves scope, before start() can
// read it.
void TestApp::writeIni(const QByteArray& text)
{
    QFile f(iniPath());
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(text);
}

QByteArray TestApp::readIni() const
{
    QFile f(iniPath());
    // A file that cannot be opened reads as empty, so a contains() check on the result fails
    // instead of passing by accident.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void TestApp::start()
{
    // The new application is built before the assignment drops an old one. A test that restarts
    // the program therefore resets m_app first, so that two never exist side by side.
    m_app = std::make_unique<TVelquorApp>();
    TfrmMain* w = m_app->frmMain;
    // The first activation is still to come until the window is shown and active. Checking the
    // flag before and after proves that the start-up work tied to it ran exactly in between, so
    // tests see the finished layout.
    QVERIFY(w->FirstActivationPending());
    w->show();
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
    QVERIFY(!w->FirstActivationPending());
}

// open() is expected to block in a modal exec() until the window closes, so nothing after it can
// act on that window. The timer set beforehand fires inside that nested event loop, finds the
// window, runs act() and closes it, which lets open() return. What act() learns has to be stored
// in the caller's variables, because the window is closed by the time whileModal() returns.
void TestApp::whileModal(const std::function<void()>& open, const std::function<void(QWidget*)>& act)
{
    bool acted = false;
    int polls = 0;
    std::function<void()> poll;
    poll = [&] {
        QWidget* modal = QApplication::activeModalWidget();
        // Being visible is not enough: many act() callbacks send keys to the focus widget, which
        // belongs to this window only once it is active.
        if (!modal || !modal->isActiveWindow()) {
            // Never hang on a window that does not come up or never gets active.
            if (++polls > 500) {
                // After 500 polls of 10 ms, about five seconds, a modal window that never became
                // active is closed so that exec() returns. The test then fails on acted and does
                // not hang.
                if (modal)
                    modal->close();
                return;
            }
            QTimer::singleShot(10, poll);
            return;
        }
        // Set before act() runs, so a check that fails inside act() is reported there and not a
        // second time as a window that never came up.
        acted = true;
        act(modal);
        // act() may have closed the window itself, for example with Escape, and then there is
        // nothing left to do.
        if (modal->isVisible())
            modal->close();
    };
    // Has to be queued before open(), which does not return while the window is up.
    QTimer::singleShot(0, poll);
    open();
    QVERIFY(acted);
}

void TestApp::startWithoutSettingsFile()
{
    start();
    TfrmMain* w = m_app->frmMain;
    QCOMPARE(w->windowTitle(), QStringLiteral("Velquor"));
    QCOMPARE(w->geometry(), QRect(86, 103, 1235, 611));
    // A minimum height above 611 would make Qt enlarge the window, and the geometry check above
    // would fail without telling why. This one prints the height needed.
    QVERIFY2(w->minimumSizeHint().height() <= 611, qPrintable(QString::number(w->minimumSizeHint().height())));
    for (QCheckBox* box : {w->cbShowPhiS11, w->cbShowS11, w->cbShowPhiS21, w->cbShowS21, w->cbSmith})
        QVERIFY2(box->isChecked(), qPrintable(box->objectName()));
    QCOMPARE(w->StatusText(0), QStringLiteral("not connected"));
    // The fields show the locale's decimal point, so the expected text is built from it and the
    // test holds under any locale.
    const QString sep = QLocale().decimalPoint();
    QCOMPARE(w->edStartF->text(), "0" + sep + "100");
    QCOMPARE(w->edStopF->text(), "900" + sep + "000");
    QVERIFY(w->paSmith->isVisible());
    QCOMPARE(w->paSmith->width(), 300);
    QVERIFY(!w->btStopAuto->isEnabled());
    QVERIFY(w->paMemo->isVisible());
    QVERIFY(w->Memo1->isHidden());
    QVERIFY(w->exportS1P->isVisible() == false && w->exportS2P->isVisible() == false);
    for (QLineEdit* ed : {w->edFrq, w->edReal, w->edImag, w->edXs, w->edRs, w->edXp, w->edRp})
        QVERIFY(ed->text().isEmpty());
    // The default of -1 tells a missing key from a stored one: the colour set must have been
    // written to the file although none existed at the start.
    QCOMPARE(ReadIniInt("view", "colors", -1), 1);

    // The panes sit in their panels, S11 above S21, with the start-up range.
    TfrmXYBase* xy = m_app->frmXYBase;
    // Panes are numbered from 1 in HostPanel() and PaintBox(), while the arrays in State() count
    // from 0. Pane 1 and index 0 are both S11.
    QCOMPARE(xy->HostPanel(1), w->paRight->paS11());
    QCOMPARE(xy->HostPanel(2), w->paRight->paS21());
    QCOMPARE(xy->PaintBox(1)->size(), w->paRight->paS11()->size());
    QCOMPARE(w->paRight->paS11()->height(), 300);
    QVERIFY(w->paRight->paS21()->y() > w->paRight->paS11()->y());
    QVERIFY(xy->State().ShowPhi[0] && xy->State().ShowPhi[1]);
    QCOMPARE(xy->State().FreqMin, 0.1f);
    QCOMPARE(xy->State().FreqMax, 900.0f);
    QCOMPARE(xy->State().MagMin, -80.0f);
    QCOMPARE(xy->State().PhiMax, 270.0f);
    QCOMPARE(xy->State().PaneCaption[0], QStringLiteral("S11"));
    QCOMPARE(xy->State().PaneCaption[1], QStringLiteral("S21"));
    // The chart fills the panel at the right edge.
    QVERIFY(w->Chart());
    QCOMPARE(w->pbSmith->size(), w->paSmith->size());
    // QRect::right() is x + width - 1, hence the - 1 on the splitter's width.
    QCOMPARE(w->paSmith->geometry().right(), w->Splitter2->width() - 1);
    // The switches' handlers wrote their state on the way.
    for (const char* key : {"phiS11", "phiS21", "S11", "S21", "smith"})
        QVERIFY2(ReadIniInt("show", key, -1) == 1, key);
}

// Each row changes one setting and leaves the rest at their defaults, so the other columns show
// that nothing else moved. The defaults are a chart 300 wide and an S11 pane 300 high.
void TestApp::startFromSettings_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<int>("smithWidth");   // 0: chart hidden
    QTest::addColumn<int>("s11Height");    // 0: pane hidden
    QTest::addColumn<bool>("s21Shown");
    QTest::addColumn<bool>("phiS11");
    QTest::addColumn<QString>("status");

    QTest::newRow("wide chart") << QByteArray("[layout]\r\nsmith=420\r\n") << 420 << 300 << true << true
                                << "not connected";
    // Widths below 300 are not taken over: 120 in the file gives a chart of 300, while 420 in the
    // row above is kept.
    QTest::newRow("narrow chart raised to 300")
        << QByteArray("[layout]\r\nsmith=120\r\n") << 300 << 300 << true << true << "not connected";
    QTest::newRow("S11 pane height") << QByteArray("[layout]\r\nS11=180\r\n") << 300 << 180 << true << true
                                     << "not connected";
    QTest::newRow("port 0") << QByteArray("[port]\r\nnr=0\r\n") << 300 << 300 << true << true << "not connected";
    QTest::newRow("chart off") << QByteArray("[show]\r\nsmith=0\r\n") << 0 << 300 << true << true << "not connected";
    QTest::newRow("S11 phase off") << QByteArray("[show]\r\nphiS11=0\r\n") << 300 << 300 << true << false
                                   << "not connected";
    // A height of -1 means that S11 has the column to itself. The test then compares it with the
    // height of the whole right panel instead of a fixed number.
    QTest::newRow("S21 off") << QByteArray("[show]\r\nS21=0\r\n") << 300 << -1 << false << true << "not connected";
    QTest::newRow("S11 off") << QByteArray("[show]\r\nS11=0\r\n") << 300 << 0 << true << true << "not connected";
}

void TestApp::startFromSettings()
{
    QFETCH(QByteArray, ini);
    QFETCH(int, smithWidth);
    QFETCH(int, s11Height);
    QFETCH(bool, s21Shown);
    QFETCH(bool, phiS11);
    QFETCH(QString, status);
    writeIni(ini);
    start();
    TfrmMain* w = m_app->frmMain;
    QCOMPARE(w->paSmith->isVisible(), smithWidth != 0);
    QCOMPARE(w->cbSmith->isChecked(), smithWidth != 0);
    // The width is checked only for a visible chart, since 0 in this column means hidden and is
    // not a size.
    if (smithWidth)
        QCOMPARE(w->paSmith->width(), smithWidth);
    QWidget* s11 = w->paRight->paS11();
    QCOMPARE(s11->isVisible(), s11Height != 0);
    if (s11Height > 0)
        QCOMPARE(s11->height(), s11Height);
    if (s11Height < 0)   // alone in the column: it fills it
        QCOMPARE(s11->height(), w->paRight->height());
    QCOMPARE(w->paRight->paS21()->isVisible(), s21Shown);
    QCOMPARE(w->cbShowS21->isChecked(), s21Shown);
    QCOMPARE(w->cbShowPhiS11->isChecked(), phiS11);
    QCOMPARE(m_app->frmXYBase->State().ShowPhi[0], phiS11);
    QCOMPARE(w->StatusText(0), status);
}

// The text column serves for both the grid and the lettering of the chart, which share one colour
// in each set. The cursor has no column because it is red in all the rows.
void TestApp::colorSets_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QRgb>("back");
    QTest::addColumn<QRgb>("magnitude");
    QTest::addColumn<QRgb>("phase");
    QTest::addColumn<QRgb>("axis");
    QTest::addColumn<QRgb>("curve");
    QTest::addColumn<QRgb>("text");
    const QRgb white = qRgb(255, 255, 255), black = qRgb(0, 0, 0);
    QTest::newRow("set 1 by default") << QByteArray() << white << qRgb(0, 0, 255) << qRgb(255, 0, 0) << black
                                      << qRgb(0, 128, 0) << black;
    QTest::newRow("set 2") << QByteArray("[view]\r\ncolors=2\r\n") << black << qRgb(0, 255, 255) << qRgb(255, 0, 255)
                           << white << qRgb(0, 255, 0) << white;
    // An unknown set changes nothing: the colours after creation, which are set 1's.
    QTest::newRow("set 3") << QByteArray("[view]\r\ncolors=3\r\n") << white << qRgb(0, 0, 255) << qRgb(255, 0, 0)
                           << black << qRgb(0, 128, 0) << black;
}

void TestApp::colorSets()
{
    QFETCH(QByteArray, ini);
    QFETCH(QRgb, back);
    QFETCH(QRgb, magnitude);
    QFETCH(QRgb, phase);
    QFETCH(QRgb, axis);
    QFETCH(QRgb, curve);
    QFETCH(QRgb, text);
    // The default row must start with no settings file at all, which is not the same case as an
    // empty one.
    if (!ini.isEmpty())
        writeIni(ini);
    start();
    TfrmMain* w = m_app->frmMain;
    const TPlotState& plot = m_app->frmXYBase->State();
    QCOMPARE(plot.BackColor.rgb(), back);
    QCOMPARE(plot.MagColor.rgb(), magnitude);
    QCOMPARE(plot.PhiColor.rgb(), phase);
    QCOMPARE(plot.AxisColor.rgb(), axis);
    TSmithChart* chart = w->Chart();
    QCOMPARE(chart->CurveColor(), curve);
    QCOMPARE(chart->BackColor(), back);
    QCOMPARE(chart->GridColor(), text);
    QCOMPARE(chart->TextColor(), text);
    QCOMPARE(chart->CursorColor(), qRgb(255, 0, 0));
    // What reaches the screen: the panes' and the chart's background.
    for (QWidget* panel : {w->paRight->paS11(), w->paRight->paS21()}) {
        // grab() paints the widget, so this tests the drawing and not only the stored colours. The
        // mask drops the alpha byte. Pixel (10, 10) has to stay free of curves and lettering, or
        // the comparison no longer sees the background.
        const QImage shown = panel->grab().toImage();
        QCOMPARE(shown.pixel(10, 10) & 0xffffff, back & 0xffffff);
    }
    const QImage smith = w->pbSmith->grab().toImage();
    // Halfway across and 12 pixels above the lower edge, a spot the chart has to leave in its
    // background colour.
    QCOMPARE(smith.pixel(smith.width() / 2, smith.height() - 12) & 0xffffff, back & 0xffffff);
    // The number read stays in the file as it was.
    QCOMPARE(ReadIniInt("view", "colors", -1), ini.isEmpty() ? 1 : ini.right(3).left(1).toInt());
}

// Goes to set 2 and back to set 1. Each step checks the file, the plots and the chart, because a
// menu entry has to reach all three at once.
void TestApp::colorSetMenu()
{
    start();
    TfrmMain* w = m_app->frmMain;
    w->colorset21->trigger();
    QCOMPARE(ReadIniInt("view", "colors", -1), 2);
    QCOMPARE(m_app->frmXYBase->State().BackColor, QColor(0, 0, 0));
    QCOMPARE(w->Chart()->CurveColor(), qRgb(0, 255, 0));
    QVERIFY(!w->Chart()->CursorSaved());
    w->colorset11->trigger();
    QCOMPARE(ReadIniInt("view", "colors", -1), 1);
    QCOMPARE(m_app->frmXYBase->State().MagColor, QColor(0, 0, 255));
    QCOMPARE(w->Chart()->BackColor(), qRgb(255, 255, 255));
}

void TestApp::storedPortReconnects()
{
    // A port whose device is missing: the window starts all the same.
    writeIni("[port]\r\nnr=7\r\n[ports]\r\n7=" + m_dir->filePath("missing").toUtf8() + "\r\n");
    start();
    QCOMPARE(m_app->frmMain->StatusText(0), QStringLiteral("not connected"));
    QVERIFY(m_app->frmMain->Memo1->toPlainText().contains("connection error"));
    QVERIFY(m_app->frmMain->isVisible());
    // Runs the same steps as between two tests, which gives the second half a new directory and no
    // trace of the failed connection.
    cleanup();
    init();

    // The same number on a port that answers.
    SimServer sim;
    // The path is read after start(), and the settings are written with it before the program
    // starts.
    QVERIFY(sim.start());
    const QString pty = sim.path;
    writeIni("[port]\r\nnr=7\r\n[ports]\r\n7=" + pty.toUtf8() + "\r\n");
    start();
    // The status shows the stored number 7, not the path of the device behind it.
    QCOMPARE(m_app->frmMain->StatusText(0), QStringLiteral("COM 7"));
    QVERIFY(m_app->frmMain->Memo1->toPlainText().contains("connected"));
}

void TestApp::portSubmenuOpensEveryTime()
{
    // Hovered as a user would: "no COM port found" each time while there is none, the
    // port's entry once an analyser appears.
    start();
    TfrmMain* w = m_app->frmMain;
    std::vector<std::string> names;
    // The lambda holds names by reference, so filling the list further down changes what the next
    // search finds without setting a new source.
    w->PortMenu->Discovery.SetSource([&names] { return names; });
    QMenuBar* bar = w->menuBar();
    QStringList said;
    const auto hover = [&] {
        // the pointer goes to the menu's title, then down onto the entry
        const QPoint title = bar->actionGeometry(w->ComPortSelect->menuAction()).center();
        QTest::mouseMove(bar, title);
        QTest::mouseClick(bar, Qt::LeftButton, {}, title);
        // The entry's position is asked for only once the menu is up, because the pointer has to
        // land on the entry to open its submenu.
        QTRY_VERIFY(w->ComPortSelect->isVisible());
        QTest::mouseMove(w->ComPortSelect, w->ComPortSelect->actionGeometry(w->selectCOMport1->menuAction()).center());
    };
    // Three rounds, because the submenu must search again each time and not only on the first
    // hover.
    for (int round = 1; round <= 3; ++round) {
        bool acted = false;
        int polls = 0;
        std::function<void()> dismiss;
        dismiss = [&] {
            QWidget* box = QApplication::activeModalWidget();
            if (!box || !box->isVisible()) {
                if (++polls < 500)
                    QTimer::singleShot(10, dismiss);
                return;
            }
            acted = true;
            said << box->findChild<QLabel*>("Message")->text();
            QTest::keyClick(box, Qt::Key_Escape);
        };
        // Queued before hover(), as the message box is modal and may hold up the calls that follow
        // until it is dismissed.
        QTimer::singleShot(0, dismiss);
        hover();
        QTRY_VERIFY2(acted, qPrintable(QStringLiteral("round %1").arg(round)));
        // Both the box and the menus have to be gone before the next round, because a click on the
        // title of an open menu closes it instead of opening it.
        QTRY_VERIFY(!QApplication::activeModalWidget() && !QApplication::activePopupWidget());
    }
    QCOMPARE(said, QStringList(3, QStringLiteral("no COM port found")));
    // From here the source reports one port. Its name COM5 appears in the menu as "COM 5", with a
    // space.
    names = {"COM5"};
    hover();
    QTRY_VERIFY(w->selectCOMport1->isVisible());
    QCOMPARE(w->selectCOMport1->actions().size(), 1);
    QCOMPARE(w->selectCOMport1->actions().front()->text(), QStringLiteral("COM 5"));
    // activePopupWidget() gives the topmost popup, so the loop closes the submenu first and then
    // the menu under it.
    while (QWidget* popup = QApplication::activePopupWidget())
        popup->close();
}

void TestApp::restartRestoresLayout()
{
    start();
    TfrmMain* w = m_app->frmMain;
    QList<int> sizes = w->Splitter2->sizes();
    // Moves 80 pixels from the left side to the chart and keeps the sum unchanged, so the splitter
    // has nothing to redistribute. The chart goes from its default 300 to 380, the width expected
    // in the file.
    w->Splitter2->setSizes({sizes[0] - 80, sizes[1] + 80});
    QSplitter* column = w->paRight->Splitter1();
    sizes = column->sizes();
    column->setSizes({220, sizes[0] + sizes[1] - 220});
    QCOMPARE(w->paRight->paS11()->height(), 220);
    w->close();
    QCOMPARE(ReadIniInt("layout", "smith", -1), 380);
    QCOMPARE(ReadIniInt("layout", "S11", -1), 220);

    // Only the application is dropped. The directory stays, and with it the layout that closing
    // wrote.
    m_app.reset();
    start();
    QCOMPARE(m_app->frmMain->paSmith->width(), 380);
    QCOMPARE(m_app->frmMain->paRight->paS11()->height(), 220);
}

// The keys are sent to an edit field, yet the window has to act on them. The warning for a closed
// port shows that they arrived, and the unchanged field text at the end shows that the field did
// not take them.
void TestApp::functionKeysReachTheWindowFirst()
{
    start();
    TfrmMain* w = m_app->frmMain;
    w->edStartF->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), w->edStartF);
    for (Qt::Key key : {Qt::Key_F2, Qt::Key_F3}) {
        QString caption, text;
        whileModal([&] { QTest::keyClick(w->edStartF, key, Qt::ShiftModifier); },
                   [&](QWidget* box) {
                       caption = box->windowTitle();
                       text = box->findChild<QLabel*>("Message")->text();
                       // whileModal() has waited for the box to be active, so the focus widget is
                       // one of the box's own and Escape closes it.
                       QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
                   });
        QCOMPARE(caption, QStringLiteral("warning"));
        QCOMPARE(text, QStringLiteral("com port not open"));
    }
    // Stop auto needs no port and says nothing.
    QTest::keyClick(w->edStartF, Qt::Key_F4);
    QVERIFY(!w->btStopAuto->isEnabled());
    QVERIFY(w->btStartAuto->isEnabled());
    QCOMPARE(w->edStartF->text(), QStringLiteral("0") + QLocale().decimalPoint() + "100");
}

void TestApp::fetchWithSimulatedAnalyser()
{
    start();
    TfrmMain* w = m_app->frmMain;
    QVERIFY(w->ComPortSelect->findChild<QMenu*>("selectCOMport1"));
    QAction* simulated = w->ComPortSelect->findChild<QAction*>("simulatedAnalyser1", Qt::FindDirectChildrenOnly);
    // The action need not be a child object of the menu that shows it, so the second attempt goes
    // through the menu's entries by object name.
    if (!simulated) {
        for (QAction* a : w->ComPortSelect->actions())
            if (a->objectName() == "simulatedAnalyser1")
                simulated = a;
    }
    QVERIFY(simulated);
    simulated->trigger();
    // The connection and the sweep that follows complete while events are processed, hence the
    // waiting comparisons here and for the point count.
    QTRY_COMPARE(w->StatusText(0), QStringLiteral("simulated analyser"));

    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : w, Qt::Key_F2);
    TfrmXYBase* xy = m_app->frmXYBase;
    QTRY_COMPARE(xy->State().PointCount, SweepPoints);
    QVERIFY(w->btGetData->isEnabled());
    TSmithChart* chart = w->Chart();
    QCOMPARE(int(chart->Data().size()), SweepPoints);
    for (int i = 0; i < SweepPoints; ++i) {
        QCOMPARE(chart->Data()[i].re, w->Document->Sweep().S11Data[i].re);
        QCOMPARE(chart->Data()[i].im, w->Document->Sweep().S11Data[i].im);
    }
    // The loop above would also pass if both sides held nothing but zeros. This rules that out for
    // the sample used next.
    QVERIFY(w->Document->Sweep().S11Data[50].re != 0.0f || w->Document->Sweep().S11Data[50].im != 0.0f);

    // The pointer on sample 50 fills the readout.
    const TVNASample at = chart->Points()[50];
    QTest::mouseMove(w->pbSmith, QPoint(int(at.re), int(at.im)));
    QTRY_VERIFY(!w->edFrq->text().isEmpty());
    // Sample 50 lies in the middle of the start-up range: (0.1 + 900) / 2 = 450.05, so the text
    // starts with 450 whatever the decimal separator is.
    QVERIFY2(w->edFrq->text().startsWith("450"), qPrintable(w->edFrq->text()));
    QVERIFY(w->edRs->text().startsWith("Rs "));
    QVERIFY(w->edRp->text().startsWith("Rp "));
}

void TestApp::savedFileOpensIntoTheWindow()
{
    start();
    TfrmMain* w = m_app->frmMain;
    TFileCommands& files = w->FileCommands();
    const QString path = m_dir->filePath("sweep.csv");
    // Takes the place of the file dialog and answers with a fixed path, so no dialog comes up that
    // the test would have to operate.
    files.ExecuteDialog = [path](QFileDialog*) { return path; };
    TSweepRecord sweep = w->Document->Sweep();
    sweep.StartFreq = 1.0e6f;
    sweep.StopFreq = 31.0e6f;
    for (int i = 0; i < SweepPoints; ++i) {
        // The real part falls with the index, which makes samples distinguishable: sample 100 is
        // 0.5 - 100 * 0.005 = 0, the value checked after loading. A shifted or reversed curve
        // would not match.
        sweep.S11Data[i] = {0.5f - i * 0.005f, 0.25f};
        sweep.S21Data[i] = {0.1f, -0.1f};
    }
    w->Document->SetMeasured(sweep);
    // The comment window is our own modal window over the main window.
    whileModal([w] { w->save1->trigger(); },
               [&](QWidget* modal) {
                   QCOMPARE(modal, static_cast<QWidget*>(m_app->frmComment));
                   // The comma is typed on purpose. It comes back as a point in the status line,
                   // "a.b", after the file has been read.
                   QTest::keyClicks(QApplication::focusWidget(), "a,b");
                   QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
               });
    QVERIFY(QFile::exists(path));
    QTRY_VERIFY(w->isActiveWindow());

    // A fresh window opens it: plots, fields, status and chart follow the file.
    m_app.reset();
    start();
    // The earlier pointer went with the first application and has to be fetched again. The same
    // holds for the dialog replacement, which belonged to the old window's file commands.
    w = m_app->frmMain;
    m_app->frmMain->FileCommands().ExecuteDialog = [path](QFileDialog*) { return path; };
    w->open1->trigger();
    QCOMPARE(w->StatusText(2), QStringLiteral("file comment: a.b"));
    const QString sep = QLocale().decimalPoint();
    // The sweep counts in units a million times smaller than the fields and plots: 1.0e6 in the
    // record is shown as 1.000 and plotted from 1.
    QCOMPARE(w->edStartF->text(), "1" + sep + "000");
    QCOMPARE(w->edStopF->text(), "31" + sep + "000");
    const TPlotState& plot = m_app->frmXYBase->State();
    QCOMPARE(plot.PointCount, SweepPoints);
    QCOMPARE(plot.FreqMin, 1.0f);
    QCOMPARE(plot.FreqMax, 31.0f);
    QCOMPARE(w->Chart()->Data()[100].re, 0.0f);
    QCOMPARE(w->Chart()->Data()[0].im, 0.25f);
    QCOMPARE(w->Document->Sweep().S21Data[7].im, -0.1f);
}

void TestApp::frequencyFieldTakesEitherSeparator_data()
{
    QTest::addColumn<QString>("typed");
    QTest::newRow("point") << "12.5";
    QTest::newRow("comma") << "12,5";
}

// Either key, point or comma, ends up as the locale's own separator. Both fields are tried, as
// each needs this conversion.
void TestApp::frequencyFieldTakesEitherSeparator()
{
    QFETCH(QString, typed);
    start();
    TfrmMain* w = m_app->frmMain;
    for (QLineEdit* field : {w->edStartF, w->edStopF}) {
        field->clear();
        field->setFocus();
        // Keys are typed only once the field has the focus, as a user would.
        QTRY_COMPARE(QApplication::focusWidget(), field);
        QTest::keyClicks(field, typed);
        QCOMPARE(field->text(), QStringLiteral("12") + QLocale().decimalPoint() + "5");
    }
}

void TestApp::unknownColorSetIsWrittenBackUnchanged()
{
    writeIni("[view]\r\ncolors=3\r\n");
    start();
    QVERIFY(readIni().contains("colors=3"));
    // A set without an entry gives null, and ApplyColorSet() has to cope with that. Calling it
    // must leave the colours as well as the stored number alone.
    QVERIFY(ColorSetFor(3) == nullptr);
    m_app->frmMain->ApplyColorSet(3);
    QCOMPARE(m_app->frmXYBase->State().BackColor, QColor(255, 255, 255));
    QCOMPARE(m_app->frmMain->Chart()->CurveColor(), qRgb(0, 128, 0));
    QCOMPARE(ReadIniInt("view", "colors", -1), 3);
}

// The width stored in the file wins over one set with the splitter as soon as the main window is
// activated again: 350 is widened to 500 and drops back to 350.
void TestApp::activationRestoresSmithWidth()
{
    writeIni("[layout]\r\nsmith=350\r\n");
    start();
    TfrmMain* w = m_app->frmMain;
    QCOMPARE(w->paSmith->width(), 350);
    const QList<int> sizes = w->Splitter2->sizes();
    w->Splitter2->setSizes({sizes[0] - 150, sizes[1] + 150});
    QCOMPARE(w->paSmith->width(), 500);
    // Coming back from the about window is an activation.
    whileModal([w] { w->about1Click(); }, [](QWidget*) {});
    QTRY_VERIFY(w->isActiveWindow());
    QCOMPARE(w->paSmith->width(), 350);
}

void TestApp::activationFromOtherProgramKeepsSmithWidth()
{
    start();
    TfrmMain* w = m_app->frmMain;
    const QList<int> sizes = w->Splitter2->sizes();
    w->Splitter2->setSizes({sizes[0] - 100, sizes[1] + 100});
    // Another program takes the focus: a window that is none of ours, and the
    // application's state as the platform reports it.
    QWidget elsewhere;
    elsewhere.show();
    elsewhere.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&elsewhere));
    QApplicationStateChangeEvent inactive(Qt::ApplicationInactive);
    // elsewhere belongs to this process, so showing it does not by itself look like a switch to
    // another program. The inactive state has to be reported while it is in front, before the main
    // window is activated again.
    QCoreApplication::sendEvent(qApp, &inactive);
    elsewhere.hide();
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
    // 300 by default plus the 100 moved by the splitter. The width survives because the whole
    // program had been inactive.
    QCOMPARE(w->paSmith->width(), 400);

    // A window of the program in between does count.
    elsewhere.show();
    elsewhere.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&elsewhere));
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
    // No inactive state was sent this time, so the return counts as coming from one of the
    // program's own windows and the width goes back to 300.
    QCOMPARE(w->paSmith->width(), 300);
}

void TestApp::closingWritesLayout()
{
    writeIni("[layout]\r\nsmith=350\r\n");
    start();
    TfrmMain* w = m_app->frmMain;
    const QList<int> sizes = w->Splitter2->sizes();
    w->Splitter2->setSizes({sizes[0] - 60, sizes[1] + 60});
    w->close();
    const QByteArray ini = readIni();
    // The stored 350 plus the 60 moved gives 410. Closing saves the current width, not the one
    // read at the start.
    QVERIFY2(ini.contains("smith=410"), ini.constData());
    QVERIFY2(ini.contains("S11="), ini.constData());
}

// A hidden panel has no useful width of its own, so closing must leave the stored 420 in place.
// Otherwise the chart would come back with a wrong size when it is next shown.
void TestApp::hiddenSmithPanelKeepsItsStoredWidth()
{
    writeIni("[layout]\r\nsmith=420\r\n[show]\r\nsmith=0\r\n");
    start();
    TfrmMain* w = m_app->frmMain;
    QVERIFY(!w->paSmith->isVisible());
    w->close();
    QVERIFY2(readIni().contains("smith=420"), readIni().constData());
}

void TestApp::exitCloses()
{
    start();
    TfrmMain* w = m_app->frmMain;
    w->exit1->trigger();
    QVERIFY(!w->isVisible());
    QVERIFY(readIni().contains("[layout]"));
}

void TestApp::logGoesToHiddenMemo()
{
    start();
    // Goes through the interface and not the window class, since that is the way in for code that
    // knows only the interface.
    IVNAUserInterface* ui = m_app->frmMain;
    ui->Log("connected");
    ui->Log("data ready 3");
    // Each message is a line of its own, in order, with no empty line at the end.
    QCOMPARE(m_app->frmMain->Memo1->toPlainText(), QStringLiteral("connected\ndata ready 3"));
}

// --- about and release notes ---------------------------------------------------

namespace {

// Where a key typed into the window arrives: its focused control.
QWidget* keyTarget(QWidget* window)
{
    QWidget* focus = QApplication::focusWidget();
    // A focus widget in another window does not count. With no usable focus the window itself gets
    // the key.
    return focus && focus->window() == window ? focus : window;
}

}   // namespace

// The line appears when Ctrl and Alt, and no other modifier, are down once the pressed key is
// counted. Extra Shift or Meta keeps it hidden, and so does either key alone.
void TestApp::creditLineKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("revealed");
    const int ctrl = Qt::ControlModifier, alt = Qt::AltModifier, shift = Qt::ShiftModifier;
    QTest::newRow("Ctrl+Alt+A") << int(Qt::Key_A) << (ctrl | alt) << true;
    QTest::newRow("Ctrl+Alt+F5") << int(Qt::Key_F5) << (ctrl | alt) << true;
    // The modifiers column holds what the event reports, which here leaves out the key being
    // pressed. Ctrl held plus the Alt key itself makes up the pair.
    QTest::newRow("Alt pressed while Ctrl held") << int(Qt::Key_Alt) << ctrl << true;
    QTest::newRow("Ctrl pressed while Alt held") << int(Qt::Key_Control) << alt << true;
    QTest::newRow("Ctrl+Shift+Alt+A") << int(Qt::Key_A) << (ctrl | shift | alt) << false;
    QTest::newRow("Ctrl+A") << int(Qt::Key_A) << ctrl << false;
    QTest::newRow("Alt+A") << int(Qt::Key_A) << alt << false;
    QTest::newRow("Ctrl+Alt+Meta+A") << int(Qt::Key_A) << (ctrl | alt | int(Qt::MetaModifier)) << false;
    QTest::newRow("Shift pressed while Ctrl+Alt held") << int(Qt::Key_Shift) << (ctrl | alt | shift) << false;
    QTest::newRow("A") << int(Qt::Key_A) << 0 << false;
}

void TestApp::creditLineKeys()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, revealed);
    start();
    TfrmAbout* about = m_app->About();
    bool shown = false;
    QString text;
    whileModal([this] { m_app->frmMain->about1Click(); },
               [&](QWidget* modal) {
                   QCOMPARE(modal, about);
                   QVERIFY(about->laTest->isHidden());
                   // One key press event as the platform delivers it, aimed at the focused
                   // button: the window must see it first.
                   QKeyEvent press(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers));
                   QApplication::sendEvent(keyTarget(about), &press);
                   // Read while the window is up, as isVisible() is false for a label in a closed
                   // window.
                   shown = about->laTest->isVisible();
                   text = about->laTest->text();
               });
    QCOMPARE(shown, revealed);
    if (revealed)
        QCOMPARE(text, QString::fromLatin1(kVelquorCreditLine));
}

void TestApp::creditLineNotWithMouseButton()
{
    start();
    TfrmAbout* about = m_app->About();
    // Starts as true, so the test can pass only if the callback ran and found the line hidden.
    bool shown = true;
    whileModal([this] { m_app->frmMain->about1Click(); },
               [&](QWidget*) {
                   QWindow* win = about->windowHandle();
                   QTest::mousePress(win, Qt::LeftButton, Qt::NoModifier, QPoint(200, 100));
                   QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier | Qt::AltModifier);
                   QApplication::sendEvent(keyTarget(about), &press);
                   shown = about->laTest->isVisible();
                   // Released only after the visibility was read, so the button is down while the
                   // key arrives. Without the release it would still count as pressed afterwards.
                   QTest::mouseRelease(win, Qt::LeftButton, Qt::NoModifier, QPoint(200, 100));
               });
    QVERIFY(!shown);
}

void TestApp::aboutShowsItsPicture()
{
    start();
    TfrmAbout* about = m_app->About();
    // Opened twice, because the picture has to be there on a later opening as well as on the
    // first.
    for (int i = 0; i < 2; ++i) {
        QImage shown;
        // QImage compares the format as well as the pixels, so the picture is converted before it
        // is held against AboutPicture().
        whileModal([this] { m_app->frmMain->about1Click(); },
                   [&](QWidget*) { shown = about->Image1->pixmap().toImage().convertToFormat(QImage::Format_RGB32); });
        QCOMPARE(shown, AboutPicture());
    }
}

void TestApp::reopeningAboutHidesCreditLine()
{
    start();
    TfrmAbout* about = m_app->About();
    whileModal([this] { m_app->frmMain->about1Click(); },
               [&](QWidget*) {
                   // Typed as a person would: Ctrl, then Alt, then the key.
                   QTest::keyClick(keyTarget(about), Qt::Key_Q, Qt::ControlModifier | Qt::AltModifier);
                   QVERIFY(about->laTest->isVisible());
               });
    bool hidden = false;
    // The second opening sends no key. It shows that the window, which is the same object as
    // before, hides the line again when it opens.
    whileModal([this] { m_app->frmMain->about1Click(); }, [&](QWidget*) { hidden = about->laTest->isHidden(); });
    QVERIFY(hidden);
}

void TestApp::aboutClosesOnEscape()
{
    start();
    TfrmAbout* about = m_app->About();
    bool closedByKey = false;
    QString version;
    whileModal([this] { m_app->frmMain->about1Click(); },
               [&](QWidget*) {
                   version = about->laVersion->text();
                   QTest::keyClick(keyTarget(about), Qt::Key_Escape);
                   // Noted inside the callback, before whileModal() would close the window on its
                   // own and blur the difference.
                   closedByKey = !about->isVisible();
               });
    QVERIFY(closedByKey);
    // this build's version and day, in the line's old form: "Version 1.1.0  07.5.2020"
    const QDate built = QDate::fromString(QString::fromStdString(VelquorBuildDate()), Qt::ISODate);
    QVERIFY(built.isValid());
    // Day with two digits, month without a leading zero, and two spaces after the version number.
    QCOMPARE(version, "Version " + QString::fromStdString(VelquorVersion()) + "  " + built.toString("dd.M.yyyy"));
    QCOMPARE(about->btClose->text(), QStringLiteral("&close"));
    // Centred on the main window, inside the main window's frame.
    QVERIFY(m_app->frmMain->frameGeometry().contains(about->geometry()));
}

void TestApp::webAddressOpensItsOwnText()
{
    start();
    TfrmAbout* about = m_app->About();
    UrlCatcher browser;
    // Web addresses go to the catcher from here on, so the click starts no real browser.
    QDesktopServices::setUrlHandler("https", &browser, "open");
    whileModal([this] { m_app->frmMain->about1Click(); },
               [&](QWidget*) { QTest::mouseClick(about->laNet, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5)); });
    // Taken back before browser leaves scope, so that Qt does not keep a handler whose object is
    // gone.
    QDesktopServices::unsetUrlHandler("https");
    // Exactly one address, equal to the label's own text, so neither a second opening nor a
    // different target gets through.
    QCOMPARE(browser.opened, QList<QUrl>({QUrl(about->laNet->text())}));
    QCOMPARE(about->laNet->text(), QStringLiteral("https://velquor.invalid/"));
}

void TestApp::releaseNotesStayOneLine()
{
    start();
    TfrmWhatsNew* notes = m_app->WhatsNew();
    // Three openings of the same window: text that was appended each time instead of set would
    // grow to two and then three lines.
    for (int i = 0; i < 3; ++i) {
        QString text;
        whileModal([this] { m_app->frmMain->whatsnew1Click(); }, [&](QWidget*) { text = notes->Memo1->toPlainText(); });
        QCOMPARE(text, QStringLiteral("07.05.2020 initial release Velquor"));
    }
    QCOMPARE(notes->windowTitle(), QStringLiteral("what's new"));
    QCOMPARE(notes->btClose->text(), QStringLiteral("&clsoe"));
}

// Supplies main() with a QApplication. The generated file included after it is needed because
// classes with Q_OBJECT are defined in this source file and not in a header.
QTEST_MAIN(TestApp)
#include "test_app.moc"
