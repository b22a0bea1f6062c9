// Readable at every size: the axis labels of a pane are never cut off, however
// narrow it gets, and no splitter squeezes a pane or the plot column away.
#include "data/settings.h"
#include "plots/plotcolumn.h"
#include "plots/plotfeed.h"
#include "plots/xybase.h"

#include <QPainter>
#include <QRegularExpression>
#include <QSplitter>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The panes as the program shows every sweep: -80..0 dB, -270..270 degrees.
TPlotState ProgramState(bool phase)
{
    TPlotState s;
    s.FreqMin = 0.1f;
    s.FreqMax = 900.0f;
    s.MagMin = kPlotMagMin;
    s.MagMax = kPlotMagMax;
    s.PhiMin = kPlotPhiMin;
    s.PhiMax = kPlotPhiMax;
    s.PaneCaption = {QStringLiteral("S11"), QStringLiteral("S21")};
    s.ShowPhi = {phase, phase};
    return s;
}

// Drags a splitter's handle by the mouse to a point of the splitter.
void Drag(QSplitter* splitter, int handle, QPoint to)
{
    QSplitterHandle* h = splitter->handle(handle);
    const QPoint from = h->rect().center();
    QTest::mousePress(h, Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(h, h->mapFrom(splitter, to));
    QTest::mouseRelease(h, Qt::LeftButton, Qt::NoModifier, h->mapFrom(splitter, to));
    QCoreApplication::processEvents();
}

}   // namespace

class TestPlotLayout : public QObject {
    Q_OBJECT

private slots:
    void init() { QTest::failOnWarning(QRegularExpression(".*")); }

    void labelsNeverCutOff_data();
    void labelsNeverCutOff();
    void widePanesKeepTheirInsets();
    void panesNeverSqueezedAway();
    void columnNeverSqueezedAway();
};

void TestPlotLayout::labelsNeverCutOff_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("phase");
    for (const QSize& size : {QSize(1200, 400), QSize(600, 300), QSize(400, 200), QSize(300, 250), QSize(250, 150),
                              QSize(200, 300), QSize(150, 300), QSize(120, 200)})
        for (bool phase : {true, false})
            QTest::newRow(qPrintable(
                QStringLiteral("%1x%2 phase %3").arg(size.width()).arg(size.height()).arg(phase ? "on" : "off")))
                << size << phase;
}

void TestPlotLayout::labelsNeverCutOff()
{
    QFETCH(QSize, size);
    QFETCH(bool, phase);
    const TPlotState state = ProgramState(phase);
    QImage img(size, QImage::Format_RGB32);
    QPainter p(&img);
    const std::vector<QRect> labels = DrawPlotPane(p, size, state, 1, state.MagColor, state.PhiColor, 0);
    p.end();
    const QRect plot = PanePlotArea(size, state, 1);
    int left = 0, right = 0;
    for (const QRect& r : labels) {
        // Inside the outline, "-20" with its minus sign.
        QVERIFY2(r.left() >= 1 && r.right() <= size.width() - 2,
                 qPrintable(QStringLiteral("label at %1..%2").arg(r.left()).arg(r.right())));
        left += r.right() < plot.left();
        right += r.left() > plot.right();
    }
    QVERIFY(left >= 2);
    QVERIFY(right >= 2);
    // The plot area the drawing used is the one reported: the magnitude axis stands on its left edge.
    QCOMPARE(img.pixelColor(plot.left(), (plot.top() + plot.bottom()) / 2), state.MagColor);
}

void TestPlotLayout::widePanesKeepTheirInsets()
{
    // 5 % of the width and 10 pixels on the left, 55 on the right, 25 above, 50 below.
    QCOMPARE(PanePlotArea(QSize(1200, 400), ProgramState(true), 1), QRect(QPoint(70, 65), QPoint(1144, 349)));
    QCOMPARE(PanePlotArea(QSize(600, 300), ProgramState(false), 2), QRect(QPoint(40, 55), QPoint(544, 249)));
}

void TestPlotLayout::panesNeverSqueezedAway()
{
    QTemporaryDir dir;
    SetProgramPath(dir.filePath("velquor.exe").toStdString());
    TPlotColumn column;
    column.resize(300, 504);
    column.show();
    QVERIFY(QTest::qWaitForWindowExposed(&column));
    column.ShowS21Changed(true, true);
    QSplitter* splitter = column.Splitter1();

    Drag(splitter, 1, QPoint(150, 0));
    QCOMPARE(column.paS11()->height(), kMinPaneHeight);
    Drag(splitter, 1, QPoint(150, 504));
    QCOMPARE(column.paS21()->height(), kMinPaneHeight);
    QCOMPARE(column.paS11()->height(), 504 - kPlotSplitterWidth - kMinPaneHeight);
    // A stored height the window restores is held to the same least height.
    column.SetS11Height(3);
    QCOMPARE(column.paS11()->height(), kMinPaneHeight);
    QVERIFY(column.minimumHeight() >= 2 * kMinPaneHeight + kPlotSplitterWidth);
}

void TestPlotLayout::columnNeverSqueezedAway()
{
    // As in the main window: the plot column beside the Smith panel, which keeps its 300 pixels.
    QWidget window;
    window.resize(900, 500);
    auto* splitter = new QSplitter(Qt::Horizontal, &window);
    splitter->setChildrenCollapsible(false);
    auto* column = new TPlotColumn;
    auto* smith = new QWidget;
    smith->setMinimumWidth(300);
    splitter->addWidget(column);
    splitter->addWidget(smith);
    splitter->setGeometry(0, 0, 900, 500);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    Drag(splitter, 1, QPoint(0, 250));
    QCOMPARE(column->width(), kMinColumnWidth);
    Drag(splitter, 1, QPoint(900, 250));
    QCOMPARE(smith->width(), 300);
    QCOMPARE(column->width(), 900 - splitter->handleWidth() - 300);
}

QTEST_MAIN(TestPlotLayout)
#include "test_plot_layout.moc"
