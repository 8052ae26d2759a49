/*
 * Builds the constant table behind the Digital Out page: two radio groups, four number fields and
 * one titled frame, joined in kPage. No code here reads or changes a parameter; pressureSwitchPage
 * hands out a reference to the one shared table.
 */
#include "parameters/PressureSwitchPage.h"

#include "text/TextIds.h"

namespace pl::ui {

namespace {

constexpr ButtonDef kSource[] = {
    {0, {1592, text::id::InsideWindow, "Inside Window"}},
    {1, {1636, text::id::InsideWindowAboveLimit, "Inside Window and above Limit"}},
    {2, {1521, text::id::Error, "ERROR"}},
    {3, {1522, text::id::ErrorBelowLimitOutsideWindow, "ERROR + Below Limit + Outside Window"}},
};
constexpr ButtonDef kMode[] = {
    {0, {1525, text::id::NormalHighActive, "Normal (high active)"}},
    {1, {1526, text::id::InverseLowActive, "Inverse (low active)"}},
};

constexpr FrameDef kFrames[] = {{{1761, text::id::SwitchLimit, "Limit"}}};

// clang-format off
constexpr FieldDef kFields[] = {
    group("PRESSURE_SWITCH_OUTPUT_SOURCE", 1637, kSource, 1523, 0),
    group("OUTPUT_MODE", 1524, kMode, 1527, 0),
    number("OUTPUT_DELAY", 1534, 1535, 1536, 1537, 1),
    number("WINDOW_SIZE", 1538, 1240, 1241, 1539, 1),
    number("LIMIT_SIZE", 1540, 1584, 1243, 1543, 1, 0),
    number("LIMIT_HYSTERESIS", 1541, 1575, 1245, 1544, 1, 0),
};
// clang-format on

const PageDef kPage{113, {0, text::id::DigitalOutTab, "Digital Out"}, kFields, kFrames, 2, nullptr};

}  // namespace

const PageDef& pressureSwitchPage()
{
    // kPage lives at namespace scope, so the reference outlives the call and each caller sees the
    // same object.
    return kPage;
}

}  // namespace pl::ui
