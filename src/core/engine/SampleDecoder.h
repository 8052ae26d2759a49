#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace pl::engine {

// One sample of the four analog and four binary scope channels.
struct SampleValues {
    std::array<float, 4> analog{};
    std::array<std::int32_t, 4> binary{};
};

// Trigger settings as the scope set-up holds them.
struct TriggerSettings {
    int channel = 0;  // 0 roll (no trigger), 1..4 analog, 5..8 binary channel
    int slope = 0;    // 0 rising, 1 falling
    int value = 0;    // level in percent, analog channels only
};

// Turns the valve's 6-byte sample frames into channel values and judges the trigger.
namespace sample_decoder {
inline constexpr int kFrameSize = 6;
inline constexpr std::uint8_t kStartByte = 2;

// frame: STX, four analog bytes, the binary byte. binarySignals: the bit number each
// binary channel shows; a number outside 0..7 names no bit and reads 0.
SampleValues decode(const std::uint8_t* frame, const std::array<int, 4>& binarySignals);

// The samples a block of a step or ramp stream holds, in order: the offset of each intact
// frame, or kSpoiledFrame where a sample arrived damaged. A frame without its start byte
// is one spoiled sample; when the next frame is not in step and a start byte confirmed by
// the one after it shows that bytes were lost, the frames follow from there, and the frame
// before the loss, which may have taken a byte of its neighbour, counts as spoiled too. A
// frame the block ends in the middle of is spoiled (the rest of it waits in the ring and is
// skipped by the next block's sync).
inline constexpr int kSpoiledFrame = -1;
std::vector<int> blockFrames(std::span<const std::uint8_t> block);

// Whether the channel selected by the settings crosses the trigger between two
// consecutive samples. Channel 0 and unknown channels or slopes never trigger.
bool triggerCrossed(const TriggerSettings& trigger, const SampleValues& previous,
                    const SampleValues& current);
}  // namespace sample_decoder

}  // namespace pl::engine
