#include "data/settings.h"

#include "data/numfmt.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string g_programPath;

bool sameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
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

bool readValue(const std::string& section, const std::string& key, std::string& out)
{
    try {
        std::string text;
        if (!ReadTextFile(IniFileName(), text))
            return false;
        return IniDocument::parse(text).value(section, key, out);
    } catch (...) {
        return false;
    }
}

void writeValue(const std::string& section, const std::string& key, const std::string& value)
{
    try {
        const std::string path = IniFileName();
        std::string text;
        ReadTextFile(path, text);   // a missing file starts empty
        IniDocument doc = IniDocument::parse(text);
        doc.setValue(section, key, value);
        WriteFileAtomically(path, doc.serialize());
    } catch (...) {
        // a settings write that fails is dropped; the program goes on
    }
}

} // namespace

std::string IniFileNameFor(const std::string& executablePath)
{
    const size_t slash = executablePath.find_last_of('/');
    const std::string dir = slash == std::string::npos ? std::string() : executablePath.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? executablePath : executablePath.substr(slash + 1);
    const size_t point = name.find('.');
    const std::string stem = point == std::string::npos ? std::string() : name.substr(0, point + 1);
    return dir + stem + "ini";
}

void SetProgramPath(const std::string& executablePath) { g_programPath = executablePath; }

std::string IniFileName() { return IniFileNameFor(g_programPath); }

std::int32_t ReadIniInt(const std::string& section, const std::string& key, std::int32_t defaultValue)
{
    std::string text;
    std::int32_t v = 0;
    if (readValue(section, key, text) && ParseInteger(trim(text), v))
        return v;
    return defaultValue;
}

void WriteIniInt(const std::string& section, const std::string& key, std::int32_t value)
{
    writeValue(section, key, IntText(value));
}

bool ReadIniBool(const std::string& section, const std::string& key, bool defaultValue)
{
    return ReadIniInt(section, key, defaultValue ? 1 : 0) != 0;
}

void WriteIniBool(const std::string& section, const std::string& key, bool value)
{
    writeValue(section, key, value ? "1" : "0");
}

std::string ReadIniString(const std::string& section, const std::string& key, const std::string& defaultValue)
{
    std::string text;
    return readValue(section, key, text) ? text : defaultValue;
}

void WriteIniString(const std::string& section, const std::string& key, const std::string& value)
{
    writeValue(section, key, value);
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
        if (!trim(l.text).empty())
            lastInSection = static_cast<int>(i);
        if (!l.key.empty() && sameName(l.key, key)) {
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

bool ReadTextFile(const std::string& path, std::string& out, std::string* errorText, std::size_t maxBytes)
{
    const auto fail = [&](const std::string& why) {
        if (errorText)
            *errorText = path + ": " + why;
        return false;
    };
    // not blocking: a named pipe typed as a file name must not freeze the program
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return fail(std::strerror(errno));
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return fail("not a regular file");
    }
    if (static_cast<std::uintmax_t>(st.st_size) > maxBytes) {
        ::close(fd);
        return fail("too large for this kind of file");
    }
    std::string text;
    text.reserve(static_cast<size_t>(st.st_size));
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n == 0)
            break;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            const int err = errno;
            ::close(fd);
            return fail(std::strerror(err));
        }
        text.append(buf, static_cast<size_t>(n));
        if (text.size() > maxBytes) {   // it grew while we read
            ::close(fd);
            return fail("too large for this kind of file");
        }
    }
    ::close(fd);
    out = std::move(text);
    return true;
}

namespace {

bool writeAll(int fd, std::string_view content)
{
    const char* p = content.data();
    size_t left = content.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    return ::fsync(fd) == 0;
}

// The target's permissions where it exists; a new file gets the usual ones.
mode_t modeFor(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0)
        return st.st_mode & 07777;
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// Gives an anonymous file a name beside the target, for the rename.
bool nameAnonymous(int fd, const std::string& path, std::string& name)
{
    static const char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::random_device rd;
    const std::string self = "/proc/self/fd/" + IntText(fd);
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = path + ".";
        for (int i = 0; i < 6; ++i)
            name += kChars[rd() % (sizeof kChars - 1)];
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0)
            return true;
        if (errno != EEXIST)
            return false;
    }
    return false;
}

} // namespace

bool WriteFileAtomically(const std::string& path, std::string_view content, std::string* errorText)
{
    const auto fail = [&](int err) {
        if (errorText)
            *errorText = path + ": " + std::strerror(err);
        return false;
    };
    // a rename would replace a read-only file; refuse it as a direct write would be refused
    if (::access(path.c_str(), F_OK) == 0 && ::access(path.c_str(), W_OK) != 0)
        return fail(errno);
    const mode_t mode = modeFor(path);
    const size_t slash = path.find_last_of('/');
    const std::string dir = slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);

    // Written anonymously first, so a writer killed before it finishes leaves
    // nothing behind; it gets a name only when it is complete.
    std::string tmpName;
    int fd = ::open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
    if (fd >= 0) {
        if (!writeAll(fd, content)) {
            const int err = errno;
            ::close(fd);
            return fail(err);
        }
        if (!nameAnonymous(fd, path, tmpName)) {
            ::close(fd);
            fd = -1;   // no /proc or no linking here: the named way below
            tmpName.clear();
        }
    }
    if (fd < 0 && tmpName.empty()) {
        tmpName = path + ".XXXXXX";
        fd = ::mkstemp(tmpName.data());
        if (fd < 0)
            return fail(errno);
        ::fchmod(fd, mode);
        if (!writeAll(fd, content)) {
            const int err = errno;
            ::close(fd);
            ::unlink(tmpName.c_str());
            return fail(err);
        }
    }
    if (fd >= 0 && ::close(fd) != 0) {
        const int err = errno;
        ::unlink(tmpName.c_str());
        return fail(err);
    }
    if (::rename(tmpName.c_str(), path.c_str()) != 0) {
        const int err = errno;
        ::unlink(tmpName.c_str());
        return fail(err);
    }
    return true;
}
