#include "session/LinkFailure.h"

#include <sys/stat.h>

#include <cerrno>

#include "Workspace.h"
#include "engine/CommandTable.h"
#include "engine/EngineListener.h"
#include "text/TextArgs.h"

namespace pl::session {

namespace {

// Numbered texts: what happened (%1, %2 as each names), then what to do.
constexpr unsigned kLinkSendFailedText = 490;  // %1 telegram, %2 port
constexpr unsigned kLinkNoAnswerText = 491;
constexpr unsigned kLinkBadAnswerText = 492;
constexpr unsigned kLinkNoValveText = 493;     // %1 port
constexpr unsigned kLinkRefusedText = 494;     // %1 port, %2 what the valve said, %3 its firmware
constexpr unsigned kLinkHardStopText = 495;    // %1 port
constexpr unsigned kLinkDeviceGoneText = 503;  // %1 port, %2 telegram
constexpr unsigned kLinkDeviceGoneAdvice = 496;
constexpr unsigned kLinkNoAnswerAdvice = 497;
constexpr unsigned kLinkBadAnswerAdvice = 498;
constexpr unsigned kLinkNoValveAdvice = 499;

bool linkDeviceGone(const std::string& device)
{
    struct stat st {};
    return !device.empty() && ::stat(device.c_str(), &st) != 0 &&
           (errno == ENOENT || errno == ENODEV || errno == ENXIO);
}

}  // namespace

LinkFailure LinkFailure::of(const Workspace& ws, int code, std::string port, const std::string& device,
                            std::string refusal)
{
    LinkFailure f;
    f.code = code;
    f.port = std::move(port);
    f.telegram = std::string(
        engine::CommandTable::mnemonic(static_cast<std::uint8_t>(ws.engine.CurrentCommand.load())));
    f.refusal = std::move(refusal);
    // Only a refusal names the version; it comes with the failure the engine waits on, so the
    // record is not being filled meanwhile.
    if (!f.refusal.empty()) f.firmware = ws.deviceInfo.FirmwareVersion;
    f.deviceGone = engine::isCommunicationFailure(code) && linkDeviceGone(device);
    return f;
}

std::string LinkFailure::describe(const std::function<std::string(unsigned)>& text) const
{
    if (deviceGone) return text::withArgs(text(kLinkDeviceGoneText), {port, telegram});
    switch (code) {
        case engine::NotifySendFailed:
            return text::withArgs(text(kLinkSendFailedText), {telegram, port});
        case engine::NotifyNoAnswer:
            return text::withArgs(text(kLinkNoAnswerText), {telegram, port});
        case engine::NotifyBadAnswer:
            return text::withArgs(text(kLinkBadAnswerText), {telegram, port});
        case engine::NotifyBaudRateError:
            if (!refusal.empty()) {
                return text::withArgs(text(kLinkRefusedText), {port, refusal, std::to_string(firmware)});
            }
            return text::withArgs(text(kLinkNoValveText), {port});
        case engine::NotifyHardStopFailed:
            return text::withArgs(text(kLinkHardStopText), {port});
        default:
            return {};
    }
}

std::string LinkFailure::advice(const std::function<std::string(unsigned)>& text) const
{
    if (deviceGone) return text(kLinkDeviceGoneAdvice);
    switch (code) {
        case engine::NotifySendFailed:
            return text(kLinkDeviceGoneAdvice);
        case engine::NotifyNoAnswer:
            return text(kLinkNoAnswerAdvice);
        case engine::NotifyBadAnswer:
            return text(kLinkBadAnswerAdvice);
        case engine::NotifyBaudRateError:
        case engine::NotifyHardStopFailed:
            // A refusal says itself what the valve wants.
            return refusal.empty() ? text(kLinkNoValveAdvice) : std::string();
        default:
            return {};
    }
}

}  // namespace pl::session
