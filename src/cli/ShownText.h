#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace pl::cli {

// Text from outside (names stored in a project, paths, typed values) made safe to print on
// one line of a terminal.
namespace shown_text {
inline constexpr std::size_t kValueLimit = 200;
inline constexpr std::size_t kMessageLimit = 4000;

// Control characters and the backslash become escapes (\n, \t, \\, \x1b), so a value
// never starts a line of its own or moves the cursor.
std::string escaped(std::string_view text);

// At most `limit` bytes: longer text keeps its start and end around
// "...(N bytes)...", cut only between UTF-8 characters.
std::string cut(std::string_view text, std::size_t limit = kValueLimit);

// A value inside a message or a line: cut, then escaped.
inline std::string value(std::string_view text)
{
    return escaped(cut(text));
}

// Control characters other than line breaks and tabs become \x escapes; everything else
// (a message's own line breaks, backslashes of escaped values) stays.
std::string terminalSafe(std::string_view text);
}  // namespace shown_text

}  // namespace pl::cli
