#pragma once
#include <atomic>

#include "link/SerialPort.h"

namespace pl::link {

// A serial device (or pseudo-terminal) through termios. The descriptor is non-blocking;
// waiting is done with poll() and a bound, so no call can hang on a dead device.
class PosixSerialPort final : public SerialPort {
public:
    // Takes ownership of an open, configured descriptor.
    explicit PosixSerialPort(int fd, int baudRate);
    ~PosixSerialPort() override;
    PosixSerialPort(const PosixSerialPort&) = delete;
    PosixSerialPort& operator=(const PosixSerialPort&) = delete;

    long bytesWaiting() override;
    long read(std::uint8_t* data, std::size_t n) override;
    long write(const std::uint8_t* data, std::size_t n) override;
    void flushInput() override;
    Wait waitReadable(int timeoutMs) override;
    long receiveQueueSize() override;

    int fd() const { return fd_; }

private:
    void noteError(int err);

    int fd_;
    int baudRate_;
    // Set once the device reported a hang-up or an I/O error; every later call fails fast.
    std::atomic<bool> failed_{false};
};

}  // namespace pl::link
