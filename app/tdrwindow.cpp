/*
 * Keeps the user's choices and the last sweep, transforms the sweep into a response in time and
 * shows it as a plot with readouts. Controls hand an edited copy of the choices to takeChoices,
 * which saves them and either transforms anew or only redraws. Sweeps come in through SetSweep,
 * directly or from a followed document, and end in recompute, which refreshes the view, the
 * marker, the curve and the texts in that order. While the window is closed, recompute only marks
 * the work as due. The controls are made at the first opening, so code that touches them must run
 * after that.
 */
#include "app/tdrwindow.h"

#include "analysis/numtext.h"
#include "app/filecommands.h"
#include "app/messagedlg.h"
#include "app/picturecommands.h"
#include "app/tdrgate.h"
#include "app/tdrreadouts.h"
#include "app/windowplace.h"
#include "data/settings.h"
#include "data/sweep.h"
#include "plots/tdrfeed.h"
#include "session/sweepdocument.h"

#include <QAction>
#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace {

const char* const kSection = "time domain";
// Runs parallel to kPresetNames and btPreset: the same index gives a button its name and its β.
constexpr double kPresetBeta[3] = {0.0, 6.0, 13.0};
const char* const kPresetNames[3] = {"minimum", "normal", "maximum"};

struct Cable {
    const char* name;
    double vf;
};
const Cable kCables[] = {{"solid PE (RG-58, RG-213)", 0.66}, {"foam PE", 0.82}, {"foam PE, low loss (LMR)", 0.85},
                         {"PTFE (RG-316, RG-142)", 0.70},    {"air", 1.00},     {"window line 450 Ω", 0.91},
                         {"twin-lead 300 Ω", 0.82}};


// A wave in a cable is at most as fast as in vacuum, and a factor of 0 would put every reflection
// at no distance.
bool vfAccepted(double v)
{
    return v > 0.0 && v <= 1.0;
}
bool showToAccepted(double v)
{
    return v > 0.0 && v <= 1e9;
}

// A choice's number as its field shows it.
QString shownNumber(double v)
{
    return QString::fromStdString(shortestText(v));
}

// The plot: the window's picture of the response, drawn whenever it is painted.
class TTdrBox : public QWidget {
public:
    // Holds a reference to the window's plot, so a new plot shows at the next repaint without
    // being handed over.
    TTdrBox(const TTdrPlot& plot, QWidget* parent) : QWidget(parent), m_plot(plot)
    {
        setObjectName(QStringLiteral("pbPlot"));
        // Qt then leaves the background unpainted, so DrawTdrPlot has to cover the whole widget.
        setAttribute(Qt::WA_OpaquePaintEvent);
        setFocusPolicy(Qt::StrongFocus);
        setMinimumSize(320, 200);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        DrawTdrPlot(painter, size(), m_plot);
    }

private:
    const TTdrPlot& m_plot;
};

}   // namespace

TTdrWindow::TTdrWindow(QWidget* parent) : TPlacedWindow(kSection, QSize(320, 240), parent)
{
    setObjectName(QStringLiteral("frmTimeDomain"));
    setWindowTitle(QStringLiteral("time domain"));
    // No control exists yet to show an unreadable setting, so the message waits in m_unreadable
    // for fillControls.
    readChoices();
    resize(900, 560);
    // The dialog does not ask before overwriting; Confirm goes to SaveAskedPicture together with
    // this function.
    AskPictureName = [this] {
        return QFileDialog::getSaveFileName(this, QStringLiteral("save picture of the time domain"), QString(),
                                            QStringLiteral("PNG picture (*.png);;SVG picture (*.svg)"), nullptr,
                                            QFileDialog::DontConfirmOverwrite);
    };
    Confirm = [](const QString& question) {
        return VNAMessageDlg(question, DlgKind::Confirmation, DlgButton::Yes | DlgButton::Cancel) == DlgResult::Yes;
    };
}

