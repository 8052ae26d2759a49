#pragma once
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

namespace pl::blocks {

// Stores v at p as four little-endian bytes (one store on a little-endian host).
inline void storeLittleEndian32(std::uint8_t* p, std::uint32_t v)
{
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(p, &v, 4);
    } else {
        for (int shift = 0; shift < 32; shift += 8) *p++ = static_cast<std::uint8_t>(v >> shift);
    }
}

// Writes little-endian values into a byte span, one after the other. Writing past the end
// is a programming error; it is refused (nothing written) and remembered in ok().
class ByteWriter {
public:
    explicit ByteWriter(std::span<std::uint8_t> out) : out_(out) {}

    void u8(std::uint8_t v)
    {
        if (room(1)) out_[pos_++] = v;
    }
    void u16(std::uint16_t v)
    {
        if (!room(2)) return;
        out_[pos_++] = static_cast<std::uint8_t>(v);
        out_[pos_++] = static_cast<std::uint8_t>(v >> 8);
    }
    void u32(std::uint32_t v)
    {
        if (!room(4)) return;
        storeLittleEndian32(out_.data() + pos_, v);
        pos_ += 4;
    }
    void i16(std::int16_t v) { u16(static_cast<std::uint16_t>(v)); }
    void i32(std::int32_t v) { u32(static_cast<std::uint32_t>(v)); }
    void f32(float v) { u32(std::bit_cast<std::uint32_t>(v)); }
    void bytes(const std::uint8_t* data, std::size_t n)
    {
        if (!room(n)) return;
        if (n != 0) std::memcpy(out_.data() + pos_, data, n);
        pos_ += n;
    }
    template <std::size_t N>
    void bytes(const std::uint8_t (&data)[N])
    {
        bytes(data, N);
    }

    // Overloads by field type, so a record lists its fields once for writing and reading.
    void put(std::uint8_t v) { u8(v); }
    void put(std::uint16_t v) { u16(v); }
    void put(std::int16_t v) { i16(v); }
    void put(std::uint32_t v) { u32(v); }
    void put(std::int32_t v) { i32(v); }
    void put(float v) { f32(v); }
    template <class T, std::size_t N>
    void put(const T (&items)[N])
    {
        for (const T& item : items) put(item);
    }

    std::size_t position() const { return pos_; }
    bool ok() const { return ok_; }

private:
    bool room(std::size_t n)
    {
        if (!ok_ || out_.size() - pos_ < n) {
            ok_ = false;
            return false;
        }
        return true;
    }

    std::span<std::uint8_t> out_;
    std::size_t pos_ = 0;
    bool ok_ = true;
};

}  // namespace pl::blocks
