// Matrix write and read against the scripted valve.
#include <gtest/gtest.h>

#include "EngineFixture.h"
#include "engine/CalibrationAction.h"

namespace pl::engine::testing {
namespace {

// Drives the matrix write and read through the fixture's engine and checks the telegrams that
// reached the scripted valve, the values stored in ws.calibrationData and the notifications. A row
// takes two telegrams, an ARS that selects it by code and then the WAS or WAR that carries its ten
// elements, so the tests compare the ARS values in order against kRowCodes. The fixture tests
// first set up targets or a responder, then raise the request bits and run the fake clock until
// the engine is idle.
class CalibrationTest : public EngineTest {
protected:
    std::vector<int> rowCodesSent() const
    {
        std::vector<int> codes;
        for (const SentTelegram& t : peer.sent) {
            // A one-value telegram is start byte, code, value and check byte, so bytes[2] is the
            // row code.
            if (t.code() == CmdARS) codes.push_back(t.bytes[2]);
        }
        return codes;
    }
};

// Codes in transfer order, not ascending: 240 and 250 come fifth and sixth, and the twenty codes
// 40 to 230 follow.
const std::vector<int> kRowCodes = {0,   10,  20,  30,  240, 250, 40,  50,  60,  70,  80,  90,  100,
                                    110, 120, 130, 140, 150, 160, 170, 180, 190, 200, 210, 220, 230};

TEST(CalibrationAction, TransferOrderAndRowCodes)
{
    std::vector<int> codes;
    for (int i = 0; i < CalibrationAction::kRowCount; ++i)
        codes.push_back(CalibrationAction::transferRow(i).code);
    EXPECT_EQ(codes, kRowCodes);
    // Index 15 is the last row of matrix 6, 6 * 10 + 9 = 69, and the next index steps to row 70.
    // The parentheses around the arrays keep the commas in the braces from splitting the macro's
    // arguments.
    const auto last6 = CalibrationAction::transferRow(15);
    EXPECT_EQ((std::array<int, 3>{last6.matrix, last6.range, last6.row}), (std::array<int, 3>{6, 9, 69}));
    const auto first7 = CalibrationAction::transferRow(16);
    EXPECT_EQ((std::array<int, 3>{first7.matrix, first7.range, first7.row}), (std::array<int, 3>{7, 0, 70}));
    EXPECT_EQ(CalibrationAction::transferRow(25).row, 79);
}

TEST_F(CalibrationTest, WriteSendsEveryRowThenTheDacValuesAndTemperature)
{
    blocks::CalibrationData& cal = ws.calibrationData;
    for (int e = 0; e < 10; ++e) cal.MatrixTarget[0][e] = e + 1;
    cal.MatrixTarget[79][0] = 0x1FF;  // only the low byte travels
    cal.OffsetDacTarget = 4095;
    cal.SpanDacTarget = 0x123;
    cal.OutsideTemperatureTarget = 23;
    request(ReqWriteMatrix);
    ASSERT_TRUE(runUntilIdle());

    EXPECT_EQ(rowCodesSent(), kRowCodes);
    // 26 rows of two telegrams, then low and high byte of both DAC values and the temperature: 57
    // in all.
    ASSERT_EQ(peer.sent.size(), 2u * 26 + 5);
    // The check byte sums the code and the data without the start byte: 116 + 55 = 171.
    EXPECT_EQ(peer.sent[1].bytes, (std::vector<std::uint8_t>{2, 116, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 171}));
    // Telegram 51 is the WAS of the last row, 79, whose first element 0x1FF is cut to 0xFF.
    EXPECT_EQ(peer.sent[51].bytes[2], 0xFF);
    std::vector<std::vector<std::uint8_t>> tail;
    for (std::size_t i = 52; i < peer.sent.size(); ++i)
        tail.push_back({peer.sent[i].code(), peer.sent[i].bytes[2]});
    // 4095 is 0x0FFF, so the low byte 255 goes out before the high byte 15.
    EXPECT_EQ(tail, (std::vector<std::vector<std::uint8_t>>{
                        {CmdOLS, 255}, {CmdOHS, 15}, {CmdPLS, 0x23}, {CmdPHS, 0x01}, {CmdCTS, 23}}));
    ASSERT_EQ(listener.notices.size(), 1u);
    EXPECT_EQ(listener.notices[0].code, NotifyMatrixWritten);
    EXPECT_EQ(listener.notices[0].delivery, Delivery::Posted);
}

TEST_F(CalibrationTest, ReadStoresRowsDacValuesAndTemperature)
{
    peer.responder = [this](const SentTelegram& t) -> std::optional<Answer> {
        // Everything but WAR falls through to the default valve. The peer records a telegram
        // before it asks the responder, so the last entry is this WAR and the one before it is the
        // ARS that chose the row.
        if (t.code() != CmdWAR) return std::nullopt;
        // Each row answers with its row code in every element, so rows can be told apart.
        const std::uint8_t code = peer.sent[peer.sent.size() - 2].bytes[2];
        std::vector<std::uint8_t> a(12, code);
        a[0] = 2;
        // Ten equal elements sum to code * 10, kept to one byte: code 240 gives 2400, which is 96
        // modulo 256.
        a[11] = static_cast<std::uint8_t>(code * 10);
        return Answer::of(a);
    };
    peer.setRead(CmdOLR, 0x34);
    peer.setRead(CmdOHR, 0xF2);
    peer.setRead(CmdPLR, 0xFF);
    peer.setRead(CmdPHR, 0x0F);
    peer.setRead(CmdCTR, 21);
    blocks::CalibrationData& cal = ws.calibrationData;
    cal.setEchoRowValid(55, true);  // a row the read does not transfer loses its flag
    request(ReqReadMatrix);
    ASSERT_TRUE(runUntilIdle());

    EXPECT_EQ(rowCodesSent(), kRowCodes);
    EXPECT_EQ(cal.MatrixEcho[40][9], 240);  // matrix 4 sits in row 40, selected with code 240
    EXPECT_EQ(cal.MatrixEcho[69][0], 130);
    EXPECT_EQ(cal.MatrixEcho[70][5], 140);
    EXPECT_TRUE(cal.echoRowValid(0));
    EXPECT_TRUE(cal.echoRowValid(79));
    EXPECT_FALSE(cal.echoRowValid(55));
    EXPECT_FALSE(cal.matrixWriteEnable());
    EXPECT_EQ(cal.OffsetDacEcho, 0x234);  // high nibble of the second byte ignored
    EXPECT_EQ(cal.SpanDacEcho, 0xFFF);
    EXPECT_EQ(cal.OffsetDacEchoValid, 1);
    EXPECT_EQ(cal.SpanDacEchoValid, 1);
    EXPECT_EQ(cal.OutsideTemperatureEcho, 21);
    EXPECT_EQ(cal.TemperatureEchoValid, 1);
    ASSERT_EQ(listener.notices.size(), 1u);
    EXPECT_EQ(listener.notices[0].code, NotifyMatrixRead);
    EXPECT_EQ(listener.notices[0].delivery, Delivery::Posted);
}

TEST_F(CalibrationTest, FailedRowRestartsWithMatrixZeroAndKeepsEarlierRows)
{
    int wars = 0;
    peer.responder = [&wars](const SentTelegram& t) -> std::optional<Answer> {
        // The elements sum to 55, so check byte 0 is wrong. The counter runs on past 3, so the
        // repeated read meets only good answers.
        if (t.code() == CmdWAR && ++wars == 3) return Answer::of({2, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0});
        return std::nullopt;
    };
    request(ReqReadMatrix);
    ASSERT_TRUE(runUntilIdle());
    // The third row fails after its ARS 20 is out, and the restart sends all 26 codes again from
    // 0, not from 20.
    std::vector<int> expected{0, 10, 20};
    expected.insert(expected.end(), kRowCodes.begin(), kRowCodes.end());
    EXPECT_EQ(rowCodesSent(), expected);
    EXPECT_TRUE(link.recorded(link::TraceFrameError, "Action WAR"));
    EXPECT_EQ(listener.codes(), std::vector<int>{NotifyMatrixRead});
}

TEST_F(CalibrationTest, FourthRefusalEndsTheWriteWithNotification6)
{
    peer.responder = [](const SentTelegram& t) -> std::optional<Answer> {
        // kNak is as long as the acknowledge a WAS expects, so it arrives at once as a refusal and
        // not as a timeout.
        if (t.code() == CmdWAS) return Answer::of({kNak});
        return std::nullopt;
    };
    ws.calibrationData.setEchoRowValid(3, true);
    request(ReqWriteMatrix | ReqReadMatrix);
    ASSERT_TRUE(runUntilIdle());
    // Each try starts again by selecting row code 0, and after the fourth refusal the engine gives
    // up. Had the read run first, its own row codes would show here.
    EXPECT_EQ(rowCodesSent(), (std::vector<int>{0, 0, 0, 0}));
    EXPECT_EQ(listener.codes(), std::vector<int>{NotifyBadAnswer});
    EXPECT_EQ(dev.engine.ActionRequest.load(), 0u);  // the pending read went with it
}

}  // namespace
}  // namespace pl::engine::testing
