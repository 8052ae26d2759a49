#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

// The long-term log file: a fixed header, then records appended one after the other, each
// framed and checked on its own, so whatever was written before a crash, a kill or a full disk
// stays readable. A closed log ends with an index record and a trailer that points at it; a
// log without them (still being written, or cut short) is read by walking its records.
// The manual (longterm.html) describes the layout byte by byte for other tools.
namespace pl::logfile {

inline constexpr std::array<std::uint8_t, 8> kMagic = {'P', 'L', 'L', 'O', 'G', '\r', '\n', 0x1A};
inline constexpr std::uint32_t kVersion = 1;
inline constexpr std::size_t kHeaderSize = 512;
inline constexpr std::size_t kHeaderCrcOffset = kHeaderSize - 4;

// A record: tag (4 ASCII bytes), payload length (u32), payload, CRC-32 of tag, length and payload.
inline constexpr std::size_t kRecordHead = 8;
inline constexpr std::size_t kRecordTail = 4;
constexpr std::uint32_t tagOf(const char (&t)[5])
{
    return static_cast<std::uint32_t>(static_cast<unsigned char>(t[0])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(t[1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(t[2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(t[3])) << 24;
}
inline constexpr std::uint32_t kTagChunk = tagOf("CHNK");
inline constexpr std::uint32_t kTagGap = tagOf("GAP_");
inline constexpr std::uint32_t kTagIndex = tagOf("INDX");
inline constexpr std::uint32_t kTagEnd = tagOf("IEND");

// One sample: the four analog bytes and the binary byte as the valve sent them.
inline constexpr std::size_t kFrameBytes = 5;
// Chunk payload: t0 (i64 us), count (u32), analog minima [4], maxima [4], OR and AND of the
// binary bytes, 2 reserved; then count frames.
inline constexpr std::size_t kChunkHead = 24;
inline constexpr std::uint32_t kMaxChunkSamples = 65536;
// Gap payload: start (i64 us), end (i64 us), reason (u32), 4 reserved.
inline constexpr std::size_t kGapPayload = 24;
// Index entries: one per chunk (offset of its record, then the chunk head's first 22 bytes and
// 2 reserved), then one per gap (its payload).
inline constexpr std::size_t kIndexChunkEntry = 32;
// Trailer: "IEND", offset of the index record (u64), CRC-32 of those 12 bytes.
inline constexpr std::size_t kTrailerSize = 16;

enum class GapReason : std::uint32_t {
    SpoiledSample = 1,  // a frame arrived damaged; its place holds no sample
    StreamLost = 2,     // the stream stopped or broke off and was started again
    DeviceGone = 3,     // the port vanished; the stream started again once it was back
    Overrun = 4,        // samples came faster than they could be kept
};
const char* gapReasonName(GapReason reason);

struct AnalogChannel {
    std::string name;       // what the channel shows, as the scope names it
    float factor = 1.0f;    // percent = (byte - zero) * factor
    std::int32_t zero = 0;  // 0 for unipolar channels, 128 for bipolar ones
    std::uint8_t signal = 0;
};

struct LogHeader {
    std::int64_t createdUs = 0;  // microseconds since 1970-01-01 UTC
    std::uint32_t periodUs = 4000;
    std::uint32_t chunkSamples = 1024;
    std::array<AnalogChannel, 4> analog{};
    std::array<std::string, 8> binaryNames{};  // by bit of the binary byte
    std::string device;

    static constexpr std::size_t kNameBytes = 32;
    static constexpr std::size_t kBinaryNameBytes = 24;
    static constexpr std::size_t kDeviceBytes = 64;

    void encode(std::span<std::uint8_t, kHeaderSize> out) const;
    // Fills the header from the bytes; false when the magic, version or check sum is wrong
    // (why is in `problem`).
    bool decode(std::span<const std::uint8_t, kHeaderSize> in, std::string& problem);
    // Percent of an analog byte on channel c (0..3).
    double percent(std::size_t c, std::uint8_t value) const
    {
        return (static_cast<double>(value) - analog[c].zero) * static_cast<double>(analog[c].factor);
    }
};

// Summary of one chunk as the index holds it.
struct ChunkInfo {
    std::uint64_t offset = 0;  // of the record
    std::int64_t t0 = 0;
    std::uint32_t count = 0;
    std::array<std::uint8_t, 4> min{};
    std::array<std::uint8_t, 4> max{};
    std::uint8_t binaryOr = 0;
    std::uint8_t binaryAnd = 0xFF;
};

struct Gap {
    std::int64_t start = 0;
    std::int64_t end = 0;
    GapReason reason = GapReason::StreamLost;
};

std::uint32_t crc32(const std::uint8_t* data, std::size_t n, std::uint32_t crc = 0);

}  // namespace pl::logfile
