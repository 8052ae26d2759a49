/*
 * Converts text between Windows-1252 bytes and UTF-8, going through one code point at a time.
 * decodeByte and encodeChar share the kHigh table and are inverses of each other over the 256 byte
 * values; appendUtf8 and the loop in utf8ToCp1252 handle the UTF-8 side. writeCp1252Field encodes
 * the whole text first and touches the record only when the result fits.
 */
#include "text/Cp1252.h"

#include <array>
#include <cstring>

namespace pl::text {
namespace {

// Code points of bytes 0x80..0x9F; 0 marks the five bytes the code page leaves undefined,
// which are kept as the C1 control of the same value so they round-trip.
constexpr std::array<char32_t, 32> kHigh = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                            0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                            0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                            0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

char32_t decodeByte(std::uint8_t b)
{
    // Outside 0x80..0x9F a byte equals its code point. Inside, 0x80 becomes U+20AC, while 0x81 has
    // a 0 entry and stays U+0081.
    if (b >= 0x80 && b < 0xA0) {
        const char32_t c = kHigh[b - 0x80];
        return c ? c : b;
    }
    return b;
}

std::uint8_t encodeChar(char32_t c)
{
    // This test must come before the table search: U+0000 would otherwise match the first 0 entry
    // and come out as 0x81.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
        return static_cast<std::uint8_t>(c);
    }
    for (std::size_t i = 0; i < kHigh.size(); ++i) {
        // The second condition reverses decodeByte's fallback: U+0081 meets the 0 at index 1 and
        // becomes byte 0x81 again. U+0080 finds 0x20AC at index 0, matches nothing and ends as
        // '?'.
        if (kHigh[i] == c || (kHigh[i] == 0 && c == 0x80 + i)) {
            return static_cast<std::uint8_t>(0x80 + i);
        }
    }
    return '?';
}

}  // namespace

void appendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        // The lead byte carries the top four bits and two more bytes carry six each: U+20AC
        // becomes E2 82 AC.
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::string cp1252ToUtf8(const std::uint8_t* data, std::size_t maxLen)
{
    std::string out;
    // The length is tested before the byte is read, so a field filled to its end without a
    // terminator is not overrun.
    for (std::size_t i = 0; i < maxLen && data[i] != 0; ++i) {
        appendUtf8(out, decodeByte(data[i]));
    }
    return out;
}

std::string cp1252ToUtf8(std::string_view bytes)
{
    // Sharing the loop above means that a zero byte inside the view ends the text here too.
    return cp1252ToUtf8(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

std::optional<std::string> utf8ToCp1252(std::string_view utf8)
{
    std::string out;
    std::size_t i = 0;
    while (i < utf8.size()) {
        const auto b = static_cast<std::uint8_t>(utf8[i]);
        char32_t c;
        std::size_t len;
        if (b < 0x80) {
            c = b;
            len = 1;
        } else if ((b & 0xE0) == 0xC0) {
            c = b & 0x1F;
            len = 2;
        } else if ((b & 0xF0) == 0xE0) {
            c = b & 0x0F;
            len = 3;
        } else if ((b & 0xF8) == 0xF0) {
            c = b & 0x07;
            len = 4;
        } else {
            return std::nullopt;
        }
        // Checked before the continuation bytes are read, so a sequence cut off at the end of the
        // input is refused.
        if (i + len > utf8.size()) {
            return std::nullopt;
        }
        for (std::size_t k = 1; k < len; ++k) {
            const auto cb = static_cast<std::uint8_t>(utf8[i + k]);
            if ((cb & 0xC0) != 0x80) {
                return std::nullopt;
            }
            // Each continuation byte adds six bits: E2 82 AC starts at 0x02, grows to 0x82 and
            // ends at 0x20AC.
            c = (c << 6) | (cb & 0x3F);
        }
        out += static_cast<char>(encodeChar(c));
        i += len;
    }
    return out;
}

bool writeCp1252Field(std::string_view utf8, std::uint8_t* field, std::size_t fieldSize)
{
    const auto encoded = utf8ToCp1252(utf8);
    // The size compared is that of the encoded text, not of the UTF-8 input, and one byte is kept
    // for the terminator: a field of 8 takes up to 7 characters.
    if (!encoded || encoded->size() + 1 > fieldSize) {
        return false;
    }
    std::memset(field, 0, fieldSize);
    std::memcpy(field, encoded->data(), encoded->size());
    return true;
}

}  // namespace pl::text
