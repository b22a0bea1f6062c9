/*
 * Converts between centre/span and start/stop ranges, looks up built-in bands by name and region,
 * and keeps the user's own ranges in the settings file. Built-in lookups go through FindBand(),
 * which searches the region's amateur bands and then the ISM ones. User entries pass through
 * UserBandNameProblem() and ParseUserBand() on reading, and UserBandText() writes the form that
 * ParseUserBand() reads. FindStoredBand() joins both sources, the built-in bands first.
 */
#include "analysis/bands.h"

#include "data/numfmt.h"
#include "data/settings.h"
#include "data/textutil.h"

#include <algorithm>
#include <charconv>
#include <limits>

namespace {

constexpr std::uint64_t kHz = 1000;
constexpr std::uint64_t MHz = 1000000;

// Edges of the IARU band plans as allocated by the ITU table for each region;
// the national ones (60 m channels, 4 m) follow the plans' common edges.
struct BandRow {
    const char* name;
    std::uint64_t edges[3][2];   // regions 1, 2, 3; {0, 0}: not allocated there
};
constexpr BandRow kAmateur[] = {
    {"160m", {{1810 * kHz, 2000 * kHz}, {1800 * kHz, 2000 * kHz}, {1800 * kHz, 2000 * kHz}}},
    {"80m", {{3500 * kHz, 3800 * kHz}, {3500 * kHz, 4000 * kHz}, {3500 * kHz, 3900 * kHz}}},
    // WRC-15's secondary allocation, in every region; some countries give channels outside it
    {"60m", {{5351500, 5366500}, {5351500, 5366500}, {5351500, 5366500}}},
    {"40m", {{7000 * kHz, 7200 * kHz}, {7000 * kHz, 7300 * kHz}, {7000 * kHz, 7200 * kHz}}},
    {"30m", {{10100 * kHz, 10150 * kHz}, {10100 * kHz, 10150 * kHz}, {10100 * kHz, 10150 * kHz}}},
    {"20m", {{14000 * kHz, 14350 * kHz}, {14000 * kHz, 14350 * kHz}, {14000 * kHz, 14350 * kHz}}},
    {"17m", {{18068 * kHz, 18168 * kHz}, {18068 * kHz, 18168 * kHz}, {18068 * kHz, 18168 * kHz}}},
    {"15m", {{21000 * kHz, 21450 * kHz}, {21000 * kHz, 21450 * kHz}, {21000 * kHz, 21450 * kHz}}},
    {"12m", {{24890 * kHz, 24990 * kHz}, {24890 * kHz, 24990 * kHz}, {24890 * kHz, 24990 * kHz}}},
    {"10m", {{28000 * kHz, 29700 * kHz}, {28000 * kHz, 29700 * kHz}, {28000 * kHz, 29700 * kHz}}},
    // region 1 since WRC-19: 50-52 MHz (50-54 only where a country gives it)
    {"6m", {{50 * MHz, 52 * MHz}, {50 * MHz, 54 * MHz}, {50 * MHz, 54 * MHz}}},
    // only region 1's plan has it, and only where a country allocates it
    {"4m", {{70 * MHz, 70500 * kHz}, {0, 0}, {0, 0}}},
    {"2m", {{144 * MHz, 146 * MHz}, {144 * MHz, 148 * MHz}, {144 * MHz, 148 * MHz}}},
    {"70cm", {{430 * MHz, 440 * MHz}, {430 * MHz, 440 * MHz}, {430 * MHz, 440 * MHz}}},
    {"23cm", {{1240 * MHz, 1300 * MHz}, {1240 * MHz, 1300 * MHz}, {1240 * MHz, 1300 * MHz}}},
};

bool regionKnown(int region)
{
    return region >= 1 && region <= 3;
}

// Takes a number only if it fills the whole word: "7000k", "+7000", an empty word or a value
// beyond 64 bits fails. On failure out may already have changed, as "7000k" leaves 7000 in it, so
// callers must look at the result first.
bool parseWhole(std::string_view word, std::uint64_t& out)
{
    const char* end = word.data() + word.size();
    const auto [p, ec] = std::from_chars(word.data(), end, out);
    return ec == std::errc() && p == end && !word.empty();
}

}   // namespace

