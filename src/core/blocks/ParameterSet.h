#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

namespace pl::blocks {

// The valve's complete parameter set: 155 little-endian 32-bit words, 620 bytes. The same
// layout serves the current set (stored in project files), the set last read from the valve
// (DeviceParameterSet), the profile defaults and the dialog's working copy. A value-initialised
// record is the cleared record (all bytes 0); builtInDefaults() gives the profile's defaults.
// Values are never range-checked here: out-of-range values from files or the valve are kept.
struct ParameterSet {
    static constexpr std::size_t Size = 620;
    static constexpr std::size_t WordCount = 155;

    std::uint8_t READ_VALID = 0;  // 1 only in the device copy after a complete read
    std::uint8_t ReadValidPadding[3] = {};
    std::int32_t PARAMETER_SETTING = 0;
    std::int32_t FORWARD_OFFSET = 0;
    float FORWARD_GAIN = 0.0f;
    float PROPORTIONAL_GAIN = 0.0f;
    float INTEGRATION_TIME = 0.0f;
    std::int32_t INTEGRATION_LIMIT = 0;
    float DEAD_BAND = 0.0f;
    std::int32_t DERIVATION_TIME = 0;
    std::int32_t PWM_FREQUENCY = 0;
    std::int32_t CONTROL_CYCLE_TIME = 0;
    std::int32_t CONTROLLER_STRUCTURE = 0;
    std::int32_t SETPOINT_SIGNAL = 0;
    std::int32_t SETPOINT_DIRECTION = 0;
    std::int32_t SHUT_OFF = 0;
    float SHUT_OFF_LEVEL = 0.0f;
    std::int32_t SETPOINT_ADJUSTMENT = 0;
    std::int32_t SETPOINT_OFFSET = 0;
    std::int32_t SETPOINT_SPAN = 0;
    std::int32_t SETPOINT_SELECTION = 0;
    std::int32_t RAMP_FUNCTION = 0;
    float RAMP_RISE_TIME = 0.0f;
    float RAMP_FALL_TIME = 0.0f;
    std::int32_t ANALOG_OUT_SELECT = 0;
    std::int32_t FEEDBACK_SELECT = 0;
    std::int32_t AUTO_ZERO_FEEDBACK = 0;
    std::int32_t AUTO_ZERO_VALUE = 0;
    std::int32_t ANALOG_IN_2_SIGNAL = 0;
    std::int32_t ANALOG_IN_2_DIRECTION = 0;
    std::int32_t AUTOSAFE = 0;
    std::int32_t OVERTEMPERATURE = 0;
    std::int32_t OVERTEMPERATURE_LIMIT = 0;
    std::int32_t AUTOSAFE_SOURCE = 0;
    std::int32_t CURRENT_LIMIT_LEVEL = 0;
    std::int32_t OPTION_INPUT_PRESSURE_SENSOR = 0;
    std::int32_t INPUT_PRESSURE_LIMIT = 0;
    std::int32_t DELAY_TIME = 0;
    std::int32_t COIL_ON_TIME = 0;
    std::int32_t COIL_OFF_TIME = 0;
    std::int32_t SELECT_FUNCTION = 0;
    std::int32_t SELECT_POLARITY = 0;
    std::int32_t DISPLAY_SELECT = 0;
    std::int32_t KEY_LOCK = 0;
    std::int32_t KEY_FUNCTION = 0;
    std::int32_t LED_YELLOW = 0;
    std::int32_t LED_GREEN = 0;
    std::int32_t LED_RED = 0;
    std::int32_t PRESSURE_SWITCH_OUTPUT_SOURCE = 0;
    float OUTPUT_DELAY = 0.0f;
    std::int32_t OUTPUT_MODE = 0;
    float WINDOW_SIZE = 0.0f;
    float LIMIT_SIZE = 0.0f;
    float LIMIT_HYSTERESIS = 0.0f;
    std::int32_t ERROR_SELECT = 0;
    std::int32_t SETPOINT_RANGE_DETECTION = 0;
    std::int32_t I_VALUE = 0;
    std::uint8_t Reserved0E0[4] = {};
    float SLAVE_GAIN = 0.0f;
    std::uint8_t Reserved0E8[388] = {};

