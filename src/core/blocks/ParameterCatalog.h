/*
 * Builds, at compile time, one table that ties each field of ParameterSet to its range, number
 * format, transfer form, profile entry, page and printed place. Small builder functions create a
 * row of one kind, and calls chained onto them add the parts that not every parameter has. After
 * the table, constexpr checks walk all rows and static_assert stops the build when a row disagrees
 * with the record, two fields share a bit, or the profile, page or printed positions have a gap or
 * a duplicate. field and ordered then give other code its access by name or by position.
 */
#pragma once
#include <array>
#include <cstddef>
#include <string_view>
#include <type_traits>

#include "ParameterField.h"
#include "ParameterSet.h"
#include "text/TextIds.h"

namespace pl::blocks {

namespace catalog {

using PS = ParameterSet;
using Kind = ParameterField::Kind;
namespace id = text::id;

// Sections of the parameter profile.
inline constexpr const char* kControlSection = "CONTROL_PARAMETER";
// The rows of this section take profile positions 11 to 21, in table order and with the same
// number for both profile orders. The two orders differ only in the control section, where
// FORWARD_GAIN for example has 1 and 3.
inline constexpr const char* kSetpointSection = "SETPOINT_PARAMETER";
// AUTO_ZERO_VALUE stands among the analog rows of the table but has no profile entry, since it is
// only reported. The section's positions therefore run on from 22 to 26 without a place for it.
inline constexpr const char* kAnalogSection = "ANALOG_IN_OUT_PARAMETER";
// Positions 27 to 36 do not follow the table here: the three timing rows take 30 to 32, although
// AUTOSAFE_SOURCE with 35 stands before them in the record.
inline constexpr const char* kAutosafeSection = "AUTOSAFE_PARAMETER";
// Two rows only, at positions 37 and 38.
inline constexpr const char* kDigitalSection = "DIGITAL_INPUT_PARAMETER";
// LED_GREEN has position 42 and LED_YELLOW 43, the reverse of their order in the record.
inline constexpr const char* kDisplaySection = "DISPLAY_KEYS_PARAMETER";
// Holds positions 45 to 50, for the output source, delay, mode, window and limit rows.
inline constexpr const char* kSwitchSection = "PRESSURE_SWITCH_PARAMETER";
// Holds positions 51 and 52, the last ones. A new profile row needs the next free number in both
// orders, or the permutation checks below fail.
inline constexpr const char* kErrorSection = "ERROR_PARAMETER";

// The two helpers fill one half of a ValueText each. This one keeps the number of a text from
// text::id and leaves the literal null.
constexpr ValueText numbered(unsigned n)
{
    return {n, nullptr};
}
// For texts that are written out here instead of being looked up by number, such as "4 - 20 mA".
// The pointer is kept as given, so it has to be a string literal or something else that outlives
// the table.
constexpr ValueText fixed(const char* text)
{
    return {0, text};
}

// In this and the following lists the index of a text is the parameter value it names, so
// PARAMETER_SETTING 0 is Custom and 1 is Factory. Reordering a list changes what stored values are
// shown as, and its length must be the row's highest value plus one.
inline constexpr ValueText kSetting[] = {numbered(id::Custom), numbered(id::Factory)};
// Eight texts for the values 0 to 7 of CONTROLLER_STRUCTURE. The last one is a placeholder text,
// kept so that each of the eight values has a name.
inline constexpr ValueText kStructure[] = {
    numbered(id::PController),     numbered(id::PiController),    numbered(id::PdController),
    numbered(id::PidController),   numbered(id::ThreeRangePulse), numbered(id::ThreeRangeProportionalPulse),
    numbered(id::CascadedControl), numbered(id::Reserved2)};
inline constexpr ValueText kHoldReset[] = {numbered(id::IValueHold), numbered(id::IValueReset)};
// Shared by SETPOINT_SIGNAL and ANALOG_IN_2_SIGNAL. Both rows end at 2, so a fourth text would
// need a new maximum in both.
inline constexpr ValueText kSignal[] = {fixed("0 - 10 V"), fixed("0 - 20 mA"), fixed("4 - 20 mA")};
// Shared by the setpoint direction and the direction of analog input 2.
inline constexpr ValueText kDirection[] = {numbered(id::NormalSetpoint), numbered(id::InverseSetpoint)};
// Serves five rows, among them SHUT_OFF and KEY_LOCK, with 0 as off. AUTOSAFE and OVERTEMPERATURE
// use it too and are marked invertedInCustomFactory, but the values in the record still read 0 for
// off and 1 for on.
inline constexpr ValueText kOffOn[] = {numbered(id::Off), numbered(id::On)};
// Value 0 borrows the text of the normal direction from kDirection, so a change to that text shows
// in both places.
inline constexpr ValueText kAdjustment[] = {numbered(id::NormalSetpoint), numbered(id::Custom)};
inline constexpr ValueText kSelection[] = {numbered(id::Setpoint1), numbered(id::AnalogInput2)};
// Four values need two bits. In byte CB they sit at bit 2, between the output source at bit 0 and
// the input polarity at bit 4, and the input function fills bits 5 to 7, so CB has no bit to
// spare.
inline constexpr ValueText kRamp[] = {numbered(id::NoRamp), numbered(id::RisingRamp),
                                      numbered(id::FallingRamp), numbered(id::RisingFallingRamp)};
// Eight values, three bits, at bit 0 of byte CD. The error selection takes bits 3 to 5 and the
// inlet option bits 6 and 7, so none of these three lists can grow past its bits.
inline constexpr ValueText kAnalogOut[] = {
    numbered(id::AnalogOutFeedback),  numbered(id::AnalogOutSetpoint),
    numbered(id::AnalogOutDeviation), numbered(id::AnalogOutControlOutput),
    numbered(id::AnalogOutPValue),    numbered(id::AnalogOutIValue),
    numbered(id::AnalogOutDValue),    numbered(id::AnalogOutForwardValue)};
inline constexpr ValueText kFeedback[] = {numbered(id::InternalSensor), numbered(id::AnalogIn2)};
// The row also hands printsRead a text of its own, ">I", for value 1, which is Overcurrent here.
inline constexpr ValueText kAutosafeSource[] = {numbered(id::OutsideWindow), numbered(id::Overcurrent)};
inline constexpr ValueText kInletOption[] = {numbered(id::Disabled), numbered(id::Autosafe),
                                             numbered(id::OutletPressureDecrease), numbered(id::CoilOff)};
// Seven texts for the values 0 to 6. Three bits could carry one more pattern, but the row's
// maximum of 6 leaves it without a text.
inline constexpr ValueText kFunction[] = {
    numbered(id::Disabled),           numbered(id::ManualSetpoint1),
    numbered(id::AnalogIn2Setpoint1), numbered(id::AnalogIn2InternalSensor),
    numbered(id::HoldSetpoint),       numbered(id::ZeroSetpoint),
    numbered(id::MaxSetpoint)};
inline constexpr ValueText kPolarity[] = {numbered(id::HighActive), numbered(id::LowActive)};
// Eight values at bits 5 to 7 of byte CF, the top of the byte.
inline constexpr ValueText kDisplay[] = {numbered(id::PressureInBar),      numbered(id::PressureInPsi),
                                         numbered(id::PressureInMpa),      numbered(id::PressureInCmHg),
                                         numbered(id::PressureInMH2O),     numbered(id::SetpointInPercent),
                                         numbered(id::AnalogIn2InPercent), numbered(id::AnalogOutInPercent)};
// Byte CE is shared by four lists of four values, two bits each: green at bit 0, yellow at bit 2,
// red at bit 4 and this one at bit 6. A fifth text in any of them would need a third bit, which
// the byte does not have.
inline constexpr ValueText kKeyFunction[] = {numbered(id::Disabled), numbered(id::LedManualSetpoint),
                                             numbered(id::KeyMenu), numbered(id::KeyReserve)};
inline constexpr ValueText kGreen[] = {numbered(id::Disabled), numbered(id::LedDigitalOut),
                                       numbered(id::LedSupplyVoltage), numbered(id::LedOvertemperature)};
inline constexpr ValueText kYellow[] = {numbered(id::Disabled), numbered(id::LedCommunication),
                                        numbered(id::LedManualSetpoint), numbered(id::Autosafe)};
inline constexpr ValueText kRed[] = {numbered(id::Disabled), numbered(id::LedErrorSignal),
                                     numbered(id::LedRangeSignal), numbered(id::LedUnderOverVoltage)};
inline constexpr ValueText kOutputSource[] = {numbered(id::InsideWindow),
                                              numbered(id::InsideWindowAboveLimit), numbered(id::Error),
                                              numbered(id::ErrorBelowLimitOutsideWindow)};
inline constexpr ValueText kOutputMode[] = {numbered(id::NormalHighActive), numbered(id::InverseLowActive)};
// Values 5 to 7 are combinations of the single causes before them, each adding one more: range and
// inactive, then temperature, then inlet.
inline constexpr ValueText kErrorSelect[] = {numbered(id::Off),
                                             numbered(id::ErrorRange),
                                             numbered(id::ErrorInactive),
                                             numbered(id::Overtemperature),
                                             numbered(id::ErrorLowInletPressure),
                                             numbered(id::ErrorRangeInactive),
                                             numbered(id::ErrorRangeInactiveTemperature),
                                             numbered(id::ErrorRangeInactiveTemperatureInlet)};
// Value 3 joins the conditions of values 1 and 2. The row gives printsRead the Disabled text for
// value 0, while the list itself says Off.
inline constexpr ValueText kRangeDetection[] = {numbered(id::Off), fixed("> 20 mA"), fixed("< 4 mA"),
                                                fixed("> 20 mA + < 4 mA")};

// Sets only what every kind of row needs; the rest keeps the defaults of ParameterField. A row
// made from this alone has no member pointer and is turned down by agreesWithRecord, so each
// builder below has to set one.
constexpr ParameterField base(const char* name, std::size_t offset, Kind kind)
{
    ParameterField f;
    f.name = name;
    f.offset = offset;
    f.kind = kind;
    return f;
}

// For whole numbers with a unit and a step. byDefault falls back to 0, so rows whose range leaves
// out 0 pass their own: PWM_FREQUENCY runs from 20 to 2000 and starts at 20.
constexpr ParameterField integer(const char* name, std::size_t offset, std::int32_t PS::*member,
                                 const char* unit, double min, double max, double step, double byDefault = 0)
{
    ParameterField f = base(name, offset, Kind::Integer);
    f.intField = member;
    f.unit = unit;
    f.min = min;
    f.max = max;
    f.step = step;
    f.format = "%d";
    f.defaultValue = byDefault;
    return f;
}

constexpr ParameterField decimal(const char* name, std::size_t offset, float PS::*member, const char* unit,
                                 double min, double max, double step, const char* format,
                                 double byDefault = 0)
{
    ParameterField f = base(name, offset, Kind::Decimal);
    f.floatField = member;
    f.unit = unit;
    f.min = min;
    f.max = max;
    f.step = step;
    f.format = format;
    f.defaultValue = byDefault;
    return f;
}

// A list of positions 0..last.
constexpr ParameterField choice(const char* name, std::size_t offset, std::int32_t PS::*member, int last,
                                double byDefault = 0)
{
    // Only the upper end is set, so last is the highest value and not the number of texts; a list
    // of eight texts takes 7.
    ParameterField f = base(name, offset, Kind::Enum);
    f.intField = member;
    f.max = last;
    f.defaultValue = byDefault;
    return f;
}

// The record holds a position in a series of times, not the time itself, so DELAY_TIME runs from 0
// to 7. The Timing value says which series the position belongs to. rowsAreWhole makes the two go
// together: an Index row needs a Timing, and no other kind may have one.
constexpr ParameterField timing(const char* name, std::size_t offset, std::int32_t PS::*member, int last,
                                Timing seconds)
{
    ParameterField f = base(name, offset, Kind::Index);
    f.intField = member;
    f.max = last;
    f.timing = seconds;
    return f;
}

// No range, step or default is set, because the value comes from the valve and is not edited.
// AUTO_ZERO_VALUE is built this way and passes -1 as its page order, which keeps it out of the
// page sequence.
constexpr ParameterField reported(const char* name, std::size_t offset, std::int32_t PS::*member)
{
    ParameterField f = base(name, offset, Kind::ReadOnly);
    f.intField = member;
    f.format = "%d";
    return f;
}

using E = Encoding;
using B = ConfigByte;

}  // namespace catalog

// One row per parameter, in the record's order. Orders of their own (the telegram sequence,
// the profile's reading and writing order, the pages' and the printed order) are given per row
// and checked below to be complete.
// clang-format off
inline constexpr std::array<ParameterField, 56> kParameterCatalog{{
    catalog::choice("PARAMETER_SETTING", 0x004, &catalog::PS::PARAMETER_SETTING, 1)
        .packed(catalog::B::CA, 6).inverted()
        .onPage(text::id::ParametersTitle, 0, text::id::ParameterSetting, "", catalog::kSetting),
    catalog::integer("FORWARD_OFFSET", 0x008, &catalog::PS::FORWARD_OFFSET, "%", 0, 40, 1)
        .travels(4, "FO", 51, 50, catalog::E::PlainInt).heldUntilCc()
        .inProfile(catalog::kControlSection, 0, 1)
        .onPage(text::id::ControlTab, 1, text::id::ForwardOffset, "Forward Offset / %").printedAt(0),
    catalog::decimal("FORWARD_GAIN", 0x00C, &catalog::PS::FORWARD_GAIN, "", 0.00, 2.50, 0.01, "%1.2f", 1.00)
        .travels(5, "FG", 53, 52, catalog::E::ScaledFloat, 0.01, 100.0).heldUntilCc()
        .inProfile(catalog::kControlSection, 1, 3)
        .onPage(text::id::ControlTab, 2, text::id::ForwardGain, "Forward Gain").printedAt(1),
    catalog::decimal("PROPORTIONAL_GAIN", 0x010, &catalog::PS::PROPORTIONAL_GAIN, "", 0.1, 20.0, 0.1, "%1.1f", 1.0)
        .travels(0, "KP", 2, 1, catalog::E::ScaledFloat, 0.1, 10.0)
        .inProfile(catalog::kControlSection, 2, 0)
        .onPage(text::id::ControlTab, 3, text::id::ProportionalGain, "Proportional Gain").printedAt(2),
    catalog::decimal("INTEGRATION_TIME", 0x014, &catalog::PS::INTEGRATION_TIME, "s", 0.05, 10.00, 0.05, "%1.2f", 0.1)
        .snapping()
        .travels(1, "TI", 4, 3, catalog::E::ScaledFloat, 0.05, 20.0)
        .inProfile(catalog::kControlSection, 3, 2)
        .onPage(text::id::ControlTab, 4, text::id::IntegrationTime, "Integration Time / sec").printedAt(4),
    catalog::integer("INTEGRATION_LIMIT", 0x018, &catalog::PS::INTEGRATION_LIMIT, "%", 0, 100, 1)
        .travels(6, "IL", 55, 54, catalog::E::PlainInt)
        .inProfile(catalog::kControlSection, 4, 5)
        .onPage(text::id::ControlTab, 5, text::id::IntegrationLimit, "Integration Limit / %").printedAt(5),
    catalog::decimal("DEAD_BAND", 0x01C, &catalog::PS::DEAD_BAND, "%", 0.1, 10.0, 0.1, "%1.1f", 0.1)
        .travels(3, "DB", 8, 7, catalog::E::ScaledFloat, 0.1, 10.0)
        .inProfile(catalog::kControlSection, 5, 6)
        .onPage(text::id::ControlTab, 6, text::id::DeadBand, "Dead Band / %").printedAt(6),
    catalog::integer("DERIVATION_TIME", 0x020, &catalog::PS::DERIVATION_TIME, "ms", 0, 255, 1)
        .travels(2, "TD", 6, 5, catalog::E::PlainInt)
        .inProfile(catalog::kControlSection, 6, 4)
        .onPage(text::id::ControlTab, 7, text::id::DerivationTime, "Derivation Time / msec").printedAt(3),
    catalog::integer("PWM_FREQUENCY", 0x024, &catalog::PS::PWM_FREQUENCY, "Hz", 20, 2000, 10, 20)
        .travels(7, "PF", 57, 56, catalog::E::ScaledInt, 10.0, 0.1)
        .inProfile(catalog::kControlSection, 7, 7)
        .onPage(text::id::ControlTab, 8, text::id::PwmFrequency, "PWM Frequency / Hz").printedAt(7),
    catalog::integer("CONTROL_CYCLE_TIME", 0x028, &catalog::PS::CONTROL_CYCLE_TIME, "ms", 1, 100, 1, 1)
        .travels(8, "CY", 59, 58, catalog::E::PlainInt)
        .inProfile(catalog::kControlSection, 8, 8)
        .onPage(text::id::ControlTab, 9, text::id::ControlCycleTime, "Control Cycle Time / msec").printedAt(8),
    catalog::choice("CONTROLLER_STRUCTURE", 0x02C, &catalog::PS::CONTROLLER_STRUCTURE, 7)
        .packed(catalog::B::CC, 0)
        .inProfile(catalog::kControlSection, 9, 9)
        .onPage(text::id::ControlTab, 10, text::id::ControllerStructure, "Controller Structure", catalog::kStructure).printedAt(9),
    catalog::choice("SETPOINT_SIGNAL", 0x030, &catalog::PS::SETPOINT_SIGNAL, 2)
        .travels(10, "SR", 18, 17, catalog::E::LimitedInt, 1.0, 1.0, 2)
        .inProfile(catalog::kSetpointSection, 11, 11)
        .onPage(text::id::SetpointTab, 12, text::id::SetpointSignal, "Setpoint Signal", catalog::kSignal).printedAt(11),
    catalog::choice("SETPOINT_DIRECTION", 0x034, &catalog::PS::SETPOINT_DIRECTION, 1)
        .packed(catalog::B::CA, 4)
        .inProfile(catalog::kSetpointSection, 12, 12)
        .onPage(text::id::SetpointTab, 13, text::id::SetpointDirection, "Setpoint Direction", catalog::kDirection).printedAt(12),
    catalog::choice("SHUT_OFF", 0x038, &catalog::PS::SHUT_OFF, 1)
        .travels(12, "SO", 24, 23, catalog::E::OnOffInt)
        .inProfile(catalog::kSetpointSection, 13, 13)
        .onPage(text::id::SetpointTab, 14, text::id::ShutOff, "Shut Off", catalog::kOffOn).printedAt(13),
    catalog::decimal("SHUT_OFF_LEVEL", 0x03C, &catalog::PS::SHUT_OFF_LEVEL, "%", 0.0, 10.0, 0.1, "%1.1f")
        .travels(13, "SL", 49, 48, catalog::E::ScaledFloat, 0.1, 10.0)
        .inProfile(catalog::kSetpointSection, 14, 14)
        .onPage(text::id::SetpointTab, 15, text::id::ShutOffLevel, "Shut Off Level / %").printedAt(14),
    catalog::choice("SETPOINT_ADJUSTMENT", 0x040, &catalog::PS::SETPOINT_ADJUSTMENT, 1)
        .packed(catalog::B::CA, 7)
        .inProfile(catalog::kSetpointSection, 15, 15)
        .onPage(text::id::SetpointTab, 16, text::id::SetpointAdjustment, "Setpoint Adjustment", catalog::kAdjustment).printedAt(15),
    catalog::integer("SETPOINT_OFFSET", 0x044, &catalog::PS::SETPOINT_OFFSET, "%", -50, 100, 1, -50)
        .travels(14, "OF", 14, 13, catalog::E::OffsetInt, 1.0, 1.0, 50)
        .inProfile(catalog::kSetpointSection, 16, 16)
        .onPage(text::id::SetpointTab, 17, text::id::SetpointOffset, "Setpoint Offset / %").printedAt(16),
    catalog::integer("SETPOINT_SPAN", 0x048, &catalog::PS::SETPOINT_SPAN, "%", 10, 150, 1, 50)
        .travels(15, "SP", 16, 15, catalog::E::PlainInt)
        .inProfile(catalog::kSetpointSection, 17, 17)
        .onPage(text::id::SetpointTab, 18, text::id::SetpointSpan, "Setpoint Span / %").printedAt(17),
    catalog::choice("SETPOINT_SELECTION", 0x04C, &catalog::PS::SETPOINT_SELECTION, 1)
        .packed(catalog::B::CA, 3)
        .inProfile(catalog::kSetpointSection, 18, 18)
        .onPage(text::id::SetpointTab, 19, text::id::SetpointSelection, "Setpoint Selection", catalog::kSelection).printedAt(18),
    catalog::choice("RAMP_FUNCTION", 0x050, &catalog::PS::RAMP_FUNCTION, 3)
        .packed(catalog::B::CB, 2)
        .inProfile(catalog::kSetpointSection, 19, 19)
        .onPage(text::id::SetpointTab, 20, text::id::RampFunction, "Ramp Function", catalog::kRamp).printedAt(19),
    catalog::decimal("RAMP_RISE_TIME", 0x054, &catalog::PS::RAMP_RISE_TIME, "s", 0.0, 20.0, 0.1, "%1.1f")
        .travels(17, "TR", 10, 9, catalog::E::ScaledFloat, 0.1, 10.0)
        .inProfile(catalog::kSetpointSection, 20, 20)
        .onPage(text::id::SetpointTab, 21, text::id::RampRiseTime, "Ramp Rise Time / sec").printedAt(20),
    catalog::decimal("RAMP_FALL_TIME", 0x058, &catalog::PS::RAMP_FALL_TIME, "s", 0.0, 20.0, 0.1, "%1.1f")
        .travels(18, "RF", 67, 66, catalog::E::ScaledFloat, 0.1, 10.0)
        .inProfile(catalog::kSetpointSection, 21, 21)
        .onPage(text::id::SetpointTab, 22, text::id::RampFallTime, "Ramp Fall Time / sec").printedAt(21),
    catalog::choice("ANALOG_OUT_SELECT", 0x05C, &catalog::PS::ANALOG_OUT_SELECT, 7)
        .packed(catalog::B::CD, 0)
        .inProfile(catalog::kAnalogSection, 22, 22)
        .onPage(text::id::AnalogTab, 23, text::id::AnalogOutSelect, "Analog OUT Select", catalog::kAnalogOut).printedAt(22),
    catalog::choice("FEEDBACK_SELECT", 0x060, &catalog::PS::FEEDBACK_SELECT, 1)
        .packed(catalog::B::CA, 1)
        .inProfile(catalog::kAnalogSection, 23, 23)
        .onPage(text::id::AnalogTab, 24, text::id::FeedbackSelect, "Feedback Select", catalog::kFeedback)
        .printedAt(23, text::id::AnalogIn2Heading),
    catalog::choice("AUTO_ZERO_FEEDBACK", 0x064, &catalog::PS::AUTO_ZERO_FEEDBACK, 1, 1)
        .packed(catalog::B::CC, 5)
        .inProfile(catalog::kAnalogSection, 24, 24)
        .onPage(text::id::AnalogTab, 25, text::id::AutoZeroFeedback, "Auto Zero (Feedback x)", catalog::kOffOn).printedAt(24),
    catalog::reported("AUTO_ZERO_VALUE", 0x068, &catalog::PS::AUTO_ZERO_VALUE)
        .travels(20, "AZ", 85, 0, catalog::E::OffsetInt, 1.0, 1.0, 128)
        .onPage(text::id::AnalogTab, -1, text::id::AutoZeroValue, "Auto Zero Value").printedAt(25),
    catalog::choice("ANALOG_IN_2_SIGNAL", 0x06C, &catalog::PS::ANALOG_IN_2_SIGNAL, 2)
        .travels(21, "FR", 20, 19, catalog::E::PlainInt)
        .inProfile(catalog::kAnalogSection, 25, 25)
        .onPage(text::id::AnalogTab, 26, text::id::AnalogIn2Signal, "Analog In 2 Signal", catalog::kSignal).printedAt(26),
    catalog::choice("ANALOG_IN_2_DIRECTION", 0x070, &catalog::PS::ANALOG_IN_2_DIRECTION, 1)
        .packed(catalog::B::CA, 2)
        .inProfile(catalog::kAnalogSection, 26, 26)
        .onPage(text::id::AnalogTab, 27, text::id::AnalogIn2Direction, "Analog In 2 Direction", catalog::kDirection).printedAt(27),
    catalog::choice("AUTOSAFE", 0x074, &catalog::PS::AUTOSAFE, 1)
        .packed(catalog::B::CA, 5).invertedInCustomFactory()
        .inProfile(catalog::kAutosafeSection, 27, 27)
        .onPage(text::id::Autosafe, 28, text::id::Autosafe, "Autosafe", catalog::kOffOn).printedAt(28),
    catalog::choice("OVERTEMPERATURE", 0x078, &catalog::PS::OVERTEMPERATURE, 1)
        .packed(catalog::B::CA, 0).invertedInCustomFactory()
        .inProfile(catalog::kAutosafeSection, 28, 28)
        .onPage(text::id::Autosafe, 29, text::id::Overtemperature, "Overtemperature", catalog::kOffOn).printedAt(29),
    catalog::integer("OVERTEMPERATURE_LIMIT", 0x07C, &catalog::PS::OVERTEMPERATURE_LIMIT, "°C", 50, 120, 1, 50)
        .travels(22, "TL", 69, 68, catalog::E::PlainInt)
        .inProfile(catalog::kAutosafeSection, 29, 29)
        .onPage(text::id::Autosafe, 30, text::id::TemperatureLimit, "Temperature Limit / °C").printedAt(30),
    catalog::choice("AUTOSAFE_SOURCE", 0x080, &catalog::PS::AUTOSAFE_SOURCE, 1)
        .packed(catalog::B::CF, 0)
        .inProfile(catalog::kAutosafeSection, 35, 35)
        .onPage(text::id::Autosafe, 31, text::id::AutosafeSource, "Autosafe Source", catalog::kAutosafeSource).printedAt(31)
        .printsRead(1, catalog::fixed(">I")),
    catalog::integer("CURRENT_LIMIT_LEVEL", 0x084, &catalog::PS::CURRENT_LIMIT_LEVEL, "mA", 100, 2000, 10, 100)
        .travels(24, "AS", 73, 72, catalog::E::ScaledInt, 10.0, 0.1)
        .inProfile(catalog::kAutosafeSection, 36, 36)
        .onPage(text::id::Autosafe, 32, text::id::CurrentLimitLevel, "Current Limit Level / mA").printedAt(32),
    catalog::choice("OPTION_INPUT_PRESSURE_SENSOR", 0x088, &catalog::PS::OPTION_INPUT_PRESSURE_SENSOR, 3)
        .packed(catalog::B::CD, 6)
        .inProfile(catalog::kAutosafeSection, 33, 33)
        .onPage(text::id::Autosafe, 33, text::id::InletPressureOption, "Option: Inlet Pressure Sensor", catalog::kInletOption)
        .printedAt(36),
    catalog::integer("INPUT_PRESSURE_LIMIT", 0x08C, &catalog::PS::INPUT_PRESSURE_LIMIT, "%", 0, 100, 1)
        .travels(25, "IP", 75, 74, catalog::E::PlainInt)
        .inProfile(catalog::kAutosafeSection, 34, 34)
        .onPage(text::id::Autosafe, 34, text::id::InletPressureLimit, "Inlet Pressure Limit / %").printedAt(37),
    catalog::timing("DELAY_TIME", 0x090, &catalog::PS::DELAY_TIME, 7, Timing::Delay)
        .packed(catalog::B::AL, 0)
        .inProfile(catalog::kAutosafeSection, 30, 30)
        .onPage(text::id::Autosafe, 35, text::id::DelayTime, "Delay Time / sec").printedAt(33, text::id::AutosafeTimingHeading),
    catalog::timing("COIL_ON_TIME", 0x094, &catalog::PS::COIL_ON_TIME, 3, Timing::CoilOn)
        .packed(catalog::B::AL, 6)
        .inProfile(catalog::kAutosafeSection, 31, 31)
        .onPage(text::id::Autosafe, 36, text::id::CoilOnTime, "Coil ON Time / sec").printedAt(34),
    catalog::timing("COIL_OFF_TIME", 0x098, &catalog::PS::COIL_OFF_TIME, 7, Timing::CoilOff)
        .packed(catalog::B::AL, 3)
        .inProfile(catalog::kAutosafeSection, 32, 32)
        .onPage(text::id::Autosafe, 37, text::id::CoilOffTime, "Coil OFF Time / sec").printedAt(35),
    catalog::choice("SELECT_FUNCTION", 0x09C, &catalog::PS::SELECT_FUNCTION, 6)  // pattern 7 is no function
        .packed(catalog::B::CB, 5)
        .inProfile(catalog::kDigitalSection, 37, 37)
        .onPage(text::id::DigitalInputTab, 38, text::id::SelectFunction, "Select Function (active / inactive)", catalog::kFunction)
        .printedAt(38),
    catalog::choice("SELECT_POLARITY", 0x0A0, &catalog::PS::SELECT_POLARITY, 1)
        .packed(catalog::B::CB, 4)
        .inProfile(catalog::kDigitalSection, 38, 38)
        .onPage(text::id::DigitalInputTab, 39, text::id::SelectPolarity, "Select Polarity", catalog::kPolarity).printedAt(39),
    catalog::choice("DISPLAY_SELECT", 0x0A4, &catalog::PS::DISPLAY_SELECT, 7)  // CF bits 3-4 stay 0
        .packed(catalog::B::CF, 5)
        .inProfile(catalog::kDisplaySection, 39, 39)
        .onPage(text::id::DisplayKeysTab, 40, text::id::DisplaySelect, "Display Select", catalog::kDisplay).printedAt(40),
    catalog::choice("KEY_LOCK", 0x0A8, &catalog::PS::KEY_LOCK, 1)
        .packed(catalog::B::CF, 1)
        .inProfile(catalog::kDisplaySection, 40, 40)
        .onPage(text::id::DisplayKeysTab, 41, text::id::KeyLock, "Key Look", catalog::kOffOn).printedAt(41),
    catalog::choice("KEY_FUNCTION", 0x0AC, &catalog::PS::KEY_FUNCTION, 3)
        .packed(catalog::B::CE, 6)
        .inProfile(catalog::kDisplaySection, 41, 41)
        .onPage(text::id::DisplayKeysTab, 42, text::id::KeyFunction, "Key Function", catalog::kKeyFunction).printedAt(42),
    catalog::choice("LED_YELLOW", 0x0B0, &catalog::PS::LED_YELLOW, 3)
        .packed(catalog::B::CE, 2)
        .inProfile(catalog::kDisplaySection, 43, 43)
        .onPage(text::id::DisplayKeysTab, 44, text::id::Yellow, "YELLOW", catalog::kYellow).printedAt(44),
    catalog::choice("LED_GREEN", 0x0B4, &catalog::PS::LED_GREEN, 3)
        .packed(catalog::B::CE, 0)
        .inProfile(catalog::kDisplaySection, 42, 42)
        .onPage(text::id::DisplayKeysTab, 43, text::id::Green, "GREEN", catalog::kGreen).printedAt(43, text::id::LedHeading),
    catalog::choice("LED_RED", 0x0B8, &catalog::PS::LED_RED, 3)
        .packed(catalog::B::CE, 4)
        .inProfile(catalog::kDisplaySection, 44, 44)
        .onPage(text::id::DisplayKeysTab, 45, text::id::Red, "RED", catalog::kRed).printedAt(45),
    catalog::choice("PRESSURE_SWITCH_OUTPUT_SOURCE", 0x0BC, &catalog::PS::PRESSURE_SWITCH_OUTPUT_SOURCE, 3)
        .packed(catalog::B::CB, 0)
        .inProfile(catalog::kSwitchSection, 45, 45)
        .onPage(text::id::DigitalOutTab, 46, text::id::OutputSource, "Output Source", catalog::kOutputSource).printedAt(46),
    catalog::decimal("OUTPUT_DELAY", 0x0C0, &catalog::PS::OUTPUT_DELAY, "s", 0.0, 10.0, 0.1, "%1.1f")
        .travels(28, "SD", 65, 64, catalog::E::ScaledFloat, 0.1, 10.0)
        .inProfile(catalog::kSwitchSection, 46, 46)
        .onPage(text::id::DigitalOutTab, 47, text::id::WindowDelay, "Window Delay / sec").printedAt(47),
    catalog::choice("OUTPUT_MODE", 0x0C4, &catalog::PS::OUTPUT_MODE, 1)
        .travels(29, "PM", 26, 25, catalog::E::PlainInt)
        .inProfile(catalog::kSwitchSection, 47, 47)
        .onPage(text::id::DigitalOutTab, 48, text::id::OutputMode, "Output Mode", catalog::kOutputMode).printedAt(48),
    catalog::decimal("WINDOW_SIZE", 0x0C8, &catalog::PS::WINDOW_SIZE, "%", 1.0, 20.0, 0.1, "%1.1f", 3.0)
        .travels(30, "PS", 12, 11, catalog::E::ScaledFloat, 0.1, 10.0)
        .inProfile(catalog::kSwitchSection, 48, 48)
        .onPage(text::id::DigitalOutTab, 49, text::id::WindowSize, "Window Size / %").printedAt(49),
    catalog::decimal("LIMIT_SIZE", 0x0CC, &catalog::PS::LIMIT_SIZE, "%", 0.0, 100.0, 0.5, "%1.1f")
        .travels(31, "LS", 61, 60, catalog::E::ScaledFloat, 0.5, 2.0)
        .inProfile(catalog::kSwitchSection, 49, 49)
        .onPage(text::id::DigitalOutTab, 50, text::id::LimitThreshold, "Limit Threshold / %").printedAt(50),
    catalog::decimal("LIMIT_HYSTERESIS", 0x0D0, &catalog::PS::LIMIT_HYSTERESIS, "%", 0.0, 10.0, 0.1, "%1.1f")
        .travels(32, "SH", 63, 62, catalog::E::ScaledFloat, 0.1, 10.0)
        .inProfile(catalog::kSwitchSection, 50, 50)
        .onPage(text::id::DigitalOutTab, 51, text::id::LimitHysteresis, "Limit Hysteresis / %").printedAt(51),
    catalog::choice("ERROR_SELECT", 0x0D4, &catalog::PS::ERROR_SELECT, 7)
        .packed(catalog::B::CD, 3)
        .inProfile(catalog::kErrorSection, 51, 51)
        .onPage(text::id::Error, 52, text::id::ErrorSelect, "ERROR Select", catalog::kErrorSelect).printedAt(52),
    catalog::choice("SETPOINT_RANGE_DETECTION", 0x0D8, &catalog::PS::SETPOINT_RANGE_DETECTION, 3)
        .packed(catalog::B::CC, 3)
        .inProfile(catalog::kErrorSection, 52, 52)
        .onPage(text::id::Error, 53, text::id::SetpointRangeDetection, "Setpoint Range Detection", catalog::kRangeDetection).printedAt(53)
        .printsRead(0, catalog::numbered(text::id::Disabled)),
    catalog::choice("I_VALUE", 0x0DC, &catalog::PS::I_VALUE, 1)
        .packed(catalog::B::CF, 2)
        .inProfile(catalog::kControlSection, 10, 10)
        .onPage(text::id::ControlTab, 11, text::id::IValue, "I-Value", catalog::kHoldReset).printedAt(10),
    // Kept in the project, never sent: the gain of the slave controller in cascaded control.
    catalog::decimal("SLAVE_GAIN", 0x0E4, &catalog::PS::SLAVE_GAIN, "", 0.01, 1.00, 0.01, "%1.2f"),
}};
// clang-format on

namespace catalog {

// The offset of a member, found by walking the record's own field list: a row whose offset
// or member disagrees with the record fails to compile.
template <class T>
constexpr std::size_t recordOffset(T PS::*member)
{
    // A real object is needed because a member pointer cannot be turned into an offset in a
    // constant expression; comparing addresses inside one record can.
    PS record{};
    const T* target = &(record.*member);
    std::size_t offset = 0;
    // Size stands for "not found". No field starts there, so a member that visit does not list can
    // never match a row's offset.
    std::size_t found = PS::Size;
    PS::visit(record, [&](auto& field) {
        // The type is tested at compile time because the address of a field of another type, such
        // as a byte array, could not be compared with target at all.
        if constexpr (std::is_same_v<std::remove_cvref_t<decltype(field)>, T>) {
            if (&field == target) found = offset;
        }
        // Counted for fields of every type, outside the test above, or later offsets would come
        // out too small. The sum equals the real offset only while visit lists the fields in
        // memory order, reserved bytes included, with no padding between them: after two four-byte
        // fields the third is at 8.
        offset += sizeof(field);
    });
    return found;
}

// Checks that a row's kind, member pointer and offset tell the same story. Giving the wrong
// offset, or the member of a neighbouring row, makes the two offsets differ and the build stops.
constexpr bool agreesWithRecord(const ParameterField& f)
{
    // A reported value may be of either type, so for ReadOnly the pointer that is set decides; for
    // all other kinds the kind decides.
    const bool isFloat = f.kind == Kind::Decimal || (f.kind == Kind::ReadOnly && f.floatField != nullptr);
    // Exactly one pointer must be set and it must suit the kind. An Integer row with a float
    // member fails the first half; one with no member at all fails the second, where both sides
    // are false.
    if (isFloat != (f.floatField != nullptr) || isFloat == (f.intField != nullptr)) return false;
    const std::size_t at = isFloat ? recordOffset(f.floatField) : recordOffset(f.intField);
    // Both pointer types lead to four-byte fields, hence the multiple of 4.
    return at == f.offset && f.offset % 4 == 0;
}

// The offsets must rise strictly, so this also proves that no field of the record has two rows.
// Gaps are allowed, as between I_VALUE at 0x0DC and SLAVE_GAIN at 0x0E4.
constexpr bool inRecordOrder()
{
    for (std::size_t i = 1; i < kParameterCatalog.size(); ++i) {
        if (kParameterCatalog[i].offset <= kParameterCatalog[i - 1].offset) return false;
    }
    return true;
}

// Every position 0..count-1 of an order taken exactly once.
template <class Position>
constexpr bool isPermutation(Position position, int count)
{
    // One counter per row is enough, since count comes from counting rows and cannot be larger
    // than the table.
    std::array<int, kParameterCatalog.size()> seen{};
    int taken = 0;
    for (const ParameterField& f : kParameterCatalog) {
        const int p = position(f);
        // A negative position means the row takes no part in this order, as SLAVE_GAIN does in the
        // page and printed orders.
        if (p < 0) continue;
        // The range test has to come first, because it protects the index that follows. The
        // counter is read before it goes up, so the first row at a position sees 0 and passes and
        // a second one sees 1 and fails.
        if (p >= count || seen[static_cast<std::size_t>(p)]++ != 0) return false;
        ++taken;
    }
    // With no duplicate and nothing past the end, an equal count means there is no gap either. For
    // a count of 3, positions 0, 1 and 3 already fail at the 3, and 0 and 1 alone give 2 here.
    return taken == count;
}

// Takes a plain function pointer, so the lambdas passed in must not capture anything.
constexpr int countOf(bool (*has)(const ParameterField&))
{
    int n = 0;
    for (const ParameterField& f : kParameterCatalog) n += has(f) ? 1 : 0;
    return n;
}

// Holds the rules that concern one row at a time, while the checks around it compare rows with
// each other. A new rule on how the parts of a row fit together belongs here, where it applies to
// all rows at once.
constexpr bool rowsAreWhole()
{
    for (const ParameterField& f : kParameterCatalog) {
        if (!agreesWithRecord(f)) return false;
        // Both directions are tested: an Index without a series of times and a series on another
        // kind of row are refused alike.
        if ((f.kind == Kind::Index) != (f.timing != Timing::None)) return false;
        // A list's texts name each of its positions.
        if (!f.shown.texts.empty() && f.shown.texts.size() != static_cast<std::size_t>(f.max) + 1)
            return false;
        // A field either has a telegram of its own or bits in a byte, never both.
        if (f.bits.packed && f.wire.order >= 0) return false;
        // Packed bits hold a small position counted from 0, which only these two kinds are.
        if (f.bits.packed && (f.kind != Kind::Enum && f.kind != Kind::Index)) return false;
        // A section without both positions would be counted in kProfileCount but missing from an
        // order. Testing it here puts the failure on the row rules instead of leaving it to a
        // count that does not add up.
        if (f.profile.section != nullptr && (f.profile.flag < 0 || f.profile.written < 0)) return false;
        // The one snapping rule there is puts a value on the 0.05 grid.
        if (f.snaps && (f.step != 0.05 || !f.floatField)) return false;
    }
    return true;
}

// No two fields share a bit of a configuration byte, and every field fits in its byte.
constexpr bool bitsAreDisjoint()
{
    // Collects the bits taken so far, one mask for each configuration byte.
    std::array<unsigned, kConfigByteCount> used{};
    for (const ParameterField& f : kParameterCatalog) {
        if (!f.bits.packed) continue;
        // ERROR_SELECT has three bits at shift 3: (8 - 1) << 3 is 0x38. ANALOG_OUT_SELECT below it
        // gives 0x07 and OPTION_INPUT_PRESSURE_SENSOR above it 0xC0, so the three fill byte CD
        // without meeting.
        const unsigned mask = ((1u << f.bitWidth()) - 1u) << f.bits.shift;
        // Three bits at shift 6 would give 0x1C0, which runs over the top of the byte.
        if (mask > 0xFFu) return false;
        // The ConfigByte value is the index, so the enumerators have to run from 0 to
        // kConfigByteCount - 1.
        unsigned& u = used[static_cast<std::size_t>(f.bits.byte)];
        if ((u & mask) != 0) return false;
        u |= mask;
    }
    return true;
}

// Counted by section and not by position, so that the permutation checks compare two independent
// facts: a row with a section but no position, or the reverse, does not come out even.
inline constexpr int kProfileCount =
    countOf([](const ParameterField& f) { return f.profile.section != nullptr; });
// Counted from the positions themselves, so for this order the check finds gaps and duplicates but
// cannot notice a row left without a place. The printed count below works the same way.
inline constexpr int kShownCount = countOf([](const ParameterField& f) { return f.shown.order >= 0; });
inline constexpr int kPrintedCount = countOf([](const ParameterField& f) { return f.printed.order >= 0; });

// These run wherever the header is included, so a wrong row stops the build before any code can
// use the table.
static_assert(inRecordOrder());
static_assert(rowsAreWhole());
static_assert(bitsAreDisjoint());
// The two profile orders are checked apart because they are separate numberings: PROPORTIONAL_GAIN
// is 2 in one and 0 in the other. Moving a parameter in one order leaves the other as it is.
static_assert(isPermutation([](const ParameterField& f) { return f.profile.flag; }, kProfileCount));
static_assert(isPermutation([](const ParameterField& f) { return f.profile.written; }, kProfileCount));
static_assert(isPermutation([](const ParameterField& f) { return f.shown.order; }, kShownCount));
static_assert(isPermutation([](const ParameterField& f) { return f.printed.order; }, kPrintedCount));

// The row of a field name; a name no row has fails to compile where it is used as a constant.
constexpr const ParameterField& field(std::string_view name)
{
    // Names are compared exactly, including case, unlike a lookup meant for typed input.
    for (const ParameterField& f : kParameterCatalog) {
        if (name == f.name) return f;
    }
    // Reaching a throw ends constant evaluation, which is what makes a misspelt name a build
    // error. In a call evaluated at run time the same line throws a const char*.
    throw "no such parameter";
}

// The rows in the order one of their positions gives (rows without a position left out).
template <std::size_t N, class Position>
constexpr std::array<const ParameterField*, N> ordered(Position position)
{
    // Starts with null pointers, so an N larger than the number of positions leaves nulls at the
    // end. N should be the count that belongs to the order, such as kShownCount for shown.order;
    // the permutation checks then prove that each slot is filled.
    std::array<const ParameterField*, N> out{};
    for (const ParameterField& f : kParameterCatalog) {
        const int p = position(f);
        // The position is used as the index directly, which sorts in one pass: by page order
        // PARAMETER_SETTING lands in slot 0. There is no check against N, so a smaller N would
        // write past the array. The pointers refer to kParameterCatalog itself and stay valid for
        // the whole run.
        if (p >= 0) out[static_cast<std::size_t>(p)] = &f;
    }
    return out;
}

}  // namespace catalog

}  // namespace pl::blocks
