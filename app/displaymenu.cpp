#include "app/displaymenu.h"

#include "plots/xybase.h"

#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QRubberBand>

#include <cmath>

namespace {

constexpr int kMinZoomPixels = 3;   // a shorter drag is a slip, not a span

// A number typed with either decimal separator; false for anything else.
bool number(const QLineEdit* field, double& v)
{
    QString text = field->text().trimmed();
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    v = QLocale::c().toDouble(text, &ok);
    return ok && std::isfinite(v);
}

QString shown(double v) { return QLocale::c().toString(v, 'g', 10); }

QLabel* errorLabel()
{
    auto* label = new QLabel;
    label->setObjectName(QStringLiteral("laError"));
    label->setStyleSheet(QStringLiteral("color: #b00000"));
    label->setWordWrap(true);
    label->hide();
    return label;
}

QDialogButtonBox* okCancel(QDialog* dialog, QPushButton*& ok)
{
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    ok = buttons->button(QDialogButtonBox::Ok);
    ok->setObjectName(QStringLiteral("btOk"));
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

bool refuse(QLabel* label, const QString& text)
{
    label->setText(text);
    label->show();
    return false;
}

struct Choice {
    PaneQuantity q;
    const char* caption;
    const char* name;
};
constexpr Choice kS11Choices[] = {{PaneQuantity::Db, "dB magnitude", "s11db"},
                                  {PaneQuantity::Vswr, "VSWR", "s11vswr"},
                                  {PaneQuantity::ReturnLoss, "return loss", "s11returnloss"},
                                  {PaneQuantity::Impedance, "R, X and |Z|", "s11impedance"}};
constexpr Choice kS21Choices[] = {{PaneQuantity::Db, "dB magnitude", "s21db"},
                                  {PaneQuantity::GroupDelay, "group delay", "s21groupdelay"}};

} // namespace

// ---- TfrmDelay ----

TfrmDelay::TfrmDelay(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmDelay"));
    setWindowTitle(QStringLiteral("electrical delay"));
    rbPs = new QRadioButton(QStringLiteral("delay [ps]"));
    rbPs->setObjectName(QStringLiteral("rbPs"));
    rbCable = new QRadioButton(QStringLiteral("cable length [m]"));
    rbCable->setObjectName(QStringLiteral("rbCable"));
    edPs = new QLineEdit;
    edPs->setObjectName(QStringLiteral("edPs"));
    edLength = new QLineEdit;
    edLength->setObjectName(QStringLiteral("edLength"));
    edVf = new QLineEdit;
    edVf->setObjectName(QStringLiteral("edVf"));
    laError = errorLabel();
    auto* grid = new QGridLayout(this);
    auto* note = new QLabel(QStringLiteral("The line between the analyser and what is measured, one way: S11 loses "
                                           "twice its delay, S21 once. 0 takes nothing out."));
    note->setWordWrap(true);
    grid->addWidget(note, 0, 0, 1, 2);
    grid->addWidget(rbPs, 1, 0);
    grid->addWidget(edPs, 1, 1);
    grid->addWidget(rbCable, 2, 0);
    grid->addWidget(edLength, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("velocity factor")), 3, 0, Qt::AlignRight);
    grid->addWidget(edVf, 3, 1);
    grid->addWidget(laError, 4, 0, 1, 2);
    QDialogButtonBox* buttons = okCancel(this, btOk);
    grid->addWidget(buttons, 5, 0, 1, 2);
    connect(btOk, &QPushButton::clicked, this, [this] {
        TDisplaySettings probe;
        if (Take(probe))
            accept();
    });
    const auto follow = [this] {
        edPs->setEnabled(rbPs->isChecked());
        edLength->setEnabled(rbCable->isChecked());
        edVf->setEnabled(rbCable->isChecked());
    };
    connect(rbPs, &QRadioButton::toggled, this, follow);
    connect(rbCable, &QRadioButton::toggled, this, follow);
}

void TfrmDelay::Fill(const TDisplaySettings& d)
{
    rbPs->setChecked(!d.delayAsCable);
    rbCable->setChecked(d.delayAsCable);
    edPs->setText(shown(d.delayPs));
    edLength->setText(shown(d.cableMetres));
    edVf->setText(shown(d.velocityFactor));
    laError->hide();
}

