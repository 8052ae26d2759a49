#pragma once
#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

#include "Request.h"

namespace pl::emulator {

// Cuts the PC's byte stream into telegrams: waits for a start byte, then takes 4 bytes
// (13 for a row write). A telegram left incomplete for too long is dropped, as a
// controller's receive timeout would, so one lost byte does not shift every later one.
class RequestFramer {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::uint8_t kStart = 2;
    static constexpr std::uint8_t kRowWriteCode = 116;
    static constexpr std::chrono::milliseconds kByteGap{100};

    // Takes one byte; returns the telegram it completes, if any.
    std::optional<Request> push(std::uint8_t byte, Clock::time_point now);

    // Drops a partial telegram whose bytes stopped coming; returns the dropped bytes.
    std::vector<std::uint8_t> expire(Clock::time_point now);

    // When the partial telegram expires, or nothing when none is pending.
    std::optional<Clock::time_point> deadline() const;

    // Bytes skipped while waiting for a start byte since the last call.
    std::size_t takeSkipped();

private:
    std::vector<std::uint8_t> partial_;
    Clock::time_point lastByte_{};
    std::size_t skipped_ = 0;
};

}  // namespace pl::emulator
