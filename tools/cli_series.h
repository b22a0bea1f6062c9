#pragma once
// The files of a "{n}" series, as fetch -o names them.
#include <string>

namespace cli {

// The pattern with its first "{n}" replaced by n; a pattern without one as it is.
std::string NumberedName(const std::string& pattern, long n);

// A file of the series the pattern names that exists already (the lowest
// number of those there), or empty. The "{n}" may stand in a folder's name too.
std::string TakenOfSeries(const std::string& pattern);

}   // namespace cli
