// Complete parameter read (33 exchanges) and write (32) through the engine's real threads
// against valve-emulator --pace on a pseudo-terminal, at 19,200 and 57,600 baud. Reports the
// wall time of each beside the wire time of its bytes (10 bits per byte): wire_ms for both
// directions, answer_wire_ms for the answers alone (the emulator paces what it sends; a
// pseudo-terminal delivers the requests at once). Aim: at most wire_ms + 2 ms per exchange.
//
//   build/bench/engine_parameters --benchmark_min_time=2s
#include <benchmark/benchmark.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Workspace.h"
#include "engine/EngineHost.h"
#include "link/Clock.h"
#include "link/TraceLog.h"

extern char** environ;

namespace {

using namespace pl;
using namespace std::chrono_literals;

std::string emulatorPath()
{
#ifdef PL_VALVE_EMULATOR
    return PL_VALVE_EMULATOR;
#else
    const char* env = std::getenv("PL_VALVE_EMULATOR");
    return env ? env : "valve-emulator";
#endif
}

class Emulator {
public:
    explicit Emulator(int baud)
    {
        int out[2];
        if (::pipe(out) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        std::string program = emulatorPath();
        std::string baudText = std::to_string(baud);
        std::string baudOption = "--baud";
        std::string pace = "--pace";
        char* argv[] = {program.data(), baudOption.data(), baudText.data(), pace.data(), nullptr};
        const int rc = posix_spawnp(&pid_, program.c_str(), &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        if (rc != 0) {
            pid_ = -1;
            ::close(out[0]);
            return;
        }
        FILE* f = ::fdopen(out[0], "r");
        char line[256] = {};
        if (f != nullptr && std::fgets(line, sizeof line, f) != nullptr) {
            path_ = line;
            while (!path_.empty() && (path_.back() == '\n' || path_.back() == '\r')) path_.pop_back();
        }
        if (f != nullptr) std::fclose(f);
    }
    ~Emulator()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            int status = 0;
            ::waitpid(pid_, &status, 0);
        }
    }
    const std::string& path() const { return path_; }

private:
    pid_t pid_ = -1;
    std::string path_;
};

class WaitingListener final : public engine::EngineListener {
public:
    void notify(int code, std::intptr_t, engine::Delivery) override
    {
        std::lock_guard lock(mutex_);
        codes_.push_back(code);
        changed_.notify_all();
    }
    void message(engine::EngineMessage, std::string_view) override {}
    int next(std::chrono::milliseconds timeout)
    {
        std::unique_lock lock(mutex_);
        if (!changed_.wait_for(lock, timeout, [this] { return codes_.size() > taken_; })) return -1;
        return codes_[taken_++];
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<int> codes_;
    std::size_t taken_ = 0;
};

// One complete action: 4-byte requests, answers of 3 bytes (read) or 1 (write).
constexpr int kReadExchanges = 33;
constexpr int kWriteExchanges = 32;

void runAction(benchmark::State& state, std::uint32_t bit, int expectedCode, int exchanges, int answerBytes)
{
    const int baud = static_cast<int>(state.range(0));
    Emulator emulator(baud);
    if (emulator.path().empty()) {
        state.SkipWithError("valve-emulator did not start");
        return;
    }
    Workspace ws;
    link::SteadyClock clock;
    WaitingListener listener;
    engine::EngineHost host(ws, listener, clock);
    host.comPort().setDevicePath(0, emulator.path());
    host.start();
    // Find the rate first (19,200 is tried before 57,600), outside the measurement.
    host.request(engine::ReqReadDeviceInfo);
    if (listener.next(30s) != engine::NotifyDeviceInfoRead) {
        state.SkipWithError("no answer from the emulator");
        return;
    }
    ws.parameterSet = ws.deviceParameterSet;

    for (auto _ : state) {
        host.request(bit);
        if (listener.next(30s) != expectedCode) {
            state.SkipWithError("action failed");
            break;
        }
    }
    host.stop();

    const double msPerByte = 10.0 * 1000.0 / baud;
    const double wireMs = exchanges * (4 + answerBytes) * msPerByte;
    state.counters["wire_ms"] = wireMs;
    state.counters["answer_wire_ms"] = exchanges * answerBytes * msPerByte;
    state.counters["aim_ms"] = wireMs + 2.0 * exchanges;
    state.counters["exchanges"] = exchanges;
}

void ParameterRead(benchmark::State& state)
{
    runAction(state, engine::ReqReadParameters, engine::NotifyParametersRead, kReadExchanges, 3);
}

void ParameterWrite(benchmark::State& state)
{
    runAction(state, engine::ReqWriteParameters, engine::NotifyParametersWritten, kWriteExchanges, 1);
}

}  // namespace

BENCHMARK(ParameterRead)
    ->Arg(19200)
    ->Arg(57600)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(20);
BENCHMARK(ParameterWrite)
    ->Arg(19200)
    ->Arg(57600)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(20);

BENCHMARK_MAIN();
