// Markers on the shown sweep, their table window and named marker sets in the
// real settings file: loads whose readouts are known by hand.
#include "session/markers.h"
#include "app/markertable.h"
#include "app/markertools.h"
#include "app/mainwindow.h"
#include "session/sweepdocument.h"
#include "app/velquorapp.h"
#include "plots/xybase.h"
#include "smith/smithchart.h"
#include "data/settings.h"
#include "windowrig.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

using namespace windowrig;

namespace {

QString cellText(const QTableWidget* t, int row, int column)
{
    const QTableWidgetItem* item = t->item(row, column);
    return item ? item->text() : QString();
}

// Types text into a cell as a finished edit does, and lets the table follow.
void typeInto(QTableWidget* t, int row, int column, const QString& text)
{
    t->item(row, column)->setText(text);
    QCoreApplication::processEvents();
}

QByteArray readIni(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}   // namespace

class TestMarkers : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup() { m_dir.reset(); }
    void placedOnTheNearestPoint();
    void followsEveryNewSweepAtItsFrequency();
    void stepRemoveAndDeltaBase();
    void markerSetsInTheSettingsFile();
    void markerSetNamesRefused_data();
    void markerSetNamesRefused();
    void tableShowsReadoutsAndTakesTypedFrequencies();
    void tableKeysCopyAndCsv();
    void tableRemembersOpenAndPlace();
    void mainWindowFeedsMarkersEachSweep();
    void clickDragAndKeysOnPanesAndChart();
    void markersStandAgainAfterARestart();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestMarkers::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    SetProgramPath(m_dir->filePath(QStringLiteral("velquor")).toStdString());
}

void TestMarkers::placedOnTheNearestPoint()
{
    TMarkers markers;
    markers.SetSweep(ResistiveSweep(kGrid, 100.0));
    QSignalSpy changed(&markers, &TMarkers::changed);
    QCOMPARE(markers.Place(145.0e6), 0);
    // it reports the point's real frequency, not the one asked for
    QCOMPARE(markers.Index(0), 2);
    QCOMPARE(markers.PointHz(0), 144.9e6);
    QCOMPARE(markers.Selected(), 0);
    QCOMPARE(changed.count(), 1);
    // a frequency beyond the sweep stands on its end
    QCOMPARE(markers.Place(900e6), 1);
    QCOMPARE(markers.Index(1), 4);
    for (int m = 2; m < TMarkers::kCount; ++m)
        QCOMPARE(markers.Place(144e6), m);
    QCOMPARE(markers.Place(144e6), -1);
    // a freed place is the next one taken
    markers.Remove(3);
    QCOMPARE(markers.Place(146e6), 3);

    const std::vector<MarkerRow> rows = markers.Rows();
    QCOMPARE(rows.size(), size_t(TMarkers::kCount));
    QCOMPARE(rows[0].label, std::string("M1"));
    // 100 ohms: VSWR 2, return loss 9.54 dB
    QVERIFY(std::abs(rows[0].readout.vswr - 2.0) < 1e-6);
    QVERIFY(std::abs(rows[0].readout.returnLossDb - 9.5424) < 1e-4);
    QVERIFY(std::abs(rows[0].readout.s21Db + 6.0206) < 1e-4);
}

void TestMarkers::followsEveryNewSweepAtItsFrequency()
{
    TMarkers markers;
    markers.SetSweep(ResistiveSweep(kGrid, 50.0));
    markers.Move(4, 145.1e6);
    QCOMPARE(markers.Index(4), 3);
    // another grid: the point nearest where it was put, even after standing elsewhere
    markers.SetSweep(ResistiveSweep({140, 145, 145.08, 150}, 25.0));
    QCOMPARE(markers.Index(4), 2);
    QCOMPARE(markers.PointHz(4), 145.08e6);
    markers.SetSweep(ResistiveSweep(kGrid, 25.0));
    QCOMPARE(markers.Index(4), 3);
    QCOMPARE(markers.Rows().front().label, std::string("M5"));
    QVERIFY(std::abs(markers.Rows().front().readout.z.r - 25.0) < 1e-4);
    // the search markers are found anew each sweep: a flat S21 peaks at its first point
    QVERIFY(markers.Search().maxS21.found);
    QVERIFY(std::abs(markers.Search().maxS21.value + 6.0206) < 1e-4);
}

