#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/AcquisitionTiming.h"
#include "engine/SampleDecoder.h"

using pl::engine::AcquisitionTiming;
namespace sample_decoder = pl::engine::sample_decoder;
using pl::engine::SampleValues;
using pl::engine::TriggerSettings;

namespace {
constexpr std::array<int, 4> kDefaultBinary{0, 1, 2, 4};

SampleValues analog1(float v)
{
    SampleValues s;
    s.analog[0] = v;
    return s;
}

SampleValues binary(int channel, int v)
{
    SampleValues s;
    s.binary[static_cast<std::size_t>(channel)] = v;
    return s;
}
}  // namespace

TEST(SampleDecoder, DecodesAnalogScalesAndBinaryBits)
{
    const std::uint8_t frame[] = {2, 255, 0, 128, 255, 17};
    const SampleValues s = sample_decoder::decode(frame, kDefaultBinary);
    EXPECT_FLOAT_EQ(s.analog[0], 100.0f);
    EXPECT_FLOAT_EQ(s.analog[1], 0.0f);
    EXPECT_FLOAT_EQ(s.analog[2], 0.0f);
    EXPECT_NEAR(s.analog[3], 99.61, 0.005);
    // 17 = bits 0 and 4: binary channels 1 (Digital Output) and 4 (Digital Input).
    EXPECT_EQ(s.binary, (std::array<std::int32_t, 4>{1, 0, 0, 1}));

    const std::uint8_t low[] = {2, 0, 0, 0, 0, 0};
    EXPECT_NEAR(sample_decoder::decode(low, kDefaultBinary).analog[2], -100.39, 0.005);
}

TEST(SampleDecoder, BinaryChannelFollowsSelectedSignalBit)
{
    const std::array<int, 4> signals{0, 1, 7, 4};
    const std::uint8_t high[] = {2, 0, 0, 128, 128, 0x80};
    const std::uint8_t rest[] = {2, 0, 0, 128, 128, 0x7F};
    EXPECT_EQ(sample_decoder::decode(high, signals).binary[2], 1);
    EXPECT_EQ(sample_decoder::decode(rest, signals).binary[2], 0);

    // Selections that name no bit of the byte read 0 instead of shifting out of range.
    const std::array<int, 4> odd{-1, 8, 31, 100};
    const std::uint8_t all[] = {2, 0, 0, 128, 128, 0xFF};
    EXPECT_EQ(sample_decoder::decode(all, odd).binary, (std::array<std::int32_t, 4>{0, 0, 0, 0}));
}

TEST(SampleDecoder, TriggerCases)
{
    struct Case {
        const char* what;
        TriggerSettings trigger;
        SampleValues prev, cur;
        bool crossed;
    };
    const Case cases[] = {
        {"rising through level", {1, 0, 50}, analog1(49.0f), analog1(50.2f), true},
        {"previous already at level", {1, 0, 50}, analog1(50.0f), analog1(50.2f), false},
        {"current may equal level", {1, 0, 50}, analog1(49.0f), analog1(50.0f), true},
        {"rising below level", {1, 0, 50}, analog1(40.0f), analog1(49.9f), false},
        {"falling through level", {1, 1, 50}, analog1(50.2f), analog1(49.0f), true},
        {"falling, previous at level", {1, 1, 50}, analog1(50.0f), analog1(49.0f), false},
        {"falling slope on a rise", {1, 1, 50}, analog1(49.0f), analog1(50.2f), false},
        {"negative level on bipolar channel", {1, 0, -10}, analog1(-20.0f), analog1(-5.0f), true},
        {"roll mode never triggers", {0, 0, 50}, analog1(0.0f), analog1(100.0f), false},
        {"unknown slope never triggers", {1, 2, 50}, analog1(49.0f), analog1(50.2f), false},
        {"binary rising", {6, 0, 0}, binary(1, 0), binary(1, 1), true},
        {"binary rising, no change", {6, 0, 0}, binary(1, 1), binary(1, 1), false},
        {"binary falling", {8, 1, 0}, binary(3, 1), binary(3, 0), true},
        {"binary ignores level", {5, 0, 99}, binary(0, 0), binary(0, 1), true},
        {"channel beyond the list", {9, 0, 50}, analog1(49.0f), analog1(50.2f), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sample_decoder::triggerCrossed(c.trigger, c.prev, c.cur), c.crossed) << c.what;
    }

    // The level applies to the selected channel only.
    SampleValues prev, cur;
    prev.analog[2] = 49.0f;
    cur.analog[2] = 50.2f;
    EXPECT_TRUE(sample_decoder::triggerCrossed({3, 0, 50}, prev, cur));
    EXPECT_FALSE(sample_decoder::triggerCrossed({1, 0, 50}, prev, cur));
}

