/*
 * Checks how two parameter sets are compared for display: parameterDifferences must return the
 * differing fields in page order, each with both values as text. Two tests start from the built-in
 * defaults, change fields and compare the flattened rows with the expected texts. The other two
 * hold the list from displayedParameters against the profile's keys and the field descriptions, so
 * that no profile parameter is missed or listed twice.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "blocks/ParameterField.h"
#include "files/ParameterProfile.h"
#include "values/ParameterDiff.h"

namespace pl::values {
namespace {

// Numbered texts as "#N", so a test sees which number a value was shown with.
std::string numbered(unsigned n)
{
    return "#" + std::to_string(n);
}

struct Row {
    std::string name;
    std::string first;
    std::string second;
    bool operator==(const Row&) const = default;
};

std::vector<Row> rows(const blocks::ParameterSet& a, const blocks::ParameterSet& b)
{
    std::vector<Row> out;
    for (const ParameterDifference& d : parameterDifferences(a, b, numbered))
        out.push_back({d.parameter->name, d.first, d.second});
    return out;
}

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Row.
void PrintTo(const Row& r, std::ostream* os)
{
    *os << r.name << ": " << r.first << " / " << r.second;
}

TEST(ParameterDiff, ListsWhatDiffersInPageOrderAsThePagesShowIt)
{
    const blocks::ParameterSet a = blocks::builtInDefaults();
    blocks::ParameterSet b = a;
    // List fields hold a position, not the quantity shown: DELAY_TIME 3 appears as 20 and
    // COIL_ON_TIME 2 as 2.0.
    b.SETPOINT_RANGE_DETECTION = 3;
    b.DELAY_TIME = 3;
    b.COIL_ON_TIME = 2;
    b.SETPOINT_SIGNAL = 2;
    b.CONTROLLER_STRUCTURE = 3;
    b.PROPORTIONAL_GAIN = 2.5f;
    b.PWM_FREQUENCY = 1234;
    b.PARAMETER_SETTING = 1;
    b.LED_RED = 9;  // outside the list: the number itself
    const std::vector<Row> expected{
        {"PARAMETER_SETTING", "#130", "#132"},
        {"PROPORTIONAL_GAIN", "1.0", "2.5"},
        {"PWM_FREQUENCY", "20", "1234"},
        {"CONTROLLER_STRUCTURE", "#205", "#208"},
        {"SETPOINT_SIGNAL", "0 - 10 V", "4 - 20 mA"},
        {"DELAY_TIME", "5", "20"},
        {"COIL_ON_TIME", "0.5", "2.0"},
        {"LED_RED", "#181", "9"},
        {"SETPOINT_RANGE_DETECTION", "#36", "> 20 mA + < 4 mA"},
    };
    EXPECT_EQ(rows(a, b), expected);
    EXPECT_EQ(parameterDifferences(a, b, numbered).front().parameter->pageTitle, 191u);
}

TEST(ParameterDiff, DecimalsCompareAsShownAndNonSettingsAreLeftOut)
{
    blocks::ParameterSet a = blocks::builtInDefaults();
    blocks::ParameterSet b = a;
    a.PROPORTIONAL_GAIN = 12.345f;  // typed; shown and sent as 12.3
    b.PROPORTIONAL_GAIN = 12.3f;
    // Here two decimals are shown, so 1.234 and 1.23 both read 1.23 and give no row.
    a.FORWARD_GAIN = 1.234f;
    b.FORWARD_GAIN = 1.23f;
    b.READ_VALID = 1;
    b.AUTO_ZERO_VALUE = -12;  // measured by the valve
    b.SLAVE_GAIN = 0.5f;      // never sent
    b.Reserved0E8[7] = 1;
    EXPECT_TRUE(rows(a, b).empty());
    EXPECT_FALSE(blocks::sameBits(a, b)) << "the project's own check still sees every bit";

    // The differences above remain in place, so a single row also shows that they still stay out.
    b.INTEGRATION_TIME = 0.15f;
    EXPECT_EQ(rows(a, b), (std::vector<Row>{{"INTEGRATION_TIME", "0.10", "0.15"}}));
}

TEST(ParameterDiff, EveryProfileParameterIsComparedOnce)
{
    std::set<std::string> listed;
    for (const DisplayedParameter& p : displayedParameters()) {
        EXPECT_NE(blocks::findParameterField(p.name), nullptr) << p.name;
        EXPECT_TRUE(listed.insert(p.name).second) << p.name << " twice";
    }
    for (int i = 0; i < files::parameter_profile::kParameterCount; ++i)
        EXPECT_EQ(listed.count(std::string(files::parameter_profile::key(i))), 1u)
            << files::parameter_profile::key(i);
    // With every key found once, the exact size leaves room for a single further name.
    EXPECT_EQ(listed.size(),
              std::size_t{files::parameter_profile::kParameterCount} + 1);  // and PARAMETER_SETTING
}

TEST(ParameterDiff, ListFieldsHaveATextForEveryValueOfTheirRange)
{
    for (const DisplayedParameter& p : displayedParameters()) {
        const blocks::ParameterField& f = p.field();
        if (f.kind != blocks::ParameterField::Kind::Enum) continue;
        // Positions count from 0, so a list with the range 0 .. 7 needs eight texts.
        EXPECT_EQ(p.texts.size(), static_cast<std::size_t>(f.max) + 1) << p.name;
    }
}

}  // namespace
}  // namespace pl::values
