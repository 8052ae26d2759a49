#pragma once
#include <atomic>

namespace pl {

// Options found on the command line, set once at start-up.
struct StartupFlags {
    bool traceEnabled = false;        // -LOG
    bool calibrationEnabled = false;  // -CAL
    std::atomic<int> testMode{0};     // bit 0: -TESTSIO, the built-in device simulator

    bool simulated() const { return (testMode.load() & 1) != 0; }
};

}  // namespace pl
