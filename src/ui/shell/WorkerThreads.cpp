#include "WorkerThreads.h"

#include "Workspace.h"
#include "engine/AcquisitionActionSet.h"
#include "engine/ActionEngine.h"
#include "engine/PortEngineLink.h"
#include "link/Clock.h"
#include "link/LinkLoop.h"
#include "link/LinkThreads.h"

namespace pl::ui {

struct WorkerThreads::Parts {
    Parts(Workspace& ws, engine::EngineListener& listener)
        : clock(),
          loop(ws.link, ws.port, ws.simulator, ws.flags.uTestMode, clock),
          engineLink(ws.port, ws.simulator, ws.trace),
          engine(ws, listener, engineLink),
          actions(engine),
          threads(
              loop, [this] { engine.pass(); }, [this] { return engine.busy(); })
    {
    }

    link::SteadyClock clock;  // first: the loop keeps a reference to it
    link::LinkLoop loop;
    engine::PortEngineLink engineLink;
    engine::ActionEngine engine;
    engine::AcquisitionActionSet actions;
    link::LinkThreads threads;  // last: stopped before the rest goes
};

WorkerThreads::WorkerThreads(Workspace& workspace, engine::EngineListener& listener)
    : parts_(std::make_unique<Parts>(workspace, listener))
{
}

WorkerThreads::~WorkerThreads() = default;

void WorkerThreads::start()
{
    if (!parts_->threads.running()) {
        parts_->threads.start();
    }
}

bool WorkerThreads::stop(std::chrono::milliseconds timeout)
{
    return parts_->threads.stop(timeout);
}

bool WorkerThreads::running() const
{
    return parts_->threads.running();
}

void WorkerThreads::wakeAction()
{
    parts_->threads.wakeAction();
}

}  // namespace pl::ui
