#pragma once
#include <CLI/CLI.hpp>
#include <functional>

#include "CliContext.h"
#include "ExitCode.h"

namespace pl::cli {

// `history`: what the valve history holds (list, show, diff, trend) and the way back from it
// (restore to the valve, export into a project). The history is the --history location, else
// the user's default SQLite file.
namespace history_command {
// Adds the command and its subcommands; the one chosen sets `action`.
void add(CLI::App& app, CliContext& ctx, std::function<Outcome()>& action);
}  // namespace history_command

}  // namespace pl::cli
