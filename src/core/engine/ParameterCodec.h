#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "blocks/ParameterField.h"
#include "blocks/ParameterSet.h"

namespace pl::engine {

using blocks::ConfigByte;
using blocks::Encoding;

struct ParameterRow {
    std::string_view stem;
    std::uint8_t readCode;
    std::uint8_t setCode;  // 0: read only, skipped by the write
    Encoding encoding;
    float blocks::ParameterSet::*floatField;
    std::int32_t blocks::ParameterSet::*intField;
    double readFactor;
    double sendFactor;
    int offsetOrLimit;
    ConfigByte config;
    bool heldUntilCc;  // stored only together with the CC answer
};

inline constexpr std::size_t kParameterRowCount = 33;

// What a parameter read keeps between answers: the rows held until the CC answer wait here,
// by their place in the sequence (0 until answered).
struct ParameterReadHold {
    std::array<std::uint8_t, kParameterRowCount> answers{};
};

// The parameter rows in the order both the read and the write run, the configuration
// byte layouts, and the conversions between engineering values and bytes, all derived from
// the parameter catalog.
namespace parameter_codec {
std::span<const ParameterRow> rows();

// trunc(x * factor + 0.05) as a byte: the 0.05 lifts values like 12.999998 over the
// integer. Results outside a byte keep their low byte; non-finite or absurd ones give 0.
std::uint8_t toByte(double x, double factor);
// Half-percent setpoints: trunc(x * 2), no lift.
std::uint8_t toHalfPercentByte(double x);

// The byte the write sends for a row.
std::uint8_t sendByte(const ParameterRow& row, const blocks::ParameterSet& ps, int testFunctionMode);

// Stores a read answer v of a row into the device copy. Returns the test function mode
// echo when the row is CC (bits 6-7), else -1.
int applyRead(const ParameterRow& row, std::uint8_t v, blocks::ParameterSet& device, ParameterReadHold& hold);

std::uint8_t pack(ConfigByte which, const blocks::ParameterSet& ps, int testFunctionMode = 0);
// Unpacks into the fields; returns bits 6-7 for CC (the test function mode echo), else -1.
int unpack(ConfigByte which, std::uint8_t byte, blocks::ParameterSet& ps);

// CA for switching between custom and factory set: OVERTEMPERATURE and AUTOSAFE bits are
// set when the field is 0, the other bits as in pack().
std::uint8_t packCustomFactoryCa(const blocks::ParameterSet& ps);
}  // namespace parameter_codec

}  // namespace pl::engine
