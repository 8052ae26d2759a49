/*
 * Passes OperatingValues through the generic record codec both ways and returns its success
 * result.
 */
#include "OperatingValues.h"

#include "RecordCodec.h"

namespace pl::blocks {

bool encode(const OperatingValues& o, std::span<std::uint8_t> out)
{
    return encodeRecord(o, out);
}

bool decode(std::span<const std::uint8_t> in, OperatingValues& o)
{
    return decodeRecord(in, o);
}

}  // namespace pl::blocks
