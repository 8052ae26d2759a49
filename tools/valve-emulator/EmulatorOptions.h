#pragma once
#include <cstdint>
#include <string>

namespace pl::emulator {

// What the command line chose; defaults are those of a healthy valve at 19,200 baud.
struct EmulatorOptions {
    int baud = 19200;
    bool pace = false;
    double noise = 0.0;      // probability per written byte of a corrupted byte
    double drop = 0.0;       // probability per written byte of a lost byte
    long silentAfter = -1;   // answer this many telegrams, then go mute; -1 = never
    std::uint64_t seed = 1;  // same seed, same faults and signal noise
    int firmware = 23;
    std::string logFile;  // empty = no log
};

}  // namespace pl::emulator
