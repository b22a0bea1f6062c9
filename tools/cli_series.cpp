// velquor-cli fetch -o with "{n}": the names of a series and the files an earlier run left.
#include "tools/cli_series.h"

#include "data/numfmt.h"

#include <algorithm>
#include <filesystem>

namespace cli {

std::string NumberedName(const std::string& pattern, long n)
{
    // The three characters of the mark are skipped, so "run{n}/a.s1p" with 12 gives "run12/a.s1p".
    const size_t at = pattern.find("{n}");
    if (at == std::string::npos)
        return pattern;
    return pattern.substr(0, at) + IntText(n) + pattern.substr(at + 3);
}

std::string TakenOfSeries(const std::string& pattern)
{
    const size_t at = pattern.find("{n}");
    if (at == std::string::npos)
        return {};
    // Cuts the pattern around the mark: "d/run{n}x/a.s1p" gives folder "d/", before "run", after
    // "x" and rest "/a.s1p". At position 0, at - 1 would wrap round and search the whole pattern.
    const size_t slash = at == 0 ? std::string::npos : pattern.rfind('/', at - 1);
    const std::string folder = slash == std::string::npos ? std::string() : pattern.substr(0, slash + 1);
    const size_t head = folder.size();
    const size_t end = pattern.find('/', at);
    const std::string before = pattern.substr(head, at - head);
    const std::string after = pattern.substr(at + 3, end == std::string::npos ? std::string::npos : end - at - 3);
    const std::string rest = end == std::string::npos ? std::string() : pattern.substr(end);
    std::error_code ec;
    std::string found;
    long lowest = 0;
    // A folder that cannot be opened sets ec and yields no entries, so the result is empty.
    for (const auto& entry : std::filesystem::directory_iterator(folder.empty() ? "." : folder, ec)) {
        const std::string name = entry.path().filename().string();
        // Demands at least one character between before and after, so digits[0] below exists.
        if (name.size() <= before.size() + after.size() || !name.starts_with(before) || !name.ends_with(after))
            continue;
        const std::string digits = name.substr(before.size(), name.size() - before.size() - after.size());
        // Nine digits at most: 999999999 still fits 32 bits.
        std::int32_t n = 0;
        // the names NumberedName gives: 1, 2, ... without leading zeros
        if (digits.size() > 9 || digits[0] == '0'
            || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })
            || !ParseInteger(digits, n))
            continue;
        const std::string path = folder + name + rest;
        std::error_code missing;
        // Entries come in no fixed order, so all are compared. A numbered folder counts only if
        // rest exists inside it.
        if ((rest.empty() || std::filesystem::exists(path, missing)) && (found.empty() || n < lowest)) {
            found = path;
            lowest = n;
        }
    }
    return found;
}

}   // namespace cli
