/*
 * Holds a recording as analog and binary values per channel and slot, and converts between slots,
 * times and the file image. Single samples go in through store() and come out through analog(),
 * binary() or sampleAt(), on which the gap and repeat functions build. Array elements are accessed
 * with relaxed atomics, so a single value never tears, but a concurrent reader may see a sample
 * partly updated. The free functions at the end derive period, length and time scale from the
 * scope set-up.
 */
#include "SampleStore.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "ByteReader.h"
#include "ByteWriter.h"

namespace pl::blocks {

namespace {
constexpr auto Relaxed = std::memory_order_relaxed;
// Seconds per sample, indexed by SampleRateIndex, so the order matters. The first entry also
// serves the other modes and as the fallback; it matches the factor 250 in recordLength().
constexpr std::array<float, 6> TriggerPeriods{0.004f, 0.01f, 0.02f, 0.04f, 0.1f, 0.2f};
}  // namespace

Sample Sample::gap()
{
    Sample s;
    for (std::size_t c = 0; c < SampleStore::Channels; ++c) {
        s.analog[c] = std::numeric_limits<float>::quiet_NaN();
        s.binary[c] = NoSample;
    }
    return s;
}

bool Sample::isGap() const
{
    // One channel with a real analog or binary value is enough to make this an ordinary sample.
    for (std::size_t c = 0; c < SampleStore::Channels; ++c) {
        if (!std::isnan(analog[c]) || binary[c] != NoSample) return false;
    }
    return true;
}

std::size_t acceptedGaps(std::size_t recordLength)
{
    // Integer division rounds down: a record of 500 accepts 5 gaps, one of 99 accepts none.
    return recordLength / 100;
}

void SampleStore::clear()
{
    for (std::size_t c = 0; c < Channels; ++c) {
        for (std::size_t i = 0; i < Slots; ++i) {
            AnalogSamples[c][i].store(0.0f, Relaxed);
            BinarySamples[c][i].store(0, Relaxed);
        }
    }
}

bool SampleStore::store(std::size_t slot, const Sample& s)
{
    if (slot >= Slots) return false;
    for (std::size_t c = 0; c < Channels; ++c) {
        AnalogSamples[c][slot].store(s.analog[c], Relaxed);
        BinarySamples[c][slot].store(s.binary[c], Relaxed);
    }
    return true;
}

float SampleStore::analog(std::size_t channel, std::size_t index) const
{
    if (channel >= Channels) return 0.0f;
    // An index past the end reads the last slot instead of failing.
    return AnalogSamples[channel][std::min(index, LastSlot)].load(Relaxed);
}

std::int32_t SampleStore::binary(std::size_t channel, std::size_t index) const
{
    if (channel >= Channels) return 0;
    return BinarySamples[channel][std::min(index, LastSlot)].load(Relaxed);
}

Sample SampleStore::sampleAt(std::size_t index) const
{
    Sample s;
    for (std::size_t c = 0; c < Channels; ++c) {
        s.analog[c] = analog(c, index);
        s.binary[c] = binary(c, index);
    }
    return s;
}

bool SampleStore::isGap(std::size_t index) const
{
    return sampleAt(index).isGap();
}

std::size_t SampleStore::gapCount(std::size_t count) const
{
    std::size_t gaps = 0;
    // The cap matters because isGap() clamps its index: without it a gap in the last slot would be
    // counted again for each excess index.
    for (std::size_t i = 0; i < std::min(count, Slots); ++i) gaps += isGap(i) ? 1 : 0;
    return gaps;
}

void SampleStore::dropOldest(std::size_t n)
{
    if (n == 0) return;
    if (n >= MaxRecordLength) {
        // Nothing of the recording survives.
        for (std::size_t c = 0; c < Channels; ++c) {
            for (std::size_t i = 0; i < MaxRecordLength; ++i) {
                AnalogSamples[c][i].store(0.0f, Relaxed);
                BinarySamples[c][i].store(0, Relaxed);
            }
        }
        return;
    }
    for (std::size_t c = 0; c < Channels; ++c) {
        // Ascending order is needed because source and target overlap: with n = 3, slot 3 moves to
        // 0 before slot 6 overwrites it. The top n slots keep their old values until new samples
        // are stored there.
        for (std::size_t i = n; i < MaxRecordLength; ++i) {
            AnalogSamples[c][i - n].store(AnalogSamples[c][i].load(Relaxed), Relaxed);
            BinarySamples[c][i - n].store(BinarySamples[c][i].load(Relaxed), Relaxed);
        }
    }
}

void SampleStore::repeatLast(std::size_t slot, std::size_t count)
{
    if (slot >= Slots) return;
    const Sample last = sampleAt(slot);
    // With slot 4 and count 3, slots 5, 6 and 7 receive the copy; the run stops at the end of the
    // store.
    for (std::size_t i = slot + 1; i <= slot + count && i < Slots; ++i) store(i, last);
}

bool SampleStore::encode(std::span<std::uint8_t> out) const
{
    if (out.size() < Size) return false;
    // The size is checked once above: a project saves 40,800 of these words.
    std::uint8_t* p = out.data();
    // The image holds all analog channels first, then all binary ones, each channel complete
    // before the next. Floats go out as their bits, so the NaN of a gap survives saving.
    for (std::size_t c = 0; c < Channels; ++c) {
        for (std::size_t i = 0; i < Slots; ++i, p += 4)
            storeLittleEndian32(p, std::bit_cast<std::uint32_t>(AnalogSamples[c][i].load(Relaxed)));
    }
    for (std::size_t c = 0; c < Channels; ++c) {
        for (std::size_t i = 0; i < Slots; ++i, p += 4)
            storeLittleEndian32(p, static_cast<std::uint32_t>(BinarySamples[c][i].load(Relaxed)));
    }
    return true;
}

bool SampleStore::decode(std::span<const std::uint8_t> in)
{
    // Checked before any slot is touched, so a short input leaves the store unchanged.
    if (in.size() < Size) return false;
    const std::uint8_t* p = in.data();
    for (std::size_t c = 0; c < Channels; ++c) {
        for (std::size_t i = 0; i < Slots; ++i, p += 4)
            AnalogSamples[c][i].store(std::bit_cast<float>(loadLittleEndian32(p)), Relaxed);
    }
    for (std::size_t c = 0; c < Channels; ++c) {
        for (std::size_t i = 0; i < Slots; ++i, p += 4)
            BinarySamples[c][i].store(static_cast<std::int32_t>(loadLittleEndian32(p)), Relaxed);
    }
    return true;
}

float samplePeriod(const ScopeSetup& setup)
{
    if (setup.AcquisitionMode != ScopeSetup::TriggerMode) return TriggerPeriods[0];
    // An index outside the table, as a damaged set-up might hold, falls back to the shortest
    // period.
    if (setup.SampleRateIndex < 0 ||
        setup.SampleRateIndex >= static_cast<std::int32_t>(TriggerPeriods.size())) {
        return TriggerPeriods[0];
    }
    return TriggerPeriods[static_cast<std::size_t>(setup.SampleRateIndex)];
}

std::size_t recordLength(const ScopeSetup& setup)
{
    double samples = 0.0;
    if (setup.AcquisitionMode == ScopeSetup::TriggerMode) {
        // Adding 0.5 rounds to the nearest count. 0.004f is slightly above 0.004, so 2 s gives
        // about 499.99998, which would otherwise be cut to 499 instead of 500.
        samples = std::floor(static_cast<double>(setup.AcquisitionTime) / samplePeriod(setup) + 0.5);
    } else {
        samples = static_cast<double>(setup.AcquisitionTime) * 250.0;
    }
    samples = std::clamp(samples, 0.0, static_cast<double>(SampleStore::MaxRecordLength));
    return static_cast<std::size_t>(samples);
}

double sampleTime(const ScopeSetup& setup, std::size_t index)
{
    const double offset = static_cast<double>(index) * samplePeriod(setup);
    // Trigger mode counts time backwards: slot 0, the oldest, has the full acquisition time and
    // later slots approach 0.
    if (setup.AcquisitionMode == ScopeSetup::TriggerMode) return setup.AcquisitionTime - offset;
    return offset;
}

std::size_t sampleIndex(const ScopeSetup& setup, double seconds)
{
    double fromStart = seconds;
    if (setup.AcquisitionMode == ScopeSetup::TriggerMode) fromStart = setup.AcquisitionTime - seconds;
    // Inverts sampleTime() to the nearest slot. In a 2 s trigger recording at 0.004 s, 1.5 s lies
    // 0.5 s from the start and gives slot 125.
    const double index = std::trunc(fromStart / samplePeriod(setup) + 0.5);
    // NaN and negatives go to the first slot, anything beyond to the last.
    if (!(index > 0.0)) return 0;
    if (index >= static_cast<double>(SampleStore::LastSlot)) return SampleStore::LastSlot;
    return static_cast<std::size_t>(index);
}

}  // namespace pl::blocks
