// Recordings under test mode: the engine, the real link loop and its device simulator, driven
// pass by pass on one thread with a fake clock.
#include <gtest/gtest.h>

#include <cstdint>

#include "EngineFixture.h"
#include "Workspace.h"
#include "engine/ActionEngine.h"
#include "engine/PortEngineLink.h"
#include "engine/SampleDecoder.h"
#include "link/ComPort.h"
#include "link/DeviceSimulator.h"
#include "link/LinkLoop.h"
#include "link/TraceLog.h"

namespace pl::engine::testing {
namespace {

class StepClock final : public link::Clock {
public:
    std::uint32_t nowMs() override { return now; }
    std::uint32_t now = 0;
};

class SimulatedRecordingTest : public ::testing::Test {
protected:
    SimulatedRecordingTest()
        : port(dev.link, trace, ws.flags.testMode),
          simulator(dev.link),
          loop(dev.link, port, simulator, ws.flags.testMode, clock),
          engineLink(port, simulator, trace),
          engine(ws.records(), dev, listener, engineLink)
    {
        ws.flags.testMode.store(1);
        blocks::resetToDefaults(ws.scopeSetup);
        listener.onNotify = [this](int code) {
            if (code == NotifySamples) dev.engine.DisplayPending.store(0);
        };
    }

    bool runUntilIdle(int maxMs = 200000)
    {
        for (int i = 0; i < maxMs; ++i) {
            engine.pass();
            loop.pass();
            port.writeComPass();
            ++clock.now;
            if (dev.engine.ActionRequest.load() == 0 && dev.engine.ActionStep.load() == 0) return true;
        }
        return false;
    }

    blocks::Sample expected(int counter) const
    {
        std::uint8_t frame[6];
        link::DeviceSimulator::sampleFrame(counter, frame);
        const SampleValues v = sample_decoder::decode(frame, {0, 1, 2, 4});
        blocks::Sample s;
        for (std::size_t c = 0; c < 4; ++c) {
            s.analog[c] = v.analog[c];
            s.binary[c] = v.binary[c];
        }
        return s;
    }

    void expectSlot(std::size_t slot, int counter) const
    {
        const blocks::Sample want = expected(counter);
        const blocks::Sample got = ws.sampleStore.sampleAt(slot);
        for (std::size_t c = 0; c < 4; ++c) {
            EXPECT_FLOAT_EQ(got.analog[c], want.analog[c]) << "slot " << slot << " channel " << c;
            EXPECT_EQ(got.binary[c], want.binary[c]) << "slot " << slot << " channel " << c;
        }
    }

    Workspace ws;
    engine::Device dev{ws.flags.testMode};
    StepClock clock;
    link::TraceLog trace;
    link::ComPort port;
    link::DeviceSimulator simulator;
    link::LinkLoop loop;
    PortEngineLink engineLink;
    RecordingListener listener;
    ActionEngine engine;
};

TEST_F(SimulatedRecordingTest, StepRecordingTakesTheSimulatedStreamAtItsRate)
{
    ws.scopeSetup.AcquisitionMode = blocks::ScopeSetup::StepMode;
    ws.scopeSetup.AcquisitionTime = 4;
    dev.engine.ActionRequest.store(ReqStep);
    ASSERT_TRUE(runUntilIdle());

    // The simulator numbers its frames from the start acknowledge on.
    for (std::size_t slot : {0, 1, 99, 500, 999}) expectSlot(slot, static_cast<int>(slot));
    EXPECT_EQ(listener.codes().back(), NotifyAcquisitionStopped);
    EXPECT_EQ(listener.notices[listener.notices.size() - 2].samples, 1000u);
    EXPECT_EQ(dev.engine.AnswerErrorCount.load(), 0);
    // 1000 samples of 4 ms, held back by the display timer, after the rate test's exchanges.
    EXPECT_GE(clock.now, 4000u);
    EXPECT_LT(clock.now, 4600u);
}

TEST_F(SimulatedRecordingTest, TriggerRecordingStopsTheSimulatedStream)
{
    blocks::ScopeSetup& s = ws.scopeSetup;
    s.AcquisitionMode = blocks::ScopeSetup::TriggerMode;
    s.AcquisitionTime = 4;
    s.SampleRateIndex = 3;  // 40 ms: 100 samples, blocks of 5, 90 samples after the trigger
    s.TriggerChannel = 1;
    s.TriggerValue = 50;
    dev.engine.ActionRequest.store(ReqRollTrigger);
    ASSERT_TRUE(runUntilIdle());

    EXPECT_EQ(listener.codes().back(), NotifyAcquisitionStopped);
    // Newest 100 samples: frames 1..90 after the trigger sit at the end, frame 0 before them.
    expectSlot(9, 0);
    expectSlot(10, 1);
    expectSlot(99, 90);
    // The simulator refuses the first PAS while it was streaming; the retry is acknowledged.
    EXPECT_EQ(dev.engine.AnswerErrorCount.load(), 1);
    EXPECT_EQ(dev.engine.ActionRequest.load(), 0u);
    // About 92 samples of 40 ms, a 1 s retry pause, the set-up exchanges.
    EXPECT_GE(clock.now, 92u * 40 + 1000);
}

}  // namespace
}  // namespace pl::engine::testing
