/*
 * Turns the state of one serial device into sentences that tell the user why it will not open.
 * GatherPortFacts fills a TPortFacts from the file system, the group lists and, on request, lock
 * files and /proc; the text functions read only that struct and touch nothing on the system.
 * PortOpenFailureText calls PortPermissionAdvice, which in turn calls joinGroupAdvice. A fact that
 * could not be found out keeps its default, and the texts are worded to fit that.
 */
#include "device/portaccess.h"

#include "data/numfmt.h"

#include <dirent.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <charconv>
#include <fstream>
#include <string_view>
#include <vector>

namespace {

constexpr const char* kRuleWords = "the udev rule installed with Velquor";

std::string joinGroupAdvice(const TPortFacts& f)
{
    // Both group bits are needed: 0660 & 060 gives 060 and passes, while 0640 & 060 gives 040 and
    // fails, since joining a group that may only read would not help.
    const bool groupMay = (f.mode & 060) == 060;
    if (!groupMay || f.group.empty() || f.group == "root")
        return "No group of users may open it: as root, add a udev rule for it, like " + std::string(kUdevRuleName)
               + " for the analyser.";
    // Tested before the join advice, because usermod would change nothing for a user who is
    // already listed in the group.
    if (f.joinedAfterLogin)
        return "You are in its group, " + f.group
               + ", but this session started before you joined it: log out and in again.";
    return "Join the group that owns it, " + f.group + ": sudo usermod -aG " + f.group + " $USER, then log in again.";
}

std::string firstLine(const std::string& file)
{
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    return line;
}

// The whole text must be a positive number, so "812" passes while "self", "812x" and "0" fail.
// That is how scanProcesses picks the process folders out of /proc, and it keeps kill from being
// called with 0 or a negative number, which would address process groups.
bool parsePid(std::string_view text, long& pid)
{
    const auto r = std::from_chars(text.data(), text.data() + text.size(), pid);
    return r.ec == std::errc() && r.ptr == text.data() + text.size() && pid > 0;
}

// Qt's serial layer leaves a lock file naming the process that has the port open.
std::string lockHolderOf(const std::string& path)
{
    // "/dev/ttyACM0" becomes "ttyACM0" and "/dev/serial/by-id/x" becomes "serial_by-id_x", so the
    // name fits in one folder.
    std::string name = path.compare(0, 5, "/dev/") == 0 ? path.substr(5) : path;
    for (char& c : name)
        if (c == '/')
            c = '_';
    for (const char* dir : {"/var/lock", "/run/lock", "/etc/locks", "/var/spool/locks", "/var/spool/uucp", "/tmp"}) {
        std::ifstream in(std::string(dir) + "/LCK.." + name);
        std::string pidText, program;
        if (!std::getline(in, pidText))
            continue;
        // The second line may be missing; program then stays empty and "a program" is shown in its
        // place.
        std::getline(in, program);
        long pid = 0;
        // a lock whose process is gone does not hold the port
        if (!parsePid(pidText, pid) || (::kill(pid_t(pid), 0) != 0 && errno != EPERM))
            continue;
        return (program.empty() ? std::string("a program") : program) + " (process " + IntText(pid) + ")";
    }
    return {};
}

// The lock is named after the name the port was opened by, a link's or the device's own.
std::string lockHolder(const std::string& path)
{
    // The name as given is tried first; the resolved one is looked up only when it differs, so a
    // plain device path is not searched twice.
    std::string holder = lockHolderOf(path);
    char real[PATH_MAX];
    if (holder.empty() && ::realpath(path.c_str(), real) && path != real)
        holder = lockHolderOf(real);
    return holder;
}

// One pass over the processes this user may look at: who has the device open
// (others' open files stay hidden unless we are root), and whether ModemManager runs.
void scanProcesses(const struct stat& device, bool haveDevice, TPortFacts& f)
{
    // Leaves f as it was when /proc cannot be opened. A holder already found from a lock file is
    // kept and spares the walk through open files, but the names of the remaining processes are
    // still read, as ModemManager may come later.
    DIR* proc = ::opendir("/proc");
    if (!proc)
        return;
    const long self = long(::getpid());
    while (const dirent* e = ::readdir(proc)) {
        long pid = 0;
        if (!parsePid(e->d_name, pid))
            continue;
        const std::string base = "/proc/" + std::string(e->d_name);
        const std::string comm = firstLine(base + "/comm");
        if (comm == "ModemManager")
            f.modemManagerRunning = true;
        // This process is passed over, so that its own open descriptor is not reported as another
        // program's hold.
        if (!haveDevice || pid == self || !f.holder.empty())
            continue;
        DIR* fds = ::opendir((base + "/fd").c_str());
        if (!fds)
            continue;
        while (const dirent* fd = ::readdir(fds)) {
            // stat follows the descriptor's link to the open file, and the device numbers are
            // compared instead of names, so a device opened through a symbolic link is matched
            // too.
            struct stat st {};
            if (fd->d_name[0] != '.' && ::stat((base + "/fd/" + fd->d_name).c_str(), &st) == 0 && S_ISCHR(st.st_mode)
                && st.st_rdev == device.st_rdev) {
                f.holder = comm + " (process " + IntText(pid) + ")";
                break;
            }
        }
        ::closedir(fds);
    }
    ::closedir(proc);
}

// Asks the user database which groups the user belongs to, whatever this process was started with.
// Compared with sessionHasGroup, that reveals a membership added after login.
bool inGroupList(gid_t gid)
{
    const struct passwd* pw = ::getpwuid(::geteuid());
    if (!pw)
        return false;
    int count = 64;
    std::vector<gid_t> groups(static_cast<size_t>(count));
    // A negative result means that the 64 entries were too few; count then holds the number
    // needed, so one retry with that size follows.
    if (::getgrouplist(pw->pw_name, pw->pw_gid, groups.data(), &count) < 0) {
        groups.resize(size_t(count));
        if (::getgrouplist(pw->pw_name, pw->pw_gid, groups.data(), &count) < 0)
            return false;
    }
    for (int i = 0; i < count; ++i)
        if (groups[size_t(i)] == gid)
            return true;
    return false;
}

// Looks at the groups this process really carries, which were fixed when the session began. The
// effective group is checked apart, since getgroups need not include it.
bool sessionHasGroup(gid_t gid)
{
    if (::getegid() == gid)
        return true;
    const int n = ::getgroups(0, nullptr);
    std::vector<gid_t> groups(size_t(n > 0 ? n : 0));
    // The list counts only if the second call returns the same number as the first; an error or an
    // empty list falls through to false.
    if (n > 0 && ::getgroups(n, groups.data()) == n)
        for (gid_t g : groups)
            if (g == gid)
                return true;
    return false;
}

}   // namespace

