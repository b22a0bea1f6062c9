#pragma once
// The native data file: 206 CR LF lines holding the range, a comment and both
// traces in the 23-character long number form. Reading checks the whole file
// into a separate result first, so a refused file changes nothing.
#include "data/sweep.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// What reading one data file found. Only an ok result may be committed.
struct TDataFileResult {
    bool ok = false;
    std::string errorText;        // names the file, the line and the fault
    int lineNumber = 0;           // line of the fault; 0 when the file itself could not be read
    std::int32_t count = 0;       // point count of line 2
    std::string comment;          // line 3, verbatim
    float start = 0.0f;           // Hz
    float stop = 0.0f;            // Hz
    TVNADataFld S11Data = TVNADataFld(SweepPoints);
    TVNADataFld S21Data = TVNADataFld(SweepPoints);
    std::array<bool, SweepPoints> s11Present{};   // which samples had a row
    std::array<bool, SweepPoints> s21Present{};
};

// The file's bytes for a sweep. Line breaks and Ctrl-Z in the comment become
// blanks, since either would cut the file apart when it is read back.
std::string DataFileBytes(const TSweepRecord& record, std::string_view comment);

// DataFileBytes written with WriteFileAtomically: the target is either the old
// file or the new one, and a read-only target is refused.
bool WriteDataFile(const std::string& fileName, const TSweepRecord& record, std::string_view comment,
                   std::string* errorText = nullptr);

// Checks a file's bytes. Lines end in LF with or without CR; Ctrl-Z ends the
// text; "." and "," both read as the decimal mark. fileName only names the file
// in messages.
TDataFileResult ParseDataFile(std::string_view bytes, char decimalSep, const std::string& fileName);

// Reads and checks a file from disk.
TDataFileResult LoadDataFile(const std::string& fileName, char decimalSep);

// Takes an ok result into the record: the range, and every sample that had a
// row; samples without a row keep their values.
void CommitDataFile(const TDataFileResult& result, TSweepRecord& record);

// Load then commit: false (and the record untouched) for a refused file.
bool ReadDataFile(const std::string& fileName, char decimalSep, TSweepRecord& record, std::int32_t& count,
                  std::string& comment, std::string* errorText = nullptr);
