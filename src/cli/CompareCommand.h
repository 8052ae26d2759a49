#pragma once
#include <string>

#include "CliContext.h"
#include "ExitCode.h"

namespace pl::cli {

// Lists every parameter that two sets hold differently, both values as the Parameters dialog
// shows them: a project's set against another project's, or against the connected valve's.
// Ends with ExitDiffers when any differs.
namespace compare_command {
// `second` empty: compare with the valve (read through the engine like Read does).
Outcome run(CliContext& ctx, const std::string& first, const std::string& second);
}  // namespace compare_command

}  // namespace pl::cli
