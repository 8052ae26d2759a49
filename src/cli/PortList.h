#pragma once
#include "CliContext.h"
#include "ExitCode.h"

namespace pl::cli {

// The serial ports the system reports, with their descriptions (USB adapters name their
// make there).
class PortList {
public:
    static Outcome list(CliContext& ctx);
};

}  // namespace pl::cli
