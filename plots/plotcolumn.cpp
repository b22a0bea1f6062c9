#include "plots/plotcolumn.h"

#include "data/settings.h"
#include "plots/xybase.h"

#include <QPainter>
#include <QSplitter>

#include <algorithm>

namespace {
QWidget* MakePanel(const QString& name, QWidget* parent)
{
    auto* panel = new QWidget(parent);
    panel->setObjectName(name);
    QPalette pal = panel->palette();
    pal.setColor(QPalette::Window, Qt::white);
    panel->setPalette(pal);
    panel->setAutoFillBackground(true);
    return panel;
}
}   // namespace

TPlotColumn::TPlotColumn(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("paRight"));
    m_splitter = new QSplitter(Qt::Vertical, this);
    m_splitter->setObjectName(QStringLiteral("Splitter1"));
    m_splitter->setHandleWidth(kPlotSplitterWidth);
    m_splitter->setChildrenCollapsible(false);
    m_splitter->setStyleSheet(QStringLiteral("QSplitter::handle { background: palette(highlight); }"));
    m_paS11 = MakePanel(QStringLiteral("paS11"), m_splitter);
    m_paS21 = MakePanel(QStringLiteral("paS21"), m_splitter);
    m_splitter->addWidget(m_paS11);
    m_splitter->addWidget(m_paS21);
    for (QWidget* panel : {m_paS11, m_paS21})
        panel->setMinimumHeight(kMinPaneHeight);
    setMinimumSize(kMinColumnWidth, 2 * kMinPaneHeight + kPlotSplitterWidth);
    // Like a panel aligned to the top: the S21 panel takes every change of the column's height.
    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 1);
    m_splitter->setGeometry(rect());
    connect(m_splitter, &QSplitter::splitterMoved, this, [this] {
        if (m_paS11->isVisibleTo(this) && m_paS21->isVisibleTo(this))
            m_s11Height = m_splitter->sizes().value(0);
    });
}

void TPlotColumn::ShowPhiS11Changed(bool showPhi)
{
    if (m_xy)
        m_xy->ShowPhase(1, showPhi);
    WriteIniBool("show", "phiS11", showPhi);
}

void TPlotColumn::ShowPhiS21Changed(bool showPhi)
{
    if (m_xy)
        m_xy->ShowPhase(2, showPhi);
    WriteIniBool("show", "phiS21", showPhi);
}

void TPlotColumn::ShowS11Changed(bool showS11, bool showS21)
{
    // The S11 panel keeps its height; the S21 panel takes what is left.
    m_splitterShown = showS11 && showS21;
    m_paS11->setVisible(showS11);
    ApplyLayout();
    WriteIniBool("show", "S11", showS11);
    ProcessPendingEventsOnce();
}

void TPlotColumn::ShowS21Changed(bool showS11, bool showS21)
{
    if (showS21) {
        m_s11Height = height() / 2;
        m_splitterShown = true;
    } else {
        m_splitterShown = false;
    }
    m_paS11->setVisible(showS11);
    m_paS21->setVisible(showS21);
    ApplyLayout();
    WriteIniBool("show", "S21", showS21);
    ProcessPendingEventsOnce();
}

int TPlotColumn::S11Height() const
{
    if (m_paS11->isVisibleTo(this))
        return m_paS21->isVisibleTo(this) ? m_splitter->sizes().value(0) : m_splitter->contentsRect().height();
    return m_s11Height;
}

void TPlotColumn::SetS11Height(int height)
{
    m_s11Height = std::max(0, height);
    ApplyLayout();
}

void TPlotColumn::ApplyLayout()
{
    const bool s11 = m_paS11->isVisibleTo(this), s21 = m_paS21->isVisibleTo(this);
    // The bar above a lone S21 panel is the column's own painting in the splitter's top margin.
    const bool barOnTop = m_splitterShown && !s11 && s21;
    m_splitter->setContentsMargins(0, barOnTop ? kPlotSplitterWidth : 0, 0, 0);
    m_splitter->setGeometry(rect());
    if (s11 && s21) {
        const int room = std::max(0, height() - kPlotSplitterWidth);
        const int top = std::min(m_s11Height, room);
        m_splitter->setSizes({top, room - top});
    }
    update();
}

void TPlotColumn::resizeEvent(QResizeEvent*)
{
    // Later changes of the column's height go to the S21 panel (stretch factors).
    if (!m_laidOut && height() > 0) {
        m_laidOut = true;
        ApplyLayout();
    }
    m_splitter->setGeometry(rect());
}

void TPlotColumn::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (m_splitterShown && !m_paS11->isVisibleTo(this) && m_paS21->isVisibleTo(this))
        p.fillRect(QRect(0, 0, width(), kPlotSplitterWidth), palette().color(QPalette::Highlight));
    // Seen only where no pane covers the column: with a pane shown, laying the
    // text out would only cost time (a font of its own at start-up).
    if (m_paS11->isVisibleTo(this) || m_paS21->isVisibleTo(this))
        return;
    QFont font = p.font();
    font.setPixelSize(24);
    p.setFont(font);
    p.setPen(QColor(255, 0, 0));
    p.drawText(rect(), Qt::AlignCenter, QStringLiteral("no parameter set selcted"));
}
