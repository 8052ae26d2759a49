// Request/reply exchanges (4-byte request, 3-byte reply) through the link's real threads and
// termios port layer against valve-emulator on a pseudo-terminal at 57,600 baud, with and
// without --pace (the emulator hands each byte it sends over only after its wire time; a
// pseudo-terminal delivers the requests at once). Reports exchanges per second, the time per
// exchange beside the wire time of its bytes, and the CPU time the four link threads use per
// second while idle with the port open.
//
//   build/bench/link_exchange [exchanges]      (default 2000)
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "link/LinkThreads.h"
#include "support/ValveEmulatorProcess.h"

extern char** environ;

namespace {

using pl::test::valveEmulatorPath;
using pl::test::ValveEmulatorProcess;

using namespace pl::link;
using std::chrono::milliseconds;
using SteadyNow = std::chrono::steady_clock;

// The engine's side of the exchange contract, reduced to: send KPR, await 3 bytes, repeat.
constexpr std::array<std::uint8_t, 4> kReadTelegram{2, 2, 0, 2};  // KPR

class Driver {
public:
    explicit Driver(LinkState& s) : s_(s) {}
    void arm(int count) { target_.store(count); }
    void pass()
    {
        switch (step_) {
            case 0:
                if (done_.load() + failed_.load() >= target_.load()) return;
                if (!s_.exchange.request(kReadTelegram)) return;
                step_ = 1;
                break;
            case 1:
                if (s_.exchange.sendPhase() == SendRequested) return;
                if (s_.exchange.sendPhase() != SendDone) {
                    ++failed_;
                    step_ = 0;
                    return;
                }
                s_.exchange.await(3);
                step_ = 2;
                break;
            default:
                if (s_.exchange.receivePhase() == ReceiveAwaited) return;
                if (s_.exchange.receivePhase() == ReceiveDone && s_.ReplyBuffer[0] == 2)
                    ++done_;
                else
                    ++failed_;
                step_ = 0;
                break;
        }
    }
    bool busy() const { return done_.load() + failed_.load() < target_.load(); }
    int done() const { return done_.load(); }
    int failed() const { return failed_.load(); }

private:
    LinkState& s_;
    int step_ = 0;
    std::atomic<int> target_{0};
    std::atomic<int> done_{0};
    std::atomic<int> failed_{0};
};

double cpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

bool run(bool pace, int exchanges)
{
    std::vector<std::string> args = {"--baud", "57600"};
    if (pace) args.push_back("--pace");
    ValveEmulatorProcess valve(args);
    if (valve.path().empty()) {
        std::fprintf(stderr, "valve-emulator did not start (%s)\n", valveEmulatorPath().c_str());
        return false;
    }
    auto state = std::make_unique<LinkState>();
    TraceLog trace;
    std::atomic<int> testMode{0};
    SteadyClock clock;
    ComPort port(*state, trace, testMode);
    DeviceSimulator sim(*state);
    LinkLoop loop(*state, port, sim, testMode, clock);
    port.setDevicePath(0, valve.path());
    state->BaudRateIndex = 3;
    if (!port.initComPort()) {
        std::fprintf(stderr, "cannot open %s\n", valve.path().c_str());
        return false;
    }
    Driver driver(*state);
    LinkThreads threads(
        loop, [&] { driver.pass(); }, [&] { return driver.busy(); });
    threads.start();

    // Warm-up, then the measured run.
    driver.arm(20);
    while (driver.busy()) std::this_thread::sleep_for(milliseconds(1));
    const int before = driver.done();
    const auto start = SteadyNow::now();
    driver.arm(20 + exchanges);
    while (driver.busy()) std::this_thread::sleep_for(milliseconds(1));
    const double seconds = std::chrono::duration<double>(SteadyNow::now() - start).count();
    const int done = driver.done() - before;

    // Idle: port open, nothing requested.
    std::this_thread::sleep_for(milliseconds(200));
    const double cpu0 = cpuSeconds();
    const auto idleStart = SteadyNow::now();
    std::this_thread::sleep_for(milliseconds(3000));
    const double idleCpu =
        (cpuSeconds() - cpu0) / std::chrono::duration<double>(SteadyNow::now() - idleStart).count();

    threads.stop();
    port.closeComPort();

    const double perExchangeMs = seconds * 1000.0 / done;
    const double wireMs = 7 * 10 * 1000.0 / 57600.0;
    const double replyWireMs = 3 * 10 * 1000.0 / 57600.0;
    std::printf(
        "%-9s exchanges=%d failed=%d  %.0f exchanges/s  %.3f ms/exchange  wire(7 bytes)=%.3f ms  "
        "wire(reply)=%.3f ms  idle CPU of the link threads=%.3f %% of a core\n",
        pace ? "--pace" : "unpaced", done, driver.failed(), done / seconds, perExchangeMs, wireMs,
        replyWireMs, idleCpu * 100.0);
    return driver.failed() == 0;
}

}  // namespace

int main(int argc, char** argv)
{
    const int exchanges = argc > 1 ? std::atoi(argv[1]) : 2000;
    bool ok = run(true, exchanges);
    ok = run(false, exchanges) && ok;
    return ok ? 0 : 1;
}
