#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "files/ProjectData.h"
#include "files/ProjectFileHooks.h"

namespace pl::files {

// A project file is the seven project blocks stored raw one after the other, little-endian,
// with no header: 173624 bytes.
inline constexpr std::size_t ProjectFileSize = 173624;
// The least a file must hold to be taken for a project by the command-line tool: ProjectInfo.
inline constexpr std::size_t MinimumProjectFileSize = 872;
inline constexpr std::size_t ProjectInfoOffset = 0;
inline constexpr std::size_t OperatingValuesOffset = 872;
inline constexpr std::size_t ParameterSetOffset = 1280;
inline constexpr std::size_t ScopeSetupOffset = 1900;
inline constexpr std::size_t CalibrationDataOffset = 2412;
inline constexpr std::size_t DeviceInfoOffset = 9944;
inline constexpr std::size_t SampleStoreOffset = 10424;
inline constexpr const char* ProjectExtension = "RGL";
// FileName's place in the file (inside ProjectInfo).
inline constexpr std::size_t FileNameOffset = 25;

// Outcome of a project load or save. No message is shown here; the caller decides.
struct ProjectFileResult {
    enum class Status {
        Ok,
        PathTooLong,      // the path does not fit the 259 characters of FilePath
        PathNotStorable,  // the path is not UTF-8 or has characters the 8-bit field cannot hold
        OpenFailed,       // the file could not be opened (or is not a regular file)
        ReadFailed,       // a read error ended the load early; what was read is kept
        WriteFailed,      // the file could not be written; the previous file is untouched
    };
    Status status = Status::Ok;
    std::string detail;     // the system's error text, for the message or the trace
    std::size_t bytes = 0;  // bytes read or written
    // FileName was taken from the path and cut to its 29 characters (a load reports this only
    // when the file did not bring its own name).
    bool fileNameShortened = false;

    bool ok() const { return status == Status::Ok; }
};

// Zeroes the project data and sets the block defaults: both parameter sets, device info,
// status info, the status bar snapshot, project info, samples, calibration data and operating
// values become 0, and the scope set-up gets its defaults. The profile defaults, the link
// selection and its settings file are not touched.
void resetProjectData(ProjectData& data, ProjectFileHooks& hooks);

// Default names: ProjectName := name, FileName and FilePath :=
// name + ".RGL". A name too long for the fields (a long translation of "UNKNOWN") or not
// storable in 8 bits falls back to "UNKNOWN".
void setDefaultProjectNames(ProjectData& data, std::string_view name);

// Resets the project data and loads a project file. FilePath becomes `path`; FileName is the
// stored one. A short file fills the blocks in order as far as it reaches and leaves the rest
// as reset; bytes beyond the seven blocks are ignored. Binary channels 1 and 4 are forced to
// their fixed signals. A path that FilePath cannot hold is refused before anything changes.
ProjectFileResult readProjectFile(ProjectData& data, const std::string& path, ProjectFileHooks& hooks);

// Stores the seven blocks under `path` (FileFormatVersion set to 1.01) through FileReplacer:
// a failed or refused save (a read-only file among them) leaves the previous file as it was
// and the project still marked modified; the file keeps its links, mode and owner.
ProjectFileResult writeProjectFile(ProjectData& data, const std::string& path, ProjectFileHooks& hooks);

// The blocks a load of `bytes` bytes did not fill completely, in file order ("ProjectInfo",
// "OperatingValues", ...): these kept all or part of their reset state.
std::vector<std::string> missingBlocks(std::size_t bytes);

// The stored form of a typed or chosen name: the text before its first ".", at most 25
// characters of it, then ".RGL". The result has at most 29 characters.
std::string normaliseFileName(std::string_view name);

// The name part of a path: the text after its last "/" (all of it when there is none).
std::string_view fileNameOfPath(std::string_view path);

// `path` with its name part replaced by `fileName` (Save As stores the normalised name).
std::string replaceFileName(std::string_view path, std::string_view fileName);

}  // namespace pl::files
