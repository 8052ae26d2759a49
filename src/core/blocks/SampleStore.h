#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>

#include "ScopeSetup.h"

namespace pl::blocks {

// One sample of all eight scope channels.
struct Sample {
    // A binary value no decoded sample has: with NaN in every analog channel it marks a slot
    // whose sample never arrived intact (spoiled on the line), so no reader takes it for a
    // measurement and no file invents one.
    static constexpr std::int32_t NoSample = -1;

    float analog[4] = {};         // percent
    std::int32_t binary[4] = {};  // 0 or 1

    static Sample gap();
    bool isGap() const;
};

// One recording: eight arrays of 5100 elements, in file order four float arrays (analog
// channels 1..4) then four int32 arrays (binary channels 1..4); 163200 bytes as a project block.
// The action engine writes while the UI paints, without a lock, so every element is an atomic
// word: a reader sees each value either old or new, never torn, and nothing races.
struct SampleStore {
    static constexpr std::size_t Channels = 4;
    static constexpr std::size_t Slots = 5100;
    static constexpr std::size_t LastSlot = Slots - 1;
    static constexpr std::size_t MaxRecordLength = 5000;  // 20 s at 4 ms; the rest are spare
    static constexpr std::size_t Size = 163200;

    std::atomic<float> AnalogSamples[Channels][Slots]{};
    std::atomic<std::int32_t> BinarySamples[Channels][Slots]{};

    SampleStore() = default;
    SampleStore(const SampleStore&) = delete;
    SampleStore& operator=(const SampleStore&) = delete;

    // Zero-fills all eight arrays.
    void clear();

    // Stores all eight channels at a slot; a slot past the end is refused (false).
    bool store(std::size_t slot, const Sample& s);

    // Reads by channel and index; indexes past the end read the last slot.
    float analog(std::size_t channel, std::size_t index) const;
    std::int32_t binary(std::size_t channel, std::size_t index) const;
    Sample sampleAt(std::size_t index) const;
    // Whether the slot holds the gap marker (Sample::gap) instead of a sample.
    bool isGap(std::size_t index) const;
    // Gap slots among the first `count`.
    std::size_t gapCount(std::size_t count) const;

    // Drops the oldest n samples of a full trigger-mode store: elements n..4999 of every
    // array move to 0..4999-n; elements 5000..5099 are not touched.
    void dropOldest(std::size_t n);

    // Copies the value at `slot` into the `count` following slots (as far as they exist), so
    // the trace drawn to the end of the recording does not fall to 0.
    void repeatLast(std::size_t slot, std::size_t count);

    // Raw little-endian image for the project file.
    bool encode(std::span<std::uint8_t> out) const;
    bool decode(std::span<const std::uint8_t> in);
};

static_assert(sizeof(std::atomic<float>) == 4 && std::atomic<float>::is_always_lock_free);
static_assert(sizeof(std::atomic<std::int32_t>) == 4 && std::atomic<std::int32_t>::is_always_lock_free);
static_assert(sizeof(SampleStore) == SampleStore::Size);
static_assert(offsetof(SampleStore, BinarySamples) == 81600);

// Gaps a step or ramp recording of `recordLength` samples may hold and still count as
// complete: 1 % of its samples, for a line that spoils a frame now and then.
std::size_t acceptedGaps(std::size_t recordLength);

// Seconds per sample: 0.004 in step and ramp mode; in trigger mode 0.004, 0.01, 0.02, 0.04,
// 0.1 or 0.2 by SampleRateIndex. An index outside 0..5 counts as 0.
float samplePeriod(const ScopeSetup& setup);

// Samples in a full recording: AcquisitionTime x 250 in step and ramp mode,
// AcquisitionTime / period rounded in trigger mode; never above the 5000 slots of a recording
// and never below 0, whatever a loaded file holds.
std::size_t recordLength(const ScopeSetup& setup);

// Time of a sample in seconds: i x period from the start in step and ramp mode; in trigger
// mode counted back from the newest, AcquisitionTime - i x period.
double sampleTime(const ScopeSetup& setup, std::size_t index);

// The nearest index to a time (time / period + 0.5, truncated), by the same two rules,
// clamped to 0..5099.
std::size_t sampleIndex(const ScopeSetup& setup, double seconds);

}  // namespace pl::blocks
