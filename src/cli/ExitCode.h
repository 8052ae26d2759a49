#pragma once
#include <string>
#include <utility>

namespace pl::cli {

// The tool's exit codes; scripts rely on them.
enum ExitCode : int {
    ExitDone = 0,
    ExitUsage = 1,          // bad arguments, unknown field, value that is no number
    ExitCommunication = 2,  // the engine gave up on an exchange (notification 3, 4 or 6)
    ExitNotFound = 3,       // no valve answered at any rate (7), hard stop failed (8)
    ExitFile = 4,           // project or output file missing, unreadable or not writable
    ExitMismatch = 5,       // the valve did not store what was written
    ExitDiffers = 6,        // compare: the two parameter sets differ
    ExitOutsideLimits = 7,  // a step figure is outside its limit (the valve is rejected)
    ExitNotAnalysable = 8,  // the recording holds no step to analyse
    // SIGINT or SIGTERM ended the command; its message says what the valve may now hold.
    ExitInterrupted = 9,
    // Refusals before anything is sent. Numbered apart from the codes of single commands.
    ExitNotEnabled = 10,  // the project does not allow the write (calibration: MatrixWriteEnable)
    ExitBadValue = 11,    // the project holds a value that is no number or out of its range
    ExitNoBackup = 12,    // the valve's values could not be backed up before a write
    ExitHistory = 13,     // the valve history cannot be opened, read or written
    ExitNoEvent = 14,     // history: no such event, or it holds no such set
};

// What a command ends with: an exit code and, unless done, the one line for standard error.
struct Outcome {
    int code = ExitDone;
    std::string message;

    static Outcome done() { return {}; }
    static Outcome fail(int code, std::string message) { return {code, std::move(message)}; }
    bool ok() const { return code == ExitDone; }
};

}  // namespace pl::cli
