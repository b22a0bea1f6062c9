// What the user hands the markers and expects back: typed frequencies that
// cannot be taken, marker-set names and delta bases in the real settings file,
// the markers window's open state across a restart, the mouse's double click,
// and a table whose cells show their whole text.
#include "app/displaymenu.h"
#include "app/mainwindow.h"
#include "session/markers.h"
#include "app/markertable.h"
#include "app/markertools.h"
#include "app/velquorapp.h"
#include "data/settings.h"
#include "plots/xybase.h"
#include "windowrig.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace windowrig;

namespace {

QString message(const TMarkerTable& table)
{
    return table.findChild<QLabel*>("laMessage")->text();
}

// A real double click as the window system delivers it: press, release, press,
// double click, release, the second press well within the double-click time.
void doubleClick(QWidget* w, QPoint pos)
{
    static ulong t = 1000000;
    t += 10000;
    const auto send = [&](QEvent::Type type, Qt::MouseButtons buttons, ulong at) {
        QMouseEvent e(type, QPointF(pos), w->mapToGlobal(QPointF(pos)), Qt::LeftButton, buttons, Qt::NoModifier);
        e.setTimestamp(at);
        QApplication::sendEvent(w, &e);
    };
    send(QEvent::MouseButtonPress, Qt::LeftButton, t);
    send(QEvent::MouseButtonRelease, Qt::NoButton, t + 40);
    send(QEvent::MouseButtonPress, Qt::LeftButton, t + 120);
    send(QEvent::MouseButtonDblClick, Qt::LeftButton, t + 120);
    send(QEvent::MouseButtonRelease, Qt::NoButton, t + 160);
}

}   // namespace

class TestMarkerInput : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup() { m_dir.reset(); }
    void typedFrequencyRefused_data();
    void typedFrequencyRefused();
    void setNamesKept_data();
    void setNamesKept();
    void deltaBaseKept();
    void windowOpenAfterTheProgramClosed();
    void doubleClickPlacesOneMarkerAtMost_data();
    void doubleClickPlacesOneMarkerAtMost();
    void cellsShowTheirWholeText();
    void saysWhyNoBandIsGiven();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestMarkerInput::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    SetProgramPath(m_dir->filePath(QStringLiteral("velquor")).toStdString());
}

// clang-format off
void TestMarkerInput::typedFrequencyRefused_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("why");
    QTest::newRow("negative") << "-5" << "above zero";
    QTest::newRow("words") << "abc" << "not a frequency";
    QTest::newRow("not a number") << "nan" << "not a frequency";
    QTest::newRow("infinite") << "inf" << "not a frequency";
    QTest::newRow("hertz without their unit") << "145200000" << "outside the sweep, 144 to 146 MHz";
    QTest::newRow("beyond the sweep") << "2.4G" << "outside the sweep, 144 to 146 MHz";
}
// clang-format on

void TestMarkerInput::typedFrequencyRefused()
{
    QFETCH(QString, typed);
    QFETCH(QString, why);
    TMarkers markers;
    markers.SetSweep(ResistiveSweep(kGrid, 100.0));
    markers.Place(145.2e6);
    TMarkerTable table(markers);
    table.show();
    QCOMPARE(table.twMarkers->rowCount(), 2);
    const QString sep = QChar(LocaleDecimalSeparator());
    for (int row : {0, 1}) {
        table.twMarkers->item(row, 1)->setText(typed);
        QCoreApplication::processEvents();
        // nothing moved or placed; the cell shows the marker's frequency again
        QCOMPARE(markers.PointHz(0), 145.2e6);
        QVERIFY(!markers.Used(1));
        QCOMPARE(table.twMarkers->item(0, 1)->text(), QString("145") + sep + "200000");
        QCOMPARE(table.twMarkers->item(1, 1)->text(), QString());
        // the field, the input, the reason and what is taken
        const QString said = message(table);
        QVERIFY2(said.startsWith(row == 0 ? "M1 frequency \"" : "new marker frequency \""), qPrintable(said));
        QVERIFY2(said.contains("\"" + typed + "\""), qPrintable(said));
        QVERIFY2(said.contains(QString(why).replace('.', sep)), qPrintable(said));
        QVERIFY2(said.contains("MHz"), qPrintable(said));
    }
    // hertz typed alone: told how to write them
    if (typed == "145200000") {
        QVERIFY(message(table).contains("145200000Hz"));
        table.twMarkers->item(0, 1)->setText("145200000Hz");
        QCoreApplication::processEvents();
        QCOMPARE(markers.PointHz(0), 145.2e6);
        QVERIFY(message(table).isEmpty());
    }
}

