#include "ParameterSet.h"

#include <array>
#include <cmath>

#include "RecordCodec.h"

namespace pl::blocks {

ParameterSet builtInDefaults()
{
    ParameterSet p{};
    p.PARAMETER_SETTING = 0;
    p.FORWARD_OFFSET = 0;
    p.FORWARD_GAIN = 1.00f;
    p.PROPORTIONAL_GAIN = 1.0f;
    p.INTEGRATION_TIME = 0.1f;
    p.INTEGRATION_LIMIT = 0;
    p.DEAD_BAND = 0.1f;
    p.DERIVATION_TIME = 0;
    p.PWM_FREQUENCY = 20;
    p.CONTROL_CYCLE_TIME = 1;
    p.CONTROLLER_STRUCTURE = 0;
    p.SETPOINT_OFFSET = -50;
    p.SETPOINT_SPAN = 50;
    p.AUTO_ZERO_FEEDBACK = 1;
    p.OVERTEMPERATURE_LIMIT = 50;
    p.CURRENT_LIMIT_LEVEL = 100;
    p.WINDOW_SIZE = 3.0f;
    // Everything else (enumerations, levels, timing indexes 0, AUTO_ZERO_VALUE, SLAVE_GAIN,
    // READ_VALID, reserved bytes) stays 0.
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
