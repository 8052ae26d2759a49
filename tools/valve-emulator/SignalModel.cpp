/*
 * Computes a recording sample by sample: start copies the settings and puts the pressure on the
 * first setpoint, then each call of next advances time by one period, lets the pressure follow the
 * setpoint and packs the chosen signals into a frame. The controller terms are only for display;
 * the pressure does not depend on them. The period must be above zero because the derivative
 * divides by it. start does not reseed the noise, so a second recording continues the random
 * sequence.
 */
#include "SignalModel.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace pl::emulator {
namespace {

// Without a test function or a serial setpoint the valve's own input swings between
// these levels, so a running scope shows responses and every trigger level is crossed.
constexpr double kInputLow = 5.0;
constexpr double kInputHigh = 95.0;
constexpr double kInputHalfPeriodS = 2.0;

std::uint8_t unsignedByte(double pct)
{
    return static_cast<std::uint8_t>(std::lround(std::clamp(pct, 0.0, 100.0) * 2.55));
}

std::uint8_t signedByte(double pct)
{
    // 0 % lands on 128. +100 % gives 255.5, which rounds to 256 and would wrap to 0 without the
    // second clamp; -100 % gives 0.5 and rounds to 1.
    const long v = std::lround(128.0 + std::clamp(pct, -100.0, 100.0) * 255.0 / 200.0);
    return static_cast<std::uint8_t>(std::clamp(v, 0L, 255L));
}

}  // namespace

SignalModel::SignalModel(std::uint64_t seed) : rng_(seed) {}

void SignalModel::start(const Recording& recording, const Tuning& tuning)
{
    rec_ = recording;
    tuning_ = tuning;
    t_ = 0.0;
    pressure_ = setpointAt(0.0);
    integral_ = 0.0;
    lastDeviation_ = 0.0;
}

double SignalModel::setpointAt(double t) const
{
    switch (rec_.kind) {
        case RecordingKind::Step: {
            // The first tenth shows the level before the step: 0.8 s of an 8 s recording, or 0.5 s
            // when it has no set length.
            const double stepAt = rec_.acquisitionS > 0 ? rec_.acquisitionS * 0.1 : 0.5;
            return t < stepAt ? rec_.beginPct : rec_.endPct;
        }
        case RecordingKind::Ramp: {
            const double rampAt = rec_.acquisitionS > 0 ? rec_.acquisitionS * 0.1 : 0.5;
            if (t < rampAt) return rec_.beginPct;
            if (rec_.rampS <= 0 || t >= rampAt + rec_.rampS) return rec_.endPct;
            // From 10 % to 90 % in 5 s, starting at 0.8 s: at 3.3 s half the ramp is done, so 50
            // %.
            return rec_.beginPct + (rec_.endPct - rec_.beginPct) * (t - rampAt) / rec_.rampS;
        }
        case RecordingKind::Roll:
            break;
    }
    // A test time of zero would make the fmod and the divisions below meaningless, so it counts as
    // 1 s.
    const double T = rec_.testTimeS > 0 ? rec_.testTimeS : 1.0;
    switch (rec_.testMode) {
        case 1: {  // up and down
            const double phase = std::fmod(t, 2 * T);
            return phase < T ? 100.0 * phase / T : 100.0 * (2 * T - phase) / T;
        }
        case 2:
            return std::fmod(t, 2 * T) < T ? 0.0 : 100.0;
        case 3: {
            static constexpr std::array<double, 8> kLevels{0, 25, 50, 75, 100, 75, 50, 25};
            return kLevels[static_cast<std::size_t>(std::fmod(t / T, 8.0))];
        }
        default:
            break;
    }
    // Reached only without a test function, which therefore takes precedence over the serial
    // setpoint, and that over the valve's own input.
    if (rec_.serialActive) return std::clamp(rec_.serialPct, 0.0, 100.0);
    return inputHighAt(t) ? kInputHigh : kInputLow;
}

bool SignalModel::inputHighAt(double t) const
{
    return std::fmod(t, 2 * kInputHalfPeriodS) >= kInputHalfPeriodS;
}

