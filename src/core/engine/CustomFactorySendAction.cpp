/*
 * Sends a single CA byte and finishes once it is answered. While the link is busy at the first
 * step, run() returns without moving the step, so a later pass tries again.
 */
#include "engine/CustomFactorySendAction.h"

#include "engine/ActionContext.h"
#include "engine/CommandTable.h"
#include "engine/ParameterCodec.h"

namespace pl::engine {

void CustomFactorySendAction::run(ActionContext& ctx)
{
    const int step = ctx.step();
    if (step == kLastStep) {
        ctx.finish(ReqCustomSend | ReqFactorySend, NotifyCustomFactorySent);
        return;
    }
    if (step == kFirstStep) {
        if (ctx.linkBusy()) return;
        ctx.info(" Custom, Factory Parameter Send ");
    }
    const std::uint8_t ca = parameter_codec::packCustomFactoryCa(current_);
    if (ctx.exchange(kFirstStep, CmdCAS, ca) == ExchangeResult::Answered) ctx.goTo(kLastStep);
}

}  // namespace pl::engine