std::optional<TStartStop> RangeOfCentreSpan(const TCentreSpan& cs, std::string* problem)
{
    // Centre 100 and span 5 give half 2, start 98 and stop 103. Testing half against the centre
    // before subtracting keeps the unsigned start from wrapping round to a huge value.
    const std::uint64_t half = cs.spanHz / 2;
    if (half > cs.centreHz) {
        if (problem)
            *problem = "a span of " + IntText(cs.spanHz) + " Hz about " + IntText(cs.centreHz)
                       + " Hz would start below 0 Hz";
        return std::nullopt;
    }
    const std::uint64_t start = cs.centreHz - half;
    // Compared by subtraction, because start + span itself could wrap past 64 bits and look like a
    // small stop.
    if (cs.spanHz > std::numeric_limits<std::uint64_t>::max() - start) {
        if (problem)
            *problem = "the span " + IntText(cs.spanHz) + " Hz is too large";
        return std::nullopt;
    }
    return TStartStop{start, start + cs.spanHz};
}

std::optional<TCentreSpan> CentreSpanOfRange(const TStartStop& range)
{
    if (range.stopHz < range.startHz)
        return std::nullopt;
    const std::uint64_t span = range.stopHz - range.startHz;
    // Half the span is added to the start, rather than halving start + stop, which could overflow.
    // 98 to 103 gives span 5 and centre 100, the pair that RangeOfCentreSpan() turns back into 98
    // to 103.
    return TCentreSpan{range.startHz + span / 2, span};
}

std::vector<TBand> AmateurBands(int region)
{
    std::vector<TBand> out;
    if (!regionKnown(region))
        return out;
    for (const BandRow& row : kAmateur) {
        // The columns count from 0, so region 1 reads column 0; regionKnown() above keeps the
        // index within the three.
        const auto& e = row.edges[region - 1];
        if (e[1] != 0)
            out.push_back({row.name, e[0], e[1], 0});
    }
    return out;
}

const std::vector<TBand>& IsmBands()
{
    static const std::vector<TBand> bands{
        {"ism433", 433050 * kHz, 434790 * kHz, 0},
        {"ism868", 863 * MHz, 870 * MHz, 0},
        {"ism915", 902 * MHz, 928 * MHz, 0},
        {"ism2400", 2400 * MHz, 2500 * MHz, 0},
    };
    return bands;
}

// The match is exact, including case. An unknown region only empties the amateur list, so ISM
// names are still found there.
std::optional<TBand> FindBand(std::string_view name, int region)
{
    for (const TBand& b : AmateurBands(region))
        if (b.name == name)
            return b;
    for (const TBand& b : IsmBands())
        if (b.name == name)
            return b;
    return std::nullopt;
}

// Meant for a name FindBand() has just failed to find: it does not test whether the region has the
// band, so a valid amateur name would be reported as absent.
std::string BandNotFound(std::string_view name, int region)
{
    if (!regionKnown(region))
        return "there is no IARU region " + IntText(region) + ": 1, 2 or 3";
    // Searches the raw table because AmateurBands() has already left out what the region lacks:
    // "4m" in region 2 is a known name without an allocation, not a misspelling.
    const bool amateur = std::any_of(std::begin(kAmateur), std::end(kAmateur),
                                     [name](const BandRow& r) { return name == r.name; });
    if (amateur)
        return "IARU region " + IntText(region) + " has no " + std::string(name) + " band";
    std::string names;
    for (const TBand& b : AmateurBands(region))
        names += b.name + " ";
    for (const TBand& b : IsmBands())
        names += b.name + " ";
    // Drops the space after the last name; the ISM bands make sure there is at least one.
    names.pop_back();
    return "no band is named " + std::string(name) + "; region " + IntText(region) + " has " + names;
}

std::optional<TBand> ParseUserBand(std::string_view name, std::string_view text, std::string* problem)
{
    const std::vector<std::string_view> words = SplitWords(TrimControls(text));
    TBand band{std::string(name), 0, 0, 0};
    std::uint64_t points = 0;
    // The word count is tested first, so that no index runs past the list; the third word is read
    // only when there are three.
    const bool ok = (words.size() == 2 || words.size() == 3) && parseWhole(words[0], band.startHz)
                    && parseWhole(words[1], band.stopHz) && (words.size() == 2 || parseWhole(words[2], points));
    std::string why;
    if (!ok)
        why = "\"" + std::string(text) + "\" is not START_HZ STOP_HZ [POINTS] in whole hertz";
    else if (band.stopHz <= band.startHz)
        why = "its stop is not above its start";
    else if (words.size() == 3 && (points < 11 || points > 10001))
        why = "its points are not from 11 to 10001";
    if (!why.empty()) {
        if (problem)
            *problem = std::string(name) + ": " + why;
        return std::nullopt;
    }
    // Stays 0 when no point count was given; a written one has passed the 11 to 10001 check and
    // fits an int.
    band.points = int(points);
    return band;
}

