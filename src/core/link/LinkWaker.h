#pragma once
#include <array>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "link/LinkState.h"

namespace pl::link {

// Wake-up bells of the four link threads. A thread that changed a word another thread waits
// on rings that thread; a waiting thread returns when rung or when its timeout runs out.
// A ring that comes while the thread is busy is kept, so none is lost.
class LinkWaker {
public:
    void ring(ThreadId id);
    void ringAllBut(ThreadId self);
    // Waits until rung or timeoutMs (< 0: no timeout) has passed; consumes the ring.
    // Returns true when rung.
    bool wait(ThreadId id, int timeoutMs);
    bool waitFor(ThreadId id, std::chrono::microseconds timeout);

private:
    std::mutex mutex_;
    std::array<std::condition_variable, 4> cv_;
    std::array<bool, 4> rung_{};
};

}  // namespace pl::link
