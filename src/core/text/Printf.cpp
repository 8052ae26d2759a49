/*
 * Formats into a stack buffer first and, when the result is longer, a second time into a heap
 * buffer of the size the first pass reported.
 */
#include "text/Printf.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

namespace pl::text {

std::string printfString(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    // The first pass uses up args, so the second needs a copy made beforehand.
    va_list again;
    va_copy(again, args);
    char small[256];
    const int n = std::vsnprintf(small, sizeof small, format, args);
    va_end(args);
    std::string out;
    // A formatting error gives an empty string.
    if (n < 0) {
        va_end(again);
        return out;
    }
    // n leaves out the terminator: 255 characters still fit, 256 need the second pass.
    if (static_cast<std::size_t>(n) < sizeof small) {
        out.assign(small, static_cast<std::size_t>(n));
    } else {
        std::vector<char> big(static_cast<std::size_t>(n) + 1);
        std::vsnprintf(big.data(), big.size(), format, again);
        out.assign(big.data(), static_cast<std::size_t>(n));
    }
    va_end(again);
    return out;
}

}  // namespace pl::text
