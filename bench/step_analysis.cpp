// Step figures of a full 20 s step recording (5000 samples at 4 ms) straight from the sample
// store, as `analyze` and the window compute them. Two cases: a large step, where the noise
// needs the narrowest median, and a small one, where it needs the widest.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>

#include "analysis/StepAnalysis.h"

namespace {

using namespace pl;

std::unique_ptr<blocks::SampleStore> recording(double from, double to)
{
    auto store = std::make_unique<blocks::SampleStore>();
    std::mt19937 rng(1);
    std::normal_distribution<double> noise(0.0, 0.2);
    const double quantum = 100.0 / 255.0;
    const auto byte = [&](double v) { return std::round(std::clamp(v, 0.0, 100.0) / quantum) * quantum; };
    for (std::size_t i = 0; i < blocks::SampleStore::MaxRecordLength; ++i) {
        const double t = static_cast<double>(i) * 0.004 - 2.0;  // step after 2 s
        const double share = t < 0.05 ? 0.0 : 1.0 - std::exp(-(t - 0.05) / 0.2);
        blocks::Sample s;
        s.analog[0] = static_cast<float>(byte(t < 0.0 ? from : to));
        s.analog[1] = static_cast<float>(byte(from + (to - from) * share + noise(rng)));
        store->store(i, s);
    }
    return store;
}

void analyse(benchmark::State& state, double from, double to)
{
    const auto store = recording(from, to);
    blocks::ScopeSetup setup;
    blocks::resetToDefaults(setup);
    setup.AcquisitionMode = blocks::ScopeSetup::StepMode;
    setup.AcquisitionTime = 20;
    for (auto _ : state) {
        const analysis::StepResult r = analysis::step_analysis::analyze(*store, setup);
        if (!r.ok() || r.figures.sampleCount != 5000 || !r.figures.t63) state.SkipWithError("no figures");
        benchmark::DoNotOptimize(r);
    }
    const analysis::StepResult r = analysis::step_analysis::analyze(*store, setup);
    state.counters["median_window"] = static_cast<double>(r.figures.smoothing);
}

void BM_StepFiguresLargeStep(benchmark::State& state)
{
    analyse(state, 10.0, 90.0);
}

void BM_StepFiguresSmallStep(benchmark::State& state)
{
    analyse(state, 40.0, 50.0);
}

}  // namespace

BENCHMARK(BM_StepFiguresLargeStep)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(15)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_StepFiguresSmallStep)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(15)
    ->ReportAggregatesOnly(true);

BENCHMARK_MAIN();
