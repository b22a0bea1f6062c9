// The sweep's range: whole hertz from what the fields say, whether an analyser
// can sweep it, sending it and seeing whether the analyser kept it.
#include "device/vnadevice.h"

#include "data/numfmt.h"
#include "data/textutil.h"

#include <algorithm>
#include <cmath>

// Splits the rounded value into mantissa and exponent, rebuilds it as a 128-bit integer and writes
// its digits from the back of a buffer. Ties go to even, so 2.5 gives "2" and 3.5 gives "4".
std::string WholeHertz(double hz)
{
    // NaN, infinity and anything from 2^128 up have no value in the 128-bit integer below, and
    // converting them would be undefined.
    if (!std::isfinite(hz) || std::fabs(hz) >= 0x1p128)
        return "0";
    // nearbyint rounds ties to even
    const double whole = std::nearbyint(hz);
    // A value such as -0.4 rounds to negative zero, which is not below 0, so it prints "0" without
    // a sign.
    const bool negative = whole < 0;
    int exp = 0;
    const double mant = std::frexp(std::fabs(whole), &exp);   // |whole| = mant * 2^exp
    // 53 bits of mantissa shifted into place: exact for every double below 2^128
    unsigned __int128 v = static_cast<unsigned __int128>(std::ldexp(mant, 53));
    // For 1000, exp is 10 and v starts as 1000 * 2^43, so shifting right by 43 restores it. The
    // bits shifted out are zero because the value is already whole.
    v = exp >= 53 ? v << (exp - 53) : v >> (53 - exp);
    // Room for the 39 digits of the largest value and a sign; no terminator is needed, as the
    // string is built from two pointers.
    char buf[48];
    char* p = buf + sizeof buf;
    do {
        *--p = static_cast<char>('0' + static_cast<int>(v % 10));
        v /= 10;
    } while (v != 0);
    if (negative)
        *--p = '-';
    return std::string(p, buf + sizeof buf);
}

QString FrequencyFieldText(float hz, char decimalSep)
{
    return QString::fromStdString(FormatFreqMHz(hz, decimalSep));
}

// The 6 moves the decimal point from MHz to hertz: 433.92 becomes 433920000.
bool FieldToHertz(std::string_view text, char decimalSep, std::uint64_t& hz)
{
    return ParseDecimalWhole(text, decimalSep, 6, hz);
}

// The checks run in order and the first that fails gives the text. A points value of 0 or 1 skips
// the spacing check.
std::string RangeProblem(std::uint64_t startHz, std::uint64_t stopHz, int points, const TSweepLimits& limits)
{
    // exact: 433.920001 MHz, never rounded to what a single holds
    const auto mhz = [](std::uint64_t hz) {
        std::string frac = IntText(hz % 1000000);
        // Leading zeros keep the place value: 1005000 Hz leaves 5000, padded to "005000", then
        // trimmed to "005" for "1.005 MHz".
        frac = std::string(6 - frac.size(), '0') + frac;
        while (frac.size() > 3 && frac.back() == '0')
            frac.pop_back();
        return IntText(hz / 1000000) + "." + frac + " MHz";
    };
    // every firmware reads a number in 32 bits and wraps what is larger
    const std::uint64_t most = limits.maxHz > 0 ? limits.maxHz : 0xffffffffu;
    if (startHz > stopHz)
        return "the start " + mhz(startHz) + " is above the stop " + mhz(stopHz);
    if (stopHz > most)
        return "the stop " + mhz(stopHz) + " is above this analyser's highest frequency, " + mhz(most);
    if (startHz < limits.minHz)
        return "the start " + mhz(startHz) + " is below this analyser's lowest frequency, " + mhz(limits.minHz);
    // The unsigned difference cannot wrap, since a start above the stop has already returned. 101
    // points need at least 100 Hz.
    if (points > 1 && stopHz - startHz < std::uint64_t(points - 1))
        return "the range has fewer hertz than the " + IntText(points) + " points";
    return {};
}

void TVNADevice::setRange(double startHz, double stopHz)
{
    m_rangeHz[0] = startHz;
    m_rangeHz[1] = stopHz;
}

QString TVNADevice::rangeText(double startHz, double stopHz) const
{
    return FrequencyFieldText(float(startHz), m_sep) + QStringLiteral(" to ") + FrequencyFieldText(float(stopHz), m_sep)
           + QStringLiteral(" MHz");
}

