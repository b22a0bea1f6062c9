#pragma once
// Sweep ranges by centre and span, and the named bands a bench user picks: the
// amateur bands of each IARU region, the common ISM bands and the user's own.
// Plain C++: the window and velquor-cli fetch share it.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct TCentreSpan {
    std::uint64_t centreHz = 0;
    std::uint64_t spanHz = 0;
};
struct TStartStop {
    std::uint64_t startHz = 0;
    std::uint64_t stopHz = 0;
};

// start = centre - floor(span/2), stop = start + span: an odd span puts its
// extra hertz above the centre, so both directions meet to the hertz. Empty,
// with why in *problem, where the start would fall below 0 Hz or the stop
// beyond 64 bits.
std::optional<TStartStop> RangeOfCentreSpan(const TCentreSpan& cs, std::string* problem = nullptr);
// The inverse; empty for a stop below the start.
std::optional<TCentreSpan> CentreSpanOfRange(const TStartStop& range);

inline constexpr int kDefaultRegion = 1;

struct TBand {
    std::string name;   // as hams say it: "20m", "70cm"; "ism433"; or the user's own
    std::uint64_t startHz = 0;
    std::uint64_t stopHz = 0;
    int points = 0;   // 0: the band keeps the point count as it is
};

// The amateur bands region 1, 2 or 3 allocates, 160m to 23cm, lowest first;
// empty for any other region.
std::vector<TBand> AmateurBands(int region);
// ism433, ism868, ism915, ism2400: the same everywhere.
const std::vector<TBand>& IsmBands();
// A built-in band by name in that region (amateur bands first), else empty.
std::optional<TBand> FindBand(std::string_view name, int region);
// Why no built-in band has that name there: a band the region does not
// allocate is named as such, an unknown name lists the choices.
std::string BandNotFound(std::string_view name, int region);

// A user's own range as the settings file keeps it: "START_HZ STOP_HZ [POINTS]",
// whole hertz. Empty with why in *problem for anything else.
std::optional<TBand> ParseUserBand(std::string_view name, std::string_view text, std::string* problem = nullptr);
std::string UserBandText(const TBand& band);
// A name a user's range may take: letters, digits, '.', '-', '_', 1 to 32 of
// them, none of the built-in ones (those would be shadowed).
std::string UserBandNameProblem(std::string_view name);

// The settings file's [bands]: region=N and the user's ranges as user1..user32,
// each "NAME START_HZ STOP_HZ [POINTS]". A region that is not 1, 2 or 3 reads
// as 1; an entry that does not read is left out and named in *problems.
inline constexpr int kMostUserBands = 32;
int StoredRegion();
bool StoreRegion(int region);
std::vector<TBand> StoredUserBands(std::vector<std::string>* problems = nullptr);
bool StoreUserBands(std::span<const TBand> bands);
// A built-in band in the stored region or one of the user's own, by name.
std::optional<TBand> FindStoredBand(std::string_view name, int region);
