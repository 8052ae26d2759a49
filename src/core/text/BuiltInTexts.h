#pragma once
#include <cstddef>
#include <optional>
#include <string_view>

namespace pl::text {

// The program's own English string table (UTF-8).
std::optional<std::string_view> builtInText(unsigned n);

}  // namespace pl::text
