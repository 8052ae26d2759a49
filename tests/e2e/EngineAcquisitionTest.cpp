// Recordings on the real threads against valve-emulator on a pseudo-terminal: a step
// recording and a roll recording ended by a binary trigger.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "Workspace.h"
#include "engine/EngineHost.h"
#include "link/Clock.h"
#include "link/TraceLog.h"
#include "support/NotificationRecorder.h"
#include "support/ValveEmulatorProcess.h"

namespace pl::engine {
namespace {

using pl::test::valveEmulatorPath;
using pl::test::ValveEmulatorProcess;

using namespace std::chrono_literals;

class EngineAcquisitionTest : public ::testing::Test {
protected:
    void startWith(std::vector<std::string> args)
    {
        valve_ = std::make_unique<ValveEmulatorProcess>(std::move(args));
        ASSERT_FALSE(valve_->path().empty()) << "valve-emulator did not start: " << valveEmulatorPath();
        blocks::resetToDefaults(ws.scopeSetup);
        ws.sampleStore.clear();
        host_ = std::make_unique<EngineHost>(ws.records(), dev, listener, clock);
        host_->comPort().setDevicePath(0, valve_->path());
        dev.link.ComPortIndex.store(0);
        host_->start();
    }
    void TearDown() override
    {
        if (host_) {
            EXPECT_TRUE(host_->stop());
        }
        host_.reset();
        valve_.reset();
    }

    Workspace ws;
    engine::Device dev{ws.flags.testMode};
    link::SteadyClock clock;
    test::NotificationRecorder listener{&dev.engine.DisplayPending};
    std::unique_ptr<ValveEmulatorProcess> valve_;
    std::unique_ptr<EngineHost> host_;
};

TEST_F(EngineAcquisitionTest, StepRecordingReceivesEverySample)
{
    startWith({"--baud", "19200", "--pace"});
    blocks::ScopeSetup& s = ws.scopeSetup;
    s.AcquisitionMode = blocks::ScopeSetup::StepMode;
    s.AcquisitionTime = 4;
    s.SetpointBegin = 10.0f;
    s.SetpointEnd = 90.0f;
    const auto t0 = std::chrono::steady_clock::now();
    host_->control().request(ReqStep);
    ASSERT_EQ(listener.next(30s), NotifyAcquisitionStopped);
    const auto took = std::chrono::steady_clock::now() - t0;

    // The valve sends exactly the 1000 samples of 4 s; one lost would leave the record short
    // and end in a receive timeout and a restart.
    const std::vector<std::size_t> counts = listener.sampleCounts();
    ASSERT_FALSE(counts.empty());
    EXPECT_EQ(counts.back(), 1000);
    EXPECT_GE(counts.size(), 2u);
    EXPECT_EQ(dev.engine.AnswerErrorCount.load(), 0);
    EXPECT_EQ(dev.link.BaudRateIndex.load(), 2);
    // The stream comes at the sample rate. A stall or restart shows in the counts above, not in
    // the time, which depends on the machine's load.
    EXPECT_GE(took, 4s);

    EXPECT_EQ(s.AcquisitionTimeEchoValid, 1);
    EXPECT_EQ(s.AcquisitionTimeEcho, 4);
    EXPECT_EQ(s.SetpointBeginEchoValid, 1);
    EXPECT_FLOAT_EQ(s.SetpointBeginEcho, 10.0f);
    EXPECT_FLOAT_EQ(s.SetpointEndEcho, 90.0f);
    EXPECT_EQ(s.ChannelEchoValid, 1);
    // Channel 1 shows the setpoint: the step from 10 % to 90 % lies within the record.
    EXPECT_NEAR(ws.sampleStore.analog(0, 10), 10.0, 0.5);
    EXPECT_NEAR(ws.sampleStore.analog(0, 999), 90.0, 0.5);
    EXPECT_NEAR(ws.sampleStore.analog(0, 1002), 90.0, 0.5);

    // The link still works afterwards: no stream left over.
    host_->control().request(ReqReadStatus);
    EXPECT_EQ(listener.next(15s), NotifyStatusRead);
}

TEST_F(EngineAcquisitionTest, RollRecordingEndsAfterTheTrigger)
{
    startWith({"--baud", "19200"});
    blocks::ScopeSetup& s = ws.scopeSetup;
    s.AcquisitionMode = blocks::ScopeSetup::TriggerMode;
    s.AcquisitionTime = 4;  // 1000 samples at 4 ms
    s.SampleRateIndex = 0;
    s.TriggerChannel = 8;  // binary channel 4: the digital input, which rises every 4 s
    s.TriggerSlope = 0;
    host_->control().request(ReqRollTrigger);
    ASSERT_EQ(listener.next(30s), NotifyAcquisitionStopped);

    EXPECT_EQ(dev.engine.ActionRequest.load(), 0u);
    EXPECT_EQ(dev.engine.AcquisitionRunning.load(), 0);
    // 899 samples from the trigger on end the record, so the rise sits at 1000 - 899.
    EXPECT_EQ(ws.sampleStore.binary(3, 100), 0);
    EXPECT_EQ(ws.sampleStore.binary(3, 101), 1);
    EXPECT_FALSE(listener.sampleCounts().empty());

    host_->control().request(ReqReadStatus);
    EXPECT_EQ(listener.next(15s), NotifyStatusRead);
}

}  // namespace
}  // namespace pl::engine
