#pragma once
// A sweep as a table for spreadsheets and scripts: a header row, then one row
// per point with its frequency, S11 as a number and as dB, phase, VSWR and the
// impedance against 50 ohms, and S21 as dB and phase. Comma-separated, decimal
// point in every locale, each number the shortest text of its single value;
// "inf" where there is no finite value (VSWR of a full reflection, an open).
// Read back as a sweep: S11 exactly, S21 from its dB and phase.
#include "data/sweep.h"

#include <string>
#include <string_view>

std::string SweepTableBytes(const TSweepRecord& record);

// Written like every file of the program (WriteFileAtomically): all or nothing.
bool WriteSweepTable(const std::string& fileName, const TSweepRecord& record, std::string* errorText = nullptr);

// What reading a table found. Only an ok result may be taken.
struct TSweepTableResult {
    bool isTable = false;   // the first line is the table's header row
    bool ok = false;
    std::string errorText;   // names the file, the line and the fault
    int lineNumber = 0;      // 0 when the file itself could not be read
    TSweepRecord sweep;      // every point's frequency; no S21 when its columns are empty
};

// Whether the bytes begin with the table's header row (after a byte order mark).
bool IsSweepTable(std::string_view bytes);

// Reads a table as written here, or as a spreadsheet saved it again (cells in
// quotes, ";" between cells with decimal commas). The columns are found by
// their header names: frequency_Hz, S11_re and S11_im are needed, S21_dB and
// S21_phase_deg give S21 where every row has them. fileName only names the
// file in messages.
TSweepTableResult ParseSweepTable(std::string_view bytes, const std::string& fileName);
// Reads a file from disk; isTable tells a file that is no table from a faulty one.
TSweepTableResult LoadSweepTable(const std::string& fileName);
