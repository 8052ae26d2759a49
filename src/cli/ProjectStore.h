#pragma once
#include <string>

#include "CliContext.h"
#include "ExitCode.h"
#include "Workspace.h"

namespace pl::cli {

// Loading and saving the project a command works on. The tool loads what the desktop program
// loads, but never silently: a file must exist, be a regular file and hold at least its
// ProjectInfo, so a typo in a script never runs against an empty project; a shorter project
// file loads with a warning naming the blocks that kept their defaults. A FileName cut to its
// field is reported too.
namespace project_store {
// Resets the project records of `ws` (the run's or another) and loads the file into them; the
// load's trace record goes to the run's debug.txt.
Outcome load(CliContext& ctx, Workspace& ws, const std::string& command, const std::string& path);
// Checks what load() checks, without loading (before a command talks to the valve).
Outcome check(const std::string& command, const std::string& path);
// Refuses an output file (`option` names it) that is the project itself, before any work.
Outcome checkOutput(const std::string& command, const std::string& option, const std::string& output,
                    const std::string& project);
// Writes the seven blocks (atomically: the old file stays whole when this fails).
Outcome save(CliContext& ctx, Workspace& ws, const std::string& command, const std::string& path);
}  // namespace project_store

}  // namespace pl::cli
