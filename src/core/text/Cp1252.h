#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pl::text {

// The one place where 8-bit texts of records and files (Windows-1252) meet the
// program's UTF-8 strings.

// Appends one code point as UTF-8; shared by every decoder of 8- and 16-bit texts.
void appendUtf8(std::string& out, char32_t c);

// Decodes up to maxLen bytes, stopping at the first zero byte.
std::string cp1252ToUtf8(const std::uint8_t* data, std::size_t maxLen);
std::string cp1252ToUtf8(std::string_view bytes);

// Encodes UTF-8 as Windows-1252. Characters the code page lacks become '?'.
// Returns nothing when the input is not valid UTF-8.
std::optional<std::string> utf8ToCp1252(std::string_view utf8);

// Encodes into a fixed zero-terminated field of fieldSize bytes (the rest cleared).
// Returns false, leaving the field untouched, when the text with its terminator does not fit
// or is not valid UTF-8: fixed fields are never cut silently.
bool writeCp1252Field(std::string_view utf8, std::uint8_t* field, std::size_t fieldSize);

}  // namespace pl::text
