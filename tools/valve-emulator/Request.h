#pragma once
#include <cstdint>
#include <vector>

namespace pl::emulator {

// One telegram from the PC as it came off the line.
struct Request {
    std::vector<std::uint8_t> raw;  // start byte to check byte
    std::uint8_t code = 0;
    std::uint8_t value = 0;  // byte 2; the first data byte of a row write
    bool checkOk = false;

    // The ten data bytes of a row write (code 116).
    const std::uint8_t* rowData() const { return raw.data() + 2; }
};

}  // namespace pl::emulator
