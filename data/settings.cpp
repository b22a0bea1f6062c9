/*
 * Reads and writes keys of an INI text file whose path is derived from the program's own path. A
 * read goes through readSettings, which parses the file anew or, inside a read scope, answers from
 * the copy in g_shared. A write loads the text, edits it as an IniDocument and replaces the file;
 * success refreshes the shared copy, failure drops it, and the observer is told either way.
 * SetProgramPath has to run first, or the path is the relative name "ini". The state is plain
 * globals without a lock, so calls have to come from one thread at a time.
 */
#include "data/settings.h"

#include "data/fileio.h"
#include "data/numfmt.h"

#include <cstdlib>
#include <filesystem>
#include <optional>

namespace {

std::string g_iniFileName = "ini";
bool g_createFolder = false;

// A folder of the user's configuration may not exist yet; it is made private,
// as other users have no business reading it.
void makeSettingsFolder()
{
    if (!g_createFolder)
        return;
    const std::filesystem::path folder = std::filesystem::path(g_iniFileName).parent_path();
    std::error_code ec;
    if (std::filesystem::is_directory(folder, ec))
        return;
    std::filesystem::create_directories(folder.parent_path(), ec);
    // True only for a folder this call made, so one that was already there keeps its permissions,
    // and the parents made above keep the default mode. Errors stay in ec: without the folder the
    // file write that follows fails too.
    if (std::filesystem::create_directory(folder, ec))
        std::filesystem::permissions(folder, std::filesystem::perms::owner_all, ec);
}

// Folds A to Z only, without the locale, so letters outside ASCII have to match byte for byte.
bool sameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

std::string_view trim(std::string_view s)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!s.empty() && blank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && blank(s.back()))
        s.remove_suffix(1);
    return s;
}


std::string g_writeError;
IniWriteObserver g_observer;
// Within a read scope, the file as last read or written by this process.
struct TSharedRead {
    bool read = false;   // the text is the file's (it was read, or it was missing)
    std::string text;
    TIniSnapshot settings{std::string_view()};
};
int g_readScopes = 0;
// Holds a value only while g_readScopes is above zero; the last scope to end clears it.
std::optional<TSharedRead> g_shared;

// The file's text as the read scope knows it; false outside one, or where the file was unreadable.
bool sharedText(std::string& text)
{
    if (!g_shared || !g_shared->read)
        return false;
    text = g_shared->text;
    return true;
}

// The text is parsed at once, so later reads in the scope see the write without opening the file.
void shareWritten(const std::string& text)
{
    if (g_readScopes > 0)
        g_shared = TSharedRead{true, text, TIniSnapshot(text)};
}

bool tryWriteValues(const std::string& section, std::span<const std::pair<std::string, std::string>> values)
{
    try {
        const std::string path = IniFileName();
        makeSettingsFolder();
        std::string text;
        std::error_code ec;
        // a missing file starts empty; one we cannot read is not overwritten with a single key
        if (!sharedText(text) && !ReadTextFile(path, text, &g_writeError)
            && std::filesystem::status(path, ec).type() != std::filesystem::file_type::not_found)
            return false;
        IniDocument doc = IniDocument::parse(text);
        for (const auto& [key, value] : values)
            doc.setValue(section, key, value);
        // serialize ends each line with a bare newline, so a file with CRLF line ends is rewritten
        // even when its values are the same. Empty text never counts as unchanged: with no pairs
        // given, a missing file is still written.
        const std::string changed = doc.serialize();
        // the file already says so: every start sets the same switches again
        if (changed == text && !text.empty()) {
            g_writeError.clear();
            shareWritten(text);
            return true;
        }
        if (!WriteFileAtomically(path, changed, &g_writeError))
            return false;
        g_writeError.clear();
        shareWritten(changed);
        return true;
    } catch (...) {
        g_writeError = "out of memory";
        return false;
    }
}

bool writeValues(const std::string& section, std::span<const std::pair<std::string, std::string>> values)
{
    const bool ok = tryWriteValues(section, values);
    // What the file holds after a failure is not known here, so the next read in the scope opens
    // it again.
    if (!ok)
        g_shared.reset();
    if (g_observer)
        g_observer(section, ok);
    return ok;
}

bool writeValue(const std::string& section, const std::string& key, const std::string& value)
{
    const std::pair<std::string, std::string> one{key, value};
    return writeValues(section, std::span(&one, 1));
}

}   // namespace

std::string IniFileNameFor(const std::string& executablePath)
{
    // Splitting at the last slash first keeps points in folder names out of the search:
    // /opt/v1.2/vna gives /opt/v1.2/ini.
    const size_t slash = executablePath.find_last_of('/');
    const std::string dir = slash == std::string::npos ? std::string() : executablePath.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? executablePath : executablePath.substr(slash + 1);
    const size_t point = name.find('.');
    const std::string stem = point == std::string::npos ? std::string() : name.substr(0, point + 1);
    return dir + stem + "ini";
}

