#pragma once
#include <string>

#include "CliContext.h"
#include "ExitCode.h"

namespace pl::cli {

// Long-term logging: the valve's roll stream into a log file for hours, restarted by itself
// after a spoiled sample, a lost stream or a device that vanished and came back; and the
// export of a log's samples over a time range.
namespace log_command {
struct Options {
    std::string rate = "4ms";  // 4ms, 10ms, 20ms, 40ms, 100ms or 200ms
    std::string channels;      // four signal positions, "1,0,0,4"; empty: the defaults
    std::string duration;      // "12h"; empty: until Ctrl-C or SIGTERM
    std::string out;
    bool force = false;  // replace an existing file
};
Outcome run(CliContext& ctx, const Options& options);

struct ExportOptions {
    std::string path;
    std::string csv;   // output file, or empty
    std::string json;  // output file, or empty
    std::string from;  // empty: the log's start
    std::string to;    // empty: its end
};
Outcome exportLog(CliContext& ctx, const ExportOptions& options);
}  // namespace log_command

}  // namespace pl::cli
