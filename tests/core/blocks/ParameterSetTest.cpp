/*
 * Checks that ParameterSet keeps its byte layout, its defaults and its comparison rule, and that
 * the timing helpers convert between seconds and list indexes as expected. A hand-built byte image
 * is decoded, compared field by field and encoded again, so both directions are tied to the same
 * offsets. Most other tests start from builtInDefaults() and change single fields.
 */
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstring>

#include "blocks/ParameterSet.h"

namespace pl::blocks {
namespace {

// Writes the low byte first by shifting, so the image does not depend on the byte order of the
// host: 0x12345678 becomes 78 56 34 12.
void putLe32(std::array<std::uint8_t, ParameterSet::Size>& img, std::size_t off, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        img[off + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

TEST(ParameterSet, DecodesHandBuiltImageAtDocumentedOffsets)
{
    std::array<std::uint8_t, ParameterSet::Size> img{};
    img[0x000] = 1;                                            // READ_VALID
    putLe32(img, 0x004, 1);                                    // PARAMETER_SETTING
    putLe32(img, 0x00C, std::bit_cast<std::uint32_t>(2.5f));   // FORWARD_GAIN
    putLe32(img, 0x02C, 9);                                    // CONTROLLER_STRUCTURE out of list
    // The cast stores -50 as 0xFFFFFFCE; decoding has to bring the sign back.
    putLe32(img, 0x044, static_cast<std::uint32_t>(-50));      // SETPOINT_OFFSET
    putLe32(img, 0x068, 0x12345678);                           // AUTO_ZERO_VALUE
    putLe32(img, 0x0DC, 1);                                    // I_VALUE
    putLe32(img, 0x0E4, std::bit_cast<std::uint32_t>(0.25f));  // SLAVE_GAIN
    img[0x0E0] = 0xAA;                                         // reserved word
    img[ParameterSet::Size - 1] = 0x55;                        // last reserved byte

    ParameterSet p;
    ASSERT_TRUE(decode(img, p));
    EXPECT_EQ(p.READ_VALID, 1);
    EXPECT_EQ(p.PARAMETER_SETTING, 1);
    EXPECT_EQ(p.FORWARD_GAIN, 2.5f);
    EXPECT_EQ(p.CONTROLLER_STRUCTURE, 9);
    EXPECT_EQ(p.SETPOINT_OFFSET, -50);
    EXPECT_EQ(p.AUTO_ZERO_VALUE, 0x12345678);
    EXPECT_EQ(p.I_VALUE, 1);
    EXPECT_EQ(p.SLAVE_GAIN, 0.25f);
    EXPECT_EQ(p.Reserved0E0[0], 0xAA);
    // Reserved0E8 begins at byte 232, so element 387 is byte 619, the last one of the record.
    EXPECT_EQ(p.Reserved0E8[387], 0x55);

    std::array<std::uint8_t, ParameterSet::Size> back{};
    // The round trip covers the reserved bytes and the out-of-list value 9 too: neither may be
    // dropped or corrected on the way.
    ASSERT_TRUE(encode(p, back));
    EXPECT_EQ(back, img);
}

TEST(ParameterSet, RefusesBuffersShorterThanTheRecord)
{
    // One byte short is the tightest case a length check has to catch.
    std::array<std::uint8_t, ParameterSet::Size - 1> small{};
    ParameterSet p = builtInDefaults();
    EXPECT_FALSE(encode(p, small));
    EXPECT_FALSE(decode(small, p));
    EXPECT_EQ(p.SETPOINT_OFFSET, -50);  // untouched by the refused read
}

TEST(ParameterSet, BuiltInDefaults)
{
    const ParameterSet p = builtInDefaults();
    EXPECT_EQ(p.PARAMETER_SETTING, 0);
    EXPECT_EQ(p.SETPOINT_OFFSET, -50);
    EXPECT_EQ(p.SETPOINT_SPAN, 50);
    EXPECT_EQ(p.AUTO_ZERO_FEEDBACK, 1);
    EXPECT_EQ(p.WINDOW_SIZE, 3.0f);
    EXPECT_EQ(p.FORWARD_GAIN, 1.0f);
    EXPECT_EQ(p.INTEGRATION_TIME, 0.1f);
    EXPECT_EQ(p.PWM_FREQUENCY, 20);
    EXPECT_EQ(p.OVERTEMPERATURE_LIMIT, 50);
    EXPECT_EQ(p.CURRENT_LIMIT_LEVEL, 100);
    EXPECT_EQ(p.READ_VALID, 0);
    EXPECT_EQ(p.SLAVE_GAIN, 0.0f);
}

TEST(ParameterSet, CompareSeesEveryBit)
{
    const ParameterSet base = builtInDefaults();
    EXPECT_TRUE(sameBits(base, base));

    ParameterSet reserved = base;
    // Reserved bytes count as content, so a change that no named field shows still makes two sets
    // differ.
    reserved.Reserved0E8[200] = 1;
    EXPECT_FALSE(sameBits(base, reserved));

    ParameterSet slave = base;
    slave.SLAVE_GAIN = 0.01f;
    EXPECT_FALSE(sameBits(base, slave));

    ParameterSet negZero = base;
    negZero.SHUT_OFF_LEVEL = -0.0f;  // equal as a float, different as a word
    EXPECT_FALSE(sameBits(base, negZero));
}

TEST(ParameterSet, CopyFromDeviceCarriesReadValid)
{
    ParameterSet device = builtInDefaults();
    device.READ_VALID = 1;
    device.PWM_FREQUENCY = 500;
    // Both targets start zeroed, so a match with the device set can only come from the copy.
    ParameterSet current{};
    ParameterSet working{};
    copyFromDevice(device, current, working);
    EXPECT_TRUE(sameBits(current, device));
    EXPECT_TRUE(sameBits(working, device));
    EXPECT_EQ(current.READ_VALID, 1);
}

TEST(ParameterSet, TimingIndexConversions)
{
    struct IntCase {
        std::int32_t seconds;
        std::int32_t index;
    };
    // The expected values fit (seconds - 5) / 5 with division truncating towards zero: 17 gives 12
    // / 5 = 2, 4 gives 0, and 0 gives -1, which is no list position.
    for (IntCase c : {IntCase{5, 0}, {10, 1}, {17, 2}, {40, 7}, {4, 0}, {0, -1}}) {
        EXPECT_EQ(delayTimeIndex(c.seconds), c.index) << c.seconds;
    }
    // Converting there and back is not lossless: 17 s becomes index 2, and index 2 stands for 15
    // s.
    EXPECT_EQ(delayTimeSeconds(delayTimeIndex(17)), 15);
    // Here the values fit (seconds - 2) / 2, again truncating: 7 gives 5 / 2 = 2, and 1 gives 0.
    for (IntCase c : {IntCase{2, 0}, {6, 2}, {7, 2}, {16, 7}, {1, 0}}) {
        EXPECT_EQ(coilOffTimeIndex(c.seconds), c.index) << c.seconds;
    }
    EXPECT_EQ(coilOffTimeSeconds(coilOffTimeIndex(6)), 6);

    struct FloatCase {
        float seconds;
        std::int32_t index;
    };
    // Only exact list values are found. 3.0 is not rounded to a neighbour but falls back to index
    // 0, which is why it comes back as 0.5 s below.
    for (FloatCase c : {FloatCase{0.5f, 0}, {1.0f, 1}, {2.0f, 2}, {4.0f, 3}, {3.0f, 0}, {8.0f, 0}}) {
        EXPECT_EQ(coilOnTimeIndex(c.seconds), c.index) << c.seconds;
    }
    EXPECT_EQ(coilOnTimeSeconds(3), 4.0f);
    EXPECT_EQ(coilOnTimeSeconds(coilOnTimeIndex(3.0f)), 0.5f);
}

}  // namespace
}  // namespace pl::blocks
