/*
 * Carries sweeps to the chart and cursor samples back to the readout fields. SetSmithData fills a
 * caller's buffer and passes it on with the points' frequencies, if they have their own. In the
 * other direction the chart calls ShowSmithCursor, which goes through Show to SmithCursorTexts,
 * where a reflection becomes resistances and reactances and then text. Numbers with an SI prefix
 * pass through FormatEng, which scales the value and leaves sign and padding to FormatNumber.
 */
#include "smith/smithview.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QSplitter>
#include <QSplitterHandle>
#include <QWidget>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <utility>

#include "analysis/display.h"
#include "data/numfmt.h"
#include "data/settings.h"
#include "session/displaysettings.h"
#include "session/references.h"

namespace {

// The one conversion of a printf-like format: %[flags][width][.precision]f.
struct TFixedFormat {
    // The literal text around the number, with each "%%" already reduced to one percent sign.
    std::string before, after;
    bool leftAlign = false;
    bool plusSign = false;
    bool blankSign = false;
    bool zeroPad = false;
    int width = 0;
    int precision = 6;
};

// Splits fmt into the text before, one conversion and the text after. "%5.2f" gives width 5,
// precision 2 and no text; without a conversion the whole of fmt lands in before.
TFixedFormat ParseFixedFormat(std::string_view fmt)
{
    TFixedFormat f;
    size_t i = 0;
    bool converted = false;
    std::string* out = &f.before;
    while (i < fmt.size()) {
        const char ch = fmt[i];
        if (ch != '%') {
            *out += ch;
            ++i;
            continue;
        }
        if (i + 1 < fmt.size() && fmt[i + 1] == '%') {
            *out += '%';
            i += 2;
            continue;
        }
        if (converted) {   // only one number to place: a second conversion stays as text
            *out += ch;
            ++i;
            continue;
        }
        ++i;
        for (; i < fmt.size(); ++i) {
            const char fl = fmt[i];
            if (fl == '-')
                f.leftAlign = true;
            else if (fl == '+')
                f.plusSign = true;
            else if (fl == ' ')
                f.blankSign = true;
            else if (fl == '0')
                f.zeroPad = true;
            else if (fl != '#')
                break;
        }
        // Starts from zero, so "%.f" means no decimals, while a format without a point keeps the
        // default of 6. The cap of 400 keeps long digit strings from overflowing the int.
        auto digits = [&](int& value) {
            value = 0;
            while (i < fmt.size() && fmt[i] >= '0' && fmt[i] <= '9') {
                value = std::min(value * 10 + (fmt[i] - '0'), 400);
                ++i;
            }
        };
        digits(f.width);
        if (i < fmt.size() && fmt[i] == '.') {
            ++i;
            digits(f.precision);
        }
        if (i < fmt.size())   // the conversion letter; every one is taken as fixed point
            ++i;
        converted = true;
        out = &f.after;
    }
    return f;
}

// Asks FormatFixed for no width, because the padding has to be placed around the sign here. With
// "%05.1f", -2.5 splits into "-" and "2.5", lacks one character and becomes "-02.5".
std::string FormatNumber(double value, const TFixedFormat& f, char decimalSep)
{
    std::string digits = FormatFixed(value, f.precision, 0, decimalSep);
    std::string sign;
    if (!digits.empty() && digits[0] == '-') {
        sign = "-";
        digits.erase(0, 1);
    } else if (f.plusSign) {
        sign = "+";
    } else if (f.blankSign) {
        sign = " ";
    }
    const size_t len = sign.size() + digits.size();
    const size_t width = static_cast<size_t>(f.width);
    if (len >= width)
        return f.before + sign + digits + f.after;
    // Left alignment overrides zero padding, as in printf: zeros after the decimals would read as
    // digits.
    const std::string pad(width - len, f.zeroPad && !f.leftAlign ? '0' : ' ');
    if (f.leftAlign)
        return f.before + sign + digits + pad + f.after;
    if (f.zeroPad)
        return f.before + sign + pad + digits + f.after;
    return f.before + pad + sign + digits + f.after;
}

// A number for a readout field: never "nan" or "inf" on screen.
QString FieldNumber(double value, int decimals, int width, char decimalSep)
{
    if (std::isnan(value))
        return QStringLiteral("undefined");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-infinite") : QStringLiteral("infinite");
    return QString::fromStdString(FormatFixed(value, decimals, width, decimalSep));
}

// The unit follows finite values only, so the words for infinite and undefined stand alone.
QString ResistanceText(const char* name, double ohms, char decimalSep)
{
    const QString number = FieldNumber(ohms, 2, 5, decimalSep);
    return QLatin1String(name) + (std::isfinite(ohms) ? number + QStringLiteral(" Ohm") : number);
}

QString Prefix(int e)
{
    static const std::array<const char16_t*, 14> table = {u"a", u"f", u"p", u"n", u"\u00B5", u"m", u" ",
                                                          u"k", u"M", u"G", u"T", u"P",      u"E", u"Z"};
    // Exponents come in steps of 3, so -9 gives index 3, "n", and 0 gives index 6, the blank.
    if (e >= -18 && e <= 21)
        return QString::fromUtf16(table[static_cast<size_t>((e + 18) / 3)]);
    return QStringLiteral("10^") + QString::number(e);
}

// "Ls 636.62 nH" for a positive reactance, "Cs 397.89 pF" for a negative one.
QString ReactanceText(char kind, double x, double omega, char decimalSep)
{
    // NaN must go first: it fails both comparisons below and would end up as a capacitance.
    if (std::isnan(x))
        return QStringLiteral("undefined");
    if (x == 0.0)
        return QString::fromLatin1(kNoReactanceText);
    const QString tail = QString(QChar(kind));
    // L = X / omega and C = 1 / (omega |X|). At 10 MHz omega is about 6.2832e7, so 40 ohms gives
    // 636.62 nH and -40 ohms 397.89 pF.
    if (x > 0.0)
        return QStringLiteral("L") + tail + QLatin1Char(' ')
               + FormatEng('H', "%5.2f", std::fabs(x / omega), decimalSep);
    return QStringLiteral("C") + tail + QLatin1Char(' ')
           + FormatEng('F', "%5.2f", std::fabs(1.0 / (omega * x)), decimalSep);
}

}   // namespace

