#pragma once
#include <cstddef>
#include <cstdint>

namespace pl::blocks {

// Which of the 53 profile parameters may be edited: one byte each, 1 = editable ("SHOW"),
// 0 = locked. Indexed in the profile's reading order, which is not the record's offset order.
struct ShowFlags {
    static constexpr std::size_t Count = 53;
    std::uint8_t Flags[Count] = {};
};

}  // namespace pl::blocks
