/*
 * Counts the millisecond slots in LinkState down by the time that passed between two calls of
 * tick(). No lock is taken: the slots are atomics, so start() may write one while tick() is at
 * work. lastTick_ is a plain member, so tick() must not run on two threads at once.
 */
#include "link/SoftTimers.h"

namespace pl::link {

SoftTimers::SoftTimers(LinkState& state, Clock& clock) : s_(state), clock_(clock), lastTick_(clock.nowMs()) {}

bool SoftTimers::tick()
{
    const std::uint32_t now = clock_.nowMs();
    // Unsigned subtraction is modulo 2^32: a wrap of the tick gives the true elapsed time.
    const std::uint32_t elapsed = now - lastTick_;
    lastTick_ = now;
    if (elapsed == 0) return false;
    const std::int64_t step = elapsed;
    bool expired = false;
    for (auto& slot : s_.SoftTimer) {
        std::int32_t value = slot.load(std::memory_order_relaxed);
        // A slot at 0 is idle and reports no expiry, so start(slot, 0) cancels a countdown
        // silently.
        if (value == 0) continue;
        const std::int64_t left = static_cast<std::int64_t>(value) - step;
        // Stops at 0 when the tick came late: 5 ms left and 8 ms elapsed store 0, not -3.
        const std::int32_t next = left < 0 ? 0 : static_cast<std::int32_t>(left);
        // A user may restart the slot meanwhile; its new value wins over this decrement.
        if (slot.compare_exchange_strong(value, next, std::memory_order_acq_rel) && next == 0) expired = true;
    }
    return expired;
}

void SoftTimers::start(int slot, std::int32_t ms)
{
    if (slot < 0 || slot >= kSoftTimerCount) return;
    s_.SoftTimer[static_cast<std::size_t>(slot)].store(ms, std::memory_order_release);
}

std::int32_t SoftTimers::read(int slot) const
{
    if (slot < 0 || slot >= kSoftTimerCount) return 0;
    return s_.SoftTimer[static_cast<std::size_t>(slot)].load(std::memory_order_acquire);
}

std::int32_t SoftTimers::nextExpiry() const
{
    std::int32_t best = -1;
    for (const auto& slot : s_.SoftTimer) {
        const std::int32_t v = slot.load(std::memory_order_relaxed);
        if (v > 0 && (best < 0 || v < best)) best = v;
    }
    return best;
}

}  // namespace pl::link
