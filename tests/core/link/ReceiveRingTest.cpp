/*
 * Exercises a byte ring of 20,000 places whose read and write indices live in LinkState. The tests
 * append bytes, take replies of a fixed length, and compare both the counts and the raw indices.
 * Moving the two indices together close to the end makes a case wrap around. With streaming on,
 * takeReply also has to find the start byte 2 before it hands anything out.
 */
#include <gtest/gtest.h>

#include <memory>
#include <numeric>
#include <vector>

#include "link/LinkState.h"
#include "link/ReceiveRing.h"

namespace pl::link {
namespace {

class RingTest : public ::testing::Test {
protected:
    // Declared before the ring on purpose: members are built in this order, and the ring's
    // initialiser dereferences this pointer.
    std::unique_ptr<LinkState> state = std::make_unique<LinkState>();
    ReceiveRing ring{*state};

    // Equal indices mean an empty ring, so this moves the starting point without adding bytes;
    // whatever was waiting is lost.
    void placeIndices(int at)
    {
        state->RingReadIndex = at;
        state->RingWriteIndex = at;
    }
    // Returns how many bytes the ring accepted, which is fewer than given when room runs out.
    int put(std::vector<std::uint8_t> bytes)
    {
        return ring.append(bytes.data(), static_cast<int>(bytes.size()));
    }
};

TEST_F(RingTest, EmptyRingHoldsOneByteLessThanItsSize)
{
    EXPECT_EQ(ring.waiting(), 0);
    EXPECT_EQ(ring.room(), 19999);
    std::vector<std::uint8_t> lots(25000, 7);
    EXPECT_EQ(ring.append(lots.data(), 25000), 19999);  // the producer stops one short
    EXPECT_EQ(ring.waiting(), 19999);
    EXPECT_EQ(ring.room(), 0);
    EXPECT_EQ(put({1}), 0);
    ring.skip(5);
    EXPECT_EQ(ring.room(), 5);
}

TEST_F(RingTest, ReplyAcrossTheEndComesOutInOrder)
{
    placeIndices(19998);
    EXPECT_EQ(put({2, 10, 20, 30, 60}), 5);
    // Two bytes go to places 19998 and 19999 and the other three to 0, 1 and 2, which leaves the
    // write index at 3.
    EXPECT_EQ(state->RingWriteIndex.load(), 3);
    std::uint8_t out[5] = {};
    ASSERT_TRUE(ring.takeReply(out, 5, false));
    EXPECT_EQ(std::vector<std::uint8_t>(out, out + 5), (std::vector<std::uint8_t>{2, 10, 20, 30, 60}));
    EXPECT_EQ(state->RingReadIndex.load(), 3);
    EXPECT_EQ(ring.waiting(), 0);
}

TEST_F(RingTest, ShortOrEmptyRingGivesNothingAndKeepsIndices)
{
    std::uint8_t out[8];
    EXPECT_FALSE(ring.takeReply(out, 3, false));
    put({2, 5});
    EXPECT_FALSE(ring.takeReply(out, 3, false));
    EXPECT_FALSE(ring.takeReply(out, 3, true));
    EXPECT_EQ(state->RingReadIndex.load(), 0);
    EXPECT_EQ(state->RingWriteIndex.load(), 2);
}

TEST_F(RingTest, WithoutStreamingTheNextBytesAreTheReplyWhateverTheyAre)
{
    put({9, 9, 2, 1, 1});
    std::uint8_t out[3];
    ASSERT_TRUE(ring.takeReply(out, 3, false));
    EXPECT_EQ(out[0], 9);
}

struct SyncCase {
    const char* name;
    std::vector<std::uint8_t> bytes;
    bool taken;
    std::vector<std::uint8_t> reply;  // when taken
    int waitingAfter;
};

TEST_F(RingTest, StreamingSynchronisesOnTheStartByte)
{
    const std::vector<std::uint8_t> sample = {2, 11, 12, 13, 14, 15};
    auto cat = [](std::vector<std::uint8_t> a, const std::vector<std::uint8_t>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    // A sample is 6 bytes. In the incomplete case the start byte sits at offset 2 of 7, leaving 5
    // bytes, so the call fails and even the two garbage bytes stay. With 12 bytes and no start
    // byte among the first 10, those 10 are dropped, and the 2 left are too few.
    const std::vector<SyncCase> cases = {
        {"aligned", sample, true, sample, 0},
        {"3 garbage bytes in front", cat({7, 8, 9}, sample), true, sample, 0},
        {"9 garbage bytes in front", cat({1, 1, 1, 1, 1, 1, 1, 1, 1}, sample), true, sample, 0},
        {"start byte found but sample incomplete", {7, 7, 2, 11, 12, 13, 14}, false, {}, 7},
        {"10 bytes without start byte dropped, then a sample", cat({1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, sample),
         true, sample, 0},
        {"10 bytes without start byte dropped, too little left",
         {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 3},
         false,
         {},
         2},
        // Fewer than 10 bytes and none a start byte: nothing is dropped beyond what has arrived.
        {"7 bytes without start byte wait", {1, 1, 1, 1, 1, 1, 1}, false, {}, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the previous case left waiting, such as its 7 bytes. It also sets both
        // indices to 0, so it has to come before placeIndices.
        ring.reset();
        placeIndices(19995);  // every case also crosses the end of the ring
        put(c.bytes);
        std::uint8_t out[6] = {};
        EXPECT_EQ(ring.takeReply(out, 6, true), c.taken);
        if (c.taken) {
            EXPECT_EQ(std::vector<std::uint8_t>(out, out + 6), c.reply);
        }
        EXPECT_EQ(ring.waiting(), c.waitingAfter);
    }
}

TEST_F(RingTest, ResetEmptiesAndRefusesBytesReadBeforeIt)
{
    put({1, 2, 3});
    const auto epoch = ring.epoch();
    ring.reset();
    EXPECT_EQ(ring.waiting(), 0);
    EXPECT_EQ(state->RingReadIndex.load(), 0);
    EXPECT_EQ(state->RingWriteIndex.load(), 0);
    // This byte counts as read before the reset: offered with the old epoch it is refused, and
    // with the current one it is stored.
    const std::uint8_t stale[] = {6};
    EXPECT_EQ(ring.appendIfEpoch(stale, 1, epoch), 0);
    EXPECT_EQ(ring.appendIfEpoch(stale, 1, ring.epoch()), 1);
}

}  // namespace
}  // namespace pl::link
