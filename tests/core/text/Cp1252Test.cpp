/*
 * Pins the byte-level contract of the Windows-1252 conversions: decoding to UTF-8, encoding back
 * with an optional result, and filling a fixed-size field that needs room for a closing zero.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "text/Cp1252.h"

using pl::text::cp1252ToUtf8;
using pl::text::utf8ToCp1252;
using pl::text::writeCp1252Field;

TEST(Cp1252, DecodesHighBytesAndStopsAtZero)
{
    // 0x81 has no character in code page 1252 and is expected as U+0081, which keeps the round
    // trip below lossless.
    const std::uint8_t bytes[] = {'P', 0xFC, 0x80, 0x9F, 0x81, 0, 'x'};
    EXPECT_EQ(cp1252ToUtf8(bytes, sizeof bytes), "P\xC3\xBC\xE2\x82\xAC\xC5\xB8\xC2\x81");
}

TEST(Cp1252, EveryByteRoundTrips)
{
    for (int b = 1; b < 256; ++b) {
        const std::uint8_t byte = static_cast<std::uint8_t>(b);
        const auto back = utf8ToCp1252(cp1252ToUtf8(&byte, 1));
        ASSERT_TRUE(back.has_value()) << b;
        ASSERT_EQ(back->size(), 1u) << b;
        EXPECT_EQ(static_cast<std::uint8_t>((*back)[0]), byte) << b;
    }
}

TEST(Cp1252, UnmappableBecomesQuestionMarkAndBrokenUtf8IsRefused)
{
    // The literal is split because a hex escape takes in every hex digit that follows, so \xADb
    // would be read as one escape.
    EXPECT_EQ(utf8ToCp1252("a\xE4\xB8\xAD"
                           "b"),
              "a?b");
    EXPECT_FALSE(utf8ToCp1252("\xC3").has_value());
    EXPECT_FALSE(utf8ToCp1252("\xFF").has_value());
}

TEST(Cp1252, FixedFieldIsNeverCutSilently)
{
    std::uint8_t field[4] = {9, 9, 9, 9};
    EXPECT_TRUE(writeCp1252Field("abc", field, sizeof field));
    EXPECT_EQ(field[3], 0);
    EXPECT_FALSE(writeCp1252Field("abcd", field, sizeof field));
    EXPECT_EQ(field[0], 'a');  // untouched by the refused write
    EXPECT_TRUE(writeCp1252Field("\xC3\xA4", field, sizeof field));
    EXPECT_EQ(field[0], 0xE4);
    EXPECT_EQ(field[1], 0);
}
