#pragma once
// A pseudo-terminal whose master side the test plays, so the real termios port layer can be
// opened on the slave path.
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace pl::link::testing {

class PtyPeer {
public:
    PtyPeer()
    {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) return;
        char name[128];
        if (::ptsname_r(master_, name, sizeof name) == 0) path_ = name;
        // Hold the slave open so the terminal survives the link's close and reopen.
        holder_ = ::open(path_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    }
    ~PtyPeer()
    {
        closeMaster();
        if (holder_ >= 0) ::close(holder_);
    }
    PtyPeer(const PtyPeer&) = delete;
    PtyPeer& operator=(const PtyPeer&) = delete;

    const std::string& path() const { return path_; }
    int master() const { return master_; }
    bool ok() const { return master_ >= 0 && holder_ >= 0 && !path_.empty(); }

    void send(const std::vector<std::uint8_t>& bytes)
    {
        if (::write(master_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) path_ += "?";
    }
    // Reads exactly n bytes, waiting at most timeoutMs; fewer on timeout.
    std::vector<std::uint8_t> receive(std::size_t n, int timeoutMs = 2000)
    {
        std::vector<std::uint8_t> out;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (out.size() < n) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                                  deadline - std::chrono::steady_clock::now())
                                  .count();
            if (left <= 0) break;
            pollfd p{master_, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(left)) <= 0) continue;
            std::uint8_t buf[256];
            const ssize_t got = ::read(master_, buf, std::min(sizeof buf, n - out.size()));
            if (got <= 0) break;
            out.insert(out.end(), buf, buf + got);
        }
        return out;
    }
    void closeMaster()
    {
        if (master_ >= 0) ::close(master_);
        master_ = -1;
    }
    void closeHolder()
    {
        if (holder_ >= 0) ::close(holder_);
        holder_ = -1;
    }

private:
    int master_ = -1;
    int holder_ = -1;
    std::string path_;
};

}  // namespace pl::link::testing
