/*
 * Checks the table returned by parameterFields() against the ParameterSet record it describes,
 * then spot-checks the limits of a few entries. The first test walks the whole table and
 * recomputes each byte offset from the entry's member pointer, so a row bound to the wrong field
 * shows up as an offset mismatch. The second goes through findParameterField() by name and reads
 * values from the built-in defaults through the entries it finds.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "blocks/ParameterField.h"

namespace pl::blocks {
namespace {

std::size_t boundOffset(const ParameterField& f)
{
    const ParameterSet p{};
    const auto* base = reinterpret_cast<const unsigned char*>(&p);
    // Only one of the two member pointers is set, and applying a null one is undefined, so the
    // choice by isFloat() has to match the pointer that is filled in.
    const auto* at = f.isFloat() ? reinterpret_cast<const unsigned char*>(&(p.*f.floatField))
                                 : reinterpret_cast<const unsigned char*>(&(p.*f.intField));
    return static_cast<std::size_t>(at - base);
}

TEST(ParameterField, EveryEntryIsBoundToTheFieldAtItsOffset)
{
    std::set<std::string> names;
    // Starting at 0 with a strict comparison also bars an entry at offset 0, where READ_VALID
    // sits.
    std::size_t previous = 0;
    for (const ParameterField& f : parameterFields()) {
        EXPECT_EQ(boundOffset(f), f.offset) << f.name;
        EXPECT_GT(f.offset, previous) << f.name;  // offset order, no duplicates
        previous = f.offset;
        EXPECT_TRUE(names.insert(f.name).second) << f.name;
        EXPECT_LE(f.min, f.max) << f.name;
        // Holds only when exactly one pointer is null; both null or both set would make the two
        // sides equal.
        EXPECT_NE(f.intField == nullptr, f.floatField == nullptr) << f.name;
        const bool numeric =
            f.kind == ParameterField::Kind::Integer || f.kind == ParameterField::Kind::Decimal;
        EXPECT_EQ(numeric, f.step > 0) << f.name;
        EXPECT_EQ(f.kind == ParameterField::Kind::Decimal, f.isFloat() && f.step > 0) << f.name;
    }
    // Everything from FORWARD_OFFSET to I_VALUE except AUTO_ZERO_VALUE is a profile parameter.
    std::size_t profileParameters = 0;
    for (const ParameterField& f : parameterFields()) {
        // The range holds (0x0DC - 0x008) / 4 + 1 = 54 words; leaving out the read-only one gives
        // 53.
        if (f.offset >= 0x008 && f.offset <= 0x0DC && f.kind != ParameterField::Kind::ReadOnly)
            ++profileParameters;
    }
    EXPECT_EQ(profileParameters, 53u);
}

TEST(ParameterField, EditingRulesOfSampleFields)
{
    struct Case {
        const char* name;
        double min, max, step;
        const char* format;
    };
    const Case cases[] = {
        {"INTEGRATION_TIME", 0.05, 10.0, 0.05, "%1.2f"}, {"PWM_FREQUENCY", 20, 2000, 10, "%d"},
        {"SETPOINT_OFFSET", -50, 100, 1, "%d"},          {"LIMIT_SIZE", 0, 100, 0.5, "%1.1f"},
        {"SLAVE_GAIN", 0.01, 1.0, 0.01, "%1.2f"},
    };
    for (const Case& c : cases) {
        const ParameterField* f = findParameterField(c.name);
        // Stops the test here, because the lines below dereference f.
        ASSERT_NE(f, nullptr) << c.name;
        EXPECT_DOUBLE_EQ(f->min, c.min) << c.name;
        EXPECT_DOUBLE_EQ(f->max, c.max) << c.name;
        EXPECT_DOUBLE_EQ(f->step, c.step) << c.name;
        EXPECT_STREQ(f->format, c.format) << c.name;
    }
    EXPECT_EQ(findParameterField("CONTROLLER_STRUCTURE")->kind, ParameterField::Kind::Enum);
    EXPECT_EQ(findParameterField("CONTROLLER_STRUCTURE")->max, 7);
    EXPECT_EQ(findParameterField("COIL_ON_TIME")->kind, ParameterField::Kind::Index);
    EXPECT_EQ(findParameterField("AUTO_ZERO_VALUE")->kind, ParameterField::Kind::ReadOnly);
    EXPECT_EQ(findParameterField("READ_VALID"), nullptr);
    EXPECT_EQ(findParameterField("NOPE"), nullptr);

    ParameterSet p = builtInDefaults();
    EXPECT_DOUBLE_EQ(findParameterField("WINDOW_SIZE")->value(p), 3.0);
    EXPECT_DOUBLE_EQ(findParameterField("SETPOINT_OFFSET")->value(p), -50.0);
}

}  // namespace
}  // namespace pl::blocks
