#pragma once
// The native data file: the range, a comment and both traces, one CR LF row per
// sample in the 23-character long number form. A sweep of 101 points on the
// classic grid gives the classic 206 lines; any other sweep states its point
// count in line 2 and each row carries the point's own frequency. Reading
// checks the whole file into a separate result first, so a refused file
// changes nothing.
#include "data/sweep.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The most points a data file may hold.
inline constexpr int kMaxDataFilePoints = 10001;

// What reading a file does about samples that have no row.
enum class TMissingRows {
    Refuse,   // the file is refused, naming the first missing sample
    Zero,     // the sample reads as zero and is counted in missingSamples
};

// What reading one data file found. Only an ok result may be committed.
struct TDataFileResult {
    bool ok = false;
    std::string errorText;    // names the file, the line and the fault
    int lineNumber = 0;       // line of the fault; 0 when the file itself could not be read
    std::int32_t count = 0;   // point count of line 2
    std::string comment;      // line 3, verbatim
    float start = 0.0f;       // Hz
    float stop = 0.0f;        // Hz
    TVNADataFld S11Data;      // count samples each
    TVNADataFld S21Data;
    std::vector<double> FreqHz;   // the rows' frequencies; empty on the classic grid
    int missingSamples = 0;       // samples without a row (TMissingRows::Zero only)
};

// Whether the sweep is the classic one: 101 points on the data file grid.
bool OnClassicGrid(const TSweepRecord& record);

// The file's bytes for a sweep. Line breaks and Ctrl-Z in the comment become
// blanks, since either would cut the file apart when it is read back.
std::string DataFileBytes(const TSweepRecord& record, std::string_view comment);

// DataFileBytes written with WriteFileAtomically: the target is either the old
// file or the new one, and a read-only target is refused. A sweep of more
// points than a data file may hold is refused too.
bool WriteDataFile(const std::string& fileName, const TSweepRecord& record, std::string_view comment,
                   std::string* errorText = nullptr);

// Checks a file's bytes. Lines end in LF with or without CR; Ctrl-Z ends the
// text; "." and "," both read as the decimal mark. fileName only names the file
// in messages.
TDataFileResult ParseDataFile(std::string_view bytes, char decimalSep, const std::string& fileName,
                              TMissingRows missing = TMissingRows::Refuse);

// Reads and checks a file from disk.
TDataFileResult LoadDataFile(const std::string& fileName, char decimalSep, TMissingRows missing = TMissingRows::Refuse);

// Takes an ok result into the record as a whole: range, frequencies and both traces.
void CommitDataFile(const TDataFileResult& result, TSweepRecord& record);

// Load then commit: false (and the record untouched) for a refused file.
bool ReadDataFile(const std::string& fileName, char decimalSep, TSweepRecord& record, std::int32_t& count,
                  std::string& comment, std::string* errorText = nullptr);
