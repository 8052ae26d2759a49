// Complete parameter read (33 exchanges) and write (32) through the engine's real threads
// against valve-emulator --pace on a pseudo-terminal, at 19,200 and 57,600 baud. Reports the
// wall time of each beside the wire time of its bytes (10 bits per byte): wire_ms for both
// directions, answer_wire_ms for the answers alone (the emulator paces what it sends; a
// pseudo-terminal delivers the requests at once). Aim: at most wire_ms + 2 ms per exchange.
//
//   build/bench/engine_parameters --benchmark_min_time=2s
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "Workspace.h"
#include "engine/EngineHost.h"
#include "link/Clock.h"
#include "link/TraceLog.h"
#include "support/NotificationRecorder.h"
#include "support/ValveEmulatorProcess.h"

namespace {

using pl::test::ValveEmulatorProcess;

using namespace pl;
using namespace std::chrono_literals;

// One complete action: 4-byte requests, answers of 3 bytes (read) or 1 (write).
constexpr int kReadExchanges = 33;
constexpr int kWriteExchanges = 32;

void runAction(benchmark::State& state, std::uint32_t bit, int expectedCode, int exchanges, int answerBytes)
{
    const int baud = static_cast<int>(state.range(0));
    ValveEmulatorProcess emulator({"--baud", std::to_string(baud), "--pace"});
    if (emulator.path().empty()) {
        state.SkipWithError("valve-emulator did not start");
        return;
    }
    Workspace ws;
    engine::Device dev{ws.flags.testMode};
    link::SteadyClock clock;
    test::NotificationRecorder listener;
    engine::EngineHost host(ws.records(), dev, listener, clock);
    host.comPort().setDevicePath(0, emulator.path());
    host.start();
    // Find the rate first (19,200 is tried before 57,600), outside the measurement.
    host.control().request(engine::ReqReadDeviceInfo);
    if (listener.next(30s) != engine::NotifyDeviceInfoRead) {
        state.SkipWithError("no answer from the emulator");
        return;
    }
    ws.parameterSet = ws.deviceParameterSet;

    for (auto _ : state) {
        host.control().request(bit);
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
