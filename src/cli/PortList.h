#pragma once
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "CliContext.h"
#include "ExitCode.h"

namespace pl::cli {

// The serial devices of this machine (stable name, description, USB ids and serial number)
// and the eight port slots of RGL_com.ini with the device each stands for, marked when that
// device is not there.
namespace port_list {
// assignments: "COMn=DEVICE" (or "n=DEVICE"), written to RGL_com.ini before the listing.
Outcome list(CliContext& ctx, const std::vector<std::string>& assignments = {});

// Slot index 0..7 and device of one assignment, or nothing when it is malformed.
std::optional<std::pair<int, std::string>> parseAssignment(const std::string& text);
}  // namespace port_list

}  // namespace pl::cli