std::string SettingsFileFor(const std::string& executablePath, const TSettingsPlace& place)
{
    if (!place.installed)
        return IniFileNameFor(executablePath);
    std::string base = place.xdgConfigHome;
    if (base.empty() || base.front() != '/') {
        // without a home there is no user folder; beside the program is all that is left
        if (place.home.empty() || place.home.front() != '/')
            return IniFileNameFor(executablePath);
        // A home of /root gives /root/.config; the test of its last character avoids a doubled
        // slash when home is / itself.
        base = place.home + (place.home.back() == '/' ? "" : "/") + ".config";
    }
    if (base.back() != '/')
        base += '/';
    return base + "velquor/velquor.ini";
}

bool IsInstalledProgram(const std::string& executablePath)
{
    const size_t slash = executablePath.find_last_of('/');
    if (slash == std::string::npos)
        return false;
    std::error_code ec;
    return std::filesystem::is_directory(executablePath.substr(0, slash + 1) + "../share/velquor", ec);
}

TSettingsPlace SettingsPlaceOf(const std::string& executablePath)
{
    const auto env = [](const char* name) {
        const char* v = std::getenv(name);
        return v ? std::string(v) : std::string();
    };
    return {IsInstalledProgram(executablePath), env("XDG_CONFIG_HOME"), env("HOME")};
}

std::string ProgramPathBeside(const std::string& toolPath)
{
    const size_t slash = toolPath.find_last_of('/');
    const std::string dir = slash == std::string::npos ? std::string("./") : toolPath.substr(0, slash + 1);
    // the build tree keeps the tools and the window in sibling folders
    std::error_code ec;
    // For build/tools/velquor-cli dir is build/tools/, its last six characters match, and if
    // build/tools/../app is a folder the result is build/app/velquor. The size test keeps
    // dir.size() - 6 from wrapping.
    if (dir.size() >= 6 && dir.compare(dir.size() - 6, 6, "tools/") == 0
        && std::filesystem::is_directory(dir + "../app", ec))
        return std::filesystem::path(dir + "../app/velquor").lexically_normal().string();
    return dir + "velquor";
}

void SetProgramPath(const std::string& executablePath)
{
    const TSettingsPlace place = SettingsPlaceOf(executablePath);
    g_iniFileName = SettingsFileFor(executablePath, place);
    // SettingsFileFor falls back to the name beside the program when home is unusable; comparing
    // the names detects that, and no folder is made.
    g_createFolder = place.installed && g_iniFileName != IniFileNameFor(executablePath);
    // A copy read under the former path would answer for the wrong file.
    g_shared.reset();
}

std::string IniWriteError()
{
    return g_writeError;
}

IniWriteObserver SetIniWriteObserver(IniWriteObserver observer)
{
    // The swap leaves the former observer in the parameter, so the caller can put it back later.
    std::swap(g_observer, observer);
    return observer;
}

std::string IniFileName()
{
    return g_iniFileName;
}

TIniSnapshot::TIniSnapshot()
{
    try {
        std::string text;
        if (ReadTextFile(IniFileName(), text))
            m_doc = IniDocument::parse(text);
    } catch (...) {
        m_doc = IniDocument();
    }
}

TIniSnapshot::TIniSnapshot(std::string_view text)
{
    try {
        m_doc = IniDocument::parse(text);
    } catch (...) {
        m_doc = IniDocument();
    }
}

std::int32_t TIniSnapshot::Int(const std::string& section, const std::string& key, std::int32_t defaultValue) const
{
    std::string text;
    std::int32_t v = 0;
    if (m_doc.value(section, key, text) && ParseInteger(trim(text), v))
        return v;
    return defaultValue;
}

bool TIniSnapshot::Bool(const std::string& section, const std::string& key, bool defaultValue) const
{
    // Any integer but zero is true; text that ParseInteger refuses gives the default.
    return Int(section, key, defaultValue ? 1 : 0) != 0;
}

std::string TIniSnapshot::String(const std::string& section, const std::string& key,
                                 const std::string& defaultValue) const
{
    std::string text;
    // A key with nothing after its = gives an empty string, not the default.
    return m_doc.value(section, key, text) ? text : defaultValue;
}

TIniReadScope::TIniReadScope()
{
    // Scopes may nest, so they are counted; the file is read by the first ReadIni* call, not here.
    ++g_readScopes;
}

TIniReadScope::~TIniReadScope()
{
    if (--g_readScopes == 0)
        g_shared.reset();
}

namespace {
// The file as a reader sees it now: the scope's read, or a read of its own.
template <typename Read>
auto readSettings(Read read)
{
    if (g_readScopes == 0)
        return read(TIniSnapshot());
    if (!g_shared) {
        TSharedRead shared;
        std::error_code ec;
        const std::string path = IniFileName();
        try {
            // A missing file counts as read, with empty text. An unreadable one leaves read false,
            // so tryWriteValues tries the file itself and will not replace it while it stays
            // unreadable.
            shared.read = ReadTextFile(path, shared.text)
                          || std::filesystem::status(path, ec).type() == std::filesystem::file_type::not_found;
            if (!shared.read)
                shared.text.clear();
            shared.settings = TIniSnapshot(std::string_view(shared.text));
        } catch (...) {
            shared = TSharedRead();
        }
        // Kept even after a failed read, so the scope's other reads give their defaults without
        // trying the file again.
        g_shared = std::move(shared);
    }
    return read(g_shared->settings);
}
}   // namespace

