#include "ParameterField.h"

#include <array>

namespace pl::blocks {

namespace {
using Kind = ParameterField::Kind;

// clang-format off
constexpr std::array<ParameterField, 56> Fields{{
    {"PARAMETER_SETTING", 0x004, Kind::Enum, &ParameterSet::PARAMETER_SETTING, nullptr, "", 0, 1, 0, ""},
    {"FORWARD_OFFSET", 0x008, Kind::Integer, &ParameterSet::FORWARD_OFFSET, nullptr, "%", 0, 40, 1, "%d"},
    {"FORWARD_GAIN", 0x00C, Kind::Decimal, nullptr, &ParameterSet::FORWARD_GAIN, "", 0.00, 2.50, 0.01, "%1.2f"},
    {"PROPORTIONAL_GAIN", 0x010, Kind::Decimal, nullptr, &ParameterSet::PROPORTIONAL_GAIN, "", 0.1, 20.0, 0.1, "%1.1f"},
    {"INTEGRATION_TIME", 0x014, Kind::Decimal, nullptr, &ParameterSet::INTEGRATION_TIME, "s", 0.05, 10.00, 0.05, "%1.2f"},
    {"INTEGRATION_LIMIT", 0x018, Kind::Integer, &ParameterSet::INTEGRATION_LIMIT, nullptr, "%", 0, 100, 1, "%d"},
    {"DEAD_BAND", 0x01C, Kind::Decimal, nullptr, &ParameterSet::DEAD_BAND, "%", 0.1, 10.0, 0.1, "%1.1f"},
    {"DERIVATION_TIME", 0x020, Kind::Integer, &ParameterSet::DERIVATION_TIME, nullptr, "ms", 0, 255, 1, "%d"},
    {"PWM_FREQUENCY", 0x024, Kind::Integer, &ParameterSet::PWM_FREQUENCY, nullptr, "Hz", 20, 2000, 10, "%d"},
    {"CONTROL_CYCLE_TIME", 0x028, Kind::Integer, &ParameterSet::CONTROL_CYCLE_TIME, nullptr, "ms", 1, 100, 1, "%d"},
    {"CONTROLLER_STRUCTURE", 0x02C, Kind::Enum, &ParameterSet::CONTROLLER_STRUCTURE, nullptr, "", 0, 7, 0, ""},
    {"SETPOINT_SIGNAL", 0x030, Kind::Enum, &ParameterSet::SETPOINT_SIGNAL, nullptr, "", 0, 2, 0, ""},
    {"SETPOINT_DIRECTION", 0x034, Kind::Enum, &ParameterSet::SETPOINT_DIRECTION, nullptr, "", 0, 1, 0, ""},
    {"SHUT_OFF", 0x038, Kind::Enum, &ParameterSet::SHUT_OFF, nullptr, "", 0, 1, 0, ""},
    {"SHUT_OFF_LEVEL", 0x03C, Kind::Decimal, nullptr, &ParameterSet::SHUT_OFF_LEVEL, "%", 0.0, 10.0, 0.1, "%1.1f"},
    {"SETPOINT_ADJUSTMENT", 0x040, Kind::Enum, &ParameterSet::SETPOINT_ADJUSTMENT, nullptr, "", 0, 1, 0, ""},
    {"SETPOINT_OFFSET", 0x044, Kind::Integer, &ParameterSet::SETPOINT_OFFSET, nullptr, "%", -50, 100, 1, "%d"},
    {"SETPOINT_SPAN", 0x048, Kind::Integer, &ParameterSet::SETPOINT_SPAN, nullptr, "%", 10, 150, 1, "%d"},
    {"SETPOINT_SELECTION", 0x04C, Kind::Enum, &ParameterSet::SETPOINT_SELECTION, nullptr, "", 0, 1, 0, ""},
    {"RAMP_FUNCTION", 0x050, Kind::Enum, &ParameterSet::RAMP_FUNCTION, nullptr, "", 0, 3, 0, ""},
    {"RAMP_RISE_TIME", 0x054, Kind::Decimal, nullptr, &ParameterSet::RAMP_RISE_TIME, "s", 0.0, 20.0, 0.1, "%1.1f"},
    {"RAMP_FALL_TIME", 0x058, Kind::Decimal, nullptr, &ParameterSet::RAMP_FALL_TIME, "s", 0.0, 20.0, 0.1, "%1.1f"},
    {"ANALOG_OUT_SELECT", 0x05C, Kind::Enum, &ParameterSet::ANALOG_OUT_SELECT, nullptr, "", 0, 7, 0, ""},
    {"FEEDBACK_SELECT", 0x060, Kind::Enum, &ParameterSet::FEEDBACK_SELECT, nullptr, "", 0, 1, 0, ""},
    {"AUTO_ZERO_FEEDBACK", 0x064, Kind::Enum, &ParameterSet::AUTO_ZERO_FEEDBACK, nullptr, "", 0, 1, 0, ""},
    {"AUTO_ZERO_VALUE", 0x068, Kind::ReadOnly, &ParameterSet::AUTO_ZERO_VALUE, nullptr, "", 0, 0, 0, "%d"},
    {"ANALOG_IN_2_SIGNAL", 0x06C, Kind::Enum, &ParameterSet::ANALOG_IN_2_SIGNAL, nullptr, "", 0, 2, 0, ""},
    {"ANALOG_IN_2_DIRECTION", 0x070, Kind::Enum, &ParameterSet::ANALOG_IN_2_DIRECTION, nullptr, "", 0, 1, 0, ""},
    {"AUTOSAFE", 0x074, Kind::Enum, &ParameterSet::AUTOSAFE, nullptr, "", 0, 1, 0, ""},
    {"OVERTEMPERATURE", 0x078, Kind::Enum, &ParameterSet::OVERTEMPERATURE, nullptr, "", 0, 1, 0, ""},
    {"OVERTEMPERATURE_LIMIT", 0x07C, Kind::Integer, &ParameterSet::OVERTEMPERATURE_LIMIT, nullptr, "°C", 50, 120, 1, "%d"},
    {"AUTOSAFE_SOURCE", 0x080, Kind::Enum, &ParameterSet::AUTOSAFE_SOURCE, nullptr, "", 0, 1, 0, ""},
    {"CURRENT_LIMIT_LEVEL", 0x084, Kind::Integer, &ParameterSet::CURRENT_LIMIT_LEVEL, nullptr, "mA", 100, 2000, 10, "%d"},
    {"OPTION_INPUT_PRESSURE_SENSOR", 0x088, Kind::Enum, &ParameterSet::OPTION_INPUT_PRESSURE_SENSOR, nullptr, "", 0, 3, 0, ""},
    {"INPUT_PRESSURE_LIMIT", 0x08C, Kind::Integer, &ParameterSet::INPUT_PRESSURE_LIMIT, nullptr, "%", 0, 100, 1, "%d"},
    {"DELAY_TIME", 0x090, Kind::Index, &ParameterSet::DELAY_TIME, nullptr, "", 0, 7, 0, ""},
    {"COIL_ON_TIME", 0x094, Kind::Index, &ParameterSet::COIL_ON_TIME, nullptr, "", 0, 3, 0, ""},
    {"COIL_OFF_TIME", 0x098, Kind::Index, &ParameterSet::COIL_OFF_TIME, nullptr, "", 0, 7, 0, ""},
    {"SELECT_FUNCTION", 0x09C, Kind::Enum, &ParameterSet::SELECT_FUNCTION, nullptr, "", 0, 6, 0, ""},
    {"SELECT_POLARITY", 0x0A0, Kind::Enum, &ParameterSet::SELECT_POLARITY, nullptr, "", 0, 1, 0, ""},
    {"DISPLAY_SELECT", 0x0A4, Kind::Enum, &ParameterSet::DISPLAY_SELECT, nullptr, "", 0, 7, 0, ""},
    {"KEY_LOCK", 0x0A8, Kind::Enum, &ParameterSet::KEY_LOCK, nullptr, "", 0, 1, 0, ""},
    {"KEY_FUNCTION", 0x0AC, Kind::Enum, &ParameterSet::KEY_FUNCTION, nullptr, "", 0, 3, 0, ""},
    {"LED_YELLOW", 0x0B0, Kind::Enum, &ParameterSet::LED_YELLOW, nullptr, "", 0, 3, 0, ""},
    {"LED_GREEN", 0x0B4, Kind::Enum, &ParameterSet::LED_GREEN, nullptr, "", 0, 3, 0, ""},
    {"LED_RED", 0x0B8, Kind::Enum, &ParameterSet::LED_RED, nullptr, "", 0, 3, 0, ""},
    {"PRESSURE_SWITCH_OUTPUT_SOURCE", 0x0BC, Kind::Enum, &ParameterSet::PRESSURE_SWITCH_OUTPUT_SOURCE, nullptr, "", 0, 3, 0, ""},
    {"OUTPUT_DELAY", 0x0C0, Kind::Decimal, nullptr, &ParameterSet::OUTPUT_DELAY, "s", 0.0, 10.0, 0.1, "%1.1f"},
    {"OUTPUT_MODE", 0x0C4, Kind::Enum, &ParameterSet::OUTPUT_MODE, nullptr, "", 0, 1, 0, ""},
    {"WINDOW_SIZE", 0x0C8, Kind::Decimal, nullptr, &ParameterSet::WINDOW_SIZE, "%", 1.0, 20.0, 0.1, "%1.1f"},
    {"LIMIT_SIZE", 0x0CC, Kind::Decimal, nullptr, &ParameterSet::LIMIT_SIZE, "%", 0.0, 100.0, 0.5, "%1.1f"},
    {"LIMIT_HYSTERESIS", 0x0D0, Kind::Decimal, nullptr, &ParameterSet::LIMIT_HYSTERESIS, "%", 0.0, 10.0, 0.1, "%1.1f"},
    {"ERROR_SELECT", 0x0D4, Kind::Enum, &ParameterSet::ERROR_SELECT, nullptr, "", 0, 7, 0, ""},
    {"SETPOINT_RANGE_DETECTION", 0x0D8, Kind::Enum, &ParameterSet::SETPOINT_RANGE_DETECTION, nullptr, "", 0, 3, 0, ""},
    {"I_VALUE", 0x0DC, Kind::Enum, &ParameterSet::I_VALUE, nullptr, "", 0, 1, 0, ""},
    {"SLAVE_GAIN", 0x0E4, Kind::Decimal, nullptr, &ParameterSet::SLAVE_GAIN, "", 0.01, 1.00, 0.01, "%1.2f"},
}};
// clang-format on
}  // namespace

std::span<const ParameterField> parameterFields()
{
    return Fields;
}

const ParameterField* findParameterField(std::string_view name)
{
    for (const ParameterField& f : Fields) {
        if (name == f.name) return &f;
    }
    return nullptr;
}

}  // namespace pl::blocks
