/*
 * Turns marker readouts and search results into rows of text cells and writes those rows as
 * aligned columns or as CSV. For markers, the rows are built first, each is spread into cells, and
 * the cells are set under a title line; the search table builds its own rows and shares the same
 * final writer. Titles and cells are matched by position alone, so a column has to be added or
 * moved in both places and for both formats. The decimal separator reaches the text format only.
 */
#include "analysis/table.h"

#include "analysis/numtext.h"
#include "data/numfmt.h"

#include <algorithm>
#include <cmath>

namespace {

// Padding has to count characters, not bytes: "R Ω" takes four bytes but three columns. Each
// character is taken to be one column wide, so combining or double-width characters would upset
// the alignment.
size_t displayWidth(const std::string& s)
{
    // UTF-8: count every byte that starts a character.
    return static_cast<size_t>(std::count_if(s.begin(), s.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

std::string csvLine(const std::vector<std::string>& cells)
{
    std::string out;
    for (size_t i = 0; i < cells.size(); ++i) {
        if (i)
            out += ',';
        const std::string& c = cells[i];
        // Only a cell with a comma, quote or line break is quoted, and quotes inside it are
        // doubled: a"b becomes "a""b".
        if (c.find_first_of(",\"\r\n") == std::string::npos) {
            out += c;
            continue;
        }
        out += '"';
        for (char ch : c) {
            if (ch == '"')
                out += '"';
            out += ch;
        }
        out += '"';
    }
    return out + "\n";
}

std::string csvHz(double hz)
{
    // A frequency that is not finite is written the way csvNumber writes it in the other columns.
    return std::isfinite(hz) ? shortestText(hz) : csvNumber(hz);
}

std::string elementText(const Element& e, char sep)
{
    switch (e.kind) {
    case ElementKind::Inductor: return engineeringText(e.value, "H", 3, sep);
    case ElementKind::Capacitor: return engineeringText(e.value, "F", 3, sep);
    case ElementKind::None: break;
    }
    return "—";
}

// CSV has separate inductor and capacitor columns, so each element is passed here twice, once per
// kind. At most one of the two cells is filled, and an element of kind None leaves both empty.
std::string elementCsv(const Element& e, ElementKind kind)
{
    return e.kind == kind ? csvNumber(e.value) : std::string();
}

std::string formatLines(const std::vector<std::vector<std::string>>& lines, TableFormat format)
{
    if (format == TableFormat::Text)
        return alignedText(lines);
    std::string out;
    for (const auto& l : lines)
        out += csvLine(l);
    return out;
}

}   // namespace

// Gives one row per frequency, labelled from M1, then a difference row for each marker other than
// the base. Three markers with deltaBase 1 give M1, M2, M3, M1-M2 and M3-M2.
std::vector<MarkerRow> markerRows(const SweepSpans& sweep, std::span<const double> hz, int deltaBase)
{
    std::vector<MarkerRow> rows;
    for (size_t i = 0; i < hz.size(); ++i)
        rows.push_back({"M" + IntText(i + 1), markerReadoutNearest(sweep, hz[i])});
    // A negative or too large base means no difference rows. The sign is tested first because the
    // cast would turn a negative index into a huge one.
    if (deltaBase < 0 || static_cast<size_t>(deltaBase) >= hz.size())
        return rows;
    // A copy, not a reference: the push_back calls below can reallocate rows.
    const MarkerRow base = rows[static_cast<size_t>(deltaBase)];
    // Bounded by hz.size(), since rows grows inside the loop and its first hz.size() entries are
    // the plain markers.
    for (size_t i = 0; i < hz.size(); ++i)
        if (static_cast<int>(i) != deltaBase)
            rows.push_back({rows[i].label + "-" + base.label, markerDelta(rows[i].readout, base.readout)});
    return rows;
}

std::vector<std::string> markerColumnTitles(TableFormat format)
{
    // CSV has 19 columns and text 17, because text shows the series and the parallel element in
    // one cell each, with the unit telling inductor from capacitor.
    if (format == TableFormat::Csv)
        return {"marker",       "freq_hz", "s11_db", "s11_mag",    "s11_deg",      "return_loss_db", "vswr",
                "r_ohm",        "x_ohm",   "z_ohm",  "series_l_h", "series_c_f",   "rp_ohm",         "parallel_l_h",
                "parallel_c_f", "q",       "s21_db", "s21_deg",    "group_delay_s"};
    return {"marker", "MHz",    "S11 dB", "|Γ|",      "∠Γ °", "RL dB",  "VSWR",   "R Ω",  "X Ω",
            "|Z| Ω",  "series", "Rp Ω",   "parallel", "Q",    "S21 dB", "∠S21 °", "delay"};
}

std::vector<std::string> markerCells(const MarkerRow& row, TableFormat format, char decimalSep)
{
    const MarkerReadout& m = row.readout;
    const bool s21 = m.hasS21;
    if (format == TableFormat::Csv) {
        // Without S21 the last three cells are empty but still present, so each row keeps as many
        // cells as the title line.
        return {row.label,
                csvHz(m.hz),
                csvNumber(m.s11Db),
                csvNumber(m.s11Mag),
                csvNumber(m.s11Deg),
                csvNumber(m.returnLossDb),
                csvNumber(m.vswr),
                csvNumber(m.z.r),
                csvNumber(m.z.x),
                csvNumber(m.zMag),
                elementCsv(m.series, ElementKind::Inductor),
                elementCsv(m.series, ElementKind::Capacitor),
                csvNumber(m.z.rp),
                elementCsv(m.parallel, ElementKind::Inductor),
                elementCsv(m.parallel, ElementKind::Capacitor),
                csvNumber(m.q),
                s21 ? csvNumber(m.s21Db) : "",
                s21 ? csvNumber(m.s21Deg) : "",
                s21 ? csvNumber(m.groupDelay) : ""};
    }
    const char sep = decimalSep;
    return {row.label,
            mhzText(m.hz, sep),
            fixedText(m.s11Db, 2, sep),
            fixedText(m.s11Mag, 4, sep),
            fixedText(m.s11Deg, 2, sep),
            fixedText(m.returnLossDb, 2, sep),
            fixedText(m.vswr, 3, sep),
            fixedText(m.z.r, 2, sep),
            fixedText(m.z.x, 2, sep),
            fixedText(m.zMag, 2, sep),
            elementText(m.series, sep),
            fixedText(m.z.rp, 2, sep),
            elementText(m.parallel, sep),
            fixedText(m.q, 2, sep),
            s21 ? fixedText(m.s21Db, 2, sep) : "",
            s21 ? fixedText(m.s21Deg, 2, sep) : "",
            s21 ? engineeringText(m.groupDelay, "s", 3, sep) : ""};
}

std::string formatMarkerTable(std::span<const MarkerRow> rows, TableFormat format, char decimalSep)
{
    std::vector<std::vector<std::string>> lines{markerColumnTitles(format)};
    for (const MarkerRow& r : rows)
        lines.push_back(markerCells(r, format, decimalSep));
    return formatLines(lines, format);
}

std::string formatSearchTable(const SearchMarkers& search, TableFormat format, char decimalSep)
{
    const bool csv = format == TableFormat::Csv;
    const char sep = decimalSep;
    const std::string missing = csv ? "" : "—";
    std::vector<std::vector<std::string>> lines;
    lines.push_back(csv ? std::vector<std::string>{"search", "freq_hz", "value", "unit"}
                        : std::vector<std::string>{"search", "MHz", "value"});
    // A row with a frequency, a value or both; "—" in text where the search found nothing.
    auto add = [&](std::string name, bool found, const double* hz, const double* value, int decimals,
                   std::string_view unit) {
        // A null hz or value means the row has no such quantity and its cell stays blank; the
        // missing mark is for a quantity that was searched for and not found.
        std::string f, v;
        if (hz)
            f = !found ? missing : csv ? csvHz(*hz) : mhzText(*hz, sep);
        if (value && !found)
            v = missing;
        else if (value && csv)
            v = csvNumber(*value);
        else if (value && unit == "Hz")
            v = engineeringText(*value, unit, decimals, sep);
        else if (value)
            v = fixedText(*value, decimals, sep) + (unit.empty() ? "" : " ") + std::string(unit);
        std::vector<std::string> line{std::move(name), f, v};
        // A row with only a frequency gets an empty unit, as freq_hz already names it.
        if (csv)
            line.emplace_back(value ? unit : "");
        lines.push_back(std::move(line));
    };
    add("min VSWR", search.minVswr.found, &search.minVswr.hz, &search.minVswr.value, 3, "");
    add("max S21", search.maxS21.found, &search.maxS21.hz, &search.maxS21.value, 2, "dB");
    add("min S21", search.minS21.found, &search.minS21.hz, &search.minS21.value, 2, "dB");
    const PassBand& b = search.band;
    // The labels take the drop from kBandDropDb, as findSearchMarkers does; a band measured with
    // another drop would not match them.
    const std::string drop = "-" + shortestText(kBandDropDb) + " dB ";
    // Each edge has its own flag, so a band cut off by one end of the sweep still shows the other
    // edge. Centre, bandwidth and Q need both.
    add(drop + "lower", b.lowerFound, &b.lowerHz, nullptr, 0, "");
    add(drop + "upper", b.upperFound, &b.upperHz, nullptr, 0, "");
    add(drop + "centre", b.found(), &b.centreHz, nullptr, 0, "");
    add(drop + "bandwidth", b.found(), nullptr, &b.bandwidthHz, 3, "Hz");
    add("loaded Q", b.found(), nullptr, &b.loadedQ, 2, "");
    // The note is a sentence, not a row, so CSV leaves it out.
    const std::string note = csv ? std::string() : bandNote(b);
    return formatLines(lines, format) + (note.empty() ? "" : note + "\n");
}

// Explains a band refused because its peak is doubtful. An edge that is merely beyond the sweep
// sets no doubt and gives an empty string, which adds no line to the table.
std::string bandNote(const PassBand& band)
{
    const std::string within = "within " + shortestText(kBandDropDb) + " dB";
    switch (band.doubt) {
    case BandDoubt::OnePoint:
        return "no -" + shortestText(kBandDropDb) + " dB band: only the peak's own point lies " + within
               + " of it (noise, or a band narrower than the point spacing)";
    case BandDoubt::TraceReturns:
        return "no -" + shortestText(kBandDropDb) + " dB band: the peak does not stand clear, the trace comes " + within
               + " of it elsewhere";
    case BandDoubt::None: break;
    }
    return {};
}

std::string alignedText(const std::vector<std::vector<std::string>>& lines)
{
    std::vector<size_t> widths;
    for (const auto& l : lines) {
        // Rows may differ in length; the widths grow to fit the longest.
        if (widths.size() < l.size())
            widths.resize(l.size(), 0);
        for (size_t i = 0; i < l.size(); ++i)
            widths[i] = std::max(widths[i], displayWidth(l[i]));
    }
    std::string out;
    for (const auto& l : lines) {
        std::string line;
        for (size_t i = 0; i < l.size(); ++i) {
            // Cannot go below zero, because the first pass made each width the largest in its
            // column.
            const std::string pad(widths[i] - displayWidth(l[i]), ' ');
            // Labels in the first column are padded on the right, later cells on the left so that
            // numbers line up at their right edge, two spaces apart.
            if (i == 0)
                line += l[i] + pad;
            else
                line += "  " + pad + l[i];
        }
        // Empty cells at the end of a row, such as S21 without a reading, would otherwise leave
        // trailing padding.
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        out += line + "\n";
    }
    return out;
}
