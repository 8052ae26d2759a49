/*
 * Waits for a free link, then repeats one exchange until it is answered and jumps to the last
 * step, which finishes the request. The on/off choice and the setpoint are read from the operating
 * values on each run, not latched at the start.
 */
#include "engine/SetpointAction.h"

#include "engine/ActionContext.h"
#include "engine/CommandTable.h"
#include "engine/ParameterCodec.h"

namespace pl::engine {
namespace {
constexpr int kExchangeStep = SetpointAction::kFirstStep + 1;
}  // namespace

void SetpointAction::run(ActionContext& ctx)
{
    const blocks::OperatingValues& values = values_;
    const bool on = values.SerialSetpointActive != 0;
    const int step = ctx.step();
    if (step == kFirstStep) {
        if (ctx.linkBusy()) return;
        ctx.info(" Serial Setpoint ");
        ctx.info(on ? " Send STS Set Transmit Setpoint " : " Send RTS Reset Transmit Setpoint ");
        ctx.next();
        return;
    }
    if (step == kLastStep) {
        ctx.finish(ReqSerialSetpoint, NotifySetpointSent);
        return;
    }
    const std::uint8_t code = on ? CmdSTS : CmdRTS;
    // Truncated, not rounded: 42.3 becomes 84.6 and goes out as 84.
    const std::uint8_t value = on ? parameter_codec::toHalfPercentByte(values.SerialSetpoint) : 0;
    if (ctx.exchange(kExchangeStep, code, value, "STS/RTS") == ExchangeResult::Answered) ctx.goTo(kLastStep);
}

}  // namespace pl::engine
