#pragma once
#include <cstdint>
#include <memory>

#include "Workspace.h"
#include "engine/AcquisitionActionSet.h"
#include "engine/ActionEngine.h"
#include "engine/EngineListener.h"
#include "engine/PortEngineLink.h"
#include "link/Clock.h"
#include "link/ComPort.h"
#include "link/DeviceSimulator.h"
#include "link/LinkLoop.h"
#include "link/LinkThreads.h"
#include "link/TraceLog.h"

namespace pl::engine {

// The device side of a program in one piece: port, simulator, link loop, the action engine
// with every action, and the four worker threads. main() (or a test) owns one, next to the
// Workspace, the TraceLog and the listener it is given, which must outlive it.
class EngineHost {
public:
    EngineHost(Workspace& ws, link::TraceLog& trace, EngineListener& listener, link::Clock& clock);
    // Uses factory instead of termios to open devices.
    EngineHost(Workspace& ws, link::TraceLog& trace, EngineListener& listener, link::Clock& clock,
               std::unique_ptr<link::SerialPortFactory> factory);
    ~EngineHost();
    EngineHost(const EngineHost&) = delete;
    EngineHost& operator=(const EngineHost&) = delete;

    void start();
    // Stops the threads (bounded) and closes the port; true when all threads stopped.
    bool stop();

    // Sets request bits and wakes the action thread at once.
    void request(std::uint32_t bits);

    link::ComPort& comPort() { return port_; }
    ActionEngine& engine() { return engine_; }

private:
    Workspace& ws_;
    link::ComPort port_;
    link::DeviceSimulator simulator_;
    link::LinkLoop loop_;
    PortEngineLink engineLink_;
    ActionEngine engine_;
    AcquisitionActionSet acquisitionActions_;
    link::LinkThreads threads_;
};

}  // namespace pl::engine
