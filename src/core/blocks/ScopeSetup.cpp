/*
 * Fills a scope set-up record with new-project values, pins its two fixed binary channels and
 * passes it to the record codec for conversion to and from raw bytes.
 */
#include "ScopeSetup.h"

#include "RecordCodec.h"

namespace pl::blocks {

void resetToDefaults(ScopeSetup& s)
{
    // Starting from a fresh record also zeroes the echoes, their valid flags and the reserved
    // bytes, which the assignments below leave out.
    s = ScopeSetup{};
    s.AcquisitionMode = ScopeSetup::TriggerMode;
    s.AcquisitionTime = 8;
    s.SetpointBegin = 10.0f;
    s.SetpointEnd = 90.0f;
    s.RampTime = 5.0f;
    s.TriggerChannel = 0;
    s.TriggerSlope = 0;
    s.TriggerValue = 10;
    s.SampleRateIndex = 0;
    s.AnalogChannel1Signal = 0;
    s.AnalogChannel2Signal = 0;
    s.AnalogChannel3Signal = 3;
    s.AnalogChannel4Signal = 4;
    s.BinaryChannel1Signal = 0;
    s.BinaryChannel2Signal = 1;
    s.BinaryChannel3Signal = 2;
    s.BinaryChannel4Signal = 4;
    s.MasterSlave = 0;
}

void forceFixedBinaryChannels(ScopeSetup& s)
{
    s.BinaryChannel1Signal = 0;
    s.BinaryChannel4Signal = 4;
}

bool encode(const ScopeSetup& s, std::span<std::uint8_t> out)
{
    return encodeRecord(s, out);
}

bool decode(std::span<const std::uint8_t> in, ScopeSetup& s)
{
    return decodeRecord(in, s);
}

}  // namespace pl::blocks
