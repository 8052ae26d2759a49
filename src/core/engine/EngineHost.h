#pragma once
#include <chrono>
#include <cstdint>
#include <memory>

#include "Workspace.h"
#include "engine/AcquisitionActionSet.h"
#include "engine/ActionEngine.h"
#include "engine/EngineListener.h"
#include "engine/PortEngineLink.h"
#include "link/Clock.h"
#include "link/LinkLoop.h"
#include "link/LinkThreads.h"

namespace pl::engine {

// The device side of a program in one piece: the link loop and the action engine with every
// action over the Workspace's port, simulator and trace, and the four worker threads.
// main() (or a test) owns one, next to the Workspace and the listener it is given, which must
// outlive it.
class EngineHost {
public:
    EngineHost(Workspace& ws, EngineListener& listener, link::Clock& clock);
    ~EngineHost();
    EngineHost(const EngineHost&) = delete;
    EngineHost& operator=(const EngineHost&) = delete;

    void start();
    // Stops the threads (bounded by timeout) and closes the port; true when all threads stopped.
    bool stop(std::chrono::milliseconds timeout = std::chrono::milliseconds(3000));
    bool running() const { return threads_.running(); }
    // Lets the engine see a new request bit without waiting for its idle poll.
    void wakeAction() { threads_.wakeAction(); }

    // Sets request bits and wakes the action thread at once.
    void request(std::uint32_t bits);

    link::ComPort& comPort() { return ws_.port; }
    ActionEngine& engine() { return engine_; }

private:
    Workspace& ws_;
    link::LinkLoop loop_;
    PortEngineLink engineLink_;
    ActionEngine engine_;
    AcquisitionActionSet acquisitionActions_;
    link::LinkThreads threads_;
};

}  // namespace pl::engine
