// velquor-cli cal: the analyser's calibration slots and state from a console.
#include "tools/cli_analyser.h"

#include "data/numfmt.h"
#include "device/calibration.h"
#include "device/vnadevice.h"

#include <cstring>
#include <iostream>

namespace cli {
namespace {

// Takes one action word, with a slot number for recall and save, and carries it out on a connected
// analyser. The command line is checked before connecting, so a usage mistake there opens no port;
// the slot's upper limit has to wait, since it is asked of the open device. RunCal maps each
// outcome to an exit status, and printState lays out the answer to the state action.
const char* kCalHelp =
    "usage: velquor-cli cal (state | recall N | save N) (--port N | --device PATH | --sim [--dut CABLE])\n"
    "Works with the calibration the analyser keeps itself.\n"
    "  state     prints whether the correction is on, the standards taken, the error terms\n"
    "            solved, and the analyser's own state line (`cal`)\n"
    "  recall N  loads slot N (its calibration and its range) and prints the range now set;\n"
    "            an empty slot is a failure, reported as the firmware handles it (NanoVNA-D/H\n"
    "            load nothing, the original firmware loads its defaults)\n"
    "  save N    stores the calibration and range in force into slot N, replacing what it held\n"
    "Slots are 0..4 on the 101-point analysers and 0..6 on the 401-point ones. The analyser is\n"
    "asked version, info and help first.\n"
    "Exit status: 0 done, 1 analyser or port failure (or an empty slot), 2 usage error.\n";

// Joins the names with single spaces, the separator going before each name but the first. An empty
// list leaves an empty string, which is printed as none. The range line appears only when the
// state carries a range.
void printState(const TCalState& s)
{
    std::string standards;
    for (const std::string& name : s.standards)
        standards += (standards.empty() ? "" : " ") + name;
    std::string terms;
    for (const std::string& name : s.terms)
        terms += (terms.empty() ? "" : " ") + name;
    std::cout << "correction: " << (s.correctionOn ? "on" : "off") << "\n"
              << "standards:  " << (standards.empty() ? "none" : standards) << "\n"
              << "terms:      " << (terms.empty() ? "none" : terms) << "\n"
              << "state line: " << s.BitsText() << "\n";
    if (s.hasRange)
        std::cout << "range:      " << IntText(s.startHz) << " " << IntText(s.stopHz) << " Hz, " << IntText(s.points)
                  << " points\n";
}

}   // namespace

int RunCal(int argc, char** argv)
{
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::cout << kCalHelp;
        return kOk;
    }
    if (argc < 2) {
        Error("cal needs state, recall N or save N");
        return kUsage;
    }
    const std::string what = argv[1];
    int consumed = 2;
    std::int32_t slot = -1;
    if (what == "recall" || what == "save") {
        // Only a missing, malformed or negative number can be refused here; one that is too high
        // is found after connecting.
        if (argc < 3 || !ParseInteger(argv[2], slot) || slot < 0) {
            Error("cal " + what + " takes a slot number");
            return kUsage;
        }
        consumed = 3;
    } else if (what != "state") {
        Error("cal: unknown action " + what + " (state, recall N or save N)");
        return kUsage;
    }
    // the connect options follow, as fetch and info take them
    AnalyserChoice choice;
    // The last word already used stands in for argv[0], which ParseAnalyserChoice skips. For "cal
    // recall 3 --sim", argc is 4 and consumed 3, so it gets two words: "3" and "--sim".
    if (!ParseAnalyserChoice(argc - consumed + 1, argv + consumed - 1, "cal", choice))
        return kUsage;

    ConsoleAnalyser analyser;
    if (!analyser.Open(choice) || !analyser.device.IsOpen())
        return kDeviceFailure;
    TVNADevice& device = analyser.device;
    const std::string& portName = analyser.portName;

    if (what == "state") {
        TCalState state;
        if (!ReadCalState(device, state)) {
            Error(portName + ": the analyser does not report its calibration");
            return kDeviceFailure;
        }
        printState(state);
        // A failed write to standard output leaves the stream in a bad state, which becomes the
        // file failure status.
        return std::cout ? kOk : kFileFailure;
    }
    const int slotCount = SlotCount(device);
    // With a count of 5, slot 4 passes and slot 5 is refused with "slots 0..4".
    if (slot >= slotCount) {
        Error("slot " + IntText(slot) + ": this analyser has slots 0.." + IntText(slotCount - 1));
        return kUsage;
    }
    const TCalResult r = what == "save" ? SaveSlot(device, slot) : RecallSlot(device, slot);
    // Printed before the result is looked at: a recall that failed but left the device open still
    // shows the range now in force.
    if (what == "recall" && device.IsOpen())
        std::cout << "range:      " << WholeHertz(device.RangeStartHz()) << " " << WholeHertz(device.RangeStopHz())
                  << " Hz\n";
    if (!r.ok) {
        Error(portName + ": " + r.message);
        return kDeviceFailure;
    }
    if (what == "save")
        std::cout << "saved into slot " << IntText(slot) << "\n";
    return std::cout ? kOk : kFileFailure;
}

}   // namespace cli
