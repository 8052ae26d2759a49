/*
 * Converts the log's fixed header to and from bytes and supplies the check sum that the header and
 * the records share. Encoding fills a zeroed block field by field and puts the check sum in last;
 * decoding tests magic, version and check sum before it takes a field over. Both go through the
 * same offsets and the same little-endian helpers, so a change to the layout has to be made on
 * both sides. The reader calls the same check sum for its records.
 */
#include "logfile/LogFormat.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace pl::logfile {

namespace {

// Eight tables, so the check sum takes eight bytes a step: a day's log is checked in a
// fraction of the time a byte at a time takes.
constexpr std::array<std::array<std::uint32_t, 256>, 8> makeLogCrcTables()
{
    // Table k holds the check sum step for a byte followed by k zero bytes. Table 0 is the usual
    // byte table of the reflected CRC-32 polynomial, and each further table pushes one more zero
    // byte through it.
    std::array<std::array<std::uint32_t, 256>, 8> t{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t c = i;
        for (int k = 0; k < 8; ++k) c = (c & 1u) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        t[0][i] = c;
    }
    for (std::size_t k = 1; k < 8; ++k)
        for (std::size_t i = 0; i < 256; ++i) t[k][i] = (t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFFu];
    return t;
}
constexpr std::array<std::array<std::uint32_t, 256>, 8> kLogCrcTables = makeLogCrcTables();

// Lowest byte first, whatever the machine's own byte order: 0x01020304 is stored as 04 03 02 01.
void putLogU32(std::uint8_t* p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
std::uint32_t getLogU32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
// Text that is too long is cut by bytes: a field of 32 keeps 31. The room must be at least 1, or
// room - 1 wraps round.
void putLogText(std::uint8_t* p, std::size_t room, const std::string& text)
{
    std::memset(p, 0, room);
    // Always NUL-terminated, so C tools can read the field as a string.
    std::memcpy(p, text.data(), std::min(text.size(), room - 1));
}
// Stops at the first NUL or at the end of the field, so a field without a NUL is not read past its
// room.
std::string getLogText(const std::uint8_t* p, std::size_t room)
{
    const auto* end = std::find(p, p + room, std::uint8_t{0});
    return std::string(reinterpret_cast<const char*>(p), static_cast<std::size_t>(end - p));
}

// Field offsets of the header.
constexpr std::size_t kAnalogAt = 32;
// Name 32 bytes, factor 4, zero 4, signal 1; the other 7 stay zero.
constexpr std::size_t kAnalogEntry = 48;
constexpr std::size_t kBinaryAt = kAnalogAt + 4 * kAnalogEntry;
// The binary names start at 224 and the device at 416, so the fields end at 480, below the check
// sum at 508.
constexpr std::size_t kDeviceAt = kBinaryAt + 8 * LogHeader::kBinaryNameBytes;
static_assert(kDeviceAt + LogHeader::kDeviceBytes <= kHeaderCrcOffset);

}  // namespace

const char* gapReasonName(GapReason reason)
{
    switch (reason) {
        case GapReason::SpoiledSample:
            return "spoiled sample";
        case GapReason::StreamLost:
            return "stream lost";
        case GapReason::DeviceGone:
            return "device gone";
        case GapReason::Overrun:
            return "overrun";
    }
    // Reached by a value outside the enum, which a number cast from a file can be. With no default
    // in the switch, compilers can warn when a new reason has no name.
    return "unknown";
}

// The inversion at both ends lets calls be chained: the result for one block, passed as crc with
// the next block, gives the check sum of both together. With n = 0 the crc comes back unchanged.
std::uint32_t crc32(const std::uint8_t* data, std::size_t n, std::uint32_t crc)
{
    const auto& t = kLogCrcTables;
    crc = ~crc;
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const std::uint32_t lo =
            crc ^
            (static_cast<std::uint32_t>(data[i]) | static_cast<std::uint32_t>(data[i + 1]) << 8 |
             static_cast<std::uint32_t>(data[i + 2]) << 16 | static_cast<std::uint32_t>(data[i + 3]) << 24);
        // The first of the eight bytes has seven more behind it and so uses table 7, the last one
        // table 0. The running value touches only the first four bytes, as it is 32 bits wide.
        crc = t[7][lo & 0xFFu] ^ t[6][(lo >> 8) & 0xFFu] ^ t[5][(lo >> 16) & 0xFFu] ^ t[4][lo >> 24] ^
              t[3][data[i + 4]] ^ t[2][data[i + 5]] ^ t[1][data[i + 6]] ^ t[0][data[i + 7]];
    }
    // The remaining 0 to 7 bytes, one at a time.
    for (; i < n; ++i) crc = t[0][(crc ^ data[i]) & 0xFFu] ^ (crc >> 8);
    return ~crc;
}

