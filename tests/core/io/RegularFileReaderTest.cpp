/*
 * Exercises a whole-file read and a prefix read against real files, directories and a FIFO. The
 * fixture makes a fresh directory before a test and removes it with its contents afterwards, so
 * the tests share nothing on disk. Both tests put the two reads through the same checks and
 * compare status, returned bytes and, for paths that must not be opened, the opened flag.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "io/RegularFileReader.h"

namespace pl::io {
namespace {

namespace fs = std::filesystem;
using ReadStatus = FileReadResult::Status;

class RegularFileReaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the XXXXXX in place, so the pattern has to be a writable string and not
        // a constant.
        std::string pattern = (fs::temp_directory_path() / "pl-reader-XXXXXX").string();
        dir = mkdtemp(pattern.data());
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string file(const std::string& name, const std::string& content) const
    {
        const std::string p = (dir / name).string();
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before its path is handed out.
        std::ofstream(p, std::ios::binary) << content;
        return p;
    }
    fs::path dir;
};

// A whole read refuses a file over the limit; a prefix read takes its first bytes.
TEST_F(RegularFileReaderTest, WholeAndPrefixReadsAtTheLimit)
{
    struct Case {
        std::size_t size;
        std::size_t limit;
        bool prefix;
        ReadStatus status;
        // Length of the expected leading part of the content. A refused file expects 0, so a
        // TooLarge result must not carry partial data.
        std::size_t bytes;
    };
    const Case cases[] = {
        {0, 4, false, ReadStatus::Ok, 0},
        {4, 4, false, ReadStatus::Ok, 4},
        {5, 4, false, ReadStatus::TooLarge, 0},
        {0, 4, true, ReadStatus::Ok, 0},
        {3, 4, true, ReadStatus::Ok, 3},
        {4, 4, true, ReadStatus::Ok, 4},
        {100000, 4, true, ReadStatus::Ok, 4},
        {100000, 70000, true, ReadStatus::Ok, 70000},
        {100000, 200000, true, ReadStatus::Ok, 100000},
    };
    for (const Case& c : cases) {
        std::string content(c.size, 'x');
        // The running alphabet makes a misplaced read visible: data taken one byte too late would
        // start with 'b' instead of 'a'.
        for (std::size_t i = 0; i < c.size; ++i) content[i] = static_cast<char>('a' + i % 26);
        const std::string p = file("f", content);
        const FileReadResult r =
            c.prefix ? regular_file_reader::readPrefix(p, c.limit) : regular_file_reader::read(p, c.limit);
        EXPECT_EQ(r.status, c.status) << c.size << " " << c.limit << " " << c.prefix;
        EXPECT_EQ(r.bytes, content.substr(0, c.bytes)) << c.size << " " << c.limit << " " << c.prefix;
    }
}

// Neither read opens what is not a regular file, so a FIFO cannot hold the caller.
TEST_F(RegularFileReaderTest, OnlyRegularFilesAreOpened)
{
    const std::string fifo = (dir / "fifo").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string missing = (dir / "missing").string();
    for (bool prefix : {false, true}) {
        auto read = [prefix](const std::string& p) {
            return prefix ? regular_file_reader::readPrefix(p, 16) : regular_file_reader::read(p, 16);
        };
        // Nobody writes to this FIFO, so a plain blocking open for reading would hang here instead
        // of failing.
        const FileReadResult f = read(fifo);
        EXPECT_EQ(f.status, ReadStatus::NotRegular);
        EXPECT_FALSE(f.opened);
        EXPECT_EQ(read(dir.string()).status, ReadStatus::NotRegular);
        const FileReadResult m = read(missing);
        EXPECT_EQ(m.status, ReadStatus::Missing);
        EXPECT_EQ(m.error, ENOENT);
        EXPECT_FALSE(m.opened);
    }
}

}  // namespace
}  // namespace pl::io
