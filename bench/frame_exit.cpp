// How long closing the program takes in each state it can be closed in. The desktop program:
// the real main frame on the offscreen platform with a real engine host on the serial port
// against valve-emulator; the window is closed the way its close button does it, and the time
// runs until the window is gone and the four worker threads have stopped. The command-line
// tool: Ctrl-C (SIGINT), until the process has ended. Aim: 300 ms in every state; worst_ms is
// the slowest of the iterations.
//
//   QT_QPA_PLATFORM=offscreen build/bench/frame_exit
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "UiTestContext.h"
#include "engine/EngineHost.h"
#include "frame/Commands.h"
#include "frame/MainFrame.h"
#include "shell/EngineBridge.h"
#include "support/ValveEmulatorProcess.h"

namespace {

using namespace pl;
using namespace std::chrono_literals;
using test::ValveEmulatorProcess;

constexpr double kAimMs = 300.0;

// Runs the event loop until the condition holds or the time is up.
template <class Condition>
bool pumpUntil(Condition condition, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs) return condition();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return true;
}

// The desktop program in a scratch start-up directory whose RGL_com.ini names the emulator.
class DesktopRig {
public:
    explicit DesktopRig(std::vector<std::string> valveArgs)
        : previous_(QDir::currentPath()), valve_(valveArgs)
    {
        QDir::setCurrent(dir_.path());
        std::ofstream(dir_.filePath("RGL_com.ini").toStdString())
            << "[SERIAL-PORT]\nPORT=COM1\n[PORT-DEVICES]\nCOM1=" << valve_.path() << "\n";
        host_ = std::make_unique<engine::EngineHost>(ws().records(), dev(), bridge_);
        frame_ = std::make_unique<ui::MainFrame>(ui_.context, host_.get(), &bridge_);
        frame_->createWindow();
        frame_->show();
    }
    ~DesktopRig()
    {
        frame_.reset();
        host_.reset();
        QDir::setCurrent(previous_);
    }

    bool ready() const { return !valve_.path().empty(); }
    Workspace& ws() { return *ui_.workspace; }
    engine::Device& dev() { return *ui_.device; }
    ui::MainFrame& frame() { return *frame_; }
    std::size_t messagesShown() const { return ui_.messages.shown.size(); }

    // Runs a request to its end (the rate is found by the first one).
    bool settle(std::uint32_t bits)
    {
        dev().control.request(bits);
        return pumpUntil([&] { return dev().control.idle() && dev().engine.ActionStep.load() == 0; }, 30000);
    }
    bool threadsStopped()
    {
        for (const auto& state : dev().link.ThreadState)
            if (state.load() != link::ThreadStopped) return false;
        return true;
    }
    // Closes the window as its close button does; returns the milliseconds until the window
    // is gone and the threads have stopped (-1 when that did not happen within 5 s).
    double close()
    {
        QElapsedTimer timer;
        timer.start();
        frame_->close();
        const bool done = pumpUntil([&] { return !frame_->isVisible() && threadsStopped(); }, 5000);
        if (!done) {
            std::fprintf(
                stderr, "not closed: window visible %d, thread states %d %d %d %d, modal dialog %p\n",
                frame_->isVisible(), dev().link.ThreadState[0].load(), dev().link.ThreadState[1].load(),
                dev().link.ThreadState[2].load(), dev().link.ThreadState[3].load(),
                static_cast<void*>(QApplication::activeModalWidget()));
        }
        return done ? static_cast<double>(timer.nsecsElapsed()) / 1e6 : -1.0;
    }

private:
    QString previous_;
    QTemporaryDir dir_;
    ValveEmulatorProcess valve_;
    ui::test::UiTestContext ui_;
    ui::EngineBridge bridge_;
    std::unique_ptr<engine::EngineHost> host_;
    std::unique_ptr<ui::MainFrame> frame_;
};

// Keeps the slowest iteration of each benchmark.
void record(benchmark::State& state, double ms, double& worst)
{
    if (ms < 0) {
        state.SkipWithError("the program did not close within 5 s");
        return;
    }
    worst = std::max(worst, ms);
    state.SetIterationTime(ms / 1000.0);
}

void report(benchmark::State& state, double worst)
{
    state.counters["worst_ms"] = worst;
    state.counters["aim_ms"] = kAimMs;
}

void ExitIdle(benchmark::State& state)
{
    double worst = 0;
    for (auto _ : state) {
        DesktopRig rig({});
        if (!rig.ready() || !rig.settle(engine::ReqReadStatus)) {
            state.SkipWithError("no valve");
            return;
        }
        record(state, rig.close(), worst);
    }
    report(state, worst);
}

void ExitDuringParameterRead(benchmark::State& state)
{
    double worst = 0;
    for (auto _ : state) {
        DesktopRig rig({"--pace"});
        if (!rig.ready() || !rig.settle(engine::ReqReadStatus)) {
            state.SkipWithError("no valve");
            return;
        }
        rig.dev().control.request(engine::ReqReadParameters);
        // Well into the read: past the first parameters.
        pumpUntil(
            [&] {
                return rig.dev().engine.ActionStep.load() >= 40 && rig.dev().engine.ActionStep.load() < 128;
            },
            5000);
        record(state, rig.close(), worst);
    }
    report(state, worst);
}

