// The whole program's window offscreen, against a real settings file in a
// scratch directory: pictures of its parts, saved and copied; reference
// traces drawn, listed, and brought back at the next start.
#include "app/filecommands.h"
#include "app/mainwindow.h"
#include "session/sweepdocument.h"
#include "app/picturecommands.h"
#include "session/references.h"
#include "app/referenceview.h"
#include "app/velquorapp.h"
#include "device/measurementcontrol.h"
#include "device/vnadevice.h"
#include "data/datafile.h"
#include "data/settings.h"
#include "plots/plotcolumn.h"
#include "plots/xybase.h"
#include "smith/smithchart.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QFileDialog>
#include <QMenu>
#include <QMimeData>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

#include <memory>

namespace {

// The fixture directory is joined to "/" when the test is compiled, so VELQUOR_FIXTURES has to be
// a string literal. The name may hold a subdirectory, as in "touchstone/db_khz.s1p".
QString fixture(const char* name)
{
    return QStringLiteral(VELQUOR_FIXTURES "/") + QLatin1String(name);
}

// Whether the bytes are well-formed XML, its lines drawn in one colour, its pictures.
struct SvgCount {
    bool wellFormed = false;
    int lines = 0;   // polylines and paths stroked in the colour asked for
    int images = 0;
};
// Walks the elements with a stack of strokes, because a curve may take its colour from a group
// around it: in <g stroke="#ff0000"><path/></g> the path counts as one line of "#ff0000". The
// colour is compared as text, so it must be spelled as the SVG spells it. Broken XML ends the loop
// early; the counts up to there stay and wellFormed is false.
SvgCount countSvg(const QByteArray& bytes, const QString& stroke)
{
    SvgCount c;
    QXmlStreamReader xml(bytes);
    // The null entry at the bottom gives the root element something to inherit and is never popped
    // while the tags balance.
    QStringList strokes{QString()};   // the stroke each open element has or inherits
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        // The reader also reports an end for a self-closing element, so each push below meets one
        // pop.
        if (token == QXmlStreamReader::EndElement)
            strokes.removeLast();
        if (token != QXmlStreamReader::StartElement)
            continue;
        const auto own = xml.attributes().value(QLatin1String("stroke"));
        // Pushed for each element whatever its name, since the pop above does not look at names
        // either.
        strokes << (own.isEmpty() ? strokes.constLast() : own.toString());
        const QStringView name = xml.name();
        if ((name == QLatin1String("polyline") || name == QLatin1String("path")) && strokes.constLast() == stroke)
            ++c.lines;
        if (name == QLatin1String("image"))
            ++c.images;
    }
    c.wellFormed = !xml.hasError();
    return c;
}

}   // namespace

// Each test works on its own scratch directory and its own program. The helpers below reach
// through m_app, so a test calls start() before any of them; differenceValues() does without, as
// it uses a TReferences of its own.
class TestExchangeWindow : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void pictureEntries();
    void savePicture_data();
    void savePicture();
    void pictureNeedsKnownExtension();
    void copyPicture();

    void referencesDrawnAndListed();
    void referencesSurviveRestart();
    void referenceRefusals();
    void differenceValues_data();
    void differenceValues();
    void differenceInPanes();

private:
    void start();
    TPictureCommands& pictures() const { return *m_app->frmMain->findChild<TPictureCommands*>(); }
    void openSweep(const QString& path);
    TReferences& refs() const { return *m_app->frmMain->findChild<TReferences*>(); }
    TReferenceView& refView() const { return *m_app->frmMain->findChild<TReferenceView*>(); }
    void loadReference(const QString& path);

    // Declared before m_app and therefore destroyed after it: the settings folder outlives the
    // program that uses it.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TVelquorApp> m_app;
};

// Runs before each test and each data row, so no settings or stored references carry over from one
// to the next.
void TestExchangeWindow::init()
{
    // Any warning fails the test, except messages that begin with one of the three listed
    // complaints about what the platform plugin cannot do; the negative lookahead leaves those
    // out.
    QTest::failOnWarning(QRegularExpression(
        "^(?!This plugin does not support (propagateSizeHints\\(\\)|raise\\(\\)|grabbing the keyboard)).*"));
    m_dir = std::make_unique<QTemporaryDir>();
    // Has to come before start(): settings and stored sweeps go to the folder of this path. No
    // file of that name needs to exist.
    SetProgramPath(m_dir->filePath("velquor.exe").toStdString());
}

