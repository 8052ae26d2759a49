#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

namespace pl::blocks {

// Everything chosen before a recording, plus the valve's confirmations (the echo fields).
// 512 bytes, stored raw as a project block; unlisted bytes are kept as read.
struct ScopeSetup {
    static constexpr std::size_t Size = 512;

    enum Mode : std::int32_t { StepMode = 0, RampMode = 1, TriggerMode = 2 };

    std::int32_t AcquisitionMode = 0;
    std::int32_t AcquisitionTime = 0;  // seconds, 4..20
    std::int32_t AcquisitionTimeEcho = 0;
    std::uint8_t AcquisitionTimeEchoValid = 0;
    std::uint8_t Reserved0D[3] = {};
    float SetpointBegin = 0.0f;  // percent
    float SetpointBeginEcho = 0.0f;
    std::uint8_t SetpointBeginEchoValid = 0;
    std::uint8_t Reserved19[3] = {};
    float SetpointEnd = 0.0f;  // percent
    float SetpointEndEcho = 0.0f;
    std::uint8_t SetpointEndEchoValid = 0;
    std::uint8_t Reserved25[3] = {};
    float RampTime = 0.0f;             // seconds
    std::int32_t TriggerChannel = 0;   // 0 none (roll), 1..4 analog 1..4, 5..8 binary 1..4
    std::int32_t TriggerSlope = 0;     // 0 rising, 1 falling
    std::int32_t TriggerValue = 0;     // percent, -100..100
    std::int32_t SampleRateIndex = 0;  // 4, 10, 20, 40, 100, 200 ms (trigger mode only)
    std::int32_t AnalogChannel1Signal = 0;
    std::int32_t AnalogChannel1Echo = 0;
    std::int32_t AnalogChannel2Signal = 0;
    std::int32_t AnalogChannel2Echo = 0;
    std::int32_t AnalogChannel3Signal = 0;
    std::int32_t AnalogChannel3Echo = 0;
    std::int32_t AnalogChannel4Signal = 0;
    std::int32_t AnalogChannel4Echo = 0;
    std::uint8_t ChannelEchoValid = 0;
    std::uint8_t Reserved5D[3] = {};
    std::int32_t BinaryChannel1Signal = 0;  // always 0 (Digital Output)
    std::int32_t BinaryChannel2Signal = 0;
    std::int32_t BinaryChannel3Signal = 0;
    std::int32_t BinaryChannel4Signal = 0;  // always 4 (Digital Input)
    std::int32_t MasterSlave = 0;           // 0 master, 1 slave
    std::uint8_t Reserved74[396] = {};

    template <class Self, class Visitor>
    static void visit(Self& s, Visitor&& v)
    {
        v(s.AcquisitionMode);
        v(s.AcquisitionTime);
        v(s.AcquisitionTimeEcho);
        v(s.AcquisitionTimeEchoValid);
        v(s.Reserved0D);
        v(s.SetpointBegin);
        v(s.SetpointBeginEcho);
        v(s.SetpointBeginEchoValid);
        v(s.Reserved19);
        v(s.SetpointEnd);
        v(s.SetpointEndEcho);
        v(s.SetpointEndEchoValid);
        v(s.Reserved25);
        v(s.RampTime);
        v(s.TriggerChannel);
        v(s.TriggerSlope);
        v(s.TriggerValue);
        v(s.SampleRateIndex);
        v(s.AnalogChannel1Signal);
        v(s.AnalogChannel1Echo);
        v(s.AnalogChannel2Signal);
        v(s.AnalogChannel2Echo);
        v(s.AnalogChannel3Signal);
        v(s.AnalogChannel3Echo);
        v(s.AnalogChannel4Signal);
        v(s.AnalogChannel4Echo);
        v(s.ChannelEchoValid);
        v(s.Reserved5D);
        v(s.BinaryChannel1Signal);
        v(s.BinaryChannel2Signal);
        v(s.BinaryChannel3Signal);
        v(s.BinaryChannel4Signal);
        v(s.MasterSlave);
        v(s.Reserved74);
    }
};

static_assert(sizeof(ScopeSetup) == ScopeSetup::Size);
static_assert(offsetof(ScopeSetup, AcquisitionTime) == 0x04);
static_assert(offsetof(ScopeSetup, AcquisitionTimeEchoValid) == 0x0c);
static_assert(offsetof(ScopeSetup, SetpointBegin) == 0x10);
static_assert(offsetof(ScopeSetup, SetpointBeginEchoValid) == 0x18);
static_assert(offsetof(ScopeSetup, SetpointEnd) == 0x1c);
static_assert(offsetof(ScopeSetup, SetpointEndEchoValid) == 0x24);
static_assert(offsetof(ScopeSetup, RampTime) == 0x28);
static_assert(offsetof(ScopeSetup, TriggerChannel) == 0x2c);
static_assert(offsetof(ScopeSetup, SampleRateIndex) == 0x38);
static_assert(offsetof(ScopeSetup, AnalogChannel1Signal) == 0x3c);
static_assert(offsetof(ScopeSetup, AnalogChannel4Echo) == 0x58);
static_assert(offsetof(ScopeSetup, ChannelEchoValid) == 0x5c);
static_assert(offsetof(ScopeSetup, BinaryChannel1Signal) == 0x60);
static_assert(offsetof(ScopeSetup, BinaryChannel4Signal) == 0x6c);
static_assert(offsetof(ScopeSetup, MasterSlave) == 0x70);
static_assert(offsetof(ScopeSetup, Reserved74) == 0x74);

// Zero-fills the record and sets the defaults of a new project: trigger mode, 8 s,
// setpoints 10 % and 90 %, ramp 5 s, trigger level 10 %, channels 0/0/3/4, binary 0/1/2/4.
void resetToDefaults(ScopeSetup& s);

// Binary channels 1 and 4 always show Digital Output and Digital Input, whatever was stored.
void forceFixedBinaryChannels(ScopeSetup& s);

bool encode(const ScopeSetup& s, std::span<std::uint8_t> out);
bool decode(std::span<const std::uint8_t> in, ScopeSetup& s);

}  // namespace pl::blocks
