/*
 * Reads five groups of device data one after another and unpacks each reply into the caller's
 * record. run() is entered repeatedly: the step number tells which command is in progress,
 * exchange() reports when its reply is in, and store() decodes it before the step moves on. The
 * record is marked valid only after the last reply.
 */
#include "engine/DeviceInfoAction.h"

#include <array>

#include "blocks/DeviceInfo.h"
#include "engine/ActionContext.h"
#include "engine/CommandTable.h"

namespace pl::engine {
namespace {

constexpr std::array<std::uint8_t, 5> kSequence = {CmdDIR, CmdVER, CmdOCR, CmdVTR, CmdCTR};
// Three steps for each command: 368 + 3 * 5 = 383.
constexpr int kEndStep = DeviceInfoAction::kFirstStep + 3 * static_cast<int>(kSequence.size());

// Joins three bytes, high byte first: 0x01, 0x02, 0x03 gives 66051. The caller must make sure that
// at + 2 is inside the reply.
std::int32_t be24(std::span<const std::uint8_t> r, std::size_t at)
{
    return (static_cast<std::int32_t>(r[at]) << 16) | (static_cast<std::int32_t>(r[at + 1]) << 8) | r[at + 2];
}

}  // namespace

void DeviceInfoAction::store(std::uint8_t code, std::span<const std::uint8_t> r, blocks::DeviceInfo& info)
{
    switch (code) {
        case CmdDIR:
            info.PartNumberDigit1 = r[1] >> 4;
            info.PartNumberDigit2 = r[1] & 0x0F;
            info.PartNumberDigit3 = r[2] >> 4;
            info.PartNumberDigit4 = r[2] & 0x0F;
            info.PartNumberDigit5 = r[3] >> 4;
            info.PartNumberDigit6 = r[3] & 0x0F;
            info.PartNumberVariant = (r[4] << 8) | r[5];
            info.SerialNumber = be24(r, 6);
            info.ProductionYear = r[9];
            info.ProductionWeek = r[10];
            break;
        case CmdVER:
            info.FirmwareVersion = r[1];
            break;
        case CmdOCR:
            info.OperatingMinutes = be24(r, 1);
            info.CalibrationCounter = r[4];
            info.CalibrationYear = r[5];
            info.CalibrationMonth = r[6];
            info.CalibrationDay = r[7];
            info.CalibrationStatus = r[8];
            break;
        case CmdVTR:
            // The byte carries the temperature plus 50, so 75 means 25 and values below 50 are
            // negative.
            info.ValveTemperature = static_cast<std::int32_t>(r[1]) - 50;
            break;
        case CmdCTR:
            info.CalibrationTemperature = r[1];
            break;
        default:
            break;
    }
}

void DeviceInfoAction::run(ActionContext& ctx)
{
    blocks::DeviceInfo& info = info_;
    const int step = ctx.step();
    if (step == kEndStep) {
        info.DeviceInfoValid = 1;
        ctx.finish(ReqReadDeviceInfo, NotifyDeviceInfoRead);
        return;
    }
    if (step == kFirstStep) {
        // Cleared before the busy check, so old data stops counting as valid even while the read
        // still waits for the link.
        info.DeviceInfoValid = 0;
        if (ctx.linkBusy()) return;
        ctx.info(" Read Device Info ");
        info = blocks::DeviceInfo{};
    }
    // Keeps the index inside kSequence: step 384 would give (384 - 368) / 3 = 5, one past the end.
    if (step < kFirstStep || step > kEndStep) return;

    // Rounds down to the command's first step: 372 gives index 1 and n 371, which is VER.
    const int index = (step - kFirstStep) / 3;
    const int n = kFirstStep + 3 * index;
    const std::uint8_t code = kSequence[static_cast<std::size_t>(index)];
    if (ctx.exchange(n, code, 0) != ExchangeResult::Answered) return;
    store(code, ctx.reply(), info);
    ctx.goTo(n + 3);
}

}  // namespace pl::engine
