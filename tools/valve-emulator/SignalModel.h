#pragma once
#include <array>
#include <cstdint>
#include <random>

namespace pl::emulator {

enum class RecordingKind { Step, Ramp, Roll };

// What the valve was told before a recording started.
struct Recording {
    RecordingKind kind = RecordingKind::Roll;
    double periodS = 0.004;
    double beginPct = 10.0;
    double endPct = 90.0;
    double acquisitionS = 8.0;
    double rampS = 5.0;
    int testMode = 0;  // 0 off, 1 ramp, 2 step, 3 multistep
    double testTimeS = 1.0;
    bool serialActive = false;
    double serialPct = 0.0;
    std::uint8_t channels = 0;  // channel selection byte
};

// The controller settings that shape the response.
struct Tuning {
    double kp = 2.0;
    double tiS = 0.5;
    double td = 0.0;
    double integrationLimit = 100.0;
    double windowPct = 2.0;
    double shutOffPct = 1.0;
    double forwardGain = 1.0;
};

// A closed pressure loop good enough to look at: the sensor follows the setpoint as a
// first-order lag whose time constant shrinks with the gain, and the controller's
// internal terms are derived from the deviation. Produces one 6-byte sample per call.
class SignalModel {
public:
    explicit SignalModel(std::uint64_t seed);

    void start(const Recording& recording, const Tuning& tuning);
    std::array<std::uint8_t, 6> next();

    // Pressure inside the window around the setpoint, for the status byte.
    bool digitalOutput() const { return digitalOutput_; }

private:
    double setpointAt(double t) const;
    bool inputHighAt(double t) const;

    Recording rec_;
    Tuning tuning_;
    std::mt19937_64 rng_;
    double t_ = 0.0;
    double pressure_ = 0.0;
    double integral_ = 0.0;
    double lastDeviation_ = 0.0;
    bool digitalOutput_ = true;
};

}  // namespace pl::emulator
