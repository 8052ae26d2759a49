#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>

#include "engine/EngineState.h"

namespace pl::engine {

using events::kAcquisitionBits;
using events::kStopBits;
// A running engine reaches its next pass within a few milliseconds of being woken.
inline constexpr std::chrono::milliseconds kIdleWait{250};

// The one way into the action engine for windows, the command-line tool and tests: every
// change of the request word from outside the engine goes through here. Each change is one
// atomic read-modify-write, so a bit the engine clears meanwhile is never written back.
class EngineControl {
public:
    explicit EngineControl(EngineState& state) : state_(state) {}
    EngineControl(const EngineControl&) = delete;
    EngineControl& operator=(const EngineControl&) = delete;

    // How the action thread is woken for a new request; set by the engine host while it exists.
    void setWaker(std::function<void()> wake);

    // Sets request bits and wakes the action thread.
    void request(std::uint32_t bits);
    // Withdraws request bits that have not run yet.
    void withdraw(std::uint32_t bits);
    // Drops every request: the engine ends what it is doing at its next step.
    void cancel();

    enum class StopKind { Acquisition, Hard };
    // Stop Acquisition: a running acquisition is stopped on the open link, anything else by the
    // hard stop. Returns which one was asked for.
    StopKind stopAcquisition();

    bool idle() const { return requests() == 0; }
    // The engine has finished its last step and stays idle until the next request, so the
    // records it fills may be read or reset without racing it. After a cancel the request
    // word is 0 at once, but a step may still be running until the engine's next pass.
    // Sound on the thread that makes the requests.
    bool engineIdle() const { return requests() == 0 && state_.ActionStep.load() == 0; }
    // Drops every request and waits, at most `bound`, until the engine is idle. False when the
    // bound passed: the engine is not running, or is blocked in a notification that only the
    // calling thread can handle.
    bool cancelAndWait(std::chrono::milliseconds bound = kIdleWait);
    bool pending(std::uint32_t bits) const { return (requests() & bits) != 0; }
    std::uint32_t requests() const { return state_.ActionRequest.load(); }
    // An acquisition is requested or running and no stop has been asked for.
    bool acquiring() const
    {
        const std::uint32_t r = requests();
        return (r & kAcquisitionBits) != 0 && (r & kStopBits) == 0;
    }

private:
    void wake();

    EngineState& state_;
    std::mutex wakeMutex_;
    std::function<void()> wake_;
};

}  // namespace pl::engine
