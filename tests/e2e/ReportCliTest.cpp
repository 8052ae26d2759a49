/*
 * Runs the built command-line tool through the shell and judges it from outside, by its exit code,
 * its standard output and the files it leaves. Before each test the fixture makes a fresh
 * directory with the project p.RGL, created and then changed by the tool itself, so a broken
 * project command fails every test here. Reports are read back with pdfinfo and pdftotext, which
 * have to be on the PATH. Without a tool path at build time the tests are skipped.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

#ifdef PL_CLI
// SetUp changes directory before it calls the tool, so a relative path here would no longer
// resolve.
const std::string kCli = PL_CLI;
#else
const std::string kCli;
#endif

struct Ran {
    int code;
    std::string out;
};

// Collects standard output until end of file and only then calls pclose(), which waits for the
// exit status. The code stays -1 when the pipe can't be opened or the shell ends by a signal.
Ran run(const std::string& command)
{
    Ran r{-1, {}};
    if (FILE* p = ::popen((command + " 2>/dev/null").c_str(), "r")) {
        char buf[4096];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
        const int status = ::pclose(p);
        r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    return r;
}

class ReportCliTest : public ::testing::Test {
protected:
    fs::path dir = fs::temp_directory_path() / ("pl_report_" + std::to_string(::getpid()));

    void SetUp() override
    {
        if (kCli.empty()) GTEST_SKIP() << "built without the command-line tool";
        fs::remove_all(dir);
        fs::create_directories(dir);
        ASSERT_EQ(run("cd " + dir.string() + " && " + kCli + " project new p.RGL --name Line").code, 0);
        ASSERT_EQ(run(kCli + " project set " + (dir / "p.RGL").string() + " SampleRateIndex=5").code, 0);
    }
    void TearDown() override { fs::remove_all(dir); }

    Ran report(const std::string& pages, const fs::path& out, const std::string& project = "p.RGL")
    {
        return run(kCli + " report " + (dir / project).string() + " --pages " + pages + " --pdf " +
                   out.string());
    }
};

TEST_F(ReportCliTest, PagesPerSelectionWithRealText)
{
    const std::pair<const char*, int> cases[] = {{"all", 6}, {"parameters", 4}, {"scope", 3}};
    for (const auto& [pages, count] : cases) {
        const fs::path out = dir / (std::string(pages) + ".pdf");
        ASSERT_EQ(report(pages, out).code, 0) << pages;
        // The closing newline keeps a count of 6 from matching 60.
        EXPECT_NE(run("pdfinfo " + out.string()).out.find("Pages:           " + std::to_string(count) + "\n"),
                  std::string::npos)
            << pages;
    }
    const std::string text = run("pdftotext -layout " + (dir / "all.pdf").string() + " -").out;
    EXPECT_NE(text.find("Page 3 / 3"), std::string::npos);
    EXPECT_NE(text.find("Project Name:"), std::string::npos);
    EXPECT_NE(text.find("Line"), std::string::npos);
}

TEST_F(ReportCliTest, FailuresGiveTheirExitCodeAndLeaveFilesAsTheyWere)
{
    EXPECT_EQ(report("all", dir / "x.pdf", "missing.RGL").code, 4);
    EXPECT_FALSE(fs::exists(dir / "x.pdf"));

    // An unwritable target directory: nothing is left behind beside it.
    fs::create_directories(dir / "locked");
    fs::permissions(dir / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    // Root passes the permission check, so the directory would not be unwritable for it.
    const bool root = ::geteuid() == 0;
    if (!root) {
        EXPECT_EQ(report("all", dir / "locked" / "r.pdf").code, 4);
        EXPECT_TRUE(fs::is_empty(dir / "locked"));
    }
    // Gives write permission back so that TearDown can delete whatever is inside.
    fs::permissions(dir / "locked", fs::perms::owner_all);

    EXPECT_EQ(report("all", dir / "nodir" / "r.pdf").code, 4);
    EXPECT_FALSE(fs::exists(dir / "nodir"));
    EXPECT_EQ(
        run(kCli + " report " + (dir / "p.RGL").string() + " --pages some --pdf " + (dir / "y.pdf").string())
            .code,
        1);
}

TEST_F(ReportCliTest, PlotWritesTheScopePicture)
{
    const fs::path png = dir / "scope.png";
    ASSERT_EQ(run(kCli + " plot " + (dir / "p.RGL").string() + " --png " + png.string()).code, 0);
    std::ifstream in(png, std::ios::binary);
    char magic[8] = {};
    in.read(magic, 8);
    // A PNG file starts with the byte 0x89 and then the letters PNG, hence the offset of 1.
    EXPECT_EQ(std::string(magic + 1, 3), "PNG");
    EXPECT_EQ(run(kCli + " plot " + (dir / "none.RGL").string() + " --png " + png.string()).code, 4);
}

}  // namespace
