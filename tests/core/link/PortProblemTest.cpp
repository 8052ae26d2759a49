/*
 * Checks how a failed open of a serial port is turned into a PortProblem and then into a message
 * the user can act on. The first tests feed in made-up problems, error codes and lock tables; the
 * later ones lock a real pseudo-terminal or take away its access rights and look at what the
 * factory reports. Access rights mean nothing to root, so that test opens the port in a forked
 * child, which gives up root if it has it and sends its findings back through a pipe.
 */
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "PtyPeer.h"
#include "link/PortProblem.h"
#include "link/PosixSerialPortFactory.h"
#include "text/Texts.h"

namespace pl::link {
namespace {

using testing::PtyPeer;

// Uses the built-in texts, which the fragments expected in this file are written against.
std::string describe(const PortProblem& p)
{
    return p.describe(text::Texts::builtIn);
}

TEST(PortProblem, MessagesSayWhatToDo)
{
    struct Case {
        const char* name;
        PortProblem problem;
        std::vector<std::string> wanted;
    };
    auto make = [](PortProblem::Kind kind) {
        PortProblem p;
        p.kind = kind;
        p.device = "/dev/ttyUSB0";
        return p;
    };
    PortProblem access = make(PortProblem::Kind::NoAccess);
    access.user = "tech";
    access.group = "dialout";
    // Differs from access in the flag alone: the user is already in the group, but the running
    // session does not have it yet, so the message has to ask for a new login.
    PortProblem relogin = access;
    relogin.groupNeedsNewLogin = true;
    // With group left empty no group would grant access, so the message has to send the user to an
    // administrator.
    PortProblem noGroup = make(PortProblem::Kind::NoAccess);
    noGroup.user = "tech";
    PortProblem held = make(PortProblem::Kind::Busy);
    held.holder = "minicom (pid 4711)";
    PortProblem other = make(PortProblem::Kind::Other);
    other.errorText = "Input/output error";
    const std::vector<Case> cases = {
        {"group grants access",
         access,
         {"/dev/ttyUSB0", "tech", "sudo usermod -aG dialout tech", "log in again"}},
        {"member since this login",
         relogin,
         {"/dev/ttyUSB0", "group dialout after this login", "log in again"}},
        {"no group may", noGroup, {"/dev/ttyUSB0", "tech", "administrator", "log in again"}},
        {"busy, holder known", held, {"/dev/ttyUSB0 is busy", "minicom (pid 4711) is using it"}},
        {"busy, holder unknown", make(PortProblem::Kind::Busy), {"/dev/ttyUSB0 is busy", "another program"}},
        {"missing", make(PortProblem::Kind::Missing), {"/dev/ttyUSB0 does not exist", "plugged in"}},
        {"other", other, {"/dev/ttyUSB0 cannot be opened: Input/output error"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text = describe(c.problem);
        // Looks for fragments only, so the wording around them may change without breaking the
        // test.
        for (const std::string& w : c.wanted) EXPECT_NE(text.find(w), std::string::npos) << text;
    }
    EXPECT_EQ(describe(make(PortProblem::Kind::None)), "");
}

TEST(PortProblem, ErrorsAreSortedByWhatTheUserCanDo)
{
    struct Case {
        int err;
        PortProblem::Kind kind;
    };
    // Codes with the same remedy share a kind. EWOULDBLOCK is what a non-blocking flock() returns
    // for a lock held elsewhere, so it counts as Busy; EIO has no remedy of its own and ends up in
    // Other.
    for (const Case c : {Case{EACCES, PortProblem::Kind::NoAccess}, Case{EPERM, PortProblem::Kind::NoAccess},
                         Case{EWOULDBLOCK, PortProblem::Kind::Busy}, Case{EBUSY, PortProblem::Kind::Busy},
                         Case{ENOENT, PortProblem::Kind::Missing}, Case{ENODEV, PortProblem::Kind::Missing},
                         Case{ENXIO, PortProblem::Kind::Missing}, Case{EIO, PortProblem::Kind::Other}}) {
        // The kind must follow from the code passed in, whatever the state of the path: EACCES
        // gives NoAccess for this made-up name too.
        const PortProblem p = PortProblem::diagnose("/dev/pl-none", c.err);
        EXPECT_EQ(p.kind, c.kind) << std::strerror(c.err);
        EXPECT_EQ(p.device, "/dev/pl-none");
    }
}

TEST(PortProblem, LockHolderIsReadFromTheLockTable)
{
    // The table has the form of /proc/locks, with the device as major and minor number in
    // hexadecimal and then the inode in decimal. 00:1a:8 is therefore major 0, minor 26, inode 8.
    const dev_t dev = makedev(0, 0x1a);
    const std::string locks =
        "1: POSIX  ADVISORY  WRITE 99 00:1a:7 0 EOF\n"
        "2: FLOCK  ADVISORY  WRITE 1234 00:1a:8 0 EOF\n"
        "2: -> FLOCK  ADVISORY  WRITE 555 00:1a:9 0 EOF\n"
        "3: FLOCK  ADVISORY  WRITE 4321 00:1b:9 0 EOF\n"
        "garbage\n";
    // Both kinds of lock count, FLOCK for inode 8 and POSIX for inode 7, and the unreadable line
    // at the end must not upset the search.
    EXPECT_EQ(PortProblem::lockHolder(locks, dev, 8), 1234);
    EXPECT_EQ(PortProblem::lockHolder(locks, dev, 7), 99);
    // A process waiting for a lock does not hold it; another device's inode is no match.
    EXPECT_EQ(PortProblem::lockHolder(locks, dev, 9), std::nullopt);
    // Inode 9 has a holder on this device but just a waiting process on the other one, so device
    // and inode must both match.
    EXPECT_EQ(PortProblem::lockHolder(locks, makedev(0, 0x1b), 9), 4321);
}

TEST(PortProblem, BusyPortNamesTheProgramHoldingItsLock)
{
    PtyPeer pty;
    ASSERT_TRUE(pty.ok());
    PosixSerialPortFactory factory;
    OpenFailure failure;
    // first has to stay alive during the second open, because it is what keeps the port taken.
    auto first = factory.open(pty.path(), 19200, failure);
    ASSERT_TRUE(first);
    EXPECT_FALSE(factory.open(pty.path(), 19200, failure));
    EXPECT_EQ(failure.problem.kind, PortProblem::Kind::Busy);
    EXPECT_EQ(failure.problem.device, pty.path());
    // This very process holds it.
    EXPECT_NE(failure.problem.holder.find("pid " + std::to_string(::getpid())), std::string::npos)
        << failure.problem.holder;
    EXPECT_NE(describe(failure.problem).find("is using it"), std::string::npos);
}

TEST(PortProblem, StaleLockFileNamesNobody)
{
    // A writable array, because mkstemp() replaces the six X characters with the name it picked.
    char path[] = "/tmp/pl-lck-XXXXXX";
    const int fd = ::mkstemp(path);
    ASSERT_GE(fd, 0);
    // The number is padded with blanks and ends in a newline, so the reader has to cope with both.
    // This process is certainly running, which makes its pid a valid holder.
    const std::string self = "      " + std::to_string(::getpid()) + "\n";
    ASSERT_EQ(::write(fd, self.data(), self.size()), static_cast<ssize_t>(self.size()));
    EXPECT_EQ(PortProblem::lockFileHolder(path), ::getpid());
    // A pid far above any the system hands out.
    ASSERT_EQ(::ftruncate(fd, 0), 0);
    // Writes at offset 0 explicitly: ftruncate() does not move the file offset, so a plain write()
    // would leave a gap of zero bytes before the number. The length 10 is nine digits and the
    // newline.
    ASSERT_EQ(::pwrite(fd, "999999999\n", 10, 0), 10);
    EXPECT_EQ(PortProblem::lockFileHolder(path), std::nullopt);
    ::close(fd);
    ::unlink(path);
}

// Opens the port in a child process that runs as an unprivileged user and hands back the
// problem it found. Root ignores file modes, so a root test drops to nobody first.
PortProblem openAsUnprivileged(const std::string& device)
{
    int out[2];
    if (::pipe(out) != 0) return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(out[0]);
        // The order matters: once setuid() has given up root, the process may no longer change its
        // groups. Clearing the supplementary groups keeps one inherited from root from granting
        // access after all. A run as an ordinary user skips this and stays who it is.
        if (::geteuid() == 0 &&
            (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)) {
            ::_exit(2);
        }
        PosixSerialPortFactory factory;
        OpenFailure failure;
        const bool opened = factory.open(device, 19200, failure) != nullptr;
        const PortProblem& p = failure.problem;
        // One line each for result, kind, user and group, then the message. An empty group still
        // leaves its line, so the positions hold, and the message comes last because it may
        // contain newlines itself.
        const std::string report = std::string(opened ? "opened" : "failed") + "\n" +
                                   std::to_string(static_cast<int>(p.kind)) + "\n" + p.user + "\n" + p.group +
                                   "\n" + describe(p);
        // The child leaves through _exit(), so it neither returns into the test run nor flushes
        // output buffers copied from the parent.
        if (::write(out[1], report.data(), report.size()) < 0) ::_exit(3);
        ::_exit(0);
    }
    ::close(out[1]);
    // The parent has closed its own writing end by now; with it open, read() would never report
    // the end of the data and the loop below would hang.
    std::string report;
    char buf[512];
    ssize_t n;
    while ((n = ::read(out[0], buf, sizeof buf)) > 0) report.append(buf, static_cast<std::size_t>(n));
    ::close(out[0]);
    // Waits only after the pipe has been read to its end, since a child blocked on a full pipe
    // would never exit.
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    std::vector<std::string> lines;
    std::size_t start = 0;
    // Cuts off the four leading lines, after which start stands at the message. A report with
    // fewer lines, as from a child that ended early, gives an empty PortProblem.
    for (int i = 0; i < 4; ++i) {
        const std::size_t end = report.find('\n', start);
        if (end == std::string::npos) return {};
        lines.push_back(report.substr(start, end - start));
        start = end + 1;
    }
    EXPECT_EQ(lines[0], "failed");
    PortProblem p;
    p.kind = static_cast<PortProblem::Kind>(std::stoi(lines[1]));
    p.device = device;
    p.user = lines[2];
    p.group = lines[3];
    p.errorText = report.substr(start);  // the message, for the caller to read
    return p;
}

TEST(PortProblem, DeniedDeviceNamesTheUserAndTheGroupThatGrantsAccess)
{
    PtyPeer pty;
    ASSERT_TRUE(pty.ok());
    if (::geteuid() == 0) {
        // As a serial adapter is set up: owned by root, read and write for its group only.
        const group* dialout = ::getgrnam("dialout");
        // Without a dialout group the number 20 stands in. groupName is then empty, and the checks
        // that name the group are skipped.
        const gid_t gid = dialout != nullptr ? dialout->gr_gid : 20;
        const std::string groupName = dialout != nullptr ? "dialout" : "";
        ASSERT_EQ(::chown(pty.path().c_str(), 0, gid), 0);
        // Owner and group may read and write, others nothing. The child is neither root nor in a
        // group by then, so it counts among the others and is refused.
        ASSERT_EQ(::chmod(pty.path().c_str(), 0660), 0);
        const PortProblem p = openAsUnprivileged(pty.path());
        EXPECT_EQ(p.kind, PortProblem::Kind::NoAccess);
        EXPECT_EQ(p.user, "nobody");
        if (!groupName.empty()) {
            EXPECT_EQ(p.group, groupName);
            EXPECT_NE(p.errorText.find("sudo usermod -aG dialout nobody"), std::string::npos) << p.errorText;
        }
        EXPECT_NE(p.errorText.find(pty.path()), std::string::npos) << p.errorText;
    } else {
        // An ordinary user is refused by a mode that grants nobody anything.
        ASSERT_EQ(::chmod(pty.path().c_str(), 0), 0);
        const PortProblem p = openAsUnprivileged(pty.path());
        EXPECT_EQ(p.kind, PortProblem::Kind::NoAccess);
        // No group has any rights under this mode, so joining one would not help and none may be
        // suggested.
        EXPECT_EQ(p.group, "");
        EXPECT_NE(p.errorText.find("no group of users may"), std::string::npos) << p.errorText;
    }
}

}  // namespace
}  // namespace pl::link
