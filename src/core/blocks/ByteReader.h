#pragma once
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

namespace pl::blocks {

// The four little-endian bytes at p (one load on a little-endian host).
inline std::uint32_t loadLittleEndian32(const std::uint8_t* p)
{
    std::uint32_t v = 0;
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(&v, p, 4);
    } else {
        for (int i = 3; i >= 0; --i) v = (v << 8) | p[i];
    }
    return v;
}

// Reads little-endian values from a byte span, one after the other. Reading past the end
// yields 0 and is remembered in ok().
class ByteReader {
public:
    explicit ByteReader(std::span<const std::uint8_t> in) : in_(in) {}

    std::uint8_t u8() { return room(1) ? in_[pos_++] : 0; }
    std::uint16_t u16()
    {
        if (!room(2)) return 0;
        std::uint16_t v = static_cast<std::uint16_t>(in_[pos_] | (in_[pos_ + 1] << 8));
        pos_ += 2;
        return v;
    }
    std::uint32_t u32()
    {
        if (!room(4)) return 0;
        const std::uint32_t v = loadLittleEndian32(in_.data() + pos_);
        pos_ += 4;
        return v;
    }
    std::int16_t i16() { return static_cast<std::int16_t>(u16()); }
    std::int32_t i32() { return static_cast<std::int32_t>(u32()); }
    float f32() { return std::bit_cast<float>(u32()); }
    void bytes(std::uint8_t* data, std::size_t n)
    {
        if (!room(n)) {
            std::memset(data, 0, n);
            return;
        }
        if (n != 0) std::memcpy(data, in_.data() + pos_, n);
        pos_ += n;
    }
    template <std::size_t N>
    void bytes(std::uint8_t (&data)[N])
    {
        bytes(data, N);
    }

    // Overloads by field type, so a record lists its fields once for writing and reading.
    void get(std::uint8_t& v) { v = u8(); }
    void get(std::uint16_t& v) { v = u16(); }
    void get(std::int16_t& v) { v = i16(); }
    void get(std::uint32_t& v) { v = u32(); }
    void get(std::int32_t& v) { v = i32(); }
    void get(float& v) { v = f32(); }
    template <class T, std::size_t N>
    void get(T (&items)[N])
    {
        for (T& item : items) get(item);
    }

    std::size_t position() const { return pos_; }
    bool ok() const { return ok_; }

private:
    bool room(std::size_t n)
    {
        if (!ok_ || in_.size() - pos_ < n) {
            ok_ = false;
            return false;
        }
        return true;
    }

    std::span<const std::uint8_t> in_;
    std::size_t pos_ = 0;
    bool ok_ = true;
};

}  // namespace pl::blocks
