#pragma once
// Text helpers shared by the reply parser and the data file reader.
#include <string>
#include <string_view>
#include <vector>

using TSTringdynarray = std::vector<std::string>;

// Every "." and "," becomes the decimal separator.
std::string NormalizeDecimal(std::string_view text, char decimalSep);

// Splits at a separator. A separator at the end gives no empty last field, one
// at the start an empty first field; limit > 0 caps the number of fields (the
// last takes the rest), limit 0 is unlimited, a negative limit gives nothing.
TSTringdynarray Explode(std::string_view separator, std::string_view text, int limit);

// The text after the UTF-8 byte order mark that editors on some systems start it with.
std::string_view WithoutByteOrderMark(std::string_view text);

// The text without the control characters and blanks at either end.
std::string_view TrimControls(std::string_view text);

// The words of a line, split at runs of blanks.
std::vector<std::string_view> SplitWords(std::string_view line);
