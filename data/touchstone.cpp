#include "data/touchstone.h"

#include "data/fileio.h"

#include "data/numfmt.h"
#include "data/datafile.h"

namespace {

// "%5.3f" always puts its separator fourth from the end; only that character is
// replaced, so a separator that also occurs elsewhere (a minus, say) is harmless.
void appendColumn(std::string& line, long double value, char decimalSep)
{
    std::string text = FormatFixed(value, 3, 5, decimalSep);
    if (text.size() >= 4 && text[text.size() - 4] == decimalSep)
        text[text.size() - 4] = '.';
    if (!line.empty())
        line += ' ';
    line += text;
}

void appendSample(std::string& line, const TVNADataFld& trace, int i, char decimalSep)
{
    const TVNASample s = i < static_cast<int>(trace.size()) ? trace[static_cast<size_t>(i)] : TVNASample{};
    appendColumn(line, GetMagnitude(s.re, s.im, false), decimalSep);
    appendColumn(line, GetPhase(s.re, s.im), decimalSep);
}

}   // namespace

std::string TouchstoneBytes(int ports, const TSweepRecord& record, char decimalSep)
{
    const bool twoPorts = ports == 2;
    std::string out;
    out.reserve(static_cast<size_t>(record.Points()) * (twoPorts ? 45 : 25) + 100);
    out += "!Velquor\r\n";
    out += "# MHZ S MA R 50\r\n";
    out += twoPorts ? "!freq magS11 angS11 magS21 angS21\r\n" : "!freq magS11 angS11\r\n";
    // the classic sweep keeps its grid's single-precision frequencies; any other
    // gives each point's own
    const bool classic = OnClassicGrid(record);
    std::string line;
    for (int i = 0; i < record.Points(); ++i) {
        line.clear();
        if (classic)
            appendColumn(line, PointFrequency(i, record.StartFreq, record.StopFreq), decimalSep);
        else
            appendColumn(line, static_cast<long double>(SweepPointHz(record, i)) / 1000000.0L, decimalSep);
        appendSample(line, record.S11Data, i, decimalSep);
        if (twoPorts)
            appendSample(line, record.S21Data, i, decimalSep);
        out += line;
        out += "\r\n";
    }
    return out;
}

bool WriteTouchstone(int ports, const std::string& fileName, const TSweepRecord& record, char decimalSep,
                     std::string* errorText)
{
    return WriteFileAtomically(fileName, TouchstoneBytes(ports, record, decimalSep), errorText);
}