void TestMarkers::stepRemoveAndDeltaBase()
{
    TMarkers markers;
    markers.SetSweep(ResistiveSweep(kGrid, 100.0));
    markers.Place(144e6);
    markers.Place(146e6);
    QVERIFY(!markers.Step(0, -1));
    QVERIFY(markers.Step(0, 1));
    QCOMPARE(markers.PointHz(0), 144.3e6);
    QVERIFY(!markers.Step(1, 1));
    // a stepped marker follows the sweeps at the point it was stepped to
    QCOMPARE(markers.WantedHz(0), 144.3e6);

    markers.SetDeltaBase(1);
    std::vector<MarkerRow> rows = markers.Rows();
    QCOMPARE(rows.size(), size_t(3));
    QCOMPARE(rows[2].label, std::string("M1-M2"));
    QCOMPARE(rows[2].readout.hz, 144.3e6 - 146e6);
    QCOMPARE(markers.RowMarkers(), (std::vector<int>{0, 1, 0}));
    // the base removed: no differences any more
    markers.Select(1);
    markers.Remove(1);
    QCOMPARE(markers.DeltaBase(), -1);
    QCOMPARE(markers.Selected(), -1);
    QCOMPARE(markers.Rows().size(), size_t(1));
    markers.SetDeltaBase(5);
    QCOMPARE(markers.DeltaBase(), -1);
}

void TestMarkers::markerSetsInTheSettingsFile()
{
    TMarkers markers;
    markers.SetSweep(ResistiveSweep(kGrid, 100.0));
    QString why;
    QVERIFY(!markers.SaveSet("2m", &why));
    QVERIFY(why.contains("no marker"));
    markers.Move(0, 144.3e6);
    markers.Move(2, 145.2e6);
    QVERIFY(markers.SaveSet(" 2m ", &why));
    markers.Clear();
    markers.Move(1, 146e6);
    QVERIFY(markers.SaveSet("70cm"));
    QCOMPARE(TMarkers::SetNames(), (QStringList{"2m", "70cm"}));

    // a new program run reads them from the file
    TMarkers other;
    other.SetSweep(ResistiveSweep(kGrid, 100.0));
    QVERIFY(other.LoadSet("2m", &why));
    QVERIFY(other.Used(0) && !other.Used(1) && other.Used(2));
    QCOMPARE(other.PointHz(2), 145.2e6);
    QVERIFY(!other.LoadSet("6m", &why));
    QVERIFY(why.contains("no marker set \"6m\""));
    QVERIFY(other.Used(0));

    // the same name in other letters replaces the set
    QVERIFY(markers.SaveSet("2M"));
    QCOMPARE(TMarkers::SetNames(), (QStringList{"70cm", "2M"}));
    QVERIFY(other.LoadSet("2m"));
    QVERIFY(!other.Used(0) && other.Used(1));
    QVERIFY(markers.DeleteSet("70CM"));
    QCOMPARE(TMarkers::SetNames(), QStringList{"2M"});
    QVERIFY(!other.LoadSet("70cm"));

    // a set damaged by hand changes nothing
    QVERIFY(WriteIniString("marker sets", "set bad", "145000000 abc"));
    QVERIFY(!other.LoadSet("bad", &why));
    QVERIFY(why.contains("not readable"));
    QVERIFY(other.Used(1));
}

void TestMarkers::markerSetNamesRefused_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("empty") << "  ";
    QTest::newRow("two lines") << "a\nb";
}

void TestMarkers::markerSetNamesRefused()
{
    QFETCH(QString, name);
    TMarkers markers;
    markers.SetSweep(ResistiveSweep(kGrid, 100.0));
    markers.Place(145e6);
    QString why;
    QVERIFY(!markers.SaveSet(name, &why));
    QVERIFY(why.contains("name"));
    QVERIFY(TMarkers::SetNames().isEmpty());
}

