#pragma once
#include <cstdint>

#include "link/Clock.h"
#include "link/LinkState.h"

namespace pl::link {

// The SoftTimer array: millisecond countdowns in LinkState. A user starts a slot by writing
// a count into it and polls it until it reads 0; tick() runs once per pass of the link loop.
class SoftTimers {
public:
    SoftTimers(LinkState& state, Clock& clock);

    // Subtracts the milliseconds since the previous tick from every running slot, stopping at
    // exactly 0. The elapsed time is taken modulo 2^32, so the wrap of the tick costs nothing.
    // Returns true when a slot reached 0 in this tick.
    bool tick();

    void start(int slot, std::int32_t ms);
    std::int32_t read(int slot) const;

    // Smallest running count in ms (how long the loop may wait before a slot expires), or -1.
    std::int32_t nextExpiry() const;

private:
    LinkState& s_;
    Clock& clock_;
    std::uint32_t lastTick_;
};

}  // namespace pl::link
