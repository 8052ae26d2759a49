/*
 * Runs typed box contents through the decimal rule and checks the resulting float: cut at the
 * first unusable character, then clamped to the range.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "values/ValueRules.h"

namespace pl::values {
namespace {

TEST(DecimalEditRule, BoxIsCutClampedAndNeverRefused)
{
    const struct {
        const char* typed;
        double min;
        double max;
        float value;
    } cases[] = {
        {"33.3", 0.0, 100.0, 33.3f},
        {"150", 0.0, 100.0, 100.0f},
        {"", 0.0, 100.0, 0.0f},
        {"", 0.1, 20.0, 0.1f},
        {"-3", 0.1, 20.0, 0.1f},  // the sign is cut, the empty rest is 0.0
        {"-3", -5.0, 5.0, -3.0f},
        {"2,5", 0.1, 20.0, 2.0f},
        {"12.345", 0.1, 20.0, 12.345f},
        {"1.2.3", 0.0, 20.0, 1.2f},
        {".", 0.0, 20.0, 0.0f},
        {"x7", 0.0, 20.0, 0.0f},
        {"7 ", 0.0, 20.0, 7.0f},
        {"1e5", 0.0, 20.0, 1.0f},
        {"-0", -1.0, 1.0, 0.0f},
        // Only 13 characters are read.
        {"0000000000001999", 0.0, 100000.0, 1.0f},
    };
    // The last case has twelve zeros before 1999, so 13 characters end after the 1 and the result
    // is 1.
    for (const auto& c : cases) {
        const float v = decimalEditRule(c.typed, c.min, c.max);
        EXPECT_FLOAT_EQ(v, c.value) << '"' << c.typed << '"';
        // Needed separately because a float comparison treats -0 and 0 as equal.
        EXPECT_FALSE(std::signbit(v) && v == 0.0f) << '"' << c.typed << '"';
    }
}

}  // namespace
}  // namespace pl::values
