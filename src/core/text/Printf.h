#pragma once
#include <string>

namespace pl::text {

// printf into a string of any length: trace lines, display formats and messages built from a
// format string and its values.
std::string printfString(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace pl::text
