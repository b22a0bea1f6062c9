#pragma once
// The marker table and the search markers as text: aligned columns for people,
// CSV for spreadsheets and scripts. Numbers never follow the process locale.
#include <span>
#include <string>
#include <vector>

#include "analysis/marker.h"
#include "analysis/search.h"

enum class TableFormat { Text, Csv };

struct MarkerRow {
    std::string label;   // "M1", or "M2-M1" for a difference from the base
    MarkerReadout readout;
};

// One row per marker at the point nearest each frequency, labelled M1, M2, ...
// in order; then, with a base (an index into hz, else -1), one row per other
// marker with its difference from the base.
std::vector<MarkerRow> markerRows(const SweepSpans& sweep, std::span<const double> hz, int deltaBase = -1);

// Headers and cells as the table shows them (CSV splits the element columns
// into henry and farad and gives plain SI values). Text shows "∞" for an
// infinite value, "—" for an undefined one and nothing for S21 a sweep lacks.
std::vector<std::string> markerColumnTitles(TableFormat format);
std::vector<std::string> markerCells(const MarkerRow& row, TableFormat format, char decimalSep = '.');

// A header line and one line per row, each ending in "\n". The decimal
// separator applies to text only; CSV always has points.
std::string formatMarkerTable(std::span<const MarkerRow> rows, TableFormat format, char decimalSep = '.');
// Text ends with bandNote's line when there is one.
std::string formatSearchTable(const SearchMarkers& search, TableFormat format, char decimalSep = '.');
// Why the search gives no -3 dB band although the trace falls that far; empty otherwise.
std::string bandNote(const PassBand& band);

// Cells padded to the widest in each column (counted in characters, not bytes),
// the first column to the left, the others to the right, two blanks between.
std::string alignedText(const std::vector<std::vector<std::string>>& lines);
