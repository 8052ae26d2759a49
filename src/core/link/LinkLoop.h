#pragma once
#include <atomic>
#include <cstdint>

#include "link/Clock.h"
#include "link/ComPort.h"
#include "link/DeviceSimulator.h"
#include "link/LinkState.h"
#include "link/SoftTimers.h"
#include "link/TraceLog.h"

namespace pl::link {

// The link control loop: turns one request of the action engine into one exchange on the
// wire. A step machine: pass() runs the current step once, ticks the soft timers and
// publishes LinkStep, SendState, ReceiveState and the retry count for the debug view. It
// never sleeps and reads time only through the Clock.
//
// Steps: 0 -> 1 (retry count = 0) -> 2 idle; SendState 1 -> 3 (simulator answer in test mode,
// LinkTimer = 500, TransmitPending = 1) -> 4 wait for the writer (SendState 2, or 3 "Send
// Timeout " after 500 ms, or back to 0 on cancel) -> 2; ReceiveState 1 -> 5 (LinkTimer =
// 10000) -> 6 wait for takeReply (ReplyBuffer filled, ReceiveState 2, or 3 "Receive Timeout
// max retry" after 10 s, or back to 0 on cancel) -> 0.
// The engine's side of each exchange is LinkExchange (request, await, cancel).
class LinkLoop {
public:
    static constexpr std::int32_t kSendDeadlineMs = 500;
    static constexpr std::int32_t kReplyDeadlineMs = 10000;

    LinkLoop(LinkState& state, ComPort& port, DeviceSimulator& simulator, const std::atomic<int>& testMode,
             Clock& clock);

    // One pass: the current step, a soft timer tick, the published copies.
    // Returns true when the pass changed a word another thread waits on (a step, a state
    // word, TransmitPending, or a timer that reached 0).
    bool pass();

    int step() const { return step_; }
    SoftTimers& timers() { return timers_; }
    LinkState& state() { return s_; }
    ComPort& port() { return port_; }

    // How long the thread may wait before the next pass is due by time alone (ms): the
    // nearest soft timer expiry, or -1 when no timer runs.
    std::int32_t nextDeadline() const { return timers_.nextExpiry(); }

private:
    void runStep();
    void withdrawTelegram();

    LinkState& s_;
    ComPort& port_;
    DeviceSimulator& simulator_;
    const std::atomic<int>& testMode_;
    SoftTimers timers_;
    int step_ = 0;
    int receiveRetryCount_ = 0;
};

}  // namespace pl::link
