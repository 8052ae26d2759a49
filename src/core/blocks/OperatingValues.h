#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

namespace pl::blocks {

// The serial setpoint and whether it is switched on in the valve. 408 bytes, stored raw as
// a project block.
struct OperatingValues {
    static constexpr std::size_t Size = 408;

    float SerialSetpoint = 0.0f;            // percent, 0.0..100.0 in steps of 0.5
    std::int32_t SerialSetpointActive = 0;  // 1 while switched on in the valve
    std::uint8_t Reserved008[400] = {};

    template <class Self, class Visitor>
    static void visit(Self& s, Visitor&& v)
    {
        v(s.SerialSetpoint);
        v(s.SerialSetpointActive);
        v(s.Reserved008);
    }
};

static_assert(sizeof(OperatingValues) == OperatingValues::Size);
static_assert(offsetof(OperatingValues, SerialSetpointActive) == 0x04);
static_assert(offsetof(OperatingValues, Reserved008) == 0x08);

bool encode(const OperatingValues& o, std::span<std::uint8_t> out);
bool decode(std::span<const std::uint8_t> in, OperatingValues& o);

}  // namespace pl::blocks
