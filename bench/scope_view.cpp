// The scope view's costs: a full repaint of a 5000-sample recording with all eight channels at
// 1280 x 960 off-screen, and the user-interface thread during a 20 s recording at 4 ms, under
// the built-in simulator and against the paced valve-emulator. Prints the median and the worst.
#include <time.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <vector>

#include "RecordingMessageService.h"
#include "Workspace.h"
#include "engine/EngineHost.h"
#include "engine/EngineListener.h"
#include "frame/MainFrame.h"
#include "frame/NotificationRouter.h"
#include "picture/ScopePainter.h"
#include "picture/ScopeZoom.h"
#include "scope/ScopeView.h"
#include "session/ValveSession.h"
#include "shell/EngineBridge.h"
#include "shell/UiContext.h"
#include "support/ValveEmulatorProcess.h"

namespace {

using namespace pl;
using namespace pl::ui;

// Measures painting on its own first, then painting as part of a live recording. Each run collects
// its times in milliseconds in plain lists, which are reduced to a median and a maximum and
// printed as one line. The two benchmarks build their own workspace and device, so nothing carries
// over from one run to the next. All timing is taken on the main thread, which matters because the
// CPU clock used here counts the calling thread alone.
struct Figures {
    double median;
    double worst;
};

// Works on its own copy, so sorting leaves the caller's list in time order. With an even count the
// upper of the two middle values is taken: 300 times give index 150, the 151st smallest. The list
// must hold at least one value.
Figures figures(std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms.back()};
}

// CPU time of this thread: on a shared machine the wall clock also counts other processes.
double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// The second field of statm is the resident size in pages; the first is read just to get past it.
// Pages are counted as 4 KB each, so 100 pages give 400. If the file cannot be read the result is
// 0.
long residentKb()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    statm >> pages >> resident;
    return resident * 4;
}

void fillRecording(Workspace& ws)
{
    blocks::resetToDefaults(ws.scopeSetup);
    ws.scopeSetup.AcquisitionMode = blocks::ScopeSetup::StepMode;
    ws.scopeSetup.AcquisitionTime = 20;
    ws.scopeSetup.AnalogChannel3Signal = 0;  // all four analog channels shown
    ws.scopeSetup.AnalogChannel4Signal = 0;
    unsigned noise = 12345;
    for (std::size_t i = 0; i < blocks::SampleStore::Slots; ++i) {
        // A fixed seed and unsigned wrap-around give the same noise on every run, so results can
        // be compared. The jitter taken from the upper bits runs from 0 to 3.96.
        noise = noise * 1103515245u + 12345u;
        const float jitter = static_cast<float>((noise >> 16) % 100) / 25.0f;
        blocks::Sample s;
        // At 4 ms per sample the step comes at 1250 * 0.004 = 5 s.
        s.analog[0] = i < 1250 ? 10.0f : 90.0f;
        s.analog[1] = 50.0f + 40.0f * static_cast<float>(std::sin(i * 0.01)) + jitter;
        s.analog[2] = 60.0f * static_cast<float>(std::cos(i * 0.003)) - jitter;
        s.analog[3] = jitter * 10.0f - 20.0f;
        // Channel k follows bit 4 + k of the index, so the four traces flip every 16, 32, 64 and
        // 128 samples.
        for (int k = 0; k < 4; ++k) s.binary[k] = ((i >> (4 + k)) & 1) != 0 ? 1 : 0;
        ws.sampleStore.store(i, s);
    }
}

