/*
 * Wires the link loop, the action engine and the worker threads together, and connects the
 * device's request waker to them while the host exists. The threads run the loop and give the
 * engine a bounded number of passes per wake.
 */
#include "engine/EngineHost.h"

namespace pl::engine {
namespace {
// Bounds one run of the action thread so a stop request is seen soon.
constexpr int kMaxPassesPerWake = 8;
}  // namespace

EngineHost::EngineHost(blocks::ProjectRecords& records, Device& device, EngineListener& listener,
                       link::Clock& clock)
    : device_(device),
      loop_(device.link, device.port, device.simulator, device.testMode, clock),
      engineLink_(device.port, device.simulator, device.trace),
      engine_(records, device, listener, engineLink_),
      threads_(
          loop_, [this] { engine_.passWhileMoving(kMaxPassesPerWake); }, [this] { return engine_.busy(); })
{
    // Set in the body, when threads_ already exists, because the callback uses it.
    device_.control.setWaker([this] { threads_.wakeAction(); });
}

EngineHost::EngineHost(blocks::ProjectRecords& records, Device& device, EngineListener& listener)
    : EngineHost(records, device, listener, ownClock_)
{
}

EngineHost::~EngineHost()
{
    // The threads end first; then the waker goes, since it holds this host's address and the
    // device outlives the host.
    stop();
    device_.control.setWaker({});
}

void EngineHost::start()
{
    if (!threads_.running()) threads_.start();
}

bool EngineHost::stop(std::chrono::milliseconds timeout)
{
    const bool stopped = threads_.stop(timeout);
    // Closed even when the timeout passed and the result is false.
    device_.port.closeComPort();
    return stopped;
}

}  // namespace pl::engine
