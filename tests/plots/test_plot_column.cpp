// The plot column's layout and switches, shown on screen and against a real
// settings file.
#include "data/settings.h"
#include "plots/plotcolumn.h"
#include "plots/xybase.h"
#include "tests/plots/pixels.h"

#include <QRegularExpression>
#include <QSplitter>
#include <QTemporaryDir>
#include <QtTest>

// Drives a real plot column through its two pane switches and its height setter, then checks pane
// geometry, splitter, grabbed pixels and saved settings. The layout tests show the column on
// screen, with the settings redirected to a scratch directory; the settings test leaves it unshown
// and reads the file back. Both switch handlers take the resulting S11 and S21 states, and the
// layout depends on which handler ran as well as on those states, so tests spell out the sequence
// of calls.
class TestPlotColumn : public QObject {
    Q_OBJECT

private slots:
    void init();
    void columnLayout_data();
    void columnLayout();
    void columnResizeKeepsS11Height();
    void captionSeenOnlyWithBothPanesOff();
    void switchesWriteSettingsAtOnce_data();
    void switchesWriteSettingsAtOnce();
};

void TestPlotColumn::init()
{
    // Set before every data row, so a Qt warning raised during a row fails it even when all
    // comparisons hold.
    QTest::failOnWarning(QRegularExpression(".*"));
}

namespace {
// Steps as "<switch><S11><S21>": switch a = "show S11", b = "show S21"; states 0/1.
void RunSwitches(TPlotColumn& column, const QString& steps)
{
    // "a01" calls the S11 handler with S11 off and S21 on. Each step needs all three characters,
    // and any letter other than a goes to the S21 handler.
    for (const QString& step : steps.split(' ', Qt::SkipEmptyParts)) {
        const bool s11 = step[1] == '1', s21 = step[2] == '1';
        if (step[0] == 'a')
            column.ShowS11Changed(s11, s21);
        else
            column.ShowS21Changed(s11, s21);
    }
}

// A shown plot column whose settings go to a scratch directory.
struct ShownColumn {
    // Declared before the column so that it is destroyed after it: the directory outlives the
    // widget whose settings go there.
    QTemporaryDir dir;
    TPlotColumn column;
    explicit ShownColumn(QSize size)
    {
        // Must come before any switch is thrown, because the handlers write the settings
        // immediately.
        SetProgramPath(dir.filePath("velquor.exe").toStdString());
        column.resize(size);
        column.show();
    }
    bool Exposed() { return QTest::qWaitForWindowExposed(&column); }
};

QRect ShownGeometry(QWidget* w)
{
    // A hidden widget can keep its old geometry, so it is reported as a null rectangle, which is
    // what the table holds for a hidden pane.
    return w->isVisible() ? w->geometry() : QRect();
}
}   // namespace

void TestPlotColumn::columnLayout_data()
{
    QTest::addColumn<QString>("steps");
    QTest::addColumn<int>("s11Height");   // applied before the steps, -1 for none
    QTest::addColumn<QRect>("s11");       // null when hidden
    QTest::addColumn<QRect>("s21");
    QTest::addColumn<bool>("bar");
    const int w = 300;
    // S11 takes half of the full 504 rows, 252, not half of what the bar leaves; S21 gets the
    // rest, 504 - 252 - 4 = 248.
    QTest::newRow("S21 on with S11 on: half, splitter, rest")
        << "b11" << -1 << QRect(0, 0, w, 252) << QRect(0, 256, w, 248) << true;
    QTest::newRow("S21 off with S11 on: S11 fills") << "b11 b10" << -1 << QRect(0, 0, w, 504) << QRect() << false;
    // Ends with the same states as "b11 a01" below, but the S21 handler ran last, so the bar stays
    // above S21 and takes rows 0 to 3.
    QTest::newRow("S21 on with S11 off: splitter on top")
        << "a01 b00 b01" << -1 << QRect() << QRect(0, 4, w, 500) << true;
    QTest::newRow("S11 off: S21 fills, no splitter") << "b11 a01" << -1 << QRect() << QRect(0, 0, w, 504) << false;
    QTest::newRow("S11 back on keeps its height")
        << "a01 a11" << 200 << QRect(0, 0, w, 200) << QRect(0, 204, w, 300) << true;
    QTest::newRow("S11 off and on with S21 off") << "b10 a00 a10" << -1 << QRect(0, 0, w, 504) << QRect() << false;
    QTest::newRow("both off") << "b10 a00" << -1 << QRect() << QRect() << false;
    QTest::newRow("S21 handler twice ends the same")
        << "b11 b11" << -1 << QRect(0, 0, w, 252) << QRect(0, 256, w, 248) << true;
}

