#pragma once
#include "link/SerialPort.h"

namespace pl::link {

// Opens real serial devices and pseudo-terminals alike: O_NOCTTY | O_NONBLOCK, an exclusive
// advisory lock (the port is not shared), raw 8N1, CLOCAL | CREAD, no hardware or software
// flow control, DTR and RTS cleared where the device has modem lines. Rates 9600, 19200, 57600.
class PosixSerialPortFactory final : public SerialPortFactory {
public:
    std::unique_ptr<SerialPort> open(const std::string& device, int baudRate, OpenFailure& failure) override;
};

}  // namespace pl::link
