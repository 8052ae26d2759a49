/*
 * Builds requests and judges answers around one plain byte sum that leaves out the leading STX.
 * The builders return the length written, or 0 with the buffer untouched when it is too small.
 */
#include "engine/Telegram.h"

#include <algorithm>

namespace pl::engine {

std::uint8_t telegram::byteSum(std::span<const std::uint8_t> bytes)
{
    unsigned sum = 0;
    for (const std::uint8_t b : bytes) sum += b;
    return static_cast<std::uint8_t>(sum & 0xFFu);
}

int telegram::build(std::span<std::uint8_t> out, std::uint8_t code, std::uint8_t value)
{
    if (out.size() < static_cast<std::size_t>(kRequestLength)) return 0;
    std::fill(out.begin(), out.end(), std::uint8_t{0});
    out[0] = kStx;
    out[1] = code;
    out[2] = value;
    // The sum wraps: code 200 with value 100 gives 300 and is sent as 44.
    out[3] = static_cast<std::uint8_t>((code + value) & 0xFF);
    return kRequestLength;
}

int telegram::buildRow(std::span<std::uint8_t> out, std::uint8_t code,
                       std::span<const std::uint8_t, kMatrixRowBytes> data)
{
    if (out.size() < static_cast<std::size_t>(kMatrixRowRequestLength)) return 0;
    std::fill(out.begin(), out.end(), std::uint8_t{0});
    out[0] = kStx;
    out[1] = code;
    std::copy(data.begin(), data.end(), out.begin() + 2);
    // Covers the code and the ten data bytes, 11 in all, and lands in out[12].
    out[kMatrixRowRequestLength - 1] = byteSum(out.subspan(1, kMatrixRowBytes + 1));
    return kMatrixRowRequestLength;
}

bool telegram::isAcknowledged(std::span<const std::uint8_t> reply)
{
    return !reply.empty() && reply[0] == kAck;
}

bool telegram::isValidData(std::span<const std::uint8_t> reply, int length)
{
    // Must come first, since a shorter length would make the subspan count below negative. Length
    // 2 carries no data, so its check byte has to be 0.
    if (length < 2 || reply.size() < static_cast<std::size_t>(length)) return false;
    if (reply[0] != kStx) return false;
    const auto data = reply.subspan(1, static_cast<std::size_t>(length - 2));
    return reply[static_cast<std::size_t>(length - 1)] == byteSum(data);
}

bool telegram::isValid(std::span<const std::uint8_t> reply, int expectedLength)
{
    return expectedLength == kAcknowledgeLength ? isAcknowledged(reply) : isValidData(reply, expectedLength);
}

}  // namespace pl::engine
