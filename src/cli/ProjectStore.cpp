#include "ProjectStore.h"

#include <filesystem>
#include <iostream>
#include <system_error>

#include "files/ProjectFile.h"
#include "files/ProjectWorkspace.h"

namespace pl::cli {

namespace {

// A load or save writes its trace record; the port never comes from or goes into a project
// here, and the link settings file is left as the user wrote it.
class TraceHooks final : public files::ProjectFileHooks {
public:
    explicit TraceHooks(link::TraceLog& trace) : trace_(trace) {}
    void traceInfo(const std::string& text) override { trace_.write(text, link::TraceInfo, PL_TRACE_AT); }

private:
    link::TraceLog& trace_;
};

// Full paths, as the desktop's file dialogs give them: FilePath then says where the project
// lives and FileName is its name part.
std::string fullPath(const std::string& path)
{
    std::error_code ec;
    const std::filesystem::path full = std::filesystem::absolute(path, ec);
    return ec ? path : full.lexically_normal().string();
}

std::string describe(const files::ProjectFileResult& r)
{
    using S = files::ProjectFileResult::Status;
    switch (r.status) {
        case S::PathTooLong:
            return "path too long for a project";
        case S::PathNotStorable:
            return "path has characters a project cannot store";
        default:
            return r.detail.empty() ? "failed" : r.detail;
    }
}

void warnShortenedName(const std::string& command, const files::ProjectFileResult& r, const Workspace& ws)
{
    if (!r.fileNameShortened) return;
    std::cerr << command << ": the file name is longer than the project's FileName field holds; stored as '"
              << ws.projectInfo.text(blocks::ProjectInfo::Text::FileName) << "'\n";
}

}  // namespace

Outcome project_store::check(const std::string& command, const std::string& path)
{
    std::error_code ec;
    const std::filesystem::file_status status = std::filesystem::status(path, ec);
    if (ec || !std::filesystem::exists(status)) {
        return Outcome::fail(ExitFile, command + ": " + path + ": no such file");
    }
    if (!std::filesystem::is_regular_file(status)) {
        return Outcome::fail(ExitFile, command + ": " + path + ": not a regular file");
    }
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec) return Outcome::fail(ExitFile, command + ": " + path + ": " + ec.message());
    if (size < files::MinimumProjectFileSize) {
        return Outcome::fail(ExitFile, command + ": " + path + ": not a project file (" +
                                           std::to_string(size) + " bytes, a project starts with its " +
                                           std::to_string(files::MinimumProjectFileSize) +
                                           "-byte ProjectInfo)");
    }
    return Outcome::done();
}

Outcome project_store::load(Workspace& ws, const std::string& command, const std::string& path)
{
    if (Outcome checked = check(command, path); !checked.ok()) return checked;
    TraceHooks hooks(ws.trace);
    files::ProjectData data = files::projectDataOf(ws);
    const files::ProjectFileResult r = files::ReadProjectFile(data, fullPath(path), hooks);
    if (!r.ok()) return Outcome::fail(ExitFile, command + ": cannot read " + path + ": " + describe(r));
    // Loaded as the desktop program loads it; the user hears what came from the defaults.
    if (r.bytes < files::ProjectFileSize) {
        std::string missing;
        for (const std::string& block : files::MissingBlocks(r.bytes)) {
            missing += (missing.empty() ? "" : ", ") + block;
        }
        std::cerr << command << ": " << path << ": short project file (" << r.bytes << " of "
                  << files::ProjectFileSize << " bytes); " << missing
                  << " missing or incomplete, defaults used\n";
    }
    warnShortenedName(command, r, ws);
    ws.scopeSignalNames.select(ws.scopeSetup.MasterSlave);
    return Outcome::done();
}

Outcome project_store::save(Workspace& ws, const std::string& command, const std::string& path)
{
    TraceHooks hooks(ws.trace);
    files::ProjectData data = files::projectDataOf(ws);
    const std::string nameBefore = ws.projectInfo.text(blocks::ProjectInfo::Text::FileName);
    const files::ProjectFileResult r = files::WriteProjectFile(data, fullPath(path), hooks);
    if (!r.ok()) return Outcome::fail(ExitFile, command + ": cannot write " + path + ": " + describe(r));
    // Said once, when the cut name first goes into the project, not at every later save.
    if (ws.projectInfo.text(blocks::ProjectInfo::Text::FileName) != nameBefore)
        warnShortenedName(command, r, ws);
    return Outcome::done();
}

}  // namespace pl::cli
