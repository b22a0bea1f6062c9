#pragma once
// Shared pieces of velquor-cli: exit statuses, messages, and writing a sweep by
// the output file's extension.
#include "data/sweep.h"

#include <string>
#include <string_view>

namespace cli {

enum Exit : int { kOk = 0, kDeviceFailure = 1, kUsage = 2, kFileFailure = 3 };

// "velquor-cli: <text>" on standard error.
void Error(std::string_view text);

enum class OutputKind { DataFile, OnePort, TwoPort, Unknown };
// By extension, in any letter case: .csv, .s1p, .s2p.
OutputKind KindOf(const std::string& fileName);

// The bytes the program itself would write for this kind.
std::string OutputBytes(OutputKind kind, const TSweepRecord& record, std::string_view comment);

// Writes through a temporary name; on failure reports on standard error.
bool WriteOutput(const std::string& fileName, const TSweepRecord& record, std::string_view comment);

// A number typed on the command line, with a point or a comma.
bool ParseNumberArg(std::string_view text, double& out);

int RunConvert(int argc, char** argv);
int RunFetch(int argc, char** argv);
int RunPorts(int argc, char** argv);
int RunRender(int argc, char** argv);

} // namespace cli
