#pragma once
#include <array>
#include <chrono>
#include <cstdint>
#include <map>
#include <vector>

#include "Request.h"
#include "SignalModel.h"

namespace pl::emulator {

// What an answered telegram did to the sample stream.
enum class StreamChange { None, Started, Stopped };

struct Reply {
    std::vector<std::uint8_t> bytes;
    StreamChange stream = StreamChange::None;
};

// The valve's controller as seen from the line: its parameter sets (custom and factory,
// switched by bit 6 of the CA byte), acquisition set-up, calibration memory, identity
// and the sample stream.
class ValveController {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::uint8_t kAck = 6;
    static constexpr std::uint8_t kNak = 21;

    ValveController(int firmware, std::uint64_t seed, Clock::time_point start);

    Reply handle(const Request& request, Clock::time_point now);
    // Power-on state after a reset: no stream, no serial setpoint, row 0 selected. The
    // parameter sets and calibration rows live in non-volatile memory and stay.
    void reset();

    bool streaming() const { return streaming_; }
    std::chrono::microseconds samplePeriod() const { return std::chrono::microseconds(periodMs_ * 1000); }
    // Takes the next sample; a step or ramp stream ends by itself after its last one.
    std::array<std::uint8_t, 6> nextSample();
    long samplesLeft() const { return samplesLeft_; }

    // True for the codes whose answer is a data answer rather than an acknowledge.
    static bool isRead(std::uint8_t code);

private:
    using Bank = std::array<std::uint8_t, 256>;  // indexed by the parameter's read code

    Bank& active() { return custom_ ? customBank_ : factoryBank_; }
    Tuning tuning();
    void startStream(RecordingKind kind, int periodMs, long samples);
    static std::vector<std::uint8_t> dataAnswer(const std::vector<std::uint8_t>& data);
    std::uint8_t statusByte();
    std::uint8_t ledByte();

    int firmware_;
    Clock::time_point start_;
    SignalModel model_;

    Bank factoryBank_{};
    Bank customBank_{};
    bool custom_ = true;

    std::uint8_t setpointBegin_ = 20;  // half percent
    std::uint8_t setpointEnd_ = 180;
    std::uint8_t acquisitionTime_ = 8;
    std::uint8_t channels_ = 0x00;
    std::uint8_t rollPeriodMs_ = 4;
    std::uint8_t rampOrTestTime_ = 50;  // tenths of a second
    std::uint8_t serialSetpoint_ = 0;
    bool serialActive_ = false;

    std::uint8_t outsideTemperature_ = 23;
    std::uint8_t valveTemperature_ = 31;
    std::uint8_t spanLow_ = 0x00, spanHigh_ = 0x0A;
    std::uint8_t offsetLow_ = 0xF0, offsetHigh_ = 0x07;
    std::map<std::uint8_t, std::array<std::uint8_t, 10>> rows_;
    std::uint8_t selectedRow_ = 0;

    bool streaming_ = false;
    int periodMs_ = 4;
    long samplesLeft_ = -1;  // -1 = until stopped
};

}  // namespace pl::emulator