void LogHeader::encode(std::span<std::uint8_t, kHeaderSize> out) const
{
    std::uint8_t* p = out.data();
    // Reserved bytes and unused name space become zero, so equal headers give equal bytes and
    // equal check sums.
    std::memset(p, 0, kHeaderSize);
    std::copy(kMagic.begin(), kMagic.end(), p);
    putLogU32(p + 8, kVersion);
    putLogU32(p + 12, static_cast<std::uint32_t>(kHeaderSize));
    const auto created = static_cast<std::uint64_t>(createdUs);
    putLogU32(p + 16, static_cast<std::uint32_t>(created));
    putLogU32(p + 20, static_cast<std::uint32_t>(created >> 32));
    putLogU32(p + 24, periodUs);
    putLogU32(p + 28, chunkSamples);
    for (std::size_t c = 0; c < 4; ++c) {
        std::uint8_t* a = p + kAnalogAt + c * kAnalogEntry;
        putLogText(a, kNameBytes, analog[c].name);
        // The bits of the float are stored as they are, so the factor comes back exactly.
        putLogU32(a + 32, std::bit_cast<std::uint32_t>(analog[c].factor));
        putLogU32(a + 36, static_cast<std::uint32_t>(analog[c].zero));
        a[40] = analog[c].signal;
    }
    for (std::size_t b = 0; b < 8; ++b)
        putLogText(p + kBinaryAt + b * kBinaryNameBytes, kBinaryNameBytes, binaryNames[b]);
    putLogText(p + kDeviceAt, kDeviceBytes, device);
    // Has to come last, because it covers every byte before it.
    putLogU32(p + kHeaderCrcOffset, crc32(p, kHeaderCrcOffset));
}

bool LogHeader::decode(std::span<const std::uint8_t, kHeaderSize> in, std::string& problem)
{
    const std::uint8_t* p = in.data();
    if (!std::equal(kMagic.begin(), kMagic.end(), p)) {
        problem = "not a Pneumalink log (it does not start as one)";
        return false;
    }
    // Tested before the check sum, so a log of another version is reported as such and not as
    // damaged.
    if (getLogU32(p + 8) != kVersion || getLogU32(p + 12) != kHeaderSize) {
        problem = "a Pneumalink log of version " + std::to_string(getLogU32(p + 8)) +
                  ", which this program cannot read";
        return false;
    }
    if (crc32(p, kHeaderCrcOffset) != getLogU32(p + kHeaderCrcOffset)) {
        problem = "its header is damaged (check sum wrong)";
        return false;
    }
    createdUs = static_cast<std::int64_t>(static_cast<std::uint64_t>(getLogU32(p + 16)) |
                                          static_cast<std::uint64_t>(getLogU32(p + 20)) << 32);
    periodUs = getLogU32(p + 24);
    chunkSamples = getLogU32(p + 28);
    // A matching check sum does not prove usable values. A period of 0 would divide by zero in the
    // export, and chunkSamples sets the longest chunk record the reader accepts.
    if (periodUs == 0 || chunkSamples == 0 || chunkSamples > kMaxChunkSamples) {
        problem = "its header is damaged (sample period " + std::to_string(periodUs) + " us, chunks of " +
                  std::to_string(chunkSamples) + ")";
        return false;
    }
    for (std::size_t c = 0; c < 4; ++c) {
        const std::uint8_t* a = p + kAnalogAt + c * kAnalogEntry;
        analog[c].name = getLogText(a, kNameBytes);
        analog[c].factor = std::bit_cast<float>(getLogU32(a + 32));
        analog[c].zero = static_cast<std::int32_t>(getLogU32(a + 36));
        analog[c].signal = a[40];
    }
    for (std::size_t b = 0; b < 8; ++b)
        binaryNames[b] = getLogText(p + kBinaryAt + b * kBinaryNameBytes, kBinaryNameBytes);
    device = getLogText(p + kDeviceAt, kDeviceBytes);
    return true;
}

}  // namespace pl::logfile
