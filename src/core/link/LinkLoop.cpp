/*
 * Runs the link as a state machine that takes one step per pass and never blocks. Steps 0 and 1
 * reset it, step 2 waits for work, steps 3 and 4 hand a telegram to the writer and wait until it
 * is taken, and steps 5 and 6 wait for the reply. Both waits share LinkTimer, which works because
 * only one of them runs at a time.
 */
#include "link/LinkLoop.h"

namespace pl::link {

LinkLoop::LinkLoop(LinkState& state, ComPort& port, DeviceSimulator& simulator,
                   const std::atomic<int>& testMode, Clock& clock)
    : s_(state), port_(port), simulator_(simulator), testMode_(testMode), timers_(state, clock)
{
}

bool LinkLoop::pass()
{
    const int stepBefore = step_;
    LinkExchange& x = s_.exchange;
    const SendPhase sendBefore = x.sendPhase();
    const ReceivePhase receiveBefore = x.receivePhase();
    const int pendingBefore = s_.TransmitPending.load();

    runStep();
    const bool expired = timers_.tick();

    // Published after the step and the tick, so the copies show the outcome of this pass.
    s_.PublishedLinkStep.store(step_);
    s_.PublishedSendState.store(x.sendPhase());
    s_.PublishedReceiveState.store(x.receivePhase());
    s_.PublishedReceiveRetryCount.store(receiveRetryCount_);

    return expired || step_ != stepBefore || x.sendPhase() != sendBefore ||
           x.receivePhase() != receiveBefore || s_.TransmitPending.load() != pendingBefore;
}

void LinkLoop::withdrawTelegram()
{
    // A telegram the writer has not taken must not go out later, e.g. once a closed port is
    // opened again, in front of the next exchange.
    int pending = 1;
    // Compare-exchange leaves the flag alone if the writer has already cleared it.
    s_.TransmitPending.compare_exchange_strong(pending, 0);
}

void LinkLoop::runStep()
{
    TraceLog& trace = port_.trace();
    LinkExchange& x = s_.exchange;
    switch (step_) {
        case 0:
            step_ = 1;
            break;
        case 1:
            receiveRetryCount_ = 0;
            step_ = 2;
            break;
        case 2:
            // A send goes first when both are wanted, so the telegram is out before the reply
            // deadline starts in step 5.
            if (x.sendPhase() == SendRequested)
                step_ = 3;
            else if (x.receivePhase() == ReceiveAwaited)
                step_ = 5;
            break;
        case 3:
            if ((testMode_.load() & 1) != 0) simulator_.answer();
            timers_.start(LinkTimer, kSendDeadlineMs);
            s_.TransmitPending.store(1);
            step_ = 4;
            break;
        case 4: {
            if (x.sendPhase() == SendIdle) {
                withdrawTelegram();
                step_ = 0;  // cancelled by the engine
                break;
            }
            if (s_.TransmitPending.load() == 0) {
                // A write error (4 or 5) set by the writer stays.
                x.finishSend(SendDone);
                // Back to 2 rather than 0, so a reply already awaited is picked up on the next
                // pass.
                step_ = 2;
                break;
            }
            if (timers_.read(LinkTimer) != 0) break;
            trace.write("Send Timeout ", TraceSendText, PL_TRACE_AT);
            withdrawTelegram();
            x.finishSend(SendTimeout);
            step_ = 0;
            break;
        }
        case 5:
            timers_.start(LinkTimer, kReplyDeadlineMs);
            step_ = 6;
            break;
        case 6: {
            if (x.receivePhase() == ReceiveIdle) {
                step_ = 0;  // cancelled by the engine
                break;
            }
            // Looked for before the timer is read, so a reply that is complete when the deadline
            // runs out is still delivered.
            if (const std::uint8_t* reply = port_.takeReply()) {
                x.deliverReply(reply);
                step_ = 0;
                break;
            }
            if (timers_.read(LinkTimer) != 0) break;
            // Step 1 clears the count again, so after a timeout it is published as 1 for this pass
            // and the next, then as 0.
            ++receiveRetryCount_;
            trace.write("Receive Timeout max retry", TraceReceiveText, PL_TRACE_AT);
            x.timeOutReply();
            step_ = 0;
            break;
        }
        default:
            step_ = 0;
            break;
    }
}

}  // namespace pl::link
