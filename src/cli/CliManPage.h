#pragma once
#include <string>
#include <vector>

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
// The same reference as an HTML fragment for the manual: the options, every command with its
// options and example, and the exit codes. Each command has the anchor "cli-" and its words
// joined by '-' ("cli-test-function-write").
std::string html(const CLI::App& app, const Notes& notes);
}  // namespace man_page

// `pneumalink-cli help [TOPIC]`: the parts of the manual about the tool, on a terminal. Topics
// are the commands, "options", "exit-codes", "files" and "ports". Without a topic, the list of
// topics. False for an unknown topic (the list is printed all the same).
namespace help_topic {
bool print(const CLI::App& app, const std::string& topic, const man_page::Notes& notes, std::string& out);
}  // namespace help_topic

}  // namespace pl::cli
