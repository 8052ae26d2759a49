#include "files/ProjectFile.h"

#include <array>
#include <cstring>
#include <optional>
#include <vector>

#include "files/FileReplacer.h"
#include "io/RegularFileReader.h"
#include "text/Cp1252.h"

namespace pl::files {

namespace {

using blocks::ProjectInfo;
using Status = ProjectFileResult::Status;

constexpr std::size_t MaxBaseChars = 25;
constexpr const char* DefaultName = "UNKNOWN";

static_assert(OperatingValuesOffset == ProjectInfoOffset + blocks::ProjectInfo::Size);
static_assert(ParameterSetOffset == OperatingValuesOffset + blocks::OperatingValues::Size);
static_assert(ScopeSetupOffset == ParameterSetOffset + blocks::ParameterSet::Size);
static_assert(CalibrationDataOffset == ScopeSetupOffset + blocks::ScopeSetup::Size);
static_assert(DeviceInfoOffset == CalibrationDataOffset + blocks::CalibrationData::Size);
static_assert(SampleStoreOffset == DeviceInfoOffset + blocks::DeviceInfo::Size);
static_assert(ProjectFileSize == SampleStoreOffset + blocks::SampleStore::Size);
static_assert(MinimumProjectFileSize == OperatingValuesOffset);
static_assert(FileNameOffset == ProjectInfoOffset + offsetof(blocks::ProjectInfo, FileName));

std::string systemError(const char* what, int err)
{
    return std::string(what) + ": " + std::strerror(err);
}

// Length in bytes of the first maxChars characters of a UTF-8 text.
std::size_t utf8PrefixBytes(std::string_view s, std::size_t maxChars)
{
    std::size_t chars = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const auto b = static_cast<unsigned char>(s[i]);
        if ((b & 0xC0) != 0x80) {  // first byte of a character
            if (chars == maxChars) return i;
            ++chars;
        }
    }
    return s.size();
}

// A path can be kept in FilePath only when it fits and comes back unchanged: a path stored
// with a substitute character would later save to a different file.
ProjectFileResult checkStorablePath(const std::string& path)
{
    ProjectFileResult r;
    const std::optional<std::string> bytes = text::utf8ToCp1252(path);
    if (!bytes || bytes->find('\0') != std::string::npos || text::cp1252ToUtf8(*bytes) != path) {
        r.status = Status::PathNotStorable;
        r.detail = "The path has characters a project cannot store: " + path;
        return r;
    }
    if (bytes->size() > ProjectInfo::maxChars(ProjectInfo::Text::FilePath)) {
        r.status = Status::PathTooLong;
        r.detail = "The path is longer than the " +
                   std::to_string(ProjectInfo::maxChars(ProjectInfo::Text::FilePath)) +
                   " characters a project can store: " + path;
    }
    return r;
}

// FileName follows the path's name part, cut to the field; true when it had to be cut.
bool takeFileNameFromPath(ProjectInfo& info, const std::string& path)
{
    if (path.find('/') == std::string::npos) return false;
    const std::string_view name = fileNameOfPath(path);
    const std::size_t keep = utf8PrefixBytes(name, ProjectInfo::maxChars(ProjectInfo::Text::FileName));
    info.setText(ProjectInfo::Text::FileName, name.substr(0, keep));
    return keep < name.size();
}

enum class Samples { Encoded, Left };

// The image of a whole project, kept per thread between loads and saves: a fresh one costs
// a large allocation and its page faults each time, more than the read itself.
std::span<std::uint8_t> projectImage()
{
    thread_local std::vector<std::uint8_t> image(ProjectFileSize);
    return image;
}

void encodeProject(const ProjectData& d, std::span<std::uint8_t> all, Samples samples = Samples::Encoded)
{
    blocks::encode(d.projectInfo, all.subspan(ProjectInfoOffset));
    blocks::encode(d.operatingValues, all.subspan(OperatingValuesOffset));
    blocks::encode(d.parameterSet, all.subspan(ParameterSetOffset));
    blocks::encode(d.scopeSetup, all.subspan(ScopeSetupOffset));
    blocks::encode(d.calibrationData, all.subspan(CalibrationDataOffset));
    blocks::encode(d.deviceInfo, all.subspan(DeviceInfoOffset));
    if (samples == Samples::Encoded) d.sampleStore.encode(all.subspan(SampleStoreOffset));
}

}  // namespace

void resetProjectData(ProjectData& d, ProjectFileHooks& hooks)
{
    d.deviceParameterSet = blocks::ParameterSet{};
    d.parameterSet = blocks::ParameterSet{};
    d.deviceInfo = blocks::DeviceInfo{};
    d.statusInfo.clear();
    hooks.resetStatusSnapshot();
    d.projectInfo = blocks::ProjectInfo{};
    d.sampleStore.clear();
    d.calibrationData = blocks::CalibrationData{};
    d.operatingValues = blocks::OperatingValues{};
    blocks::resetToDefaults(d.scopeSetup);
}

void setDefaultProjectNames(ProjectData& d, std::string_view name)
{
    ProjectInfo probe;
    std::string chosen(name);
    // The name must fit ProjectName, and name + ".RGL" FileName.
    if (!probe.setText(ProjectInfo::Text::ProjectName, chosen) ||
        text::cp1252ToUtf8(probe.ProjectName, sizeof probe.ProjectName) != chosen || chosen.empty()) {
        chosen = DefaultName;
    }
    const std::string fileName = chosen + "." + ProjectExtension;
    d.projectInfo.setText(ProjectInfo::Text::FileName, fileName);
    d.projectInfo.setText(ProjectInfo::Text::FilePath, fileName);
    d.projectInfo.setText(ProjectInfo::Text::ProjectName, chosen);
}

