#pragma once
// Standard Touchstone (version 1) for other tools: every frequency digit, nine
// significant digits per sample (enough to read back each single exactly),
// reference 50 ohms, and comment lines saying where the file came from. The
// classic export in touchstone.h stays as it is.
#include "data/sweep.h"

#include <string>

enum class TTouchstoneUnit { Hz, kHz, MHz, GHz };
enum class TTouchstoneFormat { RI, MA, DB };

// What goes into the file besides the sweep. Everything is an input, so the
// same sweep and inputs give the same bytes on any machine and in any locale.
struct TStandardTouchstone {
    int ports = 1;         // 2: .s2p with S11 S21 S12 S22; anything else .s1p
    std::string program;   // name and version of the writing program
    std::string date;      // when the file was written, as the caller words it
    std::string comment;   // the data file's comment; none when empty
    TTouchstoneUnit unit = TTouchstoneUnit::Hz;
    TTouchstoneFormat format = TTouchstoneFormat::RI;
};

std::string StandardTouchstoneBytes(const TSweepRecord& record, const TStandardTouchstone& how);

// Written like every file of the program (WriteFileAtomically): all or nothing.
bool WriteStandardTouchstone(const std::string& fileName, const TSweepRecord& record, const TStandardTouchstone& how,
                             std::string* errorText = nullptr);
