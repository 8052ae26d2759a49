#pragma once
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace pl::blocks::testing {

// A hand-built little-endian byte image, written byte by byte, to check layouts against
// offsets rather than against our own writer.
struct ByteImage {
    std::vector<std::uint8_t> bytes;

    explicit ByteImage(std::size_t size) : bytes(size, 0) {}

    void u32(std::size_t off, std::uint32_t v)
    {
        for (std::size_t i = 0; i < 4; ++i) bytes.at(off + i) = static_cast<std::uint8_t>(v >> (8 * i));
    }
    void i32(std::size_t off, std::int32_t v) { u32(off, static_cast<std::uint32_t>(v)); }
    void f32(std::size_t off, float v) { u32(off, std::bit_cast<std::uint32_t>(v)); }
    void u8(std::size_t off, std::uint8_t v) { bytes.at(off) = v; }
    void text(std::size_t off, std::string_view s)
    {
        for (std::size_t i = 0; i < s.size(); ++i) bytes.at(off + i) = static_cast<std::uint8_t>(s[i]);
    }
};

}  // namespace pl::blocks::testing
