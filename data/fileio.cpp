#include "data/fileio.h"

#include "data/numfmt.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <mutex>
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

constexpr int kNotHere = -1;   // the rename cannot keep the file as it is; write it in place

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
    return true;
}

// Permissions for a new file: the usual ones. The umask can only be read by
// setting it, so writers on other threads take turns, or one of them could
// read the 0 of another and leave it set.
mode_t newFileMode()
{
    static std::mutex turns;
    const std::lock_guard<std::mutex> lock(turns);
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

bool mayWrite(const std::string& path, int how = W_OK)
{
    // the effective ids decide, as for the open itself
    return ::faccessat(AT_FDCWD, path.c_str(), how, AT_EACCESS) == 0;
}

// Gives the new file the old one's owner, group and mode, or says it cannot.
bool takeOver(int fd, const struct stat* old)
{
    if (!old)
        return ::fchmod(fd, newFileMode()) == 0;   // the umask applies to the open, not to the file's own mode
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return false;
    if ((st.st_uid != old->st_uid || st.st_gid != old->st_gid) && ::fchown(fd, old->st_uid, old->st_gid) != 0)
        return false;
    // after the owner, which may clear the set-id bits
    if (::fchmod(fd, old->st_mode & 07777) != 0 || ::fstat(fd, &st) != 0)
        return false;
    return st.st_uid == old->st_uid && st.st_gid == old->st_gid && (st.st_mode & 07777) == (old->st_mode & 07777);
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

// Closes and removes what a failed write made; returns the reason to report.
int abandon(int fd, const std::string& name, int err)
{
    if (fd >= 0)
        ::close(fd);
    if (!name.empty())
        ::unlink(name.c_str());
    return err;
}

int notHereOr(int err, const struct stat* old)
{
    return old && (err == EACCES || err == EPERM) ? kNotHere : err;
}

// Writes a complete new file beside the target and renames it over the target,
// so that the target is always either old or new, never half. 0 when done.
int replaceByRename(const std::string& target, const std::string& dir, const struct stat* old, std::string_view content)
{
    // Written anonymously first, so a writer killed before it finishes leaves
    // nothing behind; it gets a name only when it is complete.
    std::string tmpName;
    int fd = ::open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd >= 0) {
        if (!takeOver(fd, old))
            return abandon(fd, tmpName, old ? kNotHere : errno);
        if (!writeAll(fd, content) || ::fsync(fd) != 0)
            return abandon(fd, tmpName, errno);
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
            return notHereOr(errno, old);
        if (!takeOver(fd, old))
            return abandon(fd, tmpName, old ? kNotHere : errno);
        if (!writeAll(fd, content) || ::fsync(fd) != 0)
            return abandon(fd, tmpName, errno);
    }
    if (fd >= 0 && ::close(fd) != 0)
        return abandon(-1, tmpName, errno);
    if (::rename(tmpName.c_str(), target.c_str()) != 0)   // a sticky folder may refuse it
        return abandon(-1, tmpName, notHereOr(errno, old));
    return 0;
}

// Rewrites an existing file through its own inode, which keeps its owner, mode
// and links. Room for the new content is claimed before anything is cut, so a
// full disk leaves the old content. 0 when done.
int rewriteInPlace(const std::string& target, off_t oldSize, std::string_view content)
{
    const int fd = ::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return errno;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return abandon(fd, std::string(), EINVAL);
    const off_t size = static_cast<off_t>(content.size());
    if (size > oldSize) {
        const int err = ::posix_fallocate(fd, 0, size);
        if (err == ENOSPC || err == EDQUOT || err == EFBIG)
            return abandon(fd, std::string(), err);
    }
    if (::ftruncate(fd, 0) != 0 || !writeAll(fd, content) || ::fsync(fd) != 0)
        return abandon(fd, std::string(), errno);
    return ::close(fd) == 0 ? 0 : errno;
}

}   // namespace

bool WriteFileAtomically(const std::string& path, std::string_view content, std::string* errorText)
{
    const auto fail = [&](const char* why) {
        if (errorText)
            *errorText = path + ": " + why;
        return false;
    };
    // a link is written through: the file it names gets the new content
    char resolved[PATH_MAX];
    const std::string target = ::realpath(path.c_str(), resolved) ? std::string(resolved) : path;
    struct stat old {};
    const bool exists = ::stat(target.c_str(), &old) == 0;
    if (exists && S_ISDIR(old.st_mode))
        return fail(std::strerror(EISDIR));
    if (exists && !S_ISREG(old.st_mode))   // a device or a pipe is not replaced by a file
        return fail("not a regular file");
    // a rename could replace a file we may not write; it is refused as a direct write would be
    if (exists && !mayWrite(target))
        return fail(std::strerror(errno));
    const size_t slash = target.find_last_of('/');
    const std::string dir = slash == std::string::npos ? std::string(".") : target.substr(0, slash + 1);

    int err = EACCES;
    if (mayWrite(dir, W_OK | X_OK)) {
        err = replaceByRename(target, dir, exists ? &old : nullptr, content);
        if (err == 0)
            return true;
        if (err != kNotHere)
            return fail(std::strerror(err));
    } else {
        err = errno;
    }
    // The folder is closed to us, or a new file cannot be the old one's twin
    // (another owner, say): the file itself is written, if it may be.
    if (!exists)
        return fail(std::strerror(err));
    err = rewriteInPlace(target, old.st_size, content);
    return err == 0 || fail(std::strerror(err));
}
