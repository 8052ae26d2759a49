#include "link/PosixSerialPortFactory.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "link/PosixSerialPort.h"

namespace pl::link {

namespace {

bool speedOf(int baudRate, speed_t& speed)
{
    switch (baudRate) {
        case 9600:
            speed = B9600;
            return true;
        case 19200:
            speed = B19200;
            return true;
        case 57600:
            speed = B57600;
            return true;
        default:
            return false;
    }
}

std::unique_ptr<SerialPort> fail(OpenFailure& failure, const std::string& device, OpenStage stage, int err,
                                 int fd)
{
    // Looked at while the cause is still there (the holder of a lock may go soon after).
    failure.problem = PortProblem::diagnose(device, err);
    if (fd >= 0) ::close(fd);
    failure.stage = stage;
    failure.errorCode = err;
    failure.errorText = std::strerror(err);
    return nullptr;
}

}  // namespace

std::unique_ptr<SerialPort> PosixSerialPortFactory::open(const std::string& device, int baudRate,
                                                         OpenFailure& failure)
{
    failure = {};
    // No controlling terminal, and never block: neither on a modem line at open nor on a read.
    const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return fail(failure, device, OpenStage::Open, errno, -1);
    // The port is not shared: a second program holding it makes the open fail.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) return fail(failure, device, OpenStage::Open, errno, fd);

    speed_t speed{};
    if (!speedOf(baudRate, speed)) return fail(failure, device, OpenStage::Settings, EINVAL, fd);

    termios tio{};
    if (::tcgetattr(fd, &tio) != 0) return fail(failure, device, OpenStage::Settings, errno, fd);
    ::cfmakeraw(&tio);
    // 8N1, receiver on, modem status lines ignored; no flow control of any kind, no parity
    // checking, no character replacement or stripping.
    tio.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
    tio.c_cflag |= CS8 | CLOCAL | CREAD;
    tio.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY | INPCK | ISTRIP | IGNBRK | BRKINT | PARMRK |
                                          INLCR | IGNCR | ICRNL);
    if (::cfsetispeed(&tio, speed) != 0 || ::cfsetospeed(&tio, speed) != 0)
        return fail(failure, device, OpenStage::Settings, errno, fd);
    if (::tcsetattr(fd, TCSANOW, &tio) != 0) return fail(failure, device, OpenStage::Settings, errno, fd);
    // tcsetattr succeeds when any change was applied; check the ones the link relies on.
    termios check{};
    if (::tcgetattr(fd, &check) != 0) return fail(failure, device, OpenStage::Settings, errno, fd);
    if (::cfgetospeed(&check) != speed || (check.c_cflag & CSIZE) != CS8 || (check.c_cflag & PARENB) != 0 ||
        (check.c_cflag & CRTSCTS) != 0 || (check.c_iflag & (IXON | IXOFF)) != 0)
        return fail(failure, device, OpenStage::Settings, EINVAL, fd);

    // DTR and RTS low. A pseudo-terminal has no modem lines and refuses the request: that is fine.
    int lines = TIOCM_DTR | TIOCM_RTS;
    if (::ioctl(fd, TIOCMBIC, &lines) != 0 && errno != ENOTTY && errno != EINVAL)
        return fail(failure, device, OpenStage::Settings, errno, fd);

    // Reads return at once with what the driver holds.
    check.c_cc[VMIN] = 0;
    check.c_cc[VTIME] = 0;
    if (::tcsetattr(fd, TCSANOW, &check) != 0) return fail(failure, device, OpenStage::Timeouts, errno, fd);

    return std::make_unique<PosixSerialPort>(fd, baudRate);
}

}  // namespace pl::link
