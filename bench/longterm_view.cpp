// A day-long log at 4 ms (21.6 million samples of four analog channels and the binary byte):
// how long it takes to open and show whole, how long the long-term view takes to redraw at
// zooms from the whole day down to single samples, and the file's size per hour. The log is
// written once into a scratch folder (PL_BENCH_DIR, else /tmp) and kept for later runs.
// Prints the median and the worst of each.
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "RecordingMessageService.h"
#include "Workspace.h"
#include "engine/Device.h"
#include "logfile/LogColumns.h"
#include "logfile/LogReader.h"
#include "logfile/LogWriter.h"
#include "longterm/LongTermPlot.h"
#include "longterm/LongTermView.h"
#include "shell/UiContext.h"

namespace {

using namespace pl;

constexpr std::int64_t kBenchStart = 1'800'000'000'000'000;
constexpr std::uint32_t kBenchPeriod = 4000;
constexpr std::int64_t kBenchSamples = 21'600'000;

struct BenchFigures {
    double median;
    double worst;
};

BenchFigures benchFigures(std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms.back()};
}

// The valve's input swinging every 2 s, the pressure following with noise, a spike every
// 17 minutes and a gap of 30 s every 6 hours (the device gone).
bool writeDayLog(const std::string& path)
{
    logfile::LogHeader h;
    h.createdUs = kBenchStart;
    h.periodUs = kBenchPeriod;
    h.analog[0] = {"Setpoint", static_cast<float>(100.0 / 255.0), 0, 0};
    h.analog[1] = {"Internal Sensor", static_cast<float>(100.0 / 255.0), 0, 0};
    h.analog[2] = {"Control Deviation", static_cast<float>(200.0 / 255.0), 128, 0};
    h.analog[3] = {"P-Value", static_cast<float>(200.0 / 255.0), 128, 0};
    for (std::size_t b = 0; b < 8; ++b) h.binaryNames[b] = "Signal " + std::to_string(b);
    logfile::LogWriter w;
    if (w.create(path, h, true) != logfile::LogWriter::CreateResult::Created) return false;
    std::mt19937 rng(1);
    std::uniform_int_distribution<int> noise(-2, 2);
    double sensor = 13.0;
    for (std::int64_t i = 0; i < kBenchSamples; ++i) {
        const std::int64_t t = kBenchStart + i * kBenchPeriod;
        if (i % 5'400'000 == 2'700'000) {
            w.gap(t, t + 30'000'000, logfile::GapReason::DeviceGone);
            i += 30'000'000 / kBenchPeriod - 1;
            continue;
        }
        const int setpoint = (i / 500) % 2 == 0 ? 13 : 242;
        sensor += (setpoint - sensor) * 0.02;
        const int s = std::clamp(static_cast<int>(sensor) + noise(rng), 0, 255);
        const std::uint8_t frame[5] = {
            static_cast<std::uint8_t>(i % 255'000 == 0 ? 255 : setpoint), static_cast<std::uint8_t>(s),
            static_cast<std::uint8_t>(std::clamp(128 + (setpoint - s) / 2, 0, 255)),
            static_cast<std::uint8_t>(128 + noise(rng)),
            static_cast<std::uint8_t>(setpoint > 100 ? 0x11 : 0x01)};
        if (!w.sample(t, frame)) return false;
    }
    return w.close();
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const char* dir = std::getenv("PL_BENCH_DIR");
    const std::string path = std::string(dir != nullptr ? dir : "/tmp") + "/pl-bench-day.pllog";
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) {
        QElapsedTimer t;
        t.start();
        if (!writeDayLog(path)) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
        std::printf("wrote the day log in %.1f s\n", t.elapsed() / 1000.0);
    }
    const auto bytes = std::filesystem::file_size(path, ec);
    std::printf("day log at 4 ms: %.1f MB, %.2f MB per hour\n", static_cast<double>(bytes) / 1e6,
                static_cast<double>(bytes) / 1e6 / 24.0);

    // Open and show whole: the index, then the columns of a 1000-pixel-wide picture.
    std::vector<double> open;
    for (int run = 0; run < 7; ++run) {
        QElapsedTimer t;
        t.start();
        logfile::LogReader reader;
        std::string problem;
        if (!reader.open(path, problem)) {
            std::fprintf(stderr, "open: %s\n", problem.c_str());
            return 1;
        }
        const logfile::LogColumnSet whole = logfile::logColumns(reader, reader.begin(), reader.end(), 1000);
        if (whole.columns.size() != 1000 || reader.sampleCount() == 0) return 1;
        open.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
    }
    const BenchFigures o = benchFigures(open);
    std::printf("open and take the whole day's columns: median %.1f ms, worst %.1f ms\n", o.median, o.worst);

    // The same file without its index, as a log still being written or cut short by a kill.
    {
        const std::string cut = path + ".noindex";
        std::filesystem::copy_file(path, cut, std::filesystem::copy_options::overwrite_existing, ec);
        logfile::LogReader indexed;
        std::string problem;
        indexed.open(path, problem);
        // Everything up to the index record: the last chunk or gap record's end.
        std::uint64_t end = logfile::kHeaderSize;
        if (!indexed.chunks().empty()) {
            const logfile::ChunkInfo& c = indexed.chunks().back();
            end = c.offset + logfile::kRecordHead + logfile::kChunkHead + c.count * logfile::kFrameBytes +
                  logfile::kRecordTail;
        }
        std::filesystem::resize_file(cut, end, ec);
        QElapsedTimer t;
        t.start();
        logfile::LogReader reader;
        const bool ok = reader.open(cut, problem);
        std::printf("open without the index (walks and checks every record): %.0f ms (%s, %llu samples)\n",
                    static_cast<double>(t.nsecsElapsed()) / 1e6, ok ? "ok" : problem.c_str(),
                    static_cast<unsigned long long>(reader.sampleCount()));
        std::filesystem::remove(cut, ec);
    }

    // Redraw of the view's picture at zooms from the day to 20 samples.
    ui::test::RecordingMessageService messages;
    auto ws = std::make_unique<Workspace>();
    engine::Device dev(ws->flags.testMode);
    ui::UiContext context(*ws, dev, ws->texts, messages);
    QString problem;
    auto reader = ui::LongTermView::openLog(QString::fromStdString(path), problem);
    if (!reader) return 1;
    ui::LongTermView view(context, std::move(reader), QString::fromStdString(path));
    view.resize(1280, 800);
    view.show();
    QApplication::processEvents();
    ui::LongTermPlot& plot = view.plot();
    struct Zoom {
        const char* name;
        std::int64_t span;
    };
    const Zoom zooms[] = {
        {"24 h", 86'400'000'000},          {"6 h", 21'600'000'000},       {"1 h", 3'600'000'000},
        {"10 min", 600'000'000},           {"1 min", 60'000'000},         {"10 s", 10'000'000},
        {"4 s (1000 samples)", 4'000'000}, {"80 ms (20 samples)", 80'000}};
    QImage image(plot.size(), QImage::Format_ARGB32_Premultiplied);
    std::mt19937 rng(2);
    for (const Zoom& z : zooms) {
        std::vector<double> ms;
        std::uniform_int_distribution<std::int64_t> start(
            kBenchStart, kBenchStart + std::max<std::int64_t>(1, 86'400'000'000 - z.span));
        for (int run = 0; run < 15; ++run) {
            // A new place each time, so no column is reused from the last picture.
            const std::int64_t from = z.span >= 86'400'000'000 ? kBenchStart - run : start(rng);
            plot.setRange(from, from + z.span);
            QElapsedTimer t;
            t.start();
            plot.render(&image);
            ms.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
        }
        const BenchFigures f = benchFigures(ms);
        std::printf("redraw at %-20s median %6.1f ms, worst %6.1f ms\n", z.name, f.median, f.worst);
    }
    return 0;
}
