/*
 * Gives steady-clock milliseconds cut to 32 bits, so the tick wraps about every 49.7 days.
 */
#include "link/Clock.h"

#include <chrono>

namespace pl::link {

std::uint32_t SteadyClock::nowMs()
{
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
    return static_cast<std::uint32_t>(ms.count());
}

}  // namespace pl::link
