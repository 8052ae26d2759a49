#include "engine/ParameterCodec.h"

#include <array>
#include <cmath>

namespace pl::engine {
namespace {

using blocks::ParameterSet;
using PS = ParameterSet;

enum class BitsKind : std::uint8_t {
    Value,         // index or flag; an index above max is sent as 0 and read as 0
    InvertedFlag,  // set when the field is 0; reads back as 0 when set, 1 when clear
    TestMode,      // CC bits 6-7: test function mode, not a parameter field
};

struct ConfigField {
    ConfigByte byte;
    std::uint8_t shift;
    std::uint8_t width;
    std::uint8_t max;
    std::int32_t PS::*field;
    BitsKind kind;
    bool invertedInCustomFactory;  // CA bits 0 and 5 in the custom/factory switch
};

constexpr ConfigField F(ConfigByte b, int shift, int width, int max, std::int32_t PS::*field,
                        BitsKind kind = BitsKind::Value, bool cfInverted = false)
{
    return ConfigField{b,
                       static_cast<std::uint8_t>(shift),
                       static_cast<std::uint8_t>(width),
                       static_cast<std::uint8_t>(max),
                       field,
                       kind,
                       cfInverted};
}

using CB_ = ConfigByte;
constexpr std::array kConfigFields = {
    F(CB_::CC, 0, 3, 7, &PS::CONTROLLER_STRUCTURE),
    F(CB_::CC, 3, 2, 3, &PS::SETPOINT_RANGE_DETECTION),
    F(CB_::CC, 5, 1, 1, &PS::AUTO_ZERO_FEEDBACK),
    F(CB_::CC, 6, 2, 3, nullptr, BitsKind::TestMode),

    F(CB_::CA, 0, 1, 1, &PS::OVERTEMPERATURE, BitsKind::Value, true),
    F(CB_::CA, 1, 1, 1, &PS::FEEDBACK_SELECT),
    F(CB_::CA, 2, 1, 1, &PS::ANALOG_IN_2_DIRECTION),
    F(CB_::CA, 3, 1, 1, &PS::SETPOINT_SELECTION),
    F(CB_::CA, 4, 1, 1, &PS::SETPOINT_DIRECTION),
    F(CB_::CA, 5, 1, 1, &PS::AUTOSAFE, BitsKind::Value, true),
    F(CB_::CA, 6, 1, 1, &PS::PARAMETER_SETTING, BitsKind::InvertedFlag),  // set for Custom (0)
    F(CB_::CA, 7, 1, 1, &PS::SETPOINT_ADJUSTMENT),

    F(CB_::CB, 0, 2, 3, &PS::PRESSURE_SWITCH_OUTPUT_SOURCE),
    F(CB_::CB, 2, 2, 3, &PS::RAMP_FUNCTION),
    F(CB_::CB, 4, 1, 1, &PS::SELECT_POLARITY),
    F(CB_::CB, 5, 3, 6, &PS::SELECT_FUNCTION),  // pattern 7 is not a function

    F(CB_::CD, 0, 3, 7, &PS::ANALOG_OUT_SELECT),
    F(CB_::CD, 3, 3, 7, &PS::ERROR_SELECT),
    F(CB_::CD, 6, 2, 3, &PS::OPTION_INPUT_PRESSURE_SENSOR),

    F(CB_::CF, 0, 1, 1, &PS::AUTOSAFE_SOURCE),
    F(CB_::CF, 1, 1, 1, &PS::KEY_LOCK),
    F(CB_::CF, 2, 1, 1, &PS::I_VALUE),
    F(CB_::CF, 5, 3, 7, &PS::DISPLAY_SELECT),  // bits 3-4 stay 0

    F(CB_::AL, 0, 3, 7, &PS::DELAY_TIME),
    F(CB_::AL, 3, 3, 7, &PS::COIL_OFF_TIME),
    F(CB_::AL, 6, 2, 3, &PS::COIL_ON_TIME),

    F(CB_::CE, 0, 2, 3, &PS::LED_GREEN),
    F(CB_::CE, 2, 2, 3, &PS::LED_YELLOW),
    F(CB_::CE, 4, 2, 3, &PS::LED_RED),
    F(CB_::CE, 6, 2, 3, &PS::KEY_FUNCTION),
};

constexpr ParameterRow R(std::string_view stem, int readCode, int setCode, Encoding enc, float PS::*f,
                         std::int32_t PS::*i, double readFactor = 1.0, double sendFactor = 1.0,
                         int offsetOrLimit = 0, ConfigByte cfg = ConfigByte::CC, bool held = false)
{
    return ParameterRow{stem,
                        static_cast<std::uint8_t>(readCode),
                        static_cast<std::uint8_t>(setCode),
                        enc,
                        f,
                        i,
                        readFactor,
                        sendFactor,
                        offsetOrLimit,
                        cfg,
                        held};
}

constexpr ParameterRow Scaled(std::string_view stem, int rd, int st, float PS::*f, double readFactor,
                              double sendFactor)
{
    return R(stem, rd, st, Encoding::ScaledFloat, f, nullptr, readFactor, sendFactor);
}
constexpr ParameterRow ScaledI(std::string_view stem, int rd, int st, std::int32_t PS::*i, double readFactor,
                               double sendFactor)
{
    return R(stem, rd, st, Encoding::ScaledInt, nullptr, i, readFactor, sendFactor);
}
constexpr ParameterRow Plain(std::string_view stem, int rd, int st, std::int32_t PS::*i)
{
    return R(stem, rd, st, Encoding::PlainInt, nullptr, i);
}
constexpr ParameterRow Config(std::string_view stem, int rd, int st, ConfigByte cfg)
{
    return R(stem, rd, st, Encoding::Config, nullptr, nullptr, 1.0, 1.0, 0, cfg);
}

// Both the read and the write run in this order; the write skips AZ.
constexpr std::array kRows = {
    Scaled("KP", 2, 1, &PS::PROPORTIONAL_GAIN, 0.1, 10.0),
    Scaled("TI", 4, 3, &PS::INTEGRATION_TIME, 0.05, 20.0),
    Plain("TD", 6, 5, &PS::DERIVATION_TIME),
    Scaled("DB", 8, 7, &PS::DEAD_BAND, 0.1, 10.0),
    R("FO", 51, 50, Encoding::PlainInt, nullptr, &PS::FORWARD_OFFSET, 1.0, 1.0, 0, ConfigByte::CC, true),
    R("FG", 53, 52, Encoding::ScaledFloat, &PS::FORWARD_GAIN, nullptr, 0.01, 100.0, 0, ConfigByte::CC, true),
    Plain("IL", 55, 54, &PS::INTEGRATION_LIMIT),
    ScaledI("PF", 57, 56, &PS::PWM_FREQUENCY, 10.0, 0.1),
    Plain("CY", 59, 58, &PS::CONTROL_CYCLE_TIME),
    Config("CC", 101, 100, ConfigByte::CC),
    R("SR", 18, 17, Encoding::LimitedInt, nullptr, &PS::SETPOINT_SIGNAL, 1.0, 1.0, 2),
    Config("CA", 97, 96, ConfigByte::CA),
    R("SO", 24, 23, Encoding::OnOffInt, nullptr, &PS::SHUT_OFF),
    Scaled("SL", 49, 48, &PS::SHUT_OFF_LEVEL, 0.1, 10.0),
    R("OF", 14, 13, Encoding::OffsetInt, nullptr, &PS::SETPOINT_OFFSET, 1.0, 1.0, 50),
    Plain("SP", 16, 15, &PS::SETPOINT_SPAN),
    Config("CB", 99, 98, ConfigByte::CB),
    Scaled("TR", 10, 9, &PS::RAMP_RISE_TIME, 0.1, 10.0),
    Scaled("RF", 67, 66, &PS::RAMP_FALL_TIME, 0.1, 10.0),
    Config("CD", 103, 102, ConfigByte::CD),
    R("AZ", 85, 0, Encoding::OffsetInt, nullptr, &PS::AUTO_ZERO_VALUE, 1.0, 1.0, 128),
    Plain("FR", 20, 19, &PS::ANALOG_IN_2_SIGNAL),
    Plain("TL", 69, 68, &PS::OVERTEMPERATURE_LIMIT),
    Config("CF", 107, 106, ConfigByte::CF),
    ScaledI("AS", 73, 72, &PS::CURRENT_LIMIT_LEVEL, 10.0, 0.1),
    Plain("IP", 75, 74, &PS::INPUT_PRESSURE_LIMIT),
    Config("AL", 71, 70, ConfigByte::AL),
    Config("CE", 105, 104, ConfigByte::CE),
    Scaled("SD", 65, 64, &PS::OUTPUT_DELAY, 0.1, 10.0),
    Plain("PM", 26, 25, &PS::OUTPUT_MODE),
    Scaled("PS", 12, 11, &PS::WINDOW_SIZE, 0.1, 10.0),
    Scaled("LS", 61, 60, &PS::LIMIT_SIZE, 0.5, 2.0),
    Scaled("SH", 63, 62, &PS::LIMIT_HYSTERESIS, 0.1, 10.0),
};
static_assert(kRows.size() == 33);

std::uint8_t lowByte(std::int64_t v)
{
    return static_cast<std::uint8_t>(static_cast<std::uint64_t>(v) & 0xFFu);
}

std::uint8_t fieldBits(const ConfigField& f, std::int32_t value, bool customFactory)
{
    std::int32_t bits = 0;
    const bool inverted = f.kind == BitsKind::InvertedFlag || (customFactory && f.invertedInCustomFactory);
    if (inverted) {
        bits = value == 0 ? 1 : 0;
    } else if (value >= 0 && value <= f.max) {
        bits = value;
    }
    return static_cast<std::uint8_t>(bits << f.shift);
}

std::uint8_t packImpl(ConfigByte which, const ParameterSet& ps, int testFunctionMode, bool customFactory)
{
    std::uint8_t byte = 0;
    for (const ConfigField& f : kConfigFields) {
        if (f.byte != which) continue;
        const std::int32_t value = f.kind == BitsKind::TestMode ? testFunctionMode : ps.*(f.field);
        byte = static_cast<std::uint8_t>(byte | fieldBits(f, value, customFactory));
    }
    return byte;
}

}  // namespace

std::span<const ParameterRow> ParameterCodec::rows()
{
    return kRows;
}

std::uint8_t ParameterCodec::toByte(double x, double factor)
{
    const double t = std::trunc(x * factor + 0.05);
    // Out-of-range floating conversions are undefined; such values never come from the pages.
    if (!std::isfinite(t) || t < -2147483648.0 || t > 2147483647.0) return 0;
    return lowByte(static_cast<std::int64_t>(t));
}

std::uint8_t ParameterCodec::toHalfPercentByte(double x)
{
    const double t = std::trunc(x * 2.0);
    if (!std::isfinite(t) || t < -2147483648.0 || t > 2147483647.0) return 0;
    return lowByte(static_cast<std::int64_t>(t));
}

std::uint8_t ParameterCodec::sendByte(const ParameterRow& row, const ParameterSet& ps, int testFunctionMode)
{
    switch (row.encoding) {
        case Encoding::ScaledFloat:
            return toByte(static_cast<double>(ps.*(row.floatField)), row.sendFactor);
        case Encoding::ScaledInt:
            return toByte(static_cast<double>(ps.*(row.intField)), row.sendFactor);
        case Encoding::PlainInt:
        case Encoding::LimitedInt:
            return lowByte(ps.*(row.intField));
        case Encoding::OffsetInt:
            return lowByte(static_cast<std::int64_t>(ps.*(row.intField)) + row.offsetOrLimit);
        case Encoding::OnOffInt:
            return ps.*(row.intField) == 1 ? 1 : 0;
        case Encoding::Config:
            return pack(row.config, ps, testFunctionMode);
    }
    return 0;
}

int ParameterCodec::applyRead(const ParameterRow& row, std::uint8_t v, ParameterSet& device,
                              ParameterReadHold& hold)
{
    if (row.heldUntilCc) {
        if (row.floatField == &PS::FORWARD_GAIN) {
            hold.forwardGain = static_cast<float>(v * row.readFactor);
        } else {
            hold.forwardOffset = v;
        }
        return -1;
    }
    switch (row.encoding) {
        case Encoding::ScaledFloat:
            device.*(row.floatField) = static_cast<float>(v * row.readFactor);
            break;
        case Encoding::ScaledInt:
            device.*(row.intField) = static_cast<std::int32_t>(std::lround(v * row.readFactor));
            break;
        case Encoding::PlainInt:
            device.*(row.intField) = v;
            break;
        case Encoding::OffsetInt:
            device.*(row.intField) = static_cast<std::int32_t>(v) - row.offsetOrLimit;
            break;
        case Encoding::LimitedInt:
            if (v <= row.offsetOrLimit) device.*(row.intField) = v;
            break;
        case Encoding::OnOffInt:
            if (v <= 1) device.*(row.intField) = v;
            break;
        case Encoding::Config:
            if (row.config == ConfigByte::CC) {
                device.FORWARD_OFFSET = hold.forwardOffset;
                device.FORWARD_GAIN = hold.forwardGain;
            }
            return unpack(row.config, v, device);
    }
    return -1;
}

std::uint8_t ParameterCodec::pack(ConfigByte which, const ParameterSet& ps, int testFunctionMode)
{
    return packImpl(which, ps, testFunctionMode, false);
}

std::uint8_t ParameterCodec::packCustomFactoryCa(const ParameterSet& ps)
{
    return packImpl(ConfigByte::CA, ps, 0, true);
}

int ParameterCodec::unpack(ConfigByte which, std::uint8_t byte, ParameterSet& ps)
{
    int echo = -1;
    for (const ConfigField& f : kConfigFields) {
        if (f.byte != which) continue;
        const int bits = (byte >> f.shift) & ((1 << f.width) - 1);
        switch (f.kind) {
            case BitsKind::TestMode:
                echo = bits;
                break;
            case BitsKind::InvertedFlag:
                ps.*(f.field) = bits ? 0 : 1;
                break;
            case BitsKind::Value:
                ps.*(f.field) = bits <= f.max ? bits : 0;
                break;
        }
    }
    return echo;
}

}  // namespace pl::engine
