/*
 * Plays a valve on a pseudo terminal, with faults injected at chosen points. Each round of run
 * emits the samples that are due, flushes paced output, then sleeps until input, a signal or the
 * nearest deadline. Incoming bytes pass through the framer to answer, which decides whether a
 * request is ignored, refused or handled by the valve; replies and samples then go through the
 * fault injector to the transmitter. The count of answered telegrams triggers the faults, and
 * healing switches them off.
 */
#include "EmulatorLoop.h"

#include <poll.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <string>

#include "CommandNames.h"

namespace pl::emulator {
namespace {

std::string lineText(const LineSettings& line)
{
    return line.baud ? std::to_string(line.baud) + " baud" : "an unknown rate";
}

// Turns a deadline into a ppoll timeout: 1.5 s ahead gives {1, 500000000}. A deadline already past
// gives zero, because ppoll rejects a negative timeout and run would then exit with 1.
timespec until(EmulatorLoop::Clock::time_point now, EmulatorLoop::Clock::time_point then)
{
    const auto ns =
        std::max<long long>(0, std::chrono::duration_cast<std::chrono::nanoseconds>(then - now).count());
    return timespec{static_cast<time_t>(ns / 1'000'000'000), static_cast<long>(ns % 1'000'000'000)};
}

std::vector<std::uint8_t> refusal(const Request& request)
{
    // As for a bad check byte: a read gets a data answer whose check byte cannot match.
    if (ValveController::isRead(request.code)) return {2, ValveController::kNak, 0};
    return {ValveController::kNak};
}

}  // namespace

// The terminal must be open already, as its descriptor is handed to the transmitter here. The
// fault injector gets a seed derived from the valve's but different from it. A silentAfter of 0
// has to be applied here, because answer turns silent only after it has answered something.
EmulatorLoop::EmulatorLoop(PseudoTerminal& terminal, const EmulatorOptions& options, TelegramLog& log,
                           Clock::time_point start)
    : terminal_(terminal),
      options_(options),
      log_(log),
      valve_(options.firmware, options.seed, start),
      faults_(options.noise, options.drop, options.garbage, options.seed ^ 0x9E3779B97F4A7C15ULL),
      transmitter_(terminal.masterFd(), options.pace),
      baud_(options.baud),
      silent_(options.silentAfter == 0)
{
    faults_.setEnabled(options.spoilAfter <= 0);
}

bool EmulatorLoop::rateMatches(const LineSettings& line) const
{
    return line.baud == baud_;
}

// A negative `after` means never, 0 means from the first telegram on. With 3, three telegrams are
// answered normally and the fourth is hit. The result stays true from then on, so a fault that
// must strike once needs a flag of its own, such as resetDone_ or hangupDone_.
bool EmulatorLoop::due(long after) const
{
    return !healed_ && after >= 0 && answered_ >= after;
}

int EmulatorLoop::run(int signalFd)
{
    for (;;) {
        Clock::time_point now = Clock::now();
        emitSamples(now);
        const int baud = terminal_.lineSettings().baud;
        transmitter_.flush(now, baud);

        std::optional<Clock::time_point> wake;
        auto earliest = [&wake](std::optional<Clock::time_point> t) {
            if (t && (!wake || *t < *wake)) wake = t;
        };
        if (valve_.streaming()) earliest(nextSample_);
        // While the terminal takes no more output, POLLOUT does the waking; a pacing slot already
        // past would make the loop spin.
        if (!transmitter_.blocked()) earliest(transmitter_.nextDue(baud));
        earliest(framer_.deadline());
        earliest(closeAt_);

        // A closed terminal (after a hang-up) has descriptor -1, which poll skips.
        std::array<pollfd, 2> fds{};
        fds[0].fd = terminal_.masterFd();
        fds[0].events = POLLIN;
        // Asked for only while blocked, since a writable terminal would otherwise end every wait
        // at once.
        if (transmitter_.blocked()) fds[0].events |= POLLOUT;
        fds[1].fd = signalFd;
        fds[1].events = POLLIN;
        timespec timeout{};
        if (wake) timeout = until(now, *wake);
        const int ready = ::ppoll(fds.data(), fds.size(), wake ? &timeout : nullptr, nullptr);
        // An interrupted wait leaves revents at zero, so the rest of the round only checks
        // deadlines.
        if (ready < 0 && errno != EINTR) return 1;
        now = Clock::now();
        if (closeAt_ && now >= *closeAt_) {
            terminal_.close();
            closeAt_.reset();
        }
        if (fds[1].revents & POLLIN) {
            signalfd_siginfo info{};
            const bool got = ::read(signalFd, &info, sizeof info) > 0;
            if (got && info.ssi_signo == SIGUSR1) {
                heal();
                // The terminal's revents may be out of date after healing. Skipping them loses
                // nothing, as poll reports unread input again.
                continue;
            }
            if (got && info.ssi_signo == SIGUSR2) {
                writeStats();
                continue;
            }
            log_.event("signal " + std::to_string(info.ssi_signo) + ", stopping");
            writeStats();
            return 0;
        }
        if (fds[0].revents & POLLIN) readTerminal(now);
        // The emulator holds a slave descriptor itself, so a hang-up can only be
        // transient; wait a moment rather than spin on it.
        if ((fds[0].revents & (POLLHUP | POLLERR)) && !(fds[0].revents & POLLIN)) ::usleep(10000);
        const std::vector<std::uint8_t> stale = framer_.expire(now);
        if (!stale.empty()) log_.bytes("RX", stale, "incomplete telegram dropped");
    }
}

// Setting healed_ disables every fault that goes through due, and the held answer too. If no new
// terminal can be opened, hungUp_ stays set and the next SIGUSR1 tries again.
void EmulatorLoop::heal()
{
    healed_ = true;
    silent_ = false;
    faults_.clear();
    log_.event("line healed");
    if (!hungUp_) return;
    // Otherwise the old deadline would close the new terminal.
    closeAt_.reset();
    std::string error;
    if (!terminal_.open(error)) {
        log_.event("no new terminal: " + error);
        return;
    }
    hungUp_ = false;
    framer_ = RequestFramer();
    transmitter_.reset(terminal_.masterFd());
    std::printf("%s\n", terminal_.slavePath().c_str());
    // Standard output to a pipe is buffered, and a waiting client needs the path now.
    std::fflush(stdout);
    log_.event("back on " + terminal_.slavePath());
}

// The half is rounded down: 3 of 6 bytes are written, and none of a single byte. It bypasses
// pacing and fault injection, so output already due is flushed first to keep the order.
void EmulatorLoop::hangUp(const std::vector<std::uint8_t>& unfinished, Clock::time_point now)
{
    transmitter_.flush(now, terminal_.lineSettings().baud);
    const std::size_t half = unfinished.size() / 2;
    if (half > 0) (void)::write(terminal_.masterFd(), unfinished.data(), half);
    log_.event("hang-up after " + std::to_string(half) + " of " + std::to_string(unfinished.size()) +
               " byte(s)");
    valve_.reset();  // whatever it was streaming goes nowhere now
    transmitter_.reset(-1);
    hungUp_ = true;
    hangupDone_ = true;
    closeAt_ = now + kHangUpGrace;
}

// Changes the rate the valve listens at, so answer ignores a client that stays at another rate
// until it switches to the default one.
void EmulatorLoop::resetValve(const std::string& during)
{
    valve_.reset();
    framer_ = RequestFramer();
    baud_ = options_.defaultBaud;
    resetDone_ = true;
    log_.event("reset during " + during + ", listening at " + std::to_string(baud_) + " baud");
}

// Reads until nothing is left, which requires a non-blocking descriptor.
void EmulatorLoop::readTerminal(Clock::time_point now)
{
    std::array<std::uint8_t, 4096> buffer{};
    while (terminal_.isOpen()) {
        const ssize_t n = ::read(terminal_.masterFd(), buffer.data(), buffer.size());
        if (n <= 0) break;
        for (ssize_t i = 0; i < n && terminal_.isOpen(); ++i) {
            if (std::optional<Request> request = framer_.push(buffer[static_cast<std::size_t>(i)], now))
                answer(*request, now);
        }
        if (const std::size_t skipped = framer_.takeSkipped())
            log_.event(std::to_string(skipped) + " byte(s) before a start byte skipped");
    }
}

// The order of the checks matters: a request that is ignored, lost in a reset or cut off by a
// hang-up returns early and is not counted in answered_, while a refused one is.
void EmulatorLoop::answer(const Request& request, Clock::time_point now)
{
    const LineSettings line = terminal_.lineSettings();
    std::string note = commandName(request.code);
    note += " value " + std::to_string(request.value);
    if (!request.checkOk) note += ", bad check byte";
    if (hungUp_) {
        log_.bytes("RX", request.raw, note + ", ignored: hanging up");
        return;
    }
    if (!rateMatches(line)) {
        // A valve at another rate sees noise, not a telegram.
        log_.bytes("RX", request.raw, note + ", ignored: line at " + lineText(line));
        return;
    }
    if (silent_) {
        log_.bytes("RX", request.raw, note + ", ignored: silent");
        return;
    }
    if (!resetDone_ && due(options_.resetAfter)) {
        log_.bytes("RX", request.raw, note + ", lost: resetting");
        resetValve(commandName(request.code));
        return;
    }
    log_.bytes("RX", request.raw, note);
    Reply reply;
    if (due(options_.nakAfter)) {
        // The valve does not see a refused request, so its state stays unchanged.
        reply.bytes = refusal(request);
    } else {
        reply = valve_.handle(request, now);
    }
    if (!hangupDone_ && due(options_.hangupAfter)) {
        hangUp(reply.bytes, now);
        return;
    }
    if (reply.stream == StreamChange::Stopped)
        log_.event("stream stopped after " + std::to_string(streamedSamples_) + " samples");
    Clock::time_point from = now;
    std::string held;
    // Equality rather than due, so exactly one answer is held: with delayAfter 3, the fourth.
    if (!healed_ && options_.delayAfter >= 0 && answered_ == options_.delayAfter) {
        from = now + std::chrono::milliseconds(options_.delayMs);
        held = "held back " + std::to_string(options_.delayMs) + " ms";
    }
    log_.bytes("TX", reply.bytes, held);
    send(reply.bytes, true, from);
    const std::vector<std::uint8_t> garbage = faults_.burst();
    if (!garbage.empty()) {
        log_.bytes("TX", garbage, "garbage");
        // Queued directly, so the garbage is not damaged again, and with the same start time as
        // the answer it follows.
        transmitter_.enqueue(garbage, from);
    }
    if (reply.stream == StreamChange::Started) {
        streamedSamples_ = 0;
        // The counter is raised only below, hence the + 1 to include this command.
        streamStartedAfter_ = answered_ + 1;
        nextSample_ = now + valve_.samplePeriod();
        log_.event("stream started, period " + std::to_string(valve_.samplePeriod().count() / 1000) +
                   " ms, " +
                   (valve_.samplesLeft() < 0 ? std::string("until stopped")
                                             : std::to_string(valve_.samplesLeft()) + " samples"));
    }
    // Counted before the checks that follow, so with silentAfter 3 the third answer still goes out
    // and the fourth request is ignored.
    ++answered_;
    if (answered_ == options_.spoilAfter) faults_.setEnabled(true);
    if (due(options_.silentAfter) && !silent_) {
        silent_ = true;
        log_.event("silent from now on");
    }
}

void EmulatorLoop::emitSamples(Clock::time_point now)
{
    if (!valve_.streaming()) return;
    // After a long stall (debugger, overloaded machine) resume instead of bursting.
    if (now - nextSample_ > std::chrono::seconds(1)) nextSample_ = now;
    const bool rightRate = rateMatches(terminal_.lineSettings());
    // Catches up on missed samples: with a 20 ms period and the next sample 50 ms overdue, those
    // due at 0, 20 and 40 ms go out together.
    while (valve_.streaming() && nextSample_ <= now) {
        const std::array<std::uint8_t, 6> frame = valve_.nextSample();
        const std::vector<std::uint8_t> bytes(frame.begin(), frame.end());
        ++streamedSamples_;
        // The fault strikes on sample 126, which is not sent whole. Silent samples count towards
        // this too.
        if (static_cast<long>(streamedSamples_) > kStreamFaultSamples) {
            if (!resetDone_ && due(options_.resetAfter)) {
                resetValve("a stream, " + std::to_string(streamedSamples_) + " samples in");
                return;
            }
            if (!hangupDone_ && due(options_.hangupAfter)) {
                hangUp(bytes, now);
                return;
            }
        }
        if (!silent_) {
            ++samplesTotal_;
            // Comparing the totals around send counts a sample once, however many of its bytes
            // were hit.
            const unsigned long spoiled = faults_.corrupted() + faults_.dropped();
            send(bytes, rightRate, now);
            if (faults_.corrupted() + faults_.dropped() != spoiled) ++samplesDamaged_;
        }
        // Advances from the due time, not from now, so late wake-ups do not add up to a drift.
        nextSample_ += valve_.samplePeriod();
    }
    if (!valve_.streaming())
        log_.event("stream ended after " + std::to_string(streamedSamples_) + " samples");
}

// At a wrong rate the bytes are garbled first, and the line faults are applied on top.
void EmulatorLoop::send(const std::vector<std::uint8_t>& bytes, bool rightRate, Clock::time_point from)
{
    transmitter_.enqueue(faults_.apply(rightRate ? bytes : faults_.garble(bytes)), from);
}

void EmulatorLoop::writeStats() const
{
    if (options_.statsFile.empty()) return;
    // Written beside and renamed, so a reader never sees half a file.
    const std::string partial = options_.statsFile + ".part";
    std::FILE* f = std::fopen(partial.c_str(), "w");
    // An earlier stats file stays in place if the new one cannot be opened.
    if (!f) return;
    std::fprintf(f,
                 "telegrams_answered %ld\nstream_started_after %ld\nsamples_sent %lu\nsamples_damaged %lu\n"
                 "bytes_corrupted %lu\nbytes_dropped %lu\nbursts %lu\nbytes_lost %lu\n",
                 answered_, streamStartedAfter_, samplesTotal_, samplesDamaged_, faults_.corrupted(),
                 faults_.dropped(), faults_.bursts(), transmitter_.lost());
    std::fclose(f);
    std::rename(partial.c_str(), options_.statsFile.c_str());
}

}  // namespace pl::emulator
