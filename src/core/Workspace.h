#pragma once
#include "StartupFlags.h"
#include "blocks/ProjectRecords.h"
#include "text/Texts.h"

namespace pl {

// The desktop's own state between its windows: neither stored nor seen by the engine.
struct DesktopState {
    bool writeEnable = false;  // the Parameters dialog may offer Write
    // Copy ran in a calibration dialog: with MatrixWriteEnable it offers Write. Outlives the
    // dialog; cleared at start and by New Project.
    bool calibrationCopyDone = false;
    bool projectModified = false;  // "*" in the title; cleared by a successful save or a load
};

// The program's own state, put together from its owners' parts: the project's records (files,
// pages, report, actions), the start-up flags, the desktop's flags and the texts. main() creates
// one and passes it by reference; tests create as many as they like. The device (the link, the
// engine's words, the port, the simulator, the trace) is not part of it: the composition root
// creates it next to the engine host, and the front ends reach it only through the session.
struct Workspace : blocks::ProjectRecords, DesktopState {
    blocks::ProjectRecords& records() { return *this; }
    const blocks::ProjectRecords& records() const { return *this; }

    StartupFlags flags;
    // Numbered texts and the loaded language library (user-interface thread only).
    text::Texts texts;
};

}  // namespace pl
