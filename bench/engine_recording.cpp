// A 20 s step recording at 4 ms (5000 samples) on the real threads against the paced
// valve-emulator at 57,600 baud: every sample must arrive, with no block retried.
#include <benchmark/benchmark.h>

#include <chrono>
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

using namespace std::chrono_literals;
using namespace pl;

// Each iteration builds its own emulator, workspace and engine, finds the rate and sets up the
// recording with the timer paused. Only the span from the step request to its end notification is
// timed; the checks follow with the timer paused again.
void StepRecording20s(benchmark::State& state)
{
    // 20 s at one sample per 4 ms: 20,000 / 4 = 5000. Change it together with AcquisitionTime
    // below.
    constexpr int kExpected = 5000;
    for (auto _ : state) {
        state.PauseTiming();
        ValveEmulatorProcess valve({"--baud", "57600", "--pace"});
        if (valve.path().empty()) {
            state.SkipWithError("valve-emulator did not start");
            return;
        }
        // The host is handed these objects, so it is declared after them and destroyed before
        // them.
        auto ws = std::make_unique<Workspace>();
        auto dev = std::make_unique<engine::Device>(ws->flags.testMode);
        link::SteadyClock clock;
        test::NotificationRecorder listener(&dev->engine.DisplayPending);
        engine::EngineHost host(ws->records(), *dev, listener, clock);
        host.comPort().setDevicePath(0, valve.path());
        dev->link.ComPortIndex.store(0);
        host.start();
        // The rate search (19,200 first, then 57,600) is not part of the measurement.
        host.control().request(engine::ReqReadStatus);
        // Taking this notification here also leaves the next one to be the recording's end.
        if (listener.next(30s) != engine::NotifyStatusRead) {
            host.stop();
            state.SkipWithError("valve not found");
            return;
        }
        // Defaults come first, or they would overwrite the mode and time.
        blocks::resetToDefaults(ws->scopeSetup);
        ws->scopeSetup.AcquisitionMode = blocks::ScopeSetup::StepMode;
        ws->scopeSetup.AcquisitionTime = 20;
        ws->sampleStore.clear();
        state.ResumeTiming();

        host.control().request(engine::ReqStep);
        const int end = listener.next(60s);

        state.PauseTiming();
        const int retries = dev->engine.AnswerErrorCount.load();
        host.stop();
        state.counters["samples_expected"] = kExpected;
        state.counters["samples_received"] = static_cast<double>(listener.lastSampleCount());
        state.counters["view_updates"] = static_cast<double>(listener.sampleCounts().size());
        state.counters["block_retries"] = retries;
        // An abnormal end is reported first, since it can also leave the count short.
        if (end != engine::NotifyAcquisitionStopped) {
            state.SkipWithError("recording did not end normally");
        } else if (listener.lastSampleCount() != kExpected || retries != 0) {
            state.SkipWithError("samples were lost");
        }
        state.ResumeTiming();
    }
}

}  // namespace

// Wall time, because the engine's threads do the work while this one waits.
BENCHMARK(StepRecording20s)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
