#include "engine/EngineHost.h"

namespace pl::engine {
namespace {
// Bounds one run of the action thread so a stop request is seen soon.
constexpr int kMaxPassesPerWake = 8;
}  // namespace

EngineHost::EngineHost(Workspace& ws, EngineListener& listener, link::Clock& clock)
    : ws_(ws),
      loop_(ws.link, ws.port, ws.simulator, ws.flags.uTestMode, clock),
      engineLink_(ws.port, ws.simulator, ws.trace),
      engine_(ws, listener, engineLink_),
      threads_(
          loop_, [this] { engine_.passWhileMoving(kMaxPassesPerWake); }, [this] { return engine_.busy(); })
{
    ws_.control.setWaker([this] { threads_.wakeAction(); });
}

EngineHost::EngineHost(Workspace& ws, EngineListener& listener) : EngineHost(ws, listener, ownClock_) {}

EngineHost::~EngineHost()
{
    stop();
    ws_.control.setWaker({});
}

void EngineHost::start()
{
    if (!threads_.running()) threads_.start();
}

bool EngineHost::stop(std::chrono::milliseconds timeout)
{
    const bool stopped = threads_.stop(timeout);
    ws_.port.CloseComPort();
    return stopped;
}

}  // namespace pl::engine
