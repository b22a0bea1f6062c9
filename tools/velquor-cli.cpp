// velquor-cli: the program's own measurement, file and drawing code without the window.
#include "tools/cli_common.h"
#include "tools/cli_render.h"

#include "data/buildinfo.h"

#include "data/numfmt.h"
#include "data/settings.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>

namespace {

// The caller picks the stream: help that was asked for goes to stdout, so it can be piped, while a
// mistake sends the same text to stderr and leaves stdout empty for scripts. The last line is
// built at run time from IniFileName(), which is why main sets the program path before it can call
// this.
void usage(std::FILE* to)
{
    std::fputs(
        "usage: velquor-cli COMMAND [ARGS]\n"
        "  ports                 list the serial devices and their COM numbers\n"
        "  info ...              what the analyser says of itself: model, firmware, points\n"
        "  fetch ...             measure with the analyser and save or print the sweep\n"
        "  convert IN OUT        convert a data file (.csv), table or Touchstone file (.s1p, .s2p)\n"
        "                        to .csv, .s1p, .s2p or a table; --to DIR for many\n"
        "  render IN OUT.png ... draw a data file's sweep as the program does (.png, .jpg, .bmp)\n"
        "  tdr FILE ...          S11 of a data or Touchstone file in time: distance, reflection,\n"
        "                        impedance; --peaks for the reflections, largest first\n"
        "  cal ...               the analyser's calibration: state, recall N, save N\n"
        "  capture ... OUT.png   the analyser's own screen as a picture\n"
        "  calibrate -o CAL ...  a calibration file from measured standards (short, open,\n"
        "                        load, thru, isolation; a kit); convert --cal CAL applies it\n"
        "  --version             the version and the day it was built\n"
        "Touchstone (.s1p, .s2p) is written standard, as other tools read it (--standard says so\n"
        "too); --classic writes the window's classic export.\n"
        "Run velquor-cli COMMAND --help for a command's options.\n"
        "Exit status: 0 success, 1 analyser or port failure, 2 usage error, 3 file failure,\n"
        "4 a --limit or --limits failed (fetch, convert).\n",
        to);
    // its [ports] section maps port numbers for this tool and the window alike
    const std::string settings = "Settings file (shared with the window): " + IniFileName() + "\n";
    // Written with fputs, not as a printf format, so a percent sign in the path comes out as it
    // is.
    std::fputs(settings.c_str(), to);
}

}   // namespace

int main(int argc, char** argv)
{
    // the window's settings file, found from where this tool lies, wherever it was started from
    std::error_code ec;
    // On Linux this link leads to the running executable itself, even when the shell found the
    // tool through PATH and argv[0] is only a bare name. With the error_code overload a failed
    // read sets ec instead of throwing, and the next line falls back on argv[0].
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    SetProgramPath(ProgramPathBeside(ec ? std::string(argv[0]) : self.string()));
    if (argc < 2) {
        usage(stderr);
        return cli::kUsage;
    }
    const std::string cmd = argv[1];
    if (cmd == "--help" || cmd == "-h" || cmd == "help") {
        usage(stdout);
        return cli::kOk;
    }
    if (cmd == "--version") {
        std::cout << VersionText("velquor-cli") << '\n';
        return cli::kOk;
    }
    // Each command gets the arguments shifted by one, so its own name stands where a program name
    // would: "velquor-cli convert a.csv b.s1p" has argc 4 and passes on 3, with argv[0] being
    // "convert". What the command returns becomes the exit status.
    if (cmd == "convert")
        return cli::RunConvert(argc - 1, argv + 1);
    if (cmd == "fetch")
        return cli::RunFetch(argc - 1, argv + 1);
    if (cmd == "ports")
        return cli::RunPorts(argc - 1, argv + 1);
    if (cmd == "info")
        return cli::RunInfo(argc - 1, argv + 1);
    if (cmd == "render")
        return cli::RunRender(argc - 1, argv + 1);
    if (cmd == "tdr")
        return cli::RunTdr(argc - 1, argv + 1);
    if (cmd == "cal")
        return cli::RunCal(argc - 1, argv + 1);
    if (cmd == "capture")
        return cli::RunCapture(argc - 1, argv + 1);
    if (cmd == "calibrate")
        return cli::RunCalibrate(argc - 1, argv + 1);
    // Names are compared exactly, letter case included, so "Convert" ends up here too.
    cli::Error("unknown command " + cmd);
    usage(stderr);
    return cli::kUsage;
}
