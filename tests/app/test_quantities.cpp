// Every row of the quantities' table against everything that reads it: the
// view menu's entry, the pane's axis, the vertical-scale window, the settings
// file and velquor-cli render. Rows and panes come from the table itself, so a
// new quantity is tested by adding it.
#include "analysis/quantity.h"
#include "app/displaymenu.h"
#include "app/displaywindows.h"
#include "app/velquorapp.h"
#include "data/settings.h"
#include "plots/xybase.h"
#include "tests/cli/clirun.h"
#include "windowrig.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

const QString kSweepFile = kFixtures + QStringLiteral("/golden_gentle.csv");

QString title(const TQuantity& row)
{
    return QString::fromStdString(quantityTitle(row.q));
}
QString entryName(int pane, const TQuantity& row)
{
    return QString::fromLatin1(paneWord(pane)) + QLatin1String(row.word);
}

// The quantity entries of a pane's menu, in their order.
QStringList entriesOf(const QMenu* menu)
{
    QStringList names;
    for (const QAction* a : menu->actions())
        if (a->isCheckable())
            names << a->objectName();
    return names;
}

// The texts an SVG draws, run together: a title may be drawn in pieces (a
// symbol in another font).
QString svgText(const QByteArray& svg)
{
    QString text;
    static const QRegularExpression node(QStringLiteral(">([^<]*)</text>"));
    for (const QRegularExpressionMatch& m : node.globalMatch(QString::fromUtf8(svg)))
        text += m.captured(1);
    return text;
}

// A scale unlike the row's first one, as the window may have taken it.
TPaneScaleChoice otherScale(const TQuantity& row)
{
    const TPaneScaleChoice& first = row.scale;
    return {!first.autoScale, row.floorFixed ? first.min : first.min - 1.25, first.max + 2.5};
}

}   // namespace

class TestQuantities : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void eachRow_data();
    void eachRow();
    void panesListTheirRowsInOrder();

private:
    void start();
    TDisplayMenu& display() { return *m_app->frmMain->Display; }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TVelquorApp> m_app;
};

void TestQuantities::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    SetProgramPath(m_dir->filePath(QStringLiteral("velquor")).toStdString());
}

void TestQuantities::cleanup()
{
    m_app.reset();
    m_dir.reset();
}

void TestQuantities::start()
{
    m_app.reset();
    m_app = std::make_unique<TVelquorApp>();
    QVERIFY(windowrig::ShowWindow(m_app->frmMain));
}

void TestQuantities::eachRow_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("pane");
    for (int pane : {1, 2})
        for (size_t i = 0; i < kPaneQuantityCount; ++i) {
            const TQuantity& row = kQuantities[i];
            const char* offered = quantityOnPane(pane, row.q) ? "" : ", not offered";
            QTest::addRow("%s %s%s", paneWord(pane), row.word, offered) << int(i) << pane;
        }
}

