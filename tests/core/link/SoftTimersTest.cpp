/*
 * Runs the countdown timers on a fake clock, so the test decides how much time passes. Counts are
 * in milliseconds; a tick takes off what the clock has advanced and reports whether a timer ran
 * out.
 */
#include <gtest/gtest.h>

#include <memory>

#include "LinkFakes.h"
#include "link/SoftTimers.h"

namespace pl::link {
namespace {

using testing::FakeClock;

TEST(SoftTimers, IrregularTicksReachExactlyZeroNeverBelow)
{
    auto state = std::make_unique<LinkState>();
    FakeClock clock;
    SoftTimers timers(*state, clock);
    timers.start(LinkTimer, 500);
    timers.start(RetryTimer, 1000);
    const std::uint32_t steps[] = {1, 0, 3, 7, 0, 120, 1, 250, 33, 90};  // 505 ms in all
    bool expired = false;
    for (std::uint32_t s : steps) {
        clock.advance(s);
        // tick() stands first in the "or" so that it still runs after an expiry. Before the last
        // step 415 ms have gone and 85 are left; the step of 90 must stop at 0, not -5.
        expired = timers.tick() || expired;
        ASSERT_GE(timers.read(LinkTimer), 0);
    }
    EXPECT_TRUE(expired);
    EXPECT_EQ(timers.read(LinkTimer), 0);
    EXPECT_EQ(timers.read(RetryTimer), 1000 - 505);
    EXPECT_EQ(timers.read(2), 0);  // unused slots stay 0
    clock.advance(10);
    EXPECT_FALSE(timers.tick());
    EXPECT_EQ(timers.read(LinkTimer), 0);
}

TEST(SoftTimers, TickAcrossTheWrapUsesTheTrueElapsedTime)
{
    auto state = std::make_unique<LinkState>();
    FakeClock clock(0xFFFFFFF0u);
    SoftTimers timers(*state, clock);
    timers.start(HardStopTimer, 500);
    // Unsigned subtraction gives 0x10 - 0xFFFFFFF0 = 0x20, or 32, and 500 - 32 = 468.
    clock.set(0x00000010u);  // 32 ms later, after the wrap
    timers.tick();
    EXPECT_EQ(timers.read(HardStopTimer), 468);
}

TEST(SoftTimers, NegativeCountExpiresAndNextExpiryIsTheSmallestRunning)
{
    auto state = std::make_unique<LinkState>();
    FakeClock clock;
    SoftTimers timers(*state, clock);
    EXPECT_EQ(timers.nextExpiry(), -1);
    timers.start(3, -5);
    timers.start(1, 40);
    timers.start(4, 25);
    // The timer started at -5 does not count as running, so the smallest is 25.
    EXPECT_EQ(timers.nextExpiry(), 25);
    clock.advance(1);
    timers.tick();
    EXPECT_EQ(timers.read(3), 0);
    EXPECT_EQ(timers.nextExpiry(), 24);
}

}  // namespace
}  // namespace pl::link
