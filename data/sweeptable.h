#pragma once
// A sweep as a table for spreadsheets and scripts: a header row, then one row
// per point with its frequency, S11 as a number and as dB, phase, VSWR and the
// impedance against 50 ohms, and S21 as dB and phase. Comma-separated, decimal
// point in every locale, each number the shortest text of its single value;
// "inf" where there is no finite value (VSWR of a full reflection, an open).
#include "data/sweep.h"

#include <string>

std::string SweepTableBytes(const TSweepRecord& record);

// Written like every file of the program (WriteFileAtomically): all or nothing.
bool WriteSweepTable(const std::string& fileName, const TSweepRecord& record, std::string* errorText = nullptr);
