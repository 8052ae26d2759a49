/*
 * Spoils answers with a single seeded generator that all three methods draw from, so a run repeats
 * only if the seed and the order of calls are both the same. Loss and alteration are drawn per
 * byte, garbage once per answer, while garble replaces every byte whatever the on/off switch says.
 */
#include "FaultInjector.h"

namespace pl::emulator {

namespace {
constexpr std::uint8_t kStart = 2;
}

FaultInjector::FaultInjector(double noise, double drop, double garbage, std::uint64_t seed)
    : noise_(noise), drop_(drop), garbage_(garbage), rng_(seed)
{
}

std::vector<std::uint8_t> FaultInjector::apply(const std::vector<std::uint8_t>& bytes)
{
    // Passing through draws no random number, so the sequence of later faults does not depend on
    // how long the healthy phase lasted.
    if (!enabled_ || (noise_ <= 0 && drop_ <= 0)) return bytes;
    std::uniform_real_distribution<double> chance(0.0, 1.0);
    std::uniform_int_distribution<int> flip(1, 255);
    std::vector<std::uint8_t> out;
    out.reserve(bytes.size());
    for (std::uint8_t b : bytes) {
        if (drop_ > 0 && chance(rng_) < drop_) {
            ++dropped_;
            // A lost byte takes no noise draw, so it is never counted as corrupted too.
            continue;
        }
        if (noise_ > 0 && chance(rng_) < noise_) {
            b = static_cast<std::uint8_t>(b ^ flip(rng_));  // never the byte it was
            ++corrupted_;
        }
        out.push_back(b);
    }
    return out;
}

std::vector<std::uint8_t> FaultInjector::garble(const std::vector<std::uint8_t>& bytes)
{
    std::uniform_int_distribution<int> any(0, 255);
    std::vector<std::uint8_t> out(bytes.size());
    for (std::uint8_t& b : out) b = static_cast<std::uint8_t>(any(rng_));
    return out;
}

std::vector<std::uint8_t> FaultInjector::burst()
{
    if (!enabled_ || garbage_ <= 0) return {};
    std::uniform_real_distribution<double> chance(0.0, 1.0);
    if (chance(rng_) >= garbage_) return {};
    std::uniform_int_distribution<std::size_t> length(1, kMaxBurst);
    std::uniform_int_distribution<int> any(0, 254);
    std::vector<std::uint8_t> out(length(rng_));
    for (std::uint8_t& b : out) {
        const int v = any(rng_);
        b = static_cast<std::uint8_t>(v >= kStart ? v + 1 : v);  // 0..255 without the start byte
    }
    ++bursts_;
    return out;
}

}  // namespace pl::emulator
