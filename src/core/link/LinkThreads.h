#pragma once
#include <array>
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "link/ComPort.h"
#include "link/LinkLoop.h"
#include "link/LinkWaker.h"

namespace pl::link {

// Starts and stops the four worker threads: MainCtrlThread (link loop, above normal),
// ActionThread (the engine's pass callback, above normal), WriteComThread (below normal) and
// ReadComThread (highest). Priorities are set where the system permits; a refusal is ignored.
//
// The threads wait on events instead of sleeping a fixed millisecond: the loop wakes when a
// state word changes or its nearest soft timer runs out, the writer when a telegram is handed
// over, the reader on bytes from the line (poll) while a reply is awaited; once bytes come it
// lets the rest of the reply gather in the driver first (ReplyGather). The action thread runs
// its callback, rings the loop when the callback changed a link word, and passes again after
// at most 1 ms while the engine is busy (actionBusy() true, or not given) and no exchange is in
// flight, at most kIdleActionPollMs while it is idle or waits on an exchange (the loop rings it
// when the exchange ends or a timer runs out). wakeAction() lets a caller skip that wait after
// setting a request bit.
//
// Stop handshake: stop() sets MainCtrlThread's ThreadState to 2; the loop ends, sets the other
// three words to 2 (where 1) or 3, waits until all three read 3, then sets its own to 3.
// Every wait is bounded: a thread stuck in a callback that never returns is reported by
// stop() (false) and left behind; stop() itself always returns.
class LinkThreads {
public:
    static constexpr int kIdleActionPollMs = 20;
    static constexpr int kIdleWaitMs = 100;

    LinkThreads(LinkLoop& loop, std::function<void()> actionPass, std::function<bool()> actionBusy = {});
    // Stops the threads (bounded). Threads that did not stop are detached: the objects they
    // use must then outlive the process's remaining run (main owns them).
    ~LinkThreads();
    LinkThreads(const LinkThreads&) = delete;
    LinkThreads& operator=(const LinkThreads&) = delete;

    // Starts all four threads in the order MainCtrl, Action, WriteCom, ReadCom.
    void start();
    // Stops them as described above; waits at most `timeout` in all. True when all four
    // stopped (ThreadState 3) and were joined.
    bool stop(std::chrono::milliseconds timeout = std::chrono::milliseconds(3000));
    bool running() const { return started_; }

    // Shortens the action thread's wait after a request bit was set.
    void wakeAction() { waker_.ring(ThreadId::Action); }

private:
    void mainCtrlThread();
    void actionThread();
    void writeComThread();
    void readComThread();
    void gatherReply();
    bool enter(ThreadId id);
    void stopOthers();

    LinkLoop& loop_;
    ComPort& port_;
    LinkState& s_;
    std::function<void()> actionPass_;
    std::function<bool()> actionBusy_;
    LinkWaker waker_;
    std::array<std::thread, 4> threads_;
    bool started_ = false;
    // Bound on the loop's wait for the other three to stop.
    std::atomic<int> othersStopTimeoutMs_{2000};
};

}  // namespace pl::link
