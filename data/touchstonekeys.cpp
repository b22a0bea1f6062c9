// Touchstone 2.0: the bracketed keywords that say what the numbers are.
#include "data/numfmt.h"
#include "data/touchstonereader.h"

#include <cmath>

namespace touchstone {

// text has to hold a "[", since substr would throw on a position that was not found. "[Number of
// Ports] 2" becomes the key "number of ports" and the single word "2", and keywordValue acts on
// them.
bool Reader::keyword(std::string_view text)
{
    const size_t open = text.find('[');
    const size_t close = text.find(']', open);
    if (close == std::string_view::npos)
        return fail(Quoted(text.substr(open)) + " has no closing ]");
    const std::string key = Lowered(text.substr(open + 1, close - open - 1));
    return keywordValue(key, Tokens(text.substr(close + 1)));
}

// Takes exactly one word; out changes only when the number is valid, so a refused count leaves the
// caller's value alone.
bool Reader::count(const std::string& key, const std::vector<std::string_view>& rest, int least, int& out)
{
    std::int32_t value = 0;
    if (rest.size() != 1 || !ParseInteger(rest[0], value) || value < least)
        return fail("[" + key + "] needs a whole number from " + IntText(least));
    out = value;
    return true;
}

// Handles one keyword per call and keeps what it learned in members, so the checks depend on the
// keywords that came before.
bool Reader::keywordValue(const std::string& key, const std::vector<std::string_view>& rest)
{
    const auto once = [&](bool seen) { return seen ? fail("a second [" + key + "]") : true; };
    const bool header = m_section == Section::Header;
    // References may run over several lines, so another keyword before the last of them is an
    // error. [End] passes on to its own branch.
    if (m_referencesOpen && key != "end")
        return fail("[Reference] gives " + IntText(static_cast<int>(m_ohms.size())) + " of " + IntText(m_ports)
                    + " ports' references");
    if (key == "version") {
        if (rest.size() != 1)
            return fail("[Version] needs a version number");
        if (rest[0] != "2.0")
            return fail("Touchstone version " + Quoted(rest[0]) + " is not read; version 1 and 2.0 files are");
        return true;
    }
    if (key == "number of ports") {
        // Refused outside the header too, because networkData has by then worked out the values
        // per point from the port count.
        if (!header || m_portsSeen)
            return fail("a second [Number of Ports]");
        int ports = 0;
        if (!count(key, rest, 1, ports))
            return false;
        if (m_namePorts > 0 && ports != m_namePorts)
            return fail("[Number of Ports] says " + IntText(ports) + "; the name says " + IntText(m_namePorts));
        m_ports = ports;
        m_portsSeen = true;
        m_portsLine = m_line;
        return true;
    }
    if ((key == "two-port data order" || key == "reference" || key == "matrix format") && !m_portsSeen)
        return fail("[" + key + "] comes after [Number of Ports]");
    if (key == "two-port data order") {
        if (!once(m_orderSeen))
            return false;
        m_orderSeen = true;
        if (m_ports != 2)
            return fail("[Two-Port Data Order] belongs to a file of two ports");
        const std::string order = rest.size() == 1 ? Lowered(rest[0]) : std::string();
        if (order != "12_21" && order != "21_12")
            return fail("[Two-Port Data Order] is 12_21 or 21_12");
        // Lower and Upper stay as they are, so the two keywords may come in either order: after a
        // Lower format, 21_12 changes nothing, while on a full layout it gives ColumnsFirst.
        if (m_layout == Layout::ColumnsFirst || m_layout == Layout::Full)
            m_layout = order == "21_12" ? Layout::ColumnsFirst : Layout::Full;
        return true;
    }
    if (key == "number of frequencies") {
        m_frequenciesLine = m_line;
        // 0 means not given yet. count insists on at least 1, so a value above 0 proves that the
        // keyword was seen.
        return once(m_frequencies > 0) && count(key, rest, 1, m_frequencies);
    }
    // Here a negative value means not given, which the [Noise Data] branch tests again.
    if (key == "number of noise frequencies")
        return once(m_noiseFrequencies >= 0) && count(key, rest, 1, m_noiseFrequencies);
    if (key == "reference") {
        // A repeat is recognised by the references already stored. A second [Reference] before the
        // first value is caught by the m_referencesOpen check above.
        if (!once(!m_ohms.empty()))
            return false;
        m_referencesOpen = true;
        return rest.empty() || references(rest);
    }
    if (key == "matrix format") {
        if (!once(m_formatSeen))
            return false;
        m_formatSeen = true;
        const std::string format = rest.size() == 1 ? Lowered(rest[0]) : std::string();
        if (format != "full" && format != "lower" && format != "upper")
            return fail("[Matrix Format] is Full, Lower or Upper");
        // a two-port file's order still says how a full matrix runs
        if (format != "full")
            m_layout = format == "lower" ? Layout::Lower : Layout::Upper;
        return true;
    }
    if (key == "mixed-mode order")
        return fail("mixed-mode data ([Mixed-Mode Order]) is not read");
    if (key == "begin information") {
        m_section = Section::Information;
        return true;
    }
    if (key == "network data")
        return header ? networkData() : fail("a second [Network Data]");
    if (key == "noise data") {
        if (m_section != Section::Data)
            return fail("[Noise Data] comes after [Network Data]");
        if (m_ports != 2)
            return fail("[Noise Data] belongs to a file of two ports");
        if (m_noiseFrequencies < 0)
            return fail("[Noise Data] needs [Number of Noise Frequencies] before [Network Data]");
        // A row still waiting for values cannot go on after this keyword. m_line moves so that the
        // message names the row's line and not the keyword's.
        if (!m_pending.empty()) {
            m_line = m_pendingLine;
            return shortRow(m_pending.size());
        }
        m_section = Section::Noise;
        m_noise = true;
        return true;
    }
    if (key == "end") {
        if (m_section != Section::Data && m_section != Section::Noise)
            return fail("[End] before [Network Data]");
        if (!m_pending.empty()) {
            m_line = m_pendingLine;
            return shortRow(m_pending.size());
        }
        m_section = Section::Ended;
        return true;
    }
    if (key == "end information")
        return fail("[End Information] without [Begin Information]");
    return fail("unknown keyword [" + key + "]");
}

// References go on over lines until every port has one.
bool Reader::references(const std::vector<std::string_view>& words)
{
    for (std::string_view w : words) {
        double ohms = 0.0;
        if (m_ohms.size() == static_cast<size_t>(m_ports))
            return fail("[Reference] gives more than " + IntText(m_ports) + " references");
        // The negated comparison refuses NaN along with zero and negative values; infinity needs
        // isfinite.
        if (!ParseDecimal(w, '.', ohms) || !(ohms > 0.0) || !std::isfinite(ohms))
            return fail("[Reference] needs resistances above 0 ohms; " + Quoted(w) + " is not one");
        m_ohms.push_back(ohms);
    }
    // With two ports, "50" alone leaves the list open at one of two; "75" on the next line closes
    // it.
    m_referencesOpen = m_ohms.size() < static_cast<size_t>(m_ports);
    return true;
}

// Starts the data section once everything needed to read its rows is known. The section changes
// last, so a failed check leaves it in the header.
bool Reader::networkData()
{
    if (!m_portsSeen)
        return fail("[Network Data] needs [Number of Ports] before it");
    if (m_ports == 2 && !m_orderSeen)
        return fail("[Network Data] of two ports needs [Two-Port Data Order] before it");
    if (m_frequencies == 0)
        return fail("[Network Data] needs [Number of Frequencies] before it");
    if (!m_optionSeen)
        return fail("[Network Data] needs the option line before it");
    // a pair the file does not have is named where the file says how many it has
    const int here = m_line;
    m_line = m_portsLine;
    if (!checkPair())
        return false;
    m_line = here;
    // One frequency and two numbers for each pair: four pairs make 1 + 2 * 4 = 9 values per point.
    m_values = 1 + 2 * pairsPerPoint();
    m_section = Section::Data;
    return true;
}

// Compares what the keywords announced with what was read, so it has to run after the last line.
bool Reader::finishVersion2()
{
    if (m_section != Section::Ended)
        return fail("the file ends without [End]");
    if (m_hertz.size() != static_cast<size_t>(m_frequencies)) {
        m_line = m_frequenciesLine;
        return fail("[Number of Frequencies] says " + IntText(m_frequencies) + "; the file has "
                    + IntText(static_cast<int>(m_hertz.size())) + " points");
    }
    // The announced noise count is compared only if [Noise Data] appeared.
    if (m_noise && m_noiseRows != m_noiseFrequencies)
        return fail("[Number of Noise Frequencies] says " + IntText(m_noiseFrequencies) + "; the file has "
                    + IntText(m_noiseRows) + " rows of noise data");
    return true;
}

}   // namespace touchstone
