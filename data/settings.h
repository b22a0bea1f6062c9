#pragma once
// The settings file. Every accessor opens the file, does one
// read or write and closes it again. A read that fails gives the default; a
// write that fails returns false, and IniWriteError() says why.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Directory of the executable, its name up to and including the first point,
// then "ini": /opt/vna.exe -> /opt/vna.ini, /opt/my.vna -> /opt/my.ini, /opt/velquor -> /opt/ini.
std::string IniFileNameFor(const std::string& executablePath);

// Where a copy of the program keeps its settings. One run from its build tree or
// unpacked as a portable folder keeps them beside itself (IniFileNameFor); an
// installed one cannot write there, so it keeps them where Linux keeps a user's
// settings: xdgConfigHome/velquor/velquor.ini, home/.config/velquor/velquor.ini
// when xdgConfigHome is empty or not absolute.
struct TSettingsPlace {
    bool installed = false;
    std::string xdgConfigHome;
    std::string home;
};
std::string SettingsFileFor(const std::string& executablePath, const TSettingsPlace& place);
// Installed copies are known by what installing puts beside them: <dir>/../share/velquor.
bool IsInstalledProgram(const std::string& executablePath);
// The running process's place: installed or not, and its environment.
TSettingsPlace SettingsPlaceOf(const std::string& executablePath);
// The window's path as a companion tool finds it, so that both use one settings
// file: build/tools/velquor-cli -> build/app/velquor, otherwise velquor beside the tool.
std::string ProgramPathBeside(const std::string& toolPath);

// The running program's path; the program sets it once at start, tests set it
// to a path in a scratch directory. It fixes the settings file for the run.
void SetProgramPath(const std::string& executablePath);
std::string IniFileName();
// Why the last settings write failed; empty after one that succeeded.
std::string IniWriteError();
// Told the outcome of every write, after it: the window reports failed ones in
// one place instead of at each of the many places that write. Returns the
// observer it replaces; an empty one tells nobody.
using IniWriteObserver = std::function<void(const std::string& section, bool ok)>;
IniWriteObserver SetIniWriteObserver(IniWriteObserver observer);

std::int32_t ReadIniInt(const std::string& section, const std::string& key, std::int32_t defaultValue);
bool WriteIniInt(const std::string& section, const std::string& key, std::int32_t value);
bool ReadIniBool(const std::string& section, const std::string& key, bool defaultValue);
bool WriteIniBool(const std::string& section, const std::string& key, bool value);
std::string ReadIniString(const std::string& section, const std::string& key, const std::string& defaultValue);
bool WriteIniString(const std::string& section, const std::string& key, const std::string& value);
// Several keys of one section in one rewrite of the file, all or none.
bool WriteIniStrings(const std::string& section, std::span<const std::pair<std::string, std::string>> values);

// The file's text as lines; names compare without regard to ASCII letter case,
// and lines it does not touch (comments, unknown keys) are kept as they were.
class IniDocument {
public:
    static IniDocument parse(std::string_view text);
    std::string serialize() const;
    bool value(std::string_view section, std::string_view key, std::string& out) const;
    void setValue(std::string_view section, std::string_view key, std::string_view value);

private:
    struct Line {
        std::string text;
        std::string section;   // section this line belongs to ("" before the first header)
        std::string key;       // set for key=value lines
        bool header = false;
    };
    std::vector<Line> m_lines;
};

// The settings file read once, for a reader of many keys: the answers of the
// ReadIni* functions without a read and parse of the file per key. A missing
// or unreadable file reads as empty.
class TIniSnapshot {
public:
    TIniSnapshot();
    // The settings as this text holds them.
    explicit TIniSnapshot(std::string_view text);
    std::int32_t Int(const std::string& section, const std::string& key, std::int32_t defaultValue) const;
    bool Bool(const std::string& section, const std::string& key, bool defaultValue) const;
    std::string String(const std::string& section, const std::string& key, const std::string& defaultValue) const;

private:
    IniDocument m_doc;
};

// While one lives, the ReadIni* functions answer from one read of the file,
// read again after any write through this module: for a run of many reads in
// this process, such as the start's.
class TIniReadScope {
public:
    TIniReadScope();
    ~TIniReadScope();
    TIniReadScope(const TIniReadScope&) = delete;
    TIniReadScope& operator=(const TIniReadScope&) = delete;
};