void TTdrWindow::buildControls()
{
    const auto named = [](auto* w, const char* name) {
        w->setObjectName(QLatin1String(name));
        return w;
    };
    cbMode = named(new QComboBox(this), "cbMode");
    for (const char* title : kTdrModeTitles)
        cbMode->addItem(QLatin1String(title));
    cbWindow = named(new QComboBox(this), "cbWindow");
    cbWindow->addItems(TdrWindowTitles());
    edBeta = named(new QLineEdit(this), "edBeta");
    edBeta->setMaximumWidth(60);
    for (int i = 0; i < 3; ++i) {
        btPreset[i] = new QPushButton(QLatin1String(kPresetNames[i]), this);
        btPreset[i]->setToolTip(QStringLiteral("Kaiser β %1").arg(kPresetBeta[i]));
        connect(btPreset[i], &QPushButton::clicked, this, [this, i] {
            // Work on a copy: takeChoices compares it with m_choices to see whether the response
            // must be transformed again, and a change made in place would go unnoticed.
            TdrChoices c = m_choices;
            c.window = {TdrWindow::Kind::Kaiser, kPresetBeta[i]};
            takeChoices(c);
        });
    }
    edShowTo = named(new QLineEdit(this), "edShowTo");
    edShowTo->setMaximumWidth(70);
    edShowTo->setPlaceholderText(QStringLiteral("all"));
    laShowToUnit = new QLabel(this);
    edVf = named(new QLineEdit(this), "edVf");
    edVf->setMaximumWidth(70);
    cbCable = named(new QComboBox(this), "cbCable");
    // Entry 0 is a heading without a factor; the handler below ignores it and returns to it after
    // each pick.
    cbCable->addItem(QStringLiteral("common cables…"));
    for (const Cable& c : kCables)
        cbCable->addItem(
            QStringLiteral("%1 %2").arg(QString::fromUtf8(c.name), QString::fromStdString(fixedText(c.vf, 2))), c.vf);
    cbAxis = named(new QComboBox(this), "cbAxis");
    for (const char* title : kTdrAxisTitles)
        cbAxis->addItem(QLatin1String(title));
    btSavePicture = named(new QPushButton(QStringLiteral("save picture…"), this), "btSavePicture");
    btCopyPicture = named(new QPushButton(QStringLiteral("copy picture"), this), "btCopyPicture");
    pbPlot = new TTdrBox(m_plot, this);
    // Clicks and arrow keys on the plot are handled in eventFilter.
    pbPlot->installEventFilter(this);
    laRange = named(new QLabel(this), "laRange");
    laLargest = named(new QLabel(this), "laLargest");
    laMarker = named(new QLabel(this), "laMarker");
    laGrid = named(new QLabel(this), "laGrid");
    laGrid->setWordWrap(true);
    btSetStart = named(new QPushButton(this), "btSetStart");
    laError = named(new QLabel(this), "laError");
    laError->setStyleSheet(QStringLiteral("color: #b00000"));
    laError->setWordWrap(true);
    laError->hide();

    auto* row1 = new QHBoxLayout;
    row1->addWidget(cbMode);
    row1->addWidget(cbWindow);
    row1->addWidget(new QLabel(QStringLiteral("β"), this));
    row1->addWidget(edBeta);
    for (QPushButton* b : btPreset)
        row1->addWidget(b);
    row1->addStretch();
    auto* row2 = new QHBoxLayout;
    row2->addWidget(new QLabel(QStringLiteral("velocity factor"), this));
    row2->addWidget(edVf);
    row2->addWidget(cbCable);
    row2->addWidget(cbAxis);
    row2->addWidget(new QLabel(QStringLiteral("show to"), this));
    row2->addWidget(edShowTo);
    row2->addWidget(laShowToUnit);
    row2->addStretch();
    auto* marker = new QHBoxLayout;
    marker->addWidget(laMarker, 1);
    marker->addWidget(btSavePicture);
    marker->addWidget(btCopyPicture);
    auto* grid = new QHBoxLayout;
    grid->addWidget(laGrid, 1);
    grid->addWidget(btSetStart);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row1);
    layout->addLayout(row2);
    // The gate row exists only if Follow was called before the window first opened, because the
    // controls are built once.
    if (m_document) {
        gateBar = new TTdrGateBar(*m_document, this);
        connect(gateBar, &TTdrGateBar::refused, this, &TTdrWindow::refuse);
        connect(gateBar, &TTdrGateBar::taken, laError, &QWidget::hide);
        layout->addWidget(gateBar);
    }
    layout->addWidget(pbPlot, 1);
    layout->addWidget(laRange);
    layout->addWidget(laLargest);
    layout->addLayout(marker);
    layout->addLayout(grid);
    layout->addWidget(laError);

    connect(cbMode, &QComboBox::activated, this, [this](int i) {
        TdrChoices c = m_choices;
        // The order must match kTdrModeTitles and also the enum itself, as fillControls casts the
        // mode to an index.
        c.mode = std::array{TdrMode::LowpassImpulse, TdrMode::LowpassStep, TdrMode::Bandpass}[size_t(i)];
        takeChoices(c);
    });
    connect(cbWindow, &QComboBox::activated, this, &TTdrWindow::windowPicked);
    connect(edBeta, &QLineEdit::editingFinished, this, &TTdrWindow::betaEntered);
    connect(edVf, &QLineEdit::editingFinished, this, &TTdrWindow::vfEntered);
    connect(edShowTo, &QLineEdit::editingFinished, this, &TTdrWindow::showToEntered);
    connect(cbCable, &QComboBox::activated, this, [this](int i) {
        if (i <= 0)
            return;
        // The factor goes through the text field, so a picked cable is checked, saved and shown
        // just like a typed number.
        edVf->setText(QString::fromStdString(shortestText(cbCable->itemData(i).toDouble())));
        cbCable->setCurrentIndex(0);
        vfEntered();
    });
    connect(cbAxis, &QComboBox::activated, this, [this](int i) {
        TdrChoices c = m_choices;
        c.axis = std::array{TdrAxis::Metres, TdrAxis::Feet, TdrAxis::Nanoseconds}[size_t(i)];
        // the shown range stays where it ends along the line
        if (c.showTo > 0.0)
            c.showTo = std::round(tdrAxisValue(tdrAxisSeconds(m_choices.showTo, m_choices), c) * 1000.0) / 1000.0;
        takeChoices(c);
    });
    connect(btSetStart, &QPushButton::clicked, this,
            [this] { emit startWanted(std::round(m_view.HarmonicStartHz())); });
    connect(btSavePicture, &QPushButton::clicked, this, &TTdrWindow::savePictureClick);
    connect(btCopyPicture, &QPushButton::clicked, this,
            [this] { CopyPicture(Picture(pbPlot->size()), Svg(pbPlot->size())); });
}

