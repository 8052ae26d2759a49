// `pneumalink-cli help TOPIC`: the manual's parts about the tool, on a terminal.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace {

#ifdef PL_CLI
const std::string kCliHelpProgram = PL_CLI;
#else
// Without the tool's path the string stays empty, which is what SetUp tests for to skip.
const std::string kCliHelpProgram;
#endif

struct CliHelpRun {
    // Stays -1 when the pipe can't be opened, and is -1 as well when a signal ended the command,
    // so neither looks like an exit code.
    int code = -1;
    std::string out;
};

// Runs the tool through the shell: the quotes keep a path with spaces whole, while args is left
// bare so that the shell splits it into words. Standard error is dropped, so the tests see
// standard output alone.
CliHelpRun runCliHelp(const std::string& args)
{
    CliHelpRun r;
    std::FILE* p = ::popen(("'" + kCliHelpProgram + "' " + args + " 2>/dev/null").c_str(), "r");
    if (p == nullptr) return r;
    char buffer[4096];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) r.out.append(buffer, n);
    // Reading to the end comes first; pclose then waits for the command and returns its wait
    // status, which has to be unpacked to get the exit code.
    const int status = ::pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

class CliHelpTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (kCliHelpProgram.empty()) GTEST_SKIP() << "pneumalink-cli not built";
    }
};

TEST_F(CliHelpTest, EachTopicPrintsItsPartAndAnUnknownOneListsTheTopics)
{
    struct Case {
        const char* args;
        int code;
        const char* mustHold;
    };
    // The unknown topic fails with 1 yet must still print the topics on standard output, the one
    // stream collected here.
    const Case cases[] = {
        {"help", 0, "Topics:"},
        {"help exit-codes", 0, "11 the project holds a value"},
        {"help files", 0, "RGL_com.ini"},
        {"help serial-access", 0, "usermod -aG dialout"},
        {"help options", 0, "--testsio"},
        {"help record", 0, "--csv"},
        // A command with subcommands shows each of them.
        {"help test-function", 0, "test-function write"},
        {"help no-such-topic", 1, "Topics:"},
        {"--help", 0, "pneumalink-cli help TOPIC"},
        // One JSON object, as every command prints with --json.
        {"--json help files", 0, "{\n  \"Help\": \"Files:\\n  RGL_com.ini"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const CliHelpRun r = runCliHelp(c.args);
        EXPECT_EQ(r.code, c.code);
        EXPECT_NE(r.out.find(c.mustHold), std::string::npos) << r.out;
    }
}

TEST_F(CliHelpTest, TheManualsReferenceNamesEveryCommandAndExitCode)
{
    const CliHelpRun r = runCliHelp("--manual-html");
    ASSERT_EQ(r.code, 0);
    for (const char* anchor : {"id=\"cli-ports\"", "id=\"cli-test-function-write\"", "id=\"cli-project-set\"",
                               "id=\"cli-help\"", "id=\"cli-exit-codes\""}) {
        EXPECT_NE(r.out.find(anchor), std::string::npos) << anchor;
    }
    EXPECT_NE(r.out.find("<tr><td>7</td><td>analyze: a step figure is outside its limit</td></tr>"),
              std::string::npos);
}

}  // namespace
