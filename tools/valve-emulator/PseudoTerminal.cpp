#include "PseudoTerminal.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace pl::emulator {
namespace {

int baudOf(speed_t speed)
{
    switch (speed) {
        case B1200:
            return 1200;
        case B2400:
            return 2400;
        case B4800:
            return 4800;
        case B9600:
            return 9600;
        case B19200:
            return 19200;
        case B38400:
            return 38400;
        case B57600:
            return 57600;
        case B115200:
            return 115200;
        case B230400:
            return 230400;
        default:
            return 0;
    }
}

std::string failure(const char* what)
{
    return std::string(what) + ": " + std::strerror(errno);
}

}  // namespace

PseudoTerminal::~PseudoTerminal()
{
    close();
}

void PseudoTerminal::close()
{
    if (slave_ >= 0) ::close(slave_);
    if (master_ >= 0) ::close(master_);
    slave_ = master_ = -1;
    slavePath_.clear();
}

bool PseudoTerminal::open(std::string& error)
{
    close();
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0) {
        error = failure("posix_openpt");
        return false;
    }
    ::fcntl(master_, F_SETFD, FD_CLOEXEC);
    ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
    if (::grantpt(master_) != 0) {
        error = failure("grantpt");
        return false;
    }
    if (::unlockpt(master_) != 0) {
        error = failure("unlockpt");
        return false;
    }
    std::array<char, 256> name{};
    if (::ptsname_r(master_, name.data(), name.size()) != 0) {
        error = failure("ptsname_r");
        return false;
    }
    slavePath_ = name.data();
    slave_ = ::open(slavePath_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (slave_ < 0) {
        error = failure("open slave");
        return false;
    }
    // Raw from the start: a line discipline that echoes would send the client's own
    // telegrams back to it before any client has configured the line. The speed stays
    // at the terminal's default, which is no valve rate, so an unconfigured line is mute.
    termios tio{};
    if (::tcgetattr(slave_, &tio) == 0) {
        ::cfmakeraw(&tio);
        tio.c_cflag |= CLOCAL | CREAD;
        ::tcsetattr(slave_, TCSANOW, &tio);
    }
    return true;
}

LineSettings PseudoTerminal::lineSettings() const
{
    LineSettings line;
    termios tio{};
    if (master_ < 0 || ::tcgetattr(master_, &tio) != 0) return line;
    const speed_t out = ::cfgetospeed(&tio);
    const speed_t in = ::cfgetispeed(&tio);
    // An input speed of 0 means "same as output" to the terminal layer.
    if (in == out || in == B0) line.baud = baudOf(out);
    return line;
}

}  // namespace pl::emulator