void TTdrWindow::readChoices()
{
    QStringList unreadable;
    const auto read = [&](const char* key, auto parse, auto& value) {
        const std::string stored = ReadIniString(kSection, key, "");
        // A missing or empty key keeps the default without complaint. That includes "to", which
        // takeChoices writes empty for the whole range.
        if (!stored.empty() && !parse(stored, value))
            unreadable << QLatin1String(key);
    };
    read("mode", parseTdrMode, m_choices.mode);
    read("window", parseWindow, m_choices.window);
    read("axis", parseTdrAxis, m_choices.axis);
    // a number as a field would take it
    const auto number = [](bool (*accepted)(double)) {
        return [accepted](const std::string& stored, double& v) {
            // Parsed into a local first, as TdrTypedNumber may write a number it then refuses; v
            // changes only on success.
            double read = 0.0;
            if (!TdrTypedNumber(QString::fromStdString(stored), read) || !accepted(read))
                return false;
            v = read;
            return true;
        };
    };
    read("vf", number(vfAccepted), m_choices.velocityFactor);
    read("to", number(showToAccepted), m_choices.showTo);
    if (!unreadable.isEmpty()) {
        m_unreadable = QStringLiteral("settings [time domain] not readable, the defaults used: ")
                       + unreadable.join(QStringLiteral(", "));
    }
}

void TTdrWindow::fillControls()
{
    // The window is wired to activated and editingFinished, which code-made changes do not fire,
    // so filling the controls never calls takeChoices.
    cbMode->setCurrentIndex(int(m_choices.mode));
    cbWindow->setCurrentIndex(int(m_choices.window.kind));
    edBeta->setText(QString::fromStdString(shortestText(m_choices.window.beta)));
    edBeta->setEnabled(m_choices.window.kind == TdrWindow::Kind::Kaiser);
    edVf->setText(QString::fromStdString(shortestText(m_choices.velocityFactor)));
    cbAxis->setCurrentIndex(int(m_choices.axis));
    edShowTo->setText(m_choices.showTo > 0.0 ? shownNumber(m_choices.showTo) : QString());
    laShowToUnit->setText(QLatin1String(tdrAxisName(m_choices.axis)));
    if (gateBar) {
        gateBar->Fill(m_choices);
        gateBar->ShowNote(m_gateNote);
    }
    // Shown once, at the first filling, then forgotten.
    if (!m_unreadable.isEmpty()) {
        refuse(m_unreadable);
        m_unreadable.clear();
    }
}

