/*
 * Changes the engine's request word atomically and then rings the action thread, in that order, so
 * the woken thread finds the new bits. Without a waker the change still stands, but nobody is
 * rung.
 */
#include "engine/EngineControl.h"

#include <thread>

namespace pl::engine {

void EngineControl::setWaker(std::function<void()> wake)
{
    std::lock_guard lock(wakeMutex_);
    wake_ = std::move(wake);
}

void EngineControl::wake()
{
    // The callback runs under the lock, so once setWaker({}) returns, no call of the old one is
    // still running. The callback must not call back into this class's waking methods, as the
    // mutex is not recursive.
    std::lock_guard lock(wakeMutex_);
    if (wake_) wake_();
}

void EngineControl::request(std::uint32_t bits)
{
    state_.ActionRequest.fetch_or(bits);
    wake();
}

void EngineControl::withdraw(std::uint32_t bits)
{
    state_.ActionRequest.fetch_and(~bits);
    // The engine may be waiting on an exchange and pass only when rung.
    wake();
}

void EngineControl::cancel()
{
    state_.ActionRequest.store(0);
    wake();
}

bool EngineControl::cancelAndWait(std::chrono::milliseconds bound)
{
    cancel();
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (!engineIdle()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

EngineControl::StopKind EngineControl::stopAcquisition()
{
    std::uint32_t old = state_.ActionRequest.load();
    std::uint32_t next = 0;
    // A failed exchange reloads old and next is worked out again, so the returned kind matches the
    // word that was really replaced. Requests other than acquisition bits stay set.
    do {
        next = (old & ~kAcquisitionBits) | ((old & kAcquisitionBits) != 0 ? ReqStopAcquisition : ReqHardStop);
    } while (!state_.ActionRequest.compare_exchange_weak(old, next));
    wake();
    return (old & kAcquisitionBits) != 0 ? StopKind::Acquisition : StopKind::Hard;
}

}  // namespace pl::engine
