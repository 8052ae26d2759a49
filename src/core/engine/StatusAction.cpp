/*
 * Runs two exchanges in a row, status byte first and LED byte second, each storing its answer
 * before the step moves on. StatusValid becomes 1 only at the end step, once both bytes are in.
 */
#include "engine/StatusAction.h"

#include "blocks/StatusInfo.h"
#include "engine/ActionContext.h"
#include "engine/CommandTable.h"

namespace pl::engine {
namespace {

constexpr int kLedStep = StatusAction::kFirstStep + 3;
constexpr int kEndStep = StatusAction::kFirstStep + 6;

}  // namespace

void StatusAction::run(ActionContext& ctx)
{
    blocks::StatusInfo& info = info_;
    const int step = ctx.step();
    if (step == kEndStep) {
        info.StatusValid = 1;
        ctx.finish(ReqReadStatus, NotifyStatusRead);
        return;
    }
    if (step == kFirstStep) {
        if (ctx.linkBusy()) return;
        ctx.info(" Read Status Update, LED ");
    }
    const bool leds = step >= kLedStep;
    // Steps 400 to 402 use base 400 and later ones base 403, so n + 3 leads to the LED exchange
    // and then to the end.
    const int n = leds ? kLedStep : kFirstStep;
    switch (ctx.exchange(n, leds ? CmdLER : CmdSTR, 0)) {
        case ExchangeResult::Answered:
            if (leds) {
                info.applyLedByte(ctx.reply()[1]);
            } else {
                info.applyStatusByte(ctx.reply()[1]);
            }
            ctx.goTo(n + 3);
            break;
        case ExchangeResult::Failed:
            // The step is not changed here.
            info.StatusValid = 0;
            break;
        default:
            break;
    }
}

}  // namespace pl::engine
