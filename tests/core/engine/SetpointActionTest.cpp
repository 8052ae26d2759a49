// Serial setpoint on and off against the scripted valve.
#include <gtest/gtest.h>

#include "EngineFixture.h"

namespace pl::engine::testing {
namespace {

// Adds nothing to EngineTest; it gives these tests a suite name of their own.
class SetpointTest : public EngineTest {
protected:
};

TEST_F(SetpointTest, ActiveSendsHalfPercentsInactiveSwitchesOff)
{
    struct Case {
        // A telegram is the start byte 2, the command, the data byte and the sum of command and
        // data, without the start byte. 33.3 * 2 = 66.6 is cut to 66. When inactive, the setpoint
        // is ignored and the data byte is 0, so the sum equals the command.
        float setpoint;
        int active;
        std::vector<std::uint8_t> telegram;
        const char* record;
    } cases[] = {
        {37.5f, 1, {2, CmdSTS, 75, CmdSTS + 75}, " Send STS Set Transmit Setpoint "},
        {33.3f, 1, {2, CmdSTS, 66, CmdSTS + 66}, " Send STS Set Transmit Setpoint "},  // no lift
        {100.0f, 1, {2, CmdSTS, 200, CmdSTS + 200}, " Send STS Set Transmit Setpoint "},
        {37.5f, 0, {2, CmdRTS, 0, CmdRTS}, " Send RTS Reset Transmit Setpoint "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setpoint);
        // The cases share one peer and one listener, so both are emptied to let the counts below
        // cover a single request.
        peer.sent.clear();
        listener.notices.clear();
        ws.operatingValues.SerialSetpoint = c.setpoint;
        ws.operatingValues.SerialSetpointActive = c.active;
        request(ReqSerialSetpoint);
        ASSERT_TRUE(runUntilIdle());
        ASSERT_EQ(peer.sent.size(), 1u);
        EXPECT_EQ(peer.sent[0].bytes, c.telegram);
        EXPECT_TRUE(link.recorded(link::TraceInfo, c.record));
        ASSERT_EQ(listener.notices.size(), 1u);
        EXPECT_EQ(listener.notices[0].code, NotifySetpointSent);
        EXPECT_EQ(listener.notices[0].delivery, Delivery::Sent);
    }
}

TEST_F(SetpointTest, RefusalIsRetriedUnderItsOwnName)
{
    // Two scripted failures, a refusal and then silence, lead to three sends of the same command
    // and a single notice at the end.
    peer.script = {Answer::of({kNak}), Answer::timeout()};
    ws.operatingValues.SerialSetpoint = 50.0f;
    ws.operatingValues.SerialSetpointActive = 1;
    request(ReqSerialSetpoint);
    ASSERT_TRUE(runUntilIdle());
    EXPECT_TRUE(link.recorded(link::TraceReceiveText, "Action STS/RTS '0x25'"));
    EXPECT_EQ(peer.codes(), (std::vector<std::uint8_t>{CmdSTS, CmdSTS, CmdSTS}));
    EXPECT_EQ(listener.codes(), std::vector<int>{NotifySetpointSent});
}

}  // namespace
}  // namespace pl::engine::testing
