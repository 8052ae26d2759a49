#include "link/LinkThreads.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>

#include "link/ReplyGather.h"

namespace pl::link {

namespace {

using WallClock = std::chrono::steady_clock;

constexpr int kLinePollMs = 5;   // reader: bound of one wait for bytes (close and stop wait at most this)
constexpr int kShortWaitMs = 1;  // reader: nothing could be taken now
constexpr int kBackoffMs = 10;   // reader: ring nearly full while streaming
constexpr int kBusyActionPollMs = 1;

// Nice values standing in for the four priority classes; only the order matters. Raising a
// priority needs a privilege the program may lack: then the thread runs at the default.
enum class Priority { BelowNormal, AboveNormal, Highest };

void setPriority(Priority p)
{
    const int nice = p == Priority::Highest ? -4 : p == Priority::AboveNormal ? -2 : 2;
    const auto tid = static_cast<id_t>(::syscall(SYS_gettid));
    (void)::setpriority(PRIO_PROCESS, tid, nice);
}

// The words an engine pass may change that the loop or the reader wait on.
struct LinkWords {
    int send, receive, pending, open, streaming, expected, ringWrite;
    std::array<std::int32_t, kSoftTimerCount> timers;
    bool operator==(const LinkWords&) const = default;
};

LinkWords snapshot(const LinkState& s)
{
    LinkWords w{
        s.exchange.sendPhase(), s.exchange.receivePhase(),    s.TransmitPending.load(), s.PortOpen.load(),
        s.StreamingMode.load(), s.ExpectedReplyLength.load(), s.RingWriteIndex.load(),  {}};
    for (std::size_t i = 0; i < w.timers.size(); ++i) w.timers[i] = s.SoftTimer[i].load();
    return w;
}

}  // namespace

LinkThreads::LinkThreads(LinkLoop& loop, std::function<void()> actionPass, std::function<bool()> actionBusy)
    : loop_(loop),
      port_(loop.port()),
      s_(loop.state()),
      actionPass_(std::move(actionPass)),
      actionBusy_(std::move(actionBusy))
{
}

LinkThreads::~LinkThreads()
{
    stop();
    // A thread still stuck in a callback that never returns cannot be joined without hanging
    // the caller; it is let go. It only sees a stop request when (if ever) it comes back.
    for (auto& t : threads_)
        if (t.joinable()) t.detach();
}

void LinkThreads::start()
{
    if (started_) return;
    for (auto& w : s_.ThreadState) w.store(ThreadNotStarted);
    threads_[static_cast<std::size_t>(ThreadId::MainCtrl)] = std::thread([this] { mainCtrlThread(); });
    threads_[static_cast<std::size_t>(ThreadId::Action)] = std::thread([this] { actionThread(); });
    threads_[static_cast<std::size_t>(ThreadId::WriteCom)] = std::thread([this] { writeComThread(); });
    threads_[static_cast<std::size_t>(ThreadId::ReadCom)] = std::thread([this] { readComThread(); });
    started_ = true;
}

bool LinkThreads::enter(ThreadId id)
{
    // A thread whose stop was decided before it ran (word already 3) does not start at all.
    int expected = ThreadNotStarted;
    return s_.threadState(id).compare_exchange_strong(expected, ThreadRunning);
}

bool LinkThreads::stop(std::chrono::milliseconds timeout)
{
    if (!started_) return true;
    const auto deadline = WallClock::now() + timeout;
    auto& main = s_.threadState(ThreadId::MainCtrl);
    int expected = ThreadRunning;
    if (!main.compare_exchange_strong(expected, ThreadStopRequested) && expected == ThreadNotStarted) {
        // Not yet running: it finds the request on entry and still stops the others.
        main.compare_exchange_strong(expected, ThreadStopRequested);
    }
    waker_.ring(ThreadId::MainCtrl);

    auto allStopped = [this] {
        for (const auto& w : s_.ThreadState)
            if (w.load() != ThreadStopped) return false;
        return true;
    };
    while (!allStopped() && WallClock::now() < deadline) {
        waker_.ring(ThreadId::MainCtrl);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }

    bool all = true;
    for (std::size_t i = 0; i < threads_.size(); ++i) {
        if (!threads_[i].joinable()) continue;
        if (s_.ThreadState[i].load() == ThreadStopped)
            threads_[i].join();  // the word is the thread's last write: the join is immediate
        else
            all = false;
    }
    started_ = !all;
    return all;
}

void LinkThreads::stopOthers()
{
    const ThreadId others[] = {ThreadId::WriteCom, ThreadId::ReadCom, ThreadId::Action};
    for (ThreadId id : others) {
        auto& w = s_.threadState(id);
        int expected = ThreadRunning;
        if (!w.compare_exchange_strong(expected, ThreadStopRequested) && expected == ThreadNotStarted)
            w.compare_exchange_strong(expected, ThreadStopped);  // never started: it will not
        waker_.ring(id);
    }
    const auto deadline = WallClock::now() + std::chrono::milliseconds(othersStopTimeoutMs_.load());
    auto stopped = [&] {
        for (ThreadId id : others)
            if (s_.threadState(id).load() != ThreadStopped) return false;
        return true;
    };
    // Bounded: a thread stuck in its callback does not keep this one from stopping.
    while (!stopped() && WallClock::now() < deadline) waker_.wait(ThreadId::MainCtrl, 100);
}

void LinkThreads::mainCtrlThread()
{
    const bool entered = enter(ThreadId::MainCtrl);
    if (entered) {
        setPriority(Priority::AboveNormal);
        while (s_.threadState(ThreadId::MainCtrl).load() == ThreadRunning) {
            if (loop_.pass()) {
                // Something another thread waits on changed; run the next step at once.
                waker_.ringAllBut(ThreadId::MainCtrl);
                continue;
            }
            std::int32_t wait = loop_.nextDeadline();
            if (wait < 0 || wait > kIdleWaitMs) wait = kIdleWaitMs;
            waker_.wait(ThreadId::MainCtrl, wait);
        }
    }
    stopOthers();
    s_.threadState(ThreadId::MainCtrl).store(ThreadStopped);
}

void LinkThreads::actionThread()
{
    if (!enter(ThreadId::Action)) return;
    setPriority(Priority::AboveNormal);
    while (s_.threadState(ThreadId::Action).load() == ThreadRunning) {
        const LinkWords before = snapshot(s_);
        if (actionPass_) actionPass_();
        if (!(snapshot(s_) == before)) {
            waker_.ring(ThreadId::MainCtrl);
            waker_.ring(ThreadId::ReadCom);
        }
        const bool busy = !actionBusy_ || actionBusy_();
        // An exchange in flight ends only through the loop, which rings this thread.
        const bool onLink = s_.exchange.busy();
        waker_.wait(ThreadId::Action, busy && !onLink ? kBusyActionPollMs : kIdleActionPollMs);
    }
    // The engine's pass may have set the word itself.
    s_.threadState(ThreadId::Action).store(ThreadStopped);
    waker_.ring(ThreadId::MainCtrl);
}

void LinkThreads::writeComThread()
{
    if (!enter(ThreadId::WriteCom)) return;
    setPriority(Priority::BelowNormal);
    while (s_.threadState(ThreadId::WriteCom).load() == ThreadRunning) {
        if (port_.writeComPass()) {
            waker_.ring(ThreadId::MainCtrl);
            continue;
        }
        waker_.wait(ThreadId::WriteCom, kIdleWaitMs);
    }
    s_.threadState(ThreadId::WriteCom).store(ThreadStopped);
    waker_.ring(ThreadId::MainCtrl);
}

void LinkThreads::readComThread()
{
    if (!enter(ThreadId::ReadCom)) return;
    setPriority(Priority::Highest);
    while (s_.threadState(ThreadId::ReadCom).load() == ThreadRunning) {
        const ComPort::ReadResult r = port_.readComPass();
        if (r.appended > 0) waker_.ring(ThreadId::MainCtrl);
        switch (r.wait) {
            case ComPort::ReadWait::Idle:
                waker_.wait(ThreadId::ReadCom, kIdleWaitMs);
                break;
            case ComPort::ReadWait::Line:
                port_.waitForInput(kLinePollMs);
                gatherReply();
                break;
            case ComPort::ReadWait::Short:
                waker_.wait(ThreadId::ReadCom, kShortWaitMs);
                break;
            case ComPort::ReadWait::Backoff:
                waker_.wait(ThreadId::ReadCom, kBackoffMs);
                break;
            case ComPort::ReadWait::Again:
                break;
        }
    }
    s_.threadState(ThreadId::ReadCom).store(ThreadStopped);
    waker_.ring(ThreadId::MainCtrl);
}

void LinkThreads::gatherReply()
{
    const auto start = WallClock::now();
    ReplyGather gather(port_.lineTime(1));
    while (s_.threadState(ThreadId::ReadCom).load() == ThreadRunning) {
        const ComPort::Backlog b = port_.backlog();
        const auto spent = std::chrono::duration_cast<std::chrono::microseconds>(WallClock::now() - start);
        const std::chrono::microseconds wait = gather.next(b.held, b.missing, spent);
        if (wait.count() <= 0) return;
        // Rung: a word the reader follows changed (stop, close, a new exchange); look again.
        if (waker_.waitFor(ThreadId::ReadCom, wait)) return;
    }
}

}  // namespace pl::link
