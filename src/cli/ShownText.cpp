/*
 * Turns arbitrary bytes into text for messages and terminals, by escaping single bytes and by
 * cutting the middle out of long values. Escaping can make text up to four times longer, so
 * value() in the header cuts first and escapes after. Bytes from 0x80 up pass unchanged, which
 * keeps UTF-8 letters readable.
 */
#include "ShownText.h"

#include <cstdio>

namespace pl::cli {

namespace {

bool continuation(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

}  // namespace

std::string shown_text::escaped(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        // Where char is signed, bytes from 0x80 up are negative and would pass the test for below
        // 0x20.
        const auto u = static_cast<unsigned char>(c);
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (u < 0x20 || u == 0x7F) {
                    char hex[8];
                    std::snprintf(hex, sizeof hex, "\\x%02x", u);
                    out += hex;
                } else {
                    out += c;
                }
        }
    }
    return out;
}

std::string shown_text::terminalSafe(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if ((u < 0x20 && c != '\n' && c != '\t') || u == 0x7F) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", u);
            out += hex;
        } else {
            out += c;
        }
    }
    return out;
}

std::string shown_text::cut(std::string_view text, std::size_t limit)
{
    if (text.size() <= limit) return std::string(text);
    const std::string middle = "...(" + std::to_string(text.size()) + " bytes)...";
    const std::size_t room = limit > middle.size() ? limit - middle.size() : 0;
    // Three quarters of the room go to the start: 1000 bytes at limit 200 give an 18-byte middle,
    // room 182, head 136 and tail 954, before both step off split characters.
    std::size_t head = room * 3 / 4;
    std::size_t tail = text.size() - (room - head);
    while (head > 0 && continuation(text[head])) --head;
    while (tail < text.size() && continuation(text[tail])) ++tail;
    return std::string(text.substr(0, head)) + middle + std::string(text.substr(tail));
}

}  // namespace pl::cli
