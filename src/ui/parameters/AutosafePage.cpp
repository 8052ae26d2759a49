/*
 * Describes the autosafe page as constant tables and adds one rule: the inlet pressure limit is
 * locked while its option is disabled. The page definition ties the tables and the rule object
 * together, and autosafePage() hands it out.
 */
#include "parameters/AutosafePage.h"

#include "blocks/ParameterSet.h"
#include "parameters/PageRules.h"
#include "text/TextIds.h"

namespace pl::ui {

namespace {

// The ids of such a pair need not be neighbours or ascend, as 1288 and 1607 show, so keep them
// spelled out.
constexpr ButtonDef kAutosafe[] = {
    {0, {1288, text::id::Off, "OFF"}},
    {1, {1607, text::id::On, "ON"}},
};
constexpr ButtonDef kOvertemperature[] = {
    {0, {1615, text::id::Off, "OFF"}},
    {1, {1613, text::id::On, "ON"}},
};
constexpr ButtonDef kSource[] = {
    {0, {1469, text::id::OutsideWindow, "Outside Window"}},
    {1, {1470, text::id::Overcurrent, "Overcurrent"}},
};
// The rule below depends on value 0 being Disabled. Renumbering these entries means changing
// locks() too.
constexpr ButtonDef kInletOption[] = {
    {0, {1485, text::id::Disabled, "Disabled"}},
    {1, {1486, text::id::Autosafe, "Autosafe"}},
    {2, {1487, text::id::OutletPressureDecrease, "Outlet Pressure Decrease"}},
    {3, {1488, text::id::CoilOff, "Coil OFF"}},
};

constexpr FrameDef kFrames[] = {{{1475, text::id::AutosafeTimingHeading, "Autosafe Timing"}}};

// clang-format off
constexpr FieldDef kFields[] = {
    group("AUTOSAFE", 1279, kAutosafe, 1465, 0),
    group("OVERTEMPERATURE", 1280, kOvertemperature, 1466, 0),
    number("OVERTEMPERATURE_LIMIT", 1599, 1467, 1468, 1473, 2),
    group("AUTOSAFE_SOURCE", 1282, kSource, 1581, 0),
    number("CURRENT_LIMIT_LEVEL", 1603, 1471, 1472, 1474, 2),
    group("OPTION_INPUT_PRESSURE_SENSOR", 1283, kInletOption, 1238, 1),
    number("INPUT_PRESSURE_LIMIT", 1489, 1583, 1586, 1490, 2),
    list("DELAY_TIME", 1477, 1476, 8, 1478, 2, 0),
    list("COIL_ON_TIME", 1479, 1480, 4, 1481, 2, 0),
    list("COIL_OFF_TIME", 1482, 1483, 8, 1484, 2, 0),
};
// clang-format on

class AutosafeRules final : public PageRules {
public:
    // Decides from the set it is given: option 0 locks the limit, while 1 to 3 leave it open.
    // Other fields are not locked here.
    bool locks(const FieldDef& f, const blocks::ParameterSet& w) const override
    {
        return f.is("INPUT_PRESSURE_LIMIT") && w.OPTION_INPUT_PRESSURE_SENSOR == 0;  // option disabled
    }
};

// Holds no state, so one constant object serves the page, which keeps its address.
const AutosafeRules kRules{};

const PageDef kPage{117, {0, text::id::Autosafe, "Autosafe"}, kFields, kFrames, 3, &kRules};

}  // namespace

const PageDef& autosafePage()
{
    return kPage;
}

}  // namespace pl::ui
