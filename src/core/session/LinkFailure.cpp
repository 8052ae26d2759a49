/*
 * Captures why an exchange with the valve failed and puts it into words. of() copies what it needs
 * from the engine's state into plain values, so describe() and advice() work later without the
 * engine. Both look at deviceGone before the code, since a vanished device explains the failure
 * better. The wording comes from the caller's `text` function, which is asked by text id.
 */
#include "session/LinkFailure.h"

#include <sys/stat.h>

#include <cerrno>

#include "blocks/DeviceInfo.h"
#include "engine/CommandTable.h"
#include "engine/Device.h"
#include "engine/EngineListener.h"
#include "text/TextArgs.h"
#include "text/TextIds.h"

namespace pl::session {

namespace {

// Only errors that mean a missing device count; a path that may not be searched (EACCES), for
// example, is not reported as gone. stat() has to run before errno is read, so the order of the
// conditions matters.
bool linkDeviceGone(const std::string& device)
{
    struct stat st {};
    return !device.empty() && ::stat(device.c_str(), &st) != 0 &&
           (errno == ENOENT || errno == ENODEV || errno == ENXIO);
}

}  // namespace

LinkFailure LinkFailure::of(const engine::Device& device, const blocks::DeviceInfo& info, int code,
                            std::string port, const std::string& devicePath, std::string refusal)
{
    LinkFailure f;
    f.code = code;
    f.port = std::move(port);
    // Reads the command current at this moment, so of() must run before the engine moves on to
    // another one.
    f.telegram = std::string(
        engine::command_table::mnemonic(static_cast<std::uint8_t>(device.engine.CurrentCommand.load())));
    f.refusal = std::move(refusal);
    // Only a refusal names the version; it comes with the failure the engine waits on, so the
    // record is not being filled meanwhile.
    if (!f.refusal.empty()) f.firmware = info.FirmwareVersion;
    // The path is looked at only for communication failures; other codes leave deviceGone false.
    f.deviceGone = engine::isCommunicationFailure(code) && linkDeviceGone(devicePath);
    return f;
}

std::string LinkFailure::describe(const std::function<std::string(unsigned)>& text) const
{
    // `text::` finds the namespace although the parameter has the same name, because a lookup
    // before `::` ignores functions and variables. Port and telegram are in the opposite order to
    // the cases below, and the texts' placeholders depend on it.
    if (deviceGone) return text::withArgs(text(text::id::LinkDeviceGone), {port, telegram});
    switch (code) {
        case engine::NotifySendFailed:
            return text::withArgs(text(text::id::LinkSendFailed), {telegram, port});
        case engine::NotifyNoAnswer:
            return text::withArgs(text(text::id::LinkNoAnswer), {telegram, port});
        case engine::NotifyBadAnswer:
            return text::withArgs(text(text::id::LinkBadAnswer), {telegram, port});
        case engine::NotifyBaudRateError:
            // One code covers two cases: a valve that answered but refused, and no valve found at
            // any rate.
            if (!refusal.empty()) {
                return text::withArgs(text(text::id::LinkRefused), {port, refusal, std::to_string(firmware)});
            }
            return text::withArgs(text(text::id::LinkNoValve), {port});
        case engine::NotifyHardStopFailed:
            return text::withArgs(text(text::id::LinkHardStop), {port});
        default:
            return {};
    }
}

std::string LinkFailure::advice(const std::function<std::string(unsigned)>& text) const
{
    if (deviceGone) return text(text::id::LinkDeviceGoneAdvice);
    switch (code) {
        case engine::NotifySendFailed:
            // Shares the advice for a vanished device, even though the path still exists or was
            // not checked.
            return text(text::id::LinkDeviceGoneAdvice);
        case engine::NotifyNoAnswer:
            return text(text::id::LinkNoAnswerAdvice);
        case engine::NotifyBadAnswer:
            return text(text::id::LinkBadAnswerAdvice);
        case engine::NotifyBaudRateError:
        case engine::NotifyHardStopFailed:
            // A refusal says itself what the valve wants.
            return refusal.empty() ? text(text::id::LinkNoValveAdvice) : std::string();
        default:
            return {};
    }
}

}  // namespace pl::session