void paintBenchmark()
{
    Workspace ws;
    engine::Device dev{ws.flags.testMode};
    fillRecording(ws);
    ScopeViewState state;
    state.samplePeriod = blocks::samplePeriod(ws.scopeSetup);
    scope_zoom::reset(state, 20.0f);
    state.showGrid = true;
    const ScopePictureTexts texts = ScopePictureTexts::lookUp(ws.scopeSetup, ws.scopeSignalNames, ws.texts);
    const ScopePictureData data{ws.sampleStore, ws.scopeSetup, texts};
    QImage image(1280, 960, QImage::Format_RGB32);

    // The values index the names array below, so both must keep the same order. NoTraces widens
    // the window to 20.4 s, which at 4 ms is 5100 samples.
    enum Variant { Full, Thinned, NoTraces };
    for (Variant variant : {Full, Thinned, NoTraces}) {
        const bool thin = variant == Thinned;
        ScopePaintOptions options;
        options.labelFont = ScopePaintOptions::screenFont(false);
        options.thinTraces = thin;
        options.acquisitionRequested = thin;
        // A window of 5100 samples or more draws no traces: what is left is frame, scales and texts.
        state.fullTime = state.windowEnd = variant == NoTraces ? 20.4f : 20.0f;
        std::vector<double> ms;
        std::vector<double> cpu;
        for (int i = 0; i < 300; ++i) {
            QElapsedTimer t;
            t.start();
            const double cpu0 = threadCpuMs();
            QPainter p(&image);
            p.fillRect(image.rect(), QColor(192, 192, 192));
            scope_painter::paint(p, scope_painter::viewMapping(image.size()), state, data, options);
            // Ended before the clocks are read, so whatever the painter still has to finish counts
            // towards this pass.
            p.end();
            ms.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
            cpu.push_back(threadCpuMs() - cpu0);
        }
        const Figures f = figures(ms);
        const Figures c = figures(cpu);
        const char* names[] = {"", " (thinned while streaming)", " without traces"};
        std::printf(
            "painter, 5000 samples x 8 channels, 1280x960%s: wall median %.2f ms, worst %.2f ms; "
            "CPU median %.2f ms, worst %.2f ms\n",
            names[variant], f.median, f.worst, c.median, c.worst);
    }

    // The widget: picture, copy to the window and the two controls.
    state.fullTime = state.windowEnd = 20.0f;
    session::ValveSession session(ws.records(), dev, ws.flags);
    ScopeView view(ws, session);
    ws.scopeSetup.AcquisitionTime = 20;
    view.resize(1280, 960);
    view.resetView();
    view.show();
    // Lets the first show and its paint happen now, so that their one-time costs fall outside both
    // the times and the memory baseline taken next.
    QApplication::processEvents();
    const long before = residentKb();
    std::vector<double> ms;
    std::vector<double> cpu;
    for (int i = 0; i < 300; ++i) {
        QElapsedTimer t;
        t.start();
        const double cpu0 = threadCpuMs();
        // repaint() paints before it returns, while update() would merely queue a paint event that
        // the clocks around it would miss.
        view.repaint();
        ms.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
        cpu.push_back(threadCpuMs() - cpu0);
    }
    const Figures f = figures(ms);
    const Figures c = figures(cpu);
    std::printf(
        "view repaint (whole widget) 1280x960: wall median %.2f ms, worst %.2f ms; CPU median %.2f ms, "
        "worst %.2f ms; resident memory %+ld KB over 300 repaints\n",
        f.median, f.worst, c.median, c.worst, residentKb() - before);
}