// readSweep calls this after storing the reply. Only the first reply after a SendSweep is
// compared, and as whole hertz, so fractions that round away do not count as a refusal.
void TVNADevice::checkRangeReply()
{
    if (!m_rangeSent)
        return;
    m_rangeSent = false;
    m_rangeRefused = WholeHertz(m_rangeHz[0]) != WholeHertz(m_sentHz[0])
                     || WholeHertz(m_rangeHz[1]) != WholeHertz(m_sentHz[1]);
    if (!m_rangeRefused)
        return;
    // Kept as well as emitted: a cycle that succeeds leaves this text in place, and FetchSweep
    // emits it again at its end.
    m_cycleMessage = QStringLiteral("the analyser kept ") + rangeText(m_rangeHz[0], m_rangeHz[1])
                     + QStringLiteral(", not ") + rangeText(m_sentHz[0], m_sentHz[1]);
    emit progressChanged(m_cycleMessage);
}

void TVNADevice::NoteFieldRange(double startHz, double stopHz)
{
    m_fieldHz[0] = startHz;
    m_fieldHz[1] = stopHz;
}

// Sends the range without waiting for a reply; the next readSweep finds out whether the analyser
// took it.
QString TVNADevice::SendSweep(std::string_view startField, std::string_view stopField, bool startEdited,
                              bool stopEdited)
{
    if (m_waiting)
        return {};
    Scope scope(*this);
    const std::string_view fields[2] = {startField, stopField};
    const bool edited[2] = {startEdited, stopEdited};
    // Starting from the current range means a field that does not convert keeps its old value.
    std::uint64_t hz[2] = {std::uint64_t(std::llround(m_rangeHz[0])), std::uint64_t(std::llround(m_rangeHz[1]))};
    QStringList bad;
    std::string problem;
    for (int k = 0; k < 2; ++k) {
        std::uint64_t typed = 0;
        double value = 0.0;
        // Caught here because FieldToHertz also rejects negatives, which would then pass as
        // unreadable text and let the old value be sent.
        if (ParseDecimal(fields[k], m_sep, value) && value < 0.0 && problem.empty())
            problem = std::string(k == 0 ? "the start " : "the stop ") + std::string(TrimControls(fields[k]))
                      + " MHz is negative";
        // The field shows only three decimals: 433920001 Hz appears as 433.920, and reading that
        // back would lose the last hertz. Unedited text that still matches sends the noted value
        // instead.
        if (!edited[k]
            && QString::fromUtf8(fields[k].data(), qsizetype(fields[k].size()))
                   == FrequencyFieldText(float(m_fieldHz[k]), m_sep))
            hz[k] = std::uint64_t(std::llround(m_fieldHz[k]));
        else if (FieldToHertz(fields[k], m_sep, typed))
            hz[k] = typed;
        else
            bad << (k == 0 ? QStringLiteral("start") : QStringLiteral("stop"));
    }
    // the classic analyser is told whatever fits its numbers; a known family only what it can sweep
    const int points = m_family->Id() == FamilyId::Classic ? 0 : std::max(m_points, 2);
    if (problem.empty())
        problem = RangeProblem(hz[0], hz[1], points, Limits());
    if (!problem.empty()) {
        const QString text = QString::fromStdString(problem) + QStringLiteral(": nothing sent");
        emit progressChanged(text);
        return text;
    }
    // Asked before any state changes, so an answer other than Yes leaves the range and the command
    // state as they were.
    if (m_calUnsaved && m_family->RegridReloadsSlot()
        && m_ui.MessageDlg("The calibration made here is not saved in a slot: this analyser puts the slot's back "
                           "in its place when the range changes. Change the range anyway?",
                           DlgKind::Confirmation, DlgButton::Yes | DlgButton::Cancel)
               != DlgResult::Yes)
        return QStringLiteral("the range was not changed");
    if (m_calUnsaved && m_family->RegridReloadsSlot())
        m_calUnsaved = false;   // the new range takes the slot's correction
    State.CmdKind = kCmdSweepSet;
    State.RxCount = 0;
    if (!bad.isEmpty())
        emit progressChanged(QStringLiteral("%1 is not a number: sent %2")
                                 .arg(bad.join(QStringLiteral(" and ")), rangeText(double(hz[0]), double(hz[1]))));
    setRange(double(hz[0]), double(hz[1]));
    m_sentHz[0] = double(hz[0]);
    m_sentHz[1] = double(hz[1]);
    // Arms checkRangeReply, which compares the next range reply with m_sentHz.
    m_rangeSent = true;
    m_rangeRefused = false;
    // send() counts a line at each CR, so two echoes are owed: the sweep line and a blank one.
    send("sweep " + IntText(hz[0]) + " " + IntText(hz[1]) + "\n\r\n\r");
    return {};
}
