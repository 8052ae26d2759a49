/*
 * Holds telegram building, answer checking and the command table to fixed byte values through
 * direct calls, with no link or device involved. Requests are built into a caller's buffer and
 * compared byte by byte. Answers are judged by start byte, length and check byte, and the table
 * supplies the reply length that goes with a code.
 */
#include <gtest/gtest.h>

#include <array>
#include <numeric>
#include <vector>

#include "engine/CommandTable.h"
#include "engine/Telegram.h"

namespace pl::engine {
namespace {

TEST(Telegram, RequestCarriesCodeValueAndSumAndClearsTheRest)
{
    std::array<std::uint8_t, 8> out;
    // The filler differs from zero, so the zeros expected after the check byte prove that build
    // clears the rest of the buffer.
    out.fill(0xEE);
    EXPECT_EQ(telegram::build(out, 1, 25), 4);
    EXPECT_EQ(out, (std::array<std::uint8_t, 8>{2, 1, 25, 26, 0, 0, 0, 0}));
    // The check byte wraps modulo 256.
    telegram::build(out, 200, 100);
    // 200 + 100 = 300, and 300 - 256 = 44. The start byte 2 is not part of the sum.
    EXPECT_EQ(out[3], 44);
}

TEST(Telegram, RowRequestWithTenDataBytes)
{
    std::array<std::uint8_t, 10> data{};
    std::iota(data.begin(), data.end(), std::uint8_t{1});
    std::array<std::uint8_t, 16> out;
    out.fill(0xEE);
    // 13 bytes are the start byte, the code, ten data bytes and the check byte. The data 1 to 10
    // add up to 55.
    ASSERT_EQ(telegram::buildRow(out, 116, data), 13);
    EXPECT_EQ(out[0], 2);
    EXPECT_EQ(out[1], 116);
    EXPECT_EQ(out[2], 1);
    EXPECT_EQ(out[11], 10);
    EXPECT_EQ(out[12], 171);  // (116 + 55) mod 256
    EXPECT_EQ(out[13], 0);
}

// The check byte sums what follows the start byte: in the ten-byte rows 17 + 34 + ... + 119 = 476,
// and 476 - 256 = 220, so 221 must fail.
TEST(Telegram, AnswerJudgement)
{
    struct Case {
        std::vector<std::uint8_t> reply;
        int length;
        bool valid;
    } cases[] = {
        {{2, 0, 0}, 3, true},       // a read of 0
        {{2, 200, 200}, 3, true},   //
        {{2, 200, 201}, 3, false},  // wrong check byte
        {{3, 200, 200}, 3, false},  // wrong start byte
        {{6}, 1, true},             // acknowledge
        {{21}, 1, false},           // refused
        {{2}, 1, false},            // a data start byte is no acknowledge
        {{2, 0x12, 0x34, 0x56, 0x00, 0x01, 0x00, 0x30, 0x39, 0x15, 0x07,
          0x12 + 0x34 + 0x56 + 1 + 0x30 + 0x39 + 0x15 + 7 - 256},
         12,
         true},
        {{2, 0, 17, 34, 51, 68, 85, 102, 119, 220}, 10, true},
        {{2, 0, 17, 34, 51, 68, 85, 102, 119, 221}, 10, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(telegram::isValid(c.reply, c.length), c.valid)
            << "length " << c.length << " first " << int(c.reply[0]);
    }
}

TEST(CommandTable, MnemonicsAndReplyLengths)
{
    struct Case {
        std::uint8_t code;
        const char* mnemonic;
        int length;
    } cases[] = {
        {2, "KPR", 3},    {1, "KPS", 1},    {85, "AZR", 3},   {35, "VER", 3},
        {112, "DIR", 12}, {113, "OCR", 10}, {117, "WAR", 12}, {116, "WAS", 1},
        {36, "SAS", 1},   {108, "STR", 3},  {110, "LER", 3},  {41, "PAS", 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(command_table::mnemonic(c.code), c.mnemonic);
        EXPECT_EQ(command_table::replyLength(c.code), c.length) << c.mnemonic;
    }
    EXPECT_EQ(command_table::mnemonic(21), "???");  // never sent
    EXPECT_EQ(command_table::replyLength(21), 0);
}

}  // namespace
}  // namespace pl::engine
