// velquor-cli: the program's own measurement, file and drawing code without the window.
#include "tools/cli_common.h"

#include "data/datafile.h"
#include "data/numfmt.h"
#include "data/fileio.h"
#include "data/settings.h"
#include "data/touchstone.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>

namespace cli {

void Error(std::string_view text)
{
    std::cerr << "velquor-cli: " << text << '\n';
}

OutputKind KindOf(const std::string& fileName)
{
    const size_t dot = fileName.find_last_of('.');
    const size_t slash = fileName.find_last_of('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return OutputKind::Unknown;
    std::string ext = fileName.substr(dot + 1);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (ext == "csv")
        return OutputKind::DataFile;
    if (ext == "s1p")
        return OutputKind::OnePort;
    if (ext == "s2p")
        return OutputKind::TwoPort;
    return OutputKind::Unknown;
}

std::string OutputBytes(OutputKind kind, const TSweepRecord& record, std::string_view comment)
{
    switch (kind) {
    case OutputKind::DataFile:
        return DataFileBytes(record, comment);
    case OutputKind::OnePort:
        return TouchstoneBytes(1, record, '.');
    case OutputKind::TwoPort:
    case OutputKind::Unknown:
        break;
    }
    return TouchstoneBytes(2, record, '.');
}

bool WriteOutput(const std::string& fileName, const TSweepRecord& record, std::string_view comment)
{
    std::string error;
    if (!WriteFileAtomically(fileName, OutputBytes(KindOf(fileName), record, comment), &error)) {
        Error("cannot write " + error);
        return false;
    }
    return true;
}

bool ParseNumberArg(std::string_view text, double& out)
{
    std::string normal(text);
    std::replace(normal.begin(), normal.end(), ',', '.');
    return ParseDecimal(normal, '.', out);
}

int RunConvert(int argc, char** argv)
{
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::cout << "usage: velquor-cli convert IN OUT\n"
                     "Reads the native data file IN and writes OUT by its extension:\n"
                     "  .csv  native data file   .s1p  Touchstone one port   .s2p  Touchstone two ports\n"
                     "Exit status: 0 done, 2 usage error, 3 a file could not be read or written.\n";
        return kOk;
    }
    if (argc != 3) {
        Error("convert needs IN and OUT (see velquor-cli convert --help)");
        return kUsage;
    }
    const std::string in = argv[1], out = argv[2];
    if (KindOf(out) == OutputKind::Unknown) {
        Error("cannot tell the format of " + out + ": use .csv, .s1p or .s2p");
        return kUsage;
    }
    const TDataFileResult r = LoadDataFile(in, '.');
    if (!r.ok) {
        Error(r.errorText);
        return kFileFailure;
    }
    TSweepRecord record;
    CommitDataFile(r, record);
    return WriteOutput(out, record, r.comment) ? kOk : kFileFailure;
}

} // namespace cli

namespace {

void usage(std::FILE* to)
{
    std::fputs("usage: velquor-cli COMMAND [ARGS]\n"
               "  ports                 list the serial devices and their COM numbers\n"
               "  fetch ...             measure with the analyser and save or print the sweep\n"
               "  convert IN OUT        convert a native data file (.csv) to .csv, .s1p or .s2p\n"
               "  render IN OUT.png ... draw a data file's sweep as the program does\n"
               "Run velquor-cli COMMAND --help for a command's options.\n"
               "Exit status: 0 success, 1 analyser or port failure, 2 usage error, 3 file failure.\n",
               to);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        usage(stderr);
        return cli::kUsage;
    }
    const std::string cmd = argv[1];
    if (cmd == "--help" || cmd == "-h" || cmd == "help") {
        usage(stdout);
        return cli::kOk;
    }
    // settings are read beside this program, as the window does beside itself,
    // wherever it was started from
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    SetProgramPath(ec ? std::string(argv[0]) : self.string());
    if (cmd == "convert")
        return cli::RunConvert(argc - 1, argv + 1);
    if (cmd == "fetch")
        return cli::RunFetch(argc - 1, argv + 1);
    if (cmd == "ports")
        return cli::RunPorts(argc - 1, argv + 1);
    if (cmd == "render")
        return cli::RunRender(argc - 1, argv + 1);
    cli::Error("unknown command " + cmd);
    usage(stderr);
    return cli::kUsage;
}
