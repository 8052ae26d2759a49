#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace pl::text {

// UTF-16 (as stored in resource libraries) to UTF-8. Unpaired surrogates become U+FFFD.
// At most maxChars characters (code points) are taken.
std::string utf16ToUtf8(std::u16string_view text, std::size_t maxChars = std::u16string_view::npos);

// UTF-8 to UTF-16, for writing resources in tests and tools; invalid bytes become U+FFFD.
std::u16string utf8ToUtf16(std::string_view text);

}  // namespace pl::text
