/*
 * Carries received bytes from a producer to a consumer through a fixed array whose two indices
 * wrap at kRingSize. Appending moves only the write index, taking and skipping move only the read
 * index, and reset() rewinds both and raises the epoch. Each change of an index happens under
 * RingMutex, which the Locked helpers expect their caller to hold. waiting(), room() and epoch()
 * read the atomics without it, so their results are snapshots.
 */
#include "link/ReceiveRing.h"

#include <algorithm>
#include <cstring>
#include <mutex>

namespace pl::link {

namespace {

constexpr std::uint8_t kStartByte = 2;
constexpr int kSyncWindow = 10;

// One subtraction is enough because an index stays below kRingSize and a step never exceeds
// 19,999: 19,990 + 30 gives 20.
int wrap(int i)
{
    return i >= kRingSize ? i - kRingSize : i;
}

// Adding kRingSize keeps the dividend positive once the writer has wrapped: w = 5 and r = 19,990
// give 15.
int waitingOf(const LinkState& s)
{
    const int w = s.RingWriteIndex.load(std::memory_order_acquire);
    const int r = s.RingReadIndex.load(std::memory_order_acquire);
    return (w - r + kRingSize) % kRingSize;
}

// The - 1 is the position kept free; without it a full ring would have equal indices and look
// empty.
int roomOf(const LinkState& s)
{
    const int w = s.RingWriteIndex.load(std::memory_order_acquire);
    const int r = s.RingReadIndex.load(std::memory_order_acquire);
    return (r - w - 1 + 2 * kRingSize) % kRingSize;
}

// Callers hold RingMutex.
int appendLocked(LinkState& s, const std::uint8_t* data, int n)
{
    n = std::min(std::max(n, 0), roomOf(s));
    const int w = s.RingWriteIndex.load(std::memory_order_relaxed);
    // Splits the copy at the end of the array: w = 19,990 and n = 30 put 10 bytes there and 20 at
    // the front. Without a wrap the second copy has length 0.
    const int first = std::min(n, kRingSize - w);
    std::memcpy(s.ReceiveRing.data() + w, data, static_cast<std::size_t>(first));
    std::memcpy(s.ReceiveRing.data(), data + first, static_cast<std::size_t>(n - first));
    // Release: the bytes are in place before the consumer can see the new index.
    s.RingWriteIndex.store(wrap(w + n), std::memory_order_release);
    return n;
}

std::uint8_t peekLocked(const LinkState& s, int offset)
{
    const int r = s.RingReadIndex.load(std::memory_order_relaxed);
    return s.ReceiveRing[static_cast<std::size_t>((r + offset) % kRingSize)];
}

void skipLocked(LinkState& s, int n)
{
    n = std::min(std::max(n, 0), waitingOf(s));
    const int r = s.RingReadIndex.load(std::memory_order_relaxed);
    s.RingReadIndex.store(wrap(r + n), std::memory_order_release);
}

bool takeLocked(LinkState& s, std::uint8_t* out, int n)
{
    if (n < 0 || waitingOf(s) < n) return false;
    const int r = s.RingReadIndex.load(std::memory_order_relaxed);
    const int first = std::min(n, kRingSize - r);
    std::memcpy(out, s.ReceiveRing.data() + r, static_cast<std::size_t>(first));
    std::memcpy(out + first, s.ReceiveRing.data(), static_cast<std::size_t>(n - first));
    s.RingReadIndex.store(wrap(r + n), std::memory_order_release);
    return true;
}

}  // namespace

int ReceiveRing::waiting() const
{
    return waitingOf(s_);
}

int ReceiveRing::room() const
{
    return roomOf(s_);
}

std::uint32_t ReceiveRing::epoch() const
{
    return s_.RingEpoch.load(std::memory_order_acquire);
}

int ReceiveRing::append(const std::uint8_t* data, int n)
{
    std::lock_guard lock(s_.RingMutex);
    return appendLocked(s_, data, n);
}

int ReceiveRing::appendIfEpoch(const std::uint8_t* data, int n, std::uint32_t epoch)
{
    std::lock_guard lock(s_.RingMutex);
    // A relaxed load is enough, since reset() changes the epoch under the same mutex.
    if (s_.RingEpoch.load(std::memory_order_relaxed) != epoch) return 0;
    return appendLocked(s_, data, n);
}

void ReceiveRing::skip(int n)
{
    std::lock_guard lock(s_.RingMutex);
    skipLocked(s_, n);
}

bool ReceiveRing::take(std::uint8_t* out, int n)
{
    std::lock_guard lock(s_.RingMutex);
    return takeLocked(s_, out, n);
}

bool ReceiveRing::takeReply(std::uint8_t* out, int n, bool startSync)
{
    std::lock_guard lock(s_.RingMutex);
    int available = waitingOf(s_);
    if (available == 0 || available < n) return false;
    if (startSync) {
        // k counts the bytes in front of the start byte. With 7, 7, 2 waiting first and n = 5, k
        // is 2, so 7 bytes must be there before the two are dropped.
        int k = 0;
        while (k < kSyncWindow && k < available && peekLocked(s_, k) != kStartByte) ++k;
        if (k < kSyncWindow && k < available) {
            if (available < n + k) return false;  // the reply behind the start byte is not complete yet
            skipLocked(s_, k);
        } else if (k == kSyncWindow) {
            // The bytes behind the dropped block are taken without a second search, so they need
            // not begin with the start byte.
            skipLocked(s_, kSyncWindow);
            if (waitingOf(s_) < n) return false;
        } else {
            // Fewer than 10 bytes and no start byte among them: wait for more.
            return false;
        }
    }
    return takeLocked(s_, out, n);
}

void ReceiveRing::reset()
{
    std::lock_guard lock(s_.RingMutex);
    // An appendIfEpoch() that got the lock earlier has its bytes discarded below; a later one with
    // the old epoch appends nothing.
    s_.RingEpoch.fetch_add(1, std::memory_order_acq_rel);
    s_.RingReadIndex.store(0, std::memory_order_release);
    s_.RingWriteIndex.store(0, std::memory_order_release);
}

}  // namespace pl::link
