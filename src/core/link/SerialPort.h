#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "link/PortProblem.h"

namespace pl::link {

// One open serial device. Reads never wait; every call reports failure instead of
// throwing, so a vanished device ends in ordinary send or receive errors.
class SerialPort {
public:
    enum class Wait { Readable, Timeout, Failed };

    virtual ~SerialPort() = default;
    // Bytes the driver holds for reading, or -1 when the device failed.
    virtual long bytesWaiting() = 0;
    // Reads up to n bytes without waiting; returns the count read or -1 on failure.
    virtual long read(std::uint8_t* data, std::size_t n) = 0;
    // Writes the bytes, waiting a short, bounded time for room in the driver; returns the
    // count written (less than n when the bound ran out) or -1 on failure.
    virtual long write(const std::uint8_t* data, std::size_t n) = 0;
    // Discards everything received and not yet read.
    virtual void flushInput() = 0;
    // Waits at most timeoutMs for received bytes. Failed means the device is gone (hang-up,
    // I/O error); the caller must not spin on it.
    virtual Wait waitReadable(int timeoutMs) = 0;
    // Receive buffering the system keeps for this device, in bytes (0 when unknown).
    virtual long receiveQueueSize() { return 0; }
    // Asks for larger driver queues; false with errorCode when the system cannot.
    virtual bool requestQueueSizes(long inBytes, long outBytes, int& errorCode)
    {
        (void)inBytes;
        (void)outBytes;
        errorCode = 0;
        return false;
    }
};

// Where opening a port failed; each stage has its own trace text.
enum class OpenStage { None, Open, Settings, Timeouts };

struct OpenFailure {
    OpenStage stage = OpenStage::None;
    int errorCode = 0;      // errno
    std::string errorText;  // strerror of errorCode
    PortProblem problem;    // what the user is told
};

// Opens a device at a baud rate (raw 8N1, no flow control, reads that never wait); on
// failure returns nullptr and fills failure.
class SerialPortFactory {
public:
    virtual ~SerialPortFactory() = default;
    virtual std::unique_ptr<SerialPort> open(const std::string& device, int baudRate,
                                             OpenFailure& failure) = 0;
};

}  // namespace pl::link
