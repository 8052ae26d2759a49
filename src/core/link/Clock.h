#pragma once
#include <cstdint>

namespace pl::link {

// A 32-bit millisecond tick that may wrap; step machines read time only through this,
// so tests can drive them with a fake clock.
class Clock {
public:
    virtual ~Clock() = default;
    virtual std::uint32_t nowMs() = 0;
};

// The real monotonic clock, truncated to 32 bits like the system tick count.
class SteadyClock final : public Clock {
public:
    std::uint32_t nowMs() override;
};

}  // namespace pl::link
