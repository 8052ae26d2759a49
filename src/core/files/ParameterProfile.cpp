#include "files/ParameterProfile.h"

#include <array>
#include <cfloat>
#include <charconv>
#include <limits>

#include "files/ProfileFile.h"

namespace pl::files {

namespace {

using blocks::ParameterSet;

enum class Conversion {
    Integer,   // "%d"
    Decimal1,  // decimal, written "%1.1f"
    Decimal2,  // decimal, written "%1.2f"
    Delay,     // seconds 5, 10, ... 40 <-> index
    CoilOn,    // seconds 0.5, 1, 2, 4 <-> index
    CoilOff,   // seconds 2, 4, ... 16 <-> index
};

struct Parameter {
    const char* section;
    const char* key;
    const char* defaultText;
    Conversion conversion;
    std::int32_t ParameterSet::*integerField;
    float ParameterSet::*decimalField;
};

constexpr Parameter integer(const char* section, const char* key, const char* text,
                            std::int32_t ParameterSet::*f, Conversion c = Conversion::Integer)
{
    return {section, key, text, c, f, nullptr};
}
constexpr Parameter decimal(const char* section, const char* key, const char* text, float ParameterSet::*f,
                            Conversion c)
{
    return {section, key, text, c, nullptr, f};
}

constexpr const char* kControl = "CONTROL_PARAMETER";
constexpr const char* kSetpoint = "SETPOINT_PARAMETER";
constexpr const char* kAnalog = "ANALOG_IN_OUT_PARAMETER";
constexpr const char* kAutosafe = "AUTOSAFE_PARAMETER";
constexpr const char* kDigital = "DIGITAL_INPUT_PARAMETER";
constexpr const char* kDisplay = "DISPLAY_KEYS_PARAMETER";
constexpr const char* kSwitch = "PRESSURE_SWITCH_PARAMETER";
constexpr const char* kError = "ERROR_PARAMETER";

using C = Conversion;
using P = ParameterSet;

// In reading order, which numbers the ShowFlags.
constexpr std::array<Parameter, ParameterProfile::kParameterCount> kParameters{{
    integer(kControl, "FORWARD_OFFSET", "0", &P::FORWARD_OFFSET),
    decimal(kControl, "FORWARD_GAIN", "1.00", &P::FORWARD_GAIN, C::Decimal2),
    decimal(kControl, "PROPORTIONAL_GAIN", "1.0", &P::PROPORTIONAL_GAIN, C::Decimal1),
    decimal(kControl, "INTEGRATION_TIME", "0.1", &P::INTEGRATION_TIME, C::Decimal2),
    integer(kControl, "INTEGRATION_LIMIT", "0", &P::INTEGRATION_LIMIT),
    decimal(kControl, "DEAD_BAND", "0.1", &P::DEAD_BAND, C::Decimal1),
    integer(kControl, "DERIVATION_TIME", "0", &P::DERIVATION_TIME),
    integer(kControl, "PWM_FREQUENCY", "20", &P::PWM_FREQUENCY),
    integer(kControl, "CONTROL_CYCLE_TIME", "1", &P::CONTROL_CYCLE_TIME),
    integer(kControl, "CONTROLLER_STRUCTURE", "0", &P::CONTROLLER_STRUCTURE),
    integer(kControl, "I_VALUE", "0", &P::I_VALUE),
    integer(kSetpoint, "SETPOINT_SIGNAL", "0", &P::SETPOINT_SIGNAL),
    integer(kSetpoint, "SETPOINT_DIRECTION", "0", &P::SETPOINT_DIRECTION),
    integer(kSetpoint, "SHUT_OFF", "0", &P::SHUT_OFF),
    decimal(kSetpoint, "SHUT_OFF_LEVEL", "0.0", &P::SHUT_OFF_LEVEL, C::Decimal1),
    integer(kSetpoint, "SETPOINT_ADJUSTMENT", "0", &P::SETPOINT_ADJUSTMENT),
    integer(kSetpoint, "SETPOINT_OFFSET", "-50", &P::SETPOINT_OFFSET),
    integer(kSetpoint, "SETPOINT_SPAN", "50", &P::SETPOINT_SPAN),
    integer(kSetpoint, "SETPOINT_SELECTION", "0", &P::SETPOINT_SELECTION),
    integer(kSetpoint, "RAMP_FUNCTION", "0", &P::RAMP_FUNCTION),
    decimal(kSetpoint, "RAMP_RISE_TIME", "0.0", &P::RAMP_RISE_TIME, C::Decimal1),
    decimal(kSetpoint, "RAMP_FALL_TIME", "0.0", &P::RAMP_FALL_TIME, C::Decimal1),
    integer(kAnalog, "ANALOG_OUT_SELECT", "0", &P::ANALOG_OUT_SELECT),
    integer(kAnalog, "FEEDBACK_SELECT", "0", &P::FEEDBACK_SELECT),
    integer(kAnalog, "AUTO_ZERO_FEEDBACK", "1", &P::AUTO_ZERO_FEEDBACK),
    integer(kAnalog, "ANALOG_IN_2_SIGNAL", "0", &P::ANALOG_IN_2_SIGNAL),
    integer(kAnalog, "ANALOG_IN_2_DIRECTION", "0", &P::ANALOG_IN_2_DIRECTION),
    integer(kAutosafe, "AUTOSAFE", "0", &P::AUTOSAFE),
    integer(kAutosafe, "OVERTEMPERATURE", "0", &P::OVERTEMPERATURE),
    integer(kAutosafe, "OVERTEMPERATURE_LIMIT", "50", &P::OVERTEMPERATURE_LIMIT),
    integer(kAutosafe, "DELAY_TIME", "5", &P::DELAY_TIME, C::Delay),
    integer(kAutosafe, "COIL_ON_TIME", "0.5", &P::COIL_ON_TIME, C::CoilOn),
    integer(kAutosafe, "COIL_OFF_TIME", "2", &P::COIL_OFF_TIME, C::CoilOff),
    integer(kAutosafe, "OPTION_INPUT_PRESSURE_SENSOR", "0", &P::OPTION_INPUT_PRESSURE_SENSOR),
    integer(kAutosafe, "INPUT_PRESSURE_LIMIT", "0", &P::INPUT_PRESSURE_LIMIT),
    integer(kAutosafe, "AUTOSAFE_SOURCE", "0", &P::AUTOSAFE_SOURCE),
    integer(kAutosafe, "CURRENT_LIMIT_LEVEL", "100", &P::CURRENT_LIMIT_LEVEL),
    integer(kDigital, "SELECT_FUNCTION", "0", &P::SELECT_FUNCTION),
    integer(kDigital, "SELECT_POLARITY", "0", &P::SELECT_POLARITY),
    integer(kDisplay, "DISPLAY_SELECT", "0", &P::DISPLAY_SELECT),
    integer(kDisplay, "KEY_LOCK", "0", &P::KEY_LOCK),
    integer(kDisplay, "KEY_FUNCTION", "0", &P::KEY_FUNCTION),
    integer(kDisplay, "LED_GREEN", "0", &P::LED_GREEN),
    integer(kDisplay, "LED_YELLOW", "0", &P::LED_YELLOW),
    integer(kDisplay, "LED_RED", "0", &P::LED_RED),
    integer(kSwitch, "PRESSURE_SWITCH_OUTPUT_SOURCE", "0", &P::PRESSURE_SWITCH_OUTPUT_SOURCE),
    decimal(kSwitch, "OUTPUT_DELAY", "0.0", &P::OUTPUT_DELAY, C::Decimal1),
    integer(kSwitch, "OUTPUT_MODE", "0", &P::OUTPUT_MODE),
    decimal(kSwitch, "WINDOW_SIZE", "3.0", &P::WINDOW_SIZE, C::Decimal1),
    decimal(kSwitch, "LIMIT_SIZE", "0.0", &P::LIMIT_SIZE, C::Decimal1),
    decimal(kSwitch, "LIMIT_HYSTERESIS", "0.0", &P::LIMIT_HYSTERESIS, C::Decimal1),
    integer(kError, "ERROR_SELECT", "0", &P::ERROR_SELECT),
    integer(kError, "SETPOINT_RANGE_DETECTION", "0", &P::SETPOINT_RANGE_DETECTION),
}};

// The first section is written in an order of its own; the rest follow the reading order.
constexpr std::array<int, 11> kControlWritingOrder{2, 0, 3, 1, 6, 4, 5, 7, 8, 9, 10};

constexpr std::string_view kShow = "SHOW";
constexpr std::string_view kHide = "HIDE";

std::string_view skipBlanks(std::string_view s)
{
    std::size_t i = 0;
    while (i < s.size() &&
           (s[i] == ' ' || s[i] == '\t' || s[i] == '\n' || s[i] == '\r' || s[i] == '\v' || s[i] == '\f')) {
        ++i;
    }
    return s.substr(i);
}

void readValue(const ProfileFile& file, const Parameter& p, ParameterSet& defaults)
{
    const std::string text = file.get(p.section, std::string("VALUE_") + p.key, p.defaultText);
    switch (p.conversion) {
        case Conversion::Integer:
            defaults.*p.integerField = ParameterProfile::toInteger(text);
            break;
        case Conversion::Decimal1:
        case Conversion::Decimal2:
            defaults.*p.decimalField = ParameterProfile::toDecimal(text);
            break;
        case Conversion::Delay:
            defaults.*p.integerField = blocks::delayTimeIndex(ParameterProfile::toInteger(text));
            break;
        case Conversion::CoilOn:
            defaults.*p.integerField = blocks::coilOnTimeIndex(ParameterProfile::toDecimal(text));
            break;
        case Conversion::CoilOff:
            defaults.*p.integerField = blocks::coilOffTimeIndex(ParameterProfile::toInteger(text));
            break;
    }
}

std::string valueText(const Parameter& p, const ParameterSet& defaults)
{
    switch (p.conversion) {
        case Conversion::Integer:
            return std::to_string(defaults.*p.integerField);
        case Conversion::Decimal1:
            return ParameterProfile::formatDecimal(defaults.*p.decimalField, 1);
        case Conversion::Decimal2:
            return ParameterProfile::formatDecimal(defaults.*p.decimalField, 2);
        case Conversion::Delay:
            return std::to_string(blocks::delayTimeSeconds(defaults.*p.integerField));
        case Conversion::CoilOn:
            return ParameterProfile::formatDecimal(blocks::coilOnTimeSeconds(defaults.*p.integerField), 1);
        case Conversion::CoilOff:
            return std::to_string(blocks::coilOffTimeSeconds(defaults.*p.integerField));
    }
    return {};
}

}  // namespace

std::optional<std::string> ParameterProfile::filePath(const std::string& directory)
{
    return ProfileFile::pathIn(directory, kFileName);
}

ProfileProblem ParameterProfile::read(const std::string& directory, blocks::ShowFlags& flags,
                                      ParameterSet& defaults)
{
    const auto path = filePath(directory);
    ProfileFile file(path.value_or(std::string()));
    if (path) file.load();  // a refused path reads as a missing file
    for (int i = 0; i < kParameterCount; ++i) {
        const Parameter& p = kParameters[i];
        flags.Flags[i] = file.get(p.section, p.key, kShow) == kShow ? 1 : 0;
        readValue(file, p, defaults);
    }
    defaults.PARAMETER_SETTING = 0;
    return file.problem();
}

bool ParameterProfile::write(const std::string& directory, const blocks::ShowFlags& flags,
                             const ParameterSet& defaults)
{
    const auto path = filePath(directory);
    if (!path) return false;
    ProfileFile file(*path);
    file.load();
    bool ok = true;
    auto put = [&](int i) {
        const Parameter& p = kParameters[i];
        ok = file.set(p.section, p.key, flags.Flags[i] == 1 ? kShow : kHide) && ok;
        ok = file.set(p.section, std::string("VALUE_") + p.key, valueText(p, defaults)) && ok;
    };
    for (int i : kControlWritingOrder) put(i);
    for (int i = static_cast<int>(kControlWritingOrder.size()); i < kParameterCount; ++i) put(i);
    return file.save() && ok;
}

std::string_view ParameterProfile::key(int index)
{
    if (index < 0 || index >= kParameterCount) return {};
    return kParameters[index].key;
}

int ParameterProfile::flagIndex(std::string_view key)
{
    for (int i = 0; i < kParameterCount; ++i) {
        if (key == kParameters[i].key) return i;
    }
    return -1;
}

std::int32_t ParameterProfile::toInteger(std::string_view text)
{
    text = skipBlanks(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // Saturates instead of overflowing on absurdly long digit runs.
    std::int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') break;
        value = value * 10 + (c - '0');
        if (value > std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1) {
            value = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
        }
    }
    if (negative) value = -value;
    if (value > std::numeric_limits<std::int32_t>::max()) value = std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(value);
}

float ParameterProfile::toDecimal(std::string_view text)
{
    text = skipBlanks(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // Digits, an optional fraction and an optional exponent; no "inf", "nan" or hex forms.
    std::size_t n = 0;
    auto digits = [&] {
        const std::size_t start = n;
        while (n < text.size() && text[n] >= '0' && text[n] <= '9') ++n;
        return n - start;
    };
    std::size_t mantissa = digits();
    if (n < text.size() && text[n] == '.') {
        ++n;
        mantissa += digits();
    }
    if (mantissa == 0) return 0.0f;
    if (n < text.size() && (text[n] == 'e' || text[n] == 'E')) {
        std::size_t e = n + 1;
        if (e < text.size() && (text[e] == '+' || text[e] == '-')) ++e;
        const std::size_t save = n;
        n = e;
        if (digits() == 0) n = save;
    }
    double value = 0.0;
    const auto result = std::from_chars(text.data(), text.data() + n, value, std::chars_format::general);
    // Beyond the range of a double reads as 0; beyond a float as the largest float.
    if (result.ec != std::errc()) value = 0.0;
    if (value > FLT_MAX) value = FLT_MAX;
    const float f = static_cast<float>(value);
    return negative ? -f : f;
}

std::string ParameterProfile::formatDecimal(float value, int decimals)
{
    char buffer[64];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    if (result.ec != std::errc()) return "0";
    return std::string(buffer, result.ptr);
}

}  // namespace pl::files
