// A 20 s step recording at 4 ms (5000 samples) on the real threads against the paced
// valve-emulator at 57,600 baud: every sample must arrive, with no block retried.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "Workspace.h"
#include "engine/EngineHost.h"
#include "link/Clock.h"
#include "link/TraceLog.h"
#include "support/ValveEmulatorProcess.h"

extern char** environ;

namespace {

using pl::test::valveEmulatorPath;
using pl::test::ValveEmulatorProcess;

using namespace std::chrono_literals;
using namespace pl;

// The scope view's part: each update is drawn at once, handing the display back.
class ViewListener final : public engine::EngineListener {
public:
    explicit ViewListener(Workspace& ws) : ws_(ws) {}
    void notify(int code, std::intptr_t detail, engine::Delivery) override
    {
        std::lock_guard lock(mutex_);
        if (code == engine::NotifySamples) {
            ++updates_;
            lastCount_ = detail;
            ws_.engine.DisplayPending.store(0);
        } else {
            codes_.push_back(code);
        }
        changed_.notify_all();
    }
    void message(engine::EngineMessage, std::string_view) override {}

    int next(std::chrono::milliseconds timeout)
    {
        std::unique_lock lock(mutex_);
        if (!changed_.wait_for(lock, timeout, [this] { return codes_.size() > taken_; })) return -1;
        return codes_[taken_++];
    }
    std::intptr_t lastCount()
    {
        std::lock_guard lock(mutex_);
        return lastCount_;
    }
    int updates()
    {
        std::lock_guard lock(mutex_);
        return updates_;
    }

private:
    Workspace& ws_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<int> codes_;
    std::size_t taken_ = 0;
    std::intptr_t lastCount_ = 0;
    int updates_ = 0;
};

void StepRecording20s(benchmark::State& state)
{
    constexpr int kExpected = 5000;
    for (auto _ : state) {
        state.PauseTiming();
        ValveEmulatorProcess valve({"--baud", "57600", "--pace"});
        if (valve.path().empty()) {
            state.SkipWithError("valve-emulator did not start");
            return;
        }
        auto ws = std::make_unique<Workspace>();
        link::SteadyClock clock;
        ViewListener listener(*ws);
        engine::EngineHost host(*ws, listener, clock);
        host.comPort().setDevicePath(0, valve.path());
        ws->link.ComPortIndex.store(0);
        host.start();
        // The rate search (19,200 first, then 57,600) is not part of the measurement.
        host.control().request(engine::ReqReadStatus);
        if (listener.next(30s) != engine::NotifyStatusRead) {
            host.stop();
            state.SkipWithError("valve not found");
            return;
        }
        blocks::resetToDefaults(ws->scopeSetup);
        ws->scopeSetup.AcquisitionMode = blocks::ScopeSetup::StepMode;
        ws->scopeSetup.AcquisitionTime = 20;
        ws->sampleStore.clear();
        state.ResumeTiming();

        host.control().request(engine::ReqStep);
        const int end = listener.next(60s);

        state.PauseTiming();
        const int retries = ws->engine.AnswerErrorCount.load();
        host.stop();
        state.counters["samples_expected"] = kExpected;
        state.counters["samples_received"] = static_cast<double>(listener.lastCount());
        state.counters["view_updates"] = listener.updates();
        state.counters["block_retries"] = retries;
        if (end != engine::NotifyAcquisitionStopped) {
            state.SkipWithError("recording did not end normally");
        } else if (listener.lastCount() != kExpected || retries != 0) {
            state.SkipWithError("samples were lost");
        }
        state.ResumeTiming();
    }
}

}  // namespace

BENCHMARK(StepRecording20s)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
