/*
 * Turns two typed values of a gate into its start and stop, and hands them to the document. The
 * four fields are linear sums of the two ends, held as seconds in m_typed and shown in the axis
 * unit that Fill last received. A first value waits in m_typed; a second one completes the gate,
 * and later edits recompute both ends through take. The check box, window and β edit the
 * document's gate directly, and every accepted change of the gate goes through apply, which saves
 * it before announcing it. Fill must run before entries are read, since it sets the unit.
 */
#include "app/tdrgate.h"

#include "analysis/numtext.h"
#include "app/tdrreadouts.h"
#include "session/sweepdocument.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Indexed by Field, like the three tables below, so the order must stay start, stop, centre, span.
const char* const kFieldNames[] = {"start", "stop", "centre", "span"};
const char* const kObjectNames[] = {"edGateStart", "edGateStop", "edGateCentre", "edGateSpan"};
// Each field as a sum of the gate's ends: start, stop, their mean and their difference.
constexpr double kOfStart[] = {1.0, 0.0, 0.5, -1.0};
constexpr double kOfStop[] = {0.0, 1.0, 0.5, 1.0};
// The other field of a field's pair, kept while it is retyped.
constexpr int kPartner[] = {1, 0, 3, 2};
// Past this a number is a slip, not a cable; as far as the settings file reads it.
constexpr double kFarthestSeconds = 1.0;

// For a gate from 10 to 20 ns, Centre gives 0.5·10 + 0.5·20 = 15 ns and Span gives -10 + 20 = 10
// ns.
double fieldOf(int f, double start, double stop)
{
    return kOfStart[f] * start + kOfStop[f] * stop;
}

}   // namespace

TTdrGateBar::TTdrGateBar(TSweepDocument& document, QWidget* parent) : QWidget(parent), m_document(document)
{
    setObjectName(QStringLiteral("gateBar"));
    // NaN marks a field with nothing typed; zero would not do, because it is a valid place.
    m_typed.fill(NAN);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    cbGate = new QCheckBox(QStringLiteral("time gate"), this);
    cbGate->setObjectName(QStringLiteral("cbGate"));
    cbGate->setToolTip(
        QStringLiteral("S11 in the panes, the Smith chart and the markers keeps only the reflections "
                       "inside the gate; files keep the measurement"));
    row->addWidget(cbGate);
    for (int f = Start; f <= Span; ++f) {
        row->addWidget(new QLabel(QLatin1String(kFieldNames[f]), this));
        QLineEdit* ed = new QLineEdit(this);
        ed->setObjectName(QLatin1String(kObjectNames[f]));
        ed->setMaximumWidth(70);
        row->addWidget(ed);
        edGate[size_t(f)] = ed;
        connect(ed, &QLineEdit::editingFinished, this, [this, f] { fieldEntered(Field(f)); });
    }
    laUnit = new QLabel(this);
    row->addWidget(laUnit);
    cbGateWindow = new QComboBox(this);
    cbGateWindow->setObjectName(QStringLiteral("cbGateWindow"));
    cbGateWindow->addItems(TdrWindowTitles());
    row->addWidget(cbGateWindow);
    row->addWidget(new QLabel(QStringLiteral("β"), this));
    edGateBeta = new QLineEdit(this);
    edGateBeta->setObjectName(QStringLiteral("edGateBeta"));
    edGateBeta->setMaximumWidth(60);
    row->addWidget(edGateBeta);
    row->addStretch();
    laNote = new QLabel(this);
    laNote->setObjectName(QStringLiteral("laGateNote"));
    laNote->setStyleSheet(QStringLiteral("color: #b00000"));
    laNote->setWordWrap(true);
    laNote->hide();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(row);
    layout->addWidget(laNote);
    // clicked and activated come from the user only, so Fill can set these controls without its
    // values returning as new entries.
    connect(cbGate, &QCheckBox::clicked, this, &TTdrGateBar::onClicked);
    connect(cbGateWindow, &QComboBox::activated, this, &TTdrGateBar::windowPicked);
    connect(edGateBeta, &QLineEdit::editingFinished, this, &TTdrGateBar::betaEntered);
}

QString TTdrGateBar::axisText(double seconds) const
{
    // An empty text stands for "nothing typed", and fieldEntered relies on that when it compares
    // texts.
    if (!std::isfinite(seconds))
        return {};
    // to a millionth of the unit: a gate typed in metres reads back as typed
    return QString::fromStdString(shortestText(std::round(tdrAxisValue(seconds, m_axis) * 1e6) / 1e6 + 0.0));
}

void TTdrGateBar::Fill(const TdrChoices& axis)
{
    m_axis = axis;
    const TGateChoice& g = m_document.Display().gate;
    // Without a whole gate m_typed stays as it is, so a lone value survives a change of axis and
    // is shown again in the new unit.
    if (g.Valid())
        for (int f = Start; f <= Span; ++f)
            m_typed[size_t(f)] = fieldOf(f, g.startNs * 1e-9, g.stopNs * 1e-9);
    for (int f = Start; f <= Span; ++f)
        edGate[size_t(f)]->setText(axisText(m_typed[size_t(f)]));
    laUnit->setText(QLatin1String(tdrAxisName(axis.axis)));
    cbGate->setChecked(g.on);
    cbGateWindow->setCurrentIndex(int(g.window.kind));
    edGateBeta->setText(QString::fromStdString(shortestText(g.window.beta)));
    edGateBeta->setEnabled(g.window.kind == TdrWindow::Kind::Kaiser);
}

