// The whole program's window offscreen, against a real settings file in a
// scratch directory: pictures of its parts, saved and copied.
#include "app/filecommands.h"
#include "app/mainwindow.h"
#include "app/picturecommands.h"
#include "app/velquorapp.h"
#include "data/settings.h"
#include "plots/plotcolumn.h"
#include "plots/xybase.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QMenu>
#include <QMimeData>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

#include <memory>

namespace {

QString fixture(const char* name) { return QStringLiteral(VELQUOR_FIXTURES "/") + QLatin1String(name); }

// Whether the bytes are well-formed XML, its lines drawn in one colour, its pictures.
struct SvgCount {
    bool wellFormed = false;
    int lines = 0;    // polylines and paths stroked in the colour asked for
    int images = 0;
};
SvgCount countSvg(const QByteArray& bytes, const QString& stroke)
{
    SvgCount c;
    QXmlStreamReader xml(bytes);
    QStringList strokes{QString()};   // the stroke each open element has or inherits
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::EndElement)
            strokes.removeLast();
        if (token != QXmlStreamReader::StartElement)
            continue;
        const auto own = xml.attributes().value(QLatin1String("stroke"));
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

} // namespace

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

private:
    void start();
    TPictureCommands& pictures() const { return *m_app->frmMain->findChild<TPictureCommands*>(); }
    void openSweep(const QString& path);

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TVelquorApp> m_app;
};

void TestExchangeWindow::init()
{
    QTest::failOnWarning(QRegularExpression(
        "^(?!This plugin does not support (propagateSizeHints\\(\\)|raise\\(\\)|grabbing the keyboard)).*"));
    m_dir = std::make_unique<QTemporaryDir>();
    SetProgramPath(m_dir->filePath("velquor.exe").toStdString());
}

void TestExchangeWindow::cleanup()
{
    m_app.reset();
    m_dir.reset();
}

void TestExchangeWindow::start()
{
    m_app = std::make_unique<TVelquorApp>();
    TfrmMain* w = m_app->frmMain;
    w->show();
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
    QVERIFY(!w->FirstActivationPending());
}

void TestExchangeWindow::openSweep(const QString& path)
{
    TfrmMain* w = m_app->frmMain;
    w->FileCommands().ExecuteDialog = [path](QFileDialog*) { return path; };
    w->open1->trigger();
    QCOMPARE(w->StatusText(2).left(13), QStringLiteral("file comment:"));
}

void TestExchangeWindow::pictureEntries()
{
    start();
    TfrmMain* w = m_app->frmMain;
    QStringList visible;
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
    for (const auto& [area, name, lines] : {std::tuple{TPictureArea::Window, "window", true},
                                            std::tuple{TPictureArea::PlotColumn, "plot column", true},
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
        QCOMPARE(saved.convertToFormat(QImage::Format_RGB32), shown->grab().toImage().convertToFormat(QImage::Format_RGB32));
        return;
    }
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray svg = f.readAll();
    const SvgCount c = countSvg(svg, m_app->frmXYBase->State().MagColor.name());
    QVERIFY(c.wellFormed);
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
    QTest::keyClick(m_app->frmMain, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    const QMimeData* data = QApplication::clipboard()->mimeData();
    QVERIFY(data && data->hasImage());
    const QImage copied = qvariant_cast<QImage>(data->imageData());
    QCOMPARE(copied.size(), m_app->frmMain->paRight->grab().toImage().size());
    QVERIFY(countSvg(data->data("image/svg+xml"), m_app->frmXYBase->State().MagColor.name()).lines >= 2);
}

QTEST_MAIN(TestExchangeWindow)
#include "test_exchangewindow.moc"
