#pragma once
#include <cstdint>
#include <optional>
#include <span>

#include "text/MenuItem.h"

namespace pl::text {

// Parser of a menu resource, in the plain format and in the extended one.
class MenuTemplate {
public:
    // Popups nest only a few levels in practice; deeper templates are refused.
    static constexpr int kMaxDepth = 16;

    // The items of the top level; nothing when the template is malformed.
    static std::optional<Menu> parse(std::span<const std::uint8_t> data);
};

}  // namespace pl::text