void TestMarkerInput::setNamesKept_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("equals") << "f=145";
    QTest::newRow("bar") << "2m|70cm";
    QTest::newRow("brackets") << "[contest]";
    QTest::newRow("per cent") << "50%";
    QTest::newRow("what an escape looks like") << "a%3Db";
    QTest::newRow("semicolon and hash") << "#1; QRP";
}

void TestMarkerInput::setNamesKept()
{
    QFETCH(QString, name);
    TMarkers markers;
    markers.SetSweep(ResistiveSweep(kGrid, 100.0));
    markers.Place(144.3e6);
    QString why;
    QVERIFY2(markers.SaveSet(name, &why), qPrintable(why));
    markers.Clear();
    markers.Place(146e6);
    QVERIFY(markers.SaveSet("other"));
    QCOMPARE(TMarkers::SetNames(), (QStringList{name, "other"}));
    // a new run reads it back under its name, and deletes it by its name
    TMarkers again;
    again.SetSweep(ResistiveSweep(kGrid, 100.0));
    QVERIFY2(again.LoadSet(name, &why), qPrintable(why));
    QVERIFY(again.Used(0));
    QCOMPARE(again.PointHz(0), 144.3e6);
    QVERIFY(again.DeleteSet(name));
    QCOMPARE(TMarkers::SetNames(), QStringList{"other"});
    QVERIFY(!again.LoadSet(name));
}

void TestMarkerInput::deltaBaseKept()
{
    TMarkers markers;
    markers.SetSweep(ResistiveSweep(kGrid, 100.0));
    markers.Place(144e6);
    markers.Place(145.2e6);
    markers.SetDeltaBase(1);
    QVERIFY(markers.SaveSet("with base"));
    markers.SetDeltaBase(-1);
    QVERIFY(markers.SaveSet("without"));
    markers.LoadSet("with base");
    QCOMPARE(markers.DeltaBase(), 1);
    QCOMPARE(markers.Rows().back().label, std::string("M1-M2"));
    markers.LoadSet("without");
    QCOMPARE(markers.DeltaBase(), -1);
    // a base that stands on no marker is a damaged set: nothing changes
    QVERIFY(WriteIniString("marker sets", "set bad", "144000000 - - - - - - - base 2"));
    QString why;
    markers.LoadSet("with base");
    QVERIFY(!markers.LoadSet("bad", &why));
    QVERIFY(why.contains("not readable"));
    QCOMPARE(markers.DeltaBase(), 1);
    // and the places kept at the end of a run keep it too
    {
        TVelquorApp app;
        TMarkers& m = *app.frmMain->MarkerTools->Markers;
        m.SetSweep(ResistiveSweep(kGrid, 100.0));
        m.Place(144e6);
        m.Place(146e6);
        m.SetDeltaBase(0);
        app.frmMain->close();
    }
    TVelquorApp app;
    QCOMPARE(app.frmMain->MarkerTools->Markers->DeltaBase(), 0);
}

void TestMarkerInput::windowOpenAfterTheProgramClosed()
{
    {
        TVelquorApp app;
        app.frmMain->show();
        QVERIFY(QTest::qWaitForWindowExposed(app.frmMain));
        app.frmMain->MarkerTools->markers1->trigger();
        QVERIFY(app.frmMain->MarkerTools->Table()->isVisible());
        // the program ends by its main window: the markers window goes with it
        app.frmMain->close();
    }
    {
        TVelquorApp app;
        QVERIFY(app.frmMain->MarkerTools->Table()->isVisible());
        QVERIFY(app.frmMain->MarkerTools->markers1->isChecked());
        // closed by hand before the end: closed at the next start
        app.frmMain->MarkerTools->Table()->close();
        app.frmMain->close();
    }
    TVelquorApp app;
    QVERIFY(!app.frmMain->MarkerTools->Table()->isVisible());
}

