/*
 * Passes DeviceInfo through the generic record codec both ways and returns its success result.
 */
#include "DeviceInfo.h"

#include "RecordCodec.h"

namespace pl::blocks {

bool encode(const DeviceInfo& d, std::span<std::uint8_t> out)
{
    return encodeRecord(d, out);
}

bool decode(std::span<const std::uint8_t> in, DeviceInfo& d)
{
    return decodeRecord(in, d);
}

}  // namespace pl::blocks
