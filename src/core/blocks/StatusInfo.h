#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace pl::blocks {

// The valve's live status conditions and LED states. 448 bytes, never stored in a file.
// The action engine fills it while the Status Info dialog redraws from it on its own timer,
// so the fields are atomic words.
struct StatusInfo {
    static constexpr std::size_t Size = 448;

    // Two-state conditions: 0 unknown, otherwise 1 or 2 as noted.
    std::atomic<std::int32_t> Overvoltage{0};      // 1 no, 2 yes
    std::atomic<std::int32_t> Undervoltage{0};     // 1 no, 2 yes
    std::atomic<std::int32_t> Overtemperature{0};  // 1 no, 2 yes
    std::atomic<std::int32_t> DigitalOut{0};       // 1 high, 2 low
    std::atomic<std::int32_t> Jumper{0};           // 1 on, 2 off
    std::atomic<std::int32_t> KeyLock{0};          // 1 disabled, 2 enabled
    std::atomic<std::int32_t> ManualSetpoint{0};   // 1 disabled, 2 enabled
    std::atomic<std::int32_t> Reserve{0};          // 1 disabled, 2 enabled
    // LED states: 0 dark, 1 lit, 2 dark (second picture), 3 blinking.
    std::atomic<std::int32_t> RedLed{0};
    std::atomic<std::int32_t> GreenLed{0};
    std::atomic<std::int32_t> YellowLed{0};
    std::atomic<std::uint8_t> StatusValid{0};  // 1 after a successful status and LED read
    std::uint8_t Reserved02D[403] = {};

    StatusInfo() = default;
    StatusInfo(const StatusInfo&) = delete;
    StatusInfo& operator=(const StatusInfo&) = delete;

    // Zero-fills every field (unknown, dark, not valid).
    void clear();

    // Fills the eight conditions from the valve's status answer byte (bit 7 overvoltage down to
    // bit 0 reserve).
    void applyStatusByte(std::uint8_t status);

    // Fills the three LED states from the LED answer byte: red bits 5..4, yellow 3..2, green 1..0.
    void applyLedByte(std::uint8_t leds);
};

static_assert(std::atomic<std::int32_t>::is_always_lock_free &&
              std::atomic<std::uint8_t>::is_always_lock_free);
static_assert(sizeof(StatusInfo) == StatusInfo::Size);
static_assert(offsetof(StatusInfo, RedLed) == 0x20);
static_assert(offsetof(StatusInfo, YellowLed) == 0x28);
static_assert(offsetof(StatusInfo, StatusValid) == 0x2c);

}  // namespace pl::blocks
