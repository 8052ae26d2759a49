/*
 * Replaces numbered markers in one pass over the pattern; inserted text goes straight to the
 * output and is not scanned again.
 */
#include "text/TextArgs.h"

namespace pl::text {

std::string withArgs(const std::string& pattern, const std::vector<std::string>& args)
{
    std::string out;
    out.reserve(pattern.size());
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        // With two arguments, "%3" gives k = 2 and is copied unchanged; "%12" is marker 1 followed
        // by a plain 2.
        if (c == '%' && i + 1 < pattern.size() && pattern[i + 1] >= '1' && pattern[i + 1] <= '9') {
            const auto k = static_cast<std::size_t>(pattern[i + 1] - '1');
            if (k < args.size()) {
                out += args[k];
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

}  // namespace pl::text
