#include "ReportCommand.h"

#include <stdlib.h>

#include <QBuffer>
#include <QGuiApplication>
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "ProjectStore.h"
#include "ShownText.h"
#include "files/OutputFile.h"
#include "report/ReportPdf.h"
#include "report/ScopePicture.h"
#include "values/RangeCheck.h"

namespace pl::cli {

namespace {

// Fonts and painting need a GUI application; the offscreen platform needs no display.
class OffscreenGui {
public:
    OffscreenGui()
    {
        if (QGuiApplication::instance() == nullptr) {
            provideRuntimeDirectory();
            app_ = std::make_unique<QGuiApplication>(argc_, argv_);
            // Qt takes the C library's locale from the environment; numbers stay "12.3".
            std::setlocale(LC_NUMERIC, "C");
        }
    }
    ~OffscreenGui()
    {
        app_.reset();
        if (!runtimeDirectory_.empty()) {
            std::error_code ec;
            std::filesystem::remove_all(runtimeDirectory_, ec);
            ::unsetenv("XDG_RUNTIME_DIR");
        }
    }
    OffscreenGui(const OffscreenGui&) = delete;
    OffscreenGui& operator=(const OffscreenGui&) = delete;

private:
    // Run from cron or CI there is no session and no XDG_RUNTIME_DIR, and the toolkit warns on
    // every run. A private directory of this run's own (mode 0700) is what it asks for.
    void provideRuntimeDirectory()
    {
        const char* given = std::getenv("XDG_RUNTIME_DIR");
        if (given != nullptr && *given != '\0') return;
        std::error_code ec;
        std::string pattern = (std::filesystem::temp_directory_path(ec) / "pneumalink-cli-XXXXXX").string();
        if (ec || ::mkdtemp(pattern.data()) == nullptr) return;  // the toolkit falls back and says so
        runtimeDirectory_ = pattern;
        ::setenv("XDG_RUNTIME_DIR", runtimeDirectory_.c_str(), 1);
    }

    std::string runtimeDirectory_;
    char name_[15] = "pneumalink-cli";
    char platformOption_[10] = "-platform";
    char platform_[10] = "offscreen";
    char* argv_[4] = {name_, platformOption_, platform_, nullptr};
    int argc_ = 3;
    std::unique_ptr<QGuiApplication> app_;
};

// The scope picture is drawn from the set-up's times and ranges: one out of its range (a time
// of 0, a sample rate past the list) would draw a time axis of zeros or nothing at all.
Outcome reportCheckSetup(const Workspace& ws, const std::string& command, const std::string& project)
{
    if (const auto bad = values::firstOutOfRange(ws.scopeSetup)) {
        return Outcome::fail(ExitBadValue, command + ": " + shown_text::value(project) + ": " +
                                               bad->describe() + "; its recording cannot be drawn");
    }
    return Outcome::done();
}

}  // namespace

Outcome report_command::report(CliContext& ctx, const Options& options)
{
    const std::string command = "report";
    const report::PrintSelection selection = options.pages == "parameters"
                                                 ? report::PrintSelection::Parameters
                                             : options.pages == "scope" ? report::PrintSelection::ScopeView
                                                                        : report::PrintSelection::All;
    if (Outcome o = project_store::checkOutput(command, "--pdf", options.pdf, options.project); !o.ok())
        return o;
    if (Outcome loaded = project_store::load(ctx, ctx.ws, command, options.project); !loaded.ok())
        return loaded;
    if (selection != report::PrintSelection::Parameters) {
        if (Outcome o = reportCheckSetup(ctx.ws, command, options.project); !o.ok()) return o;
    }

    OffscreenGui gui;
    const report::report_pdf::Result result =
        report::report_pdf::write(options.pdf, ctx.ws, selection, report::ReportOptions{}, {options.project});
    if (!result.ok) {
        return Outcome::fail(ExitFile, command + ": cannot write " + shown_text::value(options.pdf) + ": " +
                                           result.error.toStdString());
    }
    ctx.report.addText("Report", options.pdf);
    ctx.report.addText("Pages", options.pages);
    return Outcome::done();
}

Outcome report_command::plot(CliContext& ctx, const std::string& project, const std::string& png)
{
    const std::string command = "plot";
    if (Outcome o = project_store::checkOutput(command, "--png", png, project); !o.ok()) return o;
    if (Outcome loaded = project_store::load(ctx, ctx.ws, command, project); !loaded.ok()) return loaded;
    if (Outcome o = reportCheckSetup(ctx.ws, command, project); !o.ok()) return o;
    const auto cannotWrite = [&](const std::string& why) {
        return Outcome::fail(ExitFile, command + ": cannot write " + shown_text::value(png) + ": " + why);
    };
    if (const files::FileWriteResult same = files::output_file::check(png, {project}); !same.ok)
        return cannotWrite(same.detail);

    OffscreenGui gui;
    const QImage image = report::scope_picture::image(ctx.ws, report::scope_picture::wholeRecording(ctx.ws));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG") || bytes.isEmpty())
        return cannotWrite("the picture could not be encoded");
    const files::FileWriteResult written = files::output_file::write(
        png, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())), {project});
    if (!written.ok) return cannotWrite(written.detail);
    ctx.report.addText("Picture", png);
    return Outcome::done();
}

}  // namespace pl::cli