void TestMarkers::tableShowsReadoutsAndTakesTypedFrequencies()
{
    TMarkers markers;
    markers.SetSweep(ResistiveSweep(kGrid, 100.0));
    TMarkerTable table(markers);
    table.show();
    QCOMPARE(table.twMarkers->rowCount(), 1);
    QCOMPARE(cellText(table.twMarkers, 0, 0), QStringLiteral("new"));

    // typed in MHz, with a unit letter, or with a decimal comma
    typeInto(table.twMarkers, 0, 1, "144.3");
    QVERIFY(markers.Used(0));
    QCOMPARE(table.twMarkers->rowCount(), 2);
    QCOMPARE(cellText(table.twMarkers, 0, 0), QStringLiteral("M1"));
    QVERIFY(cellText(table.twMarkers, 0, 1).startsWith("144"));
    QCOMPARE(cellText(table.twMarkers, 0, 6), QString("2") + QChar(LocaleDecimalSeparator()) + "000");
    typeInto(table.twMarkers, 1, 1, "146000k");
    QCOMPARE(markers.PointHz(1), 146e6);
    typeInto(table.twMarkers, 0, 1, "145,2");
    QCOMPARE(markers.PointHz(0), 145.2e6);

    // nonsense changes nothing and says why
    typeInto(table.twMarkers, 0, 1, "abc");
    QCOMPARE(markers.PointHz(0), 145.2e6);
    QVERIFY(table.findChild<QLabel*>("laMessage")->text().contains("abc"));
    QVERIFY(cellText(table.twMarkers, 0, 1).startsWith("145"));

    // the delta base adds difference rows, which take no frequency
    table.cbDelta->setCurrentIndex(table.cbDelta->findData(0));
    emit table.cbDelta->activated(table.cbDelta->currentIndex());
    QCOMPARE(markers.DeltaBase(), 0);
    QCOMPARE(table.twMarkers->rowCount(), 4);
    QCOMPARE(cellText(table.twMarkers, 2, 0), QStringLiteral("M2-M1"));
    QVERIFY(!(table.twMarkers->item(2, 1)->flags() & Qt::ItemIsEditable));
    // search markers below, refreshed with the sweep
    QCOMPARE(cellText(table.twSearch, 0, 0), QStringLiteral("min VSWR"));
    markers.SetSweep(ResistiveSweep(kGrid, 50.0));
    QCOMPARE(cellText(table.twSearch, 0, 2), QString("1") + QChar(LocaleDecimalSeparator()) + "000");
}

void TestMarkers::tableKeysCopyAndCsv()
{
    TMarkers markers;
    markers.SetSweep(ResistiveSweep(kGrid, 100.0));
    markers.Place(144.3e6);
    markers.Place(145.2e6);
    TMarkerTable table(markers);
    table.show();
    table.twMarkers->setFocus();
    table.twMarkers->setCurrentCell(0, 0);
    QCOMPARE(markers.Selected(), 0);
    QTest::keyClick(table.twMarkers, Qt::Key_Right);
    QCOMPARE(markers.PointHz(0), 144.9e6);
    QTest::keyClick(table.twMarkers, Qt::Key_Left);
    QTest::keyClick(table.twMarkers, Qt::Key_Left);
    QCOMPARE(markers.PointHz(0), 144e6);

    QApplication::clipboard()->clear();
    QTest::keySequence(table.twMarkers, QKeySequence::Copy);
    const QString copied = QApplication::clipboard()->text();
    QCOMPARE(copied, QString::fromStdString(table.Text()));
    QVERIFY(copied.startsWith("marker "));
    QVERIFY(copied.contains("\nM2 "));
    QVERIFY(copied.contains("\n\nsearch "));

    const QString path = m_dir->filePath("markers.csv");
    table.AskCsvName = [&] { return path; };
    table.btSaveCsv->click();
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = f.readAll().split('\n');
    QVERIFY(lines[0].startsWith("marker,freq_hz,"));
    QVERIFY(lines[1].startsWith("M1,144000000,"));
    QVERIFY(lines[2].startsWith("M2,145200000,"));
    QVERIFY(lines[3].isEmpty());
    QVERIFY(lines[4].startsWith("search,"));
    QString why;
    QVERIFY(!table.SaveCsv(m_dir->filePath("no/such/folder/m.csv"), &why));
    QVERIFY(!why.isEmpty());

    // Delete removes the selected marker
    table.twMarkers->setCurrentCell(1, 0);
    QTest::keyClick(table.twMarkers, Qt::Key_Delete);
    QVERIFY(!markers.Used(1));
    QCOMPARE(table.twMarkers->rowCount(), 2);

    // sets from the window
    table.AskSetName = [] { return QStringLiteral("20m"); };
    table.btSaveSet->click();
    QCOMPARE(table.cbSets->currentText(), QStringLiteral("20m"));
    markers.Clear();
    table.btLoadSet->click();
    QVERIFY(markers.Used(0));
}

