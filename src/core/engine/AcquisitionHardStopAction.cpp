/*
 * Stops a stream at an unknown rate by running the same close, open, send and settle steps twice,
 * first at 19,200 and then at 57,600 baud. BaudRateIndex doubles as the loop variable: it goes 0,
 * 2, 3, and the done step loops back until it has reached 3. Both ways out set it to 0 again, and
 * a port that does not open ends the action early through giveUp().
 */
#include "engine/AcquisitionHardStopAction.h"

#include "engine/ActionContext.h"
#include "engine/CommandTable.h"

namespace pl::engine {
namespace {

constexpr int kNextRateStep = AcquisitionHardStopAction::kFirstStep + 1;
constexpr int kOpenStep = AcquisitionHardStopAction::kFirstStep + 2;
constexpr int kSendStep = AcquisitionHardStopAction::kFirstStep + 3;
constexpr int kSentStep = AcquisitionHardStopAction::kFirstStep + 4;
constexpr int kSettleStep = AcquisitionHardStopAction::kFirstStep + 5;
constexpr int kDoneStep = AcquisitionHardStopAction::kFirstStep + 6;

constexpr int kRate19200 = 2;
constexpr int kRate57600 = 3;
constexpr int kSettleMs = 500;

// Drops every pending request, not only those of the scope as the normal end does, and leaves the
// port closed with no rate chosen.
void giveUp(ActionContext& ctx)
{
    ctx.port().closeComPort();
    ctx.link().BaudRateIndex.store(0);
    ctx.engine().ActionRequest.store(0);
    ctx.notify({NotifyHardStopFailed}, Delivery::Sent);
    ctx.goTo(0);
}

}  // namespace

void AcquisitionHardStopAction::run(ActionContext& ctx)
{
    link::LinkState& link = ctx.link();
    switch (ctx.step()) {
        case kFirstStep:
            ctx.info(" Hard PAS Stop Acquisition");
            link.StreamingMode.store(0);
            ctx.engine().AcquisitionRunning.store(0);
            link.exchange.cancel();
            // Index 0 makes the next step pick 19,200 first; a 3 left here from an earlier rate
            // would end in giveUp() without sending anything.
            link.BaudRateIndex.store(0);
            ctx.next();
            break;
        case kNextRateStep: {
            ctx.port().closeComPort();
            const int rate = link.BaudRateIndex.load();
            if (rate >= kRate57600) {
                giveUp(ctx);
                return;
            }
            link.BaudRateIndex.store(rate == kRate19200 ? kRate57600 : kRate19200);
            ctx.next();
            break;
        }
        case kOpenStep:
            if (!ctx.port().initComPort()) {
                giveUp(ctx);
                return;
            }
            ctx.next();
            break;
        case kSendStep:
            // Tested ahead of the message so that waiting passes do not repeat it in the trace.
            if (ctx.linkBusy()) return;
            ctx.info(" Send PAS Stop Acquisition");
            ctx.startSend(CmdPAS, 0);
            ctx.next();
            break;
        case kSentStep:
            // Only the send is awaited: a valve that was streaming answers with samples.
            if (ctx.awaitSent(0, " Hard PAS") == ExchangeResult::Moved)
                ctx.startTimer(link::HardStopTimer, kSettleMs);
            break;
        case kSettleStep:
            if (ctx.timerRunning(link::HardStopTimer)) return;
            ctx.next();
            break;
        case kDoneStep:
            // After 19,200 the index is 2 and the loop runs again; after 57,600 it is 3 and the
            // action ends.
            if (link.BaudRateIndex.load() != kRate57600) {
                ctx.goTo(kNextRateStep);
                return;
            }
            ctx.info(" Hard Stop Acquisition done");
            link.BaudRateIndex.store(0);
            ctx.finish(kScopeRequestBits, NotifyAcquisitionStopped);
            break;
        default:
            break;
    }
}

}  // namespace pl::engine
