#pragma once
#include <string>

#include "ExitCode.h"
#include "Workspace.h"

namespace pl::cli {

// Loading and saving the project a command works on. The tool loads what the desktop program
// loads, but never silently: a file must exist, be a regular file and hold at least its
// ProjectInfo, so a typo in a script never runs against an empty project; a shorter project
// file loads with a warning naming the blocks that kept their defaults. A FileName cut to its
// field is reported too.
namespace project_store {
// Resets the project records and loads the file into them.
Outcome load(Workspace& ws, const std::string& command, const std::string& path);
// Checks what load() checks, without loading (before a command talks to the valve).
Outcome check(const std::string& command, const std::string& path);
// Refuses an output file (`option` names it) that is the project itself, before any work.
Outcome checkOutput(const std::string& command, const std::string& option, const std::string& output,
                    const std::string& project);
// Writes the seven blocks (atomically: the old file stays whole when this fails).
Outcome save(Workspace& ws, const std::string& command, const std::string& path);
}  // namespace project_store

}  // namespace pl::cli
