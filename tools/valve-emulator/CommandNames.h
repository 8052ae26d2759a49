#pragma once
#include <cstdint>

namespace pl::emulator {

// The three-letter name of a command code, or "???" for a code the valve does not know.
const char* commandName(std::uint8_t code);

}  // namespace pl::emulator
