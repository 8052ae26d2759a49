#include "FaultInjector.h"

namespace pl::emulator {

FaultInjector::FaultInjector(double noise, double drop, std::uint64_t seed)
    : noise_(noise), drop_(drop), rng_(seed)
{
}

std::vector<std::uint8_t> FaultInjector::apply(const std::vector<std::uint8_t>& bytes)
{
    if (noise_ <= 0 && drop_ <= 0) return bytes;
    std::uniform_real_distribution<double> chance(0.0, 1.0);
    std::uniform_int_distribution<int> flip(1, 255);
    std::vector<std::uint8_t> out;
    out.reserve(bytes.size());
    for (std::uint8_t b : bytes) {
        if (drop_ > 0 && chance(rng_) < drop_) {
            ++dropped_;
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

}  // namespace pl::emulator