void TTdrWindow::Install(QMenu* view1)
{
    timeDomain1 = AddMenuEntry(view1, QStringLiteral("time domain"), "timeDomain1");
    Restore();
}

void TTdrWindow::setVisible(bool visible)
{
    // the controls are made when the window first opens: a program that never
    // opens it starts no later for it
    if (visible && !cbMode) {
        buildControls();
        fillControls();
        // The sweep may have arrived while the window was closed, so the first opening has to
        // compute.
        m_dirty = true;
    }
    TPlacedWindow::setVisible(visible);
}

void TTdrWindow::Opened()
{
    // However many sweeps came while the window was closed, only the last one is transformed here.
    if (m_dirty)
        recompute();
}

void TTdrWindow::SetSweep(const TSweepRecord& sweep)
{
    const std::vector<double> hz = SweepFrequencies(sweep);
    m_hz.assign(hz.begin(), hz.end());
    m_s.resize(sweep.S11Data.size());
    // The data is copied, so a later change of mode or window can transform it again without the
    // sweep record.
    for (size_t i = 0; i < m_s.size(); ++i)
        m_s[i] = {double(sweep.S11Data[i].re), double(sweep.S11Data[i].im)};
    m_haveSweep = true;
    recompute();
}

void TTdrWindow::Follow(TSweepDocument& document)
{
    m_document = &document;
    // Nothing is read from the document at once; the first sweep arrives with its next matching
    // signal.
    connect(&document, &TSweepDocument::changed, this, [this](unsigned what) {
        if (!(what & (TSweepDocument::SweepChanged | TSweepDocument::DisplayChanged)))
            return;
        // An error counts only while the gate is on and there is a sweep to gate; otherwise the
        // note is cleared.
        const QString error = m_document->Display().gate.on && m_document->HasSweep() ? m_document->GateError()
                                                                                      : QString();
        const QString note = error.isEmpty() ? QString() : QStringLiteral("time gate not applied: ") + error;
        if (note != m_gateNote) {
            // The new note is in place before the signal goes out, and the old one goes with it so
            // that a receiver can find the text to replace.
            const QString before = std::exchange(m_gateNote, note);
            emit gateNoteChanged(note, before);
        }
        // a sweep leaves the fields alone: they may be being typed in
        if (gateBar && (what & TSweepDocument::DisplayChanged))
            gateBar->Fill(m_choices);
        if (gateBar)
            gateBar->ShowNote(m_gateNote);
        // The sweep before gating is used, so the plot keeps the reflections outside the gate.
        // This comes last because buildCurve reads m_gateNote to tell whether the gate is applied.
        SetSweep(m_document->ShownBeforeGate());
    });
}

void TTdrWindow::recompute()
{
    // a closed window transforms nothing until it opens
    if (!isVisible()) {
        // This return also protects the controls, which do not exist before the first opening.
        m_dirty = true;
        return;
    }
    m_dirty = false;
    if (m_haveSweep)
        m_view = tdrView(m_s, m_hz, m_choices);
    // The marker is held by its time, not its index, since a new sweep can change the sample
    // spacing: a marker at 20 ns is sample 20 at 1 ns and sample 40 at 0.5 ns. m_markerSeconds
    // stays as placed, so repeated sweeps do not make it drift. An empty response removes the
    // marker.
    if (m_marker >= 0)
        m_marker = m_view.Count() > 0 ? int(m_view.IndexAt(m_markerSeconds)) : -1;
    buildCurve();
    showTexts();
    pbPlot->update();
}

void TTdrWindow::buildCurve()
{
    // Collects what the drawing depends on. Called alone, without a transform, when just the
    // marker or the scale has changed.
    TTdrFeed feed;
    feed.view = m_haveSweep ? &m_view : nullptr;
    feed.choices = m_choices;
    feed.gate = m_document ? &m_document->Display().gate : nullptr;
    feed.gateApplied = m_gateNote.isEmpty();
    feed.marker = m_marker;
    m_plot = TdrPlotOf(feed, m_curve);
}

