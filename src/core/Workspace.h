#pragma once
#include <atomic>

#include "blocks/ProjectRecords.h"
#include "engine/Device.h"
#include "text/Texts.h"

namespace pl {

// Options found on the command line, set once at start-up.
struct StartupFlags {
    bool traceEnabled = false;        // -LOG
    bool calibrationEnabled = false;  // -CAL
    std::atomic<int> testMode{0};     // bit 0: -TESTSIO, the built-in device simulator
};

// The desktop's own state between its windows: neither stored nor seen by the engine.
struct DesktopState {
    bool writeEnable = false;  // the Parameters dialog may offer Write
    // Copy ran in a calibration dialog: with MatrixWriteEnable it offers Write. Outlives the
    // dialog; cleared at start and by New Project.
    bool calibrationCopyDone = false;
    bool projectModified = false;  // "*" in the title; cleared by a successful save or a load
};

// The start-up flags come first, so that the device part can refer to them.
struct StartupPart {
    StartupFlags flags;
};

// One program's state, put together from its owners' parts: the project's records (files,
// pages, report, actions), the device (the engine host's threads) and the desktop's flags.
// main() creates one and passes it by reference; tests create as many as they like. Below the
// front ends nothing takes the whole: the engine gets the records and the device, the files
// the records.
struct Workspace : StartupPart, blocks::ProjectRecords, engine::Device, DesktopState {
    Workspace() : engine::Device(flags.testMode) {}

    blocks::ProjectRecords& records() { return *this; }
    const blocks::ProjectRecords& records() const { return *this; }
    engine::Device& device() { return *this; }
    const engine::Device& device() const { return *this; }

    // Numbered texts and the loaded language library (user-interface thread only).
    text::Texts texts;
};

}  // namespace pl
