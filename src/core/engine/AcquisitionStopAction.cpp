/*
 * Leaves streaming mode before sending PAS through the normal exchange, and reports the stop only
 * once a valid answer is in.
 */
#include "engine/AcquisitionStopAction.h"

#include "engine/AcquisitionHardStopAction.h"
#include "engine/ActionContext.h"
#include "engine/CommandTable.h"

namespace pl::engine {

void AcquisitionStopAction::run(ActionContext& ctx)
{
    const int step = ctx.step();
    if (step == kFirstStep) {
        ctx.link().StreamingMode.store(0);
        ctx.engine().AcquisitionRunning.store(0);
        ctx.info(" Send PAS Stop Acquisition");
        ctx.next();
        return;
    }
    if (step == kLastStep) {
        ctx.info(" Stop Acquisition ");
        ctx.finish(AcquisitionHardStopAction::kScopeRequestBits, NotifyAcquisitionStopped);
        return;
    }
    // The exchange takes steps 577 to 579 and does not advance on Answered, so the move to 580 is
    // made here.
    if (ctx.exchange(kFirstStep + 1, CmdPAS, 0) == ExchangeResult::Answered) ctx.goTo(kLastStep);
}

}  // namespace pl::engine
