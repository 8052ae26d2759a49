#pragma once
#include <string>

#include "CliContext.h"
#include "ExitCode.h"

namespace pl::cli {

// The commands that talk to the valve through the engine, each the way its dialog does it:
// set the request bits, wait for the notification, show what the engine stored.
namespace device_commands {
// The valve's set as read into the device copy; `into` also copies it into that
// project's parameter set (the Copy button) and saves the project.
Outcome readParameters(CliContext& ctx, const std::string& into);
// Writes the project's set, reads it back and compares telegram by telegram.
Outcome writeParameters(CliContext& ctx, const std::string& path);
// Switches the valve to its factory or custom set and reads the set back.
Outcome selectSet(CliContext& ctx, bool factory);
Outcome deviceInfo(CliContext& ctx);
Outcome status(CliContext& ctx);
// "off" switches the serial setpoint off; a percentage switches it on, cut to the half
// percent below.
Outcome setpoint(CliContext& ctx, const std::string& value);
Outcome testFunctionRead(CliContext& ctx);
// mode 0 off, 1 ramp, 2 step, 3 multistep; seconds empty keeps the dialog's 1.0.
Outcome testFunctionWrite(CliContext& ctx, int mode, const std::string& seconds);
Outcome calibration(CliContext& ctx, bool write, const std::string& path);
}  // namespace device_commands

}  // namespace pl::cli
