#include "DeviceSession.h"

#include <iostream>

#include "ShownText.h"
#include "engine/CommandTable.h"
#include "files/LinkSettings.h"
#include "link/PosixSerialPortFactory.h"
#include "session/ProjectSession.h"
#include "text/Texts.h"

namespace {
// "The valve may hold a partly written parameter set: ..." and the same for the calibration.
constexpr unsigned kPartlyWrittenParameters = 500;
constexpr unsigned kPartlyWrittenCalibration = 501;
}  // namespace

namespace pl::cli {

DeviceSession::DeviceSession(Workspace& ws, std::string command)
    : ws_(ws), command_(std::move(command)), listener_(ws.engine.DisplayPending)
{
}

DeviceSession::~DeviceSession()
{
    if (host_) host_->stop();
}

Outcome DeviceSession::open(const CliOptions& options, const std::string& directory)
{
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

    host_ = std::make_unique<engine::EngineHost>(ws_, listener_, clock_);
    settings.comPortIndex = slot;
    settings.portDevices[static_cast<std::size_t>(slot)] = device;
    session::applyLinkSettings(ws_, settings);

    if (options.testsio) {
        ws_.flags.uTestMode.fetch_or(1);
        portName_ = "the built-in simulator";
    } else {
        portName_ = shown_text::value(device);
        // The engine would only report "no valve" for a port it cannot open; say why instead.
        link::PosixSerialPortFactory factory;
        link::OpenFailure failure;
        if (!factory.open(device, 19200, failure)) {
            link::PortProblem shownProblem = failure.problem;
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
    ws_.control.request(bits);
}

bool DeviceSession::isFailure(int code) const
{
    return code == engine::NotifySendFailed || code == engine::NotifyNoAnswer ||
           code == engine::NotifyBadAnswer || code == engine::NotifyBaudRateError ||
           code == engine::NotifyHardStopFailed;
}

Outcome DeviceSession::failure(int code)
{
    const std::string mnemonic(
        engine::CommandTable::mnemonic(static_cast<std::uint8_t>(ws_.engine.CurrentCommand.load())));
    // The telegram named is where the last attempt stopped; a write cut off after the valve
    // took part of it has changed the valve, and the user must hear that first.
    std::string partly;
    const std::uint32_t interrupted = ws_.engine.InterruptedWrite.load();
    if ((interrupted & engine::ReqWriteParameters) != 0)
        partly = text::Texts::builtIn(kPartlyWrittenParameters);
    if ((interrupted & engine::ReqWriteMatrix) != 0) partly = text::Texts::builtIn(kPartlyWrittenCalibration);
    if (!partly.empty()) partly = " - " + partly;
    switch (code) {
        case engine::NotifySendFailed:
            return Outcome::fail(ExitCommunication, command_ + ": communication error: " + mnemonic +
                                                        " could not be sent on " + portName_ + partly);
        case engine::NotifyNoAnswer:
            return Outcome::fail(ExitCommunication, command_ + ": communication error: no answer to " +
                                                        mnemonic + " on " + portName_ + partly);
        case engine::NotifyBadAnswer:
            return Outcome::fail(ExitCommunication, command_ + ": communication error: bad answer to " +
                                                        mnemonic + " on " + portName_ + partly);
        case engine::NotifyBaudRateError: {
            const std::string message = listener_.lastMessage();
            if (!message.empty()) {
                return Outcome::fail(ExitNotFound, command_ + ": valve on " + portName_ +
                                                       " refused: " + message + " (reports " +
                                                       std::to_string(ws_.deviceInfo.FirmwareVersion) + ")");
            }
            return Outcome::fail(ExitNotFound,
                                 command_ + ": no valve answers on " + portName_ + " at 19200 or 57600 baud");
        }
        case engine::NotifyHardStopFailed:
            return Outcome::fail(ExitNotFound, command_ + ": hard stop: no valve reached on " + portName_);
        default:
            return Outcome::fail(ExitCommunication, command_ + ": engine error " + std::to_string(code));
    }
}

Outcome DeviceSession::waitFor(int doneCode, std::chrono::steady_clock::time_point deadline,
                               const std::function<void(const CliListener::Event&)>& onOther, bool* timedOut)
{
    if (timedOut) *timedOut = false;
    while (true) {
        const std::optional<CliListener::Event> event = listener_.next(deadline);
        if (!event) {
            if (timedOut) *timedOut = true;
            return Outcome::fail(ExitCommunication, command_ + ": no result from the valve on " + portName_ +
                                                        " in time; request cancelled");
        }
        if (event->code == doneCode) return Outcome::done();
        if (isFailure(event->code)) return failure(event->code);
        if (onOther) onOther(*event);
    }
}

Outcome DeviceSession::perform(std::uint32_t bits, int doneCode, std::chrono::seconds timeout)
{
    request(bits);
    Outcome outcome = waitFor(doneCode, std::chrono::steady_clock::now() + timeout);
    // A request left behind (timeout) must not run on after the command has given up.
    if (!outcome.ok()) ws_.control.cancel();
    return outcome;
}

}  // namespace pl::cli
