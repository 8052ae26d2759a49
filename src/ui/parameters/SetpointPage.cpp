/*
 * Describes the Setpoint page as constant tables and adds the one piece of logic it has, which
 * decides what number fields are locked. kPage carries the address of kRules next to the field
 * table, so the lock rule travels with the page. SetpointRules keeps no state: its answer depends
 * on the field and the ParameterSet passed in.
 */
#include "parameters/SetpointPage.h"

#include "blocks/ParameterSet.h"
#include "parameters/PageRules.h"
#include "text/TextIds.h"

namespace pl::ui {

namespace {

constexpr ButtonDef kSignal[] = {
    {0, {1393, kNoText, "0 - 10 V"}},
    {1, {1633, kNoText, "0 - 20 mA"}},
    {2, {1402, kNoText, "4 - 20 mA"}},
};
constexpr ButtonDef kDirection[] = {
    {0, {1404, text::id::NormalSetpoint, "Normal (0-100%)"}},
    {1, {1405, text::id::InverseSetpoint, "Inverse (100%-0)"}},
};
constexpr ButtonDef kShutOff[] = {
    {0, {1100, text::id::Off, "OFF"}},
    {1, {1099, text::id::On, "ON"}},
};
constexpr ButtonDef kAdjustment[] = {
    {0, {1412, text::id::NormalSetpoint, "Normal (0 - 100%)"}},
    {1, {1413, text::id::Custom, "Custom"}},
};
constexpr ButtonDef kSelection[] = {
    {0, {1407, text::id::Setpoint1, "Setpoint 1"}},
    {1, {1408, text::id::AnalogInput2, "Analog In 2"}},
};
constexpr ButtonDef kRamp[] = {
    {0, {1415, text::id::NoRamp, "No Ramp"}},
    {1, {1416, text::id::RisingRamp, "Rising Ramp"}},
    {2, {1417, text::id::FallingRamp, "Falling Ramp"}},
    {3, {1418, text::id::RisingFallingRamp, "Rising + Falling Ramp"}},
};

// clang-format off
constexpr FieldDef kFields[] = {
    group("SETPOINT_SIGNAL", 1390, kSignal, 1635, 0),
    group("SETPOINT_DIRECTION", 1626, kDirection, 1406, 0),
    group("SHUT_OFF", 1271, kShutOff, 1411, 1),
    number("SHUT_OFF_LEVEL", 1394, 1420, 1421, 1460, 2),
    group("SETPOINT_ADJUSTMENT", 1627, kAdjustment, 1414, 1),
    number("SETPOINT_OFFSET", 1396, 1422, 1423, 1461, 2),
    number("SETPOINT_SPAN", 1629, 1428, 1429, 1462, 2),
    group("SETPOINT_SELECTION", 1392, kSelection, 1409, 1),
    group("RAMP_FUNCTION", 1398, kRamp, 1419, 2),
    number("RAMP_RISE_TIME", 1631, 1424, 1425, 1463, 2),
    number("RAMP_FALL_TIME", 1400, 1426, 1427, 1464, 2),
};
// clang-format on

class SetpointRules final : public PageRules {
public:
    // Fields are matched by the same text as in kFields, so a name changed in one place alone
    // falls through to false and the field stays unlocked.
    bool locks(const FieldDef& f, const blocks::ParameterSet& w) const override
    {
        if (f.is("SETPOINT_OFFSET") || f.is("SETPOINT_SPAN")) return w.SETPOINT_ADJUSTMENT == 0;  // normal
        // The two times lock together: value 0 locks both, while 1, Rising Ramp, opens the fall
        // time as well as the rise time.
        if (f.is("RAMP_RISE_TIME") || f.is("RAMP_FALL_TIME")) return w.RAMP_FUNCTION == 0;        // no ramp
        return false;
    }
};

const SetpointRules kRules{};

// The last member points to kRules, which therefore has to be declared above.
const PageDef kPage{121, {0, text::id::SetpointTab, "Setpoint"}, kFields, {}, 3, &kRules};

}  // namespace

const PageDef& setpointPage()
{
    return kPage;
}

}  // namespace pl::ui
