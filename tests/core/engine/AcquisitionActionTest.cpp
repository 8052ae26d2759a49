// Step, ramp and roll/trigger recordings, their stops and the hard stop, against the scripted
// valve with a sample stream fed block by block.
#include <gtest/gtest.h>

#include <array>
#include <functional>

#include "EngineFixture.h"
#include "blocks/ScopeSetup.h"
#include "engine/AcquisitionAction.h"

namespace pl::engine::testing {
namespace {

using Frame = std::array<std::uint8_t, 6>;

float percent(int byte)
{
    return static_cast<float>(byte * (100.0 / 255.0));
}

class RecordingTest : public EngineTest {
protected:
    RecordingTest()
    {
        blocks::resetToDefaults(ws.scopeSetup);
        listener.onNotify = [this](int code) {
            if (code == NotifySamples && viewDraws) dev.engine.DisplayPending.store(0);
            if (onNotice) onNotice(code);
        };
    }

    // Answers a sample block the engine awaits, as the valve streaming behind the link would.
    void feedStream()
    {
        link::LinkState& l = dev.link;
        const int length = l.ExpectedReplyLength.load();
        if (l.exchange.receivePhase() != link::ReceiveAwaited) {
            stalling = false;
            return;
        }
        if (l.StreamingMode.load() != 1 || length < 6 || length % 6 != 0 || stalling) return;
        // The valve has sent all it will: a block the rest does not fill waits in the ring.
        if (framesSent + length / 6 > framesAvailable) return;
        if (stalledBlocks > 0) {
            --stalledBlocks;
            stalling = true;  // this block never comes: the fake link times out after its 10 s
            return;
        }
        blockLengths.push_back(length);
        blockCommands.emplace_back(dev.engine.CurrentCommand.load(), l.TransmitLength.load());
        std::vector<std::uint8_t> block(static_cast<std::size_t>(length));
        for (int f = 0; f < length / 6; ++f) {
            const Frame fr = frame(framesSent++);
            std::copy(fr.begin(), fr.end(), block.begin() + f * 6);
        }
        l.exchange.deliverReply(block.data());
        if (afterBlock) afterBlock(static_cast<int>(blockLengths.size()));
    }

    void passScope()
    {
        engine.pass();
        feedStream();
        peer.service();
        tickTimers();
        ++elapsedMs;
    }

    bool run(int maxMs = 400000)
    {
        for (int i = 0; i < maxMs; ++i) {
            passScope();
            if (dev.engine.ActionRequest.load() == 0 && dev.engine.ActionStep.load() == 0) {
                engine.pass();
                return true;
            }
        }
        return false;
    }

    std::vector<std::size_t> sampleNotices() const
    {
        std::vector<std::size_t> d;
        for (const Notice& n : listener.notices) {
            if (n.code == NotifySamples) d.push_back(n.samples);
        }
        return d;
    }

    bool sent(std::uint8_t code) const
    {
        for (const SentTelegram& t : peer.sent) {
            if (t.code() == code) return true;
        }
        return false;
    }

    std::uint8_t valueSent(std::uint8_t code) const
    {
        for (const SentTelegram& t : peer.sent) {
            if (t.code() == code) return t.bytes[2];
        }
        ADD_FAILURE() << "code " << int(code) << " not sent";
        return 0;
    }

