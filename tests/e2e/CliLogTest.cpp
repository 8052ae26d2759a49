// pneumalink-cli log against valve-emulator: the log survives the line's faults and the
// signals that end it, and what it wrote reads back.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "logfile/LogReader.h"
#include "support/ValveEmulatorProcess.h"

extern char** environ;

namespace pl::logtest {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

#ifdef PL_CLI
const std::string kLogCli = PL_CLI;
#else
const std::string kLogCli;
#endif

struct LogRun {
    int code = -1;
    std::string err;
};

std::string logTestRead(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class CliLogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (kLogCli.empty() || test::valveEmulatorPath().empty()) GTEST_SKIP() << "tools not built";
        char pattern[] = "/tmp/pl-cli-log-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir_ = pattern;
        log_ = (dir_ / "night.pllog").string();
    }
    void TearDown() override
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    void start(std::vector<std::string> args)
    {
        args.insert(args.begin(), kLogCli);
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        const std::string out = (dir_ / ".stdout").string();
        const std::string err = (dir_ / ".stderr").string();
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        ASSERT_EQ(posix_spawn(&pid_, kLogCli.c_str(), &actions, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
    }
    LogRun finish()
    {
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, logTestRead(dir_ / ".stderr")};
    }
    LogRun run(std::vector<std::string> args)
    {
        start(std::move(args));
        return finish();
    }
    // Waits until the log, read as another process reads it while it grows, satisfies the
    // condition; it ends as soon as it holds. Bounded by the tool's own longest wait for the
    // valve (180 s), which covers the engine's retries before it gives a stream up.
    bool logReaches(const std::function<bool(const logfile::LogReader&)>& condition)
    {
        const auto deadline = std::chrono::steady_clock::now() + 180s;
        while (std::chrono::steady_clock::now() < deadline) {
            logfile::LogReader r;
            std::string problem;
            if (fs::exists(log_) && r.open(log_, problem) && condition(r)) return true;
            std::this_thread::sleep_for(50ms);
        }
        return false;
    }
    static bool hasGap(const logfile::LogReader& r, logfile::GapReason reason)
    {
        for (const logfile::Gap& g : r.gaps())
            if (g.reason == reason) return true;
        return false;
    }

    fs::path dir_;
    std::string log_;
    pid_t pid_ = -1;
};

TEST_F(CliLogTest, ALogForItsDurationHoldsEverySampleAndExportsThem)
{
    test::ValveEmulatorProcess valve({});
    ASSERT_FALSE(valve.path().empty());
    const LogRun r = run({"--port", valve.path(), "log", "--rate", "20ms", "--duration", "3s", "--channels",
                          "0,0,3,4", "--out", log_});
    ASSERT_EQ(r.code, 0) << r.err;
    logfile::LogReader log;
    std::string problem;
    ASSERT_TRUE(log.open(log_, problem)) << problem;
    EXPECT_TRUE(log.complete());
    EXPECT_EQ(log.header().periodUs, 20000u);
    EXPECT_EQ(log.header().device, valve.path());
    // Three seconds at 20 ms; the stream is stopped at the deadline, give or take a block.
    EXPECT_GE(log.sampleCount(), 100u);
    EXPECT_LE(log.sampleCount(), 170u);
    EXPECT_TRUE(log.gaps().empty());
    // The emulator's input swings between 5 and 95 %: the samples are the valve's, not zeros.
    bool moved = false;
    for (const logfile::ChunkInfo& c : log.chunks()) moved = moved || c.max[0] > c.min[0];
    EXPECT_TRUE(moved);

    const std::string csv = (dir_ / "night.csv").string();
    const LogRun e = run({"log", "export", log_, "--csv", csv, "--from", "1s"});
    ASSERT_EQ(e.code, 0) << e.err;
    const std::string text = logTestRead(csv);
    const auto rows = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
    EXPECT_EQ(rows, 1 + log.sampleCount() - 50) << "the header and every sample from 1 s on";
    // Channels 3 and 4 are switched off ("none"): no column for them, as in a recording's CSV.
    EXPECT_EQ(text.rfind("time [s],Setpoint [%],Internal Sensor [%],Digital Output [0/1],", 0), 0u)
        << text.substr(0, 200);
    EXPECT_EQ(text.find("none"), std::string::npos);

    // An existing log is not replaced by accident, and a foreign file is not exported.
    const LogRun again = run({"--port", valve.path(), "log", "--duration", "1s", "--out", log_});
    EXPECT_EQ(again.code, 4);
    EXPECT_NE(again.err.find("exists; give --force"), std::string::npos) << again.err;
    const LogRun foreign = run({"log", "export", csv, "--json", (dir_ / "x.json").string()});
    EXPECT_EQ(foreign.code, 4);
    EXPECT_NE(foreign.err.find("not a Pneumalink log"), std::string::npos) << foreign.err;
    EXPECT_FALSE(fs::exists(dir_ / "x.json"));
}

TEST_F(CliLogTest, AVanishedDeviceIsAGapAndTheLogGoesOnWhenItReturns)
{
    // Five telegrams set up and start the stream; the hang-up comes 125 samples into it.
    test::ValveEmulatorProcess valve({"--hangup-after", "5"});
    ASSERT_FALSE(valve.path().empty());
    // The device by a stable name, as /dev/serial/by-id gives it.
    const fs::path device = dir_ / "valve-port";
    fs::create_symlink(valve.path(), device);
    start({"--port", device.string(), "log", "--rate", "4ms", "--out", log_});
    // The stream hangs up 125 samples in and the terminal goes. The adapter stays out until
    // the tool has noticed, then comes back under a new terminal behind the same name.
    const std::string first = valve.path();
    const auto deadline = std::chrono::steady_clock::now() + 180s;
    while (fs::exists(first) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(20ms);
    ASSERT_FALSE(fs::exists(first)) << logTestRead(dir_ / ".stderr");
    while (logTestRead(dir_ / ".stderr").find("starting it again") == std::string::npos &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(20ms);
    ASSERT_NE(logTestRead(dir_ / ".stderr").find("starting it again"), std::string::npos);
    ASSERT_TRUE(valve.heal(true, 10s));
    const fs::path fresh = dir_ / "fresh";
    fs::create_symlink(valve.path(), fresh);
    fs::rename(fresh, device);
    ASSERT_TRUE(logReaches([](const logfile::LogReader& r) {
        return hasGap(r, logfile::GapReason::DeviceGone) && r.end() > r.gaps().back().end + 1'000'000 &&
               r.sampleCount() > 300;
    })) << logTestRead(dir_ / ".stderr");
    ::kill(pid_, SIGTERM);
    const LogRun r = finish();
    EXPECT_EQ(r.code, 0) << r.err;
    logfile::LogReader log;
    std::string problem;
    ASSERT_TRUE(log.open(log_, problem)) << problem;
    EXPECT_TRUE(log.complete()) << "SIGTERM leaves the whole file with its index";
    // No sample lies inside a gap.
    for (const logfile::Gap& g : log.gaps()) {
        for (const logfile::ChunkInfo& c : log.chunks()) {
            EXPECT_TRUE(log.chunkEnd(c) <= g.start || c.t0 >= g.end) << "chunk at " << c.t0;
        }
    }
}

TEST_F(CliLogTest, ANoisyLineLeavesGapsWhereSamplesWereSpoiledAndCtrlCEndsAWholeLog)
{
    // The noise begins with the stream (five telegrams set it up and start it).
    test::ValveEmulatorProcess valve({"--noise", "0.002", "--spoil-after", "5", "--seed", "7"});
    ASSERT_FALSE(valve.path().empty());
    start({"--port", valve.path(), "log", "--rate", "4ms", "--duration", "10m", "--out", log_});
    ASSERT_TRUE(logReaches([](const logfile::LogReader& r) {
        return r.gaps().size() >= 3 && r.sampleCount() > 1000;
    })) << logTestRead(dir_ / ".stderr");
    ::kill(pid_, SIGINT);
    const LogRun r = finish();
    // Ended before its duration: said so, and the file is whole.
    EXPECT_EQ(r.code, 9) << r.err;
    EXPECT_NE(r.err.find("whole up to there"), std::string::npos) << r.err;
    logfile::LogReader log;
    std::string problem;
    ASSERT_TRUE(log.open(log_, problem)) << problem;
    EXPECT_TRUE(log.complete());
    for (const logfile::Gap& g : log.gaps()) EXPECT_LT(g.start, g.end);
}

}  // namespace pl::logtest
