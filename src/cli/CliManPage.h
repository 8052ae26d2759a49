#pragma once
#include <string>

namespace CLI {
class App;
}

namespace pl::cli {

// The manual page of pneumalink-cli, built from the command-line definition itself: the same
// descriptions, option lists and examples that --help prints.
namespace man_page {
struct Notes {
    std::string examples;    // the first commands to try
    std::string files;       // where settings, projects and the trace are kept
    std::string exitStatus;  // the exit codes
};
std::string render(const CLI::App& app, const std::string& version, const Notes& notes);
}  // namespace man_page

}  // namespace pl::cli
