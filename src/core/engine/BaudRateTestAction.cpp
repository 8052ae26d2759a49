/*
 * Tries one port rate after another with a version request until a valid answer comes. Steps 816
 * and 817 choose the rate and open the port, 818 to 820 build the exchange from its single pieces
 * so that silence leads to the next rate instead of a retry pause, and 821 makes way for the
 * waiting request. BaudRateIndex carries the progress between the steps and afterwards keeps the
 * rate found.
 */
#include "engine/BaudRateTestAction.h"

#include "engine/ActionContext.h"
#include "engine/CommandTable.h"

namespace pl::engine {
namespace {
constexpr const char* kErrorName = "Baudrate Test";
}

void BaudRateTestAction::run(ActionContext& ctx)
{
    link::LinkState& link = ctx.link();
    switch (ctx.step()) {
        case 816: {
            const int index = link.BaudRateIndex.load();
            ctx.port().closeComPort();
            // Starting from index 0, successive visits select 2, then 3, then end here. Clearing
            // the whole request word also drops the request that was waiting for a rate.
            if (index == 3) {
                link.BaudRateIndex.store(0);
                ctx.engine().ActionRequest.store(0);
                ctx.goTo(0);
                ctx.notify({NotifyBaudRateError}, Delivery::Sent);
                return;
            }
            link.BaudRateIndex.store(index == 2 ? 3 : 2);
            ctx.goTo(817);
            return;
        }
        case 817:
            link.exchange.cancel();
            if (ctx.port().initComPort()) {
                ctx.port().clearComPortInputBuffer();
                ctx.port().clearRcvQueue();
                ctx.goTo(818);
            } else {
                link.BaudRateIndex.store(3);  // no port: end the test at 816
                ctx.goTo(816);
            }
            return;
        case 818:
            if (ctx.linkBusy()) return;
            ctx.info(" Send Baudrate Test ");
            ctx.startSend(CmdVER, 0);
            ctx.goTo(819);
            return;
        case 819:
            // A failed send is not treated like silence: awaitSent() gives it to the standard
            // failure handling.
            ctx.awaitSent(kOneByteReadLength, kErrorName);
            return;
        case 820: {
            const AnswerState state = ctx.awaitAnswer();
            if (state == AnswerState::Waiting) return;
            if (state == AnswerState::Received && ctx.replyValid()) {
                const int version = ctx.reply()[1];
                // Stored before the check, so the record holds the version even when it is too
                // old.
                info_.FirmwareVersion = version;
                if (version >= kMinimumFirmware) {
                    ctx.goTo(821);
                } else {
                    // Shown once; then the test ends as if no rate had answered.
                    ctx.message(EngineMessage::FirmwareTooOld);
                    link.BaudRateIndex.store(3);
                    ctx.goTo(816);
                }
                return;
            }
            // Silence or garbage: try the next rate; not counted as a failed answer.
            const int kind = state == AnswerState::Received ? link::TraceFrameError : link::TraceReceiveText;
            ctx.trace(kind, ctx.errorText(kErrorName, link.exchange.receivePhase(), ctx.reply()));
            ctx.goTo(816);
            return;
        }
        case 821:
            ctx.info(" Baudrate Test successfull ");
            ctx.port().clearComPortInputBuffer();
            ctx.port().clearRcvQueue();
            // Only this bit is cleared and the index stays nonzero, so the next dispatch takes up
            // the waiting request without another test.
            ctx.clearRequest(ReqBaudRateTest);
            ctx.goTo(0);
            return;
        default:
            return;
    }
}

}  // namespace pl::engine