void ExitRightAfterRecordingStopped(benchmark::State& state)
{
    double worst = 0;
    double refused = 0;
    for (auto _ : state) {
        DesktopRig rig({});
        if (!rig.ready() || !rig.settle(engine::ReqReadStatus)) {
            state.SkipWithError("no valve");
            return;
        }
        Workspace& ws = rig.ws();
        ws.scopeSetup.AcquisitionMode = blocks::ScopeSetup::TriggerMode;
        ws.scopeSetup.TriggerChannel = 0;  // roll mode: streams until stopped
        ws.scopeSetup.AcquisitionTime = 8;
        rig.frame().command(ui::CmdStartAcquisition);
        // Streaming, and the view has had samples to draw.
        pumpUntil([&] { return rig.dev().link.StreamingMode.load() == 1; }, 10000);
        pumpUntil([] { return false; }, 500);
        // During the recording, Exit is refused with a message and the window stays.
        const std::size_t before = rig.messagesShown();
        rig.frame().close();
        pumpUntil([] { return false; }, 50);
        if (rig.frame().isVisible() && rig.messagesShown() == before + 1) refused += 1;
        rig.frame().command(ui::CmdStopAcquisition);
        record(state, rig.close(), worst);
    }
    report(state, worst);
    state.counters["refused_during_recording"] = refused / static_cast<double>(state.iterations());
}

void ExitWithDialogOpen(benchmark::State& state)
{
    double worst = 0;
    double dialogsLeft = 0;
    for (auto _ : state) {
        DesktopRig rig({});
        if (!rig.ready() || !rig.settle(engine::ReqReadStatus)) {
            state.SkipWithError("no valve");
            return;
        }
        double ms = -1;
        bool opened = false;
        // Dialogs run modally, so the close comes from inside the dialog's event loop. The
        // Status Info dialog (which asks for the status every 2 s) where it exists, else the
        // Serial Port dialog.
        QTimer closer;
        closer.setSingleShot(true);
        QObject::connect(&closer, &QTimer::timeout, [&] {
            QWidget* dialog = QApplication::activeModalWidget();
            opened = dialog != nullptr;
            if (!opened) return;
            ms = rig.close();
            if (dialog->isVisible()) {
                dialogsLeft += 1;
                dialog->close();
            }
        });
        for (int command : {ui::CmdStatusInfo, ui::CmdSerialPort}) {
            closer.start(500);
            rig.frame().command(command);
            if (opened) break;
            closer.stop();
        }
        if (!opened) {
            state.SkipWithError("no dialog opened");
            return;
        }
        record(state, ms, worst);
    }
    report(state, worst);
    state.counters["dialog_left_open"] = dialogsLeft / static_cast<double>(state.iterations());
}

void ExitWhileWaitingOnASilentValve(benchmark::State& state)
{
    double worst = 0;
    for (auto _ : state) {
        // The warm-up (rate test, status and LEDs) is answered, then nothing.
        DesktopRig rig({"--silent-after", "3"});
        if (!rig.ready() || !rig.settle(engine::ReqReadStatus)) {
            state.SkipWithError("no valve");
            return;
        }
        rig.dev().control.request(engine::ReqReadParameters);
        pumpUntil([] { return false; }, 1500);  // the link now waits out its 10 s reply deadline
        record(state, rig.close(), worst);
    }
    report(state, worst);
}

#ifdef PL_CLI
// pneumalink-cli in a scratch directory: started, brought into a state, then Ctrl-C.
pid_t startCli(const std::string& dir, std::vector<std::string> args)
{
    args.insert(args.begin(), PL_CLI);
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::chdir(dir.c_str()) != 0) ::_exit(126);
        std::freopen("/dev/null", "w", stdout);
        std::freopen("/dev/null", "w", stderr);
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execv(PL_CLI, argv.data());
        ::_exit(127);
    }
    return pid;
}

double interruptCli(const std::vector<std::string>& valveArgs, std::vector<std::string> args,
                    std::chrono::milliseconds settle)
{
    ValveEmulatorProcess valve(valveArgs);
    if (valve.path().empty()) return -1;
    char pattern[] = "/tmp/pl-exit-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) return -1;
    const std::string dir = pattern;
    // A project for the commands that record into one.
    int status = 0;
    ::waitpid(startCli(dir, {"project", "new", "job.RGL"}), &status, 0);
    args.insert(args.begin(), {"--port", valve.path()});
    const pid_t pid = startCli(dir, args);
    std::this_thread::sleep_for(settle);
    const auto t0 = std::chrono::steady_clock::now();
    ::kill(pid, SIGINT);
    const auto deadline = t0 + 5s;
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            std::filesystem::remove_all(dir);
            return -1;
        }
        std::this_thread::sleep_for(200us);
    }
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    std::filesystem::remove_all(dir);
    return ms;
}

void CliInterrupt(benchmark::State& state, std::vector<std::string> valveArgs, std::vector<std::string> args,
                  std::chrono::milliseconds settle)
{
    double worst = 0;
    for (auto _ : state) record(state, interruptCli(valveArgs, args, settle), worst);
    report(state, worst);
}

void CliDuringParameterRead(benchmark::State& state)
{
    CliInterrupt(state, {"--pace"}, {"read-parameters"}, 60ms);
}
void CliDuringRecording(benchmark::State& state)
{
    // The stream is stopped before the tool ends.
    CliInterrupt(state, {}, {"record", "--mode", "trigger", "job.RGL"}, 1500ms);
}
void CliWhileWaitingOnASilentValve(benchmark::State& state)
{
    CliInterrupt(state, {"--silent-after", "1"}, {"status"}, 1500ms);
}
#endif

}  // namespace

BENCHMARK(ExitIdle)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(ExitDuringParameterRead)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(ExitRightAfterRecordingStopped)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(ExitWithDialogOpen)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(ExitWhileWaitingOnASilentValve)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
#ifdef PL_CLI
BENCHMARK(CliDuringParameterRead)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(CliDuringRecording)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(CliWhileWaitingOnASilentValve)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
#endif

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Closing a frame must not end the program: every iteration builds a new one.
    QApplication::setQuitOnLastWindowClosed(false);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
