#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>

#include "link/LinkExchange.h"

namespace pl::link {

inline constexpr int kRingSize = 20000;
inline constexpr int kBufferSize = 20000;
inline constexpr int kSoftTimerCount = 10;

// Soft timer slots and their users.
enum SoftTimerSlot : int {
    LinkTimer = 0,      // send and reply deadlines of the link loop
    RetryTimer = 1,     // pause before an engine retry
    DisplayTimer = 3,   // pacing of the scope display during an acquisition
    HardStopTimer = 4,  // settling pause of the hard stop
};

enum class ThreadId : int { MainCtrl = 0, Action = 1, WriteCom = 2, ReadCom = 3 };

// Thread stop handshake values.
enum ThreadRun : int { ThreadNotStarted = 0, ThreadRunning = 1, ThreadStopRequested = 2, ThreadStopped = 3 };

// Every word of the serial link that the four worker threads and the UI share.
// Words touched by more than one thread are atomics; the buffers are handed over by
// the state words (a writer finishes the buffer before it publishes the state).
struct LinkState {
    // Selected port slot 0..7 (COM1..COM8) and rate index 0 unknown, 1 9600, 2 19200, 3 57600.
    std::atomic<int> ComPortIndex{0};
    std::atomic<int> BaudRateIndex{0};
    std::atomic<int> PortOpen{0};

    // The buffers and lengths of one telegram exchange; handed over through `exchange`.
    std::atomic<int> TransmitPending{0};
    std::atomic<int> TransmitLength{0};
    std::atomic<int> ExpectedReplyLength{0};
    std::array<std::uint8_t, kBufferSize> TransmitBuffer{};
    std::array<std::uint8_t, kBufferSize> ReplyBuffer{};
    // SendState and ReceiveState: who may move which phase, and when the buffers change hands.
    LinkExchange exchange{*this};

    // Receive ring: single producer (reader thread, or the simulator in test mode), single
    // consumer (link loop). Use it through ReceiveRing, never directly.
    std::array<std::uint8_t, kRingSize> ReceiveRing{};
    std::atomic<int> RingWriteIndex{0};
    std::atomic<int> RingReadIndex{0};
    std::atomic<std::uint8_t> StreamingMode{0};
    // Serialises index updates against a reset of the ring from another thread, so a reset
    // never races with a half-done append or take. Held only for a copy, never while waiting.
    std::mutex RingMutex;
    // Counts resets; a producer that read bytes before a reset drops them instead of
    // appending stale bytes to the fresh ring.
    std::atomic<std::uint32_t> RingEpoch{0};

    // Millisecond countdowns; 0 means expired or unused.
    std::array<std::atomic<std::int32_t>, kSoftTimerCount> SoftTimer{};

    // Stop handshake, one word per worker thread (indexed by ThreadId).
    std::array<std::atomic<int>, 4> ThreadState{};

    // Copies published after every pass of the link loop, for the debug view.
    std::atomic<int> PublishedLinkStep{0};
    std::atomic<int> PublishedSendState{0};
    std::atomic<int> PublishedReceiveState{0};
    std::atomic<int> PublishedReceiveRetryCount{0};

    std::atomic<int>& threadState(ThreadId id) { return ThreadState[static_cast<int>(id)]; }
};

}  // namespace pl::link