QString FormatEng(char unit, std::string_view fmt, double value, char decimalSep)
{
    const QString unitText = QString(QChar::fromLatin1(unit));
    if (std::isnan(value))
        return QStringLiteral("undefined");
    // Has to return before the scaling, where dividing infinity by 1000 would never end.
    if (std::isinf(value))
        return (value < 0 ? QStringLiteral("-infinite ") : QStringLiteral("infinite ")) + unitText;
    const TFixedFormat f = ParseFixedFormat(fmt);
    double x = value;
    double sign = 1.0;
    if (!(x >= 0.0)) {
        x = -x;
        sign = -1.0;
    }
    int e = 0;
    // Zero skips the scaling, as multiplying it would never reach 1. 6.3662e-7 is multiplied three
    // times to 636.62 with e = -9, while exactly 1000 stays 1000 with the blank prefix.
    if (x != 0.0) {
        while (x > 1000.0) {
            x /= 1000.0;
            e += 3;
        }
        while (x < 1.0) {
            x *= 1000.0;
            e -= 3;
        }
    }
    return QString::fromStdString(FormatNumber(sign * x, f, decimalSep)) + QLatin1Char(' ') + Prefix(e) + unitText;
}

// The buffer grows here but never shrinks, and the chart is given all of it. A caller that needs
// an exact length sets it first, as the record overload does.
void SetSmithData(TSmithChart& chart, TDataFld& SmithBuffer, const TVNADataFld& sweep)
{
    if (SmithBuffer.size() < sweep.size())
        SmithBuffer.resize(sweep.size());
    for (size_t i = 0; i < sweep.size(); ++i) {
        SmithBuffer[i].re = sweep[i].re;
        SmithBuffer[i].im = sweep[i].im;
    }
    chart.SetData(SmithBuffer);
}

void SetSmithData(TSmithChart& chart, TDataFld& SmithBuffer, const TSweepRecord& sweep)
{
    if (sweep.FreqHz.empty() && sweep.Points() == SweepPoints) {
        // After a sweep of another length the buffer holds 101 samples again.
        if (SmithBuffer.size() != static_cast<size_t>(SweepPoints))
            SmithBuffer.resize(SweepPoints);
        // With no frequencies of its own, the sweep's cursor frequency is worked out in MouseMove
        // from the range and the point count.
        chart.SetFrequencies({});
        SetSmithData(chart, SmithBuffer, sweep.S11Data);
        return;
    }
    // MouseMove uses these only while there are as many of them as samples, so both must come from
    // the same record.
    chart.SetFrequencies(SweepFrequencies(sweep));
    SmithBuffer = sweep.S11Data;
    chart.SetData(SmithBuffer);
}

void ApplySmithColors(TSmithChart& chart, const TColorSet& set)
{
    chart.SetColors(QColor(set.SmithCurve).rgb(), QColor(set.SmithBack).rgb(), QColor(set.SmithText).rgb(),
                    QColor(set.SmithGrid).rgb(), QColor(set.SmithCursor).rgb());
}

