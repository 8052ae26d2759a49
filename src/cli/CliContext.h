#pragma once
#include <string>

#include "CliOptions.h"
#include "Report.h"
#include "Workspace.h"

namespace pl::cli {

// What every command works with: the workspace, the shared options, the working directory
// (where RGL_com.ini, RGL_para.ini and debug.txt live) and the report it fills.
struct CliContext {
    Workspace& ws;
    CliOptions options;
    std::string directory;
    Report report;
};

}  // namespace pl::cli