void TestMarkerInput::doubleClickPlacesOneMarkerAtMost_data()
{
    QTest::addColumn<bool>("zoomed");
    QTest::addColumn<int>("markers");
    QTest::newRow("zoomed: shows the whole sweep, no marker") << true << 0;
    QTest::newRow("whole sweep: one marker") << false << 1;
}

void TestMarkerInput::doubleClickPlacesOneMarkerAtMost()
{
    QFETCH(bool, zoomed);
    QFETCH(int, markers);
    TVelquorApp app;
    TfrmMain* w = app.frmMain;
    QVERIFY(ShowWindow(w));
    QVERIFY(OpenFixture(w, "golden_gentle.csv", m_dir->filePath("sweep.csv")));
    if (zoomed)
        w->Display->ZoomTo(200.0, 600.0);
    QWidget* box = app.frmXYBase->PaintBox(1);
    const QRect area = PanePlotArea(box->size(), app.frmXYBase->State(), 1);
    // low in the pane, away from the magnitude curve and so from any marker on it
    doubleClick(box, QPoint(area.left() + area.width() / 3, area.bottom() - 3));
    QCOMPARE(app.frmXYBase->State().Zoomed, false);
    int used = 0;
    for (int m = 0; m < TMarkers::kCount; ++m)
        used += w->MarkerTools->Markers->Used(m) ? 1 : 0;
    QCOMPARE(used, markers);
}

void TestMarkerInput::cellsShowTheirWholeText()
{
    TMarkers markers;
    TMarkerTable table(markers);
    table.resize(500, 300);
    table.show();
    QVERIFY(QTest::qWaitForWindowExposed(&table));
    // wide numbers, then narrow ones when a marker comes, then wide ones again
    markers.SetSweep(ResistiveSweep(kGrid, 2000.0));
    markers.Place(144e6);
    markers.SetSweep(ResistiveSweep(kGrid, 60.0));
    markers.Place(146e6);
    markers.SetDeltaBase(0);
    markers.SetSweep(ResistiveSweep(kGrid, 900.0));
    QCoreApplication::processEvents();
    QTableWidget* t = table.twMarkers;
    for (int c = 0; c < t->columnCount(); ++c) {
        const QFontMetrics fm(t->font());
        int need = fm.horizontalAdvance(t->horizontalHeaderItem(c)->text());
        for (int r = 0; r < t->rowCount(); ++r)
            if (t->item(r, c))
                need = std::max(need, fm.horizontalAdvance(t->item(r, c)->text()));
        QVERIFY2(
            t->columnWidth(c) > need,
            qPrintable(QStringLiteral("column %1: %2 px for %3 px of text").arg(c).arg(t->columnWidth(c)).arg(need)));
    }
    // narrower than its columns: the table scrolls rather than squeezing them
    QVERIFY(t->horizontalScrollBar()->maximum() > 0);
}

void TestMarkerInput::saysWhyNoBandIsGiven()
{
    TMarkers markers;
    TMarkerTable table(markers);
    table.show();
    // one point 6 dB above the rest: a spike, not a band
    TSweepRecord spike = ResistiveSweep(kGrid, 100.0);
    spike.S21Data[2] = {1.0f, 0.0f};
    markers.SetSweep(spike);
    QVERIFY(table.laBandNote->isVisible());
    QVERIFY2(table.laBandNote->text().startsWith("no -3 dB band: only the peak's own point"),
             qPrintable(table.laBandNote->text()));
    const int q = table.twSearch->rowCount() - 1;
    QCOMPARE(table.twSearch->item(q, 0)->text(), QStringLiteral("loaded Q"));
    QCOMPARE(table.twSearch->item(q, 2)->text(), QStringLiteral("—"));
    QVERIFY(QString::fromStdString(table.Text()).contains(table.laBandNote->text()));
    // a flat trace has no band to doubt
    markers.SetSweep(ResistiveSweep(kGrid, 100.0));
    QVERIFY(!table.laBandNote->isVisible());
}

QTEST_MAIN(TestMarkerInput)
#include "test_markerinput.moc"
