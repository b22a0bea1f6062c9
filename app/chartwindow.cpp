/*
 * Shows a chart that a derived class draws, and saves or copies it as a picture. The screen,
 * Picture and Svg all go through the same Draw, so they show the same content. Changes of the
 * document or its markers arrive at Redraw, which either calls redrawNow or starts m_pending to
 * call it later; the paint event then reads the document as it stands at that moment.
 */
#include "app/chartwindow.h"

#include "app/messagedlg.h"
#include "app/picturecommands.h"
#include "plots/svgdocument.h"
#include "session/markers.h"
#include "session/sweepdocument.h"

#include <QAction>
#include <QEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The chart, painted from its window's document whenever it is shown.
class TChartBox : public QWidget {
public:
    TChartBox(std::function<void(QPainter&, QSize)> draw, QWidget* parent) : QWidget(parent), m_draw(std::move(draw))
    {
        setObjectName(QStringLiteral("pbChart"));
        // Qt no longer clears the background with this attribute, so the draw function has to fill
        // the whole area or old pixels remain.
        setAttribute(Qt::WA_OpaquePaintEvent);
        setMinimumSize(240, 240);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        m_draw(painter, size());
    }

private:
    std::function<void(QPainter&, QSize)> m_draw;
};

}   // namespace

TChartWindow::TChartWindow(TSweepDocument& document, const char* section, const QString& title, QWidget* parent)
    : TPlacedWindow(section, QSize(240, 240), parent), m_document(document)
{
    setWindowTitle(title);
    resize(560, 600);
    // Draw is pure virtual here, so it may only be called once the derived object exists; the
    // lambda puts the call off until a paint.
    pbChart = new TChartBox([this](QPainter& painter, QSize size) { Draw(painter, size); }, this);
    btSavePicture = new QPushButton(QStringLiteral("save picture…"), this);
    btSavePicture->setObjectName(QStringLiteral("btSavePicture"));
    btCopyPicture = new QPushButton(QStringLiteral("copy picture"), this);
    btCopyPicture->setObjectName(QStringLiteral("btCopyPicture"));
    laError = new QLabel(this);
    laError->setObjectName(QStringLiteral("laError"));
    laError->setStyleSheet(QStringLiteral("color: #b00000"));
    laError->setWordWrap(true);
    laError->hide();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btSavePicture);
    buttons->addWidget(btCopyPicture);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pbChart, 1);
    layout->addLayout(buttons);
    layout->addWidget(laError);
    connect(btSavePicture, &QPushButton::clicked, this, &TChartWindow::savePictureClick);
    connect(btCopyPicture, &QPushButton::clicked, this,
            [this] { CopyPicture(Picture(pbChart->size()), Svg(pbChart->size())); });
    m_pending.setSingleShot(true);
    connect(&m_pending, &QTimer::timeout, this, &TChartWindow::redrawNow);
    connect(&document, &TSweepDocument::changed, this, &TChartWindow::Redraw);
    connect(&document.Markers(), &TMarkers::changed, this, &TChartWindow::Redraw);
    // Qt's own overwrite question is switched off because Confirm asks it; otherwise the user
    // would be asked twice.
    AskPictureName = [this] {
        return QFileDialog::getSaveFileName(this, QStringLiteral("save picture of the %1").arg(windowTitle()),
                                            QString(), QStringLiteral("PNG picture (*.png);;SVG picture (*.svg)"),
                                            nullptr, QFileDialog::DontConfirmOverwrite);
    };
    Confirm = [](const QString& question) {
        return VNAMessageDlg(question, DlgKind::Confirmation, DlgButton::Yes | DlgButton::Cancel) == DlgResult::Yes;
    };
}

void TChartWindow::Install(QMenu* view1, const char* menuName)
{
    entry = AddMenuEntry(view1, windowTitle(), menuName);
    Restore();
}

void TChartWindow::Redraw()
{
    // an automatic cycle without pause would redraw it many times for one look
    constexpr qint64 gap = 1000 / kMostRedrawsPerSecond;
    // A hidden window needs nothing, as it is painted afresh when shown. While the timer runs,
    // further changes are covered by the redraw already due.
    if (!isVisible() || m_pending.isActive())
        return;
    // At 25 redraws a second the gap is 40 ms: a change 15 ms after the last redraw waits 25 ms
    // more. Before the first redraw the timer is invalid, which counts as a full gap and draws at
    // once.
    const qint64 since = m_sinceDrawn.isValid() ? m_sinceDrawn.elapsed() : gap;
    if (since >= gap)
        redrawNow();
    else
        m_pending.start(int(gap - since));
}

void TChartWindow::redrawNow()
{
    m_sinceDrawn.restart();
    // Only schedules a paint; Qt merges several such requests into one.
    pbChart->update();
}

QImage TChartWindow::Picture(QSize size) const
{
    return RasterPicture(size, 1.0, [&](QPainter& painter) { Draw(painter, size); });
}

QByteArray TChartWindow::Svg(QSize size) const
{
    return SvgDocument(size, windowTitle(), [&](QPainter& painter) { Draw(painter, size); });
}

bool TChartWindow::SavePicture(const QString& fileName, QString* error) const
{
    const QSize size = pbChart->size();
    // Both forms are passed as functions, so neither picture is drawn before it is asked for.
    return SavePictureFile(
        fileName, [&] { return Picture(size); }, [&] { return Svg(size); }, error);
}

void TChartWindow::savePictureClick()
{
    const std::optional<QString> error = SaveAskedPicture(
        AskPictureName, Confirm, [this](const QString& name, QString* why) { return SavePicture(name, why); });
    // No value leaves the label as it was. An empty string hides an earlier error, and any other
    // text is shown.
    if (!error)
        return;
    laError->setText(*error);
    laError->setVisible(!error->isEmpty());
}
