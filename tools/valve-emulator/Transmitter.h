#pragma once
#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

namespace pl::emulator {

// The emulator's sending side. A pseudo-terminal moves bytes instantly; when pacing is
// on, each byte is handed over only once a real line would have finished it (10 bits:
// start, 8 data, stop). Bytes the client does not take stay queued up to a driver-sized
// limit; beyond it they are lost, as on a real line nobody reads.
class Transmitter {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::size_t kQueueLimit = 16384;

    Transmitter(int fd, bool pace);

    // Queues bytes that may leave from `from` on (now, or later for an answer held back).
    void enqueue(const std::vector<std::uint8_t>& bytes, Clock::time_point from);
    // Writes every byte that is due; baud is the line's current rate.
    void flush(Clock::time_point now, int baud);

    // When the next byte becomes due, if pacing or a held-back answer keeps one waiting.
    std::optional<Clock::time_point> nextDue(int baud) const;
    // True when the terminal refused bytes and the loop should wait until it is writable.
    bool blocked() const { return blocked_; }
    bool idle() const { return queue_.empty(); }
    unsigned long lost() const { return lost_; }
    // A new terminal (the old one is gone): whatever was queued for the old one is dropped.
    void reset(int fd);

private:
    struct Pending {
        std::uint8_t byte;
        Clock::time_point queued;
    };
    static Clock::duration byteTime(int baud);
    Clock::time_point doneAt(const Pending& p, int baud) const;

    int fd_;
    bool pace_;
    std::deque<Pending> queue_;
    Clock::time_point lineFreeAt_{};
    bool blocked_ = false;
    unsigned long lost_ = 0;
};

}  // namespace pl::emulator