void TTdrGateBar::ShowNote(const QString& text)
{
    laNote->setText(text);
    laNote->setVisible(!text.isEmpty());
}

void TTdrGateBar::onClicked(bool on)
{
    TGateChoice& g = m_document.DisplayChoices().gate;
    // With no valid gate there is nothing to apply, so the tick is taken back and the document is
    // left unchanged.
    if (on && !g.Valid()) {
        cbGate->setChecked(false);
        emit refused(
            QStringLiteral("time gate: type two of its start, stop, centre and span first; the gate stays off."));
        return;
    }
    g.on = on;
    // Switching off needs the redraw as much as switching on, hence true and not the gate's state.
    apply(true);
    emit taken();
}

void TTdrGateBar::fieldEntered(Field f)
{
    const QString text = edGate[size_t(f)]->text().trimmed();
    const QString shown = axisText(m_typed[size_t(f)]);
    // editingFinished also fires when the focus just leaves the field. Comparing texts keeps the
    // rounded display from replacing the more exact stored value.
    if (text == shown)
        return;
    const QString unit = QLatin1String(tdrAxisName(m_axis.axis));
    const auto refuse = [&](const QString& rule) {
        emit refused(QStringLiteral("gate %1 \"%2\": %3; %4 kept.")
                         .arg(QLatin1String(kFieldNames[f]), text, rule,
                              shown.isEmpty() ? QStringLiteral("nothing") : shown + QLatin1Char(' ') + unit));
    };
    double typed = 0.0;
    if (!TdrTypedNumber(text, typed)) {
        refuse(QStringLiteral("a number in %1 is accepted").arg(unit));
        return;
    }
    const double seconds = tdrAxisSeconds(typed, m_axis);
    // Checked here because a lone span would otherwise be stored before any start or stop exists
    // to compare.
    if (f == Span && !(seconds > 0.0)) {
        refuse(QStringLiteral("a span above 0 is accepted"));
        return;
    }
    // a whole gate keeps the other field of the pair; one being typed, the other field typed so far
    int other = -1;
    if (m_document.Display().gate.Valid()) {
        other = kPartner[f];
    } else {
        for (int k = Start; k <= Span; ++k)
            if (k != f && std::isfinite(m_typed[size_t(k)]))
                other = k;
    }
    // The first value of a gate, or the same lone field typed again. It is only remembered here;
    // the document and the settings stay untouched.
    if (other < 0) {
        m_typed.fill(NAN);
        m_typed[size_t(f)] = seconds;
        Fill(m_axis);
        emit taken();
        return;
    }
    // the two fields' sums solved for the ends
    const double v = m_typed[size_t(other)];
    // Never zero for two different fields, as no row of the tables is a multiple of another. With
    // 10 to 20 ns and the centre retyped as 30, the span of 10 is kept: det = 1, start = 30 - 5 =
    // 25 and stop = 5 + 30 = 35 ns.
    const double det = kOfStart[f] * kOfStop[other] - kOfStart[other] * kOfStop[f];
    const double start = (seconds * kOfStop[other] - v * kOfStop[f]) / det;
    const double stop = (kOfStart[f] * v - kOfStart[other] * seconds) / det;
    // Written as a negation so that a NaN is refused too.
    if (!(start < stop)) {
        refuse(QStringLiteral("a gate whose start lies below its stop is accepted (this gives %1 to %2 %3)")
                   .arg(axisText(start), axisText(stop), unit));
        return;
    }
    if (!(std::abs(start) <= kFarthestSeconds && std::abs(stop) <= kFarthestSeconds)) {
        refuse(QStringLiteral("a gate within 1 s of the port is accepted"));
        return;
    }
    take(start, stop);
}

void TTdrGateBar::take(double startSeconds, double stopSeconds)
{
    TGateChoice& g = m_document.DisplayChoices().gate;
    g.startNs = startSeconds * 1e9;
    g.stopNs = stopSeconds * 1e9;
    // A gate that is off is written to the settings without announcing a change of display.
    apply(g.on);
    Fill(m_axis);
    emit taken();
}

void TTdrGateBar::windowPicked()
{
    TdrWindow& w = m_document.DisplayChoices().gate.window;
    const auto kind = TdrWindow::Kind(cbGateWindow->currentIndex());
    // Picking Kaiser again must not reset a β already typed.
    if (kind == w.kind)
        return;
    // as the settings file reads each back: a Kaiser from another starts at "normal"
    w = {kind, kind == TdrWindow::Kind::Kaiser ? 6.0 : 0.0};
    apply(m_document.Display().gate.on);
    Fill(m_axis);
    emit taken();
}

void TTdrGateBar::betaEntered()
{
    TdrWindow& w = m_document.DisplayChoices().gate.window;
    const QString text = edGateBeta->text().trimmed();
    const QString kept = QString::fromStdString(shortestText(w.beta));
    // The field is enabled for Kaiser alone; other windows keep their β of 0.
    if (!edGateBeta->isEnabled() || text == kept)
        return;
    double beta = 0.0;
    if (!TdrTypedNumber(text, beta) || !TdrBetaAccepted(beta)) {
        emit refused(QStringLiteral("gate β \"%1\": %2; %3 kept.").arg(text, QLatin1String(kTdrBetaRule), kept));
        return;
    }
    w.beta = beta;
    apply(m_document.Display().gate.on);
    emit taken();
}

void TTdrGateBar::apply(bool redraw)
{
    // Saved first, so that the settings already hold the gate when listeners react to the change.
    m_document.Display().WriteGate();
    if (redraw)
        m_document.DisplayChoicesChanged();
}
