#pragma once
// What a velquor-cli command holds while it talks to the analyser: Qt's core
// application, the sweep record, the console's messages and the device.
#include "tools/cli_common.h"

#include "device/userinterface.h"
#include "device/vnadevice.h"

#include <QCoreApplication>

#include <string>

namespace cli {

// Messages go to standard error; the log is kept to tell a time-out from other
// failures; a question is answered with its Yes.
class ConsoleUi : public IVNAUserInterface {
public:
    int MessageDlg(const std::string& text, DlgKind, std::uint32_t buttons) override;
    void Log(const std::string& line) override;
    std::string lastLog;
    bool timedOut = false;
};

class ConsoleAnalyser {
public:
    ConsoleAnalyser();
    // Connects as the program does and asks version, info and help; false when
    // the port does not open (said on standard error) or the analyser is gone.
    bool Open(const AnalyserChoice& choice);

private:
    int m_argc = 1;
    char m_name[12] = "velquor-cli";
    char* m_argv[2] = {m_name, nullptr};
    QCoreApplication m_app;

public:
    TSweepRecord record;
    ConsoleUi ui;
    TVNADevice device;
    std::string portName;
};

}   // namespace cli