// With the rule installed, replugging comes first and the group advice follows as the fallback for
// other devices and remote logins; without it, the group advice stands alone.
std::string PortPermissionAdvice(const TPortFacts& facts)
{
    std::string text;
    if (facts.udevRuleInstalled)
        text = "With " + std::string(kRuleWords)
            + ", the user at the seat may open the analyser (USB 0483:5740) once it is plugged in again: "
              "unplug it and plug it back. For any other device, or over a remote login: ";
    // joinGroupAdvice never returns an empty string, so join[0] exists. It is lowered because it
    // then continues a sentence after a colon.
    std::string join = joinGroupAdvice(facts);
    if (!text.empty())
        join[0] = char(std::tolower(static_cast<unsigned char>(join[0])));
    return text + join;
}

// Whether ModemManager runs and whether the rule is installed are looked at separately, which
// gives four possible texts. The caller must have gathered the facts with lookAtProcesses, or the
// text says that it is not running.
std::string ModemManagerAdvice(const TPortFacts& facts)
{
    std::string text =
        facts.modemManagerRunning
            ? "ModemManager is running. It probes a newly plugged serial device as a modem, which holds the "
              "analyser busy for a few seconds and can garble its first replies. "
            : "ModemManager is not running now. When it runs, it probes a newly plugged serial device as a modem, "
              "which holds the analyser busy for a few seconds. ";
    if (facts.udevRuleInstalled)
        return text + "The udev rule installed with Velquor (" + kUdevRuleName + ") keeps it away from the analyser.";
    return text + "To keep it away from the analyser, install Velquor's udev rule (" + kUdevRuleName
        + ", which sets ID_MM_DEVICE_IGNORE), or stop it: sudo systemctl stop ModemManager "
          "(sudo systemctl disable --now ModemManager keeps it stopped, if no modem needs it).";
}

