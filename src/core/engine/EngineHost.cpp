#include "engine/EngineHost.h"

namespace pl::engine {
namespace {
// Bounds one run of the action thread so a stop request is seen soon.
constexpr int kMaxPassesPerWake = 8;
}  // namespace

EngineHost::EngineHost(Workspace& ws, link::TraceLog& trace, EngineListener& listener, link::Clock& clock)
    : ws_(ws),
      port_(ws.link, trace, ws.flags.uTestMode),
      simulator_(ws.link),
      loop_(ws.link, port_, simulator_, ws.flags.uTestMode, clock),
      engineLink_(port_, simulator_, trace),
      engine_(ws, listener, engineLink_),
      acquisitionActions_(engine_),
      threads_(
          loop_, [this] { engine_.passWhileMoving(kMaxPassesPerWake); }, [this] { return engine_.busy(); })
{
}

EngineHost::EngineHost(Workspace& ws, link::TraceLog& trace, EngineListener& listener, link::Clock& clock,
                       std::unique_ptr<link::SerialPortFactory> factory)
    : ws_(ws),
      port_(ws.link, trace, ws.flags.uTestMode, std::move(factory)),
      simulator_(ws.link),
      loop_(ws.link, port_, simulator_, ws.flags.uTestMode, clock),
      engineLink_(port_, simulator_, trace),
      engine_(ws, listener, engineLink_),
      acquisitionActions_(engine_),
      threads_(
          loop_, [this] { engine_.passWhileMoving(kMaxPassesPerWake); }, [this] { return engine_.busy(); })
{
}

EngineHost::~EngineHost()
{
    stop();
}

void EngineHost::start()
{
    threads_.start();
}

bool EngineHost::stop()
{
    const bool stopped = threads_.stop();
    port_.CloseComPort();
    return stopped;
}

void EngineHost::request(std::uint32_t bits)
{
    ws_.engine.ActionRequest.fetch_or(bits);
    threads_.wakeAction();
}

}  // namespace pl::engine
