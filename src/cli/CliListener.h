#pragma once
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "session/EngineListener.h"

namespace pl::session {
class ValveSession;
}

namespace pl::cli {

// Receives the engine's notifications on the action thread and hands them to the command,
// which waits for them on the main thread. Nothing here blocks the engine: a sent
// notification counts as handled as soon as it is queued.
class CliListener final : public session::EngineListener {
public:
    using Event = session::EngineEvent;

    // Called on the action thread for every sample notification (48), before it is queued.
    using SamplesHook = std::function<void(int sampleCount)>;

    explicit CliListener(session::ValveSession& session) : session_(session) {}

    void notify(const session::EngineEvent& event, session::Delivery delivery) override;
    void message(session::EngineMessage kind, std::string_view text) override;

    void setSamplesHook(SamplesHook hook);

    // The next notification, or nothing when none came before the deadline.
    std::optional<Event> next(std::chrono::steady_clock::time_point deadline);

    // The last engine message box text (empty when none), e.g. the firmware warning.
    std::string lastMessage();

private:
    session::ValveSession& session_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Event> events_;
    std::string lastMessage_;
    SamplesHook samplesHook_;
};

}  // namespace pl::cli
