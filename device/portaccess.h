#pragma once
// Why a serial device cannot be opened, in words that say what to do about it.
// The text is a pure function of what was found out about the device, so every
// case can be tested; GatherPortFacts does the finding out.
#include <string>

// What the serial layer reported when the open failed.
enum class PortOpenError {
    NotFound,   // no such device
    Refused,    // permission denied, or the device is locked or held exclusively
    Other,
};

struct TPortFacts {
    std::string path;
    bool exists = false;
    bool mayReadWrite = false;        // this process passes the device's permission check
    unsigned mode = 0;                // permission bits of the device
    std::string group;                // the group that owns it
    bool joinedAfterLogin = false;    // the user is in that group, but this session started before
    bool udevRuleInstalled = false;   // the analyser's udev rule installed with Velquor is in place
    std::string holder;               // the program holding the device, when it can be seen
    bool modemManagerRunning = false;
};

// Why the open failed and what to do, without the path: "the device is gone: ...",
// "no permission to open it. Join the group ...", "it is busy: ...", or the serial
// layer's own text when none of these is the cause.
std::string PortOpenFailureText(const TPortFacts& facts, PortOpenError error, const std::string& layerText);

// For a device this process may not open: what usually gives access (no path, no reason).
std::string PortPermissionAdvice(const TPortFacts& facts);

// How ModemManager gets in the way of the analyser and how to keep it away.
std::string ModemManagerAdvice(const TPortFacts& facts);

// Looks at the device, the user's groups and the udev rule; with lookAtProcesses
// also at the running programs (who holds the device, whether ModemManager runs),
// which takes a pass over /proc.
TPortFacts GatherPortFacts(const std::string& path, bool lookAtProcesses);

inline constexpr char kUdevRuleName[] = "70-velquor-nanovna.rules";