bool TfrmDelay::Take(TDisplaySettings& d)
{
    double ps = 0.0, length = 0.0, vf = 0.0;
    if (rbPs->isChecked()) {
        if (!number(edPs, ps) || std::fabs(ps) > kMaxDelayPs)
            return refuse(laError, QStringLiteral("the delay is not a number of picoseconds up to 1e9: ") + edPs->text());
        d.delayAsCable = false;
        d.delayPs = ps;
        return true;
    }
    if (!number(edLength, length) || std::fabs(length) > kMaxCableMetres)
        return refuse(laError, QStringLiteral("the cable length is not a number of metres up to 100000: ") + edLength->text());
    if (!number(edVf, vf) || !(vf > 0.0 && vf <= 1.0))
        return refuse(laError, QStringLiteral("the velocity factor must be above 0 and at most 1: ") + edVf->text());
    d.delayAsCable = true;
    d.cableMetres = length;
    d.velocityFactor = vf;
    return true;
}

// ---- TfrmScale ----

TfrmScale::TfrmScale(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmScale"));
    setWindowTitle(QStringLiteral("vertical scale"));
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("min")), 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("max")), 0, 3);
    for (int i = 0; i < 2; ++i) {
        const QString pane = i == 0 ? QStringLiteral("S11") : QStringLiteral("S21");
        laWhat[i] = new QLabel;
        cbAuto[i] = new QCheckBox(QStringLiteral("fit to data"));
        cbAuto[i]->setObjectName(QStringLiteral("cbAuto") + pane);
        edMin[i] = new QLineEdit;
        edMin[i]->setObjectName(QStringLiteral("edMin") + pane);
        edMax[i] = new QLineEdit;
        edMax[i]->setObjectName(QStringLiteral("edMax") + pane);
        grid->addWidget(laWhat[i], i + 1, 0);
        grid->addWidget(cbAuto[i], i + 1, 1);
        grid->addWidget(edMin[i], i + 1, 2);
        grid->addWidget(edMax[i], i + 1, 3);
        connect(cbAuto[i], &QCheckBox::toggled, this, [this, i](bool on) {
            edMin[i]->setEnabled(!on && !m_vswr[i]);
            edMax[i]->setEnabled(!on || m_vswr[i]);
        });
    }
    laError = errorLabel();
    grid->addWidget(laError, 3, 0, 1, 4);
    grid->addWidget(new QLabel(QStringLiteral("VSWR runs from 1 to its max; fitted, it stops there too.")), 4, 0, 1, 4);
    QDialogButtonBox* buttons = okCancel(this, btOk);
    grid->addWidget(buttons, 5, 0, 1, 4);
    connect(btOk, &QPushButton::clicked, this, [this] {
        TDisplaySettings probe;
        if (Take(probe))
            accept();
    });
}

void TfrmScale::Fill(const TDisplaySettings& d)
{
    for (int i = 0; i < 2; ++i) {
        const int pane = i + 1;
        const PaneQuantity q = d.quantity[size_t(i)];
        m_vswr[i] = q == PaneQuantity::Vswr;
        laWhat[i]->setText((pane == 1 ? QStringLiteral("S11 ") : QStringLiteral("S21 ")) + QString::fromUtf8(quantityTitle(q)));
        const TPaneScaleChoice& s = d.Scale(pane);
        edMin[i]->setText(shown(s.min));
        edMax[i]->setText(shown(s.max));
        cbAuto[i]->setChecked(!s.autoScale);   // toggled either way: the fields follow
        cbAuto[i]->setChecked(s.autoScale);
    }
    laError->hide();
}

bool TfrmScale::Take(TDisplaySettings& d)
{
    std::array<TPaneScaleChoice, 2> taken;
    for (int i = 0; i < 2; ++i) {
        const QString pane = i == 0 ? QStringLiteral("S11") : QStringLiteral("S21");
        TPaneScaleChoice& s = taken[size_t(i)];
        s.autoScale = cbAuto[i]->isChecked();
        if (!number(edMin[i], s.min) || !number(edMax[i], s.max))
            return refuse(laError, pane + QStringLiteral(": min and max must be numbers"));
        if (m_vswr[i])
            s.min = 1.0;
        if (!(s.min < s.max) || std::fabs(s.min) > 1e12 || std::fabs(s.max) > 1e12)
            return refuse(laError, pane + (m_vswr[i] ? QStringLiteral(": the VSWR max must be above 1")
                                                     : QStringLiteral(": min must be below max")));
    }
    for (int pane : {1, 2})
        d.Scale(pane) = taken[size_t(pane - 1)];
    return true;
}

