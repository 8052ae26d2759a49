#pragma once
#include <string>

#include "AnalyzeCommand.h"
#include "CliContext.h"
#include "ExitCode.h"

namespace pl::cli {

// One acquisition with the project's scope set-up, as Start Acquisition runs it; the
// samples and the valve's echoes go into the project, optionally also into a CSV file.
namespace record_command {
struct Options {
    std::string path;
    std::string mode;      // "step", "ramp", "trigger" or empty for the project's mode
    std::string csv;       // empty: no CSV
    double timeout = 0.0;  // seconds; 0 picks a default by mode
    // --analyze, --limits: the figures of the new recording.
    analyze_command::Options analysis;
};

Outcome run(CliContext& ctx, const Options& options);
}  // namespace record_command

}  // namespace pl::cli