std::string UserBandText(const TBand& band)
{
    std::string text = IntText(band.startHz) + " " + IntText(band.stopHz);
    // A count of 0 is left out rather than written, since ParseUserBand() would refuse "0" as a
    // point count.
    if (band.points > 0)
        text += " " + IntText(band.points);
    return text;
}

// Gives the reason for refusing a name, or an empty string when the name may be used.
std::string UserBandNameProblem(std::string_view name)
{
    if (name.empty() || name.size() > 32)
        return "a range's name has 1 to 32 characters";
    for (char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-'
              || c == '_'))
            return "a range's name has only letters, digits, '.', '-' and '_': " + std::string(name);
    // Tries every region, not just the current one, so a user's range cannot become hidden when
    // the region changes: "4m" is refused even for a user in region 2.
    for (int region = 1; region <= 3; ++region)
        if (FindBand(name, region))
            return std::string(name) + " is a built-in band";
    return {};
}

int StoredRegion()
{
    const int region = ReadIniInt("bands", "region", kDefaultRegion);
    return regionKnown(region) ? region : kDefaultRegion;
}

bool StoreRegion(int region)
{
    // The check comes first, so an unknown region returns false and leaves the setting as it was.
    return regionKnown(region) && WriteIniInt("bands", "region", region);
}

std::vector<TBand> StoredUserBands(std::vector<std::string>* problems)
{
    std::vector<TBand> out;
    TIniSnapshot ini;
    for (int i = 1; i <= kMostUserBands; ++i) {
        // The words are used as views into this string, so it has to stay unchanged until the
        // entry has been parsed.
        const std::string text = ini.String("bands", "user" + IntText(i), "");
        const std::vector<std::string_view> words = SplitWords(TrimControls(text));
        // An empty slot does not end the list; later numbers are still read.
        if (words.empty())
            continue;
        std::string problem = UserBandNameProblem(words[0]);
        std::optional<TBand> band;
        // The rest of the entry begins where the name ends, found by subtracting pointers into
        // text. For "mine 7000000 7200000" the offset is 4, and the two frequencies go to
        // ParseUserBand(). A refused name skips this step, so problem keeps the reason about the
        // name.
        if (problem.empty())
            band = ParseUserBand(words[0], text.substr(std::size_t(words[0].end() - text.data())), &problem);
        if (band)
            out.push_back(std::move(*band));
        else if (problems)
            problems->push_back("user" + IntText(i) + ": " + problem);
    }
    return out;
}

bool StoreUserBands(std::span<const TBand> bands)
{
    if (bands.size() > std::size_t(kMostUserBands))
        return false;
    // entries past the new last are emptied, none beyond the last one there was
    TIniSnapshot ini;
    // Raised to the highest slot still filled in the file. Storing 2 bands over entries user1 to
    // user5 makes it 5, so user3 to user5 are written empty and old ranges do not come back on the
    // next read.
    int last = int(bands.size());
    for (int i = last + 1; i <= kMostUserBands; ++i)
        if (!ini.String("bands", "user" + IntText(i), "").empty())
            last = i;
    std::vector<std::pair<std::string, std::string>> values;
    for (int i = 1; i <= last; ++i) {
        const std::size_t k = std::size_t(i - 1);
        values.emplace_back("user" + IntText(i), k < bands.size() ? bands[k].name + " " + UserBandText(bands[k]) : "");
    }
    return WriteIniStrings("bands", values);
}

// Uses the region the caller passes and does not read the stored one. If two user entries share a
// name, the one with the lower number is returned.
std::optional<TBand> FindStoredBand(std::string_view name, int region)
{
    if (auto b = FindBand(name, region))
        return b;
    for (TBand& b : StoredUserBands())
        if (b.name == name)
            return std::move(b);
    return std::nullopt;
}
