#pragma once
#include <string>

#include "ExitCode.h"
#include "Workspace.h"

namespace pl::cli {

// Loading and saving the project a command works on. The tool refuses what the desktop
// program would load silently: a file must exist, be a regular file and have exactly the
// size of a project, so a typo in a script never runs against an empty project.
class ProjectStore {
public:
    // Resets the project records and loads the file into them.
    static Outcome load(Workspace& ws, const std::string& command, const std::string& path);
    // Checks what load() checks, without loading (before a command talks to the valve).
    static Outcome check(const std::string& command, const std::string& path);
    // Writes the seven blocks (atomically: the old file stays whole when this fails).
    static Outcome save(Workspace& ws, const std::string& command, const std::string& path);
};

}  // namespace pl::cli
