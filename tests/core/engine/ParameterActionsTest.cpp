// Parameter read, write and custom/factory send against the scripted valve.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>

#include "EngineFixture.h"
#include "engine/ParameterCodec.h"

namespace pl::engine::testing {
namespace {

// Reads and writes the parameter set one value per telegram and checks the conversion between raw
// bytes and stored values in both directions. A read fills ws.deviceParameterSet and leaves
// ws.parameterSet alone; a write sends ws.parameterSet and leaves the device copy alone.
// READ_VALID and InterruptedWrite show whether a job was cut short when the valve stopped
// answering. A single telegram with code 96 carries the custom or factory selection, ahead of a
// read requested with it.
TEST_F(EngineTest, ReadFillsTheDeviceCopy)
{
    // From raw to stored value: 17 / 10 = 1.7, 30 - 50 = -20, 128 - 128 = 0, 150 / 100 = 1.5 and
    // 200 * 10 = 2000.
    peer.setRead(2, 17);      // KPR
    peer.setRead(14, 30);     // OFR
    peer.setRead(85, 128);    // AZR
    // 0xC5 packs several fields: the low bits 0101 are structure 5 and the top two bits 11 are
    // test mode 3.
    peer.setRead(101, 0xC5);  // CCR
    peer.setRead(97, 0x40);   // CAR
    peer.setRead(18, 3);      // SRR, out of range
    peer.setRead(24, 1);      // SOR
    peer.setRead(51, 20);     // FOR
    peer.setRead(53, 150);    // FGR
    peer.setRead(57, 200);    // PFR
    // Start values other than 0 make both outcomes visible: the out-of-range SRR leaves the 2 in
    // place, while CAR 0x40 turns the 1 into 0.
    ws.deviceParameterSet.SETPOINT_SIGNAL = 2;
    ws.deviceParameterSet.PARAMETER_SETTING = 1;
    ws.deviceParameterSet.SLAVE_GAIN = 0.5f;  // never read: must survive
    const blocks::ParameterSet before = ws.parameterSet;
    // The sent notification finds the record complete.
    listener.onNotify = [this](int) { EXPECT_EQ(ws.deviceParameterSet.READ_VALID, 1); };

    request(ReqReadParameters);
    ASSERT_TRUE(runUntilIdle());

    const blocks::ParameterSet& d = ws.deviceParameterSet;
    EXPECT_EQ(d.READ_VALID, 1);
    EXPECT_FLOAT_EQ(d.PROPORTIONAL_GAIN, 1.7f);
    EXPECT_EQ(d.SETPOINT_OFFSET, -20);
    EXPECT_EQ(d.AUTO_ZERO_VALUE, 0);
    EXPECT_EQ(d.CONTROLLER_STRUCTURE, 5);
    EXPECT_EQ(d.PARAMETER_SETTING, 0);
    EXPECT_EQ(d.SETPOINT_SIGNAL, 2);
    EXPECT_EQ(d.SHUT_OFF, 1);
    EXPECT_EQ(d.FORWARD_OFFSET, 20);
    EXPECT_FLOAT_EQ(d.FORWARD_GAIN, 1.5f);
    EXPECT_EQ(d.PWM_FREQUENCY, 2000);
    EXPECT_EQ(d.SLAVE_GAIN, 0.5f);
    EXPECT_EQ(dev.engine.TestFunctionModeEcho.load(), 3);
    EXPECT_EQ(dev.engine.TestFunctionEchoValid.load(), 1);
    // Comparing the whole record catches a stray store into any field of the current set.
    EXPECT_EQ(std::memcmp(&before, &ws.parameterSet, sizeof before), 0);
    EXPECT_EQ(listener.codes(), std::vector<int>{NotifyParametersRead});
    EXPECT_EQ(dev.engine.ActionRequest.load(), 0u);
    EXPECT_TRUE(link.recorded(link::TraceInfo, "Read Parameter"));
    // Every read is a 4-byte telegram with value 0 awaiting a 3-byte answer.
    ASSERT_EQ(peer.sent.size(), 33u);
    for (std::size_t i = 0; i < peer.sent.size(); ++i) {
        const SentTelegram& t = peer.sent[i];
        EXPECT_EQ(t.bytes.size(), 4u);
        // Telegram i must match table row i, so the table order is also the order of transfer.
        EXPECT_EQ(t.code(), parameter_codec::rows()[i].readCode);
        EXPECT_EQ(t.bytes[2], 0);
        EXPECT_EQ(t.expectedReplyLength, 3);
    }
}

TEST_F(EngineTest, InterruptedReadLeavesReadValidZeroAndForwardValuesUnstored)
{
    peer.setRead(2, 17);
    peer.setRead(51, 20);
    peer.responder = [](const SentTelegram& t) -> std::optional<Answer> {
        // Each try waits out the link's 10 s of fake time, and the silence is permanent, so
        // retries cannot save the read.
        if (t.code() == 101) return Answer::timeout();  // CCR never answers
        return std::nullopt;
    };
    ws.deviceParameterSet.READ_VALID = 1;
    request(ReqReadParameters);
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(ws.deviceParameterSet.READ_VALID, 0);
    EXPECT_FLOAT_EQ(ws.deviceParameterSet.PROPORTIONAL_GAIN, 1.7f);
    // FOR would answer 20, but that value is not stored when CCR fails, while the gain from KPR
    // stays as the read put it.
    EXPECT_EQ(ws.deviceParameterSet.FORWARD_OFFSET, 0);
    EXPECT_EQ(listener.codes(), std::vector<int>{NotifyNoAnswer});
}

TEST_F(EngineTest, WriteSendsTheCurrentSetAndSkipsAutoZero)
{
    blocks::ParameterSet& p = ws.parameterSet;
    // From stored value to raw: 1.7 * 10 = 17, 0.25 / 0.05 = 5, 0.1 * 10 = 1, 2000 / 10 = 200, 100
    // / 10 = 10 and -20 + 50 = 30.
    p.PROPORTIONAL_GAIN = 1.7f;
    p.INTEGRATION_TIME = 0.25f;
    p.DEAD_BAND = 0.1f;
    p.PWM_FREQUENCY = 2000;
    p.CURRENT_LIMIT_LEVEL = 100;
    p.SETPOINT_OFFSET = -20;
    p.AUTO_ZERO_VALUE = 77;
    p.CONTROLLER_STRUCTURE = 3;
    p.AUTO_ZERO_FEEDBACK = 1;
    dev.engine.TestFunctionMode.store(2);
    const blocks::ParameterSet deviceBefore = ws.deviceParameterSet;

    request(ReqWriteParameters);
    ASSERT_TRUE(runUntilIdle());

    // The map keeps one value per code, so the number of telegrams is checked separately.
    // operator[] would insert 0 for a code that was not sent, which is why absence is tested with
    // count.
    std::map<std::uint8_t, std::uint8_t> valueOf;
    for (const SentTelegram& t : peer.sent) {
        ASSERT_EQ(t.bytes.size(), 4u);
        EXPECT_EQ(t.bytes[3], static_cast<std::uint8_t>(t.bytes[1] + t.bytes[2]));
        EXPECT_EQ(t.expectedReplyLength, 1);
        valueOf[t.code()] = t.bytes[2];
    }
    // One fewer than the 33 reads, since auto zero is left out.
    EXPECT_EQ(peer.sent.size(), 32u);
    EXPECT_EQ(valueOf.count(85), 0u);  // no AZ telegram of any kind
    EXPECT_EQ(valueOf.count(84), 0u);
    EXPECT_EQ(valueOf[1], 17);      // KPS
    EXPECT_EQ(valueOf[3], 5);       // TIS
    EXPECT_EQ(valueOf[7], 1);       // DBS
    EXPECT_EQ(valueOf[56], 200);    // PFS
    EXPECT_EQ(valueOf[72], 10);     // ASS
    EXPECT_EQ(valueOf[13], 30);     // OFS
    // 0xA3 is 1010 0011: the top two bits 10 are test mode 2, 0x20 is the auto zero feedback and
    // the low bits 0011 are structure 3.
    EXPECT_EQ(valueOf[100], 0xA3);  // CCS: structure 3, auto zero, test mode 2
    EXPECT_EQ(std::memcmp(&deviceBefore, &ws.deviceParameterSet, sizeof deviceBefore), 0);
    EXPECT_EQ(listener.codes(), std::vector<int>{NotifyParametersWritten});
    EXPECT_TRUE(link.recorded(link::TraceInfo, " Write Parameter "));
}

// A write that stops part-way has changed the valve; one refused from its first telegram on
// has not. The mark stays until the next write of any kind starts.
TEST_F(EngineTest, WriteCutOffPartWayIsMarked)
{
    // acceptedBeforeSilence counts telegrams, not rows: the three accepted in a matrix write are
    // ARS, WAS and the next ARS, so one full row has reached the valve.
    struct Case {
        const char* name;
        std::uint32_t request;
        int acceptedBeforeSilence;
        std::uint32_t mark;
    } cases[] = {
        {"parameters, ten accepted", ReqWriteParameters, 10, ReqWriteParameters},
        {"parameters, none accepted", ReqWriteParameters, 0, 0},
        {"matrix, three accepted", ReqWriteMatrix, 3, ReqWriteMatrix},
        {"a read is no write", ReqReadParameters, 10, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dev.link.BaudRateIndex.store(2);  // found again after each failure otherwise
        // Without this the read case would still find the mark of the matrix case before it, since
        // a read does not clear it.
        dev.engine.InterruptedWrite.store(0);
        int answered = 0;
        // The count runs on across retries, so the valve stays silent once it has stopped. The
        // lambda holds answered and c by reference and must not be called after its round, so the
        // next round or the nullptr after the loop replaces it.
        peer.responder = [&](const SentTelegram&) -> std::optional<Answer> {
            if (answered++ < c.acceptedBeforeSilence) return std::nullopt;
            return Answer::timeout();
        };
        listener.notices.clear();
        request(c.request);
        ASSERT_TRUE(runUntilIdle());
        EXPECT_EQ(listener.codes(), std::vector<int>{NotifyNoAnswer});
        EXPECT_EQ(dev.engine.InterruptedWrite.load(), c.mark);
    }
    // A new write starts with a clean slate.
    peer.responder = nullptr;
    dev.link.BaudRateIndex.store(2);
    // Setting the mark by hand gives the new write something to clear; starting from 0, the last
    // check would prove nothing.
    dev.engine.InterruptedWrite.store(ReqWriteParameters);
    request(ReqWriteParameters);
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(dev.engine.InterruptedWrite.load(), 0u);
}

TEST_F(EngineTest, CustomFactorySendRunsBeforeTheReadThatFollowsIt)
{
    ws.parameterSet.PARAMETER_SETTING = 1;  // Factory
    ws.parameterSet.AUTOSAFE = 0;
    ws.parameterSet.OVERTEMPERATURE = 1;
    request(ReqFactorySend | ReqReadParameters);
    ASSERT_TRUE(runUntilIdle());
    ASSERT_EQ(peer.sent.size(), 1u + 33u);
    // The check byte is 96 + 32 = 128. Bit 0x40, which means custom when read back, is clear for
    // Factory.
    EXPECT_EQ(peer.sent[0].bytes, (std::vector<std::uint8_t>{2, 96, 0x20, 128}));
    EXPECT_EQ(listener.codes(), (std::vector<int>{NotifyCustomFactorySent, NotifyParametersRead}));
    EXPECT_TRUE(link.recorded(link::TraceInfo, " Custom, Factory Parameter Send "));
}

TEST_F(EngineTest, CustomSendClearsBothSelectionBits)
{
    // One telegram and one notification serve both bits. runUntilIdle also proves that both are
    // cleared, because it returns true only with ActionRequest at 0.
    request(ReqCustomSend | ReqFactorySend);
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(peer.codes(), std::vector<std::uint8_t>{96});
    EXPECT_EQ(listener.codes(), std::vector<int>{NotifyCustomFactorySent});
}

}  // namespace
}  // namespace pl::engine::testing
