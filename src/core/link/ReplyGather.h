#pragma once
#include <chrono>

namespace pl::link {

// How long the reader leaves the rest of an awaited reply to gather in the driver before it
// takes what is there, so a paced stream is taken a block at a time, not a byte at a time.
// Each wait lasts the line time of the missing bytes, or longer at the pace the bytes were
// seen to arrive, plus one byte time, never more than kCap. The gathering ends (a wait of
// zero) when nothing waits in the driver, when the reply is complete there, or when the last
// wait brought nothing new: the line has paused, and whatever came is taken as before.
class ReplyGather {
public:
    static constexpr std::chrono::milliseconds kCap{50};

    explicit ReplyGather(std::chrono::microseconds byteTime) : byteTime_(byteTime) {}

    // held: bytes in the driver; missing: bytes the reply needs beyond them; spent: time since
    // the first call.
    std::chrono::microseconds next(long held, long missing, std::chrono::microseconds spent);

private:
    std::chrono::microseconds byteTime_;
    long first_ = -1;
    long before_ = -1;
};

}  // namespace pl::link
