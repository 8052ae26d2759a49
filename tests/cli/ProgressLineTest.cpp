#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>

#include "ProgressLine.h"

namespace pl::cli {
namespace {

using namespace std::chrono_literals;

TEST(ProgressLine, TimeLeftAtTheRateSinceTheFirstReport)
{
    struct Case {
        std::size_t done0, done, expected;
        ProgressLine::Clock::duration elapsed;
        long left;
        const char* text;
    };
    const Case cases[] = {
        {0, 250, 1000, 1s, 3, "record: 250 of 1000 samples, 3 s left"},
        // Samples before the first report took set-up time too: they do not count.
        {500, 750, 1000, 1s, 1, "record: 750 of 1000 samples, 1 s left"},
        {0, 100, 5100, 2s, 100, "record: 100 of 5100 samples, 1 min 40 s left"},
        // Nothing new yet, or done: no time is claimed.
        {250, 250, 1000, 1s, -1, "record: 250 of 1000 samples"},
        {0, 1000, 1000, 4s, -1, "record: 1000 of 1000 samples"},
        {0, 250, 1000, 0s, -1, "record: 250 of 1000 samples"},
        // A recording of unknown length (trigger) counts without a total.
        {0, 250, 0, 1s, -1, "record: 250 samples"},
    };
    for (const Case& c : cases) {
        const long left = ProgressLine::secondsLeft(c.done0, c.done, c.expected, c.elapsed);
        EXPECT_EQ(left, c.left) << c.text;
        EXPECT_EQ(ProgressLine::text(c.done, c.expected, left), c.text);
    }
}

TEST(ProgressLine, NothingIsWrittenWhereNoTerminalIs)
{
    int p[2];
    ASSERT_EQ(::pipe(p), 0);
    {
        ProgressLine line(p[1], true);
        EXPECT_FALSE(line.shown());
        line.update(1, 10);
        line.finish();
    }
    ::close(p[1]);
    char c;
    EXPECT_EQ(::read(p[0], &c, 1), 0);
    ::close(p[0]);
}

}  // namespace
}  // namespace pl::cli
