// Test function write and read against the scripted valve.
#include <gtest/gtest.h>

#include "EngineFixture.h"
#include "engine/TestFunctionAction.h"

namespace pl::engine::testing {
namespace {

// Adds nothing to EngineTest; it gives the tests that need the scripted engine a suite name of
// their own.
class TestFunctionTest : public EngineTest {
protected:
};

// The byte packs the structure in bits 0 to 2, the range detection in bits 3 and 4, the inverted
// auto-zero in bit 5 and the mode in bits 6 and 7. For example 7 + (3 << 3) + (3 << 6) = 0xDF,
// with bit 5 clear because auto-zero is 1.
TEST(TestFunctionAction, CcByteCarriesModeAndInvertedAutoZero)
{
    struct Case {
        int structure, rangeDetection, autoZero, mode;
        std::uint8_t byte;
    } cases[] = {
        {3, 0, 1, 2, 0x83}, {3, 0, 0, 2, 0xA3},  // bit 5 set when the feedback is off
        {7, 3, 1, 3, 0xDF}, {9, 0, 1, 0, 0x00},  // out-of-range fields add nothing
        {0, 4, 1, 5, 0x00}, {0, 0, 2, 1, 0x40},  // neither 0 nor 1: the bit stays clear
    };
    for (const Case& c : cases) {
        blocks::ParameterSet ps{};
        ps.CONTROLLER_STRUCTURE = c.structure;
        ps.SETPOINT_RANGE_DETECTION = c.rangeDetection;
        ps.AUTO_ZERO_FEEDBACK = c.autoZero;
        EXPECT_EQ(TestFunctionAction::ccByte(ps, c.mode), c.byte) << int(c.byte);
    }
}

// One request produces two telegrams in a fixed order, the packed byte first and then the time in
// tenths, so 1.7 travels as 17. A single notice follows once both are out.
TEST_F(TestFunctionTest, WriteSendsCcThenTime)
{
    ws.parameterSet.CONTROLLER_STRUCTURE = 3;
    ws.parameterSet.AUTO_ZERO_FEEDBACK = 1;
    dev.engine.TestFunctionMode.store(2);
    dev.engine.TestFunctionValue.store(1.7f);  // 16.9999 lifted to 17
    request(ReqWriteTestFunction);
    ASSERT_TRUE(runUntilIdle());
    ASSERT_EQ(peer.sent.size(), 2u);
    EXPECT_EQ(peer.sent[0].bytes, (std::vector<std::uint8_t>{2, CmdCCS, 0x83, CmdCCS + 0x83}));
    EXPECT_EQ(peer.sent[1].bytes, (std::vector<std::uint8_t>{2, CmdRSS, 17, CmdRSS + 17}));
    EXPECT_TRUE(link.recorded(link::TraceInfo, " Write Test Function "));
    ASSERT_EQ(listener.notices.size(), 1u);
    EXPECT_EQ(listener.notices[0].code, NotifyTestFunctionWritten);
    EXPECT_EQ(listener.notices[0].delivery, Delivery::Sent);
}

TEST_F(TestFunctionTest, StopRequestedDuringTheTimeSendTakesOver)
{
    // The stop is raised while the first telegram is being handled. Without the once flag the
    // repeated CmdCCS would raise it again on each pass and the engine would not come to rest.
    peer.responder = [this, once = true](const SentTelegram& t) mutable -> std::optional<Answer> {
        if (t.code() == CmdCCS && once) request(ReqStopAcquisition);
        once = false;
        return std::nullopt;
    };
    request(ReqWriteTestFunction);
    ASSERT_TRUE(runUntilIdle());
    // The stop leaves the test function request pending, so it runs again afterwards.
    EXPECT_EQ(peer.codes(), (std::vector<std::uint8_t>{CmdCCS, CmdRSS, CmdPAS, CmdCCS, CmdRSS}));
    // The interrupted pass gives no notice of its own: the write is reported once, after the stop,
    // although its telegrams went out twice.
    EXPECT_EQ(listener.codes(), (std::vector<int>{NotifyAcquisitionStopped, NotifyTestFunctionWritten}));
}

TEST_F(TestFunctionTest, ReadStoresCcFieldsAndModeEcho)
{
    // 0xFD is 11 1 11 101 in binary, from the mode down to the structure. Bit 5 is stored as
    // received, without the inversion that ccByte applies.
    peer.setRead(CmdCCR, 0xFD);  // structure 5, range 3, auto-zero 1, mode 3
    // Set beforehand to show that reading the test function leaves an already valid device set
    // marked valid.
    ws.deviceParameterSet.READ_VALID = 1;
    request(ReqReadTestFunction);
    ASSERT_TRUE(runUntilIdle());
    const blocks::ParameterSet& d = ws.deviceParameterSet;
    EXPECT_EQ(d.CONTROLLER_STRUCTURE, 5);
    EXPECT_EQ(d.SETPOINT_RANGE_DETECTION, 3);
    EXPECT_EQ(d.AUTO_ZERO_FEEDBACK, 1);
    EXPECT_EQ(d.READ_VALID, 1);
    // The mode has no field in the parameter set, so it comes back through the engine's echo value
    // and its valid flag.
    EXPECT_EQ(dev.engine.TestFunctionModeEcho.load(), 3);
    EXPECT_EQ(dev.engine.TestFunctionEchoValid.load(), 1);
    EXPECT_EQ(peer.codes(), std::vector<std::uint8_t>{CmdCCR});
    ASSERT_EQ(listener.notices.size(), 1u);
    EXPECT_EQ(listener.notices[0].code, NotifyTestFunctionRead);
    EXPECT_EQ(listener.notices[0].delivery, Delivery::Sent);
}

}  // namespace
}  // namespace pl::engine::testing
