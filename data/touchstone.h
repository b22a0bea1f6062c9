#pragma once
// Touchstone export: frequency in MHz, then linear magnitude and angle in
// degrees of S11 (and S21 for two ports), "%5.3f" with a decimal point; one
// line per sweep point.
#include "data/sweep.h"

#include <string>

// The file's bytes. Any ports value other than 2 gives the one-port layout. The
// numbers are formatted with the locale's separator, which is then replaced by
// a point, so the bytes are the same whatever separator is passed.
std::string TouchstoneBytes(int ports, const TSweepRecord& record, char decimalSep);

// Written like the data file (WriteFileAtomically): all or nothing.
bool WriteTouchstone(int ports, const std::string& fileName, const TSweepRecord& record, char decimalSep,
                     std::string* errorText = nullptr);
