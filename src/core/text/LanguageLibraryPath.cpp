/*
 * Tries a short list of directories for the language library and returns the first path that is a
 * regular file. The overload without arguments finds the two directories of this process and
 * passes them to the other one, which does the searching.
 */
#include "text/LanguageLibraryPath.h"

#include <filesystem>
#include <system_error>

namespace pl::text {

namespace fs = std::filesystem;

std::string languageLibraryPath(const std::string& directory)
{
    if (directory.empty()) return kLanguageLibraryName;
    if (directory.back() == '/') return directory + kLanguageLibraryName;
    return directory + "/" + kLanguageLibraryName;
}

std::string findLanguageLibrary(const std::string& workingDirectory, const std::string& programDirectory)
{
    const std::string inWorking = languageLibraryPath(workingDirectory);
    // With an error code, a path that can't be examined counts as not found instead of throwing.
    std::error_code ec;
    if (fs::is_regular_file(inWorking, ec)) return inWorking;
    if (!programDirectory.empty()) {
        const std::string inProgram = languageLibraryPath(programDirectory);
        if (fs::is_regular_file(inProgram, ec)) return inProgram;
        // An installed program (bin/) finds it in share/pneumalink beside bin/, wherever the
        // package was unpacked.
        const fs::path shared = fs::path(programDirectory).parent_path() / kInstalledDataDirectory;
        // A program in /opt/app/bin leads to /opt/app/share/pneumalink here.
        const std::string inShared = languageLibraryPath(shared.string());
        if (fs::is_regular_file(inShared, ec)) return inShared;
    }
    return inWorking;
}

std::string findLanguageLibrary()
{
    std::error_code ec;
    const fs::path working = fs::current_path(ec);
    // Without a known working directory the bare file name is tried, which the system resolves
    // itself. An empty program directory skips both later places.
    std::string workingDirectory = ec ? std::string() : working.string();
    const fs::path program = fs::read_symlink("/proc/self/exe", ec);
    const std::string programDirectory = ec ? std::string() : program.parent_path().string();
    return findLanguageLibrary(workingDirectory, programDirectory);
}

}  // namespace pl::text
