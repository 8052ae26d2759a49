#include "ParameterSet.h"

#include <array>
#include <cmath>

#include "ParameterCatalog.h"
#include "RecordCodec.h"

namespace pl::blocks {

ParameterSet builtInDefaults()
{
    ParameterSet p{};
    // Fields without a default of their own (READ_VALID, SLAVE_GAIN, reserved bytes) stay 0.
    for (const ParameterField& f : kParameterCatalog) {
        if (f.isFloat()) {
            p.*f.floatField = static_cast<float>(f.defaultValue);
        } else {
            p.*f.intField = static_cast<std::int32_t>(f.defaultValue);
        }
    }
    return p;
}

bool encode(const ParameterSet& p, std::span<std::uint8_t> out)
{
    return encodeRecord(p, out);
}

bool decode(std::span<const std::uint8_t> in, ParameterSet& p)
{
    return decodeRecord(in, p);
}

bool sameBits(const ParameterSet& a, const ParameterSet& b)
{
    std::array<std::uint8_t, ParameterSet::Size> ia{};
    std::array<std::uint8_t, ParameterSet::Size> ib{};
    encode(a, ia);
    encode(b, ib);
    return ia == ib;
}

void copyFromDevice(const ParameterSet& device, ParameterSet& current, ParameterSet& working)
{
    current = device;
    working = current;
}

std::int32_t delayTimeSeconds(std::int32_t index)
{
    // Wraps like the valve's 32-bit arithmetic instead of overflowing on a corrupt index.
    return static_cast<std::int32_t>(5u * static_cast<std::uint32_t>(index) + 5u);
}

std::int32_t delayTimeIndex(std::int32_t seconds)
{
    return static_cast<std::int32_t>((static_cast<std::int64_t>(seconds) - 5) / 5);
}

float coilOnTimeSeconds(std::int32_t index)
{
    // ldexp keeps out-of-list indexes from a file defined (no shift by a negative count).
    return std::ldexp(0.5f, index);
}

std::int32_t coilOnTimeIndex(float seconds)
{
    if (seconds == 1.0f) return 1;
    if (seconds == 2.0f) return 2;
    if (seconds == 4.0f) return 3;
    return 0;
}

std::int32_t coilOffTimeSeconds(std::int32_t index)
{
    return static_cast<std::int32_t>(2u * static_cast<std::uint32_t>(index) + 2u);
}

std::int32_t coilOffTimeIndex(std::int32_t seconds)
{
    return static_cast<std::int32_t>((static_cast<std::int64_t>(seconds) - 2) / 2);
}

}  // namespace pl::blocks