void TTdrWindow::showTexts()
{
    // The readouts index into the response, so they are made only for a view without error and
    // with samples. Otherwise -1 makes the marker line show its hint.
    const bool have = m_haveSweep && m_view.error.empty() && m_view.Count() > 0;
    const double vf = m_choices.velocityFactor;
    laRange->setText(have ? TdrRangeText(m_view, vf) : QString());
    laLargest->setText(have ? TdrLargestText(m_view, m_choices.mode, vf) : QString());
    laMarker->setText(TdrMarkerText(m_view, m_choices.mode, have ? m_marker : -1, vf));
    // Band-pass needs no harmonic grid, so the advice about the start appears for the low-pass
    // modes alone.
    const bool offGrid = have && m_choices.mode != TdrMode::Bandpass && m_view.impulse.interpolated;
    laGrid->setVisible(offGrid);
    btSetStart->setVisible(offGrid);
    if (offGrid) {
        laGrid->setText(TdrOffGridText(m_view, m_hz));
        btSetStart->setText(QStringLiteral("set start to %1 MHz").arg(TdrHarmonicStartText(m_view)));
    }
}

bool TTdrWindow::refuse(const QString& message)
{
    laError->setText(message);
    laError->show();
    return false;
}

void TTdrWindow::takeChoices(const TdrChoices& c)
{
    // Hidden before fillControls, which may put up a message of its own.
    laError->hide();
    // Must be worked out before m_choices is overwritten. Velocity factor, axis and shown range
    // only change how the response is scaled, so they need a redraw but no transform.
    const bool transform = c.mode != m_choices.mode || c.window.kind != m_choices.window.kind
                           || c.window.beta != m_choices.window.beta;
    m_choices = c;
    // Also refills the gate row: the gate is stored as time, so its figures in metres or feet
    // change with the velocity factor.
    fillControls();
    const std::pair<std::string, std::string> values[] = {{"mode", tdrModeName(c.mode)},
                                                          {"window", windowName(c.window)},
                                                          {"vf", shortestText(c.velocityFactor)},
                                                          {"axis", tdrAxisName(c.axis)},
                                                          {"to", c.showTo > 0.0 ? shortestText(c.showTo) : ""}};
    WriteIniStrings(kSection, values);
    if (transform) {
        recompute();
        return;
    }
    buildCurve();
    showTexts();
    pbPlot->update();
}

void TTdrWindow::windowPicked()
{
    TdrChoices c = m_choices;
    c.window.kind = TdrWindow::Kind(cbWindow->currentIndex());
    // The other windows have no β, so it is stored as 0. Kaiser takes what the β field holds, or 6
    // if that is not an accepted number.
    if (c.window.kind != TdrWindow::Kind::Kaiser) {
        c.window.beta = 0.0;
    } else if (!TdrTypedNumber(edBeta->text(), c.window.beta) || !TdrBetaAccepted(c.window.beta)) {
        c.window.beta = 6.0;
    }
    takeChoices(c);
}

// True only for a new, accepted number in out. False means either unchanged, without a message, or
// refused with one; the refused text stays in the field to be corrected. On a refusal out may
// already be overwritten, so callers pass a field of a copy that they then drop. current is passed
// by value, which lets both name the same field.
bool TTdrWindow::typed(QLineEdit* field, double current, bool (*accepted)(double), const char* what, const char* rule,
                       double& out)
{
    const QString text = field->text().trimmed();
    const QString kept = shownNumber(current);
    if (text == kept)
        return false;
    if (TdrTypedNumber(text, out) && accepted(out))
        return true;
    refuse(QStringLiteral("%1 \"%2\": %3; %4 kept.")
               .arg(QString::fromUtf8(what), text, QString::fromUtf8(rule),
                    field == edShowTo && current == 0.0 ? QStringLiteral("the whole range") : kept));
    return false;
}

void TTdrWindow::betaEntered()
{
    TdrChoices c = m_choices;
    // The field is disabled for windows other than Kaiser, and its text is then not taken.
    if (edBeta->isEnabled() && typed(edBeta, c.window.beta, TdrBetaAccepted, "β", kTdrBetaRule, c.window.beta))
        takeChoices(c);
}

void TTdrWindow::vfEntered()
{
    TdrChoices c = m_choices;
    if (typed(edVf, c.velocityFactor, vfAccepted, "velocity factor",
              "a number above 0 and at most 1 is accepted (0.66 solid PE)", c.velocityFactor))
        takeChoices(c);
}

