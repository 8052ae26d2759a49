#pragma once
#include <string>

namespace pl::text {

inline constexpr const char* kLanguageLibraryName = "Lang_dll.DLL";
// Where an installation keeps it, relative to the installation's root (beside bin/).
inline constexpr const char* kInstalledDataDirectory = "share/pneumalink";

// The library's path in a directory; an empty directory gives the bare file name.
std::string languageLibraryPath(const std::string& directory);

// Where the language library is taken from: the working directory when it holds one, else
// the directory of the running program, else share/pneumalink beside the program's bin/.
// When none does, the working-directory path, so the "missing" message names the place
// looked at first.
std::string findLanguageLibrary(const std::string& workingDirectory, const std::string& programDirectory);

// The same for this process: the current directory and the directory of /proc/self/exe.
std::string findLanguageLibrary();

}  // namespace pl::text
