/*
 * Covers the scope side of the blocks: setup defaults, signal name lists, sample timing and the
 * store that recordings are written to. ScopeSetup determines the sample period and record length,
 * SampleAppender takes its length from that setup and writes into a SampleStore, and readers fetch
 * values by channel and slot. An appender needs start() first, then beginBatch() with the number
 * of samples before they are appended. The last test reads the store from one thread while another
 * appends to it.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "blocks/SampleAppender.h"
#include "blocks/SampleStore.h"
#include "blocks/ScopeSetup.h"
#include "blocks/ScopeSignalNames.h"

namespace pl::blocks {
namespace {

TEST(ScopeSetup, ResetZeroesAndSetsDefaults)
{
    ScopeSetup s;
    // Echo, flag, reserved and mode fields are dirtied first, so the zeros checked below must come
    // from the reset itself.
    s.AcquisitionTimeEcho = 7;
    s.ChannelEchoValid = 1;
    s.Reserved74[10] = 9;
    s.MasterSlave = 1;
    resetToDefaults(s);
    EXPECT_EQ(s.AcquisitionMode, ScopeSetup::TriggerMode);
    EXPECT_EQ(s.AcquisitionTime, 8);
    EXPECT_EQ(s.SetpointBegin, 10.0f);
    EXPECT_EQ(s.SetpointEnd, 90.0f);
    EXPECT_EQ(s.RampTime, 5.0f);
    EXPECT_EQ(s.TriggerValue, 10);
    // Positions 3 and 4 are the "none" entries of the lists for channels 3 and 4, as the isNone()
    // checks further down show.
    EXPECT_EQ(s.AnalogChannel3Signal, 3);
    EXPECT_EQ(s.AnalogChannel4Signal, 4);
    EXPECT_EQ(s.BinaryChannel2Signal, 1);
    EXPECT_EQ(s.BinaryChannel3Signal, 2);
    EXPECT_EQ(s.BinaryChannel4Signal, 4);
    EXPECT_EQ(s.MasterSlave, 0);
    EXPECT_EQ(s.AcquisitionTimeEcho, 0);
    EXPECT_EQ(s.ChannelEchoValid, 0);
    EXPECT_EQ(s.Reserved74[10], 0);
}

TEST(ScopeSignalNames, MasterAndSlaveTexts)
{
    using L = ScopeSignalNames::List;
    ScopeSignalNames n;
    // A new object starts with the master texts; no select() call is needed.
    EXPECT_EQ(
        std::vector<int>(n.textNumbers(L::AnalogChannel4).begin(), n.textNumbers(L::AnalogChannel4).end()),
        (std::vector<int>{161, 162, 163, 164, 337}));

    n.select(1);
    auto list = [&n](L l) {
        // Copied into a vector so that it can be compared with the expected list and printed on
        // failure.
        const auto s = n.textNumbers(l);
        return std::vector<int>(s.begin(), s.end());
    };
    EXPECT_EQ(list(L::AnalogChannel1), (std::vector<int>{338, 155}));
    EXPECT_EQ(list(L::AnalogChannel2), (std::vector<int>{156, 155, 158, 159}));
    EXPECT_EQ(list(L::AnalogChannel3), (std::vector<int>{339, 340, 341, 337}));
    EXPECT_EQ(list(L::AnalogChannel4), (std::vector<int>{342, 162, 344, 345, 337}));  // I-Value stays plain

    n.select(7);  // neither master nor slave: unchanged
    EXPECT_EQ(list(L::AnalogChannel1), (std::vector<int>{338, 155}));

    // Going back must restore the first numbers exactly, so select() may not build on the list
    // left by the previous call.
    n.select(0);
    EXPECT_EQ(list(L::AnalogChannel1), (std::vector<int>{154, 155}));
    EXPECT_EQ(list(L::AnalogChannel3), (std::vector<int>{157, 165, 160, 337}));
    EXPECT_EQ(list(L::Binary), (std::vector<int>{146, 147, 148, 149, 150, 151, 152, 153}));
}

TEST(ScopeSignalNames, PositionsOutsideTheListHaveNoText)
{
    using L = ScopeSignalNames::List;
    const ScopeSignalNames n;
    EXPECT_EQ(n.textNumber(L::AnalogChannel1, 1), 155);
    // The list has two entries, so position 2 is the first one past its end.
    EXPECT_FALSE(n.textNumber(L::AnalogChannel1, 2).has_value());
    EXPECT_FALSE(n.textNumber(L::Binary, -1).has_value());
    EXPECT_FALSE(n.textNumber(L::Binary, 8).has_value());
    EXPECT_TRUE(n.isNone(L::AnalogChannel3, 3));
    EXPECT_TRUE(n.isNone(L::AnalogChannel4, 4));
    EXPECT_FALSE(n.isNone(L::AnalogChannel4, 3));
    EXPECT_FALSE(n.isNone(L::AnalogChannel4, 99));
}

// Starts from the defaults, so a test depends only on the three values it passes in.
ScopeSetup setup(std::int32_t mode, std::int32_t seconds, std::int32_t rateIndex = 0)
{
    ScopeSetup s;
    resetToDefaults(s);
    s.AcquisitionMode = mode;
    s.AcquisitionTime = seconds;
    s.SampleRateIndex = rateIndex;
    return s;
}

TEST(SampleTiming, PeriodAndRecordLength)
{
    struct Case {
        std::int32_t mode, seconds, rate;
        float period;
        std::size_t length;
    };
    // Lengths are time divided by period, limited to 0 to 5000: 20 s at 0.2 s gives 100, while 30
    // s at 0.004 s would give 7500 and is cut to 5000. A negative time gives an empty record.
    const Case cases[] = {
        {ScopeSetup::StepMode, 8, 5, 0.004f, 2000},  // rate index ignored outside trigger mode
        {ScopeSetup::RampMode, 20, 0, 0.004f, 5000},   {ScopeSetup::TriggerMode, 8, 0, 0.004f, 2000},
        {ScopeSetup::TriggerMode, 20, 5, 0.2f, 100},   {ScopeSetup::TriggerMode, 4, 5, 0.2f, 20},
        {ScopeSetup::TriggerMode, 10, 1, 0.01f, 1000}, {ScopeSetup::TriggerMode, 20, 2, 0.02f, 1000},
        {ScopeSetup::TriggerMode, 20, 3, 0.04f, 500},  {ScopeSetup::TriggerMode, 20, 4, 0.1f, 200},
        {ScopeSetup::TriggerMode, 8, 9, 0.004f, 2000},  // unknown rate: fastest
        {ScopeSetup::StepMode, 30, 0, 0.004f, 5000},    // a file's 30 s cannot overrun the store
        {ScopeSetup::StepMode, -3, 0, 0.004f, 0},
    };
    for (const Case& c : cases) {
        const ScopeSetup s = setup(c.mode, c.seconds, c.rate);
        EXPECT_EQ(samplePeriod(s), c.period) << c.mode << " " << c.seconds << " " << c.rate;
        EXPECT_EQ(recordLength(s), c.length) << c.mode << " " << c.seconds << " " << c.rate;
    }
}

TEST(SampleTiming, TimeAndIndexRules)
{
    const ScopeSetup step = setup(ScopeSetup::StepMode, 8);
    // The period is a float, and 0.004f widened to double is not exactly 0.004, so the expected
    // value has to be built the same way.
    EXPECT_DOUBLE_EQ(sampleTime(step, 250), 250 * static_cast<double>(0.004f));
    EXPECT_EQ(sampleIndex(step, 1.0), 250u);
    // 1.0019 / 0.004 is about 250.48 and goes down to 250; 1.0021 gives about 250.53 and goes up
    // to 251.
    EXPECT_EQ(sampleIndex(step, 1.0019), 250u);  // rounds to the nearest index
    EXPECT_EQ(sampleIndex(step, 1.0021), 251u);
    EXPECT_EQ(sampleIndex(step, -1.0), 0u);
    // The limit is the store's last slot, not the 2000-sample record of this 8 s setup.
    EXPECT_EQ(sampleIndex(step, 100.0), 5099u);  // clamped to the last slot

    // Trigger mode counts back from the newest sample: index 0 is AcquisitionTime ago.
    const ScopeSetup trig = setup(ScopeSetup::TriggerMode, 20, 5);
    EXPECT_DOUBLE_EQ(sampleTime(trig, 0), 20.0);
    EXPECT_NEAR(sampleTime(trig, 100), 0.0, 1e-5);
    EXPECT_EQ(sampleIndex(trig, 20.0), 0u);
    EXPECT_EQ(sampleIndex(trig, 0.0), 100u);
    // (20 - 10.05) / 0.2 = 49.75, which rounds to 50.
    EXPECT_EQ(sampleIndex(trig, 10.05), 50u);
    // 25 s ago is before the oldest sample, so the negative index is clamped to 0.
    EXPECT_EQ(sampleIndex(trig, 25.0), 0u);
}

Sample sampleOf(float v, std::int32_t bit = 0)
{
    Sample s;
    for (auto& a : s.analog) a = v;
    for (auto& b : s.binary) b = bit;
    return s;
}

TEST(SampleStore, TriggerModeRollKeepsTheNewestRecordLength)
{
    auto store = std::make_unique<SampleStore>();
    SampleAppender app(*store);
    const ScopeSetup s = setup(ScopeSetup::TriggerMode, 4, 5);  // 20 samples
    app.start(s);
    ASSERT_EQ(app.length(), 20u);
    EXPECT_EQ(app.count(), 20u);  // starts full: new samples enter at the right end

    // 30 batches of one sample, values 1..30.
    for (int v = 1; v <= 30; ++v) {
        app.beginBatch(1);
        // beginBatch(1) shifts the record left by one, which frees slot 19 for the new sample
        // every time.
        EXPECT_EQ(app.append(sampleOf(static_cast<float>(v), v % 2)), 19u);
    }
    for (std::size_t i = 0; i < 20; ++i) {
        // After 30 samples only the last 20 remain, so slot 0 holds 11 and slot 19 holds 30.
        EXPECT_EQ(store->analog(2, i), static_cast<float>(11 + i)) << i;  // oldest first, newest last
        EXPECT_EQ(store->binary(1, i), static_cast<std::int32_t>((11 + i) % 2)) << i;
    }
    EXPECT_EQ(store->analog(0, 20), 0.0f);  // the spare slots stay zero

    // A batch of several samples drops that many at once.
    app.beginBatch(3);
    // beginBatch(3) frees slots 17 to 19 before the first append. The oldest value moves on from
    // 11 to 14.
    EXPECT_EQ(app.append(sampleOf(31.0f)), 17u);
    EXPECT_EQ(app.append(sampleOf(32.0f)), 18u);
    EXPECT_EQ(app.append(sampleOf(33.0f)), 19u);
    EXPECT_EQ(store->analog(0, 0), 14.0f);
    EXPECT_EQ(store->analog(0, 19), 33.0f);
}

TEST(SampleStore, StepModeFillsFromTheStartAndStopsAtTheRecordLength)
{
    auto store = std::make_unique<SampleStore>();
    SampleAppender app(*store);
    app.start(setup(ScopeSetup::StepMode, 4));  // 1000 samples
    EXPECT_EQ(app.count(), 0u);
    // Runs five samples past the 1000 that fit. They all go to slot 1000, each replacing the one
    // before, so 1004 is what remains there, and count() stays at 1000.
    for (int i = 0; i < 1005; ++i) {
        app.beginBatch(1);  // no roll outside trigger mode
        app.append(sampleOf(static_cast<float>(i)));
    }
    EXPECT_EQ(app.count(), 1000u);
    EXPECT_EQ(store->analog(0, 0), 0.0f);
    EXPECT_EQ(store->analog(0, 999), 999.0f);
    EXPECT_EQ(store->analog(0, 1000), 1004.0f);  // surplus lands in the first spare slot only
    EXPECT_EQ(store->analog(0, 1001), 0.0f);
}

TEST(SampleStore, DropOldestLeavesTheSpareSlotsAlone)
{
    auto store = std::make_unique<SampleStore>();
    // Every slot holds its own index, so a value read later tells which slot it came from.
    for (std::size_t i = 0; i < SampleStore::Slots; ++i) store->store(i, sampleOf(static_cast<float>(i)));
    store->dropOldest(10);
    EXPECT_EQ(store->analog(1, 0), 10.0f);
    // Only the 5000 record slots move: slot 4989 receives 4999, and slots 4990 to 4999 keep their
    // old contents. The 100 spare slots from 5000 on are not pulled in.
    EXPECT_EQ(store->analog(1, 4989), 4999.0f);
    EXPECT_EQ(store->analog(1, 4990), 4990.0f);  // not refilled: the caller writes there next
    EXPECT_EQ(store->analog(1, 5000), 5000.0f);
    EXPECT_EQ(store->analog(1, 5099), 5099.0f);
}

TEST(SampleStore, StoreReadAndRepeatStayInBounds)
{
    auto store = std::make_unique<SampleStore>();
    EXPECT_TRUE(store->store(5099, sampleOf(5.0f, 1)));
    EXPECT_FALSE(store->store(5100, sampleOf(6.0f)));
    EXPECT_EQ(store->analog(3, 99999), 5.0f);  // reads clamp to the last slot
    EXPECT_EQ(store->binary(3, 99999), 1);
    // Channels run from 0 to 3; unlike a slot that is too high, a channel that is too high is not
    // clamped but reads as zero.
    EXPECT_EQ(store->analog(4, 0), 0.0f);  // no such channel

    store->store(2000, sampleOf(42.0f, 1));
    // Copies slot 2000 into the three slots after it, 2001 to 2003, in the analog and binary
    // channels alike.
    store->repeatLast(2000, 3);
    EXPECT_EQ(store->analog(0, 2003), 42.0f);
    EXPECT_EQ(store->binary(2, 2003), 1);
    EXPECT_EQ(store->analog(0, 2004), 0.0f);
    // Slot 5098 was never written, so its zero replaces the 5.0 in slot 5099, and the other two
    // repeats fall away.
    store->repeatLast(5098, 3);  // stops at the end of the arrays
    EXPECT_EQ(store->analog(0, 5099), 0.0f);

    store->clear();
    EXPECT_EQ(store->analog(0, 2000), 0.0f);
    EXPECT_EQ(store->binary(2, 2003), 0);
}

TEST(SampleStore, PaintingWhileTheEngineRollsSeesOnlyWrittenValues)
{
    // The engine rolls and appends while the view reads; run under the thread sanitizer this
    // also shows the store is free of data races.
    auto store = std::make_unique<SampleStore>();
    constexpr int Batches = 60;
    // Atomic because the engine thread sets it while this thread polls it.
    std::atomic<bool> done{false};
    std::thread engine([&] {
        SampleAppender app(*store);
        app.start(setup(ScopeSetup::TriggerMode, 4, 5));
        for (int v = 1; v <= Batches; ++v) {
            app.beginBatch(2);
            app.append(sampleOf(static_cast<float>(v), 1));
            app.append(sampleOf(static_cast<float>(v), 1));
        }
        done = true;
    });
    while (!done) {
        // A read may fall in the middle of a roll, so no order between slots is expected, only
        // that each value is a whole number from 0 to Batches.
        for (std::size_t i = 0; i < 20; ++i) {
            const float a = store->analog(0, i);
            ASSERT_TRUE(a == static_cast<float>(static_cast<int>(a)) && a >= 0 && a <= Batches) << a;
        }
    }
    // Joining first makes the two checks below see the finished record, even if the loop above
    // never ran.
    engine.join();
    EXPECT_EQ(store->analog(0, 19), static_cast<float>(Batches));
    // Each batch adds two equal samples, so the 20 slots hold the last ten batches, 51 to 60, and
    // the oldest is 60 - 9 = 51.
    EXPECT_EQ(store->analog(0, 0), static_cast<float>(Batches - 9));
}

}  // namespace
}  // namespace pl::blocks
