#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pl::logfile {

// A duration as users write it: "12h", "90m", "45s", "250ms", "1h30m", or plain seconds
// ("3600", "1.5"); nothing for anything else or a negative one. In microseconds.
std::optional<std::int64_t> parseDuration(std::string_view text);

// A point in a log: a duration from its start ("2h", "90s"), or a UTC time
// "YYYY-MM-DDTHH:MM:SS[.fff][Z]". In microseconds since 1970 (logStart added to a duration).
std::optional<std::int64_t> parseLogTime(std::string_view text, std::int64_t logStart);

// "2026-12-15T22:35:00.004Z": UTC with milliseconds.
std::string formatUtc(std::int64_t us);
// Microseconds since 1970 now (the wall clock; used only to stamp samples).
std::int64_t wallClockUs();

}  // namespace pl::logfile
