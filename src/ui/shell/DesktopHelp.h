#pragma once
#include <string>

namespace pl::ui {

// What `pneumalink --help` prints and the manual page made from the same table, so the
// two cannot drift apart. Both are answered before any window exists (no display needed).
namespace desktop_help {
std::string help(const std::string& version);
std::string manPage(const std::string& version);
}  // namespace desktop_help

}  // namespace pl::ui
