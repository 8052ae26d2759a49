#include "link/LinkLoop.h"

#include <algorithm>
#include <cstring>

namespace pl::link {

LinkLoop::LinkLoop(LinkState& state, ComPort& port, DeviceSimulator& simulator,
                   const std::atomic<int>& testMode, Clock& clock)
    : s_(state), port_(port), simulator_(simulator), testMode_(testMode), timers_(state, clock)
{
}

bool LinkLoop::pass()
{
    const int stepBefore = step_;
    const int sendBefore = s_.SendState.load();
    const int receiveBefore = s_.ReceiveState.load();
    const int pendingBefore = s_.TransmitPending.load();

    runStep();
    const bool expired = timers_.tick();

    s_.PublishedLinkStep.store(step_);
    s_.PublishedSendState.store(s_.SendState.load());
    s_.PublishedReceiveState.store(s_.ReceiveState.load());
    s_.PublishedReceiveRetryCount.store(receiveRetryCount_);

    return expired || step_ != stepBefore || s_.SendState.load() != sendBefore ||
           s_.ReceiveState.load() != receiveBefore || s_.TransmitPending.load() != pendingBefore;
}

void LinkLoop::withdrawTelegram()
{
    // A telegram the writer has not taken must not go out later, e.g. once a closed port is
    // opened again, in front of the next exchange.
    int pending = 1;
    s_.TransmitPending.compare_exchange_strong(pending, 0);
}

void LinkLoop::runStep()
{
    TraceLog& trace = port_.trace();
    switch (step_) {
        case 0:
            step_ = 1;
            break;
        case 1:
            receiveRetryCount_ = 0;
            step_ = 2;
            break;
        case 2:
            if (s_.SendState.load() == SendRequested)
                step_ = 3;
            else if (s_.ReceiveState.load() == ReceiveAwaited)
                step_ = 5;
            break;
        case 3:
            if ((testMode_.load() & 1) != 0) simulator_.answer();
            timers_.start(LinkTimer, kSendDeadlineMs);
            s_.TransmitPending.store(1);
            step_ = 4;
            break;
        case 4: {
            if (s_.SendState.load() == SendIdle) {
                withdrawTelegram();
                step_ = 0;  // cancelled by the engine
                break;
            }
            if (s_.TransmitPending.load() == 0) {
                // A write error (4 or 5) set by the writer stays.
                int expected = SendRequested;
                s_.SendState.compare_exchange_strong(expected, SendDone);
                step_ = 2;
                break;
            }
            if (timers_.read(LinkTimer) != 0) break;
            trace.write("Send Timeout ", TraceSendText, PL_TRACE_AT);
            withdrawTelegram();
            int expected = SendRequested;
            s_.SendState.compare_exchange_strong(expected, SendTimeout);
            step_ = 0;
            break;
        }
        case 5:
            timers_.start(LinkTimer, kReplyDeadlineMs);
            step_ = 6;
            break;
        case 6: {
            if (s_.ReceiveState.load() == ReceiveIdle) {
                step_ = 0;  // cancelled by the engine
                break;
            }
            if (const std::uint8_t* reply = port_.TakeReply()) {
                const int length = std::clamp(s_.ExpectedReplyLength.load(), 0, kBufferSize);
                std::fill(s_.ReplyBuffer.begin(), s_.ReplyBuffer.end(), 0);
                std::memcpy(s_.ReplyBuffer.data(), reply, static_cast<std::size_t>(length));
                int expected = ReceiveAwaited;
                s_.ReceiveState.compare_exchange_strong(expected, ReceiveDone);
                step_ = 0;
                break;
            }
            if (timers_.read(LinkTimer) != 0) break;
            ++receiveRetryCount_;
            trace.write("Receive Timeout max retry", TraceReceiveText, PL_TRACE_AT);
            int expected = ReceiveAwaited;
            s_.ReceiveState.compare_exchange_strong(expected, ReceiveTimeout);
            step_ = 0;
            break;
        }
        default:
            step_ = 0;
            break;
    }
}

}  // namespace pl::link
