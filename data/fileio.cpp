#include "data/fileio.h"

#include "data/numfmt.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

bool ReadTextFile(const std::string& path, std::string& out, std::string* errorText, std::size_t maxBytes)
{
    const auto fail = [&](const std::string& why) {
        if (errorText)
            *errorText = path + ": " + why;
        return false;
    };
    // Looked at before it is opened: opening a serial device can toggle its
    // lines. Not blocking: a named pipe typed as a file name must not freeze us.
    struct stat before {};
    if (::stat(path.c_str(), &before) == 0 && !S_ISREG(before.st_mode))
        return fail("not a regular file");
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
    // a link is written through: the file it names gets the new content
    char resolved[PATH_MAX];
    const std::string target = ::realpath(path.c_str(), resolved) ? std::string(resolved) : path;
    const mode_t mode = modeFor(target);
    const size_t slash = target.find_last_of('/');
    const std::string dir = slash == std::string::npos ? std::string(".") : target.substr(0, slash + 1);

    // Written anonymously first, so a writer killed before it finishes leaves
    // nothing behind; it gets a name only when it is complete.
    std::string tmpName;
    int fd = ::open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
    if (fd >= 0) {
        ::fchmod(fd, mode);   // the umask applies to the open, not to the target's own mode
        if (!writeAll(fd, content)) {
            const int err = errno;
            ::close(fd);
            return fail(err);
        }
        if (!nameAnonymous(fd, target, tmpName)) {
            ::close(fd);
            fd = -1;   // no /proc or no linking here: the named way below
            tmpName.clear();
        }
    }
    if (fd < 0 && tmpName.empty()) {
        tmpName = target + ".XXXXXX";
        fd = ::mkostemp(tmpName.data(), O_CLOEXEC);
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
    if (::rename(tmpName.c_str(), target.c_str()) != 0) {
        const int err = errno;
        ::unlink(tmpName.c_str());
        return fail(err);
    }
    return true;
}
