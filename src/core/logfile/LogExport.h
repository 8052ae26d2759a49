#pragma once
#include <cstdint>
#include <string>

#include "logfile/LogReader.h"

namespace pl::logfile {

// The samples and gaps of [from, to) as text for other tools.
// CSV: a header row (time_s, the four analog channels in percent, the eight binary signals,
// gap), one row per sample, and one row per gap at its start with every value empty and the
// reason in the last column, so plotting tools break the line there. time_s is seconds since
// 1970-01-01 UTC. JSON: one object with the channels, the samples as arrays and the gaps.
struct LogExportResult {
    bool ok = false;
    std::string text;
    std::string problem;  // a damaged chunk in the range
    std::uint64_t samples = 0;
    std::uint64_t gaps = 0;
};

LogExportResult exportCsv(LogReader& reader, std::int64_t from, std::int64_t to);
LogExportResult exportJson(LogReader& reader, std::int64_t from, std::int64_t to);

}  // namespace pl::logfile
