#pragma once
#include <atomic>
#include <cstdint>

#include "engine/EngineState.h"
#include "link/LinkState.h"

namespace pl {

// Options found on the command line, set once at start-up.
struct StartupFlags {
    bool TraceEnabled = false;        // -LOG
    bool CalibrationEnabled = false;  // -CAL
    std::atomic<int> uTestMode{0};    // bit 0: -TESTSIO, the built-in device simulator
};

// The one object that owns every process-wide record and state word. main() creates it
// and passes it by reference; tests create as many as they like.
struct Workspace {
    StartupFlags flags;

    // Project records (stored in this order in a project file).
    // (added with the records)

    link::LinkState link;
    engine::EngineState engine;
};

}  // namespace pl
