#include "parameters/DigitalInputPage.h"

#include "text/TextIds.h"

namespace pl::ui {

namespace {

constexpr ButtonDef kFunction[] = {
    {0, {1560, 181, "Disabled"}},
    {1, {1562, 268, "Manual / Setpoint 1"}, {1561, 267, "Select Setpoint"}},
    {2, {1563, 269, "Analog In 2 / Setpoint 1"}},
    {3, {1565, 271, "Analog In 2 / Internal Sensor"}, {1564, 270, "Select Feedback"}},
    {4, {1567, 273, "Hold / Setpoint"}, {1566, 272, "Select Outlet Pressure"}},
    {5, {1568, 274, "Zero / Setpoint"}},
    {6, {1569, 275, "Max / Setpoint"}},
};
constexpr ButtonDef kPolarity[] = {
    {0, {1557, 277, "high active"}},
    {1, {1558, 278, "low active"}},
};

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