void TestQuantities::eachRow()
{
    QFETCH(int, row);
    QFETCH(int, pane);
    const TQuantity& q = kQuantities[row];
    const QString option = QStringLiteral("--") + QLatin1String(paneWord(pane));
    const QString svg = m_dir->filePath(QStringLiteral("pane.svg"));
    const CliRun rendered = cli({"render", kSweepFile, svg, "--view", paneWord(pane), option, q.word});
    start();
    QAction* entry = m_app->frmMain->findChild<QAction*>(entryName(pane, q));

    if (!quantityOnPane(pane, q.q)) {
        QVERIFY(!entry);
        QCOMPARE(rendered.status, 2);
        QVERIFY2(rendered.err.startsWith("velquor-cli: " + option.toUtf8() + " takes "), rendered.err);
        QVERIFY2(!rendered.err.contains(q.word), rendered.err);
        // a settings file edited by hand to it: the usual pane, and said
        WriteIniString("display", paneWord(pane), q.word);
        QStringList unreadable;
        QCOMPARE(TDisplaySettings::Read(&unreadable).quantity[size_t(pane - 1)], PaneQuantity::Db);
        QCOMPARE(unreadable, QStringList(QLatin1String(paneWord(pane)) + QLatin1Char('=') + QLatin1String(q.word)));
        return;
    }

    // velquor-cli render draws it with the quantity's axis
    QCOMPARE(rendered.status, 0);
    QCOMPARE(rendered.err, QByteArray());
    QVERIFY2(svgText(readAll(svg)).contains(title(q)), qPrintable(title(q)));

    // the view menu: its entry in the pane's menu, and the pane shows the row's curves on its axis
    QVERIFY(entry);
    QCOMPARE(entry->text(), QString::fromUtf8(q.menuText));
    QVERIFY((pane == 1 ? display().s11Menu : display().s21Menu)->actions().contains(entry));
    entry->trigger();
    QVERIFY(entry->isChecked());
    QCOMPARE(display().Settings().quantity[size_t(pane - 1)], q.q);
    QCOMPARE(ReadIniString("display", paneWord(pane), ""), std::string(q.word));
    windowrig::OpenFixture(m_app->frmMain, "golden_gentle.csv", m_dir->filePath(QStringLiteral("sweep.csv")));
    const TPaneView& view = m_app->frmXYBase->State().View[size_t(PaneIndex(pane))];
    const auto named = [](const char* name) { return name != nullptr; };
    const size_t names = size_t(std::count_if(q.curveNames.begin(), q.curveNames.end(), named));
    QCOMPARE(m_app->frmXYBase->State().PointCount, 101);
    QCOMPARE(view.set, q.q != PaneQuantity::Db);   // dB with its first scale is the usual pane
    if (view.set) {
        QCOMPARE(view.title, title(q));
        QCOMPARE(view.curves.size(), names > 1 ? names - 1 : size_t(0));
        if (q.floorFixed)
            QCOMPARE(view.min, q.scale.min);
    }

    // the scale window: the row's title, its first scale, and no min where the floor is fixed
    TfrmScale* w = display().ScaleWindow();
    const int i = pane - 1;
    struct {
        QString what, said;
        bool autoScale = false, minAsked = false;
        double max = 0.0;
    } seen;
    const TPaneScaleChoice want = otherScale(q);
    display().Execute = [&](QDialog* d) {
        seen.what = w->laWhat[i]->text();
        seen.autoScale = w->cbAuto[i]->isChecked();
        seen.max = w->edMax[i]->text().toDouble();
        w->cbAuto[i]->setChecked(false);
        seen.minAsked = w->edMin[i]->isEnabled();
        w->cbAuto[i]->setChecked(want.autoScale);
        w->edMin[i]->setText(QString::number(want.min));
        w->edMax[i]->setText(QString::number(want.max));
        w->btOk->click();
        seen.said = w->laError->isVisible() ? w->laError->text() : QString();
        return d->result();
    };
    display().scaleClick();
    QCOMPARE(seen.what, QString::fromLatin1(paneWord(pane)).toUpper() + QLatin1Char(' ') + title(q));
    QCOMPARE(seen.autoScale, q.scale.autoScale);
    QCOMPARE(seen.max, q.scale.max);
    QCOMPARE(seen.minAsked, !q.floorFixed);
    QCOMPARE(seen.said, QString());
    QCOMPARE(display().Settings().Scale(pane).autoScale, want.autoScale);
    QCOMPARE(display().Settings().Scale(pane).min, want.min);
    QCOMPARE(display().Settings().Scale(pane).max, want.max);

    // the settings file: the keys of the row, and back after a restart
    const std::string key = std::string(paneWord(pane)) + "." + q.word + ".";
    QCOMPARE(ReadIniString("display", key + "min", "none") == "none", q.floorFixed);
    QVERIFY(ReadIniString("display", key + "max", "none") != "none");
    QVERIFY(ReadIniString("display", key + "auto", "none") != "none");
    m_app->frmMain->close();
    start();
    QVERIFY(m_app->frmMain->findChild<QAction*>(entryName(pane, q))->isChecked());
    QVERIFY(display().Unreadable().isEmpty());
    const TPaneScaleChoice& read = display().Settings().Scale(pane);
    QCOMPARE(read.autoScale, want.autoScale);
    QCOMPARE(read.min, want.min);
    QCOMPARE(read.max, want.max);
    // the other quantities of the pane kept their first scales
    for (const TQuantity& other : kQuantities)
        if (other.q != q.q) {
            const TPaneScaleChoice& s = display().Settings().scale[size_t(i)][size_t(other.q)];
            QVERIFY(s.autoScale == other.scale.autoScale && s.min == other.scale.min && s.max == other.scale.max);
        }
}

// The menu, both programs' help and velquor-cli's refusals list a pane's quantities in the table's order.
void TestQuantities::panesListTheirRowsInOrder()
{
    start();
    const CliRun help = cli({"render", "--help"});
    const CliRun windowHelp = cli({"--help"}, QStringLiteral(VELQUOR_BIN_DIR "/app/velquor"));
    QCOMPARE(windowHelp.status, 0);
    for (int pane : {1, 2}) {
        QStringList entries, words;
        const QByteArray menuLine = QByteArray(pane == 1 ? "  S11" : "  S21") + " pane shows     ";
        qsizetype at = windowHelp.out.indexOf(menuLine);
        const qsizetype lineEnd = windowHelp.out.indexOf('\n', at);
        QVERIFY2(at >= 0, windowHelp.out);
        for (const TQuantity& row : kQuantities)
            if (quantityOnPane(pane, row.q)) {
                entries << entryName(pane, row);
                words << QLatin1String(row.word);
                at = windowHelp.out.indexOf(row.menuText, at);
                QVERIFY2(at >= 0 && at < lineEnd, row.menuText);
                at += qsizetype(std::strlen(row.menuText));
            }
        QCOMPARE(entriesOf(pane == 1 ? display().s11Menu : display().s21Menu), entries);
        const QString option = QStringLiteral("--") + QLatin1String(paneWord(pane));
        QVERIFY2(QString::fromUtf8(help.out).contains(option + QLatin1Char(' ') + words.join(QLatin1Char('|'))),
                 help.out);
        const CliRun refused = cli({"render", kSweepFile, m_dir->filePath(QStringLiteral("x.png")), option, "smith"});
        QCOMPARE(refused.status, 2);
        const QString last = words.takeLast();
        const QString list = words.isEmpty() ? last : words.join(QStringLiteral(", ")) + QStringLiteral(" or ") + last;
        QCOMPARE(QString::fromUtf8(refused.err), QStringLiteral("velquor-cli: %1 takes %2\n").arg(option, list));
    }
}

QTEST_MAIN(TestQuantities)
#include "test_quantities.moc"
