#pragma once
#include <atomic>
#include <cstdint>

#include "blocks/CalibrationData.h"
#include "blocks/DeviceInfo.h"
#include "blocks/OperatingValues.h"
#include "blocks/ParameterSet.h"
#include "blocks/ProjectInfo.h"
#include "blocks/SampleStore.h"
#include "blocks/ScopeSetup.h"
#include "blocks/ScopeSignalNames.h"
#include "blocks/ShowFlags.h"
#include "blocks/StatusInfo.h"
#include "engine/EngineControl.h"
#include "engine/EngineState.h"
#include "link/ComPort.h"
#include "link/DeviceSimulator.h"
#include "link/LinkState.h"
#include "link/TraceLog.h"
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
    blocks::ProjectInfo projectInfo;
    blocks::OperatingValues operatingValues;
    blocks::ParameterSet parameterSet;  // the current set: what Write sends and a project stores
    blocks::ScopeSetup scopeSetup;
    blocks::CalibrationData calibrationData;
    blocks::DeviceInfo deviceInfo;
    blocks::SampleStore sampleStore;  // elements are atomic: the engine writes while the UI paints

    // Further parameter copies.
    blocks::ParameterSet deviceParameterSet;  // as last read from the valve (READ_VALID)
    blocks::ParameterSet profileDefaults;     // from the parameter profile
    blocks::ShowFlags showFlags;              // from the parameter profile
    bool writeEnable = false;                 // the Parameters dialog may offer Write
    // Copy ran in a calibration dialog: with MatrixWriteEnable it offers Write. Outlives the
    // dialog; cleared at start and by New Project.
    bool calibrationCopyDone = false;

    // Not stored in a project.
    blocks::StatusInfo statusInfo;              // fields atomic: filled while the dialog redraws
    blocks::ScopeSignalNames scopeSignalNames;  // channel labels, master or slave texts

    // Project state of the main frame.
    bool projectModified = false;  // "*" in the title; cleared by a successful save or a load

    // Numbered texts and the loaded language library (user-interface thread only).
    text::Texts texts;

    link::LinkState link;
    link::TraceLog trace;                              // debug.txt, open only with -LOG
    link::ComPort port{link, trace, flags.uTestMode};  // the serial port and its reader/writer passes
    link::DeviceSimulator simulator{link};             // answers telegrams under -TESTSIO
    engine::EngineState engine;
    engine::EngineControl control{engine};  // the only writer of engine.ActionRequest outside the engine
};

}  // namespace pl
