#pragma once
#include <string>
#include <vector>

#include "CliContext.h"
#include "ExitCode.h"

namespace pl::cli {

// project new / show / set: the project file without the valve.
namespace project_commands {
// A new project as New Project makes it: reset records, default names, the profile's
// parameter defaults. An existing file is kept unless overwrite is given.
Outcome create(CliContext& ctx, const std::string& path, const std::string& name, bool overwrite);
// Every block, plus SampleCount (the samples a recording with this set-up holds).
Outcome show(CliContext& ctx, const std::string& path);
// NAME=VALUE for parameter and scope set-up fields; all are checked before anything is
// stored, and the file is written only when every one was taken.
Outcome set(CliContext& ctx, const std::string& path, const std::vector<std::string>& assignments);
}  // namespace project_commands

}  // namespace pl::cli
