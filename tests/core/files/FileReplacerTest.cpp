/*
 * Saves files on a real disk and checks what survives besides the new content: links, mode, owner,
 * and whatever a refused save must leave alone. The tests put files into a fresh directory, call
 * replace and then inspect the result through the file system. Two of them depend on the user
 * running them, since ownership can be given away only by root and permission bits do not stop
 * root. The last test checks the naming rule by which leftovers of earlier saves are recognised.
 */
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "files/FileReplacer.h"

namespace pl::files {
namespace {

namespace fs = std::filesystem;

// Gives each test an empty directory of its own and removes it with its content afterwards, so
// file names can be reused between tests.
class FileReplacerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp overwrites the six X characters in place, hence the modifiable string; dir is
        // taken from it only after the call has succeeded.
        std::string pattern = (fs::temp_directory_path() / "pl-replace-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override { fs::remove_all(dir); }

    std::string path(const std::string& name) const { return (dir / name).string(); }
    static void put(const std::string& p, const std::string& text)
    {
        // The temporary stream is destroyed at the end of the statement, which flushes and closes
        // the file before the next step looks at it.
        std::ofstream(p, std::ios::binary) << text;
    }
    // Returns the raw bytes; a file that cannot be opened reads as an empty string, not as an
    // error.
    static std::string content(const std::string& p)
    {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    static struct stat info(const std::string& p)
    {
        // lstat describes a symbolic link itself instead of the file it leads to. The word struct
        // is needed because a function named stat exists too.
        struct stat st {};
        EXPECT_EQ(::lstat(p.c_str(), &st), 0) << p;
        return st;
    }

    fs::path dir;
};

TEST_F(FileReplacerTest, TheSavedFileStaysTheSameFileForItsLinksModeAndOwner)
{
    // Hard links: both names still lead to one file, which holds the new content.
    put(path("a.RGL"), "old");
    fs::create_hard_link(path("a.RGL"), path("b.RGL"));
    ASSERT_TRUE(file_replacer::replace(path("a.RGL"), "new").ok);
    EXPECT_EQ(content(path("b.RGL")), "new");
    // An equal inode number shows the file was written in place: renaming a new file over a.RGL
    // would have left b.RGL with the old content.
    EXPECT_EQ(info(path("a.RGL")).st_ino, info(path("b.RGL")).st_ino);
    EXPECT_EQ(info(path("a.RGL")).st_nlink, 2u);

    // Mode, also with bits the process's umask would clear.
    put(path("m.RGL"), "old");
    // chmod ignores the umask, so the file really gets 0646. A newly created replacement under a
    // umask of 022 would end up as 0644.
    ASSERT_EQ(::chmod(path("m.RGL").c_str(), 0646), 0);
    ASSERT_TRUE(file_replacer::replace(path("m.RGL"), "new").ok);
    EXPECT_EQ(info(path("m.RGL")).st_mode & 07777, 0646u);
    EXPECT_EQ(content(path("m.RGL")), "new");

    // Owner and group of a file that belongs to someone else.
    if (::geteuid() != 0) GTEST_SKIP() << "only root can give a file to another user";
    // Reached only as root. The checks above have run by then, even when the test is reported as
    // skipped.
    put(path("o.RGL"), "old");
    ASSERT_EQ(::chown(path("o.RGL").c_str(), 65534, 65534), 0);
    ASSERT_EQ(::chmod(path("o.RGL").c_str(), 0640), 0);
    ASSERT_TRUE(file_replacer::replace(path("o.RGL"), "new").ok);
    const struct stat o = info(path("o.RGL"));
    EXPECT_EQ(o.st_uid, 65534u);
    EXPECT_EQ(o.st_gid, 65534u);
    EXPECT_EQ(o.st_mode & 07777, 0640u);
    EXPECT_EQ(content(path("o.RGL")), "new");
}

TEST_F(FileReplacerTest, SavesThroughSymbolicLinks)
{
    fs::create_directory(dir / "real");
    put(path("real/p.ini"), "old");
    fs::create_symlink("real/p.ini", dir / "second");  // relative to the link's directory
    // The chain mixes both kinds of target: first names second by an absolute path, and second
    // names the real file relative to its own directory.
    fs::create_symlink(dir / "second", dir / "first");
    fs::create_symlink("real/new.ini", dir / "dangling");
    fs::create_symlink("loopB", dir / "loopA");
    fs::create_symlink("loopA", dir / "loopB");

    ASSERT_TRUE(file_replacer::replace(path("first"), "via two links").ok);
    EXPECT_TRUE(fs::is_symlink(dir / "first"));
    EXPECT_TRUE(fs::is_symlink(dir / "second"));
    EXPECT_EQ(content(path("real/p.ini")), "via two links");

    // A link to a file not there yet creates the file and stays a link.
    ASSERT_TRUE(file_replacer::replace(path("dangling"), "created").ok);
    EXPECT_TRUE(fs::is_symlink(dir / "dangling"));
    EXPECT_EQ(content(path("real/new.ini")), "created");

    const FileWriteResult loop = file_replacer::replace(path("loopA"), "x");
    EXPECT_FALSE(loop.ok);
    // The detail names the failed step, then gives the system's message for the error.
    EXPECT_EQ(loop.detail, "open: Too many levels of symbolic links");
    EXPECT_TRUE(fs::is_symlink(dir / "loopA"));
}

TEST_F(FileReplacerTest, WhatIsNoRegularFileIsRefusedAndLeftAsItIs)
{
    // Nobody reads from this FIFO, so a plain write-only open would wait forever; that replace
    // returns at all is part of what is tested.
    ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0600), 0);
    fs::create_directory(dir / "folder");
    const FileWriteResult fifo = file_replacer::replace(path("fifo"), "x");
    EXPECT_FALSE(fifo.ok);
    EXPECT_EQ(fifo.detail, "open: not a regular file");
    EXPECT_TRUE(fs::is_fifo(dir / "fifo"));
    const FileWriteResult folder = file_replacer::replace(path("folder"), "x");
    EXPECT_EQ(folder.detail, "open: Is a directory");
    EXPECT_TRUE(fs::is_directory(dir / "folder"));
    // With the parent directory missing there is nothing to open, so the failure is reported from
    // the create step instead.
    EXPECT_EQ(file_replacer::replace(path("none/x.RGL"), "x").detail, "create: No such file or directory");
}

TEST_F(FileReplacerTest, AReadOnlyFileIsRefusedInTheSystemsWords)
{
    if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind root (the command-line test covers this)";
    put(path("ro.RGL"), "old");
    ASSERT_EQ(::chmod(path("ro.RGL").c_str(), 0444), 0);
    const FileWriteResult r = file_replacer::replace(path("ro.RGL"), "new");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.detail, "open: Permission denied");
    EXPECT_EQ(content(path("ro.RGL")), "old");