void TestMarkers::tableRemembersOpenAndPlace()
{
    {
        QWidget window;
        QMenu view;
        TMarkerTools tools(&window);
        tools.Install(&view);
        QVERIFY(!tools.Table()->isVisible());
        QVERIFY(!tools.markers1->isChecked());
        tools.markers1->trigger();
        QVERIFY(tools.Table()->isVisible());
        tools.Table()->setGeometry(120, 90, 940, 300);
        tools.Table()->SaveState();
    }
    QVERIFY(ReadIniBool("markers", "open", false));
    QCOMPARE(ReadIniInt("markers", "width", 0), 940);
    QWidget window;
    QMenu view;
    TMarkerTools tools(&window);
    tools.Install(&view);
    QVERIFY(tools.Table()->isVisible());
    QVERIFY(tools.markers1->isChecked());
    QCOMPARE(tools.Table()->size(), QSize(940, 300));
    // closed by hand: remembered at once
    tools.Table()->close();
    QVERIFY(!tools.markers1->isChecked());
    QVERIFY(!ReadIniBool("markers", "open", true));
}

void TestMarkers::mainWindowFeedsMarkersEachSweep()
{
    TVelquorApp app;
    TfrmMain* w = app.frmMain;
    QVERIFY(w->MarkerTools);
    QVERIFY(w->view1->actions().contains(w->MarkerTools->markers1));
    TMarkers& markers = *w->MarkerTools->Markers;
    markers.Place(300e6);
    // a file opened is a new sweep too
    QVERIFY(OpenFixture(w, "golden_gentle.csv", m_dir->filePath("sweep.csv")));
    QCOMPARE(markers.Points(), w->Document->Sweep().Points());
    QCOMPARE(markers.PointHz(0), SweepPointHz(w->Document->Sweep(), markers.Index(0)));
}

