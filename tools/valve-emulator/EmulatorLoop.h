#pragma once
#include <chrono>
#include <cstdint>
#include <vector>

#include "EmulatorOptions.h"
#include "FaultInjector.h"
#include "PseudoTerminal.h"
#include "RequestFramer.h"
#include "TelegramLog.h"
#include "Transmitter.h"
#include "ValveController.h"

namespace pl::emulator {

// One thread, one poll(): reads telegrams from the terminal, answers them, emits the
// sample stream on its schedule and paces the output. Sleeps in poll until the next
// byte, sample, pacing slot or telegram timeout, so an idle valve costs nothing.
class EmulatorLoop {
public:
    using Clock = std::chrono::steady_clock;

    EmulatorLoop(PseudoTerminal& terminal, const EmulatorOptions& options, TelegramLog& log,
                 Clock::time_point start);

    // Runs until signalFd becomes readable (SIGTERM or SIGINT); returns the exit code.
    int run(int signalFd);

private:
    void readTerminal(Clock::time_point now);
    void answer(const Request& request, Clock::time_point now);
    void emitSamples(Clock::time_point now);
    void send(const std::vector<std::uint8_t>& bytes, bool rightRate, Clock::time_point now);
    bool rateMatches(const LineSettings& line) const;

    PseudoTerminal& terminal_;
    EmulatorOptions options_;
    TelegramLog& log_;
    ValveController valve_;
    RequestFramer framer_;
    FaultInjector faults_;
    Transmitter transmitter_;
    long answered_ = 0;
    bool silent_ = false;
    Clock::time_point nextSample_{};
    unsigned long streamedSamples_ = 0;
};

}  // namespace pl::emulator
