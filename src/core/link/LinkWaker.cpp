/*
 * Keeps one flag and one condition variable per thread, all under one mutex. A ringer sets the
 * flag under the mutex and notifies after releasing it; a waiter tests the flag before sleeping,
 * so an earlier ring returns at once. Rings do not add up: two before a wait wake the thread once.
 */
#include "link/LinkWaker.h"

#include <chrono>

namespace pl::link {

void LinkWaker::ring(ThreadId id)
{
    const auto i = static_cast<std::size_t>(id);
    {
        std::lock_guard lock(mutex_);
        rung_[i] = true;
    }
    cv_[i].notify_one();
}

void LinkWaker::ringAllBut(ThreadId self)
{
    const auto me = static_cast<std::size_t>(self);
    {
        std::lock_guard lock(mutex_);
        for (std::size_t i = 0; i < rung_.size(); ++i)
            if (i != me) rung_[i] = true;
    }
    for (std::size_t i = 0; i < cv_.size(); ++i)
        if (i != me) cv_[i].notify_one();
}

bool LinkWaker::wait(ThreadId id, int timeoutMs)
{
    const auto i = static_cast<std::size_t>(id);
    std::unique_lock lock(mutex_);
    bool rung = true;
    if (timeoutMs < 0)
        cv_[i].wait(lock, [&] { return rung_[i]; });
    else
        rung = cv_[i].wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return rung_[i]; });
    // Cleared after a timeout too; the mutex is held again here, so no ring can slip in unseen.
    rung_[i] = false;
    return rung;
}

bool LinkWaker::waitFor(ThreadId id, std::chrono::microseconds timeout)
{
    const auto i = static_cast<std::size_t>(id);
    std::unique_lock lock(mutex_);
    const bool rung = cv_[i].wait_for(lock, timeout, [&] { return rung_[i]; });
    rung_[i] = false;
    return rung;
}

}  // namespace pl::link
