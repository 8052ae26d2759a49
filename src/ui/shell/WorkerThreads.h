#pragma once
#include <chrono>
#include <memory>

#include "engine/EngineListener.h"

namespace pl {
struct Workspace;
}

namespace pl::ui {

// The device side of the program: the link loop, the action engine with all its actions and
// the four worker threads that run them. Owned by main (or a test); the main frame starts the
// threads when its window is created and stops them when it closes. The listener must outlive
// this object.
class WorkerThreads {
public:
    WorkerThreads(Workspace& workspace, engine::EngineListener& listener);
    ~WorkerThreads();
    WorkerThreads(const WorkerThreads&) = delete;
    WorkerThreads& operator=(const WorkerThreads&) = delete;

    void start();
    // Bounded: true when all four threads stopped.
    bool stop(std::chrono::milliseconds timeout = std::chrono::milliseconds(3000));
    bool running() const;
    // Lets the engine see a new request bit without waiting for its idle poll.
    void wakeAction();

private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

}  // namespace pl::ui
