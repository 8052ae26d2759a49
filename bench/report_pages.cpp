// The printed report of a project with a full 20 s recording: the whole report as PDF, and
// the scope picture alone on a PDF page.
#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QDir>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <cmath>
#include <memory>

#include "Workspace.h"
#include "report/ReportPdf.h"
#include "report/ScopePicture.h"

namespace {

// Times two ways of printing one synthetic recording that fills every sample slot. Both benchmarks
// build the workspace before their timing loop, so only the output is measured: one writes the
// report to the same temporary file on each pass, the other paints into a new memory buffer. main
// creates the Qt application first, since painting text needs it.
std::unique_ptr<pl::Workspace> fullRecording()
{
    auto ws = std::make_unique<pl::Workspace>();
    pl::blocks::resetToDefaults(ws->scopeSetup);
    ws->scopeSetup.AcquisitionMode = pl::blocks::ScopeSetup::StepMode;
    ws->scopeSetup.AcquisitionTime = 20;
    ws->scopeSignalNames.select(0);
    for (std::size_t i = 0; i < pl::blocks::SampleStore::MaxRecordLength; ++i) {
        for (std::size_t c = 0; c < 4; ++c) {
            // The sines stay between 5 and 95; binary channel 0 flips every 200 samples, channel 3
            // every 800.
            ws->sampleStore.AnalogSamples[c][i] = static_cast<float>(50 + 45 * std::sin(0.003 * i * (c + 1)));
            ws->sampleStore.BinarySamples[c][i] = static_cast<std::int32_t>((i / (200 * (c + 1))) % 2);
        }
    }
    return ws;
}

void ReportAllPages(benchmark::State& state)
{
    auto ws = fullRecording();
    const QString path = QDir::temp().filePath(QStringLiteral("pl_bench_report.pdf"));
    for (auto _ : state) {
        const auto r = pl::report::report_pdf::write(path, *ws, pl::report::PrintSelection::All, {});
        if (!r.ok) state.SkipWithError("write failed");
    }
    QFile::remove(path);
}
BENCHMARK(ReportAllPages)->Unit(benchmark::kMillisecond);

void ScopePictureOnPaper(benchmark::State& state)
{
    auto ws = fullRecording();
    const pl::ui::ScopeViewState view = pl::report::scope_picture::wholeRecording(*ws);
    for (auto _ : state) {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter pdf(&buffer);
        pdf.setResolution(600);
        pdf.setPageOrientation(QPageLayout::Landscape);
        QPainter painter(&pdf);
        // Width and height depend on the resolution and orientation set above; 300 + (height -
        // 320) leaves 20 units free at the bottom.
        pl::report::scope_picture::drawOnPaper(painter, QRect(20, 300, pdf.width() - 40, pdf.height() - 320),
                                               *ws, view);
        // Ending the painter completes the PDF, so the time and the size cover the whole document.
        painter.end();
        benchmark::DoNotOptimize(buffer.size());
    }
}
BENCHMARK(ScopePictureOnPaper)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    // Qt reads this while the application object is built, so it must come first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
