#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "link/DeviceSimulator.h"
#include "link/ReceiveRing.h"

namespace pl::link {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes request(int code, int value, bool goodCheck = true)
{
    const auto check = static_cast<std::uint8_t>(code + value + (goodCheck ? 0 : 1));
    return {2, static_cast<std::uint8_t>(code), static_cast<std::uint8_t>(value), check};
}

class SimulatorTest : public ::testing::Test {
protected:
    std::unique_ptr<LinkState> state = std::make_unique<LinkState>();
    DeviceSimulator sim{*state};
    ReceiveRing ring{*state};

    // Puts the request into the TransmitBuffer, lets the simulator answer and takes the answer.
    Bytes answer(const Bytes& req, int expectedLength = 0)
    {
        state->TransmitBuffer.fill(0);
        std::copy(req.begin(), req.end(), state->TransmitBuffer.begin());
        state->TransmitLength = static_cast<int>(req.size());
        state->ExpectedReplyLength = expectedLength;
        sim.answer();
        Bytes out(static_cast<std::size_t>(ring.waiting()));
        ring.take(out.data(), static_cast<int>(out.size()));
        return out;
    }
};

struct AnswerCase {
    int code;
    Bytes valid;
    Bytes invalid;  // answer to the same code with a wrong check byte
};

TEST_F(SimulatorTest, AnswersByCommandCode)
{
    const std::vector<AnswerCase> cases = {
        {1, {6}, {21}},
        {50, {6}, {21}},
        {115, {6}, {21}},
        {36, {6}, {21}},
        {40, {6}, {21}},
        {2, {2, 64, 64}, {2, 64, 64}},
        {107, {2, 64, 64}, {2, 64, 64}},
        {30, {2, 27, 27}, {2, 21, 0}},
        {84, {2, 27, 27}, {2, 21, 0}},
        {35, {2, 23, 23}, {2, 21, 0}},
        {81, {2, 131, 131}, {2, 21, 0}},
        {95, {2, 131, 131}, {2, 21, 0}},
        {88, {2, 16, 16}, {2, 21, 0}},
        {94, {2, 3, 3}, {2, 21, 0}},
        {108, {2, 0, 0}, {2, 21, 0}},
        {110, {2, 255, 255}, {2, 255, 255}},
        {112, {2, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 45}, {2, 21, 21}},
        {113, {2, 0, 17, 34, 51, 68, 85, 102, 119, 220}, {2, 21, 0}},
        {117, {2, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 55}, {2, 21, 0}},
        {0, {0, 1, 2, 0}, {0, 1, 2, 0}},
        {200, {0, 1, 2, 0}, {0, 1, 2, 0}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(answer(request(c.code, 0)), c.valid) << "code " << c.code;
        EXPECT_EQ(answer(request(c.code, 0, false)), c.invalid) << "code " << c.code << " bad check";
    }
    // A wrong start byte makes a request invalid as well.
    EXPECT_EQ(answer({3, 1, 0, 1}), Bytes{21});
}

TEST_F(SimulatorTest, LongWriteIsCheckedOverElevenBytes)
{
    Bytes req = {2, 116, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 171};
    EXPECT_EQ(answer(req), Bytes{6});
    req[12] = 170;
    EXPECT_EQ(answer(req), Bytes{21});
    // The short check (byte 3 = bytes 1 + 2) does not count for this code.
    EXPECT_EQ(answer({2, 116, 0, 116}), Bytes{21});
}

TEST_F(SimulatorTest, SampleFramesFollowTheCounter)
{
    // Counter 0..98: bytes 2 and 5 are 0.
    const Bytes frames = answer({2, 255, 0, 255}, 12);
    ASSERT_EQ(frames.size(), 12u);
    EXPECT_EQ(Bytes(frames.begin(), frames.begin() + 6), (Bytes{2, 127, 0, 192, 128, 0}));
    EXPECT_EQ(frames[6 + 1], static_cast<std::uint8_t>((50 * std::sin(0.01) + 50) * 2.55));
    EXPECT_EQ(sim.sampleCounter(), 2);

    std::uint8_t f[6];
    DeviceSimulator::sampleFrame(99, f);
    EXPECT_EQ(Bytes(f, f + 6),
              (Bytes{2, static_cast<std::uint8_t>((50 * std::sin(0.99) + 50) * 2.55), 4, 192, 128, 2}));
    DeviceSimulator::sampleFrame(1000, f);  // (201 - 1000) * 2.55 = -2037.45 -> -2037 -> low byte
    EXPECT_EQ(f[2], static_cast<std::uint8_t>(-2037 & 0xFF));
}

TEST_F(SimulatorTest, CounterRestartsAfterThreeThousandAndAcknowledgesResetIt)
{
    sim.answerCode(254, 6 * 3001);  // 3001 frames: counter 0..3000, then 0
    EXPECT_EQ(sim.sampleCounter(), 0);
    ring.reset();
    sim.answerCode(255, 6 * 5 + 4);  // whole frames only
    EXPECT_EQ(ring.waiting(), 30);
    EXPECT_EQ(sim.sampleCounter(), 5);
    ring.reset();

    // A stop while samples were produced is refused once; the counter is then 0 again.
    EXPECT_EQ(answer(request(41, 0)), Bytes{21});
    EXPECT_EQ(answer(request(41, 0)), Bytes{6});
    // Reads leave the counter alone, acknowledged set commands clear it.
    sim.answerCode(255, 12);
    ring.reset();
    answer(request(2, 0));
    EXPECT_EQ(sim.sampleCounter(), 2);
    answer(request(1, 0));
    EXPECT_EQ(sim.sampleCounter(), 0);
}

TEST_F(SimulatorTest, AnswerNeverOverrunsTheRing)
{
    std::vector<std::uint8_t> fill(19990, 9);
    ring.append(fill.data(), static_cast<int>(fill.size()));
    sim.answerCode(255, 600);  // 100 frames into 9 free bytes
    EXPECT_EQ(ring.waiting(), 19999);
}

}  // namespace
}  // namespace pl::link
