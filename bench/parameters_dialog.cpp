// The Parameters dialog on Qt's offscreen platform: opening it with all eight pages built and
// refreshed (every tab shown once), and the refresh of all pages when a parameter read
// completes (notification 64). Aim: at most 50 ms each.
//
//   build/bench/parameters_dialog --benchmark_repetitions=15 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <QApplication>
#include <memory>
#include <string_view>

#include "Workspace.h"
#include "blocks/ParameterField.h"
#include "engine/Device.h"
#include "engine/EngineListener.h"
#include "parameters/ParameterSheet.h"
#include "parameters/ParametersDialog.h"
#include "shell/MessageService.h"
#include "shell/UiContext.h"

namespace {

using namespace pl;

class NoBoxes final : public ui::MessageService {
protected:
    ui::MessageAnswer present(const ui::Message& m) override { return m.defaultAnswer; }
};

// A valve that reported a set differing from the current one in a few places, so the
// marking has work to do.
struct Setup {
    std::unique_ptr<Workspace> ws = std::make_unique<Workspace>();
    std::unique_ptr<engine::Device> dev = std::make_unique<engine::Device>(ws->flags.testMode);
    NoBoxes boxes;
    ui::UiContext context{*ws, *dev, ws->texts, boxes};

    Setup()
    {
        for (auto& flag : ws->showFlags.Flags) flag = 1;
        ws->parameterSet = blocks::builtInDefaults();
        ws->deviceParameterSet = blocks::builtInDefaults();
        ws->deviceParameterSet.READ_VALID = 1;
        ws->deviceParameterSet.PROPORTIONAL_GAIN = 2.5f;
        ws->deviceParameterSet.CONTROLLER_STRUCTURE = 1;
        ws->deviceParameterSet.LED_RED = 2;
        ws->deviceParameterSet.DELAY_TIME = 3;
    }
};

void openAll(ui::ParametersDialog& d)
{
    for (int i = ui::ParameterSheet::kPageCount - 1; i >= 0; --i) d.sheet()->setCurrentIndex(i);
}

void BM_OpenWithAllPages(benchmark::State& state)
{
    Setup s;
    for (auto _ : state) {
        auto dialog = std::make_unique<ui::ParametersDialog>(s.context, nullptr);
        dialog->show();
        openAll(*dialog);
        QApplication::processEvents();
        state.PauseTiming();
        dialog.reset();
        QApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenWithAllPages)->Unit(benchmark::kMillisecond);

// Each read brings other values than the one before, so every box and mark really changes.
blocks::ParameterSet otherValve(const blocks::ParameterSet& v)
{
    blocks::ParameterSet o = v;
    for (const blocks::ParameterField& f : blocks::parameterFields()) {
        if (f.kind == blocks::ParameterField::Kind::ReadOnly ||
            f.name == std::string_view("PARAMETER_SETTING"))
            continue;
        if (f.isFloat()) {
            o.*f.floatField = static_cast<float>(v.*f.floatField + f.step);
        } else {
            o.*f.intField = v.*f.intField == static_cast<std::int32_t>(f.max)
                                ? static_cast<std::int32_t>(f.min)
                                : v.*f.intField + 1;
        }
    }
    return o;
}

void BM_RefreshAllAfterRead(benchmark::State& state)
{
    Setup s;
    ui::ParametersDialog dialog(s.context, nullptr);
    dialog.show();
    openAll(dialog);
    QApplication::processEvents();
    const blocks::ParameterSet reads[2] = {s.ws->deviceParameterSet, otherValve(s.ws->deviceParameterSet)};
    int n = 0;
    for (auto _ : state) {
        s.ws->deviceParameterSet = reads[n++ % 2];
        static_cast<ui::DialogBase&>(dialog).engineNotification({engine::NotifyParametersRead});
        QApplication::processEvents();
    }
}
BENCHMARK(BM_RefreshAllAfterRead)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
