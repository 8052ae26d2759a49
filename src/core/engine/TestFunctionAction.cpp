/*
 * Runs one of two step sequences, chosen by the direction given at construction. The write sends
 * the CC byte and then the time, each repeated until answered; the read makes one exchange, stores
 * the answer in the device set and publishes the mode echo in the engine state.
 */
#include "engine/TestFunctionAction.h"

#include "engine/AcquisitionStopAction.h"
#include "engine/ActionContext.h"
#include "engine/CommandTable.h"
#include "engine/ParameterCodec.h"

namespace pl::engine {
namespace {

constexpr std::uint8_t kAutoZeroBit = 0x20;
constexpr int kTimeStep = TestFunctionAction::kWriteFirstStep + 3;  // RSS
constexpr int kReadEndStep = TestFunctionAction::kReadFirstStep + 3;

}  // namespace

std::uint8_t TestFunctionAction::ccByte(const blocks::ParameterSet& ps, int testFunctionMode)
{
    const std::uint8_t packed = parameter_codec::pack(ConfigByte::CC, ps, testFunctionMode);
    const std::uint8_t autoZero = ps.AUTO_ZERO_FEEDBACK == 0 ? kAutoZeroBit : 0;
    // Only bit 5 is replaced: a packed 0xE0 becomes 0xC0 when the feedback field is nonzero, and
    // 0x40 becomes 0x60 when it is 0.
    return static_cast<std::uint8_t>((packed & ~kAutoZeroBit) | autoZero);
}

void TestFunctionAction::run(ActionContext& ctx)
{
    if (direction_ == Direction::Write) {
        runWrite(ctx);
    } else {
        runRead(ctx);
    }
}

void TestFunctionAction::runWrite(ActionContext& ctx)
{
    const int step = ctx.step();
    if (step == kWriteLastStep) {
        ctx.finish(ReqWriteTestFunction, NotifyTestFunctionWritten);
        return;
    }
    if (step < kTimeStep) {
        if (step == kWriteFirstStep) {
            if (ctx.linkBusy()) return;
            ctx.info(" Write Test Function ");
        }
        // Packed from the current set and mode on each run, so a change made before the answer can
        // still alter the byte.
        const std::uint8_t cc = ccByte(current_, ctx.engine().TestFunctionMode.load());
        if (ctx.exchange(kWriteFirstStep, CmdCCS, cc) == ExchangeResult::Answered) ctx.goTo(kTimeStep);
        return;
    }
    // A stop of the scope requested meanwhile takes over without waiting for this send.
    if (step == kTimeStep + 1 && ctx.requested(ReqStopAcquisition)) {
        // This path skips finish, so the write is not reported as done here.
        ctx.goTo(AcquisitionStopAction::kFirstStep);
        return;
    }
    // Tenths, truncated after the small lift: 2.5 gives 25.05 and is sent as 25. Above 25.5 only
    // the low byte is left, so 30 would go out as 44.
    const std::uint8_t time = parameter_codec::toByte(ctx.engine().TestFunctionValue.load(), 10.0);
    if (ctx.exchange(kTimeStep, CmdRSS, time) == ExchangeResult::Answered) ctx.goTo(kWriteLastStep);
}

void TestFunctionAction::runRead(ActionContext& ctx)
{
    const int step = ctx.step();
    if (step == kReadEndStep) {
        ctx.finish(ReqReadTestFunction, NotifyTestFunctionRead);
        return;
    }
    if (step == kReadFirstStep) {
        if (ctx.linkBusy()) return;
        ctx.info(" Read Test Function ");
    }
    if (ctx.exchange(kReadFirstStep, CmdCCR, 0) != ExchangeResult::Answered) return;
    // Stores the controller structure, range detection and auto-zero feedback; bits 6-7 are
    // the mode the valve runs.
    const int mode = parameter_codec::unpack(ConfigByte::CC, ctx.reply()[1], deviceSet_);
    // The mode is stored before the flag, so whoever sees the flag raised by this read finds its
    // mode already in place.
    ctx.engine().TestFunctionModeEcho.store(mode);
    ctx.engine().TestFunctionEchoValid.store(1);
    ctx.goTo(kReadEndStep);
}

}  // namespace pl::engine
