/*
 * Two dialogs that edit a TDisplaySettings as text. Fill copies the settings into the fields; Take
 * reads them back and changes its argument after the checks have passed. OK runs Take on a
 * throwaway object and closes the window if that succeeds, so the caller runs Take once more on
 * its own settings after the dialog is accepted. A failed check goes through refuse, which shows
 * the reason and leaves the window open. The scale window needs Fill before Take, since Fill
 * records which panes have a fixed bottom.
 */
#include "app/displaywindows.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>

#include <array>
#include <tuple>
#include <cmath>

namespace {

// A number typed with either decimal separator; false for anything else.
bool number(const QLineEdit* field, double& v)
{
    // Every comma becomes a point before the C locale reads the text, whatever the system's
    // language. So "1,5" is 1.5 and "1,000" is 1, not a thousand; "1,234.5" ends up with two
    // points and is refused. A typed infinity or NaN is refused by the isfinite test. v is written
    // even when the result is false.
    QString text = field->text().trimmed();
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    v = QLocale::c().toDouble(text, &ok);
    return ok && std::isfinite(v);
}

// The limit holds for both signs. The message in TfrmScale::Take spells it out as text, so the two
// must change together.
constexpr double kMaxScaleLimit = 1e12;

QString shown(double v)
{
    // Written in the C locale, so number can read it back. Ten significant digits are kept:
    // 1234567.891234 is shown as 1234567.891, and that is what Take then returns.
    return QLocale::c().toString(v, 'g', 10);
}

// What the window says of the quantities whose bottom is fixed.
QString floorNotes()
{
    // Built from the table of quantities, so a row with a fixed floor gets its sentence without a
    // change here.
    QStringList notes;
    for (const TQuantity& row : kQuantities)
        if (row.floorFixed)
            notes << QStringLiteral("%1 runs from %2 to its max; fitted, it stops there too.")
                         .arg(QString::fromStdString(quantityTitle(row.q)), shown(row.scale.min));
    return notes.join(QLatin1Char(' '));
}

QLabel* errorLabel()
{
    // Made without a parent; the layout it is added to hands it to the dialog, which then owns it.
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
    // Cancel is connected here, OK on purpose is not: each window connects its own handler, which
    // can keep the dialog open when a field is refused.
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

// The result is always false, so that a check in Take can show its reason and leave in one
// statement.
bool refuse(QLabel* label, const QString& text)
{
    label->setText(text);
    label->show();
    // the window grows to show the reason whole, and keeps its other texts whole beside it
    if (QWidget* window = label->window(); window->isVisible())
        window->adjustSize();
    return false;
}

// A field's text as a message quotes it.
QString quoted(const QLineEdit* field)
{
    // Quotes what was typed, with its comma if it had one, rather than the number read from it.
    return QStringLiteral("\"%1\"").arg(field->text().trimmed());
}

}   // namespace

// ---- TfrmDelay ----

TfrmDelay::TfrmDelay(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmDelay"));
    setWindowTitle(QStringLiteral("electrical delay"));
    // The two radio buttons exclude each other without a button group, because they end up under
    // the same parent.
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
    auto* note = new QLabel(
        QStringLiteral("The line between the analyser and what is measured, one way: S11 loses "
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
    // The probe is thrown away; Take is called here for its verdict and for the message it shows.
    connect(btOk, &QPushButton::clicked, this, [this] {
        TDisplaySettings probe;
        if (Take(probe))
            accept();
    });
    // Just the fields of the chosen way can be edited. A switch toggles both buttons and runs this
    // twice; the second run sees the final state.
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
    // Both calls are needed. Qt ignores unchecking the checked button of an exclusive pair, so in
    // a change from picoseconds to cable the first call does nothing and the second moves the
    // mark.
    rbPs->setChecked(!d.delayAsCable);
    rbCable->setChecked(d.delayAsCable);
    // All three fields are filled whichever way is chosen, so the other way's numbers are there
    // when the user switches.
    edPs->setText(shown(d.delayPs));
    edLength->setText(shown(d.cableMetres));
    edVf->setText(shown(d.velocityFactor));
    laError->hide();
}

// Checks the chosen way's fields and leaves the other way's values in d alone, so a bad number in
// a disabled field doesn't block OK. Negative delays and lengths are accepted within the limits.
bool TfrmDelay::Take(TDisplaySettings& d)
{
    double ps = 0.0, length = 0.0, vf = 0.0;
    if (rbPs->isChecked()) {
        if (!number(edPs, ps) || std::fabs(ps) > kMaxDelayPs)
            return refuse(
                laError,
                QStringLiteral("delay [ps] %1 is not a number of picoseconds from -1e9 to 1e9.").arg(quoted(edPs)));
        d.delayAsCable = false;
        d.delayPs = ps;
        return true;
    }
    if (!number(edLength, length) || std::fabs(length) > kMaxCableMetres)
        return refuse(laError, QStringLiteral("cable length [m] %1 is not a number of metres from -100000 to 100000.")
                                   .arg(quoted(edLength)));
    // Zero is refused and 1 accepted: "0,66" passes as 0.66, while "66" for a percentage doesn't.
    if (!number(edVf, vf) || !(vf > 0.0 && vf <= 1.0))
        return refuse(
            laError,
            QStringLiteral("velocity factor %1: a number above 0 and at most 1 is accepted.").arg(quoted(edVf)));
    // Written after both cable fields have passed, so a bad velocity factor can't leave a new
    // length behind in d.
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
    // Index i is pane i + 1 and also grid row i + 1, below the min and max headings.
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
        // A fitted pane needs no limits, so both fields are disabled. With a fixed bottom, min is
        // never editable and max always is, because it still caps the fit. floorFixed is asked at
        // each toggle, so it follows the quantity of the last Fill.
        connect(cbAuto[i], &QCheckBox::toggled, this, [this, i](bool on) {
            edMin[i]->setEnabled(!on && !floorFixed(i));
            edMax[i]->setEnabled(!on || floorFixed(i));
        });
    }
    laError = errorLabel();
    grid->addWidget(laError, 3, 0, 1, 4);
    grid->addWidget(new QLabel(floorNotes()), 4, 0, 1, 4);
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
        // Must be set before the check box is toggled below, because the toggle handler reads it
        // through floorFixed.
        m_quantity[i] = q;
        laWhat[i]->setText((pane == 1 ? QStringLiteral("S11 ") : QStringLiteral("S21 "))
                           + QString::fromStdString(quantityTitle(q)));
        const TPaneScaleChoice& s = d.Scale(pane);
        edMin[i]->setText(shown(s.min));
        edMax[i]->setText(shown(s.max));
        // setChecked with an unchanged value sends no signal. If the box stayed checked while the
        // pane went from dB to VSWR, the max field would remain disabled; going through the
        // opposite value makes the handler run.
        cbAuto[i]->setChecked(!s.autoScale);   // toggled either way: the fields follow
        cbAuto[i]->setChecked(s.autoScale);
    }
    laError->hide();
}

bool TfrmScale::Take(TDisplaySettings& d)
{
    // Both panes are collected here first, so a refusal for S21 doesn't leave S11's new scale in
    // d.
    std::array<TPaneScaleChoice, 2> taken;
    for (int i = 0; i < 2; ++i) {
        const QString what = laWhat[i]->text();
        TPaneScaleChoice& s = taken[size_t(i)];
        s.autoScale = cbAuto[i]->isChecked();
        // the fields are checked also while the pane is fitted: they are kept for when it is not
        for (const auto& [field, name, value] :
             {std::tuple{edMin[i], "min", &s.min}, std::tuple{edMax[i], "max", &s.max}})
            if (!(floorFixed(i) && field == edMin[i]) && (!number(field, *value) || std::fabs(*value) > kMaxScaleLimit))
                return refuse(laError, QStringLiteral("%1 %2 %3: a number from -1e12 to 1e12 is accepted.")
                                           .arg(what, QLatin1String(name), quoted(field)));
        if (floorFixed(i)) {
            const PaneQuantity q = m_quantity[i];
            // The bottom comes from the quantity's table row, not from the disabled min field,
            // whose text isn't read at all.
            s.min = quantityRow(q).scale.min;
            // With a bottom of 1, a max of 1 is refused and 1.5 passes. This check comes before
            // the general one so that the message names the fixed bottom instead of a field the
            // user can't edit.
            if (!(s.max > s.min))
                return refuse(laError,
                              QStringLiteral("%1 max %2: the %3 max must be above %4.")
                                  .arg(what, quoted(edMax[i]), QString::fromStdString(quantityTitle(q)), shown(s.min)));
        }
        // Equal limits are refused as well, as the axis would have no height.
        if (!(s.min < s.max))
            return refuse(
                laError,
                QStringLiteral("%1: min %2 must be below max %3.").arg(what, quoted(edMin[i]), quoted(edMax[i])));
    }
    for (int pane : {1, 2})
        d.Scale(pane) = taken[size_t(pane - 1)];
    return true;
}
