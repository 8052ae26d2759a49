#pragma once
#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>

namespace pl::link {

// Why a serial device could not be opened, found out at the moment it failed and put in
// words a technician can act on: who lacks access and which group grants it, which program
// holds the port, or that the device is not there.
struct PortProblem {
    enum class Kind { None, NoAccess, Busy, Missing, Other };

    Kind kind = Kind::None;
    std::string device;
    int errorCode = 0;      // errno of the failed open or lock
    std::string errorText;  // the system's text for it
    // NoAccess: the user of this process, and the group whose members may use the device
    // (empty when the device's mode grants its group nothing, or the group is root's).
    std::string user;
    std::string group;
    bool groupNeedsNewLogin = false;  // the user is listed in the group, this process is not
    // Busy: the program that holds the port, "name (pid N)", when the system tells.
    std::string holder;

    bool operator==(const PortProblem&) const = default;

    // Looks at the device after opening or locking it failed with err.
    static PortProblem diagnose(const std::string& device, int err);

    // The message for the user, from the numbered texts (empty for Kind::None).
    std::string describe(const std::function<std::string(unsigned)>& text) const;

    // The process holding a lock on the file (device st_dev, inode) according to the text of
    // /proc/locks.
    static std::optional<pid_t> lockHolder(const std::string& locks, dev_t device, ino_t inode);
    // The process named in a UUCP-style lock file (/run/lock/LCK..ttyUSB0), if it runs.
    static std::optional<pid_t> lockFileHolder(const std::string& lockFile);
    // "name (pid N)"; the pid alone when its name cannot be read.
    static std::string processName(pid_t pid);
};

}  // namespace pl::link
