#pragma once
#include <cstdint>
#include <random>
#include <vector>

namespace pl::emulator {

// Spoils outgoing bytes the way a noisy line does: some arrive altered, some not at all,
// and now and then a burst of garbage comes between two answers. Seeded, so a failing
// run can be repeated byte for byte.
class FaultInjector {
public:
    static constexpr std::size_t kMaxBurst = 16;

    FaultInjector(double noise, double drop, double garbage, std::uint64_t seed);

    // Returns the bytes as the far end will see them.
    std::vector<std::uint8_t> apply(const std::vector<std::uint8_t>& bytes);
    // Bytes that a receiver at a different rate would make of these.
    std::vector<std::uint8_t> garble(const std::vector<std::uint8_t>& bytes);
    // The garbage to put behind an answer: mostly nothing, else 1..kMaxBurst bytes. A burst
    // never holds the start byte, so it cannot pass for an answer or a sample.
    std::vector<std::uint8_t> burst();

    // The line is healthy from now on.
    void clear() { noise_ = drop_ = garbage_ = 0.0; }
    // While off, bytes pass unspoiled and no garbage comes (the faults have not begun yet).
    void setEnabled(bool on) { enabled_ = on; }

    unsigned long corrupted() const { return corrupted_; }
    unsigned long dropped() const { return dropped_; }
    unsigned long bursts() const { return bursts_; }

private:
    double noise_;
    double drop_;
    double garbage_;
    bool enabled_ = true;
    std::mt19937_64 rng_;
    unsigned long corrupted_ = 0;
    unsigned long dropped_ = 0;
    unsigned long bursts_ = 0;
};

}  // namespace pl::emulator
