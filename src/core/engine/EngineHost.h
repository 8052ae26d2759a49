#pragma once
#include <chrono>
#include <cstdint>
#include <memory>

#include "blocks/ProjectRecords.h"
#include "engine/ActionEngine.h"
#include "engine/Device.h"
#include "engine/EngineListener.h"
#include "engine/PortEngineLink.h"
#include "link/Clock.h"
#include "link/LinkLoop.h"
#include "link/LinkThreads.h"

namespace pl::engine {

// The device side of a program in one piece: the link loop and the action engine with every
// action over the device's port, simulator and trace, filling the project's records, and the
// four worker threads. main() (or a test) owns one, next to the records, the device and the
// listener it is given, which must outlive it.
class EngineHost {
public:
    EngineHost(blocks::ProjectRecords& records, Device& device, EngineListener& listener, link::Clock& clock);
    // On the system's steady clock.
    EngineHost(blocks::ProjectRecords& records, Device& device, EngineListener& listener);
    ~EngineHost();
    EngineHost(const EngineHost&) = delete;
    EngineHost& operator=(const EngineHost&) = delete;

    // Starts the threads; does nothing while they run.
    void start();
    // The longest stop() waits by default for the threads to end.
    static constexpr std::chrono::milliseconds kStopTimeout{3000};

    // Stops the threads (bounded by timeout) and closes the port; true when all threads stopped.
    bool stop(std::chrono::milliseconds timeout = kStopTimeout);
    bool running() const { return threads_.running(); }
    // Requests go through the device's EngineControl, which wakes these threads.
    EngineControl& control() { return device_.control; }

    link::ComPort& comPort() { return device_.port; }
    ActionEngine& engine() { return engine_; }

private:
    Device& device_;
    link::SteadyClock ownClock_;  // before the loop, which keeps a reference to its clock
    link::LinkLoop loop_;
    PortEngineLink engineLink_;
    ActionEngine engine_;
    link::LinkThreads threads_;
};

}  // namespace pl::engine
