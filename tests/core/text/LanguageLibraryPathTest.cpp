/*
 * Checks how the path of the language library is chosen and how it is spelled. Each test gets a
 * fresh directory tree, places marker files in it and compares the path returned by the search
 * with the expected string. The candidates are the working directory, the program directory and
 * the share directory beside it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "text/LanguageLibraryPath.h"

namespace pl::text {
namespace {

namespace fs = std::filesystem;

class LanguageLibraryPathTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp overwrites the X characters in place, so it needs a mutable buffer and not a
        // temporary string.
        std::string pattern = (fs::temp_directory_path() / "pl-lang-XXXXXX").string();
        root = mkdtemp(pattern.data());
        fs::create_directories(root / "work");
        fs::create_directories(root / "bin");
    }
    void TearDown() override { fs::remove_all(root); }
    void place(const fs::path& dir) { std::ofstream(dir / "Lang_dll.DLL") << "x"; }

    fs::path root;
};

TEST_F(LanguageLibraryPathTest, WorkingDirectoryThenProgramDirectoryThenInstalledShare)
{
    const std::string work = (root / "work").string(), bin = (root / "bin").string();
    // None holds one: the working-directory path is named.
    EXPECT_EQ(findLanguageLibrary(work, bin), work + "/Lang_dll.DLL");
    // An installed program: bin/pneumalink and share/pneumalink/Lang_dll.DLL.
    fs::create_directories(root / "share" / "pneumalink");
    // Files are added from the lowest priority upwards and none is removed, so each lookup shows
    // the new file winning over those already there.
    place(root / "share" / "pneumalink");
    EXPECT_EQ(findLanguageLibrary(work, bin), (root / "share" / "pneumalink" / "Lang_dll.DLL").string());
    place(root / "bin");
    EXPECT_EQ(findLanguageLibrary(work, bin), bin + "/Lang_dll.DLL");
    place(root / "work");
    EXPECT_EQ(findLanguageLibrary(work, bin), work + "/Lang_dll.DLL");
}

TEST_F(LanguageLibraryPathTest, DirectoryOfLibraryAndFileNameAreJoinedWithOneSlash)
{
    EXPECT_EQ(languageLibraryPath("/"), "/Lang_dll.DLL");
    EXPECT_EQ(languageLibraryPath("/opt/pl/"), "/opt/pl/Lang_dll.DLL");
    EXPECT_EQ(languageLibraryPath("/opt/pl"), "/opt/pl/Lang_dll.DLL");
    // An empty directory must yield a relative name; a slash here would point at the root
    // directory.
    EXPECT_EQ(languageLibraryPath(""), "Lang_dll.DLL");
    // A directory of that name is not a library.
    fs::create_directories(root / "work" / "Lang_dll.DLL");
    place(root / "bin");
    EXPECT_EQ(findLanguageLibrary((root / "work").string(), (root / "bin").string()),
              (root / "bin" / "Lang_dll.DLL").string());
}

}  // namespace
}  // namespace pl::text
