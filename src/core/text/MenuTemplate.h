#pragma once
#include <cstdint>
#include <optional>
#include <span>

#include "text/MenuItem.h"

namespace pl::text {

// Parser of a menu resource, in the plain format and in the extended one.
namespace menu_template {
// Popups nest only a few levels in practice; deeper templates are refused.
inline constexpr int kMaxDepth = 16;

// The items of the top level; nothing when the template is malformed.
std::optional<Menu> parse(std::span<const std::uint8_t> data);
}  // namespace menu_template

}  // namespace pl::text