    // A directory that takes no new files still lets a writable file in it be saved.
    put(path("rw.RGL"), "old");
    // Mode 0555 rules out a temporary file beside the target, so the save has to write into the
    // file itself. The mode is restored before the checks because TearDown could not empty the
    // directory otherwise.
    ASSERT_EQ(::chmod(dir.c_str(), 0555), 0);
    const FileWriteResult inPlace = file_replacer::replace(path("rw.RGL"), "new, longer");
    ::chmod(dir.c_str(), 0755);
    EXPECT_TRUE(inPlace.ok) << inPlace.detail;
    EXPECT_EQ(content(path("rw.RGL")), "new, longer");
}

TEST_F(FileReplacerTest, TemporaryFilesOfKilledSavesAreRemovedByTheNextSave)
{
    put(path("x.RGL"), "old");
    put(path(".x.RGL.0123abcd.tmp"), "left by a killed save");
    put(path(".x.RGL.17.tmp"), "left by a killed save");
    put(path(".x.RGL.notes.tmp"), "not ours");
    put(path(".y.RGL.0123abcd.tmp"), "another file's");
    // One a save still running holds.
    put(path(".x.RGL.00ff.tmp"), "in use");
    // A flock lock belongs to the open file, not to the process, so this descriptor blocks the one
    // replace opens even though both are in the same process.
    const int held = ::open(path(".x.RGL.00ff.tmp").c_str(), O_RDONLY);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);

    ASSERT_TRUE(file_replacer::replace(path("x.RGL"), "new").ok);
    ::close(held);
    EXPECT_FALSE(fs::exists(dir / ".x.RGL.0123abcd.tmp"));
    EXPECT_FALSE(fs::exists(dir / ".x.RGL.17.tmp"));
    EXPECT_TRUE(fs::exists(dir / ".x.RGL.00ff.tmp"));
    EXPECT_TRUE(fs::exists(dir / ".x.RGL.notes.tmp"));
    EXPECT_TRUE(fs::exists(dir / ".y.RGL.0123abcd.tmp"));
    EXPECT_EQ(content(path("x.RGL")), "new");
}

// A temporary name is a dot, the full target name, a dot, at least one lower-case hexadecimal
// digit and .tmp, with nothing before or after. The last row is refused for p.RGL because "x.0f3a"
// is not purely hexadecimal.
TEST(FileReplacerNames, TemporaryNames)
{
    struct Case {
        const char* name;
        const char* target;
        bool ours;
    };
    const Case cases[] = {
        {".p.RGL.0f3a.tmp", "p.RGL", true},    {".p.RGL.123.tmp", "p.RGL", true},
        {".p.RGL..tmp", "p.RGL", false},       {".p.RGL.0F3A.tmp", "p.RGL", false},
        {"p.RGL.0f3a.tmp", "p.RGL", false},    {".p.RGL.0f3a.tmp~", "p.RGL", false},
        {".q.RGL.0f3a.tmp", "p.RGL", false},   {".p.RGLx0f3a.tmp", "p.RGL", false},
        {".p.RGL.x.0f3a.tmp", "p.RGL", false},
    };
    for (const Case& c : cases) EXPECT_EQ(file_replacer::isTemporaryName(c.name, c.target), c.ours) << c.name;
}

}  // namespace
}  // namespace pl::files
