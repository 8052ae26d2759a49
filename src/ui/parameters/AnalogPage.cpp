/*
 * Describes the analog page as constant tables: the button choices, one frame and the fields that
 * refer to them, joined in a single page definition. It has no rules object, so nothing here locks
 * a field or reacts to a click.
 */
#include "parameters/AnalogPage.h"

#include "text/TextIds.h"

namespace pl::ui {

namespace {

constexpr ButtonDef kAnalogOut[] = {
    {0, {1430, text::id::AnalogOutFeedback, "Feedback (x)"}},
    {1, {1431, text::id::AnalogOutSetpoint, "Setpoint (w)"}},
    {2, {1432, text::id::AnalogOutDeviation, "Control Deviation (xd)"}},
    {3, {1433, text::id::AnalogOutControlOutput, "Control Output (y)"}},
    {4, {1434, text::id::AnalogOutPValue, "P - Valve (yp)"}},
    {5, {1435, text::id::AnalogOutIValue, "I - Valve (yi)"}},
    {6, {1436, text::id::AnalogOutDValue, "D - Valve (yd)"}},
    {7, {1437, text::id::AnalogOutForwardValue, "Forward Control (yf)"}},
};
constexpr ButtonDef kFeedback[] = {
    {0, {1441, text::id::InternalSensor, "Internal Sensor"}},
    {1, {1442, text::id::AnalogIn2, "Analog In 2"}},
};
// The control ids run against the values here, 1446 for 0 and 1445 for 1, so neither can be
// computed from the other.
constexpr ButtonDef kAutoZero[] = {
    {0, {1446, text::id::Off, "OFF"}},
    {1, {1445, text::id::On, "ON"}},
};
// With kNoText these buttons have no text id, and the literal range is all the table gives them.
// Their values follow the order 0, 1, 2.
constexpr ButtonDef kSignal[] = {
    {0, {1452, kNoText, "0 - 10 V"}},
    {1, {1453, kNoText, "0 - 20 mA"}},
    {2, {1454, kNoText, "4 - 20 mA"}},
};
constexpr ButtonDef kDirection[] = {
    {0, {1457, text::id::NormalSetpoint, "Normal (0 - 100%)"}},
    {1, {1458, text::id::InverseSetpoint, "Inverse (100% - 0)"}},
};

// The heading belongs to the signal and direction choices of the second input.
constexpr FrameDef kFrames[] = {{{1439, text::id::AnalogIn2Heading, "Analog IN 2"}}};

// clang-format off
constexpr FieldDef kFields[] = {
    group("ANALOG_OUT_SELECT", 1410, kAnalogOut, 1438, 0),
    group("FEEDBACK_SELECT", 1440, kFeedback, 1443, 1),
    group("AUTO_ZERO_FEEDBACK", 1444, kAutoZero, 1447, 1),
    value("AUTO_ZERO_VALUE", 1448, 1449, {1450, text::id::AutoZeroValueNote, "Value is updated only\n after Power Up"}, 1),
    labelledGroup("ANALOG_IN_2_SIGNAL", 1451, kSignal, 1455, 2, 0),
    labelledGroup("ANALOG_IN_2_DIRECTION", 1456, kDirection, 1459, 2, 0),
};
// clang-format on

// The feedback selection follows its profile flag, which the control page changes.
const PageDef kPage{118, {0, text::id::AnalogTab, "Analog IN/OUT"}, kFields, kFrames, 3, nullptr};

}  // namespace

// The definition has static storage, so the reference stays valid for the whole run.
const PageDef& analogPage()
{
    return kPage;
}

}  // namespace pl::ui
