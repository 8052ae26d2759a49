#pragma once
// valve-emulator in the background for end-to-end tests and benchmarks: the first line it
// prints names the pseudo-terminal to open.
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

extern char** environ;

namespace pl::test {

// The emulator this build made, else $PL_VALVE_EMULATOR, else the one beside the build's
// test programs; empty when none is known.
inline std::string valveEmulatorPath()
{
#ifdef PL_VALVE_EMULATOR
    return PL_VALVE_EMULATOR;
#else
    if (const char* env = std::getenv("PL_VALVE_EMULATOR")) return env;
    std::error_code ec;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    const auto beside = self.parent_path().parent_path() / "tools/valve-emulator/valve-emulator";
    return std::filesystem::exists(beside, ec) ? beside.string() : std::string();
#endif
}

class ValveEmulatorProcess {
public:
    using Clock = std::chrono::steady_clock;

    explicit ValveEmulatorProcess(std::vector<std::string> args)
    {
        const std::string program = valveEmulatorPath();
        int out[2];
        if (program.empty() || ::pipe(out) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        args.insert(args.begin(), program);
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        const int rc = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        // Kept open for the process's life, so later output never meets a closed pipe.
        stdout_ = out[0];
        if (rc != 0) {
            pid_ = -1;
            return;
        }
        // The path comes first and at once, before any client acts.
        path_ = nextLine(std::chrono::seconds(10));
    }
    ~ValveEmulatorProcess()
    {
        stop(SIGTERM);
        if (stdout_ >= 0) ::close(stdout_);
    }
    ValveEmulatorProcess(const ValveEmulatorProcess&) = delete;
    ValveEmulatorProcess& operator=(const ValveEmulatorProcess&) = delete;

    const std::string& path() const { return path_; }
    pid_t pid() const { return pid_; }

    // Sends a signal without waiting: SIGUSR1 heals the line, SIGUSR2 writes the counters.
    void signal(int signal) const
    {
        if (pid_ > 0) ::kill(pid_, signal);
    }

    // Heals the line; after a hang-up the device comes back on a new terminal, whose path
    // becomes path(). False when a hung-up device did not come back in time.
    bool heal(bool afterHangup, std::chrono::milliseconds timeout = std::chrono::milliseconds(5000))
    {
        signal(SIGUSR1);
        if (!afterHangup) return true;
        const std::string next = nextLine(timeout);
        if (next.empty()) return false;
        path_ = next;
        return true;
    }

    // The next line the emulator prints; empty when none came in time.
    std::string nextLine(std::chrono::milliseconds timeout)
    {
        std::string line;
        const auto deadline = Clock::now() + timeout;
        char c = 0;
        while (Clock::now() < deadline) {
            pollfd p{stdout_, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) continue;
            if (::read(stdout_, &c, 1) != 1) break;
            if (c == '\n') return line;
            line += c;
        }
        return {};
    }

    // Sends the signal and returns the exit status, or -1 when the process had to be killed.
    int stop(int signal, std::chrono::milliseconds grace = std::chrono::milliseconds(3000))
    {
        if (pid_ <= 0) return -1;
        ::kill(pid_, signal);
        const auto deadline = Clock::now() + grace;
        int status = 0;
        while (::waitpid(pid_, &status, WNOHANG) == 0) {
            if (Clock::now() > deadline) {
                ::kill(pid_, SIGKILL);
                ::waitpid(pid_, &status, 0);
                pid_ = -1;
                return -1;
            }
            ::usleep(5000);
        }
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t pid_ = -1;
    int stdout_ = -1;
    std::string path_;
};

// The counters an emulator started with --stats FILE writes at exit and on SIGUSR2, by name.
using EmulatorStats = std::map<std::string, long>;

inline EmulatorStats readEmulatorStats(const std::string& file)
{
    EmulatorStats stats;
    std::ifstream in(file);
    std::string key;
    long value = 0;
    while (in >> key >> value) stats[key] = value;
    return stats;
}

// Asks a running emulator for its counters (SIGUSR2) and reads them; empty when none came.
inline EmulatorStats snapshotEmulatorStats(
    const ValveEmulatorProcess& emulator, const std::string& file,
    std::chrono::milliseconds timeout = std::chrono::milliseconds(3000))
{
    std::error_code ec;
    std::filesystem::remove(file, ec);
    emulator.signal(SIGUSR2);
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!std::filesystem::exists(file, ec)) {
        if (std::chrono::steady_clock::now() > deadline) return {};
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return readEmulatorStats(file);
}

}  // namespace pl::test
