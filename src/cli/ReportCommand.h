#pragma once
#include <string>

#include "CliContext.h"
#include "ExitCode.h"

namespace pl::cli {

// Pages of a project drawn without a printer or a display: the printed report as a PDF, and
// the scope picture of the recording as a PNG.
namespace report_command {
struct Options {
    std::string project;
    std::string pages = "all";  // all, parameters or scope
    std::string pdf;
};

Outcome report(CliContext& ctx, const Options& options);
// The scope picture of the project's recording, whole, as the scope view draws it.
Outcome plot(CliContext& ctx, const std::string& project, const std::string& png);
}  // namespace report_command

}  // namespace pl::cli
