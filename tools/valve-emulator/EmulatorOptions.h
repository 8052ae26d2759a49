#pragma once
#include <cstdint>
#include <string>

namespace pl::emulator {

// What the command line chose; defaults are those of a healthy valve at 19,200 baud.
// Every "after N" fault counts the telegrams answered so far and strikes at the next
// telegram (or stream sample); SIGUSR1 clears them (see EmulatorLoop::heal).
struct EmulatorOptions {
    int baud = 19200;
    int defaultBaud = 19200;  // the rate the valve returns to when it resets
    bool pace = false;
    double noise = 0.0;      // probability per written byte of a corrupted byte
    double drop = 0.0;       // probability per written byte of a lost byte
    double garbage = 0.0;    // probability per answer that a burst of garbage follows it
    long spoilAfter = 0;     // noise, drop and garbage begin after this many answered telegrams
    long silentAfter = -1;   // answer this many telegrams, then go mute; -1 = never
    long nakAfter = -1;      // answer this many telegrams, then refuse every one
    long hangupAfter = -1;   // answer this many telegrams, then vanish half way through the next
    long resetAfter = -1;    // answer this many telegrams, then reset to the default rate
    long delayAfter = -1;    // answer this many telegrams, then hold the next answer back
    int delayMs = 0;         // how long that one answer is held back
    std::uint64_t seed = 1;  // same seed, same faults and signal noise
    int firmware = 23;
    std::string logFile;    // empty = no log
    std::string statsFile;  // empty = no counters at exit
};

}  // namespace pl::emulator