void TestExchangeWindow::cleanup()
{
    // The program goes first, while its folder is still there.
    m_app.reset();
    m_dir.reset();
}

// Also serves as the second start in a restart test, on the same settings folder. It waits until
// the window is active, which the shortcut in copyPicture() relies on.
void TestExchangeWindow::start()
{
    m_app = std::make_unique<TVelquorApp>();
    TfrmMain* w = m_app->frmMain;
    w->show();
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
    QVERIFY(!w->FirstActivationPending());
}

// Opens a file through the menu action with the dialog replaced by a fixed answer, and takes the
// status text as proof that it loaded: "file comment:" is 13 characters long.
void TestExchangeWindow::openSweep(const QString& path)
{
    TfrmMain* w = m_app->frmMain;
    // The path is captured by copy because the function stays in the window after this call
    // returns.
    w->FileCommands().ExecuteDialog = [path](QFileDialog*) { return path; };
    w->open1->trigger();
    QCOMPARE(w->StatusText(2).left(13), QStringLiteral("file comment:"));
}

void TestExchangeWindow::pictureEntries()
{
    start();
    TfrmMain* w = m_app->frmMain;
    QStringList visible;
    // Hidden entries and separators are skipped; what remains is compared in order, so moving an
    // entry fails the test as well.
    for (QAction* a : w->file1->actions())
        if (a->isVisible() && !a->isSeparator())
            visible << a->text();
    QCOMPARE(visible, (QStringList{"save", "open", "open Touchstone…", "export Touchstone…", "export CSV…",
                                   "save picture…", "copy picture…", "exit"}));
    QCOMPARE(pictures().copyPicture->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+C")));
}

void TestExchangeWindow::savePicture_data()
{
    QTest::addColumn<int>("area");
    QTest::addColumn<QString>("ext");
    QTest::addColumn<bool>("curveAsLines");
    // Three areas times two formats give six rows, such as "plot column svg". The last value
    // matters only to the svg rows, since the png rows compare pixels and return before it is
    // used.
    for (const auto& [area, name, lines] :
         {std::tuple{TPictureArea::Window, "window", true}, std::tuple{TPictureArea::PlotColumn, "plot column", true},
          std::tuple{TPictureArea::Smith, "Smith chart", false}}) {
        QTest::addRow("%s png", name) << int(area) << "png" << lines;
        QTest::addRow("%s svg", name) << int(area) << "svg" << lines;
    }
}

void TestExchangeWindow::savePicture()
{
    QFETCH(int, area);
    QFETCH(QString, ext);
    QFETCH(bool, curveAsLines);
    start();
    openSweep(fixture("golden_gentle.csv"));
    TPictureCommands& p = pictures();
    const QString path = m_dir->filePath("picture." + ext);
    QStringList titles;
    // Stands in for the user's choice of area; the column holds an int because that is what
    // ChooseArea returns.
    p.ChooseArea = [area] { return area; };
    p.ExecuteDialog = [&](QFileDialog* d) {
        titles << d->windowTitle();
        return path;
    };
    p.savePicture->trigger();
    QCOMPARE(titles.size(), 1);
    QVERIFY(QFile::exists(path));
    QWidget* shown = p.AreaWidget(TPictureArea(area));
    if (ext == "png") {
        // the pixels of the screen
        const QImage saved(path);
        // Both sides are brought to one format without alpha, so only the colours of the pixels
        // can differ, not how the file or the grab stores them.
        QCOMPARE(saved.convertToFormat(QImage::Format_RGB32),
                 shown->grab().toImage().convertToFormat(QImage::Format_RGB32));
        return;
    }
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray svg = f.readAll();
    const SvgCount c = countSvg(svg, m_app->frmXYBase->State().MagColor.name());
    QVERIFY(c.wellFormed);
    // The SVG's coordinates are the widget's own size: a widget 640 by 480 must give viewBox="0 0
    // 640 480".
    QVERIFY(svg.contains(QByteArray("viewBox=\"0 0 ") + QByteArray::number(shown->width()) + ' '
                         + QByteArray::number(shown->height()) + '"'));
    // the magnitude curves (and axes lines of that colour) are lines; the chart is its picture
    if (curveAsLines)
        QVERIFY2(c.lines >= 2, qPrintable(QString::number(c.lines)));
    else
        QCOMPARE(c.images, 1);
}

void TestExchangeWindow::pictureNeedsKnownExtension()
{
    start();
    TPictureCommands& p = pictures();
    QStringList errors;
    p.ShowError = [&](const QString& text) { errors << text; };
    // 0 is a real choice of area, so the refusal below comes from the extension; -1 further down
    // means that nothing was chosen.
    p.ChooseArea = [] { return 0; };
    const QString path = m_dir->filePath("picture.gif");
    p.ExecuteDialog = [&](QFileDialog*) { return path; };
    p.savePictureClick();
    QCOMPARE(errors.size(), 1);
    QVERIFY(errors.first().contains(".svg"));
    QVERIFY(!QFile::exists(path));
    // nothing chosen: no dialog at all
    p.ChooseArea = [] { return -1; };
    p.ExecuteDialog = [](QFileDialog*) -> QString {
        // Ends the whole test program if a dialog is asked for; the return after it only satisfies
        // the declared type.
        qFatal("no dialog expected");
        return {};
    };
    p.savePictureClick();
}

void TestExchangeWindow::copyPicture()
{
    start();
    openSweep(fixture("golden_gentle.csv"));
    TPictureCommands& p = pictures();
    p.ChooseArea = [] { return int(TPictureArea::PlotColumn); };
    // Sent as keys to the main window, so the shortcut itself is tested and not just the action
    // behind it.
    QTest::keyClick(m_app->frmMain, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    const QMimeData* data = QApplication::clipboard()->mimeData();
    QVERIFY(data && data->hasImage());
    const QImage copied = qvariant_cast<QImage>(data->imageData());
    QCOMPARE(copied.size(), m_app->frmMain->paRight->grab().toImage().size());
    // The same clipboard entry offers the picture as SVG too, with its curves still lines.
    QVERIFY(countSvg(data->data("image/svg+xml"), m_app->frmXYBase->State().MagColor.name()).lines >= 2);
}

// Checks nothing itself, because referenceRefusals() also uses it for files that must be refused;
// callers look at the errors or the count.
void TestExchangeWindow::loadReference(const QString& path)
{
    refView().ExecuteDialog = [path](QFileDialog*) { return path; };
    refView().loadReference->trigger();
}

void TestExchangeWindow::referencesDrawnAndListed()
{
    start();
    openSweep(fixture("golden_gentle.csv"));
    TfrmMain* w = m_app->frmMain;
    // Pictures without references, kept for two comparisons: they must differ once references are
    // drawn and match again when all are removed.
    const QImage plain = m_app->frmXYBase->PaneImage(1);
    const QImage plainChart = w->Chart()->Image();
    QStringList errors;
    refView().ShowError = [&](const QString& text) { errors << text; };

    // The order fixes the indices used below: the stored sweep is 0, db_khz.s1p is 1 and
    // golden_awkward.csv is 2.
    refView().storeReference->trigger();
    loadReference(fixture("touchstone/db_khz.s1p"));
    loadReference(fixture("golden_awkward.csv"));
    QCOMPARE(errors, QStringList());
    QCOMPARE(refs().Count(), 3);
    // the stored sweep is a data file in the settings folder, read back as it was
    QVERIFY(refs().At(0).stored);
    QCOMPARE(QFileInfo(refs().At(0).file).absolutePath(), QFileInfo(m_dir->path()).absoluteFilePath());
    const TDataFileResult back = LoadDataFile(refs().At(0).file.toStdString(), '.');
    QVERIFY(back.ok);
    QCOMPARE(back.S11Data.size(), w->Document->Sweep().S11Data.size());
    QCOMPARE(refs().At(1).name, QStringLiteral("db_khz.s1p"));

    // on both panes (the one-port file only on S11) and on the chart, under the sweep's own curves
    QCOMPARE(m_app->frmXYBase->State().ExtraTraces[0].size(), size_t(3));
    QCOMPARE(m_app->frmXYBase->State().ExtraTraces[1].size(), size_t(2));
    QCOMPARE(w->Chart()->ExtraTraces().size(), size_t(3));
    QVERIFY(m_app->frmXYBase->PaneImage(1) != plain);
    QVERIFY(w->Chart()->Image() != plainChart);
    QVERIFY(m_app->frmXYBase->PaneImage(1).pixelColor(0, 0).isValid());

    // listed by name, ticked while shown
    w->findChild<TReferenceView*>()->references->trigger();
    TfrmReferences* list = refView().Window();
    QVERIFY(list->isVisible());
    QCOMPARE(list->lbReferences->count(), 3);
    QCOMPARE(list->lbReferences->item(1)->text(), QStringLiteral("db_khz.s1p"));
    QCOMPARE(list->lbReferences->item(0)->checkState(), Qt::Checked);
    // Unticking the row must reach the references and from there the plots: the chart goes from 3
    // traces to 2 and the S21 pane from 2 to 1.
    list->lbReferences->item(0)->setCheckState(Qt::Unchecked);
    QVERIFY(!refs().At(0).shown);
    QCOMPARE(w->Chart()->ExtraTraces().size(), size_t(2));
    QCOMPARE(m_app->frmXYBase->State().ExtraTraces[1].size(), size_t(1));

    // removed, a stored sweep's file goes with it (once the user agreed); with none left the pictures are as before
    w->ExecuteMessage = [](const QString&, DlgKind, std::uint32_t) { return DlgResult::Yes; };
    // Copied before the removal, after which index 0 is another reference.
    const QString storedFile = refs().At(0).file;
    list->lbReferences->setCurrentRow(0);
    list->btRemove->click();
    QVERIFY(!QFile::exists(storedFile));
    QCOMPARE(list->lbReferences->count(), 2);
    // The rest move up after each removal, so row 0 is the next one each time.
    for (int n = 0; n < 2; ++n) {
        list->lbReferences->setCurrentRow(0);
        list->btRemove->click();
    }
    QCOMPARE(refs().Count(), 0);
    QCOMPARE(m_app->frmXYBase->PaneImage(1), plain);
    QCOMPARE(w->Chart()->Image(), plainChart);
}

void TestExchangeWindow::referencesSurviveRestart()
{
    start();
    openSweep(fixture("golden_gentle.csv"));
    refView().storeReference->trigger();
    loadReference(fixture("touchstone/series_r75.s2p"));
    // One hidden reference and a difference from the other, so that the restart has both settings
    // to bring back.
    refs().SetShown(1, false);
    refs().SetDifferenceFrom(0);
    const QString stored = refs().At(0).file;
    // The old program must be gone before start(), which builds the new one before it lets go of
    // the one m_app holds.
    m_app.reset();

    start();
    QCOMPARE(refs().Count(), 2);
    QCOMPARE(refs().At(0).file, stored);
    QVERIFY(refs().At(0).shown);
    QCOMPARE(refs().At(1).name, QStringLiteral("series_r75.s2p"));
    QVERIFY(!refs().At(1).shown);
    QCOMPARE(refs().DifferenceFrom(), 0);
    // Only the shown reference is drawn, hence one trace; the check is repeated for a while in
    // case the chart is filled after the start.
    QTRY_COMPARE(m_app->frmMain->Chart()->ExtraTraces().size(), size_t(1));

    // a file gone since is left out and named; the rest stays
    m_app.reset();
    QVERIFY(QFile::remove(stored));
    start();
    QCOMPARE(refs().Count(), 1);
    QCOMPARE(refs().At(0).name, QStringLiteral("series_r75.s2p"));
    // The difference was taken from the missing file, so it falls back to none instead of moving
    // to the reference that now has index 0.
    QCOMPARE(refs().DifferenceFrom(), -1);
    QVERIFY(m_app->frmMain->StatusText(1).contains(QFileInfo(stored).fileName()));
}

void TestExchangeWindow::referenceRefusals()
{
    start();
    QStringList errors;
    refView().ShowError = [&](const QString& text) { errors << text; };
    loadReference(fixture("bad_number.csv"));
    QCOMPARE(errors.size(), 1);
    QVERIFY(errors.first().contains("bad_number.csv"));
    QCOMPARE(refs().Count(), 0);
    // The same file may be loaded again and again; each load takes a place of its own.
    for (int i = 0; i < TReferences::kMax; ++i)
        loadReference(fixture("golden_gentle.csv"));
    QCOMPARE(refs().Count(), TReferences::kMax);
    loadReference(fixture("golden_gentle.csv"));
    // Storing the sweep counts against the same limit as loading. The three errors are the bad
    // file, the load beyond the limit and this one.
    refView().storeReference->trigger();
    QCOMPARE(refs().Count(), TReferences::kMax);
    QCOMPARE(errors.size(), 3);
    QVERIFY(errors.last().contains("remove one"));
}

void TestExchangeWindow::differenceValues_data()
{
    QTest::addColumn<bool>("sameGrid");
    QTest::newRow("same frequencies") << true;
    QTest::newRow("reference on another grid") << false;
}

// Half the amplitude against a quarter gives 20*log10(0.5/0.25) = +6.02 dB, and 0 minus 90 degrees
// gives -90. The reference passes through a data file first, so the tolerances leave room for
// rounding.
void TestExchangeWindow::differenceValues()
{
    QFETCH(bool, sameGrid);
    // sweep: 0.5 at 0 degrees (-6.02 dB); reference: 0.25 at 90 degrees from 2 to 8 MHz
    TSweepRecord sweep;
    sweep.S11Data = TVNADataFld(11, TVNASample{0.5f, 0.0f});
    sweep.S21Data = TVNADataFld(11, TVNASample{0.1f, 0.0f});
    for (int i = 0; i <= 10; ++i)
        sweep.FreqHz.push_back(1.0e6 * i);
    sweep.StartFreq = 0.0f;
    sweep.StopFreq = 10.0e6f;
    TSweepRecord ref = sweep;
    ref.FreqHz.clear();
    ref.S11Data.clear();
    // The other grid has 13 points, 2.0 to 8.0 MHz in steps of 0.5, so it differs from the sweep's
    // in spacing as well as in range.
    for (int i = 0; i <= (sameGrid ? 10 : 12); ++i) {
        ref.FreqHz.push_back(sameGrid ? 1.0e6 * i : 2.0e6 + 0.5e6 * i);
        ref.S11Data.push_back({0.0f, 0.25f});
    }
    ref.S21Data = ref.S11Data;
    QTemporaryDir dir;
    const QString file = dir.filePath("ref.csv");
    QVERIFY(WriteDataFile(file.toStdString(), ref, "pair"));
    TReferences refs;
    QString error;
    QVERIFY2(refs.Load(file, &error), qPrintable(error));
    const std::vector<TraceDifference> d = refs.Difference(sweep, 0, 1);
    QCOMPARE(d.size(), size_t(11));
    for (int i = 0; i <= 10; ++i) {
        // The result keeps the sweep's 11 points. On the other grid 0, 1, 9 and 10 MHz lie outside
        // the reference and must be NaN, not values carried on from its ends.
        const bool covered = sameGrid || (i >= 2 && i <= 8);
        QCOMPARE(std::isnan(d[size_t(i)].db), !covered);
        if (!covered)
            continue;
        QVERIFY(std::fabs(d[size_t(i)].db - 20.0 * std::log10(2.0)) < 1e-5);
        QVERIFY(std::fabs(d[size_t(i)].deg - -90.0) < 1e-4);
    }
}

void TestExchangeWindow::differenceInPanes()
{
    start();
    openSweep(fixture("golden_gentle.csv"));
    TfrmMain* w = m_app->frmMain;
    loadReference(fixture("golden_awkward.csv"));
    // Entry 0 of the box is no difference, so entry 1 is reference 0.
    refView().Window()->cbDifference->setCurrentIndex(1);
    QCOMPARE(refs().DifferenceFrom(), 0);
    // Held by reference, so the checks after the later steps see the state as it is then.
    const TPlotState& state = m_app->frmXYBase->State();
    const std::vector<TraceDifference> d = refs().Difference(w->Document->Sweep(), 0, 1);
    QCOMPARE(state.MagValues[0].size(), d.size());
    for (size_t i = 0; i < d.size(); ++i) {
        QCOMPARE(state.MagValues[0][i], float(d[i].db));
        QCOMPARE(state.PhiValues[0][i], float(d[i].deg));
    }
    QVERIFY(state.PaneCaption[0].contains("golden_awkward.csv"));
    // its dB axis holds the difference
    QVERIFY(state.View[0].set);
    // Points without a difference are let through, as a NaN would fail any comparison with the
    // axis.
    for (const TraceDifference& v : d)
        QVERIFY(!std::isfinite(v.db) || (state.View[0].min <= v.db && v.db <= state.View[0].max));
    // a new sweep keeps the difference; choosing nothing brings the sweep back
    w->Device->Sweep = w->Document->Sweep();
    emit w->Controls->plotRequested();
    QCOMPARE(state.MagValues[0][0], float(d[0].db));
    refView().Window()->cbDifference->setCurrentIndex(0);
    QCOMPARE(state.MagMax, 0.0f);
    QVERIFY(!state.View[0].set);
    QCOMPARE(state.PaneCaption[0], QStringLiteral("S11"));
    // With the difference off, the reference is drawn as a curve of its own again.
    QCOMPARE(state.ExtraTraces[0].size(), size_t(1));
}

QTEST_MAIN(TestExchangeWindow)
#include "test_exchangewindow.moc"
