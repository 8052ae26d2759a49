#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "logfile/LogReader.h"

namespace pl::logfile {

// Smallest and largest value of each channel in one pixel column, so that a single spike
// among a million samples still shows at any zoom.
struct LogColumn {
    bool any = false;
    std::array<std::uint8_t, 4> min{};
    std::array<std::uint8_t, 4> max{};
    std::uint8_t binaryOr = 0;
    std::uint8_t binaryAnd = 0xFF;
};

struct LogColumnSet {
    std::vector<LogColumn> columns;
    bool damaged = false;  // a chunk in the range could not be read; its columns stay empty
};

// The columns of [from, to) in n equal parts. A chunk that falls into one column whole is
// taken from its summary; only chunks across a column border are read sample by sample, so
// the work depends on the number of columns, not on the length of the range.
LogColumnSet logColumns(LogReader& reader, std::int64_t from, std::int64_t to, int n);

}  // namespace pl::logfile
