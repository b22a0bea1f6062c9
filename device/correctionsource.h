#pragma once
// Where a sweep's correction comes from: none (the receivers' data as they
// are), the analyser's own, or a calibration on this computer. One choice the
// window and the command line share; none and PC sweep uncorrected data, so a
// correction here never lands on top of the analyser's.
#include <QString>

#include <string_view>

class TVNADevice;

class TCorrectionSource {
public:
    enum Kind { None, Analyser, PC };

    constexpr TCorrectionSource() = default;
    constexpr TCorrectionSource(Kind kind) : m_kind(kind) {}   // NOLINT(google-explicit-constructor)
    constexpr Kind kind() const { return m_kind; }
    constexpr bool operator==(const TCorrectionSource&) const = default;

    // Whether the analyser is to give its data without its own correction.
    constexpr bool Uncorrected() const { return m_kind != Analyser; }
    // "none", "analyser", "PC": what settings and options write.
    QString Name() const;
    // "correction: analyser", for the status bar.
    QString StatusText() const;
    // Reads a name (any case); false, and out unchanged, for anything else.
    static bool Parse(std::string_view text, TCorrectionSource& out);

private:
    Kind m_kind = Analyser;   // what every sweep had before there was a choice
};

// One sweep with the analyser's correction or without it, as the source says.
bool FetchSweepFor(TVNADevice& device, TCorrectionSource source);