TEST(AcquisitionTiming, RatesBlocksAndDisplayIntervals)
{
    struct Case {
        int rateIndex, periodMs, block, display;
    };
    const Case cases[] = {{0, 4, 50, 123}, {1, 10, 20, 48}, {2, 20, 10, 23},
                          {3, 40, 5, 10},  {4, 100, 2, 3},  {5, 200, 1, 2}};
    for (const Case& c : cases) {
        const AcquisitionTiming t(AcquisitionTiming::kModeRollTrigger, 8, c.rateIndex);
        EXPECT_EQ(t.periodMs(), c.periodMs) << c.rateIndex;
        EXPECT_EQ(t.blockSamples(), c.block) << c.rateIndex;
        EXPECT_EQ(t.displayInterval(), c.display) << c.rateIndex;
    }
    // Step and ramp always sample at 4 ms, whatever rate index the set-up holds.
    EXPECT_EQ(AcquisitionTiming(AcquisitionTiming::kModeStep, 8, 5).periodMs(), 4);
    EXPECT_EQ(AcquisitionTiming(AcquisitionTiming::kModeRamp, 8, 3).blockSamples(), 50);
}

TEST(AcquisitionTiming, RecordLengthsAndPostTriggerLimit)
{
    using T = AcquisitionTiming;
    EXPECT_EQ(T(T::kModeStep, 8, 0).recordLength(), 2000);
    EXPECT_EQ(T(T::kModeRamp, 20, 0).recordLength(), 5000);
    EXPECT_EQ(T(T::kModeRollTrigger, 8, 0).recordLength(), 2000);
    EXPECT_EQ(T(T::kModeRollTrigger, 20, 5).recordLength(), 100);
    EXPECT_EQ(T(T::kModeRollTrigger, 4, 5).recordLength(), 20);
    EXPECT_EQ(T(T::kModeRollTrigger, 7, 1).recordLength(), 700);

    // The single-precision 0.004 is a little above 4 ms, so 90 % of 8 s is just short of
    // 1800 samples.
    EXPECT_EQ(T(T::kModeRollTrigger, 8, 0).postTriggerLimit(), 1798);
    EXPECT_EQ(T(T::kModeRollTrigger, 8, 1).postTriggerLimit(), 719);
    EXPECT_EQ(T(T::kModeRollTrigger, 20, 5).postTriggerLimit(), 88);

    // Values a damaged project file may carry stay within the store.
    EXPECT_EQ(T(T::kModeStep, 300, 0).recordLength(), T::kMaxRecordLength);
    EXPECT_EQ(T(T::kModeRollTrigger, 60, 0).recordLength(), T::kMaxRecordLength);
    EXPECT_EQ(T(T::kModeStep, -3, 0).recordLength(), 0);
    EXPECT_EQ(T(T::kModeRollTrigger, 8, 9).periodMs(), 4);
    EXPECT_EQ(T(T::kModeRollTrigger, 8, -1).periodMs(), 4);
}

// Where the samples of a step block lie when the line spoils or loses bytes: every sample the
// valve sent keeps a place, a damaged one as a gap, and no frame cut out of two neighbours is
// taken for a sample.
TEST(SampleDecoder, BlockFramesKeepEverySampleInPlaceAndMarkDamagedOnesAsGaps)
{
    constexpr int X = sample_decoder::kSpoiledFrame;
    // Frames of a block: "s" a sound frame, "b" its start byte altered, "d" one data byte lost,
    // "a" its start byte lost. Data bytes are never 2.
    const auto block = [](const std::string& frames) {
        std::vector<std::uint8_t> bytes;
        for (char f : frames) {
            const std::vector<std::uint8_t> sound{2, 10, 20, 30, 40, 50};
            std::vector<std::uint8_t> one = sound;
            if (f == 'b') one[0] = 0x42;
            if (f == 'd') one.erase(one.begin() + 3);
            if (f == 'a') one.erase(one.begin());
            bytes.insert(bytes.end(), one.begin(), one.end());
        }
        return bytes;
    };
    struct Case {
        std::string frames;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {"sss", {0, 6, 12}},
        {"bss", {X, 6, 12}},
        {"sbs", {0, X, 12}},
        {"ssb", {0, 6, X}},
        // A lost data byte: the frame took its neighbour's start byte, so it and the
        // neighbour are gaps, and the frames after it follow from the confirmed start. The
        // block, a byte short, ends inside the next sample: a gap too.
        {"sdss", {0, X, X, 17, X}},
        // A lost start byte: that frame is a gap; the frame before it is not to be trusted.
        {"sass", {X, X, 11, 17, X}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frames);
        std::vector<std::uint8_t> bytes = block(c.frames);
        // The link hands over whole blocks of six bytes a sample: what a lost byte took from
        // this block is made up by the next sample's first bytes.
        while (bytes.size() % 6 != 0) bytes.push_back(2);
        EXPECT_EQ(sample_decoder::blockFrames(bytes), c.expected);
    }
    // Data bytes that happen to be 2, even in every frame (a binary byte that stays 2), do
    // not start a frame where the next one follows in step.
    const std::vector<std::uint8_t> lookalike{0x42, 2, 20, 30, 40, 50, 2, 10, 20, 30, 40, 50};
    EXPECT_EQ(sample_decoder::blockFrames(lookalike), (std::vector<int>{X, 6}));
    const std::vector<std::uint8_t> steadyTwos{2,  10, 20, 30, 40, 2,  0x42, 10, 20,
                                               30, 40, 2,  2,  10, 20, 30,   40, 2};
    EXPECT_EQ(sample_decoder::blockFrames(steadyTwos), (std::vector<int>{0, X, 12}));
}
