#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "logfile/LogReader.h"

namespace pl::logfile {

// The samples and gaps of [from, to) as text for other tools.
// CSV, laid out as a recording's CSV: a header row (time, the analog channels recorded in
// percent, the eight binary signals, gap; each header with its unit), one row per sample, and
// one row per gap at its start with every value empty and the reason in the last column, so
// plotting tools break the line there. An analog channel switched off (no name) has no column.
// The time is seconds since 1970-01-01 UTC. JSON: one object with the channels, the samples as
// arrays and the gaps.
struct LogExportResult {
    bool ok = false;
    std::string text;     // the in-memory forms only
    std::string problem;  // a damaged chunk in the range, or the output refused a piece
    std::uint64_t samples = 0;
    std::uint64_t gaps = 0;
};

// The whole text at once: for a shown range, which is small.
LogExportResult exportCsv(LogReader& reader, std::int64_t from, std::int64_t to);
LogExportResult exportJson(LogReader& reader, std::int64_t from, std::int64_t to);

// Streamed: the text goes to `put` in pieces of about kExportPieceBytes, so a day of samples
// (over a gigabyte of text) never stands in memory. `put` returns false when the output
// failed: the export stops there.
inline constexpr std::size_t kExportPieceBytes = 1 << 20;
using ExportSink = std::function<bool(std::string_view)>;
LogExportResult exportCsv(LogReader& reader, std::int64_t from, std::int64_t to, const ExportSink& put);
LogExportResult exportJson(LogReader& reader, std::int64_t from, std::int64_t to, const ExportSink& put);

}  // namespace pl::logfile