void TestMarkers::clickDragAndKeysOnPanesAndChart()
{
    TVelquorApp app;
    TfrmMain* w = app.frmMain;
    QVERIFY(ShowWindow(w));
    QVERIFY(OpenFixture(w, "golden_gentle.csv", m_dir->filePath("sweep.csv")));
    TMarkers& markers = *w->MarkerTools->Markers;
    QCOMPARE(markers.Points(), 101);
    TfrmXYBase& panes = *app.frmXYBase;
    QWidget* box = panes.PaintBox(1);
    const QRect area = PanePlotArea(box->size(), panes.State(), 1);

    // a click away from any marker places the next one at the point under it
    const QPoint click(area.left() + area.width() / 3, area.center().y());
    QTest::mouseClick(box, Qt::LeftButton, {}, click);
    QVERIFY(markers.Used(0));
    const int first = nearestPoint(markers.Frequencies(),
                                   PaneFrequencyAt(panes.State(), 1, box->size(), click.x()) * 1e6);
    QCOMPARE(markers.Index(0), first);
    QCOMPARE(panes.Markers(1).size(), size_t(1));
    QCOMPARE(panes.Markers(2).size(), size_t(1));
    QCOMPARE(panes.Markers(1)[0].label, QStringLiteral("M1"));
    QCOMPARE(w->Chart()->Markers().size(), size_t(1));

    // drawn in its colour, over the picture, without drawing the pane again
    QPointF at;
    QVERIFY(PaneMarkerPoint(panes.State(), 1, area, first, at));
    const QImage shown = box->grab().toImage();
    bool coloured = false;
    const QRect bounds = PaneMarkerBounds(at);
    for (int y = bounds.top(); y <= bounds.bottom(); ++y)
        for (int x = bounds.left(); x <= bounds.right(); ++x)
            coloured |= shown.pixel(x, y) == TMarkerTools::kColors[0];
    QVERIFY(coloured);

    // a press on the marker takes it, a drag moves it; no new marker
    const int draws = panes.DrawCount(1);
    const QPoint grip = bounds.center();
    QTest::mousePress(box, Qt::LeftButton, {}, grip);
    QMouseEvent move(QEvent::MouseMove, QPointF(area.left() + area.width() / 2, grip.y()),
                     box->mapToGlobal(QPointF(0, 0)), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(box, &move);
    QTest::mouseRelease(box, Qt::LeftButton, {}, QPoint(area.left() + area.width() / 2, grip.y()));
    QVERIFY(!markers.Used(1));
    QVERIFY(markers.Index(0) > first);
    QCOMPARE(panes.DrawCount(1), draws);

    // keys while the pane has the focus
    box->setFocus();
    const int before = markers.Index(0);
    QTest::keyClick(box, Qt::Key_Right);
    QCOMPARE(markers.Index(0), before + 1);
    QTest::keyClick(box, Qt::Key_Left);
    QTest::keyClick(box, Qt::Key_Left);
    QCOMPARE(markers.Index(0), before - 1);
    QTest::keyClick(box, Qt::Key_Delete);
    QVERIFY(!markers.Any());
    QVERIFY(panes.Markers(1).empty());

    // on the Smith chart: the sample under the click
    TSmithChart& chart = *w->Chart();
    const TVNASample p = chart.Points()[40];
    QTest::mouseClick(chart.PaintBox(), Qt::LeftButton, {}, QPoint(qRound(p.re), qRound(p.im)));
    QVERIFY(markers.Used(0));
    QCOMPARE(markers.Index(0), chart.FindNearestPoint(qRound(p.re), qRound(p.im)).index);
    QCOMPARE(chart.Markers().size(), size_t(1));
    QCOMPARE(chart.MarkerAt(qRound(p.re), qRound(p.im)), 0);
    // typing in a frequency field never moves a marker
    w->edStartF->setFocus();
    const int kept = markers.Index(0);
    QTest::keyClick(w->edStartF, Qt::Key_Left);
    QCOMPARE(markers.Index(0), kept);
}

void TestMarkers::markersStandAgainAfterARestart()
{
    const QString ini = QString::fromStdString(IniFileName());
    {
        // a run without markers leaves the settings file without them
        TVelquorApp app;
        app.frmMain->close();
        QVERIFY(!readIni(ini).contains("[markers]"));
    }
    {
        TVelquorApp app;
        TMarkers& markers = *app.frmMain->MarkerTools->Markers;
        markers.SetSweep(ResistiveSweep(kGrid, 100.0));
        markers.Place(144.0e6);
        markers.Place(145.2e6);
        markers.Remove(0);   // M2 keeps its number
        app.frmMain->close();
    }
    {
        TVelquorApp app;
        TMarkers& markers = *app.frmMain->MarkerTools->Markers;
        QVERIFY(!markers.Used(0));
        QVERIFY(markers.Used(1));
        // on the first sweep shown, at the point nearest where it was put
        markers.SetSweep(ResistiveSweep(kGrid, 100.0));
        QCOMPARE(markers.PointHz(1), 145.2e6);
        markers.Remove(1);
        app.frmMain->close();
    }
    {
        // all removed: none come back; a hand-edited entry that does not read places none
        TVelquorApp app;
        QVERIFY(!app.frmMain->MarkerTools->Markers->Any());
        WriteIniString("markers", "placed", "145M abc");
    }
    TVelquorApp app;
    QVERIFY(!app.frmMain->MarkerTools->Markers->Any());
}

QTEST_MAIN(TestMarkers)
#include "test_markers.moc"
