#include "link/PosixSerialPort.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace pl::link {

namespace {

bool deviceGone(int err)
{
    return err == EIO || err == ENXIO || err == ENODEV || err == EBADF;
}

}  // namespace

PosixSerialPort::PosixSerialPort(int fd, int baudRate) : fd_(fd), baudRate_(baudRate) {}

PosixSerialPort::~PosixSerialPort()
{
    if (fd_ >= 0) ::close(fd_);
}

void PosixSerialPort::noteError(int err)
{
    if (deviceGone(err)) failed_.store(true);
}

long PosixSerialPort::bytesWaiting()
{
    if (failed_.load()) return -1;
    int n = 0;
    if (::ioctl(fd_, FIONREAD, &n) != 0) {
        noteError(errno);
        return -1;
    }
    return n;
}

long PosixSerialPort::read(std::uint8_t* data, std::size_t n)
{
    if (failed_.load()) return -1;
    if (n == 0) return 0;
    for (;;) {
        const ssize_t got = ::read(fd_, data, n);
        if (got >= 0) return got;
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) return 0;
        noteError(errno);
        return -1;
    }
}

long PosixSerialPort::write(const std::uint8_t* data, std::size_t n)
{
    if (failed_.load()) return -1;
    // Without flow control the bytes leave at line speed; allow their wire time plus a margin
    // for room in the driver, then report a short write rather than block the writer.
    const auto wireMs = static_cast<long>(n) * 10 * 1000 / (baudRate_ > 0 ? baudRate_ : 9600);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(wireMs + 200);
    std::size_t done = 0;
    while (done < n) {
        const ssize_t put = ::write(fd_, data + done, n - done);
        if (put > 0) {
            done += static_cast<std::size_t>(put);
            continue;
        }
        if (put < 0 && errno == EINTR) continue;
        if (put < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            noteError(errno);
            return done > 0 ? static_cast<long>(done) : -1;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now())
                .count();
        if (left <= 0) break;
        pollfd p{fd_, POLLOUT, 0};
        const int r = ::poll(&p, 1, static_cast<int>(left));
        if (r > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
            failed_.store(true);
            break;
        }
    }
    return static_cast<long>(done);
}

void PosixSerialPort::flushInput()
{
    if (!failed_.load()) ::tcflush(fd_, TCIFLUSH);
}

SerialPort::Wait PosixSerialPort::waitReadable(int timeoutMs)
{
    if (failed_.load()) return Wait::Failed;
    pollfd p{fd_, POLLIN, 0};
    const int r = ::poll(&p, 1, timeoutMs);
    if (r < 0) return errno == EINTR ? Wait::Timeout : Wait::Failed;
    if (r == 0) return Wait::Timeout;
    if ((p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
        // The device is gone (a pty whose other side closed, a USB adapter pulled out). Bytes
        // that came before may still be taken; after that, readers must not spin on it.
        int n = 0;
        if ((p.revents & POLLNVAL) == 0 && ::ioctl(fd_, FIONREAD, &n) == 0 && n > 0) return Wait::Readable;
        failed_.store(true);
        return Wait::Failed;
    }
    return (p.revents & POLLIN) != 0 ? Wait::Readable : Wait::Timeout;
}

long PosixSerialPort::receiveQueueSize()
{
    // The tty layer buffers up to 64 KiB of received bytes per port ahead of the line
    // discipline; user space can neither query nor resize it.
    return 65536;
}

}  // namespace pl::link
