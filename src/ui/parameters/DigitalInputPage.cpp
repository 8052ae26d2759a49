/*
 * Supplies the constant table from which ParameterPage builds a page of two radio groups. Each
 * button row pairs the index stored in the field with a control id and its texts, and a second
 * caption in a row becomes a heading above that button.
 */
#include "parameters/DigitalInputPage.h"

#include "text/TextIds.h"

namespace pl::ui {

namespace {

constexpr ButtonDef kFunction[] = {
    {0, {1560, text::id::Disabled, "Disabled"}},
    {1,
     {1562, text::id::ManualSetpoint1, "Manual / Setpoint 1"},
     {1561, text::id::SelectSetpoint, "Select Setpoint"}},
    {2, {1563, text::id::AnalogIn2Setpoint1, "Analog In 2 / Setpoint 1"}},
    {3,
     {1565, text::id::AnalogIn2InternalSensor, "Analog In 2 / Internal Sensor"},
     {1564, text::id::SelectFeedback, "Select Feedback"}},
    {4,
     {1567, text::id::HoldSetpoint, "Hold / Setpoint"},
     {1566, text::id::SelectOutletPressure, "Select Outlet Pressure"}},
    {5, {1568, text::id::ZeroSetpoint, "Zero / Setpoint"}},
    {6, {1569, text::id::MaxSetpoint, "Max / Setpoint"}},
};
constexpr ButtonDef kPolarity[] = {
    {0, {1557, text::id::HighActive, "high active"}},
    {1, {1558, text::id::LowActive, "low active"}},
};

// The last argument is the column, so the function group stands in column 0 and the polarity group
// in column 1.
constexpr FieldDef kFields[] = {
    group("SELECT_FUNCTION", 1559, kFunction, 1237, 0),
    group("SELECT_POLARITY", 1556, kPolarity, 1236, 1),
};

const PageDef kPage{116, {0, text::id::DigitalInputTab, "Digital Input"}, kFields, {}, 2, nullptr};

}  // namespace

const PageDef& digitalInputPage()
{
    return kPage;
}

}  // namespace pl::ui
