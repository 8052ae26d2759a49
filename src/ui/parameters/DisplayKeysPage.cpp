#include "parameters/DisplayKeysPage.h"

#include "text/TextIds.h"

namespace pl::ui {

namespace {

constexpr ButtonDef kDisplay[] = {
    {0, {1284, 281, "Pressure in bar"}},  {1, {1286, 282, "Pressure in psi"}},
    {2, {1287, 283, "Pressure in MPa"}},  {3, {1610, 284, "Pressure in cmHg"}},
    {4, {1289, 285, "Pressure in mH2O"}}, {5, {1616, 286, "Setpoint in %"}},
    {6, {1618, 287, "Analog In2 in %"}},  {7, {1292, 288, "Analog Out in %"}},
};
constexpr ButtonDef kKeyLock[] = {
    {0, {1496, 36, "OFF"}},
    {1, {1495, 35, "ON"}},
};
constexpr ButtonDef kKeyFunction[] = {
    {0, {1499, 181, "Disabled"}},
    {1, {1500, 291, "Manual Setpoint"}},
    {2, {1501, 292, "Menu"}},
    {3, {1502, 293, "Reserve"}},
};
constexpr ButtonDef kGreen[] = {
    {0, {1508, 181, "Disabled"}},
    {1, {1509, 298, "Digital OUT"}},
    {2, {1510, 299, "Supply Volt."}},
    {3, {1511, 300, "Overtemp."}},
};
constexpr ButtonDef kYellow[] = {
    {0, {1513, 181, "Disabled"}},
    {1, {1514, 301, "Communication"}},
    {2, {1515, 302, "Manual Setpoint"}},
    {3, {1516, 252, "Autosafe"}},
};
constexpr ButtonDef kRed[] = {
    {0, {1517, 181, "Disabled"}},
    {1, {1518, 303, "ERROR Signal"}},
    {2, {1519, 304, "Range Signal"}},
    {3, {1520, 305, "Und.-Over Volt."}},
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
