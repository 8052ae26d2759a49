/*
 * Exercises the step_limits functions on text limits such as "t63<=0.8". parse turns a
 * comma-separated list into limits or an error, evaluate compares those limits with a StepFigures,
 * and allPassed reduces the resulting checks to one verdict. The tests therefore follow that
 * order: accepted syntax, rejected syntax, combinations of limits on one figure, and finally
 * verdicts on measured figures.
 */
#include <gtest/gtest.h>

#include <string>

#include "analysis/StepLimits.h"

namespace pl::analysis {
namespace {

using Op = step_limits::Op;

TEST(StepLimits, ParsesNamesOperatorsAndUnits)
{
    // The input mixes letter case, stray blanks, optional units and a bound without a leading
    // digit. Blanks around a limit are dropped from its stored text, but case and inner spacing
    // stay as typed, so "overshoot < 5 % " is kept as "overshoot < 5 %".
    const step_limits::Parsed p =
        step_limits::parse(" T63<=0.8, overshoot < 5 % ,deviation>=0,Settling>1.5s,rise<=.2");
    ASSERT_TRUE(p.ok()) << p.error;
    // Must stop the test on a mismatch, since the loop below indexes want by the number of parsed
    // limits.
    ASSERT_EQ(p.limits.size(), 5u);
    const struct {
        Figure figure;
        Op op;
        double bound;
        const char* text;
    } want[] = {
        {Figure::T63, Op::AtMost, 0.8, "T63<=0.8"},
        {Figure::Overshoot, Op::Below, 5.0, "overshoot < 5 %"},
        {Figure::Deviation, Op::AtLeast, 0.0, "deviation>=0"},
        {Figure::SettlingTime, Op::Above, 1.5, "Settling>1.5s"},
        {Figure::RiseTime, Op::AtMost, 0.2, "rise<=.2"},
    };
    for (std::size_t i = 0; i < p.limits.size(); ++i) {
        EXPECT_EQ(p.limits[i].figure, want[i].figure) << i;
        EXPECT_EQ(p.limits[i].op, want[i].op) << i;
        EXPECT_DOUBLE_EQ(p.limits[i].bound, want[i].bound) << i;
        EXPECT_EQ(p.limits[i].text, want[i].text) << i;
    }
}

TEST(StepLimits, BadExpressionsNameTheBadPart)
{
    // Sign errors depend on the operator: overshoot<=-1 can never be met, while overshoot>-1
    // always is. In "t63<=1,t63>=1,t63<1" the first two still allow exactly 1; the third removes
    // it, so the message names that one and the lower bound.
    const struct {
        const char* text;
        const char* message;  // part of the error
    } cases[] = {
        {"", "no limits"},
        {"t63<=0.8,", "empty limit"},
        {"t63<=0.8,,overshoot<=5", "empty limit"},
        {"t64<=1", "\"t64<=1\": unknown figure \"t64\""},
        {"t63=0.8", "\"t63=0.8\": expected <=, <, >= or > after \"t63\""},
        {"t63=>0.8", "expected <=, <, >= or >"},
        {"<=5", "\"<=5\": no figure name"},
        {"t63<=", "nothing is not a number"},
        {"t63<=fast", "\"fast\" is not a number (t63 is in s)"},
        {"t63<=0.8%", "\"0.8%\" is not a number (t63 is in s)"},
        {"overshoot<=5s", "\"5s\" is not a number (overshoot is in % of step)"},
        {"t63<=1e999", "is not a number"},
        {"t63<=nan", "is not a number"},
        {"overshoot<=-1", "\"overshoot<=-1\": a bound below 0 can never be met"},
        {"overshoot>-1", "\"overshoot>-1\": a bound below 0 is always met"},
        {"deviation>=-0.5", "always met"},
        {"t63<=0.5,t63>=1", "contradictory limits \"t63<=0.5\" and \"t63>=1\""},
        {"T63 < 1 , overshoot<=5, t63>1s", "contradictory limits \"T63 < 1\" and \"t63>1s\""},
        {"t63<=1,t63>=1,t63<1", "contradictory limits \"t63<1\" and \"t63>=1\""},
        {"t63<=0.8,deviation<=1x", "\"deviation<=1x\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const step_limits::Parsed p = step_limits::parse(c.text);
        EXPECT_FALSE(p.ok());
        // One bad part rejects the whole list: in the last case the valid t63<=0.8 is not returned
        // either.
        EXPECT_TRUE(p.limits.empty());
        EXPECT_NE(p.error.find(c.message), std::string::npos) << p.error;
    }
}

TEST(StepLimits, LimitsThatLeaveARangeAreKept)
{
    // A window on one figure, also one that is a single value, is no contradiction.
    for (const char* text : {"t63>=0.5,t63<=1", "t63>=1,t63<=1", "overshoot>0,overshoot<5,t63<=0.8"}) {
        SCOPED_TRACE(text);
        const step_limits::Parsed p = step_limits::parse(text);
        EXPECT_TRUE(p.ok()) << p.error;
    }
}

TEST(StepLimits, VerdictComparesTheDeviationsMagnitudeAndFailsWhatWasNotReached)
{
    // t98 and settling stay unset, standing for figures the step never reached. They fail even a
    // limit such as t98>=0, which any non-negative value would meet. The deviation of -2 counts as
    // 2, so it fails <=1 and passes <=2.
    StepFigures f;
    f.t63 = 0.5;
    f.deviation = -2.0;
    f.overshoot = 0.0;
    const struct {
        const char* limit;
        bool passed;
    } cases[] = {
        {"t63<=0.8", true},  {"t63<0.5", false},      {"t63<=0.5", true},       {"t63>=0.5", true},
        {"t63>0.5", false},  {"deviation<=1", false}, {"deviation<=2", true},   {"overshoot<=0", true},
        {"t98<=100", false}, {"t98>=0", false},       {"settling<=100", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.limit);
        const step_limits::Parsed p = step_limits::parse(c.limit);
        ASSERT_TRUE(p.ok()) << p.error;
        const std::vector<step_limits::Check> checks = step_limits::evaluate(p.limits, f);
        ASSERT_EQ(checks.size(), 1u);
        EXPECT_EQ(checks[0].passed, c.passed);
        EXPECT_EQ(step_limits::allPassed(checks), c.passed);
    }
    const step_limits::Parsed all = step_limits::parse("t63<=0.8,deviation<=2.5,t98<=9");
    // Checks come back in the order of the limits, so index 1 is the deviation and index 2 the
    // missing t98, which alone makes the verdict fail.
    const std::vector<step_limits::Check> checks = step_limits::evaluate(all.limits, f);
    EXPECT_FALSE(step_limits::allPassed(checks));
    EXPECT_DOUBLE_EQ(*checks[1].value, 2.0);
    EXPECT_FALSE(checks[2].value.has_value());
}

}  // namespace
}  // namespace pl::analysis
