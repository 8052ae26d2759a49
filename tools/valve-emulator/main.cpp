// valve-emulator: a stand-in valve controller on a pseudo-terminal. Prints the slave
// path as its first line of output, then answers telegrams on it until SIGTERM/SIGINT.
// SIGUSR1 clears the injected faults, SIGUSR2 writes the counters (--stats).
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <chrono>
#include <cstdio>
#include <iostream>

#include "EmulatorLoop.h"
#include "EmulatorOptions.h"
#include "PseudoTerminal.h"
#include "TelegramLog.h"

// Turns the command line into EmulatorOptions, then sets up signals, log and terminal in that
// order before handing control to EmulatorLoop. Parsing comes first, so a bad option or a help
// request ends the program before a terminal exists. The loop works on the same options, log and
// start time prepared here, and its result becomes the exit status. A failure in any set-up step
// returns 1 without printing a path.
int main(int argc, char** argv)
{
    using namespace pl::emulator;
    // Parsing writes straight into these fields, and an option left out keeps the field's initial
    // value. capture_default_str copies that value into the help text when the option is
    // registered, so defaults must be set before then.
    EmulatorOptions options;
    CLI::App app{
        "Plays a pressure regulator valve on a pseudo-terminal. The first line of output is the "
        "path of the terminal to open; the valve answers only while that line is set to its rate."};
    app.add_option("--baud", options.baud, "rate the valve listens at")
        ->check(CLI::IsMember({9600, 19200, 57600}))
        ->capture_default_str();
    app.add_flag("--pace", options.pace, "hand each byte over only after its wire time at the line's rate");
    // Counted per byte, so long answers suffer more: at 0.01, a run of 100 bytes has one corrupted
    // byte on average.
    app.add_option("--noise", options.noise, "probability per written byte that it arrives corrupted")
        ->check(CLI::Range(0.0, 1.0));
    app.add_option("--drop", options.drop, "probability per written byte that it is lost")
        ->check(CLI::Range(0.0, 1.0));
    app.add_option("--garbage", options.garbage, "probability per answer that a burst of garbage follows it")
        ->check(CLI::Range(0.0, 1.0));
    app.add_option("--spoil-after", options.spoilAfter,
                   "answer this many telegrams cleanly before noise, drop and garbage begin")
        ->check(CLI::NonNegativeNumber);
    app.add_option("--silent-after", options.silentAfter, "answer this many telegrams, then go mute")
        ->check(CLI::NonNegativeNumber);
    app.add_option("--nak-after", options.nakAfter, "answer this many telegrams, then refuse every one")
        ->check(CLI::NonNegativeNumber);
    app.add_option("--hangup-after", options.hangupAfter,
                   "answer this many telegrams, then vanish half way through the next answer")
        ->check(CLI::NonNegativeNumber);
    app.add_option("--reset-after", options.resetAfter,
                   "answer this many telegrams, then reset and listen at the default rate")
        ->check(CLI::NonNegativeNumber);
    app.add_option("--default-baud", options.defaultBaud, "rate the valve returns to when it resets")
        ->check(CLI::IsMember({9600, 19200, 57600}))
        ->capture_default_str();
    auto* delayAfter = app.add_option("--delay-after", options.delayAfter,
                                      "answer this many telegrams, then hold the next answer back")
                           ->check(CLI::NonNegativeNumber);
    // Giving --delay without --delay-after is a parse error, while --delay-after alone uses the
    // initial delayMs. The upper limit is ten minutes.
    app.add_option("--delay", options.delayMs, "milliseconds the held answer waits")
        ->check(CLI::Range(0, 600000))
        ->needs(delayAfter);
    app.add_option("--seed", options.seed, "seed for the faults and the signal noise")->capture_default_str();
    app.add_option("--firmware", options.firmware, "firmware version the valve reports")
        ->check(CLI::Range(0, 255))
        ->capture_default_str();
    app.add_option("--log", options.logFile, "write a readable record of every telegram to this file");
    app.add_option("--stats", options.statsFile,
                   "write counters of what was sent and spoiled here (at exit and on SIGUSR2)");
    CLI11_PARSE(app, argc, argv);

    // Signals arrive through a descriptor so the poll loop handles them like any input.
    sigset_t mask;
    sigemptyset(&mask);
    sigaddset(&mask, SIGTERM);
    sigaddset(&mask, SIGINT);
    sigaddset(&mask, SIGUSR1);
    sigaddset(&mask, SIGUSR2);
    // Blocking has to precede the path output: a caller may signal as soon as it reads the path,
    // and an unblocked SIGUSR1 or SIGUSR2 would end the process by default. Blocked signals stay
    // pending until read from the descriptor.
    sigprocmask(SIG_BLOCK, &mask, nullptr);
    const int signalFd = signalfd(-1, &mask, SFD_CLOEXEC);
    if (signalFd < 0) {
        std::perror("signalfd");
        return 1;
    }
    ::signal(SIGPIPE, SIG_IGN);

    const auto start = std::chrono::steady_clock::now();
    TelegramLog log;
    if (!options.logFile.empty() && !log.open(options.logFile, start)) {
        std::perror(options.logFile.c_str());
        return 1;
    }
    PseudoTerminal terminal;
    std::string error;
    if (!terminal.open(error)) {
        std::cerr << "valve-emulator: " << error << '\n';
        return 1;
    }
    // endl flushes as well as ending the line. Into a pipe stdout is normally buffered, so without
    // the flush a caller waiting for the path would hang.
    std::cout << terminal.slavePath() << std::endl;
    // Runs without --log too, so TelegramLog must accept events when open was not called.
    log.event("listening on " + terminal.slavePath() + " at " + std::to_string(options.baud) + " baud" +
              (options.pace ? ", paced" : ""));

    EmulatorLoop loop(terminal, options, log, start);
    const int rc = loop.run(signalFd);
    ::close(signalFd);
    return rc;
}