// ---- TDisplayMenu ----

TDisplayMenu::TDisplayMenu(QWidget* window) : QObject(window), m_window(window), m_settings(TDisplaySettings::Read())
{
    setObjectName(QStringLiteral("displayMenu"));
    Execute = [](QDialog* dialog) { return dialog->exec(); };
}

void TDisplayMenu::Install(QMenu* view1)
{
    view1->addSeparator();
    for (int pane : {1, 2}) {
        QMenu* menu = view1->addMenu(pane == 1 ? QStringLiteral("S11 pane shows") : QStringLiteral("S21 pane shows"));
        menu->setObjectName(pane == 1 ? QStringLiteral("s11Menu") : QStringLiteral("s21Menu"));
        (pane == 1 ? s11Menu : s21Menu) = menu;
        auto* group = new QActionGroup(menu);
        m_group[pane - 1] = group;
        const auto add = [&](const Choice& c) {
            QAction* a = menu->addAction(QString::fromUtf8(c.caption));
            a->setObjectName(QString::fromLatin1(c.name));
            a->setCheckable(true);
            a->setData(int(c.q));
            group->addAction(a);
            connect(a, &QAction::triggered, this, [this, pane, q = c.q] { setQuantity(pane, q); });
        };
        if (pane == 1)
            for (const Choice& c : kS11Choices)
                add(c);
        else
            for (const Choice& c : kS21Choices)
                add(c);
    }
    unwrapPhase = view1->addAction(QStringLiteral("unwrapped phase"));
    unwrapPhase->setObjectName(QStringLiteral("unwrapPhase"));
    unwrapPhase->setCheckable(true);
    connect(unwrapPhase, &QAction::triggered, this, [this](bool on) {
        TDisplaySettings d = m_settings;
        d.unwrapPhase = on;
        Apply(d);
    });
    electricalDelay = view1->addAction(QStringLiteral("electrical delay…"));
    electricalDelay->setObjectName(QStringLiteral("electricalDelay"));
    connect(electricalDelay, &QAction::triggered, this, &TDisplayMenu::delayClick);
    verticalScale = view1->addAction(QStringLiteral("vertical scale…"));
    verticalScale->setObjectName(QStringLiteral("verticalScale"));
    connect(verticalScale, &QAction::triggered, this, &TDisplayMenu::scaleClick);
    resetZoom = view1->addAction(QStringLiteral("whole sweep (reset zoom)"));
    resetZoom->setObjectName(QStringLiteral("resetZoom"));
    connect(resetZoom, &QAction::triggered, this, &TDisplayMenu::ResetZoom);
    check();
}

void TDisplayMenu::check()
{
    for (int i = 0; i < 2; ++i)
        if (m_group[i])
            for (QAction* a : m_group[i]->actions())
                a->setChecked(a->data().toInt() == int(m_settings.quantity[size_t(i)]));
    if (unwrapPhase)
        unwrapPhase->setChecked(m_settings.unwrapPhase);
    if (resetZoom)
        resetZoom->setEnabled(m_settings.zoomed);
}

void TDisplayMenu::setQuantity(int pane, PaneQuantity q)
{
    TDisplaySettings d = m_settings;
    d.quantity[size_t(pane - 1)] = q;
    Apply(d);
}

void TDisplayMenu::Apply(const TDisplaySettings& d)
{
    m_settings = d;
    m_settings.Write();
    check();
    if (Redraw)
        Redraw();
}

TfrmDelay* TDisplayMenu::DelayWindow()
{
    if (!m_delay)
        m_delay = new TfrmDelay(m_window);
    return m_delay;
}

TfrmScale* TDisplayMenu::ScaleWindow()
{
    if (!m_scale)
        m_scale = new TfrmScale(m_window);
    return m_scale;
}

