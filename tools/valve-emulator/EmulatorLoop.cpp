#include "EmulatorLoop.h"

#include <poll.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <string>

#include "CommandNames.h"

namespace pl::emulator {
namespace {

std::string lineText(const LineSettings& line)
{
    return line.baud ? std::to_string(line.baud) + " baud" : "an unknown rate";
}

timespec until(EmulatorLoop::Clock::time_point now, EmulatorLoop::Clock::time_point then)
{
    const auto ns =
        std::max<long long>(0, std::chrono::duration_cast<std::chrono::nanoseconds>(then - now).count());
    return timespec{static_cast<time_t>(ns / 1'000'000'000), static_cast<long>(ns % 1'000'000'000)};
}

}  // namespace

EmulatorLoop::EmulatorLoop(PseudoTerminal& terminal, const EmulatorOptions& options, TelegramLog& log,
                           Clock::time_point start)
    : terminal_(terminal),
      options_(options),
      log_(log),
      valve_(options.firmware, options.seed, start),
      faults_(options.noise, options.drop, options.seed ^ 0x9E3779B97F4A7C15ULL),
      transmitter_(terminal.masterFd(), options.pace)
{
}

bool EmulatorLoop::rateMatches(const LineSettings& line) const
{
    return line.baud == options_.baud;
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
        if (!transmitter_.blocked()) earliest(transmitter_.nextDue(baud));
        earliest(framer_.deadline());

        std::array<pollfd, 2> fds{};
        fds[0].fd = terminal_.masterFd();
        fds[0].events = POLLIN;
        if (transmitter_.blocked()) fds[0].events |= POLLOUT;
        fds[1].fd = signalFd;
        fds[1].events = POLLIN;
        timespec timeout{};
        if (wake) timeout = until(now, *wake);
        const int ready = ::ppoll(fds.data(), fds.size(), wake ? &timeout : nullptr, nullptr);
        if (ready < 0 && errno != EINTR) return 1;
        now = Clock::now();
        if (fds[1].revents & POLLIN) {
            signalfd_siginfo info{};
            if (::read(signalFd, &info, sizeof info) > 0)
                log_.event("signal " + std::to_string(info.ssi_signo) + ", stopping");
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

void EmulatorLoop::readTerminal(Clock::time_point now)
{
    std::array<std::uint8_t, 4096> buffer{};
    for (;;) {
        const ssize_t n = ::read(terminal_.masterFd(), buffer.data(), buffer.size());
        if (n <= 0) break;
        for (ssize_t i = 0; i < n; ++i) {
            if (std::optional<Request> request = framer_.push(buffer[static_cast<std::size_t>(i)], now))
                answer(*request, now);
        }
        if (const std::size_t skipped = framer_.takeSkipped())
            log_.event(std::to_string(skipped) + " byte(s) before a start byte skipped");
    }
}

void EmulatorLoop::answer(const Request& request, Clock::time_point now)
{
    const LineSettings line = terminal_.lineSettings();
    std::string note = commandName(request.code);
    note += " value " + std::to_string(request.value);
    if (!request.checkOk) note += ", bad check byte";
    if (!rateMatches(line)) {
        // A valve at another rate sees noise, not a telegram.
        log_.bytes("RX", request.raw, note + ", ignored: line at " + lineText(line));
        return;
    }
    if (silent_) {
        log_.bytes("RX", request.raw, note + ", ignored: silent");
        return;
    }
    log_.bytes("RX", request.raw, note);
    const Reply reply = valve_.handle(request, now);
    if (reply.stream == StreamChange::Stopped)
        log_.event("stream stopped after " + std::to_string(streamedSamples_) + " samples");
    log_.bytes("TX", reply.bytes, "");
    send(reply.bytes, true, now);
    if (reply.stream == StreamChange::Started) {
        streamedSamples_ = 0;
        nextSample_ = now + valve_.samplePeriod();
        log_.event("stream started, period " + std::to_string(valve_.samplePeriod().count() / 1000) +
                   " ms, " +
                   (valve_.samplesLeft() < 0 ? std::string("until stopped")
                                             : std::to_string(valve_.samplesLeft()) + " samples"));
    }
    ++answered_;
    if (options_.silentAfter >= 0 && answered_ >= options_.silentAfter) {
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
    while (valve_.streaming() && nextSample_ <= now) {
        const std::array<std::uint8_t, 6> frame = valve_.nextSample();
        ++streamedSamples_;
        if (!silent_) send(std::vector<std::uint8_t>(frame.begin(), frame.end()), rightRate, now);
        nextSample_ += valve_.samplePeriod();
    }
    if (!valve_.streaming())
        log_.event("stream ended after " + std::to_string(streamedSamples_) + " samples");
}

void EmulatorLoop::send(const std::vector<std::uint8_t>& bytes, bool rightRate, Clock::time_point now)
{
    transmitter_.enqueue(faults_.apply(rightRate ? bytes : faults_.garble(bytes)), now);
}

}  // namespace pl::emulator