    std::function<Frame(int)> frame = [](int i) {
        return Frame{2,   static_cast<std::uint8_t>(i & 0xFF),        0, 128,
                     128, static_cast<std::uint8_t>(i & 1 ? 0x02 : 0)};
    };
    std::function<void(int)> afterBlock;
    std::function<void(int)> onNotice;
    int framesSent = 0;
    std::vector<int> blockLengths;
    std::vector<std::pair<int, int>> blockCommands;  // current command and TransmitLength per block
    bool viewDraws = true;
    int stalledBlocks = 0;
    bool stalling = false;
    int framesAvailable = 1 << 30;
};

TEST_F(RecordingTest, StepRecordingFillsTheRecordAndPacesTheView)
{
    blocks::ScopeSetup& s = ws.scopeSetup;
    s.AcquisitionMode = blocks::ScopeSetup::StepMode;
    s.AcquisitionTime = 4;  // 1000 samples
    s.SetpointBegin = 10.0f;
    s.SetpointEnd = 90.0f;
    s.AnalogChannel1Signal = 1;
    s.AnalogChannel2Signal = 2;
    s.AnalogChannel3Signal = 2;
    s.AnalogChannel4Signal = 3;
    s.BinaryChannel1Signal = 5;  // forced back to Digital Output while samples arrive
    peer.setRead(CmdATR, 4);
    peer.setRead(CmdSBR, 21);
    peer.setRead(CmdSER, 180);
    peer.setRead(CmdACR, 0x6B);
    request(ReqStep | ReqSerialSetpoint);
    ASSERT_TRUE(run());

    EXPECT_EQ(peer.codes(), (std::vector<std::uint8_t>{CmdATS, CmdATR, CmdSBS, CmdSBR, CmdSES, CmdSER, CmdACS,
                                                       CmdACR, CmdSAS}));
    EXPECT_EQ(valueSent(CmdATS), 4);
    EXPECT_EQ(valueSent(CmdSBS), 20);
    EXPECT_EQ(valueSent(CmdSES), 180);
    EXPECT_EQ(valueSent(CmdACS), 0x6B);
    EXPECT_EQ(valueSent(CmdSAS), 0);
    EXPECT_EQ(s.AcquisitionTimeEcho, 4);
    EXPECT_EQ(s.AcquisitionTimeEchoValid, 1);
    EXPECT_FLOAT_EQ(s.SetpointBeginEcho, 10.5f);
    EXPECT_FLOAT_EQ(s.SetpointEndEcho, 90.0f);
    EXPECT_EQ((std::array<int, 4>{s.AnalogChannel1Echo, s.AnalogChannel2Echo, s.AnalogChannel3Echo,
                                  s.AnalogChannel4Echo}),
              (std::array<int, 4>{1, 2, 2, 3}));
    EXPECT_EQ(s.ChannelEchoValid, 1);
    EXPECT_EQ(s.BinaryChannel1Signal, 0);

    // Blocks of 50 samples, cut short so the record is never overrun.
    std::vector<int> expected(19, 300);
    expected.insert(expected.end(), {288, 6, 6});
    EXPECT_EQ(blockLengths, expected);
    EXPECT_EQ(framesSent, 1000);

    const blocks::SampleStore& st = ws.sampleStore;
    EXPECT_FLOAT_EQ(st.analog(0, 0), 0.0f);
    EXPECT_FLOAT_EQ(st.analog(0, 999), percent(999 & 0xFF));
    EXPECT_EQ(st.binary(1, 999), 1);  // odd frames carry bit 1 (binary channel 2)
    EXPECT_EQ(st.binary(1, 998), 0);
    for (std::size_t i = 1000; i < 1003; ++i) EXPECT_FLOAT_EQ(st.analog(0, i), st.analog(0, 999)) << i;
    EXPECT_FLOAT_EQ(st.analog(0, 1003), 0.0f);

    // A view update once more than 123 samples (0.5 s less 2) have arrived, then the last.
    EXPECT_EQ(sampleNotices(), (std::vector<std::size_t>{150, 300, 450, 600, 750, 900, 1000}));
    EXPECT_EQ(listener.codes().back(), NotifyAcquisitionStopped);
    for (const Notice& n : listener.notices) EXPECT_EQ(n.delivery, Delivery::Sent);
    // The valve ends a full recording itself; the end takes every scope request with it.
    EXPECT_FALSE(sent(CmdPAS));
    EXPECT_FALSE(sent(CmdSTS));
    EXPECT_EQ(dev.engine.AcquisitionRunning.load(), 0);
    EXPECT_EQ(dev.link.StreamingMode.load(), 0);
}

TEST_F(RecordingTest, RampRecordingSendsRampTimeAndSlaveStart)
{
    blocks::ScopeSetup& s = ws.scopeSetup;
    s.AcquisitionMode = blocks::ScopeSetup::RampMode;
    s.AcquisitionTime = 4;
    s.RampTime = 2.3f;
    s.MasterSlave = 1;
    request(ReqRamp);
    ASSERT_TRUE(run());
    EXPECT_EQ(peer.codes(), (std::vector<std::uint8_t>{CmdATS, CmdATR, CmdSBS, CmdSBR, CmdSES, CmdSER, CmdRSS,
                                                       CmdACS, CmdACR, CmdSAS}));
    EXPECT_EQ(valueSent(CmdRSS), 23);
    EXPECT_EQ(valueSent(CmdSAS), 129);
    EXPECT_EQ(framesSent, 1000);
    EXPECT_EQ(sampleNotices().back(), 1000);
}

TEST_F(RecordingTest, RequestPendingAtTheEndRunsWithoutSampleAlignment)
{
    ws.scopeSetup.AcquisitionMode = blocks::ScopeSetup::StepMode;
    ws.scopeSetup.AcquisitionTime = 4;
    afterBlock = [this](int blocks) {
        if (blocks == 10) request(ReqReadDeviceInfo);
    };
    int streamingAtDir = -1;
    peer.responder = [&](const SentTelegram& t) -> std::optional<Answer> {
        if (t.code() == CmdDIR) streamingAtDir = dev.link.StreamingMode.load();
        return std::nullopt;
    };
    request(ReqStep);
    ASSERT_TRUE(run());
    EXPECT_EQ(framesSent, 1000);
    EXPECT_EQ(streamingAtDir, 0);
    EXPECT_EQ(listener.codes().back(), NotifyDeviceInfoRead);
}

TEST_F(RecordingTest, DisplayUpdateWaitsForTheViewButNoSampleIsLost)
{
    viewDraws = false;
    ws.scopeSetup.AcquisitionMode = blocks::ScopeSetup::StepMode;
    ws.scopeSetup.AcquisitionTime = 4;
    request(ReqStep);
    ASSERT_TRUE(run());
    EXPECT_EQ(sampleNotices(), (std::vector<std::size_t>{150, 1000}));
    EXPECT_TRUE(link.recorded(link::TraceInfo, "Display update too fast"));
    EXPECT_EQ(framesSent, 1000);
    EXPECT_FLOAT_EQ(ws.sampleStore.analog(0, 999), percent(999 & 0xFF));
}

TEST_F(RecordingTest, TriggerRecordingKeepsATenthBeforeTheTrigger)
{
    blocks::ScopeSetup& s = ws.scopeSetup;
    s.AcquisitionMode = blocks::ScopeSetup::TriggerMode;
    s.AcquisitionTime = 4;
    s.SampleRateIndex = 5;  // 200 ms: 20 samples, blocks of one, post-trigger limit 16
    s.TriggerChannel = 1;
    s.TriggerSlope = 0;
    s.TriggerValue = 50;
    s.MasterSlave = 1;
    frame = [](int i) { return Frame{2, static_cast<std::uint8_t>(i < 30 ? 0 : 255), 0, 128, 128, 0}; };
    request(ReqRollTrigger);
    ASSERT_TRUE(run());

    EXPECT_EQ(peer.codes(), (std::vector<std::uint8_t>{CmdPRS, CmdACS, CmdACR, CmdTAS, CmdPAS}));
    EXPECT_EQ(valueSent(CmdPRS), 200);
    EXPECT_EQ(valueSent(CmdTAS), 1);
    EXPECT_TRUE(link.recorded(link::TraceInfo, "Rising Trigger, Ana-Ch:1, Value:50, 100.0, 0.0"));
    // Samples up to and including the 17th after the trigger, then the closing block of two.
    ASSERT_EQ(framesSent, 30 + 17 + 2);
    EXPECT_EQ(blockLengths.back(), 12);
    const blocks::SampleStore& st = ws.sampleStore;
    for (std::size_t i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(st.analog(0, i), 0.0f) << i;
    for (std::size_t i = 3; i < 23; ++i) EXPECT_FLOAT_EQ(st.analog(0, i), 100.0f) << i;
    EXPECT_EQ(listener.codes().back(), NotifyAcquisitionStopped);
    EXPECT_EQ(dev.engine.ActionRequest.load(), 0u);
}

TEST_F(RecordingTest, TriggerNeedsThePreviousSampleBelowTheLevel)
{
    blocks::ScopeSetup& s = ws.scopeSetup;
    s.AcquisitionMode = blocks::ScopeSetup::TriggerMode;
    s.AcquisitionTime = 4;
    s.SampleRateIndex = 5;
    s.TriggerChannel = 1;
    s.TriggerValue = 50;
    // 127.5 is 50 %: 128 (50.2 %) after 127 (49.8 %) crosses, 128 after 128 does not.
    frame = [](int i) { return Frame{2, static_cast<std::uint8_t>(i < 5 ? 127 : 128), 0, 128, 128, 0}; };
    afterBlock = [this](int blocks) {
        if (blocks == 40) request(ReqStopAcquisition);
    };
    request(ReqRollTrigger);
    ASSERT_TRUE(run());
    EXPECT_TRUE(link.recorded(link::TraceInfo, "Rising Trigger, Ana-Ch:1, Value:50, 50.2, 49.8"));
    EXPECT_EQ(framesSent, 5 + 17 + 2);  // ended by the trigger, long before the stop request
}

TEST_F(RecordingTest, FirstSampleOfTheStreamNeverTriggers)
{
    blocks::ScopeSetup& s = ws.scopeSetup;
    s.AcquisitionMode = blocks::ScopeSetup::TriggerMode;
    s.AcquisitionTime = 4;
    s.SampleRateIndex = 5;
    s.TriggerChannel = 1;
    s.TriggerValue = 50;
    // Above the level from the start: only the cleared store lies below it.
    frame = [](int) { return Frame{2, 255, 0, 128, 128, 0}; };
    afterBlock = [this](int blocks) {
        if (blocks == 25) request(ReqStopAcquisition);
    };
    request(ReqRollTrigger);
    ASSERT_TRUE(run());
    EXPECT_FALSE(link.recorded(link::TraceInfo, "Rising Trigger"));
    EXPECT_EQ(framesSent, 27);
}

TEST_F(RecordingTest, RollRecordingKeepsTheNewestSamplesUntilStopped)
{
    blocks::ScopeSetup& s = ws.scopeSetup;
    s.AcquisitionMode = blocks::ScopeSetup::TriggerMode;
    s.AcquisitionTime = 4;
    s.SampleRateIndex = 5;
    s.TriggerChannel = 0;
    afterBlock = [this](int blocks) {
        if (blocks == 30) request(ReqStopAcquisition);
    };
    request(ReqRollTrigger);
    ASSERT_TRUE(run());
    EXPECT_EQ(peer.codes(), (std::vector<std::uint8_t>{CmdPRS, CmdACS, CmdACR, CmdTAS, CmdPAS}));
    ASSERT_EQ(framesSent, 32);
    // The newest 20 regular samples, oldest first; the closing two land behind the record.
    for (std::size_t i = 0; i < 20; ++i)
        EXPECT_FLOAT_EQ(ws.sampleStore.analog(0, i), percent(10 + int(i))) << i;
    EXPECT_FALSE(link.recorded(link::TraceInfo, "Rising Trigger"));
    // At 200 ms every two samples are a display interval: updates go out as the view draws.
    EXPECT_GE(sampleNotices().size(), 5u);
    EXPECT_EQ(listener.codes().back(), NotifyAcquisitionStopped);
    EXPECT_EQ(dev.engine.ActionRequest.load(), 0u);
}

TEST_F(RecordingTest, SampleBlocksNameTheirStreamAndSendNothing)
{
    struct Case {
        std::uint32_t request;
        std::int32_t mode;
        int stream;
    } cases[] = {
        {ReqStep, blocks::ScopeSetup::StepMode, StreamStepRamp},
        {ReqRollTrigger, blocks::ScopeSetup::TriggerMode, StreamRollTrigger},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stream);
        blockCommands.clear();
        blockLengths.clear();
        ws.scopeSetup.AcquisitionMode = c.mode;
        ws.scopeSetup.AcquisitionTime = 4;
        afterBlock = [this](int blocks) {
            if (blocks == 3) request(ReqStopAcquisition);
        };
        request(c.request);
        ASSERT_TRUE(run());
        ASSERT_GE(blockCommands.size(), 3u);
        for (const auto& [command, length] : blockCommands) {
            EXPECT_EQ(command, c.stream);
            EXPECT_EQ(length, 0);
        }
    }
}

TEST_F(RecordingTest, StopEndsARunningRecordingWithPas)
{
    ws.scopeSetup.AcquisitionMode = blocks::ScopeSetup::StepMode;
    ws.scopeSetup.AcquisitionTime = 20;
    afterBlock = [this](int blocks) {
        if (blocks == 5) request(ReqStopAcquisition);
    };
    request(ReqStep);
    ASSERT_TRUE(run());
    EXPECT_EQ(framesSent, 250);
    EXPECT_EQ(peer.codes().back(), CmdPAS);
    EXPECT_EQ(listener.codes().back(), NotifyAcquisitionStopped);
    EXPECT_TRUE(link.recorded(link::TraceInfo, " Stop Acquisition "));
    EXPECT_EQ(dev.engine.ActionRequest.load(), 0u);
    EXPECT_EQ(dev.engine.AcquisitionRunning.load(), 0);
}

TEST_F(RecordingTest, StopDuringSetupSkipsTheStart)
{
    ws.scopeSetup.AcquisitionMode = blocks::ScopeSetup::StepMode;
    peer.responder = [this](const SentTelegram& t) -> std::optional<Answer> {
        if (t.code() == CmdATR) request(ReqStopAcquisition);
        return std::nullopt;
    };
    request(ReqStep);
    ASSERT_TRUE(run());
    EXPECT_EQ(peer.codes(), (std::vector<std::uint8_t>{CmdATS, CmdATR, CmdPAS}));
    EXPECT_EQ(framesSent, 0);
    EXPECT_EQ(listener.codes(), std::vector<int>{NotifyAcquisitionStopped});
}

TEST_F(RecordingTest, StopRetriesWhileStreamBytesAnswerThePas)
{
    peer.script = {Answer::of({2})};  // a sample's start byte where the acknowledge belongs
    request(ReqStopAcquisition);
    ASSERT_TRUE(run());
    EXPECT_EQ(peer.codes(), (std::vector<std::uint8_t>{CmdPAS, CmdPAS}));
    EXPECT_GE(elapsedMs, 1000);
    EXPECT_EQ(listener.codes(), std::vector<int>{NotifyAcquisitionStopped});
}

TEST_F(RecordingTest, StalledStreamRestartsTheRecording)
{
    // Long enough that the block's own deadline passes before the stream's time is over.
    ws.scopeSetup.AcquisitionMode = blocks::ScopeSetup::StepMode;
    ws.scopeSetup.AcquisitionTime = 20;
    stalledBlocks = 1;
    request(ReqStep);
    ASSERT_TRUE(run());
    EXPECT_TRUE(link.recorded(link::TraceReceiveText, "Action SAS more '0xff' "));
    const std::vector<std::uint8_t> setup{CmdATS, CmdATR, CmdSBS, CmdSBR, CmdSES,
                                          CmdSER, CmdACS, CmdACR, CmdSAS};
    std::vector<std::uint8_t> twice = setup;
    twice.insert(twice.end(), setup.begin(), setup.end());
    EXPECT_EQ(peer.codes(), twice);
    EXPECT_EQ(framesSent, 5000);
    EXPECT_EQ(listener.codes().back(), NotifyAcquisitionStopped);
}

// A frame spoiled on the line keeps its place as a gap; the recording still completes from
// the valve's fixed number of samples, and no value is made up for the gap.
TEST_F(RecordingTest, SpoiledSamplesOfAStepRecordingAreGapsInTheirPlace)
{
    ws.scopeSetup.AcquisitionMode = blocks::ScopeSetup::StepMode;
    ws.scopeSetup.AcquisitionTime = 4;
    // Inside blocks: the link starts each block on a start byte.
    const auto good = frame;
    frame = [good](int i) {
        Frame f = good(i);
        if (i == 1 || i == 77 || i == 78 || i == 997) f[0] = 0x55;
        return f;
    };
    request(ReqStep);
    ASSERT_TRUE(run());
    EXPECT_EQ(listener.codes().back(), NotifyAcquisitionStopped);
    EXPECT_EQ(framesSent, 1000);
    const blocks::SampleStore& st = ws.sampleStore;
    EXPECT_EQ(st.gapCount(1000), 4u);
    for (std::size_t i : {1u, 77u, 78u, 997u}) EXPECT_TRUE(st.isGap(i)) << i;
    EXPECT_FLOAT_EQ(st.analog(0, 76), percent(76));
    EXPECT_FLOAT_EQ(st.analog(0, 79), percent(79));
    EXPECT_FLOAT_EQ(st.analog(0, 999), percent(999 & 0xFF));
}

// Samples lost on the line leave the valve's stream short: once its time is over the engine
// takes what is left sample by sample, and a quiet line ends it. A few missing are gaps at
// the end; a stream that broke off is a failed block, retried without waiting out the link's
// answer deadline.
TEST_F(RecordingTest, AStreamThatEndsShortCompletesWithGapsOrFailsWhenTooMuchIsMissing)
{
    struct Case {
        int available;
        bool completes;
    };
    for (const Case c : {Case{993, true}, Case{980, false}}) {
        SCOPED_TRACE(c.available);
        ws.scopeSetup.AcquisitionMode = blocks::ScopeSetup::StepMode;
        ws.scopeSetup.AcquisitionTime = 4;  // 1000 samples, 10 may be missing
        framesSent = 0;
        framesAvailable = c.available;
        listener.notices.clear();
        // The valve streams its samples again after each restart of the recording.
        afterBlock = {};
        peer.responder = [this](const SentTelegram& t) -> std::optional<Answer> {
            if (t.code() == CmdSAS) framesSent = 0;
            return std::nullopt;
        };
        request(ReqStep);
        ASSERT_TRUE(run());
        if (c.completes) {
            EXPECT_EQ(listener.codes().back(), NotifyAcquisitionStopped);
            EXPECT_EQ(ws.sampleStore.gapCount(1000), 7u);
            EXPECT_FLOAT_EQ(ws.sampleStore.analog(0, 992), percent(992 & 0xFF));
            EXPECT_TRUE(ws.sampleStore.isGap(993));
            // Well within the stream's time, its grace and one quiet second.
            EXPECT_LT(elapsedMs, 4000 + 1000 + 1000 + 500);
        } else {
            EXPECT_EQ(listener.codes().back(), NotifyNoAnswer);
            EXPECT_TRUE(link.recorded(link::TraceReceiveText, "Action SAS more '0xff' "));
            EXPECT_EQ(peer.timeouts, 0);
            // Four attempts of the stream's time, its grace and a quiet second; three pauses.
            EXPECT_LT(elapsedMs, 4 * (4000 + 1000 + 1000 + 500) + 3 * 1000);
        }
        elapsedMs = 0;
    }
}

TEST_F(RecordingTest, TestModeStreamArrivesAtTheSampleRate)
{
    ws.flags.testMode.store(1);
    ws.scopeSetup.AcquisitionMode = blocks::ScopeSetup::StepMode;
    ws.scopeSetup.AcquisitionTime = 4;
    request(ReqStep);
    ASSERT_TRUE(run());
    EXPECT_EQ(std::count(link.calls.begin(), link.calls.end(), "simulate255"), 22);
    EXPECT_EQ(framesSent, 1000);
    // 1000 samples at 4 ms each, paced by the display timer.
    EXPECT_GE(elapsedMs, 4000);
    EXPECT_LT(elapsedMs, 4500);
}

TEST_F(RecordingTest, HardStopSendsPasAtBothRates)
{
    dev.link.BaudRateIndex.store(3);
    dev.link.StreamingMode.store(1);
    request(ReqHardStop);
    ASSERT_TRUE(run());
    EXPECT_EQ(link.calls, (std::vector<std::string>{"close", "init2", "close", "init3"}));
    EXPECT_EQ(peer.codes(), (std::vector<std::uint8_t>{CmdPAS, CmdPAS}));
    EXPECT_GE(elapsedMs, 1000);  // half a second to settle after each
    EXPECT_EQ(dev.link.BaudRateIndex.load(), 0);
    EXPECT_EQ(listener.codes(), std::vector<int>{NotifyAcquisitionStopped});
    EXPECT_TRUE(link.recorded(link::TraceInfo, " Hard Stop Acquisition done"));
}

TEST_F(RecordingTest, HardStopReportsAPortThatWillNotOpen)
{
    struct Case {
        const char* name;
        std::function<bool(int)> portOpens;
        std::vector<std::string> calls;
        std::size_t pas;
    } cases[] = {
        {"no port", [](int) { return false; }, {"close", "init2", "close"}, 0},
        {"57600 refused", [](int b) { return b == 2; }, {"close", "init2", "close", "init3", "close"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Workspace w;
        Device wd{w.flags.testMode};
        RecordingListener l;
        FakeEngineLink fl(wd);
        FakePeer p(wd);
        ActionEngine e(w.records(), wd, l, fl);
        fl.portOpens = c.portOpens;
        wd.link.BaudRateIndex.store(2);
        wd.engine.ActionRequest.store(ReqHardStop | ReqStep);
        for (int i = 0; i < 5000 && (wd.engine.ActionRequest.load() != 0 || wd.engine.ActionStep.load() != 0);
             ++i) {
            e.pass();
            p.service();
            for (auto& t : wd.link.SoftTimer) {
                if (t.load() > 0) t.store(t.load() - 1);
            }
        }
        EXPECT_EQ(wd.engine.ActionRequest.load(), 0u);
        EXPECT_EQ(wd.link.BaudRateIndex.load(), 0);
        EXPECT_EQ(fl.calls, c.calls);
        EXPECT_EQ(p.sent.size(), c.pas);
        ASSERT_EQ(l.notices.size(), 1u);
        EXPECT_EQ(l.notices[0].code, NotifyHardStopFailed);
        EXPECT_EQ(l.notices[0].delivery, Delivery::Sent);
    }
}

TEST(AcquisitionAction, ChannelSelectionByteAndEcho)
{
    struct Case {
        std::array<int, 4> signals;
        std::uint8_t byte;
    } cases[] = {
        {{0, 0, 0, 0}, 0x00}, {{1, 0, 0, 0}, 0x40},  {{0, 3, 0, 0}, 0x30},
        {{0, 0, 1, 0}, 0x04}, {{0, 0, 2, 0}, 0x08},  {{0, 0, 3, 0}, 0x00},  // "none" is not sent
        {{0, 0, 0, 3}, 0x03}, {{0, 0, 0, 4}, 0x00},                         // "none" is not sent
        {{1, 2, 2, 3}, 0x6B}, {{5, 9, -1, 7}, 0x00},  // values from a damaged file add nothing
    };
    for (const Case& c : cases) {
        blocks::ScopeSetup s{};
        s.AnalogChannel1Signal = c.signals[0];
        s.AnalogChannel2Signal = c.signals[1];
        s.AnalogChannel3Signal = c.signals[2];
        s.AnalogChannel4Signal = c.signals[3];
        EXPECT_EQ(AcquisitionAction::channelSelectionByte(s), c.byte) << int(c.byte);
    }

    blocks::ScopeSetup s{};
    AcquisitionAction::applyChannelEcho(0xFF, s);  // above 127: channel 1 reads 0; 11 in bits 2-3 reads 0
    EXPECT_EQ((std::array<int, 4>{s.AnalogChannel1Echo, s.AnalogChannel2Echo, s.AnalogChannel3Echo,
                                  s.AnalogChannel4Echo}),
              (std::array<int, 4>{0, 3, 0, 3}));
    EXPECT_EQ(s.ChannelEchoValid, 1);
}

}  // namespace
}  // namespace pl::engine::testing
