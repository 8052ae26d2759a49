#pragma once
#include <string>

#include "CliOptions.h"
#include "Report.h"
#include "Workspace.h"

namespace pl::engine {
struct Device;
}

namespace pl::cli {

// What every command works with: the workspace, the device (main's, for the whole run, as its
// trace is: commands hand it to a DeviceSession or a trace record, never reach into it), the
// shared options, the working directory (where RGL_com.ini, RGL_para.ini and debug.txt live)
// and the report it fills.
struct CliContext {
    Workspace& ws;
    engine::Device& device;
    CliOptions options;
    std::string directory;
    Report report;
};

}  // namespace pl::cli
