#include "values/ParameterDisplay.h"

#include <array>

#include "values/ValueRules.h"

namespace pl::values {

namespace {

using blocks::ParameterField;

// Tab titles of the eight pages; 191 is the dialog's own title.
constexpr unsigned kDialog = 191;
constexpr unsigned kControl = 195;
constexpr unsigned kSetpoint = 214;
constexpr unsigned kAnalog = 242;
constexpr unsigned kAutosafe = 252;
constexpr unsigned kDigitalInput = 265;
constexpr unsigned kDisplayKeys = 279;
constexpr unsigned kDigitalOut = 336;
constexpr unsigned kError = 6;

constexpr ValueText T(unsigned n)
{
    return {n, nullptr};
}
constexpr ValueText F(const char* text)
{
    return {0, text};
}

constexpr ValueText kSetting[] = {T(130), T(132)};
constexpr ValueText kStructure[] = {T(205), T(206), T(207), T(208), T(209), T(210), T(211), T(212)};
constexpr ValueText kHoldReset[] = {T(346), T(347)};
constexpr ValueText kSignal[] = {F("0 - 10 V"), F("0 - 20 mA"), F("4 - 20 mA")};
constexpr ValueText kDirection[] = {T(216), T(215)};
constexpr ValueText kOffOn[] = {T(36), T(35)};
constexpr ValueText kAdjustment[] = {T(216), T(130)};
constexpr ValueText kSelection[] = {T(224), T(225)};
constexpr ValueText kRamp[] = {T(230), T(227), T(228), T(229)};
constexpr ValueText kAnalogOut[] = {T(234), T(235), T(236), T(237), T(238), T(239), T(240), T(241)};
constexpr ValueText kFeedback[] = {T(245), T(246)};
constexpr ValueText kAutosafeSource[] = {T(255), T(335)};
constexpr ValueText kInletOption[] = {T(181), T(252), T(258), T(259)};
constexpr ValueText kFunction[] = {T(181), T(268), T(269), T(271), T(273), T(274), T(275)};
constexpr ValueText kPolarity[] = {T(277), T(278)};
constexpr ValueText kDisplay[] = {T(281), T(282), T(283), T(284), T(285), T(286), T(287), T(288)};
constexpr ValueText kKeyFunction[] = {T(181), T(302), T(292), T(293)};
constexpr ValueText kGreen[] = {T(181), T(298), T(299), T(300)};
constexpr ValueText kYellow[] = {T(181), T(301), T(302), T(252)};
constexpr ValueText kRed[] = {T(181), T(303), T(304), T(305)};
constexpr ValueText kOutputSource[] = {T(307), T(308), T(6), T(309)};
constexpr ValueText kOutputMode[] = {T(312), T(313)};
constexpr ValueText kErrorSelect[] = {T(36), T(318), T(319), T(185), T(320), T(321), T(322), T(323)};
constexpr ValueText kRangeDetection[] = {T(36), F("> 20 mA"), F("< 4 mA"), F("> 20 mA + < 4 mA")};

const std::array<DisplayedParameter, 54> kDisplayed{{
    {"PARAMETER_SETTING", kDialog, kSetting},
    {"FORWARD_OFFSET", kControl, {}},
    {"FORWARD_GAIN", kControl, {}},
    {"PROPORTIONAL_GAIN", kControl, {}},
    {"INTEGRATION_TIME", kControl, {}},
    {"INTEGRATION_LIMIT", kControl, {}},
    {"DEAD_BAND", kControl, {}},
    {"DERIVATION_TIME", kControl, {}},
    {"PWM_FREQUENCY", kControl, {}},
    {"CONTROL_CYCLE_TIME", kControl, {}},
    {"CONTROLLER_STRUCTURE", kControl, kStructure},
    {"I_VALUE", kControl, kHoldReset},
    {"SETPOINT_SIGNAL", kSetpoint, kSignal},
    {"SETPOINT_DIRECTION", kSetpoint, kDirection},
    {"SHUT_OFF", kSetpoint, kOffOn},
    {"SHUT_OFF_LEVEL", kSetpoint, {}},
    {"SETPOINT_ADJUSTMENT", kSetpoint, kAdjustment},
    {"SETPOINT_OFFSET", kSetpoint, {}},
    {"SETPOINT_SPAN", kSetpoint, {}},
    {"SETPOINT_SELECTION", kSetpoint, kSelection},
    {"RAMP_FUNCTION", kSetpoint, kRamp},
    {"RAMP_RISE_TIME", kSetpoint, {}},
    {"RAMP_FALL_TIME", kSetpoint, {}},
    {"ANALOG_OUT_SELECT", kAnalog, kAnalogOut},
    {"FEEDBACK_SELECT", kAnalog, kFeedback},
    {"AUTO_ZERO_FEEDBACK", kAnalog, kOffOn},
    {"ANALOG_IN_2_SIGNAL", kAnalog, kSignal},
    {"ANALOG_IN_2_DIRECTION", kAnalog, kDirection},
    {"AUTOSAFE", kAutosafe, kOffOn},
    {"OVERTEMPERATURE", kAutosafe, kOffOn},
    {"OVERTEMPERATURE_LIMIT", kAutosafe, {}},
    {"AUTOSAFE_SOURCE", kAutosafe, kAutosafeSource},
    {"CURRENT_LIMIT_LEVEL", kAutosafe, {}},
    {"OPTION_INPUT_PRESSURE_SENSOR", kAutosafe, kInletOption},
    {"INPUT_PRESSURE_LIMIT", kAutosafe, {}},
    {"DELAY_TIME", kAutosafe, {}},
    {"COIL_ON_TIME", kAutosafe, {}},
    {"COIL_OFF_TIME", kAutosafe, {}},
    {"SELECT_FUNCTION", kDigitalInput, kFunction},
    {"SELECT_POLARITY", kDigitalInput, kPolarity},
    {"DISPLAY_SELECT", kDisplayKeys, kDisplay},
    {"KEY_LOCK", kDisplayKeys, kOffOn},
    {"KEY_FUNCTION", kDisplayKeys, kKeyFunction},
    {"LED_GREEN", kDisplayKeys, kGreen},
    {"LED_YELLOW", kDisplayKeys, kYellow},
    {"LED_RED", kDisplayKeys, kRed},
    {"PRESSURE_SWITCH_OUTPUT_SOURCE", kDigitalOut, kOutputSource},
    {"OUTPUT_DELAY", kDigitalOut, {}},
    {"OUTPUT_MODE", kDigitalOut, kOutputMode},
    {"WINDOW_SIZE", kDigitalOut, {}},
    {"LIMIT_SIZE", kDigitalOut, {}},
    {"LIMIT_HYSTERESIS", kDigitalOut, {}},
    {"ERROR_SELECT", kError, kErrorSelect},
    {"SETPOINT_RANGE_DETECTION", kError, kRangeDetection},
}};

std::string timingText(std::string_view name, std::int32_t index)
{
    if (name == "DELAY_TIME") return format("%d", blocks::delayTimeSeconds(index));
    if (name == "COIL_ON_TIME") return format("%1.1f", double{blocks::coilOnTimeSeconds(index)});
    return format("%d", blocks::coilOffTimeSeconds(index));
}

}  // namespace

const ParameterField& DisplayedParameter::field() const
{
    // Every name of the table is a field of the record.
    return *blocks::findParameterField(name);
}

std::span<const DisplayedParameter> displayedParameters()
{
    return kDisplayed;
}

const DisplayedParameter* findDisplayed(const ParameterField& field)
{
    for (const DisplayedParameter& d : kDisplayed) {
        if (std::string_view(d.name) == field.name) return &d;
    }
    return nullptr;
}

std::string listText(const ParameterField& field, std::int32_t index, const TextLookup& text)
{
    if (field.kind == ParameterField::Kind::Index) return timingText(field.name, index);
    if (const DisplayedParameter* d = findDisplayed(field)) {
        if (index >= 0 && static_cast<std::size_t>(index) < d->texts.size()) {
            const ValueText& t = d->texts[static_cast<std::size_t>(index)];
            return t.fixed != nullptr ? std::string(t.fixed) : text(t.number);
        }
    }
    return format("%d", index);
}

std::string shownValue(const ParameterField& field, const blocks::ParameterSet& set, const TextLookup& text)
{
    switch (field.kind) {
        case ParameterField::Kind::Enum:
        case ParameterField::Kind::Index:
            return listText(field, set.*field.intField, text);
        case ParameterField::Kind::Decimal:
            return format(field.format, double{set.*field.floatField});
        case ParameterField::Kind::Integer:
        case ParameterField::Kind::ReadOnly:
            break;
    }
    return format(field.format, set.*field.intField);
}

}  // namespace pl::values
