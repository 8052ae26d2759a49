#include "ReportCommand.h"

#include <QGuiApplication>
#include <QSaveFile>
#include <clocale>
#include <memory>

#include "ProjectStore.h"
#include "report/ReportPdf.h"
#include "report/ScopePicture.h"

namespace pl::cli {

namespace {

// Fonts and painting need a GUI application; the offscreen platform needs no display.
class OffscreenGui {
public:
    OffscreenGui()
    {
        if (QGuiApplication::instance() == nullptr) {
            app_ = std::make_unique<QGuiApplication>(argc_, argv_);
            // Qt takes the C library's locale from the environment; numbers stay "12.3".
            std::setlocale(LC_NUMERIC, "C");
        }
    }

private:
    char name_[15] = "pneumalink-cli";
    char platformOption_[10] = "-platform";
    char platform_[10] = "offscreen";
    char* argv_[4] = {name_, platformOption_, platform_, nullptr};
    int argc_ = 3;
    std::unique_ptr<QGuiApplication> app_;
};

}  // namespace

Outcome report_command::report(CliContext& ctx, const Options& options)
{
    const std::string command = "report";
    const report::PrintSelection selection = options.pages == "parameters"
                                                 ? report::PrintSelection::Parameters
                                             : options.pages == "scope" ? report::PrintSelection::ScopeView
                                                                        : report::PrintSelection::All;
    if (Outcome loaded = project_store::load(ctx.ws, command, options.project); !loaded.ok()) return loaded;

    OffscreenGui gui;
    const report::ReportPdf::Result result = report::ReportPdf::write(
        QString::fromStdString(options.pdf), ctx.ws, selection, report::ReportOptions{});
    if (!result.ok) {
        return Outcome::fail(ExitFile,
                             command + ": cannot write " + options.pdf + ": " + result.error.toStdString());
    }
    ctx.report.addText("Report", options.pdf);
    ctx.report.addText("Pages", options.pages);
    return Outcome::done();
}

Outcome report_command::plot(CliContext& ctx, const std::string& project, const std::string& png)
{
    const std::string command = "plot";
    if (Outcome loaded = project_store::load(ctx.ws, command, project); !loaded.ok()) return loaded;

    OffscreenGui gui;
    const QImage image = report::ScopePicture::image(ctx.ws, report::ScopePicture::wholeRecording(ctx.ws));
    // Written beside the target and renamed: a failure leaves no half picture behind.
    QSaveFile file(QString::fromStdString(png));
    if (!file.open(QIODevice::WriteOnly) || !image.save(&file, "PNG") || !file.commit()) {
        return Outcome::fail(ExitFile,
                             command + ": cannot write " + png + ": " + file.errorString().toStdString());
    }
    ctx.report.addText("Picture", png);
    return Outcome::done();
}

}  // namespace pl::cli
