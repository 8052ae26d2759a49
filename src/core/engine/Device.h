#pragma once
#include <atomic>

#include "engine/EngineControl.h"
#include "engine/EngineState.h"
#include "link/ComPort.h"
#include "link/DeviceSimulator.h"
#include "link/LinkState.h"
#include "link/TraceLog.h"

namespace pl::engine {

// The device side's state: the link's words, the serial port with its passes, the built-in
// simulator, the trace and the engine's words. The composition root (the desktop's application,
// the command-line tool's main) creates it next to the engine host, whose threads work on it, and
// the session, through which alone the windows and the command-line commands reach it; it
// outlives both.
struct Device {
    explicit Device(const std::atomic<int>& testModeWord) : testMode(testModeWord) {}
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    // Whether the built-in simulator answers instead of a valve (-TESTSIO).
    bool simulated() const { return (testMode.load() & 1) != 0; }

    const std::atomic<int>& testMode;  // bit 0: the built-in simulator answers (-TESTSIO)
    link::LinkState link;
    link::TraceLog trace;                       // debug.txt, open only with -LOG
    link::ComPort port{link, trace, testMode};  // the serial port and its reader/writer passes
    link::DeviceSimulator simulator{link};      // answers telegrams under -TESTSIO
    EngineState engine;
    EngineControl control{engine};  // the only writer of engine.ActionRequest outside the engine
};

}  // namespace pl::engine
