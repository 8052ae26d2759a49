#include <gtest/gtest.h>

#include <vector>

#include "link/ReplyGather.h"

namespace pl::link {
namespace {

using std::chrono::microseconds;

// 57,600 baud: 174 us a byte.
constexpr microseconds kByte{174};

struct GatherLook {
    long held;
    long missing;
    long spentUs;
    long waitUs;  // 0: take what is there now
};

struct GatherCase {
    const char* name;
    std::vector<GatherLook> looks;
};

TEST(ReplyGather, WaitsForTheRestOfAReplyAndNotForWhatNeverComes)
{
    const GatherCase cases[] = {
        {"nothing in the driver yet", {{0, 300, 0, 0}}},
        {"the whole reply is there", {{7, 0, 0, 0}}},
        // Bytes at line rate: the line time of the missing ones and one byte more.
        {"short reply at line rate", {{1, 2, 0, 3 * 174}, {3, 0, 700, 0}}},
        // A paced block of 300 bytes, 6 bytes each 4 ms: the first wait is bounded; then the
        // pace seen (24 bytes in 16 ms) sets the wait, still bounded.
        {"paced block",
         {{6, 294, 0, 50'000}, {78, 222, 48'000, 50'000}, {282, 18, 184'000, 18 * 184'000 / 276 + 174}}},
        // A wait that brought nothing new: the line paused; what came is taken.
        {"line paused mid-reply", {{5, 10, 0, 11 * 174}, {5, 10, 2000, 0}}},
    };
    for (const GatherCase& c : cases) {
        SCOPED_TRACE(c.name);
        ReplyGather gather(kByte);
        for (const GatherLook& l : c.looks)
            EXPECT_EQ(gather.next(l.held, l.missing, microseconds(l.spentUs)).count(), l.waitUs)
                << "held " << l.held;
    }
}

}  // namespace
}  // namespace pl::link
