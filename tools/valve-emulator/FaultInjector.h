#pragma once
#include <cstdint>
#include <random>
#include <vector>

namespace pl::emulator {

// Spoils outgoing bytes the way a noisy line does: some arrive altered, some not at all.
// Seeded, so a failing run can be repeated byte for byte.
class FaultInjector {
public:
    FaultInjector(double noise, double drop, std::uint64_t seed);

    // Returns the bytes as the far end will see them.
    std::vector<std::uint8_t> apply(const std::vector<std::uint8_t>& bytes);
    // Bytes that a receiver at a different rate would make of these.
    std::vector<std::uint8_t> garble(const std::vector<std::uint8_t>& bytes);

    unsigned long corrupted() const { return corrupted_; }
    unsigned long dropped() const { return dropped_; }

private:
    double noise_;
    double drop_;
    std::mt19937_64 rng_;
    unsigned long corrupted_ = 0;
    unsigned long dropped_ = 0;
};

}  // namespace pl::emulator