ProjectFileResult readProjectFile(ProjectData& d, const std::string& path, ProjectFileHooks& hooks)
{
    ProjectFileResult r = checkStorablePath(path);
    if (!r.ok()) return r;

    hooks.traceInfo(" ReadProjectFile:" + path);
    d.projectModified = false;
    resetProjectData(d, hooks);
    d.projectInfo.setText(ProjectInfo::Text::FilePath, path);
    r.fileNameShortened = takeFileNameFromPath(d.projectInfo, path);

    // The file's bytes land on the image of the reset blocks, so a short file leaves the
    // rest of each block as reset, exactly as reading into the records themselves would; a
    // read that failed part way keeps what came before the failure. Only a regular file is
    // read (a FIFO under the name cannot hold the load), and only as much of it as a project
    // holds. The sample store, by far the largest block, is only encoded where the file ends
    // inside it.
    const std::span<std::uint8_t> image = projectImage();
    encodeProject(d, image, Samples::Left);
    std::size_t got = 0;
    const io::FileReadResult read = io::regular_file_reader::readPrefixInto(path, image, got);
    if (!read.opened) {
        r.status = Status::OpenFailed;
        r.detail = read.status == io::FileReadResult::Status::NotRegular ? "not a regular file"
                                                                         : systemError("open", read.error);
        return r;
    }
    if (read.status == io::FileReadResult::Status::ReadError) {
        r.status = Status::ReadFailed;
        r.detail = systemError("read", read.error);
    }
    r.bytes = got;
    // A file that holds its own FileName keeps it; only a name taken from the path was cut.
    if (got > FileNameOffset) r.fileNameShortened = false;

    const std::span<const std::uint8_t> all(image);
    blocks::decode(all.subspan(ProjectInfoOffset), d.projectInfo);
    d.projectInfo.setText(ProjectInfo::Text::FilePath, path);
    blocks::decode(all.subspan(OperatingValuesOffset), d.operatingValues);
    blocks::decode(all.subspan(ParameterSetOffset), d.parameterSet);
    blocks::decode(all.subspan(ScopeSetupOffset), d.scopeSetup);
    blocks::forceFixedBinaryChannels(d.scopeSetup);
    blocks::decode(all.subspan(CalibrationDataOffset), d.calibrationData);
    blocks::decode(all.subspan(DeviceInfoOffset), d.deviceInfo);
    if (got > SampleStoreOffset) {
        if (got < ProjectFileSize) {
            std::vector<std::uint8_t> reset(blocks::SampleStore::Size);
            d.sampleStore.encode(reset);
            const std::size_t from = got - SampleStoreOffset;
            std::memcpy(image.data() + got, reset.data() + from, reset.size() - from);
        }
        d.sampleStore.decode(all.subspan(SampleStoreOffset));
    }
    // A file that ends before the samples leaves them as they are, which is what decoding
    // their own encoding would give.

    // The port in use comes from the link settings, never from the project.
    hooks.reloadLinkSettings();
    return r;
}

ProjectFileResult writeProjectFile(ProjectData& d, const std::string& path, ProjectFileHooks& hooks)
{
    ProjectFileResult r = checkStorablePath(path);
    if (!r.ok()) return r;

    d.projectInfo.setText(ProjectInfo::Text::FilePath, path);
    r.fileNameShortened = takeFileNameFromPath(d.projectInfo, path);

    d.calibrationData.FileFormatVersion = blocks::CalibrationData::CurrentFileFormatVersion;
    const std::span<std::uint8_t> image = projectImage();
    encodeProject(d, image);

    const FileWriteResult written = file_replacer::replace(
        path, std::string_view(reinterpret_cast<const char*>(image.data()), image.size()));
    if (!written.ok) {
        r.status = Status::WriteFailed;
        r.detail = written.detail;
        return r;
    }
    r.bytes = image.size();

    hooks.saveLinkSettings();
    d.projectModified = false;
    return r;
}

std::vector<std::string> missingBlocks(std::size_t bytes)
{
    struct Block {
        const char* name;
        std::size_t end;
    };
    static constexpr Block kBlocks[] = {
        {"ProjectInfo", OperatingValuesOffset}, {"OperatingValues", ParameterSetOffset},
        {"ParameterSet", ScopeSetupOffset},     {"ScopeSetup", CalibrationDataOffset},
        {"CalibrationData", DeviceInfoOffset},  {"DeviceInfo", SampleStoreOffset},
        {"SampleStore", ProjectFileSize},
    };
    std::vector<std::string> missing;
    for (const Block& b : kBlocks) {
        if (bytes < b.end) missing.emplace_back(b.name);
    }
    return missing;
}

std::string normaliseFileName(std::string_view name)
{
    std::string_view base = name.substr(0, name.find('.'));
    base = base.substr(0, utf8PrefixBytes(base, MaxBaseChars));
    return std::string(base) + "." + ProjectExtension;
}

std::string_view fileNameOfPath(std::string_view path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string replaceFileName(std::string_view path, std::string_view fileName)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string_view::npos) return std::string(fileName);
    return std::string(path.substr(0, slash + 1)) + std::string(fileName);
}

}  // namespace pl::files
