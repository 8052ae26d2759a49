/*
 * Gathers bytes in partial_ until the telegram's length is reached, then hands it over with its
 * check byte already judged. push also discards a stale partial itself, silently, so a caller that
 * wants to see those bytes has to call expire first.
 */
#include "RequestFramer.h"

namespace pl::emulator {

std::optional<Request> RequestFramer::push(std::uint8_t byte, Clock::time_point now)
{
    if (!partial_.empty() && now - lastByte_ > kByteGap) partial_.clear();
    lastByte_ = now;
    if (partial_.empty() && byte != kStart) {
        ++skipped_;
        return std::nullopt;
    }
    partial_.push_back(byte);
    if (partial_.size() < 2) return std::nullopt;
    const std::size_t length = partial_[1] == kRowWriteCode ? 13 : 4;
    if (partial_.size() < length) return std::nullopt;

    Request request;
    request.raw.swap(partial_);
    request.code = request.raw[1];
    request.value = request.raw[2];
    unsigned sum = 0;
    for (std::size_t i = 1; i + 1 < length; ++i) sum += request.raw[i];
    // The start byte is left out of the sum: 02 25 64 89 passes because 25 + 64 = 89 (hex). A
    // mismatch still yields a telegram.
    request.checkOk = (sum & 0xFF) == request.raw[length - 1];
    return request;
}

std::vector<std::uint8_t> RequestFramer::expire(Clock::time_point now)
{
    std::vector<std::uint8_t> dropped;
    if (!partial_.empty() && now - lastByte_ > kByteGap) dropped.swap(partial_);
    return dropped;
}

std::optional<RequestFramer::Clock::time_point> RequestFramer::deadline() const
{
    if (partial_.empty()) return std::nullopt;
    // expire wants strictly more than the gap, hence the extra millisecond.
    return lastByte_ + kByteGap + std::chrono::milliseconds(1);
}

std::size_t RequestFramer::takeSkipped()
{
    const std::size_t n = skipped_;
    skipped_ = 0;
    return n;
}

}  // namespace pl::emulator
