/*
 * Turns the choice of correction into text and back, and picks the matching kind of sweep. Name
 * and Parse share one table, so what one writes the other reads.
 */
#include "device/correctionsource.h"

#include "data/textutil.h"
#include "device/vnadevice.h"

#include <algorithm>
#include <array>
#include <string>

namespace {

// Indexed by Kind, so the order must follow the enum: None, Analyser, PC.
constexpr std::array<const char*, 3> kNames = {"none", "analyser", "PC"};

// ASCII only: the names are, and the locale must not matter
std::string lowered(std::string_view text)
{
    std::string s(text);
    std::transform(s.begin(), s.end(), s.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; });
    return s;
}

}   // namespace

QString TCorrectionSource::Name() const
{
    return QString::fromLatin1(kNames[size_t(m_kind)]);
}

QString TCorrectionSource::StatusText() const
{
    return QStringLiteral("correction: ") + Name();
}

bool TCorrectionSource::Parse(std::string_view text, TCorrectionSource& out)
{
    const std::string lower = lowered(TrimControls(text));
    for (size_t k = 0; k < kNames.size(); ++k) {
        // Both sides are lowered because the table itself holds capitals: "pc" matches "PC".
        if (lower == lowered(kNames[k])) {
            out = TCorrectionSource(Kind(k));
            return true;
        }
    }
    return false;
}

bool FetchSweepFor(TVNADevice& device, TCorrectionSource source)
{
    return source.Uncorrected() ? device.FetchRawSweep() : device.FetchSweep();
}