std::array<std::uint8_t, 6> SignalModel::next()
{
    const double dt = rec_.periodS;
    t_ += dt;
    const double sp = setpointAt(t_);
    // A gain of 2.0 gives 0.15 s. The inner max keeps a zero gain from dividing by zero.
    const double tau = std::clamp(0.3 / std::max(tuning_.kp, 0.01), 0.03, 1.5);
    // This is the exact solution of the lag for one period, so the pressure cannot overshoot
    // however long the period is.
    pressure_ += (sp - pressure_) * (1.0 - std::exp(-dt / tau));
    std::uniform_real_distribution<double> noise(-0.2, 0.2);
    const double sensor = std::clamp(pressure_ + noise(rng_), 0.0, 100.0);

    const double e = sp - sensor;
    const double p = tuning_.kp * e;
    if (tuning_.tiS > 0) {
        const double limit = std::clamp(tuning_.integrationLimit, 0.0, 100.0);
        // Clamping the running sum, not just its output, stops it winding up during a long
        // deviation.
        integral_ = std::clamp(integral_ + tuning_.kp * e * dt / tuning_.tiS, -limit, limit);
    }
    const double d = tuning_.kp * tuning_.td * 0.001 * (e - lastDeviation_) / dt;
    lastDeviation_ = e;
    const double pid = std::clamp(p + integral_ + d, -100.0, 100.0);
    const double forward = std::clamp(tuning_.forwardGain * sp, 0.0, 100.0);
    const double controlOut = std::clamp(pid + forward, 0.0, 100.0);
    const double analogIn2 = 50.0 + 40.0 * std::sin(2 * std::numbers::pi * t_ / 5.0);

    // Bit 6 picks the first trace, bits 5-4 the second, 3-2 the third and 1-0 the fourth. 0x16
    // gives setpoint, analog input 2, PID sum and derivative term.
    const std::uint8_t sel = rec_.channels;
    std::array<std::uint8_t, 6> frame{};
    frame[0] = 2;
    frame[1] = unsignedByte((sel & 0x40) ? analogIn2 : sp);
    switch ((sel >> 4) & 3) {
        case 0:
            frame[2] = unsignedByte(sensor);
            break;
        case 1:
            frame[2] = unsignedByte(analogIn2);
            break;
        case 2:
            frame[2] = unsignedByte(controlOut);
            break;
        default:
            frame[2] = unsignedByte(100.0 - controlOut);
            break;
    }
    switch ((sel >> 2) & 3) {
        case 0:
            frame[3] = signedByte(e);
            break;
        case 1:
            frame[3] = signedByte(pid);
            break;
        case 2:
            frame[3] = signedByte(controlOut);
            break;
        default:
            // 128 is zero on the signed scale.
            frame[3] = 128;
            break;
    }
    switch (sel & 3) {
        case 0:
            frame[4] = signedByte(p);
            break;
        case 1:
            frame[4] = signedByte(integral_);
            break;
        case 2:
            frame[4] = signedByte(d);
            break;
        default:
            frame[4] = signedByte(forward);
            break;
    }
    // The floor of 0.5 exceeds the sensor noise of 0.2, so the bit stays steady once the pressure
    // has settled.
    digitalOutput_ = std::abs(e) <= std::max(tuning_.windowPct, 0.5);
    // Exact comparison works here because setpointAt returns endPct itself after the step or ramp.
    const bool digitalInput = rec_.kind == RecordingKind::Roll ? inputHighAt(t_) : sp == rec_.endPct;
    std::uint8_t bits = 0;
    if (digitalOutput_) bits |= 1U << 0;
    if (sp < tuning_.shutOffPct) bits |= 1U << 1;
    if (sensor >= 50.0) bits |= 1U << 3;  // limit switch
    if (digitalInput) bits |= 1U << 4;
    bits |= 1U << 7;  // inlet pressure present
    frame[5] = bits;
    return frame;
}

}  // namespace pl::emulator
