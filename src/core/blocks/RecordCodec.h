#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

#include "ByteReader.h"
#include "ByteWriter.h"

namespace pl::blocks {

// Shared by the records: each lists its fields once in a static visit(), and these walk that
// list to produce or take the little-endian file image. A record whose list does not add up to
// its declared size is refused, so a layout slip shows up as a failure rather than a shifted file.
template <class Record>
bool encodeRecord(const Record& r, std::span<std::uint8_t> out)
{
    if (out.size() < Record::Size) return false;
    ByteWriter w(out.first(Record::Size));
    Record::visit(r, [&w](const auto& field) { w.put(field); });
    return w.ok() && w.position() == Record::Size;
}

template <class Record>
bool decodeRecord(std::span<const std::uint8_t> in, Record& r)
{
    if (in.size() < Record::Size) return false;
    Record tmp{};
    ByteReader rd(in.first(Record::Size));
    Record::visit(tmp, [&rd](auto& field) { rd.get(field); });
    if (!rd.ok() || rd.position() != Record::Size) return false;
    r = tmp;
    return true;
}

}  // namespace pl::blocks
