/*
 * Checks the conversion between the valve's single data bytes and the typed fields of
 * ParameterSet, in both directions. Rows found by stem drive applyRead() and sendByte(), which
 * scale or offset one value, while unpack() and pack() spread several small fields over the bits
 * of a configuration byte. Two pieces of state live outside the ParameterSet: the read hold, which
 * keeps forward values until the CC answer arrives, and the echo, the part of CC that no field
 * stores and that has to be handed back to pack().
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "engine/CommandTable.h"
#include "engine/ParameterCodec.h"

namespace pl::engine {
namespace {

using blocks::ParameterSet;

// Looks a row up by stem. An unknown stem records a failure and falls back to the first row, so
// the calling test goes on with KP's conversion and may report further mismatches. The reference
// outlives the call, so rows() has to refer to lasting storage.
const ParameterRow& row(std::string_view stem)
{
    for (const ParameterRow& r : parameter_codec::rows()) {
        if (r.stem == stem) return r;
    }
    ADD_FAILURE() << "no row " << stem;
    return parameter_codec::rows()[0];
}

TEST(ParameterCodec, RowsAgreeWithTheCommandTable)
{
    const auto rows = parameter_codec::rows();
    // Fatal on a mismatch, because front() and back() below need a table that is not empty.
    ASSERT_EQ(rows.size(), 33u);
    EXPECT_EQ(rows.front().stem, "KP");
    EXPECT_EQ(rows.back().stem, "SH");
    for (const ParameterRow& r : rows) {
        EXPECT_EQ(command_table::mnemonic(r.readCode), std::string(r.stem) + "R");
        EXPECT_EQ(command_table::replyLength(r.readCode), 3) << r.stem;
        // AZ can be read but not set, so its set code is 0 and the pairing below does not apply.
        if (r.stem == "AZ") {
            EXPECT_EQ(r.setCode, 0);
            continue;
        }
        // Codes come in pairs with the set code first: KP is set with 1 and read with 2, under the
        // mnemonics KPS and KPR.
        EXPECT_EQ(r.setCode + 1, r.readCode) << r.stem;
        EXPECT_EQ(command_table::mnemonic(r.setCode), std::string(r.stem) + "S");
    }
}

TEST(ParameterCodec, ReadConversions)
{
    ParameterSet ps;
    ParameterReadHold hold;
    auto read = [&](const char* stem, std::uint8_t v) { parameter_codec::applyRead(row(stem), v, ps, hold); };

    // Each byte has its row's own scale: KP 17 / 10 = 1.7, OF 30 - 50 = -20, AZ 128 - 128 = 0, TI
    // 5 / 20 = 0.25, PF 200 * 10 = 2000, LS 3 / 2 = 1.5, and TD is taken as it is.
    read("KP", 17);
    EXPECT_FLOAT_EQ(ps.PROPORTIONAL_GAIN, 1.7f);
    read("OF", 30);
    EXPECT_EQ(ps.SETPOINT_OFFSET, -20);
    read("AZ", 128);
    EXPECT_EQ(ps.AUTO_ZERO_VALUE, 0);
    read("AZ", 0);
    EXPECT_EQ(ps.AUTO_ZERO_VALUE, -128);
    read("TI", 5);
    EXPECT_FLOAT_EQ(ps.INTEGRATION_TIME, 0.25f);
    read("PF", 200);
    EXPECT_EQ(ps.PWM_FREQUENCY, 2000);
    read("AS", 10);
    EXPECT_EQ(ps.CURRENT_LIMIT_LEVEL, 100);
    read("LS", 3);
    EXPECT_FLOAT_EQ(ps.LIMIT_SIZE, 1.5f);
    read("TD", 255);
    EXPECT_EQ(ps.DERIVATION_TIME, 255);
}

TEST(ParameterCodec, SetpointSignalAndShutOffIgnoreValuesOutOfRange)
{
    ParameterSet ps;
    ParameterReadHold hold;
    // Starting from 1 tells an ignored byte apart from one that was stored or replaced by 0.
    ps.SETPOINT_SIGNAL = 1;
    ps.SHUT_OFF = 1;
    parameter_codec::applyRead(row("SR"), 3, ps, hold);
    parameter_codec::applyRead(row("SO"), 2, ps, hold);
    EXPECT_EQ(ps.SETPOINT_SIGNAL, 1);
    EXPECT_EQ(ps.SHUT_OFF, 1);
    parameter_codec::applyRead(row("SR"), 2, ps, hold);
    parameter_codec::applyRead(row("SO"), 0, ps, hold);
    EXPECT_EQ(ps.SETPOINT_SIGNAL, 2);
    EXPECT_EQ(ps.SHUT_OFF, 0);
}

TEST(ParameterCodec, ForwardValuesWaitForTheCcAnswer)
{
    ParameterSet ps;
    ParameterReadHold hold;
    parameter_codec::applyRead(row("FO"), 20, ps, hold);
    parameter_codec::applyRead(row("FG"), 150, ps, hold);
    EXPECT_EQ(ps.FORWARD_OFFSET, 0);
    EXPECT_EQ(ps.FORWARD_GAIN, 0.0f);
    // 0xC5 is 1100 0101: bits 0 to 2 give structure 5, bits 3 to 5 are clear, and the top two bits
    // come back as the echo, 3. The same call moves the held values into the record, FG as 150 /
    // 100 = 1.5.
    const int echo = parameter_codec::applyRead(row("CC"), 0xC5, ps, hold);
    EXPECT_EQ(ps.FORWARD_OFFSET, 20);
    EXPECT_FLOAT_EQ(ps.FORWARD_GAIN, 1.5f);
    EXPECT_EQ(ps.CONTROLLER_STRUCTURE, 5);
    EXPECT_EQ(ps.SETPOINT_RANGE_DETECTION, 0);
    EXPECT_EQ(ps.AUTO_ZERO_FEEDBACK, 0);
    EXPECT_EQ(echo, 3);
}

TEST(ParameterCodec, SendConversions)
{
    // toByte() multiplies, adds a lift of 0.05 and truncates. The lift rescues values just under a
    // step: 1.2999998 * 10 + 0.05 is about 13.05 and gives 13, where plain truncation would give
    // 12. NaN and 1e30 must yield 0 without a direct cast, since converting a value that int
    // cannot hold is undefined.
    struct Case {
        double x;
        double factor;
        int byte;
    } cases[] = {
        {0.25, 20, 5},        // TI
        {0.1f, 10, 1},        // DB: 0.1 * 10 + 0.05 = 1.05
        {2000, 0.1, 200},     // PF
        {100, 0.1, 10},       // AS
        {25.5, 10, 255},      // largest byte
        {1.25, 10, 12},       // 12.5 truncates, no rounding to nearest
        {1.2999998, 10, 13},  // the lift
        {25.6, 10, 0},        // 256 keeps its low byte
        {std::numeric_limits<double>::quiet_NaN(), 10, 0},
        {1e30, 10, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parameter_codec::toByte(c.x, c.factor), c.byte) << c.x << " x " << c.factor;
    }
    EXPECT_EQ(parameter_codec::toHalfPercentByte(37.5), 75);  // serial setpoint, no lift
    // 37.49 * 2 = 74.98 is cut to 74; the lift of toByte() would have made it 75.
    EXPECT_EQ(parameter_codec::toHalfPercentByte(37.49), 74);
}

TEST(ParameterCodec, SendBytesOfRows)
{
    ParameterSet ps;
    ps.PROPORTIONAL_GAIN = 1.7f;
    ps.SETPOINT_OFFSET = -20;
    // SHUT_OFF is sent as 1 only for 1 here; the out-of-range 5 goes out as 0.
    ps.SHUT_OFF = 5;
    ps.DERIVATION_TIME = 300;  // low byte
    ps.PWM_FREQUENCY = 2000;
    ps.LIMIT_SIZE = 99.5f;
    EXPECT_EQ(parameter_codec::sendByte(row("KP"), ps, 0), 17);
    EXPECT_EQ(parameter_codec::sendByte(row("OF"), ps, 0), 30);
    EXPECT_EQ(parameter_codec::sendByte(row("SO"), ps, 0), 0);
    // 300 - 256 = 44.
    EXPECT_EQ(parameter_codec::sendByte(row("TD"), ps, 0), 44);
    EXPECT_EQ(parameter_codec::sendByte(row("PF"), ps, 0), 200);
    EXPECT_EQ(parameter_codec::sendByte(row("LS"), ps, 0), 199);
    ps.SHUT_OFF = 1;
    EXPECT_EQ(parameter_codec::sendByte(row("SO"), ps, 0), 1);
}

TEST(ParameterCodec, ConfigBytesUnpack)
{
    ParameterSet ps;
    // Set to 1 beforehand so that the checks prove unpack() writes zeros and does not merely leave
    // fields alone.
    ps.PARAMETER_SETTING = 1;
    ps.OVERTEMPERATURE = 1;
    parameter_codec::unpack(ConfigByte::CA, 0x40, ps);
    EXPECT_EQ(ps.PARAMETER_SETTING, 0);  // Custom
    EXPECT_EQ(ps.OVERTEMPERATURE, 0);
    EXPECT_EQ(ps.FEEDBACK_SELECT, 0);
    EXPECT_EQ(ps.AUTOSAFE, 0);
    EXPECT_EQ(ps.SETPOINT_ADJUSTMENT, 0);
    parameter_codec::unpack(ConfigByte::CA, 0xBF, ps);
    EXPECT_EQ(ps.PARAMETER_SETTING, 1);  // Factory
    EXPECT_EQ(ps.SETPOINT_ADJUSTMENT, 1);
    EXPECT_EQ(ps.AUTOSAFE, 1);

    // The byte is 0xFB: bits 5 to 7 hold 7, bit 4 holds 1, bits 2 and 3 hold 2, and bits 0 and 1
    // hold 3.
    parameter_codec::unpack(ConfigByte::CB, 0xE0 | 0x10 | 0x0B, ps);
    EXPECT_EQ(ps.SELECT_FUNCTION, 0);  // pattern 7 is no function
    EXPECT_EQ(ps.SELECT_POLARITY, 1);
    EXPECT_EQ(ps.RAMP_FUNCTION, 2);
    EXPECT_EQ(ps.PRESSURE_SWITCH_OUTPUT_SOURCE, 3);

    // The digit separators follow the field borders, lowest field last: delay 101, coil off 011,
    // coil on 10.
    parameter_codec::unpack(ConfigByte::AL, 0b10'011'101, ps);
    EXPECT_EQ(ps.DELAY_TIME, 5);
    EXPECT_EQ(ps.COIL_OFF_TIME, 3);
    EXPECT_EQ(ps.COIL_ON_TIME, 2);

    parameter_codec::unpack(ConfigByte::CE, 0b01'10'11'00, ps);
    EXPECT_EQ(ps.LED_GREEN, 0);
    EXPECT_EQ(ps.LED_YELLOW, 3);
    EXPECT_EQ(ps.LED_RED, 2);
    EXPECT_EQ(ps.KEY_FUNCTION, 1);
}

// Every byte the valve can report comes back unchanged when packed again, except the
// patterns that carry no value (CB function 7, CF bits 3-4).
TEST(ParameterCodec, ConfigBytesRoundTrip)
{
    const ConfigByte all[] = {ConfigByte::CC, ConfigByte::CA, ConfigByte::CB, ConfigByte::CD,
                              ConfigByte::CF, ConfigByte::AL, ConfigByte::CE};
    for (const ConfigByte which : all) {
        for (int b = 0; b < 256; ++b) {
            ParameterSet ps;
            const int echo = parameter_codec::unpack(which, static_cast<std::uint8_t>(b), ps);
            int expected = b;
            // Function 7 unpacks to 0, so the top three bits are lost: 0xFB comes back as 0x1B.
            if (which == ConfigByte::CB && (b >> 5) == 7) expected = b & 0x1F;
            if (which == ConfigByte::CF) expected = b & ~0x18;
            // A negative echo means the byte had nothing to carry over, and 0 is passed instead.
            // For CC the echo restores bits 6 and 7, without which the round trip would lose them.
            EXPECT_EQ(parameter_codec::pack(which, ps, echo < 0 ? 0 : echo), expected)
                << "byte " << static_cast<int>(which) << " value " << b;
        }
    }
}

TEST(ParameterCodec, ConfigPackIndexOutOfRangeContributesZero)
{
    ParameterSet ps;
    ps.CONTROLLER_STRUCTURE = 9;
    ps.SETPOINT_RANGE_DETECTION = 1;
    ps.AUTO_ZERO_FEEDBACK = 1;
    // Structure 9 does not fit its three bits and adds nothing, rather than spilling into bit 3.
    // The echo 2 supplies 0x80.
    EXPECT_EQ(parameter_codec::pack(ConfigByte::CC, ps, 2), 0x80 | 0x20 | 0x08);
    ps.SELECT_FUNCTION = 7;
    EXPECT_EQ(parameter_codec::pack(ConfigByte::CB, ps), 0);
    ps.PARAMETER_SETTING = 2;  // neither custom nor factory: bit 6 clear
    EXPECT_EQ(parameter_codec::pack(ConfigByte::CA, ps), 0);
}

TEST(ParameterCodec, CustomFactoryCaInvertsOvertemperatureAndAutosafe)
{
    ParameterSet ps;
    ps.PARAMETER_SETTING = 1;
    EXPECT_EQ(parameter_codec::pack(ConfigByte::CA, ps), 0x00);
    // Only bits 0 and 5 are flipped against pack(): 0x00 becomes 0x21, and below 0x71 becomes
    // 0x50, with the setting and direction bits unchanged.
    EXPECT_EQ(parameter_codec::packCustomFactoryCa(ps), 0x21);
    ps.OVERTEMPERATURE = 1;
    ps.AUTOSAFE = 1;
    ps.PARAMETER_SETTING = 0;
    ps.SETPOINT_DIRECTION = 1;
    EXPECT_EQ(parameter_codec::pack(ConfigByte::CA, ps), 0x71);
    EXPECT_EQ(parameter_codec::packCustomFactoryCa(ps), 0x50);
}

}  // namespace
}  // namespace pl::engine
