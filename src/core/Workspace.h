#pragma once
#include <atomic>
#include <cstdint>

#include "blocks/ParameterSet.h"
#include "blocks/ShowFlags.h"
#include "engine/EngineState.h"
#include "link/LinkState.h"
#include "text/Texts.h"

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
    // Plain data: the UI thread and the action engine take turns on them, ordered by the
    // atomic request word, so none needs to be atomic itself.
    blocks::ParameterSet parameterSet;  // the current set: what Write sends and a project stores

    // Further parameter copies.
    blocks::ParameterSet deviceParameterSet;  // as last read from the valve (READ_VALID)
    blocks::ParameterSet profileDefaults;     // from the parameter profile
    blocks::ShowFlags showFlags;              // from the parameter profile
    bool writeEnable = false;                 // the Parameters dialog may offer Write

    // Project state of the main frame.
    bool projectModified = false;  // "*" in the title; cleared by a successful save or a load

    // Numbered texts and the loaded language library (user-interface thread only).
    text::Texts texts;

    link::LinkState link;
    engine::EngineState engine;
};

}  // namespace pl
