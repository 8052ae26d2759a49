#pragma once
#include <cstddef>
#include <cstdint>

#include "link/LinkState.h"

namespace pl::link {

// The receive ring on the LinkState words: 20,000 bytes with one position kept free, so it
// is empty when both indices are equal and holds at most 19,999 bytes. One producer appends
// (the reader thread, or the simulator in test mode) and one consumer takes (the link loop);
// reset() may come from any thread.
class ReceiveRing {
public:
    explicit ReceiveRing(LinkState& state) : s_(state) {}

    int waiting() const;  // bytes ready to take
    int room() const;     // bytes that can be appended (19,999 when empty)

    // Appends up to n bytes (never more than room()); returns the count appended. With an
    // epoch from epoch(), nothing is appended when the ring was reset since then.
    int append(const std::uint8_t* data, int n);
    int appendIfEpoch(const std::uint8_t* data, int n, std::uint32_t epoch);
    std::uint32_t epoch() const;

    // Drops n bytes from the front (n <= waiting()).
    void skip(int n);
    // Copies n bytes from the front into out and drops them; false (nothing taken) when fewer wait.
    bool take(std::uint8_t* out, int n);

    // Takes one reply of n bytes into out. With startSync, first looks for the start byte 2
    // among the next 10 bytes: bytes in front of it are dropped once the whole reply behind it
    // is there, and 10 bytes without it are dropped as a block. False while no complete reply
    // waits (the indices then stay as they are, apart from a dropped block).
    bool takeReply(std::uint8_t* out, int n, bool startSync);

    // Empties the ring: both indices to 0.
    void reset();

private:
    LinkState& s_;
};

}  // namespace pl::link
