#include "DeviceSession.h"

#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <iostream>

#include "ShownText.h"
#include "engine/EngineHost.h"
#include "files/LinkSettings.h"
#include "history/HistorySetting.h"
#include "session/LinkFailure.h"
#include "session/ProjectSession.h"
#include "session/Requests.h"
#include "text/Texts.h"

namespace {
// How often a wait looks for a signal: well within the second a user waits after Ctrl-C.
constexpr std::chrono::milliseconds kSignalPoll{100};
// How long a cancelled request may take to leave the engine (it ends at its next step).
constexpr std::chrono::milliseconds kCancelBound{2000};

sigset_t stopSignals()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    return set;
}
}  // namespace

namespace pl::cli {

DeviceSession::DeviceSession(CliContext& ctx, std::string command)
    : ws_(ctx.ws),
      device_(ctx.device),
      valve_(ctx.ws.records(), ctx.device, ctx.ws.flags),
      command_(std::move(command)),
      listener_(valve_)
{
}

DeviceSession::~DeviceSession()
{
    if (host_) host_->stop();
}

Outcome DeviceSession::open(const CliOptions& options, const std::string& directory)
{
    const sigset_t held = stopSignals();
    pthread_sigmask(SIG_BLOCK, &held, nullptr);
    files::LinkSettings settings;
    settings.read(directory);
    if (settings.problem) std::cerr << command_ << ": " << settings.problem.describe() << '\n';
    int slot = settings.comPortIndex;
    std::string device = settings.portDevices[static_cast<std::size_t>(slot)];
    if (!options.port.empty()) {
        slot = 0;
        device = options.port;
    } else if (options.com != 0) {
        slot = options.com - 1;
        device = settings.portDevices[static_cast<std::size_t>(slot)];
    }

    // The valve history named by --history or RGL_com.ini, else the user's default file, as
    // the desktop program keeps it: every write is backed up into it first, unless --no-backup.
    const std::string history =
        options.history.empty() ? history::history_setting::location(directory) : options.history;
    recorder_ = std::make_unique<history::HistoryRecorder>(
        history, history::Origin::ofThisProcess("pneumalink-cli", PL_VERSION));
    valve_.setRecorder(recorder_.get());
    valve_.setBackup(!options.noBackup);

    host_ = std::make_unique<engine::EngineHost>(ws_.records(), device_, listener_);
    settings.comPortIndex = slot;
    settings.portDevices[static_cast<std::size_t>(slot)] = device;
    valve_.link().apply(settings);

    if (options.testsio) {
        ws_.flags.testMode.fetch_or(1);
        portName_ = "the built-in simulator";
    } else {
        portName_ = shown_text::value(device);
        // The engine would only report "no valve" for a port it cannot open; say why instead.
        if (session::PortProblem shownProblem = session::LinkSelection::probe(device);
            shownProblem.kind != session::PortProblem::Kind::None) {
            shownProblem.device = portName_;
            return Outcome::fail(ExitCommunication,
                                 command_ + ": " + shownProblem.describe(text::Texts::builtIn));
        }
    }
    host_->start();
    return Outcome::done();
}

void DeviceSession::request(std::uint32_t bits)
{
    valve_.request(bits);
}

bool DeviceSession::isFailure(int code) const
{
    return code == session::NotifySendFailed || code == session::NotifyNoAnswer ||
           code == session::NotifyBadAnswer || code == session::NotifyBaudRateError ||
           code == session::NotifyHardStopFailed;
}

Outcome DeviceSession::failure(int code)
{
    // The telegram named is where the last attempt stopped; a write cut off after the valve
    // took part of it has changed the valve, and the user must hear that first.
    std::string partly = valve_.partlyWritten(text::Texts::builtIn);
    if (!partly.empty()) partly = " - " + partly;
    // The wording is the desktop program's too. A device that is no longer there (an adapter
    // pulled, a line that hung up) is why the exchange failed; the telegram is only where it
    // happened.
    const session::LinkFailure failure = valve_.failure(code, portName_, listener_.lastMessage());
    const std::string said = command_ + ": " + failure.describe(text::Texts::builtIn);
    deviceGone_ = failure.deviceGone;
    if (failure.deviceGone) return Outcome::fail(ExitCommunication, said + partly);
    switch (code) {
        case session::NotifySendFailed:
        case session::NotifyNoAnswer:
        case session::NotifyBadAnswer:
            return Outcome::fail(ExitCommunication, said + partly);
        case session::NotifyBaudRateError: {
            // The port was free when this command looked, but another program may have taken
            // it before the engine opened it: that is a busy port, not a dead valve.
            if (session::PortProblem problem = valve_.lastOpenProblem();
                problem.kind != session::PortProblem::Kind::None) {
                problem.device = portName_;
                return Outcome::fail(ExitCommunication,
                                     command_ + ": " + problem.describe(text::Texts::builtIn));
            }
            return Outcome::fail(ExitNotFound, said);
        }
        case session::NotifyHardStopFailed:
            return Outcome::fail(ExitNotFound, said);
        default:
            return Outcome::fail(ExitCommunication, command_ + ": engine error " + std::to_string(code));
    }
}

int DeviceSession::takeSignal()
{
    const sigset_t set = stopSignals();
    const timespec noWait{};
    const int taken = ::sigtimedwait(&set, nullptr, &noWait);
    return taken > 0 ? taken : 0;
}

const char* DeviceSession::signalName(int signal)
{
    return signal == SIGINT ? "SIGINT (Ctrl-C)" : signal == SIGTERM ? "SIGTERM" : "a signal";
}

Outcome DeviceSession::interrupted(int signal)
{
    // What was asked of the engine when the signal came: a write still running has changed
    // part of the valve.
    const std::uint32_t running = valve_.requests();
    valve_.cancelAndWait(kCancelBound);
    std::string held = session::ValveSession::partlyWritten(running, text::Texts::builtIn);
    constexpr std::uint32_t kOneTelegram = session::ReqSerialSetpoint | session::ReqWriteTestFunction |
                                           session::ReqCustomSend | session::ReqFactorySend;
    if (held.empty()) {
        // One telegram: the valve has taken it or not.
        held = (running & kOneTelegram) != 0
                   ? "The valve may or may not have taken what was sent: read it back."
                   : "No write to the valve was running.";
    }
    return Outcome::fail(ExitInterrupted, command_ + ": interrupted by " + signalName(signal) + " on " +
                                              portName_ + "; stopped between telegrams. " + held);
}

Outcome DeviceSession::waitFor(int doneCode, std::chrono::steady_clock::time_point deadline,
                               const std::function<void(const CliListener::Event&)>& onOther, bool* timedOut)
{
    if (timedOut) *timedOut = false;
    while (true) {
        const auto until =
            interruptible_ ? std::min(deadline, std::chrono::steady_clock::now() + kSignalPoll) : deadline;
        const std::optional<CliListener::Event> event = listener_.next(until);
        if (event) {
            // The session sees every notification first: the reads before a write are its own.
            const session::Observed seen = valve_.observe(event->code);
            if (seen.kind == session::Observed::Kind::Refused)
                return Outcome::fail(ExitNoBackup,
                                     command_ + ": " + seen.text + "; nothing was written to the valve");
            if (seen.kind == session::Observed::Kind::Held) continue;
            // What has happened is told first: a write that has just completed is not called
            // partly written.
            if (event->code == doneCode) return Outcome::done();
            if (isFailure(event->code)) return failure(event->code);
            if (onOther) onOther(*event);
        }
        if (interruptible_) {
            if (const int signal = takeSignal(); signal != 0) return interrupted(signal);
        }
        if (event || std::chrono::steady_clock::now() < deadline) continue;
        if (timedOut) *timedOut = true;
        return Outcome::fail(ExitCommunication, command_ + ": no result from the valve on " + portName_ +
                                                    " in time; request cancelled");
    }
}

Outcome DeviceSession::perform(std::uint32_t bits, int doneCode, std::chrono::seconds timeout)
{
    request(bits);
    Outcome outcome = waitFor(doneCode, std::chrono::steady_clock::now() + timeout);
    // A request left behind (timeout) must not run on after the command has given up.
    if (!outcome.ok()) valve_.cancel();
    return outcome;
}

}  // namespace pl::cli