std::vector<TSmithTrace> ReferenceSmithTraces(const TReferences& refs, const TDisplaySettings& d)
{
    std::vector<TSmithTrace> traces;
    const double delay = d.DelaySeconds();
    for (int i = 0; i < refs.Count(); ++i) {
        const TReference& r = refs.At(i);
        // The colour goes by the reference's place in refs, not in traces, so hiding one leaves
        // the colours of the others unchanged.
        if (r.shown)
            traces.push_back({delay == 0.0 ? r.sweep.S11Data : withoutLineDelay(r.sweep, delay).S11Data,
                              QColor(TReferences::Color(i)).rgb(), Qt::DashLine});
    }
    return traces;
}

// The frequency is shown in MHz. The real and imag texts are the reflection times 50, not the
// impedance: re = 0.5 reads 25.000.
TSmithCursorTexts SmithCursorTexts(float re, float im, float f, char decimalSep)
{
    TSmithCursorTexts t;
    t.frq = FieldNumber(static_cast<double>(f) / 1e6, 3, 5, decimalSep);
    t.real = FieldNumber(50.0 * re, 3, 5, decimalSep);
    t.imag = FieldNumber(50.0 * im, 3, 5, decimalSep);
    double R = 0.0, X = 0.0, Rp = 0.0, Xp = 0.0;
    TSmithChart::ImpedanceFromReflection(re, im, R, X, Rp, Xp);
    const double omega = 6.283185307179586477 * f;
    t.xs = ReactanceText('s', X, omega, decimalSep);
    t.xp = ReactanceText('p', Xp, omega, decimalSep);
    t.rp = ResistanceText("Rp ", Rp, decimalSep);
    t.rs = ResistanceText("Rs ", R, decimalSep);
    return t;
}

void TSmithReadout::Show(float re, float im, float f)
{
    const TSmithCursorTexts t = SmithCursorTexts(re, im, f, decimalSep);
    const std::array<std::pair<QLineEdit*, const QString*>, 7> fields = {{{edFrq, &t.frq},
                                                                          {edReal, &t.real},
                                                                          {edImag, &t.imag},
                                                                          {edXs, &t.xs},
                                                                          {edXp, &t.xp},
                                                                          {edRp, &t.rp},
                                                                          {edRs, &t.rs}}};
    // A field left null is skipped, so a readout may have just some of the seven.
    for (const auto& [field, text] : fields)
        if (field)
            field->setText(*text);
}

void TSmithReadout::Clear()
{
    for (QLineEdit* field : {edFrq, edReal, edImag, edXs, edRs, edXp, edRp})
        if (field)
            field->clear();
}

// Matches the call MouseMove makes through fOnCursorMove. The cast is unchecked, so ctx must be
// null or point to a live TSmithReadout.
void TSmithReadout::ShowSmithCursor(void* ctx, float re, float im, float f)
{
    if (ctx)
        static_cast<TSmithReadout*>(ctx)->Show(re, im, f);
}

void ShowSmithPanel(bool ticked, QSplitter* Splitter2, QWidget* paRight, QWidget* paSmith)
{
    // Stored before the null check below, so the choice is kept even without a panel.
    WriteIniBool("show", "smith", ticked);
    QCoreApplication::processEvents();
    if (!paSmith)
        return;
    const int iSmith = Splitter2 ? Splitter2->indexOf(paSmith) : -1;
    const int iRight = Splitter2 && paRight ? Splitter2->indexOf(paRight) : -1;
    // A splitter's handle(i) lies before widget i, so the handle between two neighbours belongs to
    // the higher index: for places 0 and 1 it is handle(1).
    QSplitterHandle* handle = iSmith >= 0 && iRight >= 0 ? Splitter2->handle(std::max(iSmith, iRight)) : nullptr;
    if (!ticked) {
        paSmith->hide();
        if (handle)
            handle->hide();
        return;
    }
    paSmith->show();
    if (handle)
        handle->show();
    // Unless both widgets sit in the splitter, there is no width to share out.
    if (iSmith < 0 || iRight < 0)
        return;
    // The chart keeps its width when the window grows; the plots take the change.
    Splitter2->setStretchFactor(iRight, 1);
    Splitter2->setStretchFactor(iSmith, 0);
    // Starting from the current sizes leaves the entries of other widgets in the splitter as they
    // are.
    QList<int> sizes = Splitter2->sizes();
    const int across = Splitter2->orientation() == Qt::Horizontal ? Splitter2->width() : Splitter2->height();
    sizes[iSmith] = kSmithPanelWidth;
    // With 1000 pixels across and a handle of 5, the plots get 695. The floor of 0 covers a
    // splitter narrower than the panel.
    sizes[iRight] = std::max(0, across - Splitter2->handleWidth() - kSmithPanelWidth);
    Splitter2->setSizes(sizes);
}
