/*
 * Supplies the constant table for a page of two radio groups, one per column, which ParameterPage
 * turns into widgets. Buttons with kNoText keep their own text whatever language library is
 * loaded.
 */
#include "parameters/ErrorPage.h"

#include "text/TextIds.h"

namespace pl::ui {

namespace {

// The index is a position in this list and not a bit mask: 3 is overtemperature alone, while range
// plus inactive is 5.
constexpr ButtonDef kErrorSelect[] = {
    {0, {1546, text::id::Off, "Off"}},
    {1, {1547, text::id::ErrorRange, "Range"}},
    {2, {1548, text::id::ErrorInactive, "Inactive (Manual)"}},
    {3, {1549, text::id::Overtemperature, "Overtemperature"}},
    {4, {1550, text::id::ErrorLowInletPressure, "Low Inlet Pressure"}},
    {5, {1551, text::id::ErrorRangeInactive, "Range + Inactive"}},
    {6, {1552, text::id::ErrorRangeInactiveTemperature, "Range + Inactive + Overtemperature"}},
    {7,
     {1553, text::id::ErrorRangeInactiveTemperatureInlet,
      "Range + Inactive + Overtemperature + Inlet Pressure"}},
};
// Value 0 means the supervision is off; with a language library its button reads string 36.
constexpr ButtonDef kRangeDetection[] = {
    {0, {1529, text::id::Off, "Disabled"}},
    {1, {1530, kNoText, "> 20 mA"}},
    {2, {1531, kNoText, "< 4 mA"}},
    {3, {1532, kNoText, "> 20 mA + < 4 mA"}},
};

constexpr FieldDef kFields[] = {
    group("ERROR_SELECT", 1545, kErrorSelect, 1554, 0),
    group("SETPOINT_RANGE_DETECTION", 1528, kRangeDetection, 1533, 1),
};

const PageDef kPage{107, {0, text::id::Error, "ERROR"}, kFields, {}, 2, nullptr};

}  // namespace

const PageDef& errorPage()
{
    return kPage;
}

}  // namespace pl::ui
