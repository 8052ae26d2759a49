#include "ProjectStore.h"

#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <system_error>

#include "ShownText.h"
#include "blocks/CalibrationData.h"
#include "files/OutputFile.h"
#include "files/ProjectFile.h"
#include "io/RegularFileReader.h"
#include "session/ProjectWorkspace.h"
#include "session/TraceRecord.h"

namespace pl::cli {

namespace {

// FileFormatVersion (1.01 from every save) in the file. Files of this family have marked
// themselves 1.x; zeros or another format's bytes there mean no project.
constexpr std::size_t kVersionMarkOffset =
    files::CalibrationDataOffset + offsetof(blocks::CalibrationData, FileFormatVersion);
constexpr float kLowestVersionMark = 1.0f;
constexpr float kHighestVersionMark = 2.0f;

// A load or save writes its trace record; the port never comes from or goes into a project
// here, and the link settings file is left as the user wrote it.
class TraceHooks final : public files::ProjectFileHooks {
public:
    explicit TraceHooks(engine::Device& device) : device_(device) {}
    void traceInfo(const std::string& text) override
    {
        session::trace_record::info(device_, text, __FILE__, static_cast<unsigned>(__LINE__));
    }

private:
    engine::Device& device_;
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
              << shown_text::value(ws.projectInfo.text(blocks::ProjectInfo::Text::FileName)) << "'\n";
}

// What a file that is plainly something else is, by its first bytes.
const char* otherFileKind(std::string_view bytes)
{
    struct Magic {
        std::string_view start;
        const char* kind;
    };
    static constexpr Magic kinds[] = {
        {"%PDF-", "a PDF document"},
        {"\x89PNG\r\n", "a PNG picture"},
        {"PK\x03\x04", "a ZIP archive"},
        {"\x7f"
         "ELF",
         "a program"},
        {"\x1f\x8b", "a gzip archive"},
    };
    for (const Magic& m : kinds) {
        if (bytes.starts_with(m.start)) return m.kind;
    }
    return nullptr;
}

}  // namespace

Outcome project_store::check(const std::string& command, const std::string& path)
{
    const auto refused = [&](const std::string& why) {
        return Outcome::fail(ExitFile, command + ": " + shown_text::value(path) + ": " + why);
    };
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) return refused("no such file");
        if (errno == ELOOP) return refused("a loop of symbolic links, no file");
        return refused(std::strerror(errno));
    }
    if (!S_ISREG(st.st_mode))
        return refused(S_ISDIR(st.st_mode) ? "not a regular file (a directory)" : "not a regular file");
    const auto size = static_cast<std::uintmax_t>(st.st_size);
    if (size < files::MinimumProjectFileSize) {
        return refused("not a project file (" + std::to_string(size) + " bytes, a project starts with its " +
                       std::to_string(files::MinimumProjectFileSize) + "-byte ProjectInfo)");
    }
    if (size > files::ProjectFileSize) {
        return refused("not a project file (" + std::to_string(size) + " bytes; a project file holds " +
                       std::to_string(files::ProjectFileSize) + ")");
    }
    // A project has no header; what it must not be is some other kind of file, and one long
    // enough to hold the version mark every save writes must hold a plausible one.
    const io::FileReadResult head = io::regular_file_reader::read(path, files::ProjectFileSize);
    if (!head.ok()) return refused(head.describe());
    if (const char* kind = otherFileKind(head.bytes))
        return refused(std::string(kind) + ", not a project file");
    if (head.bytes.size() >= kVersionMarkOffset + sizeof(float)) {
        float mark = 0.0f;
        std::memcpy(&mark, head.bytes.data() + kVersionMarkOffset, sizeof mark);
        if (!std::isfinite(mark) || mark < kLowestVersionMark || mark >= kHighestVersionMark) {
            return refused("not a project file (no project version mark at byte " +
                           std::to_string(kVersionMarkOffset) + ")");
        }
    }
    return Outcome::done();
}

Outcome project_store::load(CliContext& ctx, Workspace& ws, const std::string& command,
                            const std::string& path)
{
    if (Outcome checked = check(command, path); !checked.ok()) return checked;
    TraceHooks hooks(ctx.device);
    files::ProjectData data = session::projectDataOf(ws);
    const files::ProjectFileResult r = files::readProjectFile(data, fullPath(path), hooks);
    if (!r.ok())
        return Outcome::fail(ExitFile,
                             command + ": cannot read " + shown_text::value(path) + ": " + describe(r));
    // Loaded as the desktop program loads it; the user hears what came from the defaults.
    if (r.bytes < files::ProjectFileSize) {
        std::string missing;
        for (const std::string& block : files::missingBlocks(r.bytes)) {
            missing += (missing.empty() ? "" : ", ") + block;
        }
        std::cerr << command << ": " << shown_text::value(path) << ": short project file (" << r.bytes
                  << " of " << files::ProjectFileSize << " bytes); " << missing
                  << " missing or incomplete, defaults used\n";
    }
    warnShortenedName(command, r, ws);
    ws.scopeSignalNames.select(ws.scopeSetup.MasterSlave);
    return Outcome::done();
}

Outcome project_store::checkOutput(const std::string& command, const std::string& option,
                                   const std::string& output, const std::string& project)
{
    if (files::output_file::check(output, {project}).ok) return Outcome::done();
    return Outcome::fail(ExitUsage, command + ": " + option + " " + shown_text::value(output) +
                                        " is the project file itself; nothing written");
}

Outcome project_store::save(CliContext& ctx, Workspace& ws, const std::string& command,
                            const std::string& path)
{
    TraceHooks hooks(ctx.device);
    files::ProjectData data = session::projectDataOf(ws);
    const std::string nameBefore = ws.projectInfo.text(blocks::ProjectInfo::Text::FileName);
    const files::ProjectFileResult r = files::writeProjectFile(data, fullPath(path), hooks);
    if (!r.ok())
        return Outcome::fail(ExitFile,
                             command + ": cannot write " + shown_text::value(path) + ": " + describe(r));
    // Said once, when the cut name first goes into the project, not at every later save.
    if (ws.projectInfo.text(blocks::ProjectInfo::Text::FileName) != nameBefore)
        warnShortenedName(command, r, ws);
    return Outcome::done();
}

}  // namespace pl::cli
