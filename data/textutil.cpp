/*
 * Cuts and cleans text without changing the caller's copy. The functions share no state and can be
 * called in any order. NormalizeDecimal and Explode return strings of their own; the others return
 * views into the text passed in, so that text has to outlive the result.
 */
#include "data/textutil.h"

std::string NormalizeDecimal(std::string_view text, char decimalSep)
{
    std::string out(text);
    for (char& c : out)
        if (c == '.' || c == ',')
            c = decimalSep;
    return out;
}

TSTringdynarray Explode(std::string_view separator, std::string_view text, int limit)
{
    TSTringdynarray result;
    if (text.empty() || limit < 0)
        return result;
    if (separator.empty()) {
        result.emplace_back(text);
        return result;
    }
    size_t pos = 0;
    // A NUL at the start of a field ends the splitting just as the end of the text does.
    while (pos < text.size() && text[pos] != '\0') {
        const size_t found = text.find(separator, pos);
        // "a,b,c" split at "," with limit 2 gives "a" and "b,c".
        const bool lastByLimit = limit > 0 && static_cast<int>(result.size()) + 1 == limit;
        if (found == std::string_view::npos || lastByLimit) {
            result.emplace_back(text.substr(pos));
            break;
        }
        result.emplace_back(text.substr(pos, found - pos));
        pos = found + separator.size();
    }
    return result;
}

std::string_view WithoutByteOrderMark(std::string_view text)
{
    return text.substr(0, 3) == "\xEF\xBB\xBF" ? text.substr(3) : text;
}

std::string_view TrimControls(std::string_view text)
{
    // Compared as unsigned, because UTF-8 bytes above 127 would be negative in a signed char and
    // be trimmed away.
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= 32)
        text.remove_prefix(1);
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= 32)
        text.remove_suffix(1);
    return text;
}

std::vector<std::string_view> SplitWords(std::string_view line)
{
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && line[i] == ' ')
            ++i;
        const size_t from = i;
        while (i < line.size() && line[i] != ' ')
            ++i;
        if (i > from)
            out.push_back(line.substr(from, i - from));
    }
    return out;
}
