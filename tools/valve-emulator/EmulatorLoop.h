#pragma once
#include <chrono>
#include <cstdint>
#include <optional>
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
    // A fault due while a stream runs strikes this far into it rather than at its start.
    static constexpr long kStreamFaultSamples = 125;
    // Between the half answer of a hang-up and the closing of the terminal.
    static constexpr std::chrono::milliseconds kHangUpGrace{50};

    EmulatorLoop(PseudoTerminal& terminal, const EmulatorOptions& options, TelegramLog& log,
                 Clock::time_point start);

    // Runs until signalFd delivers SIGTERM or SIGINT; returns the exit code. SIGUSR1 heals
    // the line (see heal()), SIGUSR2 writes the counters to the stats file.
    int run(int signalFd);

    // Ends every injected fault: no more silence, refusals, garbage, noise or held answers.
    // After a hang-up the device comes back on a new terminal, whose path is printed as the
    // next line of standard output. A reset that happened stays (the valve keeps its rate).
    void heal();

private:
    void readTerminal(Clock::time_point now);
    void answer(const Request& request, Clock::time_point now);
    void emitSamples(Clock::time_point now);
    void send(const std::vector<std::uint8_t>& bytes, bool rightRate, Clock::time_point from);
    bool rateMatches(const LineSettings& line) const;
    // True once `after` telegrams were answered, for a fault that has not been healed.
    bool due(long after) const;
    // Sends half of what was on its way; the terminal closes a moment later, so the half
    // reaches the client before the hang-up flushes its input.
    void hangUp(const std::vector<std::uint8_t>& unfinished, Clock::time_point now);
    void resetValve(const std::string& during);
    void writeStats() const;

    PseudoTerminal& terminal_;
    EmulatorOptions options_;
    TelegramLog& log_;
    ValveController valve_;
    RequestFramer framer_;
    FaultInjector faults_;
    Transmitter transmitter_;
    int baud_;
    long answered_ = 0;
    bool silent_ = false;
    bool healed_ = false;
    bool hungUp_ = false;
    std::optional<Clock::time_point> closeAt_;  // a hang-up under way
    bool hangupDone_ = false;
    bool resetDone_ = false;
    Clock::time_point nextSample_{};
    unsigned long streamedSamples_ = 0;  // of the current stream
    unsigned long samplesTotal_ = 0;
    unsigned long samplesDamaged_ = 0;
    long streamStartedAfter_ = -1;  // telegrams answered, the start command included
};

}  // namespace pl::emulator