std::int32_t ReadIniInt(const std::string& section, const std::string& key, std::int32_t defaultValue)
{
    return readSettings([&](const TIniSnapshot& ini) { return ini.Int(section, key, defaultValue); });
}

bool WriteIniInt(const std::string& section, const std::string& key, std::int32_t value)
{
    return writeValue(section, key, IntText(value));
}

bool ReadIniBool(const std::string& section, const std::string& key, bool defaultValue)
{
    return readSettings([&](const TIniSnapshot& ini) { return ini.Bool(section, key, defaultValue); });
}

bool WriteIniBool(const std::string& section, const std::string& key, bool value)
{
    return writeValue(section, key, value ? "1" : "0");
}

std::string ReadIniString(const std::string& section, const std::string& key, const std::string& defaultValue)
{
    return readSettings([&](const TIniSnapshot& ini) { return ini.String(section, key, defaultValue); });
}

bool WriteIniString(const std::string& section, const std::string& key, const std::string& value)
{
    // Blanks at either end are lost when the value is read back, and it has to be a single line,
    // as parse splits at newlines.
    return writeValue(section, key, value);
}

bool WriteIniStrings(const std::string& section, std::span<const std::pair<std::string, std::string>> values)
{
    return writeValues(section, values);
}

IniDocument IniDocument::parse(std::string_view text)
{
    IniDocument doc;
    std::string section;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view raw = text.substr(pos, end - pos);
        pos = end + 1;
        if (!raw.empty() && raw.back() == '\r')
            raw.remove_suffix(1);
        Line line;
        line.text = std::string(raw);
        const std::string_view t = trim(raw);
        // The first ] ends the name, so "[ Main ] x" opens Main. A line with [ in front but no ]
        // stays plain text, even with an = in it.
        if (t.size() >= 2 && t.front() == '[') {
            const size_t close = t.find(']');
            if (close != std::string_view::npos) {
                section = std::string(trim(t.substr(1, close - 1)));
                line.header = true;
            }
        } else if (!t.empty() && t.front() != ';' && t.front() != '#') {
            const size_t eq = t.find('=');
            if (eq != std::string_view::npos)
                line.key = std::string(trim(t.substr(0, eq)));
        }
        // section is already updated here, so a header carries its own name, which setValue
        // compares.
        line.section = section;
        doc.m_lines.push_back(std::move(line));
    }
    return doc;
}

std::string IniDocument::serialize() const
{
    std::string out;
    for (const Line& l : m_lines) {
        out += l.text;
        out += '\n';
    }
    return out;
}

bool IniDocument::value(std::string_view section, std::string_view key, std::string& out) const
{
    for (const Line& l : m_lines) {
        if (!l.header && !l.key.empty() && sameName(l.section, section) && sameName(l.key, key)) {
            // A key is set only where the line has an =, and the first one splits it: path=a=b
            // gives a=b.
            const size_t eq = l.text.find('=');
            out = std::string(trim(std::string_view(l.text).substr(eq + 1)));
            return true;
        }
    }
    return false;
}

void IniDocument::setValue(std::string_view section, std::string_view key, std::string_view value)
{
    int lastInSection = -1;
    bool haveSection = false;
    for (size_t i = 0; i < m_lines.size(); ++i) {
        Line& l = m_lines[i];
        if (l.header) {
            if (sameName(l.section, section)) {
                haveSection = true;
                lastInSection = static_cast<int>(i);
            }
            continue;
        }
        if (!haveSection || !sameName(l.section, section))
            continue;
        // Blank lines do not move the mark, so a new key lands before the gap above the next
        // header: with [A], x=1, an empty line and [B], the mark is 1 and y=2 goes in at index 2.
        if (!trim(l.text).empty())
            lastInSection = static_cast<int>(i);
        if (!l.key.empty() && sameName(l.key, key)) {
            // The file's own spelling of the key stays, but blanks around the = go: setting port
            // to 4 turns "Port = 3" into "Port=4". Only the first match changes, which is also the
            // one that value() returns among duplicates.
            l.text = l.key;
            l.text += '=';
            l.text += value;
            return;
        }
    }
    Line line;
    line.section = std::string(section);
    line.key = std::string(key);
    line.text = line.key;
    line.text += '=';
    line.text += value;
    if (haveSection) {
        m_lines.insert(m_lines.begin() + lastInSection + 1, std::move(line));
        return;
    }
    // An empty line sets the new section apart, unless the document is empty or already ends with
    // a blank line.
    if (!m_lines.empty() && !trim(m_lines.back().text).empty())
        m_lines.push_back(Line{"", m_lines.back().section, "", false});
    Line header;
    header.text = '[';
    header.text += section;
    header.text += ']';
    header.section = std::string(section);
    header.header = true;
    m_lines.push_back(std::move(header));
    m_lines.push_back(std::move(line));
}