    // Lists every field in file order; the one place encode() and decode() take the layout from
    // (and the parameter catalog checks its offsets against, at compile time).
    template <class Self, class Visitor>
    static constexpr void visit(Self& s, Visitor&& v)
    {
        v(s.READ_VALID);
        v(s.ReadValidPadding);
        v(s.PARAMETER_SETTING);
        v(s.FORWARD_OFFSET);
        v(s.FORWARD_GAIN);
        v(s.PROPORTIONAL_GAIN);
        v(s.INTEGRATION_TIME);
        v(s.INTEGRATION_LIMIT);
        v(s.DEAD_BAND);
        v(s.DERIVATION_TIME);
        v(s.PWM_FREQUENCY);
        v(s.CONTROL_CYCLE_TIME);
        v(s.CONTROLLER_STRUCTURE);
        v(s.SETPOINT_SIGNAL);
        v(s.SETPOINT_DIRECTION);
        v(s.SHUT_OFF);
        v(s.SHUT_OFF_LEVEL);
        v(s.SETPOINT_ADJUSTMENT);
        v(s.SETPOINT_OFFSET);
        v(s.SETPOINT_SPAN);
        v(s.SETPOINT_SELECTION);
        v(s.RAMP_FUNCTION);
        v(s.RAMP_RISE_TIME);
        v(s.RAMP_FALL_TIME);
        v(s.ANALOG_OUT_SELECT);
        v(s.FEEDBACK_SELECT);
        v(s.AUTO_ZERO_FEEDBACK);
        v(s.AUTO_ZERO_VALUE);
        v(s.ANALOG_IN_2_SIGNAL);
        v(s.ANALOG_IN_2_DIRECTION);
        v(s.AUTOSAFE);
        v(s.OVERTEMPERATURE);
        v(s.OVERTEMPERATURE_LIMIT);
        v(s.AUTOSAFE_SOURCE);
        v(s.CURRENT_LIMIT_LEVEL);
        v(s.OPTION_INPUT_PRESSURE_SENSOR);
        v(s.INPUT_PRESSURE_LIMIT);
        v(s.DELAY_TIME);
        v(s.COIL_ON_TIME);
        v(s.COIL_OFF_TIME);
        v(s.SELECT_FUNCTION);
        v(s.SELECT_POLARITY);
        v(s.DISPLAY_SELECT);
        v(s.KEY_LOCK);
        v(s.KEY_FUNCTION);
        v(s.LED_YELLOW);
        v(s.LED_GREEN);
        v(s.LED_RED);
        v(s.PRESSURE_SWITCH_OUTPUT_SOURCE);
        v(s.OUTPUT_DELAY);
        v(s.OUTPUT_MODE);
        v(s.WINDOW_SIZE);
        v(s.LIMIT_SIZE);
        v(s.LIMIT_HYSTERESIS);
        v(s.ERROR_SELECT);
        v(s.SETPOINT_RANGE_DETECTION);
        v(s.I_VALUE);
        v(s.Reserved0E0);
        v(s.SLAVE_GAIN);
        v(s.Reserved0E8);
    }
};

static_assert(sizeof(ParameterSet) == ParameterSet::Size);
static_assert(offsetof(ParameterSet, READ_VALID) == 0x000);
static_assert(offsetof(ParameterSet, PARAMETER_SETTING) == 0x004);
static_assert(offsetof(ParameterSet, FORWARD_OFFSET) == 0x008);
static_assert(offsetof(ParameterSet, FORWARD_GAIN) == 0x00C);
static_assert(offsetof(ParameterSet, PROPORTIONAL_GAIN) == 0x010);
static_assert(offsetof(ParameterSet, INTEGRATION_TIME) == 0x014);
static_assert(offsetof(ParameterSet, INTEGRATION_LIMIT) == 0x018);
static_assert(offsetof(ParameterSet, DEAD_BAND) == 0x01C);
static_assert(offsetof(ParameterSet, DERIVATION_TIME) == 0x020);
static_assert(offsetof(ParameterSet, PWM_FREQUENCY) == 0x024);
static_assert(offsetof(ParameterSet, CONTROL_CYCLE_TIME) == 0x028);
static_assert(offsetof(ParameterSet, CONTROLLER_STRUCTURE) == 0x02C);
static_assert(offsetof(ParameterSet, SETPOINT_SIGNAL) == 0x030);
static_assert(offsetof(ParameterSet, SETPOINT_DIRECTION) == 0x034);
static_assert(offsetof(ParameterSet, SHUT_OFF) == 0x038);
static_assert(offsetof(ParameterSet, SHUT_OFF_LEVEL) == 0x03C);
static_assert(offsetof(ParameterSet, SETPOINT_ADJUSTMENT) == 0x040);
static_assert(offsetof(ParameterSet, SETPOINT_OFFSET) == 0x044);
static_assert(offsetof(ParameterSet, SETPOINT_SPAN) == 0x048);
static_assert(offsetof(ParameterSet, SETPOINT_SELECTION) == 0x04C);
static_assert(offsetof(ParameterSet, RAMP_FUNCTION) == 0x050);
static_assert(offsetof(ParameterSet, RAMP_RISE_TIME) == 0x054);
static_assert(offsetof(ParameterSet, RAMP_FALL_TIME) == 0x058);
static_assert(offsetof(ParameterSet, ANALOG_OUT_SELECT) == 0x05C);
static_assert(offsetof(ParameterSet, FEEDBACK_SELECT) == 0x060);
static_assert(offsetof(ParameterSet, AUTO_ZERO_FEEDBACK) == 0x064);
static_assert(offsetof(ParameterSet, AUTO_ZERO_VALUE) == 0x068);
static_assert(offsetof(ParameterSet, ANALOG_IN_2_SIGNAL) == 0x06C);
static_assert(offsetof(ParameterSet, ANALOG_IN_2_DIRECTION) == 0x070);
static_assert(offsetof(ParameterSet, AUTOSAFE) == 0x074);
static_assert(offsetof(ParameterSet, OVERTEMPERATURE) == 0x078);
static_assert(offsetof(ParameterSet, OVERTEMPERATURE_LIMIT) == 0x07C);
static_assert(offsetof(ParameterSet, AUTOSAFE_SOURCE) == 0x080);
static_assert(offsetof(ParameterSet, CURRENT_LIMIT_LEVEL) == 0x084);
static_assert(offsetof(ParameterSet, OPTION_INPUT_PRESSURE_SENSOR) == 0x088);
static_assert(offsetof(ParameterSet, INPUT_PRESSURE_LIMIT) == 0x08C);
static_assert(offsetof(ParameterSet, DELAY_TIME) == 0x090);
static_assert(offsetof(ParameterSet, COIL_ON_TIME) == 0x094);
static_assert(offsetof(ParameterSet, COIL_OFF_TIME) == 0x098);
static_assert(offsetof(ParameterSet, SELECT_FUNCTION) == 0x09C);
static_assert(offsetof(ParameterSet, SELECT_POLARITY) == 0x0A0);
static_assert(offsetof(ParameterSet, DISPLAY_SELECT) == 0x0A4);
static_assert(offsetof(ParameterSet, KEY_LOCK) == 0x0A8);
static_assert(offsetof(ParameterSet, KEY_FUNCTION) == 0x0AC);
static_assert(offsetof(ParameterSet, LED_YELLOW) == 0x0B0);
static_assert(offsetof(ParameterSet, LED_GREEN) == 0x0B4);
static_assert(offsetof(ParameterSet, LED_RED) == 0x0B8);
static_assert(offsetof(ParameterSet, PRESSURE_SWITCH_OUTPUT_SOURCE) == 0x0BC);
static_assert(offsetof(ParameterSet, OUTPUT_DELAY) == 0x0C0);
static_assert(offsetof(ParameterSet, OUTPUT_MODE) == 0x0C4);
static_assert(offsetof(ParameterSet, WINDOW_SIZE) == 0x0C8);
static_assert(offsetof(ParameterSet, LIMIT_SIZE) == 0x0CC);
static_assert(offsetof(ParameterSet, LIMIT_HYSTERESIS) == 0x0D0);
static_assert(offsetof(ParameterSet, ERROR_SELECT) == 0x0D4);
static_assert(offsetof(ParameterSet, SETPOINT_RANGE_DETECTION) == 0x0D8);
static_assert(offsetof(ParameterSet, I_VALUE) == 0x0DC);
static_assert(offsetof(ParameterSet, Reserved0E0) == 0x0E0);
static_assert(offsetof(ParameterSet, SLAVE_GAIN) == 0x0E4);
static_assert(offsetof(ParameterSet, Reserved0E8) == 0x0E8);

// The built-in defaults of the parameter profile (used where the profile file gives none), as
// the parameter catalog gives them.
ParameterSet builtInDefaults();

// Little-endian image of the record; `out` / `in` must hold at least ParameterSet::Size bytes,
// otherwise nothing is written or read and false is returned.
bool encode(const ParameterSet& p, std::span<std::uint8_t> out);
bool decode(std::span<const std::uint8_t> in, ParameterSet& p);

// Two copies are equal when all 155 words are equal bit for bit (reserved bytes, READ_VALID
// and SLAVE_GAIN included; 0.0 and -0.0 differ, a NaN equals the same NaN).
bool sameBits(const ParameterSet& a, const ParameterSet& b);

// The Copy button: the device set goes whole, READ_VALID included, into the current set and
// then into the dialog's working copy.
void copyFromDevice(const ParameterSet& device, ParameterSet& current, ParameterSet& working);

// Index <-> seconds of the three autosafe timing fields. Index conversions truncate toward zero.
std::int32_t delayTimeSeconds(std::int32_t index);    // 5 * index + 5
std::int32_t delayTimeIndex(std::int32_t seconds);    // (seconds - 5) / 5
float coilOnTimeSeconds(std::int32_t index);          // 0.5 * 2^index
std::int32_t coilOnTimeIndex(float seconds);          // 0.5, 1, 2, 4 -> 0..3, anything else 0
std::int32_t coilOffTimeSeconds(std::int32_t index);  // 2 * index + 2
std::int32_t coilOffTimeIndex(std::int32_t seconds);  // (seconds - 2) / 2

}  // namespace pl::blocks
