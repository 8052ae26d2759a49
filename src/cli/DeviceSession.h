#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "CliContext.h"
#include "CliListener.h"
#include "CliOptions.h"
#include "ExitCode.h"
#include "Workspace.h"
#include "history/HistoryRecorder.h"
#include "session/ValveSession.h"

namespace pl::engine {
class EngineHost;
struct Device;
}  // namespace pl::engine

namespace pl::cli {

// The valve side of a command: the core's session with the valve, the engine host on its
// threads, and the waiting for the notification that ends each request. Like a dialog, it asks
// the session for work and reads the records the engine filled; it never builds a telegram.
class DeviceSession {
public:
    static constexpr std::chrono::seconds kDefaultTimeout{180};

    DeviceSession(CliContext& ctx, std::string command);
    ~DeviceSession();
    DeviceSession(const DeviceSession&) = delete;
    DeviceSession& operator=(const DeviceSession&) = delete;

    // Picks the port (--port, else --com through RGL_com.ini in `directory`, else the slot
    // RGL_com.ini names), checks that it can be opened and starts the threads. The project
    // must be loaded before: a load resets the port selection.
    Outcome open(const CliOptions& options, const std::string& directory);

    // Sets the request bits and waits for the notification doneCode; engine failures become
    // outcomes naming the command, the telegram and the port.
    Outcome perform(std::uint32_t bits, int doneCode, std::chrono::seconds timeout = kDefaultTimeout);

    // Waits for the notification doneCode; onOther sees every other non-error notification.
    // timedOut (when given) tells a passed deadline from an engine failure. While interruptible,
    // SIGINT or SIGTERM ends the wait: the request is cancelled between telegrams and the
    // outcome (ExitInterrupted) says what the valve may now hold.
    Outcome waitFor(int doneCode, std::chrono::steady_clock::time_point deadline,
                    const std::function<void(const CliListener::Event&)>& onOther = {},
                    bool* timedOut = nullptr);

    void request(std::uint32_t bits);

    // From open() on, SIGINT and SIGTERM are held (the engine's threads inherit the mask) and
    // only taken here, so no signal ends the process half way through a telegram. The signal
    // taken, 0 when none is pending.
    int takeSignal();
    // A command that handles the signals itself (a recording stops the stream) turns this off.
    void setInterruptible(bool on) { interruptible_ = on; }
    static const char* signalName(int signal);
    // The failure outcome of an engine error notification (3, 4, 6, 7, 8).
    Outcome failure(int code);
    bool isFailure(int code) const;
    // The last failure was a device that is no longer there: nothing more can go to it.
    bool deviceGone() const { return deviceGone_; }

    CliListener& listener() { return listener_; }
    session::ValveSession& valve() { return valve_; }
    const std::string& portName() const { return portName_; }
    const std::string& command() const { return command_; }

private:
    Workspace& ws_;
    engine::Device& device_;
    session::ValveSession valve_;
    std::string command_;
    std::string portName_;
    CliListener listener_;
    std::unique_ptr<engine::EngineHost> host_;
    std::unique_ptr<history::HistoryRecorder> recorder_;
    bool interruptible_ = true;
    bool deviceGone_ = false;

    Outcome interrupted(int signal);
};

}  // namespace pl::cli
