// velquor-cli capture: the analyser's own screen as a PNG file.
#include "tools/cli_analyser.h"

#include "device/simulatedlink.h"

#include <QImage>

#include <cstring>
#include <iostream>
#include <vector>

namespace cli {

namespace {

// Fetches the analyser's screen and saves it as a PNG. parseCapture keeps the output name and
// --model for itself and hands the remaining options to ParseAnalyserChoice. RunCapture then
// either builds a simulated analyser or opens a real one, and from there both take the same path
// through CaptureScreen and QImage. The output is not touched until a screen has been received.
constexpr const char* kCaptureHelp =
    "usage: velquor-cli capture (--port N | --device PATH | --sim [--model NAME]) OUT.png\n"
    "Reads the analyser's screen with its capture command (RGB565, 320x240, or 480x320 on the\n"
    "4\" boards) and writes it to OUT.png. Where the firmware lists no capture (the classic\n"
    "analyser) nothing is sent and it says so. --sim is the built-in analyser, here as\n"
    "nanovna-d unless --model names another (original, nanovna-d, nanovna-d4, nanovna-h,\n"
    "nanovna-h4).\n"
    "The screen of 153600 bytes (307200 on the 4\" boards) may take up to 15 s (28 s) on a\n"
    "serial link at 115200 baud; over USB it comes at once.\n"
    "Exit status: 0 written, 1 analyser or port failure (no capture, no whole screen in time),\n"
    "2 usage error, 3 file failure.\n";

struct CaptureOptions {
    AnalyserChoice choice;
    std::string output;
    SimModel model = SimModel::NanoVNAD;
};

// Sorts the words into two groups, because ParseAnalyserChoice accepts nothing but connect
// options. argv[0] goes first in its list, since it starts reading after that.
bool parseCapture(int argc, char** argv, CaptureOptions& o)
{
    std::vector<char*> analyser = {argv[0]};   // what ParseAnalyserChoice reads
    bool modelGiven = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--model") {
            if (i + 1 >= argc || !SimAnalyser::ParseModel(argv[i + 1], o.model)) {
                Error(i + 1 >= argc ? "--model needs a name" : std::string("no such model: ") + argv[i + 1]);
                return false;
            }
            modelGiven = true;
            ++i;
        } else if (a.starts_with("--")) {
            analyser.push_back(argv[i]);
            // Other options are taken to have a value, which travels with them; --sim has none.
            // Without that exception, "--sim OUT.png" would lose its output name to the connect
            // options.
            if (a != "--sim" && i + 1 < argc)
                analyser.push_back(argv[++i]);
        } else if (o.output.empty()) {
            o.output = a;
        } else {
            Error("capture writes one file; " + a + " is one more");
            return false;
        }
    }
    if (o.output.empty()) {
        Error("capture needs the file to write: velquor-cli capture --sim OUT.png");
        return false;
    }
    // Each match adds 1: "--port 1 --sim" gives 2 and "--dut CABLE" alone gives 0, and both are
    // refused.
    int ways = 0;
    for (const char* a : analyser)
        ways += std::strcmp(a, "--port") == 0 || std::strcmp(a, "--device") == 0 || std::strcmp(a, "--sim") == 0;
    if (ways != 1) {
        Error("capture needs exactly one of --port N, --device PATH or --sim");
        return false;
    }
    if (!ParseAnalyserChoice(int(analyser.size()), analyser.data(), "capture", o.choice))
        return false;
    // Can only be tested now, as choice.sim is filled in by the call above.
    if (modelGiven && !o.choice.sim) {
        Error("--model names the built-in analyser's firmware: it goes with --sim");
        return false;
    }
    return true;
}

}   // namespace

int RunCapture(int argc, char** argv)
{
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::cout << kCaptureHelp;
        return kOk;
    }
    CaptureOptions o;
    if (!parseCapture(argc, argv, o))
        return kUsage;
    const AnalyserChoice& choice = o.choice;
    ConsoleAnalyser analyser;
    if (choice.sim) {
        // the classic model has no capture: the built-in analyser answers as a firmware that has
        auto engine = std::make_shared<SimAnalyser>();
        engine->setModel(o.model);
        if (choice.cable)
            engine->setCable(*choice.cable);
        analyser.portName = "simulated analyser";
        analyser.device.ConnectLink(std::make_unique<SimulatedLink>(engine), QStringLiteral("simulated analyser"));
        // Open is bypassed on this path, so the firmware has to be identified here, after the link
        // is connected and before the capture.
        analyser.device.DetectFirmware();
    } else if (!analyser.Open(choice)) {
        return kDeviceFailure;
    }
    if (!analyser.device.IsOpen())
        return kDeviceFailure;
    TScreenImage screen;
    if (!analyser.device.CaptureScreen(screen)) {
        // The device's own reason is preferred; the general text covers an empty one.
        const QString why = analyser.device.CycleMessage();
        Error(analyser.portName + ": " + (why.isEmpty() ? std::string("the capture failed") : why.toStdString()));
        return kDeviceFailure;
    }
    // QImage uses the pixels in place, so screen has to outlive image. The row length is given
    // because QImage otherwise expects rows padded to four bytes; here they are packed, 960 bytes
    // for a width of 320.
    const QImage image(screen.rgb.data(), screen.size.width, screen.size.height, screen.size.width * 3,
                       QImage::Format_RGB888);
    // The format is named, so the file is a PNG whatever its extension.
    if (!image.save(QString::fromStdString(o.output), "PNG")) {
        Error("cannot write " + o.output);
        return kFileFailure;
    }
    std::cout << o.output << ": " << screen.size.width << "x" << screen.size.height << " screen of "
              << analyser.portName << "\n";
    return kOk;
}

}   // namespace cli
