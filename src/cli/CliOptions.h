#pragma once
#include <string>

namespace pl::cli {

// The options every command shares.
struct CliOptions {
    std::string port;       // --port: a device path
    int com = 0;            // --com: slot 1..8 of RGL_com.ini; 0 when not given
    bool testsio = false;   // --testsio: the built-in device simulator instead of a port
    bool log = false;       // --log: debug.txt in the working directory
    bool json = false;      // --json: one JSON object on standard output
    bool quiet = false;     // --quiet: no progress line
    bool noBackup = false;  // --no-backup: a write goes ahead without storing the valve's values first
    std::string history;    // --history: the valve history's file or postgresql:// URL; empty: the default
};

}  // namespace pl::cli
