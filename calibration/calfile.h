#pragma once
// Calibration files: the raw standards at every point, the kit and the range,
// as text (the format is in calibration/README.md), and applying one to a sweep.
#include "calibration/errormodel.h"
#include "data/sweep.h"

#include <string>
#include <string_view>
#include <vector>

// A calibration as its file holds it: the standards it was solved from.
using TCalFile = TCalStandards;

// The file's bytes: every number in the shortest text that reads back as
// exactly the double, so that reading and writing again gives the same bytes.
std::string CalFileBytes(const TCalFile& cal);
// Written with WriteFileAtomically: the target is the old file or the new one.
bool WriteCalFile(const std::string& fileName, const TCalFile& cal, std::string* errorText);

// Checks the whole text first; on a fault cal is unchanged and errorText names
// the file and the line.
bool ParseCalFile(std::string_view bytes, const std::string& fileName, TCalFile& cal, std::string* errorText);
bool LoadCalFile(const std::string& fileName, TCalFile& cal, std::string* errorText);

// Corrects a raw sweep: S11 always, S21 where the calibration has a thru and the
// sweep has S21. At the calibration's own points the terms are used as solved;
// a sweep on another grid inside the calibrated range gets the terms
// interpolated between points (note says so), and one reaching outside it is
// refused. On failure the sweep is unchanged and errorText says why.
bool ApplyCalibration(const TCalFile& cal, TSweepRecord& sweep, std::string* errorText, std::string* note = nullptr);
// The same with terms already solved (at the sweep's points or not).
bool ApplyErrorTerms(const TErrorTerms& terms, TSweepRecord& sweep, std::string* errorText,
                     std::string* note = nullptr);

// Whether two sweeps are at the same points: as many, each within a billionth of
// its frequency (what a file's digits keep of it).
bool SameGrid(const std::vector<double>& a, const std::vector<double>& b);

// The name of an S21 model in files and messages, and back.
const char* S21ModelName(TS21Model model);
bool S21ModelOfName(std::string_view name, TS21Model& model);
