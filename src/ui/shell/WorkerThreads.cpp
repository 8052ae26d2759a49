/*
 * Forwards the thread controls to an engine host kept, with its clock, behind a private structure,
 * so the header needs neither type.
 */
#include "WorkerThreads.h"

#include "Workspace.h"
#include "engine/EngineHost.h"
#include "link/Clock.h"

namespace pl::ui {

// Members are destroyed in reverse order, so the clock also outlives the host that uses it.
struct WorkerThreads::Parts {
    Parts(Workspace& ws, engine::EngineListener& listener) : host(ws, listener, clock) {}

    link::SteadyClock clock;  // first: the link loop keeps a reference to it
    engine::EngineHost host;
};

WorkerThreads::WorkerThreads(Workspace& workspace, engine::EngineListener& listener)
    : parts_(std::make_unique<Parts>(workspace, listener))
{
}

WorkerThreads::~WorkerThreads() = default;

void WorkerThreads::start()
{
    // A repeated start does nothing while the host is running.
    if (!parts_->host.running()) {
        parts_->host.start();
    }
}

bool WorkerThreads::stop(std::chrono::milliseconds timeout)
{
    return parts_->host.stop(timeout);
}

bool WorkerThreads::running() const
{
    return parts_->host.running();
}

void WorkerThreads::wakeAction()
{
    parts_->host.wakeAction();
}

}  // namespace pl::ui