std::string PortOpenFailureText(const TPortFacts& facts, PortOpenError error, const std::string& layerText)
{
    // The order of the tests matters: Refused covers both missing permission and a busy device, so
    // absence and permission are ruled out before the text says that another program holds it.
    if (error == PortOpenError::NotFound || !facts.exists)
        return "the device is gone: it was unplugged or has another name now.";
    if (!facts.mayReadWrite)
        return "no permission to open it. " + PortPermissionAdvice(facts);
    if (error != PortOpenError::Refused)
        return layerText.empty() ? std::string("it cannot be opened.") : layerText;
    std::string text = "it is busy: another program holds it";
    if (!facts.holder.empty())
        text += ", " + facts.holder;
    text += ". Close it and try again.";
    // The 12 characters are the length of "ModemManager", so "ModemManager (process 812)" matches
    // whatever its number. An unknown holder goes on to the ModemManager hint as well; another
    // named program ends the text here.
    if (!facts.holder.empty() && facts.holder.compare(0, 12, "ModemManager") != 0)
        return text;
    text += facts.modemManagerRunning ? " Often that is ModemManager, which probes a newly plugged analyser as a "
                                        "modem: try again in a few seconds. "
                                      : " Often that is ModemManager, probing a newly plugged analyser as a modem. ";
    return text
           + (facts.udevRuleInstalled
                  ? "The udev rule installed with Velquor keeps it away once the analyser is plugged in again."
                  : "To stop it: sudo systemctl stop ModemManager; Velquor's udev rule keeps it away from "
                    "the analyser for good.");
}

TPortFacts GatherPortFacts(const std::string& path, bool lookAtProcesses)
{
    TPortFacts f;
    f.path = path;
    struct stat st {};
    f.exists = !path.empty() && ::stat(path.c_str(), &st) == 0;
    if (f.exists) {
        f.mayReadWrite = ::access(path.c_str(), R_OK | W_OK) == 0;
        f.mode = unsigned(st.st_mode & 07777);
        const struct group* g = ::getgrgid(st.st_gid);
        // A group id without a name is given as its number, so the group is not left empty for a
        // device that exists.
        f.group = g ? std::string(g->gr_name) : IntText(std::uint32_t(st.st_gid));
        f.joinedAfterLogin = !sessionHasGroup(st.st_gid) && inGroupList(st.st_gid);
    }
    for (const char* dir : {"/etc/udev/rules.d/", "/run/udev/rules.d/", "/usr/lib/udev/rules.d/", "/lib/udev/rules.d/",
                            "/usr/local/lib/udev/rules.d/"}) {
        struct stat rule {};
        if (::stat((std::string(dir) + kUdevRuleName).c_str(), &rule) == 0)
            f.udevRuleInstalled = true;
    }
    // Without the process look, holder stays empty and modemManagerRunning false, which then mean
    // "not looked at".
    if (!lookAtProcesses)
        return f;
    if (f.exists)
        f.holder = lockHolder(path);
    // Only a character device has a device number to compare; for anything else the pass still
    // runs, but just to look for ModemManager.
    scanProcesses(st, f.exists && S_ISCHR(st.st_mode), f);
    return f;
}