// A 20 s step recording through the main window; a 1 ms timer measures the longest gap of the
// event loop.
void recordingBenchmark(const char* name, const std::string& emulatorPath)
{
    ui::test::RecordingMessageService messages;
    Workspace ws;
    engine::Device dev{ws.flags.testMode};
    UiContext context(ws, dev, ws.texts, messages);
    EngineBridge bridge;
    engine::EngineHost host(ws.records(), dev, bridge);
    // An empty path selects the built-in simulator by setting bit 0 of the test mode; otherwise
    // slot 0 is pointed at the emulator further down and selected.
    if (emulatorPath.empty()) ws.flags.testMode.fetch_or(1);
    MainFrame frame(context, &host, &bridge);
    frame.createWindow();
    if (!emulatorPath.empty()) {
        dev.port.setDevicePath(0, emulatorPath);
        dev.link.ComPortIndex.store(0);
    }
    frame.resize(1400, 1100);
    frame.show();
    QApplication::processEvents();

    std::size_t lastCount = 0;
    int updates = 0;
    std::vector<double> handlerWall;
    std::vector<double> handlerCpu;
    // Passes each event on to the window's router, so the recording behaves as usual, and times
    // that call. Times are kept just for sample notifications; the others are routed without being
    // counted.
    bridge.setNotificationHandler([&](const engine::EngineEvent& event, const std::function<void()>& taken) {
        QElapsedTimer t;
        t.start();
        const double cpu0 = threadCpuMs();
        frame.router().route(event, taken);
        if (event.code == engine::NotifySamples) {
            // Keeps the highest count reported, which the result line shows against the expected
            // 5000.
            lastCount = std::max(lastCount, event.samples);
            ++updates;
            handlerWall.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
            handlerCpu.push_back(threadCpuMs() - cpu0);
        }
    });

    ws.scopeSetup.AcquisitionMode = blocks::ScopeSetup::StepMode;
    ws.scopeSetup.AcquisitionTime = 20;
    ws.scopeSetup.AnalogChannel3Signal = 0;
    ws.scopeSetup.AnalogChannel4Signal = 0;
    QElapsedTimer clock;
    clock.start();
    qint64 previous = clock.nsecsElapsed();
    std::vector<double> gaps;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(1);
    // Each gap is the time since the previous tick. An unhindered event loop gives about 1 ms; a
    // handler that blocks for 8 ms shows up as a gap of at least 8 ms.
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        // While the samples stream: the set-up exchanges before are no work of the view.
        if (dev.engine.AcquisitionRunning.load() != 0)
            gaps.push_back(static_cast<double>(now - previous) / 1e6);
        // Updated on every tick, also before streaming; otherwise the first gap recorded would
        // include the whole set-up time.
        previous = now;
    });
    tick.start();
    frame.command(CmdStartAcquisition);
    bool started = false;
    // The limit of 60 s ends the run even if the recording never starts or never finishes.
    // processEvents does not wait for new events here, so the loop keeps polling and the timer is
    // served as soon as it is due.
    while (clock.elapsed() < 60000) {
        QApplication::processEvents(QEventLoop::AllEvents, 5);
        // Remembers that streaming has been seen. The control may still be idle just after the
        // command, so idle alone could end the loop too early, and the running flag is no longer
        // set once the recording is over.
        started = started || dev.engine.AcquisitionRunning.load() != 0;
        if (started && dev.control.idle()) break;
    }
    // Covers everything since the clock started, including the exchanges before and after
    // streaming, so it can exceed 20 s.
    const double took = static_cast<double>(clock.elapsed()) / 1000.0;
    tick.stop();
    const Figures f = figures(gaps);
    const Figures hw = figures(handlerWall);
    const Figures hc = figures(handlerCpu);
    std::printf(
        "%s: 20 s step recording in %.1f s, %d display updates, samples %ld of 5000, answer errors %d; "
        "event loop gap while streaming median %.2f ms, worst %.2f ms; sample update (strip repaint) wall "
        "median %.2f ms, worst %.2f ms, CPU median %.2f ms, worst %.2f ms\n",
        name, took, updates, static_cast<long>(lastCount), dev.engine.AnswerErrorCount.load(), f.median,
        f.worst, hw.median, hw.worst, hc.median, hc.worst);
}

}  // namespace

int main(int argc, char** argv)
{
    // Applies only if the caller has chosen no platform, so the same program can also be run on a
    // real display. It must precede the application object, which reads it.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Windows are created and destroyed between the runs; losing the last one must not ask the
    // application to quit.
    QApplication::setQuitOnLastWindowClosed(false);
    // Line buffering makes each result appear as soon as it is printed, even when the output goes
    // to a file or a pipe.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    paintBenchmark();
    recordingBenchmark("-TESTSIO", std::string());
    // Started after the simulator run, so the extra process cannot disturb the earlier figures.
    // The object stays in scope until the last recording is done.
    pl::test::ValveEmulatorProcess valve({"--baud", "57600", "--pace"});
    // An empty path means the emulator is not available; the program then returns 1, with the
    // earlier results already printed.
    if (valve.path().empty()) {
        std::printf("valve-emulator did not start: %s\n", pl::test::valveEmulatorPath().c_str());
        return 1;
    }
    recordingBenchmark("valve-emulator --pace", valve.path());
    return 0;
}
