/*
 * Supplies the constant table for a page with three radio groups in three columns and three more
 * side by side in one frame below them. ParameterPage walks the rows in order, creates the widgets
 * and stores the index of the chosen button in the named field. Nothing here changes at run time.
 */
#include "parameters/DisplayKeysPage.h"

#include "text/TextIds.h"

namespace pl::ui {

namespace {

// wideGroup() lays these out in two columns: (8 + 2 - 1) / 2 gives 4 per column, so indices 0 to 3
// stand left and 4 to 7 right.
constexpr ButtonDef kDisplay[] = {
    {0, {1284, text::id::PressureInBar, "Pressure in bar"}},
    {1, {1286, text::id::PressureInPsi, "Pressure in psi"}},
    {2, {1287, text::id::PressureInMpa, "Pressure in MPa"}},
    {3, {1610, text::id::PressureInCmHg, "Pressure in cmHg"}},
    {4, {1289, text::id::PressureInMH2O, "Pressure in mH2O"}},
    {5, {1616, text::id::SetpointInPercent, "Setpoint in %"}},
    {6, {1618, text::id::AnalogIn2InPercent, "Analog In2 in %"}},
    {7, {1292, text::id::AnalogOutInPercent, "Analog Out in %"}},
};
// The index is what gets stored, and control ids need not follow its order: OFF is index 0 with
// the higher id 1496.
constexpr ButtonDef kKeyLock[] = {
    {0, {1496, text::id::Off, "OFF"}},
    {1, {1495, text::id::On, "ON"}},
};
constexpr ButtonDef kKeyFunction[] = {
    {0, {1499, text::id::Disabled, "Disabled"}},
    {1, {1500, text::id::KeyManualSetpoint, "Manual Setpoint"}},
    {2, {1501, text::id::KeyMenu, "Menu"}},
    {3, {1502, text::id::KeyReserve, "Reserve"}},
};
// The LED groups share frame 0, which is marked as below, so their column number 0 has no effect
// on where they stand.
constexpr ButtonDef kGreen[] = {
    {0, {1508, text::id::Disabled, "Disabled"}},
    {1, {1509, text::id::LedDigitalOut, "Digital OUT"}},
    {2, {1510, text::id::LedSupplyVoltage, "Supply Volt."}},
    {3, {1511, text::id::LedOvertemperature, "Overtemp."}},
};
constexpr ButtonDef kYellow[] = {
    {0, {1513, text::id::Disabled, "Disabled"}},
    {1, {1514, text::id::LedCommunication, "Communication"}},
    {2, {1515, text::id::LedManualSetpoint, "Manual Setpoint"}},
    {3, {1516, text::id::Autosafe, "Autosafe"}},
};
constexpr ButtonDef kRed[] = {
    {0, {1517, text::id::Disabled, "Disabled"}},
    {1, {1518, text::id::LedErrorSignal, "ERROR Signal"}},
    {2, {1519, text::id::LedRangeSignal, "Range Signal"}},
    {3, {1520, text::id::LedUnderOverVoltage, "Und.-Over Volt."}},
};

// The three LEDs side by side below the display and the keys.
constexpr FrameDef kFrames[] = {{{1504, text::id::LedHeading, "LED Activiation"}, true}};

// clang-format off
constexpr FieldDef kFields[] = {
    wideGroup("DISPLAY_SELECT", 1491, kDisplay, 1493, 0),
    labelledGroup("KEY_LOCK", 1494, kKeyLock, 1497, 1),
    labelledGroup("KEY_FUNCTION", 1498, kKeyFunction, 1503, 2),
    group("LED_GREEN", 1505, kGreen, 1512, 0, 0),
    group("LED_YELLOW", 1506, kYellow, 1239, 0, 0),
    group("LED_RED", 1507, kRed, 1582, 0, 0),
};
// clang-format on

const PageDef kPage{115, {0, text::id::DisplayKeysTab, "Display / Keys"}, kFields, kFrames, 3, nullptr};

}  // namespace

const PageDef& displayKeysPage()
{
    return kPage;
}

}  // namespace pl::ui
