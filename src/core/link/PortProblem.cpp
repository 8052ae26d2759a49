/*
 * Turns the errno of a failed open or lock into a diagnosis, then into a message. The errno picks
 * the kind; a refusal is followed up in the user and group databases, a busy port in the kernel's
 * lock table and then in lock files. A lookup that fails leaves its field empty, and the message
 * falls back to a less specific text. The findings are a snapshot, so a holder may be gone by the
 * time it is shown.
 */
#include "link/PortProblem.h"

#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

#include "text/TextArgs.h"
#include "text/TextIds.h"

namespace pl::link {

namespace {

// Reads to the end instead of asking for a size, since files under /proc report 0. A file that
// cannot be opened gives an empty string.
std::string readText(const std::string& path)
{
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string userName(uid_t uid)
{
    std::vector<char> buf(16384);
    passwd pw{};
    passwd* found = nullptr;
    if (::getpwuid_r(uid, &pw, buf.data(), buf.size(), &found) == 0 && found != nullptr) return pw.pw_name;
    // No entry for the user: show the number, such as "#1000".
    return "#" + std::to_string(uid);
}

bool inSupplementaryGroups(gid_t gid)
{
    // A size of 0 only asks for the number of groups; the second call fetches them.
    const int n = ::getgroups(0, nullptr);
    if (n <= 0) return false;
    std::vector<gid_t> groups(static_cast<std::size_t>(n));
    const int got = ::getgroups(n, groups.data());
    return got > 0 && std::find(groups.begin(), groups.begin() + got, gid) != groups.begin() + got;
}

void diagnoseAccess(PortProblem& p)
{
    p.user = userName(::geteuid());
    struct stat st {};
    if (::stat(p.device.c_str(), &st) != 0) return;
    // Both bits are needed: mode 0660 passes, 0640 does not, as its group may only read.
    const bool groupMayUse = (st.st_mode & (S_IRGRP | S_IWGRP)) == (S_IRGRP | S_IWGRP);
    if (!groupMayUse || st.st_gid == 0) return;
    std::vector<char> buf(65536);
    group gr{};
    group* found = nullptr;
    if (::getgrgid_r(st.st_gid, &gr, buf.data(), buf.size(), &found) != 0 || found == nullptr) return;
    // Already a member with the group in force and still refused: the group is not the
    // answer (an access list, a security module); say nothing about it.
    if (::getegid() == st.st_gid || inSupplementaryGroups(st.st_gid)) return;
    p.group = gr.gr_name;
    // The database lists the user although the running process lacks the group: membership is
    // taken over at login, so a new one is needed.
    for (char** m = gr.gr_mem; m != nullptr && *m != nullptr; ++m) {
        if (p.user == *m) p.groupNeedsNewLogin = true;
    }
}

void diagnoseBusy(PortProblem& p)
{
    std::error_code ec;
    // Follows symbolic links, because the lock file is named after the real node. The error code
    // keeps a vanished device from throwing.
    const std::filesystem::path real = std::filesystem::canonical(p.device, ec);
    struct stat st {};
    std::optional<pid_t> pid;
    // The lock table identifies a file by its filesystem and inode, hence st_dev and not st_rdev.
    if (::stat(p.device.c_str(), &st) == 0)
        pid = PortProblem::lockHolder(readText("/proc/locks"), st.st_dev, st.st_ino);
    if (!pid && !ec) {
        for (const char* dir : {"/run/lock/", "/var/lock/"}) {
            pid = PortProblem::lockFileHolder(dir + std::string("LCK..") + real.filename().string());
            if (pid) break;
        }
    }
    if (pid) p.holder = PortProblem::processName(*pid);
}

}  // namespace

// Takes the error as an argument because the lookups made here overwrite errno.
PortProblem PortProblem::diagnose(const std::string& device, int err)
{
    PortProblem p;
    p.device = device;
    p.errorCode = err;
    p.errorText = std::strerror(err);
    switch (err) {
        case EACCES:
        case EPERM:
            p.kind = Kind::NoAccess;
            diagnoseAccess(p);
            break;
        case EWOULDBLOCK:  // the lock is held (EAGAIN too)
        case EBUSY:        // opened for exclusive use
            p.kind = Kind::Busy;
            diagnoseBusy(p);
            break;
        case ENOENT:
        case ENODEV:
        case ENXIO:
            p.kind = Kind::Missing;
            break;
        default:
            p.kind = Kind::Other;
            break;
    }
    return p;
}

std::string PortProblem::describe(const std::function<std::string(unsigned)>& text) const
{
    switch (kind) {
        case Kind::None:
            return {};
        case Kind::NoAccess:
            // An empty group means that none could be named as the remedy.
            if (group.empty()) return text::withArgs(text(text::id::NoAccessNoGroup), {device, user});
            return text::withArgs(text(groupNeedsNewLogin ? text::id::NoAccessRelogin : text::id::NoAccess),
                                  {device, user, group});
        case Kind::Busy:
            if (holder.empty()) return text::withArgs(text(text::id::PortProblemBusy), {device});
            return text::withArgs(text(text::id::PortProblemBusyHolder), {device, holder});
        case Kind::Missing:
            return text::withArgs(text(text::id::PortProblemMissing), {device});
        case Kind::Other:
            break;
    }
    return text::withArgs(text(text::id::PortProblemOther), {device, errorText});
}

std::optional<pid_t> PortProblem::lockHolder(const std::string& locks, dev_t device, ino_t inode)
{
    // "1: FLOCK  ADVISORY  WRITE 1234 00:05:87 0 EOF"; a waiting lock is "1: -> FLOCK ...".
    char wanted[64];
    // Device numbers are hexadecimal with at least two digits, the inode decimal: major 0, minor
    // 5, inode 87 gives "00:05:87".
    std::snprintf(wanted, sizeof wanted, "%02x:%02x:%lu", ::major(device), ::minor(device),
                  static_cast<unsigned long>(inode));
    std::istringstream in(locks);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::vector<std::string> f{std::istream_iterator<std::string>(fields),
                                   std::istream_iterator<std::string>()};
        // A waiting lock's "->" shifts its fields by one, and its pid is not the holder's.
        if (f.size() < 6 || f[1] == "->") continue;
        if (f[5] != wanted) continue;
        try {
            const long pid = std::stol(f[4]);
            // Locks owned by an open file description are listed with pid -1, which names no
            // process; the search goes on.
            if (pid > 0) return static_cast<pid_t>(pid);
        } catch (const std::exception&) {
        }
    }
    return std::nullopt;
}

std::optional<pid_t> PortProblem::lockFileHolder(const std::string& lockFile)
{
    std::istringstream in(readText(lockFile));
    long pid = 0;
    // Also ends here when the file is missing or empty. Zero and negative numbers must not reach
    // kill, which would address process groups.
    if (!(in >> pid) || pid <= 0) return std::nullopt;
    // A stale file of a program that has ended holds nothing.
    if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) return std::nullopt;
    // Any other failure, such as EPERM for another user's process, still proves that the process
    // exists.
    return static_cast<pid_t>(pid);
}

std::string PortProblem::processName(pid_t pid)
{
    std::string name = readText("/proc/" + std::to_string(pid) + "/comm");
    while (!name.empty() && (name.back() == '\n' || name.back() == ' ')) name.pop_back();
    const std::string id = "pid " + std::to_string(pid);
    return name.empty() ? id : name + " (" + id + ")";
}

}  // namespace pl::link