void TestPlotColumn::columnLayout()
{
    QFETCH(QString, steps);
    QFETCH(int, s11Height);
    QFETCH(QRect, s11);
    QFETCH(QRect, s21);
    QFETCH(bool, bar);
    ShownColumn shown(QSize(300, 504));
    QVERIFY(shown.Exposed());
    TPlotColumn& column = shown.column;
    // Each row starts with both panes on, so a height applied next acts on a visible S11 pane.
    column.ShowS21Changed(true, true);
    if (s11Height >= 0)
        column.SetS11Height(s11Height);
    RunSwitches(column, steps);
    QCoreApplication::processEvents();

    QCOMPARE(ShownGeometry(column.paS11()), s11);
    QCOMPARE(ShownGeometry(column.paS21()), s21);
    QCOMPARE(column.SplitterBarVisible(), bar);
    QCOMPARE(column.Splitter1()->handleWidth(), 4);
    if (s11.isValid())
        QCOMPARE(column.S11Height(), s11.height());
    // The bar is seen wherever it is shown, in the highlight colour.
    const QImage shot = column.grab().toImage();
    for (const QRect& panel : {s11, s21})
        if (panel.isValid())
            QCOMPARE(shot.pixelColor(panel.center()), QColor(Qt::white));
    // Between two panes this is inside the bar: S11 ending at row 251 gives row 253 of 252 to 255.
    // Otherwise row 1 lies in a bar at the top, or shows no highlight if there is none.
    const int barRow = s11.isValid() && s21.isValid() ? s11.bottom() + 2 : 1;
    const bool highlighted = shot.pixelColor(150, barRow) == column.palette().color(QPalette::Highlight);
    QCOMPARE(highlighted, bar);
}

void TestPlotColumn::columnResizeKeepsS11Height()
{
    ShownColumn shown(QSize(300, 504));
    QVERIFY(shown.Exposed());
    TPlotColumn& column = shown.column;
    column.ShowS21Changed(true, true);
    QCOMPARE(column.S11Height(), 252);
    column.resize(300, 700);
    // The resize may reach the panes only through later events, hence the retry. S11 keeps 252
    // rows and S21 absorbs the growth: 700 - 252 - 4 = 444.
    QTRY_COMPARE(column.paS21()->geometry(), QRect(0, 256, 300, 444));
    QCOMPARE(column.paS11()->height(), 252);
    column.SetS11Height(300);
    QCOMPARE(column.paS11()->height(), 300);
    QCOMPARE(column.S11Height(), 300);
}

void TestPlotColumn::captionSeenOnlyWithBothPanesOff()
{
    ShownColumn shown(QSize(400, 504));
    QVERIFY(shown.Exposed());
    TPlotColumn& column = shown.column;
    const QColor red(255, 0, 0);
    // Rows 230 to 273, a band around the middle of the 504-row column, where the red caption shows
    // once neither pane covers it.
    const QRect middle(0, 230, 400, 44);
    column.ShowS21Changed(true, true);
    QVERIFY(PixelsWith(column.grab().toImage(), red, middle).empty());
    column.ShowS21Changed(true, false);
    column.ShowS11Changed(false, false);
    QVERIFY(!PixelsWith(column.grab().toImage(), red, middle).empty());
}

void TestPlotColumn::switchesWriteSettingsAtOnce_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("state");
    for (const char* key : {"phiS11", "phiS21", "S11", "S21"})
        for (bool state : {false, true})
            QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(key, state ? "on" : "off")))
                << QString::fromLatin1(key) << state;
}

void TestPlotColumn::switchesWriteSettingsAtOnce()
{
    QFETCH(QString, key);
    QFETCH(bool, state);
    QTemporaryDir dir;
    SetProgramPath(dir.filePath("velquor.exe").toStdString());
    // Declared before the column, which is given a pointer to it, so the holder is destroyed last.
    TfrmXYBase xy;
    TPlotColumn column;
    column.SetPlotHolder(&xy);
    column.resize(300, 504);
    QVERIFY(!QFile::exists(QString::fromStdString(IniFileName())));

    if (key == "phiS11")
        column.ShowPhiS11Changed(state);
    else if (key == "phiS21")
        column.ShowPhiS21Changed(state);
    else if (key == "S11")
        column.ShowS11Changed(state, true);
    else
        column.ShowS21Changed(true, state);

    QVERIFY(QFile::exists(QString::fromStdString(IniFileName())));
    // The default is the opposite of the expected state, so a missing key cannot pass for a
    // written one.
    QCOMPARE(ReadIniBool("show", key.toStdString(), !state), state);
    if (key == "phiS11")
        QCOMPARE(xy.State().ShowPhi[0], state);
    if (key == "phiS21")
        QCOMPARE(xy.State().ShowPhi[1], state);
}

QTEST_MAIN(TestPlotColumn)
#include "test_plot_column.moc"
