/*
 * Turns a sweep record into the text of a Touchstone file: comment lines starting with !, one
 * option line starting with #, then one row per point with the frequency and the S-parameters.
 * StandardTouchstoneBytes builds the whole text in memory, with appendSample adding each pair of
 * numbers to the row, and WriteStandardTouchstone hands it to WriteFileAtomically. Unit and format
 * each drive both the option line and the rows, so the two have to stay in step.
 */
#include "data/stdtouchstone.h"

#include "data/fileio.h"
#include "data/numfmt.h"

#include <charconv>
#include <cmath>

namespace {

constexpr long double kDegreesPerRadian = 57.295779513082320876798154814105170332L;

// Where the decimal point moves from hertz, and the option line's name.
struct UnitInfo {
    int shift;
    const char* name;
};

UnitInfo unitInfo(TTouchstoneUnit unit)
{
    switch (unit) {
    case TTouchstoneUnit::kHz: return {3, "KHZ"};
    case TTouchstoneUnit::MHz: return {6, "MHZ"};
    case TTouchstoneUnit::GHz: return {9, "GHZ"};
    case TTouchstoneUnit::Hz: break;
    }
    return {0, "HZ"};
}

const char* formatName(TTouchstoneFormat format)
{
    switch (format) {
    case TTouchstoneFormat::MA: return "MA";
    case TTouchstoneFormat::DB: return "DB";
    case TTouchstoneFormat::RI: break;
    }
    return "RI";
}

// Nine significant digits bring every single back.
void appendSingle(std::string& line, float value)
{
    char buf[40];
    // The 8 counts digits after the point, so with the one before it there are nine: 0.5 becomes
    // 5.00000000e-01.
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 8);
    line += ' ';
    line.append(buf, res.ptr);
}

// The shortest text that brings the double back.
void appendDouble(std::string& line, double value)
{
    char buf[40];
    const auto res = std::to_chars(buf, buf + sizeof buf, value);
    line += ' ';
    line.append(buf, res.ptr);
}

void appendSample(std::string& line, const TVNASample& s, TTouchstoneFormat format)
{
    if (format == TTouchstoneFormat::RI) {
        appendSingle(line, s.re);
        appendSingle(line, s.im);
        return;
    }
    const long double re = s.re, im = s.im;
    // With re 0 and im 1 the magnitude is 1, the angle 90 degrees and the level 0 dB. Rounding to
    // double comes last.
    const long double magnitude = std::hypot(re, im);
    const long double angle = std::atan2(im, re) * kDegreesPerRadian;
    if (format == TTouchstoneFormat::MA)
        appendDouble(line, static_cast<double>(magnitude));
    else if (magnitude > 0.0L)
        appendDouble(line, static_cast<double>(20.0L * std::log10(magnitude)));
    else
        line += " -999";   // zero has no decibels; this is far below the smallest single
    appendDouble(line, static_cast<double>(angle));
}

// A line break inside program, date or comment would end the ! line and leave the rest to be read
// as data.
std::string oneLine(const std::string& text)
{
    std::string out = text;
    for (char& c : out)
        if (c == '\r' || c == '\n')
            c = ' ';
    return out;
}

}   // namespace

std::string StandardTouchstoneBytes(const TSweepRecord& record, const TStandardTouchstone& how)
{
    const bool twoPorts = how.ports == 2;
    const UnitInfo unit = unitInfo(how.unit);
    const int n = record.Points();
    std::string out;
    // A size estimate that saves reallocations; a longer text still fits, as the string grows.
    out.reserve(static_cast<size_t>(n) * (twoPorts ? 150 : 50) + 600);
    out += "! " + oneLine(how.program) + ", standard Touchstone\r\n";
    out += "! date: " + oneLine(how.date) + "\r\n";
    out += "! range: " + PlainDecimal(record.StartFreq) + " Hz to " + PlainDecimal(record.StopFreq) + " Hz, "
           + IntText(n) + (n == 1 ? " point\r\n" : " points\r\n");
    if (!how.comment.empty())
        out += "! comment: " + oneLine(how.comment) + "\r\n";
    if (twoPorts && !record.HasS21)
        out += "! S21 was not measured in this sweep and is written as 0\r\n";
    if (twoPorts)
        out += "! the analyser does not measure S12 and S22: they are written as 0\r\n";
    out += std::string("# ") + unit.name + " S " + formatName(how.format) + " R 50\r\n";
    const char* columns = how.format == TTouchstoneFormat::RI ? "re im" : "mag ang";
    if (how.format == TTouchstoneFormat::DB)
        columns = "dB ang";
    out += std::string("! freq ") + columns + " of S11";
    out += twoPorts ? ", S21, S12, S22\r\n" : "\r\n";
    std::string line;
    for (int i = 0; i < n; ++i) {
        // With MHz the point moves six places, so 1500000 Hz is written as 1.5 under "# MHZ".
        line = PlainDecimal(SweepPointHz(record, i), unit.shift);
        const size_t at = static_cast<size_t>(i);
        // A point beyond the stored data is written as a default sample, so each row keeps its
        // full number of columns.
        appendSample(line, at < record.S11Data.size() ? record.S11Data[at] : TVNASample{}, how.format);
        if (twoPorts) {
            // The calls follow the order S11, S21, S12, S22, with S21 before S12, as the format
            // has it for two ports.
            const bool hasS21 = record.HasS21 && at < record.S21Data.size();
            appendSample(line, hasS21 ? record.S21Data[at] : TVNASample{}, how.format);
            appendSample(line, TVNASample{}, how.format);
            appendSample(line, TVNASample{}, how.format);
        }
        out += line;
        out += "\r\n";
    }
    return out;
}

bool WriteStandardTouchstone(const std::string& fileName, const TSweepRecord& record, const TStandardTouchstone& how,
                             std::string* errorText)
{
    return WriteFileAtomically(fileName, StandardTouchstoneBytes(record, how), errorText);
}
