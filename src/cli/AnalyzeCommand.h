#pragma once
#include <optional>
#include <string>

#include "CliContext.h"
#include "ExitCode.h"

namespace CLI {
class App;
}

namespace pl::session {
class ValveSession;
}

namespace pl::cli {

// The figures of a step recording, optionally judged by limits: `analyze FILE` for a saved
// project (with --reference, side by side with another), and `record ... --analyze` right
// after a recording, so a production line accepts or rejects a valve in one command.
namespace analyze_command {
struct Options {
    bool analyze = false;   // record: analyse the new recording
    std::string path;       // analyze: the project
    std::string reference;  // analyze: a second project shown beside it
    // "t63<=0.8,overshoot<=5"; implies analyze. Given but empty is an error, not "no limits".
    std::optional<std::string> limits;
    double band = 2.0;        // settling band, +/- percent of the step
    int setpointChannel = 0;  // 1..4; 0 chooses from the scope set-up
    int feedbackChannel = 0;

    bool wanted() const { return analyze || limits.has_value(); }
};

// The analysis options of both commands (--limits, --band, the two channels), and the
// figure names and units as the command's help footer; `record` also gets --analyze.
void addOptions(CLI::App& command, Options& options, bool forRecord);

Outcome run(CliContext& ctx, const Options& options);

// Before a recording: the limits parse and the set-up can give a step to analyse.
Outcome checkBeforeRecording(const Workspace& ws, const Options& options, const std::string& command);
// After a recording saved in `path`: the figures of the workspace's recording.
Outcome afterRecording(CliContext& ctx, const Options& options, const std::string& path,
                       session::ValveSession& valve);
}  // namespace analyze_command

}  // namespace pl::cli
