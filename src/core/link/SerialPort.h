#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace pl::link {

// One open serial device. Reads never wait; every call reports failure instead of
// throwing, so a vanished device ends in ordinary send or receive errors.
class SerialPort {
public:
    virtual ~SerialPort() = default;
    // Bytes the driver holds for reading, or -1 when the device failed.
    virtual long bytesWaiting() = 0;
    // Reads up to n bytes without waiting; returns the count read or -1 on failure.
    virtual long read(std::uint8_t* data, std::size_t n) = 0;
    // Writes the bytes; returns the count written or -1 on failure.
    virtual long write(const std::uint8_t* data, std::size_t n) = 0;
    // Discards everything received and not yet read.
    virtual void flushInput() = 0;
};

// Opens a device at a baud rate; on failure returns nullptr and sets errorCode/errorText
// to the system's errno and its text.
class SerialPortFactory {
public:
    virtual ~SerialPortFactory() = default;
    virtual std::unique_ptr<SerialPort> open(const std::string& device, int baudRate, int& errorCode,
                                             std::string& errorText) = 0;
};

}  // namespace pl::link
