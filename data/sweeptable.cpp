#include "data/sweeptable.h"

#include "data/fileio.h"
#include "data/impedance.h"
#include "data/numfmt.h"

#include <cmath>
#include <complex>

namespace {

void cell(std::string& row, const std::string& text)
{
    row += ',';
    row += text;
}

// Rounded to a single like every other column; infinities as "inf" and "-inf".
std::string ohms(double value)
{
    if (std::isinf(value))
        return value < 0 ? "-inf" : "inf";
    return ShortestText(static_cast<float>(value));
}

// Zero has no decibels: "-inf" says so where the program's plots use a floor.
std::string decibels(const TVNASample& s)
{
    if (s.re == 0.0f && s.im == 0.0f)
        return "-inf";
    return ShortestText(GetMagnitude(s.re, s.im, true));
}

void appendReflection(std::string& row, const TVNASample& s)
{
    cell(row, ShortestText(s.re));
    cell(row, ShortestText(s.im));
    cell(row, decibels(s));
    cell(row, ShortestText(GetPhase(s.re, s.im)));
    const std::complex<double> gamma(s.re, s.im);
    const double magnitude = std::abs(gamma);
    cell(row, magnitude < 1.0 ? ShortestText(static_cast<float>((1.0 + magnitude) / (1.0 - magnitude))) : "inf");
    // the same conversion as every readout of the program; an exact open is infinite
    const Impedance z = impedanceFromReflection(s.re, s.im);
    cell(row, ohms(z.r));
    cell(row, ohms(z.x));
}

}   // namespace

std::string SweepTableBytes(const TSweepRecord& record)
{
    const int n = record.Points();
    std::string out = "frequency_Hz,S11_re,S11_im,S11_dB,S11_phase_deg,VSWR,R_ohm,X_ohm,S21_dB,S21_phase_deg\r\n";
    out.reserve(static_cast<size_t>(n) * 140 + out.size());
    std::string row;
    for (int i = 0; i < n; ++i) {
        const size_t at = static_cast<size_t>(i);
        row = PlainDecimal(SweepPointHz(record, i));
        appendReflection(row, at < record.S11Data.size() ? record.S11Data[at] : TVNASample{});
        // a sweep without transmission leaves its columns empty rather than claim 0
        if (record.HasS21 && at < record.S21Data.size()) {
            const TVNASample s = record.S21Data[at];
            cell(row, decibels(s));
            cell(row, ShortestText(GetPhase(s.re, s.im)));
        } else {
            row += ",,";
        }
        out += row;
        out += "\r\n";
    }
    return out;
}

bool WriteSweepTable(const std::string& fileName, const TSweepRecord& record, std::string* errorText)
{
    return WriteFileAtomically(fileName, SweepTableBytes(record), errorText);
}