template <typename Window>
void TDisplayMenu::ask(Window* w)
{
    w->Fill(m_settings);
    if (Execute(w) != QDialog::Accepted)
        return;
    TDisplaySettings d = m_settings;
    if (w->Take(d))
        Apply(d);
}

void TDisplayMenu::delayClick() { ask(DelayWindow()); }
void TDisplayMenu::scaleClick() { ask(ScaleWindow()); }

void TDisplayMenu::AttachPanes(TfrmXYBase* xy)
{
    if (!xy || m_xy == xy)
        return;
    m_xy = xy;
    for (int pane : {1, 2})
        if (QWidget* box = xy->PaintBox(pane)) {
            m_box[pane - 1] = box;
            box->installEventFilter(this);
        }
    if (m_settings.zoomed)
        xy->SetZoom(true, m_settings.zoomMinMHz, m_settings.zoomMaxMHz);
}

void TDisplayMenu::ZoomTo(double minMHz, double maxMHz)
{
    if (!(std::isfinite(minMHz) && std::isfinite(maxMHz)) || minMHz == maxMHz)
        return;
    m_settings.zoomed = true;
    m_settings.zoomMinMHz = std::min(minMHz, maxMHz);
    m_settings.zoomMaxMHz = std::max(minMHz, maxMHz);
    m_settings.Write();
    check();
    if (m_xy)
        m_xy->SetZoom(true, m_settings.zoomMinMHz, m_settings.zoomMaxMHz);
}

void TDisplayMenu::ResetZoom()
{
    if (!m_settings.zoomed)
        return;
    m_settings.zoomed = false;
    m_settings.Write();
    check();
    if (m_xy)
        m_xy->SetZoom(false);
}

void TDisplayMenu::KeepZoomWithin(double startMHz, double stopMHz)
{
    const double lo = std::min(startMHz, stopMHz), hi = std::max(startMHz, stopMHz);
    if (m_settings.zoomed && (m_settings.zoomMaxMHz <= lo || m_settings.zoomMinMHz >= hi))
        ResetZoom();
}

int TDisplayMenu::paneOf(QObject* box) const
{
    for (int pane : {1, 2})
        if (box == m_box[pane - 1])
            return pane;
    return 0;
}

bool TDisplayMenu::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type t = event->type();
    if (t != QEvent::MouseButtonPress && t != QEvent::MouseMove && t != QEvent::MouseButtonRelease
        && t != QEvent::MouseButtonDblClick)
        return false;
    const int pane = paneOf(watched);
    if (pane == 0 || !m_xy)
        return false;
    auto* box = static_cast<QWidget*>(watched);
    const auto* me = static_cast<QMouseEvent*>(event);
    const QPoint pos = me->position().toPoint();
    const QRect area = PanePlotArea(box->size(), m_xy->State(), pane);
    if (t == QEvent::MouseButtonDblClick && me->button() == Qt::LeftButton) {
        if (!m_settings.zoomed)
            return false;
        ResetZoom();
        if (ZoomReset)
            ZoomReset();
        return true;
    }
    if (t == QEvent::MouseButtonPress) {
        if (me->button() != Qt::LeftButton || !(me->modifiers() & Qt::ShiftModifier))
            return false;
        m_dragBox = watched;
        m_dragFrom = pos;
        if (!m_band || m_band->parentWidget() != box) {
            delete m_band;
            m_band = new QRubberBand(QRubberBand::Rectangle, box);
        }
        m_band->setGeometry(QRect(QPoint(pos.x(), area.top()), QPoint(pos.x(), area.bottom())));
        m_band->show();
        return true;
    }
    if (m_dragBox != watched)
        return false;
    if (t == QEvent::MouseMove) {
        m_band->setGeometry(QRect(QPoint(std::min(pos.x(), m_dragFrom.x()), area.top()),
                                  QPoint(std::max(pos.x(), m_dragFrom.x()), area.bottom())));
        return true;
    }
    // the release ends the drag
    m_dragBox = nullptr;
    if (m_band)
        m_band->hide();
    if (std::abs(pos.x() - m_dragFrom.x()) >= kMinZoomPixels) {
        const TPlotState& s = m_xy->State();
        ZoomTo(PaneFrequencyAt(s, pane, box->size(), m_dragFrom.x()), PaneFrequencyAt(s, pane, box->size(), pos.x()));
    }
    return true;
}
