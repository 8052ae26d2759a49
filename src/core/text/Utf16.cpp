/*
 * Converts text between UTF-16 and UTF-8 one code point at a time. Neither direction can fail:
 * what cannot be decoded comes out as U+FFFD and the loop goes on behind it.
 */
#include "text/Utf16.h"

#include <cstdint>

#include "text/Cp1252.h"

namespace pl::text {

std::string utf16ToUtf8(std::u16string_view text, std::size_t maxChars)
{
    std::string out;
    std::size_t chars = 0;
    for (std::size_t i = 0; i < text.size() && chars < maxChars; ++i, ++chars) {
        char32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            // The low half is used up here, so a pair counts once against maxChars.
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        appendUtf8(out, c);
    }
    return out;
}

std::u16string utf8ToUtf16(std::string_view text)
{
    std::u16string out;
    std::size_t i = 0;
    while (i < text.size()) {
        const auto b0 = static_cast<std::uint8_t>(text[i]);
        char32_t c = 0xFFFD;
        std::size_t need = 0;
        // The smallest code point that needs this many bytes. A longer spelling of a smaller one,
        // such as C0 80 for 0, becomes U+FFFD.
        char32_t min = 0;
        if (b0 < 0x80) {
            c = b0;
        } else if ((b0 & 0xE0) == 0xC0) {
            c = b0 & 0x1F, need = 1, min = 0x80;
        } else if ((b0 & 0xF0) == 0xE0) {
            c = b0 & 0x0F, need = 2, min = 0x800;
        } else if ((b0 & 0xF8) == 0xF0) {
            c = b0 & 0x07, need = 3, min = 0x10000;
        }
        ++i;
        if (b0 >= 0x80 && need == 0) {
            c = 0xFFFD;
        } else if (need > 0) {
            std::size_t k = 0;
            // Stops at the first byte that continues nothing and leaves it for the next round: E2
            // 82 41 gives one U+FFFD, then "A".
            for (; k < need && i < text.size() && (static_cast<std::uint8_t>(text[i]) & 0xC0) == 0x80;
                 ++k, ++i) {
                c = (c << 6) | (static_cast<std::uint8_t>(text[i]) & 0x3F);
            }
            if (k < need || c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
        }
        if (c >= 0x10000) {
            out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            out += static_cast<char16_t>(c);
        }
    }
    return out;
}

}  // namespace pl::text
