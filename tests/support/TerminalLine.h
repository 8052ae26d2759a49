#pragma once
// The client's end of valve-emulator's pseudo-terminal, driven with plain termios the way
// the link and a serial terminal see it, plus the telegrams the tests send.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace pl::test {

using Bytes = std::vector<std::uint8_t>;
// How long silence must last before a telegram counts as unanswered.
inline constexpr std::chrono::milliseconds kSilence{400};

inline Bytes telegram(std::uint8_t code, std::uint8_t value = 0)
{
    return {2, code, value, static_cast<std::uint8_t>(code + value)};
}

inline Bytes oneByteAnswer(std::uint8_t v)
{
    return {2, v, v};
}

inline const Bytes kAck{6};
inline const Bytes kNak{21};

// The slave side in raw mode at a chosen speed.
class Line {
public:
    Line(const std::string& path, speed_t speed) { open(path, speed); }
    ~Line() { close(); }
    Line(const Line&) = delete;
    Line& operator=(const Line&) = delete;

    bool open(const std::string& path, speed_t speed)
    {
        fd_ = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (fd_ < 0) return false;
        termios tio{};
        ::tcgetattr(fd_, &tio);
        ::cfmakeraw(&tio);
        tio.c_cflag |= CLOCAL | CREAD;
        ::cfsetispeed(&tio, speed);
        ::cfsetospeed(&tio, speed);
        ::tcsetattr(fd_, TCSANOW, &tio);
        ::tcflush(fd_, TCIOFLUSH);
        return true;
    }
    void close()
    {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }
    bool isOpen() const { return fd_ >= 0; }

    void setSpeed(speed_t speed)
    {
        termios tio{};
        ::tcgetattr(fd_, &tio);
        ::cfsetispeed(&tio, speed);
        ::cfsetospeed(&tio, speed);
        ::tcsetattr(fd_, TCSANOW, &tio);
    }
    void send(const Bytes& bytes)
    {
        ASSERT_EQ(::write(fd_, bytes.data(), bytes.size()), ssize_t(bytes.size()));
    }

    // Reads until n bytes came or the time is up; returns what came.
    Bytes read(std::size_t n, std::chrono::milliseconds timeout = std::chrono::milliseconds(2000))
    {
        Bytes out;
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (out.size() < n && !hungUp_) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                                  deadline - std::chrono::steady_clock::now())
                                  .count();
            if (left <= 0) break;
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(left)) <= 0) continue;
            std::uint8_t buf[4096];
            const ssize_t got = ::read(fd_, buf, std::min(sizeof buf, n - out.size()));
            if (got > 0) out.insert(out.end(), buf, buf + got);
            // The other side closed the terminal: reads end (0 or EIO) and poll says so.
            if (got <= 0 && ((p.revents & POLLHUP) != 0 || (got < 0 && errno == EIO))) hungUp_ = true;
        }
        return out;
    }
    // True once a read found the terminal gone.
    bool hungUp() const { return hungUp_; }
    Bytes readFor(std::chrono::milliseconds time) { return read(SIZE_MAX / 2, time); }

    Bytes ask(const Bytes& request, std::size_t answerLength,
              std::chrono::milliseconds timeout = std::chrono::milliseconds(2000))
    {
        send(request);
        return read(answerLength, timeout);
    }

private:
    int fd_ = -1;
    bool hungUp_ = false;
};

}  // namespace pl::test