void TTdrWindow::showToEntered()
{
    TdrChoices c = m_choices;
    // nothing typed: as far as the response reaches
    if (edShowTo->text().trimmed().isEmpty()) {
        c.showTo = 0.0;
        // Leaving an already empty field would otherwise write the settings and redraw each time.
        if (m_choices.showTo != 0.0)
            takeChoices(c);
        return;
    }
    if (typed(edShowTo, c.showTo, showToAccepted, "show to",
              "a distance or time above 0 in the axis' unit is accepted, or nothing for the whole range", c.showTo))
        takeChoices(c);
}

void TTdrWindow::PlaceMarker(double seconds)
{
    if (m_view.Count() == 0 || !isVisible())
        return;
    // The marker snaps to a sample, and the time of that sample is kept instead of the one asked
    // for, so recompute finds the same sample again.
    m_marker = int(m_view.IndexAt(seconds));
    m_markerSeconds = m_view.impulse.TimeAt(m_view.Zero() + size_t(m_marker));
    buildCurve();
    showTexts();
    pbPlot->update();
}

bool TTdrWindow::StepMarker(int samples)
{
    if (m_marker < 0)
        return false;
    // Widened so that a large step cannot overflow, then held within the response: with 100
    // samples, 10 steps on from 95 end at 99. A marker of 0 or more implies samples exist, as
    // recompute drops it when there are none, so the upper bound is not below the lower.
    const long long to = std::clamp<long long>(m_marker + (long long)samples, 0, (long long)m_view.Count() - 1);
    if (to == m_marker)
        return false;
    PlaceMarker(m_view.impulse.TimeAt(m_view.Zero() + size_t(to)));
    return true;
}

bool TTdrWindow::eventFilter(QObject* watched, QEvent* event)
{
    // xStep is a divisor below, so without a drawn scale the event takes the normal route.
    if (watched != pbPlot || m_view.Count() == 0 || !(m_plot.xStep > 0.0))
        return TPlacedWindow::eventFilter(watched, event);
    if (event->type() == QEvent::MouseButtonPress) {
        const auto* e = static_cast<QMouseEvent*>(event);
        if (e->button() != Qt::LeftButton)
            return false;
        const double x = TdrPlotXAt(pbPlot->size(), m_plot, int(e->position().x()));
        // The place on the axis divided by xStep gives samples after time zero, and dt turns them
        // into seconds: 2.5 m at 0.1 m a sample is 25 samples, or 25 ns at 1 ns each.
        PlaceMarker(m_view.impulse.TimeAt(m_view.Zero()) + x / m_plot.xStep * m_view.impulse.dt);
        pbPlot->setFocus();
        return true;
    }
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Left && key != Qt::Key_Right)
            return false;
        // a step of about one pixel column: many samples share one at long sweeps
        const QRect area = TdrPlotArea(pbPlot->size(), m_plot);
        // 5000 samples across 800 pixels give 6.25, so a key moves 6 samples; 300 samples give
        // 0.375, which rounds to 0 and is raised to 1 so that the marker still moves.
        const int perColumn = std::max(1, int(std::lround(m_plot.xMax / m_plot.xStep / std::max(1, area.width()))));
        StepMarker(key == Qt::Key_Left ? -perColumn : perColumn);
        // The arrow keys are used up even when the marker cannot move, so they do not pass on to
        // other handling.
        return true;
    }
    return TPlacedWindow::eventFilter(watched, event);
}

QImage TTdrWindow::Picture(QSize size) const
{
    // Draws from m_plot and not from the screen, so the picture can have any size.
    return RenderTdrPlot(m_plot, size);
}

QByteArray TTdrWindow::Svg(QSize size) const
{
    return SvgDocument(size, windowTitle(), [&](QPainter& painter) { DrawTdrPlot(painter, size, m_plot); });
}

bool TTdrWindow::SavePicture(const QString& fileName, QString* error) const
{
    // The picture takes the plot's size on screen, so the window must have been opened once. The
    // two functions let SavePictureFile have either format made on demand.
    const QSize size = pbPlot->size();
    return SavePictureFile(
        fileName, [&] { return Picture(size); }, [&] { return Svg(size); }, error);
}

void TTdrWindow::savePictureClick()
{
    const std::optional<QString> error = SaveAskedPicture(
        AskPictureName, Confirm, [this](const QString& name, QString* why) { return SavePicture(name, why); });
    // No value leaves the message line as it is, an empty text means the picture was saved and
    // clears it, and any other text is the reason to show.
    if (error && error->isEmpty())
        laError->hide();
    else if (error)
        refuse(*error);
}
