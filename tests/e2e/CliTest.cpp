// pneumalink-cli as a user runs it: a real process in a scratch directory, against
// valve-emulator on a pseudo-terminal or the built-in simulator.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <memory>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

#ifdef PL_CLI
// PL_CLI is a build definition with the path of the tool. Without it kCli stays empty and SetUp()
// skips the tests, so the suite still compiles and runs where the tool was not built.
const std::string kCli = PL_CLI;
#else
const std::string kCli;
#endif
#ifdef PL_VALVE_EMULATOR
// Path of the emulator program that Emulator executes. Unlike kCli it has no skip of its own:
// without the definition the emulator cannot start, and CliTest::emulator() records a test
// failure.
const std::string kEmulator = PL_VALVE_EMULATOR;
#else
const std::string kEmulator;
#endif

// Byte layout of a project file, used to patch and inspect saved projects without going through
// the tool. The tests rely on these numbers in both directions, so a change to the file format has
// to be carried over here as well.
constexpr std::size_t kProjectSize = 173624;
constexpr std::size_t kParameterSetOffset = 1280;
constexpr std::size_t kScopeSetupOffset = 1900;
constexpr std::size_t kCalibrationOffset = 2412;
// 1280 + 0x24 = byte 1316, a little-endian 32-bit integer. The save tests read this one field to
// tell an old project from a new one.
constexpr std::size_t kPwmFrequencyOffset = kParameterSetOffset + 0x24;

// Reads a little-endian 32-bit integer from raw file bytes, whatever the byte order of the host.
// The caller makes sure that offset + 4 does not pass the end of the string; there is no range
// check.
std::int32_t int32At(const std::string& bytes, std::size_t offset)
{
    // Built up unsigned, since shifting into the sign bit of a signed value is the thing to avoid;
    // the cast at the end gives the negative values back.
    std::uint32_t v = 0;
    // Starts at the most significant byte, which is stored last. The bytes BC 02 00 00 go 0, 0, 2,
    // then 2 * 256 + 188 = 700. The cast to unsigned char keeps a byte above 7F from being
    // sign-extended over the higher bits.
    for (int i = 3; i >= 0; --i)
        v = v << 8 | static_cast<unsigned char>(bytes[offset + static_cast<std::size_t>(i)]);
    return static_cast<std::int32_t>(v);
}

// Temporary files a save left beside `name` in `dir`.
std::vector<std::string> temporariesBeside(const fs::path& dir, const std::string& name)
{
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(dir)) {
        const std::string n = e.path().filename().string();
        // Matches hidden names such as ".p.RGL.<something>.tmp". The dot after the name keeps the
        // temporaries of a project with a longer name, say p.RGL2, out of the count.
        if (n.starts_with("." + name + ".") && n.ends_with(".tmp")) left.push_back(n);
    }
    return left;
}
// 2412 + 0x1bb8 = byte 9508. The calibration tests set this flag to 1 by hand, because a project
// made by "project new" is refused for a calibration write.
constexpr std::size_t kMatrixWriteEnable = kCalibrationOffset + 0x1bb8;
constexpr auto npos = std::string::npos;

// Binary mode keeps the bytes unchanged, so two results can be compared to prove that a file was
// not touched. A file that cannot be opened gives an empty string, not an error, which is why
// tests that need the content check for a size or a text in it.
std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Overwrites four bytes of an existing file in place, little-endian, which lets a test store
// values that "project set" would correct or refuse. Floats go in as their bit pattern: 0x7fc00000
// stores a quiet NaN.
void patchInt32(const fs::path& path, std::size_t offset, std::int32_t value)
{
    // Opening for reading as well as writing keeps the existing content; with std::ios::out alone
    // the file would be truncated and the rest of the project lost. This mode does not create a
    // missing file either.
    std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(static_cast<std::streamoff>(offset));
    unsigned char bytes[4];
    // Byte i holds bits 8 * i and up. For 700 (0x2BC) that gives BC, 02, 00, 00, the order
    // int32At() reads back.
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<unsigned char>((static_cast<std::uint32_t>(value) >> (8 * i)) & 0xFF);
    f.write(reinterpret_cast<const char*>(bytes), 4);
}

// Result of one finished run: exit code and both captured output streams. The tests tell outcomes
// apart by the code: 1 for bad usage, 2 for a failed link, 3 for no valve, 4 for files, 6 for
// differences, 7 for missed limits, 8 for no usable step, 9 for an interrupt, 10 for a calibration
// write not allowed, 11 for damaged values.
struct CliRun {
    // -1 also stands for a process that a signal ended, and cliWithin() uses -2 for a timeout;
    // neither can be mistaken for a real exit status, which lies in 0..255.
    int code = -1;
    std::string out;
    std::string err;

    Json json() const
    {
        // The false turns parse exceptions off: bad input yields a discarded value, so the test
        // failure can show the text that was not JSON instead of an exception message.
        Json j = Json::parse(out, nullptr, false);
        EXPECT_FALSE(j.is_discarded()) << "not JSON: " << out;
        return j;
    }
};

// One emulator process; its first line of output names the terminal to open.
class Emulator {
public:
    // Starts the emulator with its standard output on a pipe and blocks until the first line
    // arrives, so the terminal exists once the constructor returns. If the pipe, the fork or the
    // exec fails, path_ stays empty, and callers use that as the sign of failure.
    explicit Emulator(std::vector<std::string> args)
    {
        int out[2];
        if (::pipe(out) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(out[1], STDOUT_FILENO);
            ::close(out[0]);
            ::close(out[1]);
            // Only the child's copy of args changes. The program name becomes argv[0], as execv
            // expects it.
            args.insert(args.begin(), kEmulator);
            // The pointers lead into the strings of args, so args must not be changed between here
            // and execv. execv also needs the null pointer that closes the list.
            std::vector<char*> argv;
            for (std::string& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            ::execv(kEmulator.c_str(), argv.data());
            ::_exit(127);
        }
        ::close(out[1]);
        // The parent has closed its copy of the write end by now. That matters when the emulator
        // cannot start: the child's exit then closes the last write end and fgets returns at end
        // of file instead of waiting for ever.
        FILE* f = ::fdopen(out[0], "r");
        char line[256] = {};
        if (f != nullptr && std::fgets(line, sizeof line, f) != nullptr) {
            // The line still carries its line ending, which would make the name useless as a
            // device path; the loop strips "\n" as well as "\r\n".
            path_ = line;
            while (!path_.empty() && (path_.back() == '\n' || path_.back() == '\r')) path_.pop_back();
        }
        // fclose also closes the pipe's read end. Nothing after the first line is read here; tests
        // that want to know what the emulator did give it --log and read that file.
        if (f != nullptr) std::fclose(f);
    }
    ~Emulator()
    {
        // Guards more than a missing child: kill with a pid of -1 would signal every process this
        // user may signal.
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            // Waiting after the SIGTERM collects the child, so no zombie is left and the emulator
            // is gone before the next one starts.
            int status = 0;
            ::waitpid(pid_, &status, 0);
        }
    }
    const std::string& path() const { return path_; }

private:
    // Stays -1 if the pipe could not be made, and becomes -1 if the fork failed; the destructor
    // then has nothing to stop.
    pid_t pid_ = -1;
    std::string path_;
};

// Gives each test a fresh scratch directory and the means to run the tool in it. start() launches
// a process and finish() collects it; cli(), cliOn() and cliWithin() combine the two for the
// common cases. The runs share the capture files .stdout and .stderr, so two runs at a time need
// separate files for what the test wants to read.
class CliTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (kCli.empty()) GTEST_SKIP() << "pneumalink-cli not built";
        // mkdtemp replaces the six X characters in place, so the pattern has to be a writable
        // array and not a pointer to a literal.
        char pattern[] = "/tmp/pl-cli-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        // Set only after mkdtemp succeeded. TearDown() also runs after a skipped or failed
        // SetUp(), and an empty dir_ tells it that there is nothing to remove.
        dir_ = pattern;
    }
    void TearDown() override
    {
        // With an error code, remove_all reports trouble without throwing out of TearDown().
        std::error_code ec;
        if (!dir_.empty()) fs::remove_all(dir_, ec);
    }

    // Starts the tool in the scratch directory (where it finds RGL_com.ini and RGL_para.ini).
    // inChild runs in the new process just before the tool starts (limits, another user).
    pid_t start(std::vector<std::string> args, const std::function<void()>& inChild = {})
    {
        const fs::path out = dir_ / ".stdout";
        const fs::path err = dir_ / ".stderr";
        std::fflush(nullptr);  // or the child writes what this process has buffered once more
        // Returns as soon as the child exists, without waiting. The caller owes the pid to
        // finish() or to waitpid, or a zombie stays behind.
        const pid_t pid = ::fork();
        if (pid == 0) {
            // Comes before exec, so files named without a directory land in the scratch directory.
            // It also means that a relative kCli would be looked up from there. The child leaves
            // through _exit, which skips the test program's exit handlers and its buffered output.
            if (::chdir(dir_.c_str()) != 0) ::_exit(126);
            // Opening with "w" empties the capture file, so a run does not show text from the one
            // before it.
            std::FILE* o =
                std::freopen(stdoutTarget_.empty() ? out.c_str() : stdoutTarget_.c_str(), "w", stdout);
            std::FILE* e = std::freopen(err.c_str(), "w", stderr);
            if (o == nullptr || e == nullptr) ::_exit(126);
            // Runs after the capture files are open. A hook that switches to another user
            // therefore still leaves the tool with output files it can write, and a hook may point
            // stderr somewhere else again. The hooks leave with 125 on failure, apart from 126 for
            // the set-up and 127 for a failed exec.
            if (inChild) inChild();
            args.insert(args.begin(), kCli);
            std::vector<char*> argv;
            for (std::string& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            ::execv(kCli.c_str(), argv.data());
            ::_exit(127);
        }
        return pid;
    }
    // Blocks until the process ends and then reads the capture files. The order matters: read
    // earlier, they could hold only part of the output.
    CliRun finish(pid_t pid)
    {
        int status = 0;
        ::waitpid(pid, &status, 0);
        CliRun r;
        // A process ended by a signal has no exit status; it is reported as -1, so a crash cannot
        // pass for one of the expected codes.
        r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.out = readFile(dir_ / ".stdout");
        r.err = readFile(dir_ / ".stderr");
        return r;
    }
    CliRun cli(std::vector<std::string> args, const std::function<void()>& inChild = {})
    {
        return finish(start(std::move(args), inChild));
    }
    // As cli(), but a run that takes longer than the limit is killed and reported as code -2.
    CliRun cliWithin(std::chrono::milliseconds limit, std::vector<std::string> args)
    {
        const pid_t pid = start(std::move(args));
        // The steady clock is not moved by changes to the system time, so the limit is a real
        // duration.
        const auto until = std::chrono::steady_clock::now() + limit;
        int status = 0;
        // With WNOHANG, waitpid returns 0 while the child still runs. It returns the pid once, and
        // status is then valid for the lines after the loop.
        while (::waitpid(pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > until) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, &status, 0);
                // Returned only after the killed process has been collected. The -2 matches no
                // real exit code, so an expected 0 fails with "timed out" as its message.
                return CliRun{-2, "", "timed out"};
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        CliRun r;
        r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.out = readFile(dir_ / ".stdout");
        r.err = readFile(dir_ / ".stderr");
        return r;
    }

    // Puts --port with the emulator's terminal in front of the arguments. The emulator must
    // outlive the run, so tests keep it in a variable for as long as they send commands.
    CliRun cliOn(const Emulator& emulator, std::vector<std::string> args)
    {
        args.insert(args.begin(), {"--port", emulator.path()});
        return cli(std::move(args));
    }

    // Creates a project through the tool itself and returns its full path. EXPECT is used since
    // the ASSERT macros return without a value and do not compile in a function that returns one.
    // Creating over an existing name fails with code 4, so loops remove the old file first.
    fs::path newProject(const std::string& name)
    {
        const CliRun r = cli({"project", "new", name});
        EXPECT_EQ(r.code, 0) << r.err;
        return dir_ / name;
    }

    // The emulator comes back in a unique_ptr: the process has one owner, and it is stopped once,
    // when the test's variable goes out of scope.
    std::unique_ptr<Emulator> emulator(std::vector<std::string> args = {})
    {
        auto e = std::make_unique<Emulator>(std::move(args));
        EXPECT_FALSE(e->path().empty()) << "valve-emulator did not start: " << kEmulator;
        return e;
    }

    fs::path dir_;
    // While this is set, finish() still reads .stdout, which then holds whatever an earlier run
    // left there. Look at the exit code and err of such a run, and clear the member before the
    // next normal one.
    std::string stdoutTarget_;  // where standard output goes instead of .stdout, when set
};

// Puts one non-default value into the profile and expects it in the new project next to the
// built-in defaults. That shows the two sources being merged field by field.
TEST_F(CliTest, NewProjectTakesProfileDefaultsAndShowsEveryBlock)
{
    std::ofstream(dir_ / "RGL_para.ini") << "[CONTROL_PARAMETER]\nVALUE_PROPORTIONAL_GAIN=2.5\n";
    const fs::path project = newProject("job.RGL");
    EXPECT_EQ(fs::file_size(project), kProjectSize);
    // The tool only reads the profile; the desktop program is the one that rewrites it.
    EXPECT_EQ(readFile(dir_ / "RGL_para.ini"), "[CONTROL_PARAMETER]\nVALUE_PROPORTIONAL_GAIN=2.5\n");

    // Shown by a second process, so the values come from the saved file and not from the memory of
    // the run that created it.
    const Json j = cli({"--json", "project", "show", "job.RGL"}).json();
    for (const char* block :
         {"ProjectInfo", "OperatingValues", "ParameterSet", "ScopeSetup", "CalibrationData", "DeviceInfo"}) {
        EXPECT_TRUE(j.contains(block)) << block;
    }
    EXPECT_EQ(j["ProjectInfo"]["ProjectName"], "UNKNOWN");
    EXPECT_EQ(j["ProjectInfo"]["FileName"], "job.RGL");
    EXPECT_DOUBLE_EQ(j["ParameterSet"]["PROPORTIONAL_GAIN"].get<double>(), 2.5);
    EXPECT_DOUBLE_EQ(j["ParameterSet"]["WINDOW_SIZE"].get<double>(), 3.0);
    EXPECT_EQ(j["ParameterSet"]["SETPOINT_OFFSET"], -50);
    // Floats carry their display precision, not the float's binary tail.
    EXPECT_EQ(j["ParameterSet"]["DEAD_BAND"].dump(), "0.1");
    EXPECT_EQ(j["ScopeSetup"]["AcquisitionMode"], 2);
    EXPECT_EQ(j["SampleCount"], 2000);  // 8 s at 4 ms

    // Code 4 for the name that is taken; the next call shows that --force lifts the refusal and
    // that --name replaces the default UNKNOWN.
    EXPECT_EQ(cli({"project", "new", "job.RGL"}).code, 4) << "an existing project is not replaced silently";
    const CliRun named = cli({"project", "new", "job.RGL", "--force", "--name", "Line 3"});
    EXPECT_EQ(named.code, 0) << named.err;
    EXPECT_NE(named.out.find("ProjectName=Line 3\n"), std::string::npos) << named.out;
}

// Sends the whole table in one command, then looks for each corrected value in the output and for
// some of them in the saved file.
TEST_F(CliTest, SetCorrectsValuesByTheDialogRulesAndPrintsWhatWasStored)
{
    newProject("job.RGL");
    struct Case {
        const char* assignment;
        const char* printed;
    };
    const Case cases[] = {
        {"PROPORTIONAL_GAIN=25", "PROPORTIONAL_GAIN=20.0"},  // clamped to the range
        {"INTEGRATION_TIME=0.27", "INTEGRATION_TIME=0.25"},  // snapped to the 0.05 grid
        {"PWM_FREQUENCY=1234", "PWM_FREQUENCY=1234"},        // no rounding to the step of 10
        {"SETPOINT_OFFSET=-80", "SETPOINT_OFFSET=-50"},
        {"DEAD_BAND=1.26", "DEAD_BAND=1.3"},  // as the box shows it
        {"FORWARD_GAIN=1.234", "FORWARD_GAIN=1.23"},
        {"INTEGRATION_LIMIT=12.9", "INTEGRATION_LIMIT=12"},  // whole part
        {"CONTROLLER_STRUCTURE=9", "CONTROLLER_STRUCTURE=7"},
        {"AcquisitionTime=2", "AcquisitionTime=4"},
        {"SetpointBegin=33.33", "SetpointBegin=33.3"},
        {"TriggerValue=-150", "TriggerValue=-100"},
        {"BinaryChannel4Signal=1", "BinaryChannel4Signal=4"},  // always Digital Input
        {"MasterSlave=1", "MasterSlave=0"},                    // Slave only with cascaded control
    };
    std::vector<std::string> args{"project", "set", "job.RGL"};
    for (const Case& c : cases) args.push_back(c.assignment);
    const CliRun r = cli(args);
    ASSERT_EQ(r.code, 0) << r.err;
    // The line break is part of the search, so "INTEGRATION_LIMIT=12" is not found in a line that
    // reads 12.9.
    for (const Case& c : cases)
        EXPECT_NE(r.out.find(std::string(c.printed) + "\n"), std::string::npos) << c.printed;
    // A correction is also announced on standard error, with the typed value and the stored one,
    // so standard output stays a plain list of assignments.
    EXPECT_NE(r.err.find("PROPORTIONAL_GAIN 25 stored as 20.0"), std::string::npos) << r.err;

    const Json j = cli({"--json", "project", "show", "job.RGL"}).json();
    EXPECT_DOUBLE_EQ(j["ParameterSet"]["INTEGRATION_TIME"].get<double>(), 0.25);
    EXPECT_EQ(j["ScopeSetup"]["AcquisitionTime"], 4);
    EXPECT_EQ(j["ScopeSetup"]["MasterSlave"], 0);

    // The table above asked for structure 7, where MasterSlave=1 fell back to 0. With structure 6
    // in the same command the 1 is kept, so the rule looks at the structure being set and not at
    // the one stored before.
    const CliRun cascaded = cli({"project", "set", "job.RGL", "CONTROLLER_STRUCTURE=6", "MasterSlave=1"});
    EXPECT_NE(cascaded.out.find("MasterSlave=1\n"), std::string::npos) << cascaded.out;
}

// A table of commands that must fail, each with its exit code and a part of its message. The
// project is compared byte by byte at the end, so one failing command that writes would be
// noticed.
TEST_F(CliTest, BadInputGivesItsExitCodeAndWritesNothing)
{
    const fs::path project = newProject("job.RGL");
    std::ofstream(dir_ / "notes.RGL") << "not a project";
    // Taken before the table runs. In the NO_SUCH_FIELD row a valid assignment comes first;
    // comparing with this copy proves that the valid half was not saved either.
    const std::string before = readFile(project);
    struct Case {
        std::vector<std::string> args;
        int code;
        const char* message;
    };
    // Code 1 stands for arguments that are wrong in themselves, 2 for a port that cannot be used,
    // 4 for a file problem. "DEAD_BAND=1,5" is there since a lenient parser would stop at the
    // comma and store 1.
    const Case cases[] = {
        {{"project", "show", "missing.RGL"}, 4, "missing.RGL: no such file"},
        {{"project", "show", "notes.RGL"}, 4, "not a project file"},
        {{"project", "show", "."}, 4, "not a regular file"},
        {{"project", "set", "job.RGL", "PROPORTIONAL_GAIN=2", "NO_SUCH_FIELD=1"},
         1,
         "unknown field 'NO_SUCH_FIELD'"},
        {{"project", "set", "job.RGL", "PROPORTIONAL_GAIN=fast"}, 1, "'fast' is not a number"},
        {{"project", "set", "job.RGL", "DEAD_BAND=1,5"}, 1, "is not a number"},
        {{"project", "set", "job.RGL", "AUTO_ZERO_VALUE=3"}, 1, "cannot be set"},
        {{"project", "set", "job.RGL", "SetpointBeginEcho=3"}, 1, "cannot be set"},
        {{"project", "set", "job.RGL", "PROPORTIONAL_GAIN"}, 1, "is not NAME=VALUE"},
        {{"project", "new", "other.RGL", "--name", "a name far longer than the field holds"},
         1,
         "longer than"},
        {{"--port", "/dev/no-such-port", "status"}, 2, "serial port /dev/no-such-port does not exist"},
        {{"write-parameters", "missing.RGL"}, 4, "missing.RGL"},
        {{"--com", "9", "status"}, 1, ""},
        {{"--port", "/dev/null", "--com", "1", "status"}, 1, ""},
        {{"--port", "", "status"}, 1, "needs a device path"},
        {{"--testsio", "--port", "/dev/null", "status"}, 1, "excludes"},
        {{"--testsio", "--com", "2", "status"}, 1, "excludes"},
        {{"setpoint", "--testsio", "high"}, 1, "not a number"},
        {{}, 1, ""},
    };
    for (const Case& c : cases) {
        const CliRun r = cli(c.args);
        std::string line;
        for (const std::string& a : c.args) line += a + " ";
        EXPECT_EQ(r.code, c.code) << line << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << line << r.err;
    }
    EXPECT_EQ(readFile(project), before);
    // The name was too long, so the command must fail before it creates the file.
    EXPECT_FALSE(fs::exists(dir_ / "other.RGL"));

    // With --json a failure is still reported as JSON on standard output, and its ExitCode repeats
    // the process's own code.
    const CliRun j = cli({"--json", "project", "show", "missing.RGL"});
    EXPECT_EQ(j.json()["ExitCode"], 4);
}

// Uses --testsio in place of a port, so this runs without an emulator process. --log writes
// debug.txt into the working directory, which is the scratch directory.
TEST_F(CliTest, SimulatorAnswersWithoutAPort)
{
    const CliRun info = cli({"--testsio", "--json", "device-info"});
    ASSERT_EQ(info.code, 0) << info.err;
    EXPECT_EQ(info.json()["DeviceInfoValid"], 1);
    const CliRun read = cli({"--testsio", "--log", "read-parameters"});
    ASSERT_EQ(read.code, 0) << read.err;
    EXPECT_NE(read.out.find("READ_VALID=1\n"), std::string::npos);
    EXPECT_NE(readFile(dir_ / "debug.txt").find("Read Parameter"), std::string::npos);
    // The project's load record goes into the same trace.
    newProject("job.RGL");
    const CliRun into = cli({"--testsio", "--log", "read-parameters", "--into", "job.RGL"});
    ASSERT_EQ(into.code, 0) << into.err;
    const std::string trace = readFile(dir_ / "debug.txt");
    EXPECT_NE(trace.find(" ReadProjectFile:"), std::string::npos) << trace;
}

// Reads the valve once as text into a project and once as JSON, then compares the project with the
// JSON field by field. Nothing is written to the valve in between, so both reads must agree.
TEST_F(CliTest, ReadParametersPrintsTheProfileOrderAndCopiesIntoAProject)
{
    auto valve = emulator();
    const fs::path project = newProject("job.RGL");
    const CliRun r = cliOn(*valve, {"read-parameters", "--into", "job.RGL"});
    ASSERT_EQ(r.code, 0) << r.err;
    // rfind with position 0 can match only at the very start, which makes it a "starts with" test
    // that does not search the rest of the text.
    EXPECT_EQ(r.out.rfind("FORWARD_OFFSET=", 0), 0u) << "profile order starts with FORWARD_OFFSET";
    const std::size_t tail = r.out.find("READ_VALID=1\nPARAMETER_SETTING=");
    EXPECT_NE(tail, std::string::npos) << r.out;
    // The search starts at tail, so AUTO_ZERO_VALUE has to come after the READ_VALID and
    // PARAMETER_SETTING lines; a match earlier in the output does not count.
    EXPECT_NE(r.out.find("AUTO_ZERO_VALUE=", tail), std::string::npos);

    const Json device = cliOn(*valve, {"--json", "read-parameters"}).json();
    const Json shown = cli({"--json", "project", "show", "job.RGL"}).json()["ParameterSet"];
    EXPECT_EQ(shown["READ_VALID"], 1) << "Copy takes READ_VALID along";
    // Goes by the device's keys, so a parameter the valve reports but the project lacks shows up
    // as a difference.
    for (const auto& [key, value] : device.items()) EXPECT_EQ(shown[key], value) << key;
}

// Sets values that differ from the defaults, writes them, and reads them back in a separate run,
// so the check does not rest on the write command's own report.
TEST_F(CliTest, WriteParametersVerifiesEveryTelegram)
{
    auto valve = emulator();
    const fs::path project = newProject("job.RGL");
    // LIMIT_SIZE and the others go through "project set" and are within range; a value that had
    // been corrected here would no longer match the one expected from the valve below.
    ASSERT_EQ(cli({"project", "set", "job.RGL", "PROPORTIONAL_GAIN=3.7", "PWM_FREQUENCY=1500",
                   "LIMIT_SIZE=42.5", "SETPOINT_OFFSET=-20", "CONTROLLER_STRUCTURE=5", "LED_RED=2"})
                  .code,
              0);
    const CliRun ok = cliOn(*valve, {"--json", "write-parameters", "job.RGL"});
    ASSERT_EQ(ok.code, 0) << ok.err;
    EXPECT_EQ(ok.json()["Telegrams"], 32);
    EXPECT_TRUE(ok.json()["Mismatches"].empty());
    const Json back = cliOn(*valve, {"--json", "read-parameters"}).json();
    EXPECT_DOUBLE_EQ(back["PROPORTIONAL_GAIN"].get<double>(), 3.7);
    EXPECT_EQ(back["PWM_FREQUENCY"], 1500);
    EXPECT_EQ(back["SETPOINT_OFFSET"], -20);
    EXPECT_EQ(back["LED_RED"], 2);

    // 3 is no signal type: the valve would store it and the read refuse it, so it is never sent.
    patchInt32(project, kParameterSetOffset + 0x30, 3);
    const CliRun bad = cliOn(*valve, {"write-parameters", "job.RGL"});
    EXPECT_EQ(bad.code, 11) << bad.err;
    EXPECT_NE(bad.err.find("SETPOINT_SIGNAL holds 3, outside 0 .. 2"), std::string::npos) << bad.err;
}

// Switches both ways on the same valve, so the second result cannot simply be the state the
// emulator started in. PARAMETER_SETTING is 1 for the factory set and 0 for the custom one.
TEST_F(CliTest, SelectSetSwitchesAndReadsBack)
{
    auto valve = emulator();
    const CliRun factory = cliOn(*valve, {"--json", "select-set", "factory"});
    ASSERT_EQ(factory.code, 0) << factory.err;
    EXPECT_EQ(factory.json()["PARAMETER_SETTING"], 1);
    const CliRun custom = cliOn(*valve, {"--json", "select-set", "custom"});
    ASSERT_EQ(custom.code, 0) << custom.err;
    EXPECT_EQ(custom.json()["PARAMETER_SETTING"], 0);
}

// Rebuilds the printed part number from its separate digits and compares it with the tool's own
// string, then checks that the status flags hold one of their two values.
TEST_F(CliTest, DeviceInfoAndStatus)
{
    auto valve = emulator();
    const CliRun info = cliOn(*valve, {"--json", "device-info"});
    ASSERT_EQ(info.code, 0) << info.err;
    const Json d = info.json();
    EXPECT_EQ(d["DeviceInfoValid"], 1);
    char expected[64];
    // The mask keeps four hexadecimal digits at most, so the text with its closing null fits into
    // v.
    const unsigned variant = d["PartNumberVariant"].get<unsigned>() & 0xFFFF;
    char v[8];
    std::snprintf(v, sizeof v, "%04X", variant);
    // The first digit of the variant is joined to the number itself. n is the length so far, which
    // is where a suffix has to be appended.
    const int n =
        std::snprintf(expected, sizeof expected, "6%X %X%X%X%X%X%c", d["PartNumberDigit1"].get<unsigned>(),
                      d["PartNumberDigit2"].get<unsigned>(), d["PartNumberDigit3"].get<unsigned>(),
                      d["PartNumberDigit4"].get<unsigned>(), d["PartNumberDigit5"].get<unsigned>(),
                      d["PartNumberDigit6"].get<unsigned>(), v[0]);
    // The other three digits are added only if they are not all zero. A variant of 0x1A2B gives
    // "...1---A2B", while 0x1000 gives "...1" with no suffix.
    if (std::string(v + 1) != "000") std::snprintf(expected + n, sizeof expected - n, "---%s", v + 1);
    EXPECT_EQ(d["PartNumber"], expected);

    const CliRun status = cliOn(*valve, {"--json", "status"});
    ASSERT_EQ(status.code, 0) << status.err;
    const Json s = status.json();
    EXPECT_EQ(s["StatusValid"], 1);
    for (const char* key : {"Overvoltage", "Undervoltage", "DigitalOut", "Jumper", "Reserve"}) {
        // A flag is reported as 1 or 2; a 0 would mean that no state was decoded and fails here.
        EXPECT_TRUE(s[key] == 1 || s[key] == 2) << key;
    }
}

// 33.7 is 67.4 steps of half a percent; the fraction is dropped, and 67 steps are 33.5. The result
// has to show the value sent, not the one typed.
TEST_F(CliTest, SetpointIsCutToTheHalfPercentBelow)
{
    auto valve = emulator();
    const CliRun on = cliOn(*valve, {"--json", "setpoint", "33.7"});
    ASSERT_EQ(on.code, 0) << on.err;
    EXPECT_DOUBLE_EQ(on.json()["SerialSetpoint"].get<double>(), 33.5);
    EXPECT_EQ(on.json()["SerialSetpointActive"], 1);
    const CliRun off = cliOn(*valve, {"--json", "setpoint", "off"});
    ASSERT_EQ(off.code, 0) << off.err;
    EXPECT_EQ(off.json()["SerialSetpointActive"], 0);
}

// Reads the parameters before and after the write, since a test function command that rebuilt the
// valve's configuration from defaults would change the controller structure or the range detection
// unnoticed.
TEST_F(CliTest, TestFunctionWriteKeepsTheValveConfigurationAndReadsBack)
{
    auto valve = emulator();
    const Json before = cliOn(*valve, {"--json", "read-parameters"}).json();
    const CliRun write = cliOn(*valve, {"--json", "test-function", "write", "step", "2.56"});
    ASSERT_EQ(write.code, 0) << write.err;
    EXPECT_EQ(write.json()["TestFunctionModeEcho"], 2);
    // 2.56 has more digits than the value carries and comes back as 2.6, rounded to one decimal.
    EXPECT_DOUBLE_EQ(write.json()["TestFunctionValue"].get<double>(), 2.6);
    const CliRun read = cliOn(*valve, {"--json", "test-function", "read"});
    ASSERT_EQ(read.code, 0) << read.err;
    EXPECT_EQ(read.json()["TestFunctionModeEcho"], 2);
    const Json after = cliOn(*valve, {"--json", "read-parameters"}).json();
    EXPECT_EQ(after["CONTROLLER_STRUCTURE"], before["CONTROLLER_STRUCTURE"]);
    EXPECT_EQ(after["SETPOINT_RANGE_DETECTION"], before["SETPOINT_RANGE_DETECTION"]);
    // Switches the test function off again, which also covers the form of the command that takes
    // no time.
    EXPECT_EQ(cliOn(*valve, {"test-function", "write", "off"}).code, 0);
}

// Records a step and checks the same recording in three places: the JSON report, the saved project
// and the CSV file.
TEST_F(CliTest, StepRecordingGoesIntoTheProjectAndTheCsv)
{
    auto valve = emulator();
    newProject("job.RGL");
    ASSERT_EQ(
        cli({"project", "set", "job.RGL", "AcquisitionTime=4", "SetpointBegin=20", "SetpointEnd=80"}).code,
        0);
    const CliRun r = cliOn(*valve, {"--json", "record", "job.RGL", "--mode", "step", "--csv", "rec.csv"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "") << "no progress line where standard error is no terminal";
    // 4 s at one sample per 4 ms are 1000 samples.
    EXPECT_EQ(r.json()["SampleCount"], 1000);

    const Json shown = cli({"--json", "project", "show", "job.RGL"}).json();
    // The project was created with mode 2; --mode step has to be stored with the recording, as
    // "analyze" later refuses a project whose recording is not marked as a step.
    EXPECT_EQ(shown["ScopeSetup"]["AcquisitionMode"], 0);
    EXPECT_EQ(shown["ScopeSetup"]["AcquisitionTimeEcho"], 4);
    EXPECT_EQ(shown["ScopeSetup"]["SetpointEndEchoValid"], 1);
    EXPECT_EQ(shown["SampleCount"], 1000);

    std::istringstream csv(readFile(dir_ / "rec.csv"));
    std::string line;
    std::getline(csv, line);
    EXPECT_EQ(line,
              "time [s],Setpoint [%],Internal Sensor [%],Digital Output [0/1],Shut Off [0/1],Autosafe [0/1],"
              "Digital Input [0/1]");
    std::vector<std::string> rows;
    while (std::getline(csv, line)) rows.push_back(line);
    ASSERT_EQ(rows.size(), 1000u);
    // Sample n belongs to n * 4 ms: row 1 is 0.004 s, and the last row, 999, is 3.996 s. The comma
    // in the search keeps 0.004 from matching a longer number such as 0.0045.
    EXPECT_EQ(rows[1].rfind("0.004,", 0), 0u);
    EXPECT_EQ(rows[999].rfind("3.996,", 0), 0u);
    // No columns for the two channels switched off.
    EXPECT_EQ(std::count(rows[500].begin(), rows[500].end(), ','), 6);
}

// Ends a recording that waits for its trigger in two ways, by --timeout and by SIGINT. After each
// the project must be unchanged and the valve must still answer.
TEST_F(CliTest, TriggerThatNeverComesIsStoppedAndSavesNothing)
{
    auto valve = emulator();
    const fs::path project = newProject("job.RGL");
    // Analog channel 1 never rises through 100 %.
    ASSERT_EQ(
        cli({"project", "set", "job.RGL", "AcquisitionTime=4", "TriggerChannel=1", "TriggerValue=100"}).code,
        0);
    // The comparison covers the scope settings too: a recording that ends without a trigger may
    // not leave its mode or its echoes in the project.
    const std::string before = readFile(project);
    const CliRun r =
        cliOn(*valve, {"record", "job.RGL", "--mode", "trigger", "--timeout", "2", "--csv", "x.csv"});
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("no trigger"), std::string::npos) << r.err;
    EXPECT_EQ(readFile(project), before);
    EXPECT_FALSE(fs::exists(dir_ / "x.csv"));
    // The stop went through: the valve answers the next command at once.
    EXPECT_EQ(cliOn(*valve, {"status"}).code, 0);

    // Ctrl-C stops the stream the same way.
    const pid_t pid = start({"--port", valve->path(), "record", "job.RGL", "--mode", "trigger"});
    // Gives the tool time to open the port and start the stream, so that the signal meets a
    // running recording.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    ::kill(pid, SIGINT);
    const CliRun interrupted = finish(pid);
    EXPECT_EQ(interrupted.code, 9);
    EXPECT_NE(interrupted.err.find("interrupted"), std::string::npos) << interrupted.err;
    EXPECT_EQ(readFile(project), before);
    EXPECT_EQ(cliOn(*valve, {"status"}).code, 0);
}

// Writes targets from one project to the valve and reads the echoes into another. The second
// project did not hold the targets, so the values found in it must have come through the valve.
TEST_F(CliTest, CalibrationRoundTrip)
{
    auto valve = emulator();
    const fs::path source = newProject("targets.RGL");
    const fs::path target = newProject("echoes.RGL");
    // The matrix is stored as rows of 11 integers, of which the first ten are the values set here.
    // Row 69, cell 3 lies (69 * 11 + 3) * 4 = 3048 bytes after the start at 2472, so at byte 5520.
    constexpr std::size_t kMatrixTarget = kCalibrationOffset + 0x3c;
    const int rows[] = {0, 10, 69, 79};  // matrix 0, 1, 6 range 9, 7 range 9
    for (int row : rows) {
        // The value depends on row and cell, so swapped rows or shifted cells are noticed. Row 69,
        // cell 3 gets (483 + 39) % 256 = 10. The modulo keeps the value within 0..255, which is
        // the range a calibration write accepts.
        for (int i = 0; i < 10; ++i)
            patchInt32(source, kMatrixTarget + (row * 11 + i) * 4, (row * 7 + i * 13) % 256);
    }
    patchInt32(source, kCalibrationOffset + 0x2c, 0x234);  // OffsetDacTarget
    patchInt32(source, kCalibrationOffset + 0x38, 4095);   // SpanDacTarget
    patchInt32(source, kCalibrationOffset + 0x10, 31);     // OutsideTemperatureTarget

    patchInt32(source, kMatrixWriteEnable, 1);  // as factory project files carry it
    const CliRun write = cliOn(*valve, {"calibration", "write", "targets.RGL"});
    ASSERT_EQ(write.code, 0) << write.err;
    const CliRun read = cliOn(*valve, {"--json", "calibration", "read", "echoes.RGL"});
    ASSERT_EQ(read.code, 0) << read.err;
    // Fewer rows than the matrix has: the tool writes and reads 26 of them, and the four patched
    // ones are among these.
    EXPECT_EQ(read.json()["ValidEchoRows"], 26);

    const Json c = cli({"--json", "project", "show", "echoes.RGL"}).json()["CalibrationData"];
    EXPECT_EQ(c["OffsetDacEcho"], 0x234);
    EXPECT_EQ(c["SpanDacEcho"], 4095);
    EXPECT_EQ(c["OutsideTemperatureEcho"], 31);
    for (int row : rows) {
        // The valid flag is checked with the values, so an echo left at its default cannot pass
        // for one that was read.
        EXPECT_EQ(c["MatrixEchoValid"][row], 1) << row;
        for (int i = 0; i < 10; ++i)
            EXPECT_EQ(c["MatrixEcho"][row][i], (row * 7 + i * 13) % 256) << row << "/" << i;
    }
}

// These wait out the link's 10 s answer deadlines.
// Each of these waits out reply deadlines; apart, they run side by side.
TEST_F(CliTest, SilentLineIsNotFound)
{
    // The emulator runs at a rate at which the tool does not ask, so it behaves like a line with
    // nothing on it: code 3, not the 2 of a link that broke down.
    auto slow = emulator({"--baud", "9600"});  // never tried by the rate test
    const CliRun r = cliOn(*slow, {"status"});
    EXPECT_EQ(r.code, 3);
    EXPECT_NE(r.err.find("no valve answers on " + slow->path()), std::string::npos) << r.err;
}

TEST_F(CliTest, OldFirmwareIsNotFound)
{
    // The valve does answer here, but its version is too low. The code is 3 as for a silent line,
    // and the message gives the real reason.
    auto old = emulator({"--firmware", "3"});
    const CliRun r = cliOn(*old, {"status"});
    EXPECT_EQ(r.code, 3);
    EXPECT_NE(r.err.find("Controller Firmware must be greater 4"), std::string::npos) << r.err;
}

TEST_F(CliTest, MuteValveIsACommunicationError)
{
    // The rate test succeeded, so a valve is known to be there; the silence afterwards is a failed
    // exchange with code 2. The message names the telegram that got no answer.
    auto mute = emulator({"--silent-after", "1"});  // answers the rate test only
    const CliRun r = cliOn(*mute, {"--json", "status"});
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("no answer to STR on " + mute->path()), std::string::npos) << r.err;
    EXPECT_EQ(r.json()["ExitCode"], 2);
}

// The settings file names COM3 as the port in use and maps COM2 and COM3 to devices. A run without
// options has to take COM3, which is the emulator; --com 2 picks the other entry, whose device
// does not exist.
TEST_F(CliTest, PortComesFromTheLinkSettingsUnlessGiven)
{
    auto valve = emulator();
    const std::string settings =
        "[SERIAL-PORT]\nPORT=COM3\n[PORT-DEVICES]\nCOM2=/dev/no-such-port\nCOM3=" + valve->path() + "\n";
    std::ofstream(dir_ / "RGL_com.ini") << settings;
    const CliRun named = cli({"status"});
    EXPECT_EQ(named.code, 0) << named.err;
    const CliRun slot = cli({"--com", "2", "status"});
    EXPECT_EQ(slot.code, 2);
    EXPECT_NE(slot.err.find("/dev/no-such-port"), std::string::npos) << slot.err;
    // Neither a command nor a new project rewrites the user's port choice.
    newProject("job.RGL");
    // Compared byte by byte after three commands, so even a rewrite with the same meaning but
    // another layout fails.
    EXPECT_EQ(readFile(dir_ / "RGL_com.ini"), settings);
}

// Covers the MatrixWriteEnable flag from both sides: a fresh project is refused with 10 before any
// traffic, and the same project with the flag patched in is written.
TEST_F(CliTest, CalibrationWriteNeedsAProjectThatAllowsIt)
{
    const fs::path log = dir_ / "valve.log";
    auto valve = emulator({"--log", log.string()});
    newProject("fresh.RGL");
    const CliRun refused = cliOn(*valve, {"calibration", "write", "fresh.RGL"});
    EXPECT_EQ(refused.code, 10);
    EXPECT_NE(refused.err.find("does not allow a calibration write (its MatrixWriteEnable is not set"), npos)
        << refused.err;
    // The emulator logs what it receives as RX. None in the log means that the tool looked at the
    // flag before it even ran the rate test on the port.
    EXPECT_EQ(readFile(log).find("RX"), npos) << "nothing may reach the valve";

    // The valve keeps its own calibration.
    newProject("echoes.RGL");
    ASSERT_EQ(cliOn(*valve, {"calibration", "read", "echoes.RGL"}).code, 0);
    const Json c = cli({"--json", "project", "show", "echoes.RGL"}).json()["CalibrationData"];
    // Counts non-zero cells in three sampled rows. A valve whose calibration had been overwritten
    // with an empty project's targets would show zeros there.
    int nonZero = 0;
    for (int row : {0, 40, 79}) {
        for (int i = 0; i < 10; ++i) nonZero += c["MatrixEcho"][row][i] != 0 ? 1 : 0;
    }
    EXPECT_GT(nonZero, 0);

    // A project that allows it is written, and the tool says what goes to the valve.
    patchInt32(dir_ / "fresh.RGL", kMatrixWriteEnable, 1);
    const CliRun written = cliOn(*valve, {"--json", "calibration", "write", "fresh.RGL"});
    ASSERT_EQ(written.code, 0) << written.err;
    EXPECT_NE(written.err.find("writing 26 matrix rows (0,10,20,30,40,50,60,"), npos) << written.err;
    EXPECT_NE(written.err.find("offset DAC 0, span DAC 0 and outside temperature 0"), npos) << written.err;
    // The report lists the rows written; their number has to agree with the one announced on
    // standard error before the write.
    EXPECT_EQ(written.json()["MatrixRowsWritten"].size(), 26u);
}

// Puts one impossible value at a time into an otherwise good project and runs the command that
// would send it. The command must end with 11, name the field and its value, and leave both the
// project and the valve alone.
TEST_F(CliTest, DamagedValuesAreRefusedBeforeAnythingIsSent)
{
    const fs::path log = dir_ / "valve.log";
    auto valve = emulator({"--log", log.string()});
    struct Case {
        std::vector<std::string> args;
        std::size_t offset;
        // The raw 32 bits to store, used for integers and floats alike: 0x7FC00000 is a NaN,
        // 0x7F800000 is infinity, and 0x80000000 is the lowest integer, -2147483648.
        std::uint32_t bits;
        const char* message;
    } cases[] = {
        {{"write-parameters", "job.RGL"}, kParameterSetOffset + 0x0C, 0x7FC00000, "FORWARD_GAIN holds nan"},
        {{"write-parameters", "job.RGL"},
         kParameterSetOffset + 0x10,
         0x7F800000,
         "PROPORTIONAL_GAIN holds inf"},
        {{"write-parameters", "job.RGL"},
         kParameterSetOffset + 0x24,
         0x80000000,
         "PWM_FREQUENCY holds -2147483648, outside 20 .. 2000 Hz"},
        {{"record", "job.RGL", "--mode", "step"},
         kScopeSetupOffset + 0x04,
         0,
         "AcquisitionTime holds 0, outside 4 .. 20"},
        {{"record", "job.RGL", "--mode", "trigger"},
         kScopeSetupOffset + 0x04,
         0x7FFFFFFF,
         "AcquisitionTime holds 2147483647"},
        {{"calibration", "write", "job.RGL"},
         kCalibrationOffset + 0x3c + (63 * 11 + 4) * 4,
         256,
         "MatrixTarget[63][4] holds 256, outside 0 .. 255"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // "project new" refuses an existing name, and the damage of the previous case must not
        // carry over into the next one.
        fs::remove(dir_ / "job.RGL");
        const fs::path project = newProject("job.RGL");
        // Set for all cases, though only the calibration write needs it. Without it that case
        // would end with 10 for the missing permission and would not reach the range check.
        patchInt32(project, kMatrixWriteEnable, 1);
        patchInt32(project, c.offset, static_cast<std::int32_t>(c.bits));
        const std::string before = readFile(project);
        const CliRun r = cliOn(*valve, c.args);
        EXPECT_EQ(r.code, 11);
        EXPECT_NE(r.err.find(c.message), npos) << r.err;
        EXPECT_NE(r.err.find("nothing was sent to the valve"), npos) << r.err;
        EXPECT_EQ(readFile(project), before);
    }
    // One emulator serves the whole table, so its log covers all the cases and a single look at
    // the end is enough.
    EXPECT_EQ(readFile(log).find("RX"), npos) << readFile(log);
}

// These wait out four of the link's 10 s answer deadlines.
TEST_F(CliTest, RecordingWhoseStreamDiesIsStoppedBeforeTheCommandEnds)
{
    // Answers the rate test and the roll set-up (PRS, ACS, ACR, TAS), then goes mute while it
    // streams: the engine gives up on the sample blocks.
    const fs::path log = dir_ / "valve.log";
    // The five answers are the rate test and the four set-up telegrams. The emulator goes on
    // logging what it receives after it has gone mute, and that is how the stop can be seen.
    auto valve = emulator({"--silent-after", "5", "--log", log.string()});
    newProject("job.RGL");
    const CliRun r = cliOn(*valve, {"record", "job.RGL", "--timeout", "300"});
    EXPECT_EQ(r.code, 2) << r.err;
    const std::string text = readFile(log);
    const std::size_t started = text.find("stream started");
    ASSERT_NE(started, npos) << text;
    // The search begins at the stream's start, so only a stop sent after it counts. The ASSERT
    // before it matters: a search from npos could find nothing and would report the wrong cause.
    EXPECT_NE(text.find("PAS", started), npos) << "no stop after the stream started:\n" << text;
}

// The valve stops answering in the middle of the write, after it has taken some parameters. The
// tool cannot know what the valve kept, so next to code 2 it must tell the user to write again or
// read back.
TEST_F(CliTest, WriteCutOffPartWaySaysTheValveMayHoldAMixedSet)
{
    auto valve = emulator({"--silent-after", "11"});  // the rate test and ten parameters
    newProject("job.RGL");
    // Without the backup's reads in front, the count runs from the write's first telegram.
    const CliRun r = cliOn(*valve, {"--no-backup", "write-parameters", "job.RGL"});
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("The valve may hold a partly written parameter set: write again or read it back."),
              npos)
        << r.err;
}

// Two outputs that fail after the work itself is done: standard output on /dev/full, where each
// write fails for lack of space, and a CSV on a device of the same kind. Both end with 4 and say
// what did succeed.
TEST_F(CliTest, OutputThatCannotBeWrittenIsAnError)
{
    const fs::path project = newProject("job.RGL");
    stdoutTarget_ = "/dev/full";
    const CliRun shown = cli({"--json", "project", "show", "job.RGL"});
    stdoutTarget_.clear();
    EXPECT_EQ(shown.code, 4);
    EXPECT_NE(shown.err.find("the command completed, but its report could not be written to standard output"),
              npos)
        << shown.err;

    // A CSV on a device that is full: the device stays what it is, and the message says the
    // project holds the recording.
    const fs::path full = dir_ / "full";
    // Major 1, minor 7 is the number of /dev/full on Linux. A node of its own in the scratch
    // directory means that a tool which replaced its output file would hit this copy and not the
    // system's device. Making one needs privileges, hence the skip.
    if (::mknod(full.c_str(), S_IFCHR | 0666, makedev(1, 7)) != 0) {
        GTEST_SKIP() << "cannot make a device node here";
    }
    ASSERT_EQ(cli({"project", "set", "job.RGL", "AcquisitionTime=4"}).code, 0);
    const CliRun r = cli({"--testsio", "record", "job.RGL", "--mode", "step", "--csv", full.string()});
    EXPECT_EQ(r.code, 4);
    EXPECT_NE(r.err.find("the recording is saved in job.RGL, but " + full.string() + " could not be written"),
              npos)
        << r.err;
    // Still a character device: the tool wrote to it in place and did not put a regular file under
    // its name.
    EXPECT_TRUE(fs::is_character_file(full));
    EXPECT_EQ(cli({"--json", "project", "show", "job.RGL"}).json()["ScopeSetup"]["AcquisitionTimeEchoValid"],
              1);
}

// Checks that text from outside, such as a project name, a device path or a typed number, cannot
// break the line structure of what the tool prints or flood it.
TEST_F(CliTest, WhatTheToolPrintsStaysOnItsLines)
{
    // A stored name with a line break cannot forge a line of its own in text output.
    ASSERT_EQ(cli({"project", "new", "job.RGL", "--name", "a\nStatus=forged"}).code, 0);
    const CliRun shown = cli({"project", "show", "job.RGL"});
    // In text output the line break appears as a backslash and an n. The JSON below returns the
    // real line break, so the stored name itself was not altered.
    EXPECT_NE(shown.out.find("ProjectName=a\\nStatus=forged\n"), npos) << shown.out;
    EXPECT_EQ(shown.out.find("\nStatus=forged"), npos) << shown.out;
    EXPECT_EQ(cli({"--json", "project", "show", "job.RGL"}).json()["ProjectInfo"]["ProjectName"],
              "a\nStatus=forged");

    // Two characters that the stored name cannot hold; each becomes one question mark, and the
    // user is told. The backslash in the expected text only keeps the two question marks from
    // being read as the start of a trigraph.
    const CliRun far = cli({"project", "new", "far.RGL", "--name", "\u65e5\u672c"});
    EXPECT_EQ(far.code, 0);
    EXPECT_NE(far.err.find("project name stored as '?\?'"), npos) << far.err;

    // A long device path is cut in the message.
    const std::string path = "/dev/" + std::string(100000, 'x');
    const CliRun r = cli({"--port", path, "status"});
    EXPECT_EQ(r.code, 2);
    EXPECT_LT(r.err.size(), 1000u);
    EXPECT_NE(r.err.find("...(100005 bytes)..."), npos) << r.err;

    // A test function time outside 0..20 s is clamped with a note, as setpoints are.
    struct Case {
        const char* typed;
        const char* note;
    } cases[] = {{"-1", "-1 s sent as 0.0 s"}, {"21", "21 s sent as 20.0 s"}};
    for (const Case& c : cases) {
        const CliRun tf = cli({"--testsio", "test-function", "write", "ramp", c.typed});
        // A clamped value is no error: the code stays 0 and the note on standard error says which
        // value was really sent.
        EXPECT_EQ(tf.code, 0) << tf.err;
        EXPECT_NE(tf.err.find(c.note), npos) << tf.err;
    }
}

// The ports found depend on the machine, so only the form is checked; an empty list passes as
// well.
TEST_F(CliTest, PortsListsWithoutFailing)
{
    const CliRun r = cli({"--json", "ports"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(r.json()["Ports"].is_array());
}

// A production line's step test: record, analyse, accept or reject by the exit code. The
// emulator's pressure lags the setpoint with a time constant that shrinks as the proportional
// gain grows, so a softer valve must show slower figures.
TEST_F(CliTest, StepFiguresFollowTheGainAndLimitsRejectBySixExitCode)
{
    auto valve = emulator();
    // Creates a project with the given gain and writes it to the valve, so the recording that
    // follows shows that gain. An ASSERT in a lambda leaves only the lambda; the test goes on and
    // fails again at the recording.
    const auto prepare = [&](const std::string& name, const std::string& gain) {
        newProject(name);
        ASSERT_EQ(cli({"project", "set", name, "AcquisitionTime=4", "PROPORTIONAL_GAIN=" + gain}).code, 0);
        const CliRun written = cliOn(*valve, {"write-parameters", name});
        ASSERT_EQ(written.code, 0) << written.err;
    };
    prepare("stiff.RGL", "4.0");
    const CliRun stiff = cliOn(*valve, {"--json", "record", "stiff.RGL", "--mode", "step", "--analyze"});
    ASSERT_EQ(stiff.code, 0) << stiff.err;
    const Json f = stiff.json()["Analysis"]["Figures"];
    EXPECT_EQ(f["SetpointChannel"], 1);
    EXPECT_EQ(f["FeedbackChannel"], 2);
    // The setpoint was not set in the project, so these are the defaults: a step from 10 % to 90
    // %, with half a percent of tolerance on either side.
    EXPECT_NEAR(f["SetpointBefore"].get<double>(), 10.0, 0.5);
    EXPECT_NEAR(f["SetpointAfter"].get<double>(), 90.0, 0.5);
    // 0.02 s are five samples of 4 ms.
    EXPECT_LE(f["deadtime"].get<double>(), 0.02);
    EXPECT_GT(f["t63"].get<double>(), 0.02);
    EXPECT_LT(f["t63"].get<double>(), 0.2);
    // For a plain lag the pressure has covered 63 % of the step after one time constant, 86 %
    // after two and 98 % after four, so the three times must come in this order.
    EXPECT_LT(f["t63"].get<double>(), f["t86"].get<double>());
    EXPECT_LT(f["t86"].get<double>(), f["t98"].get<double>());
    EXPECT_LT(f["overshoot"].get<double>(), 2.0);
    EXPECT_LT(std::abs(f["deviation"].get<double>()), 1.0);

    // Used for both valves below. The 0.15 s for t63 lies between the two, so the same limits pass
    // one recording and reject the other.
    const std::string limits = "t63<=0.15,overshoot<=5,deviation<=1";
    // The emulator now holds gain 1.0 in place of 4.0; the stiff recording is already saved in its
    // own project.
    prepare("soft.RGL", "1.0");
    const CliRun soft = cliOn(*valve, {"record", "soft.RGL", "--mode", "step", "--limits", limits});
    // A missed limit has its own code, 7, and the recording itself succeeded. A script can thus
    // tell a rejected valve from a failed test.
    EXPECT_EQ(soft.code, 7) << soft.err;
    EXPECT_NE(soft.err.find("outside the limits: t63<=0.15 ("), std::string::npos) << soft.err;
    EXPECT_NE(soft.out.find("Verdict=fail"), std::string::npos) << soft.out;

    // The saved projects give the same verdicts without the valve, and side by side.
    const CliRun accepted = cli({"analyze", "stiff.RGL", "--limits", limits});
    EXPECT_EQ(accepted.code, 0) << accepted.err;
    EXPECT_NE(accepted.out.find("Verdict=pass"), std::string::npos) << accepted.out;
    const CliRun both = cli({"--json", "analyze", "stiff.RGL", "--reference", "soft.RGL"});
    ASSERT_EQ(both.code, 0) << both.err;
    const Json a = both.json()["Analysis"]["Figures"];
    const Json b = both.json()["Analysis"]["Reference"];
    EXPECT_EQ(a["Project"], "stiff.RGL");
    EXPECT_EQ(b["Project"], "soft.RGL");
    for (const char* slower : {"rise", "t63", "t86", "t98", "settling"}) {
        // The factor 1.5 asks for a clear difference, well beyond the 4 ms grid of the samples.
        // Reference holds the soft valve, so its times are the longer ones.
        EXPECT_GT(b[slower].get<double>(), 1.5 * a[slower].get<double>()) << slower;
    }
    const CliRun table = cli({"analyze", "stiff.RGL", "--reference", "soft.RGL"});
    EXPECT_NE(table.out.find("stiff.RGL"), std::string::npos);
    EXPECT_NE(table.out.find("soft.RGL"), std::string::npos);
}

// Separates three kinds of refusal: 8 when the recording has no step to analyse, 1 when the
// request is wrong in itself, and 4 when a file is missing.
TEST_F(CliTest, AnalysisRefusesWhatHoldsNoStepWithItsOwnExitCode)
{
    newProject("roll.RGL");  // trigger mode, nothing recorded
    newProject("empty.RGL");
    // Mode 0 marks the project as a step recording, so it passes the mode check that stops
    // roll.RGL and fails later, on its empty samples.
    ASSERT_EQ(cli({"project", "set", "empty.RGL", "AcquisitionMode=0"}).code, 0);
    struct Case {
        std::vector<std::string> args;
        int code;
        const char* message;
    };
    const Case cases[] = {
        {{"analyze", "roll.RGL"},
         8,
         "roll.RGL: A step analysis needs a step recording; this one was recorded in Trigger Mode"},
        {{"analyze", "empty.RGL"}, 8, "The setpoint does not step"},
        {{"analyze", "empty.RGL", "--feedback-channel", "3"}, 8, "Analog Channel 3 is switched off"},
        {{"analyze", "empty.RGL", "--limits", "t64<=1"}, 1, "unknown figure \"t64\""},
        {{"analyze", "empty.RGL", "--limits", "t63<=0.8,"}, 1, "empty limit"},
        {{"analyze", "empty.RGL", "--setpoint-channel", "2", "--feedback-channel", "2"}, 1, "same channel"},
        {{"analyze", "missing.RGL"}, 4, "no such file"},
        {{"analyze", "empty.RGL", "--reference", "missing.RGL"}, 4, "missing.RGL: no such file"},
        // Refused before any valve is asked: no port is given.
        {{"record", "roll.RGL", "--analyze"}, 1, "give --mode step"},
        {{"record", "roll.RGL", "--mode", "step", "--limits", "overshoot<=5s"}, 1, "\"5s\" is not a number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args[1]);
        const CliRun r = cli(c.args);
        EXPECT_EQ(r.code, c.code) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
    // The help has to name the figures that --limits accepts, so users need not learn them from
    // error messages.
    const CliRun help = cli({"analyze", "--help"});
    for (const char* name :
         {"deadtime", "rise", "t63", "t86", "t98", "overshoot", "settling", "deviation", "% of step"})
        EXPECT_NE(help.out.find(name), std::string::npos) << name;
}

// Truncates a good project at three places. 872 bytes is the shortest length accepted, 871 is one
// byte less, and 1300 ends inside a block.
TEST_F(CliTest, ShortProjectFilesLoadAsTheDesktopLoadsThemWithAWarning)
{
    const fs::path full = newProject("full.RGL");
    const std::string bytes = readFile(full);
    std::ofstream(dir_ / "short.RGL", std::ios::binary).write(bytes.data(), 872);
    // 1300 is 20 bytes past the start of the parameter set at 1280. A block that is only partly
    // there counts as missing, so the warning's list begins with ParameterSet.
    std::ofstream(dir_ / "cut.RGL", std::ios::binary).write(bytes.data(), 1300);
    std::ofstream(dir_ / "tiny.RGL", std::ios::binary).write(bytes.data(), 871);

    const CliRun shortShow = cli({"--json", "project", "show", "short.RGL"});
    ASSERT_EQ(shortShow.code, 0) << shortShow.err;
    EXPECT_NE(
        shortShow.err.find("short.RGL: short project file (872 of 173624 bytes); OperatingValues, "
                           "ParameterSet, ScopeSetup, CalibrationData, DeviceInfo, SampleStore missing"),
        std::string::npos)
        << shortShow.err;
    // The copy keeps the name stored in its first block, which shows that this block was read from
    // the file while the blocks after it took their defaults.
    EXPECT_EQ(shortShow.json()["ProjectInfo"]["FileName"], "full.RGL");
    EXPECT_EQ(shortShow.json()["ScopeSetup"]["AcquisitionTime"], 8);  // the defaults

    const CliRun cut = cli({"project", "set", "cut.RGL", "PWM_FREQUENCY=700"});
    ASSERT_EQ(cut.code, 0) << cut.err;
    EXPECT_NE(cut.err.find("(1300 of 173624 bytes); ParameterSet, ScopeSetup"), std::string::npos) << cut.err;
    EXPECT_EQ(fs::file_size(dir_ / "cut.RGL"), kProjectSize);  // saved whole
    // The new value has to be in the file at its usual offset; the missing blocks were filled in
    // before the save.
    EXPECT_EQ(int32At(readFile(dir_ / "cut.RGL"), kPwmFrequencyOffset), 700);

    // Not even the first block: no project.
    const CliRun tiny = cli({"project", "show", "tiny.RGL"});
    EXPECT_EQ(tiny.code, 4);
    EXPECT_NE(tiny.err.find("not a project file (871 bytes"), std::string::npos) << tiny.err;

    const CliRun whole = cli({"project", "show", "full.RGL"});
    EXPECT_EQ(whole.code, 0);
    // The warning belongs to short files: a whole one is shown without a word on standard error.
    EXPECT_EQ(whole.err, "");
}

// The name has 36 + 4 = 40 characters, and the project's field keeps the first 29, so the
// extension is lost from the stored name. The file on disk keeps its full name, as the second
// command shows by opening it.
TEST_F(CliTest, AFileNameCutToTheProjectsFieldIsReportedWhenItIsStored)
{
    const std::string name = std::string(36, 'n') + ".RGL";
    const CliRun created = cli({"project", "new", name});
    ASSERT_EQ(created.code, 0) << created.err;
    EXPECT_NE(created.err.find("stored as '" + std::string(29, 'n') + "'"), std::string::npos) << created.err;
    // Later saves store the same cut name: nothing new to report.
    const CliRun set = cli({"project", "set", name, "PWM_FREQUENCY=700"});
    ASSERT_EQ(set.code, 0) << set.err;
    EXPECT_EQ(set.err, "");
}

// Puts things that are no regular file in the place of the two settings files. The tool must go on
// with its defaults, say so once, and leave what it found as it is.
TEST_F(CliTest, SettingsFilesThatCannotBeUsedAreReportedOnceNeverAbortOrHang)
{
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;
    };
    const Case cases[] = {
        {"directory", [](const fs::path& p) { fs::create_directory(p); }},
        {"fifo", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
        {"link to /dev/zero", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* file : {"RGL_para.ini", "RGL_com.ini"}) {
            SCOPED_TRACE(file);
            const fs::path settings = dir_ / file;
            fs::remove_all(settings);
            c.make(settings);
            // symlink_status looks at the link itself and not at /dev/zero behind it, so a link
            // that was replaced by a file is noticed too.
            const auto type = fs::symlink_status(settings).type();
            const bool para = std::string(file) == "RGL_para.ini";
            fs::remove(dir_ / "x.RGL");
            // The command has to be one that reads the file in question: a new project takes its
            // values from the profile, and a device command looks at the link settings.
            const CliRun r = para ? cliWithin(std::chrono::seconds(10), {"project", "new", "x.RGL"})
                                  : cliWithin(std::chrono::seconds(10), {"--testsio", "device-info"});
            EXPECT_EQ(r.code, 0) << r.err;
            const std::string told = settings.string() + ": not a regular file; the defaults are used\n";
            const std::size_t at = r.err.find(told);
            EXPECT_NE(at, std::string::npos) << r.err;
            // Searching again from just past the first match finds a second copy of the message;
            // npos proves that there is none.
            EXPECT_EQ(r.err.find(told, at + 1), std::string::npos) << "told more than once: " << r.err;
            EXPECT_EQ(fs::symlink_status(settings).type(), type);
            fs::remove_all(settings);
        }
    }

    // A UTF-16 profile is read as what it is.
    std::u16string text = u"\uFEFF[CONTROL_PARAMETER]\r\nVALUE_PWM_FREQUENCY=700\r\n";
    std::string bytes;
    // Low byte first, so the mark U+FEFF at the start comes out as FF FE, the sign of
    // little-endian UTF-16.
    for (char16_t u : text) bytes += {static_cast<char>(u & 0xFF), static_cast<char>(u >> 8)};
    std::ofstream(dir_ / "RGL_para.ini", std::ios::binary) << bytes;
    const CliRun utf16 = cli({"--json", "project", "new", "y.RGL"});
    ASSERT_EQ(utf16.code, 0) << utf16.err;
    EXPECT_EQ(utf16.json()["ParameterSet"]["PWM_FREQUENCY"], 700);
    EXPECT_EQ(readFile(dir_ / "RGL_para.ini"), bytes);
}

// Runs the tool without root's rights and checks two promises of a save: a read-only project is
// refused, and a shared project keeps its owner and mode. The second part needs root to set up the
// foreign file.
TEST_F(CliTest, AnUnprivilegedSaveHonoursReadOnlyFilesAndKeepsTheOwner)
{
    // Permissions do not bind root: as root, the tool runs as the user nobody.
    std::function<void()> asUser;
    uid_t user = ::geteuid();
    if (user == 0) {
        const passwd* nobody = ::getpwnam("nobody");
        if (nobody == nullptr) GTEST_SKIP() << "no unprivileged user (nobody) to run the tool as";
        user = nobody->pw_uid;
        const gid_t group = nobody->pw_gid;
        asUser = [user, group] {
            // The order is fixed: the groups go first and the user id last, since after setuid the
            // process has no right left to change its groups. Continuing after a failure would run
            // the tool with root's rights, so the child exits instead.
            if (::setgroups(0, nullptr) != 0 || ::setgid(group) != 0 || ::setuid(user) != 0) ::_exit(125);
        };
        // The build may live where that user cannot reach the tool.
        const pid_t probe = ::fork();
        if (probe == 0) {
            // access() checks with the real user id. That fits here, since setuid called by root
            // changes the real id along with the effective one.
            asUser();
            ::_exit(::access(kCli.c_str(), X_OK) == 0 ? 0 : 1);
        }
        int status = 0;
        ::waitpid(probe, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            GTEST_SKIP() << "the user nobody cannot run " << kCli;
        // The user owns the directory, as a user owns the folder of their projects.
        ASSERT_EQ(::chown(dir_.c_str(), user, group), 0);
    }
    const fs::path mine = newProject("mine.RGL");
    // A group of -1 leaves the group as it is. The user has to own the file for the test to show
    // that even an owner is held to the read-only mode.
    ASSERT_EQ(::chown(mine.c_str(), user, static_cast<gid_t>(-1)), 0);
    ASSERT_EQ(::chmod(mine.c_str(), 0444), 0);
    const std::string before = readFile(mine);

    // The directory is writable, so a save that renamed a new file over the old one would get past
    // the 0444 mode. Code 4 and "Permission denied" show that the file's own permission was tried
    // first.
    const CliRun readOnly = cli({"project", "set", "mine.RGL", "PWM_FREQUENCY=700"}, asUser);
    EXPECT_EQ(readOnly.code, 4) << readOnly.err;
    EXPECT_NE(readOnly.err.find("cannot write mine.RGL: open: Permission denied"), std::string::npos)
        << readOnly.err;
    // Compared with == inside EXPECT_TRUE, so a failure does not print two projects of 173624
    // bytes.
    EXPECT_TRUE(readFile(mine) == before) << "the read-only project changed";
    struct stat st {};
    ASSERT_EQ(::stat(mine.c_str(), &st), 0);
    // The mask leaves the permission bits and drops the file type.
    EXPECT_EQ(st.st_mode & 07777, 0444u);
    EXPECT_TRUE(temporariesBeside(dir_, "mine.RGL").empty());

    // A file another user owns and lets everyone write stays theirs.
    if (::geteuid() != 0) return;  // only root can make a file another user's
    // Created by a run without the hook and so owned by root; mode 0666 then opens it to the other
    // user.
    const fs::path theirs = newProject("theirs.RGL");
    ASSERT_EQ(::chmod(theirs.c_str(), 0666), 0);
    const CliRun shared = cli({"project", "set", "theirs.RGL", "PWM_FREQUENCY=700"}, asUser);
    ASSERT_EQ(shared.code, 0) << shared.err;
    ASSERT_EQ(::stat(theirs.c_str(), &st), 0);
    // A file put in by a rename would belong to the user who saved. Owner 0 together with the new
    // value below means that the content was renewed and the ownership kept.
    EXPECT_EQ(st.st_uid, 0u);
    EXPECT_EQ(st.st_mode & 07777, 0666u);
    EXPECT_EQ(int32At(readFile(theirs), kPwmFrequencyOffset), 700);
}

// Kills the tool at random moments of a save and checks after each kill that the project is
// complete and either old or new. A final part makes the save fail on a file size limit and
// expects the old project unchanged.
TEST_F(CliTest, AKilledOrFailedSaveLeavesTheOldOrTheNewProjectWholeAndNoTemporaryFile)
{
    const fs::path project = newProject("p.RGL");
    std::string current = readFile(project);
    ASSERT_EQ(current.size(), kProjectSize);

    // How long a whole save takes here, so the kills land all over it.
    auto timedRun = [&](int value) {
        const auto t0 = std::chrono::steady_clock::now();
        const CliRun r = cli({"project", "set", "p.RGL", "PWM_FREQUENCY=" + std::to_string(value)});
        EXPECT_EQ(r.code, 0) << r.err;
        return std::chrono::steady_clock::now() - t0;
    };
    // The longest of three runs, so the delays reach to the end of a slow save as well.
    auto runTime = std::max({timedRun(40), timedRun(50), timedRun(60)});
    // Read again after the timing runs, as they changed the PWM frequency; the loop compares with
    // the file as it is now.
    current = readFile(project);

    // A fixed seed gives the same random sequence on every run; the delays still scale with the
    // measured time.
    std::mt19937 random(20240611);
    std::uniform_int_distribution<long> moment(
        0, std::chrono::duration_cast<std::chrono::microseconds>(runTime).count());
    int kept = 0, replaced = 0, finished = 0, straysSeen = 0;
    constexpr int kKills = 220;
    for (int i = 0; i < kKills; ++i) {
        // Gives 30, 40, ... 1920 and starts over after 190 rounds, which stays inside 20..2000, so
        // the value is stored as sent. Neighbouring rounds use different values, and that tells a
        // replaced project from a kept one.
        const int value = 30 + 10 * (i % 190);
        const pid_t pid = start({"project", "set", "p.RGL", "PWM_FREQUENCY=" + std::to_string(value)});
        std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
        const bool killed = ::kill(pid, SIGKILL) == 0;
        int status = 0;
        ::waitpid(pid, &status, 0);
        // kill also succeeds on a process that has ended but was not yet collected, so its result
        // alone proves nothing. The wait status tells whether SIGKILL really ended the run.
        if (!(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) || !killed) ++finished;

        const std::string now = readFile(project);
        // A file cut short or emptied by the kill fails here, before anything is compared by
        // offset.
        ASSERT_EQ(now.size(), kProjectSize) << "kill " << i;
        std::string masked = now;
        // Puts the old frequency back into a copy of the new file. If the copy then equals the old
        // project, the save changed those four bytes and nothing else.
        masked.replace(kPwmFrequencyOffset, 4, current, kPwmFrequencyOffset, 4);
        ASSERT_TRUE(masked == current) << "kill " << i << ": more than the one field changed";
        const std::int32_t stored = int32At(now, kPwmFrequencyOffset);
        if (now == current) {
            ++kept;
        } else {
            // The file differs from the old one, so it must hold exactly this round's value; a
            // mixture of both has no way through.
            ASSERT_EQ(stored, value) << "kill " << i;
            ++replaced;
        }
        // The next round starts from what is on disk now, whether it was kept or replaced.
        current = now;
        // A temporary file a kill left is removed by the next save: they never pile up.
        const std::size_t strays = temporariesBeside(dir_, "p.RGL").size();
        ASSERT_LE(strays, 1u) << "kill " << i;
        straysSeen += static_cast<int>(strays);
    }
    // A save that runs to its end must also clear away what the last kill may have left.
    const CliRun last = cli({"project", "set", "p.RGL", "PWM_FREQUENCY=1990"});
    ASSERT_EQ(last.code, 0) << last.err;
    EXPECT_TRUE(temporariesBeside(dir_, "p.RGL").empty());
    EXPECT_EQ(int32At(readFile(project), kPwmFrequencyOffset), 1990);
    std::cout << "[ figures  ] " << kKills << " kills over a "
              << std::chrono::duration_cast<std::chrono::milliseconds>(runTime).count()
              << " ms save: " << kept << " kept the old project, " << replaced << " held the new one ("
              << finished << " runs ended before the kill); temporary files seen after a kill: " << straysSeen
              << "\n";
    // Both outcomes have to occur. If one were missing, the kills would all have fallen on one
    // side of the moment the file is replaced, and the loop would have proved little.
    EXPECT_GT(kept, 0);
    EXPECT_GT(replaced, 0);

    // A file system that takes no more: the old file stays, the system's words are reported.
    const std::string before = readFile(project);
    const CliRun full = cli({"project", "set", "p.RGL", "PWM_FREQUENCY=500"}, [] {
        // A project has 173624 bytes, so the write fails on its way at 100000. Passing the limit
        // also raises SIGXFSZ, whose default action ends the process; code 4 with a message is
        // possible only if the tool outlives that signal.
        const rlimit limit{100000, 100000};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(125);
    });
    EXPECT_EQ(full.code, 4) << full.err;
    EXPECT_NE(full.err.find("cannot write p.RGL: write: File too large"), std::string::npos) << full.err;
    EXPECT_TRUE(readFile(project) == before) << "a failed save changed the project";
    EXPECT_TRUE(temporariesBeside(dir_, "p.RGL").empty());
}

}  // namespace

namespace {

// compare's rows as "Parameter First Second", from its JSON.
std::vector<std::string> comparedRows(const Json& j)
{
    std::vector<std::string> rows;
    for (const Json& d : j["Differences"])
        rows.push_back(d["Parameter"].get<std::string>() + " " + d["First"].get<std::string>() + " " +
                       d["Second"].get<std::string>());
    return rows;
}

}  // namespace

// Compares two new projects, then changes four parameters in one of them. Equal projects give 0
// and different ones 6, so a script can decide by the exit code.
TEST_F(CliTest, CompareListsTwoProjectsDifferencesAsThePagesShowThem)
{
    newProject("a.RGL");
    newProject("b.RGL");
    const CliRun same = cli({"compare", "a.RGL", "b.RGL"});
    EXPECT_EQ(same.code, 0) << same.err;
    EXPECT_NE(same.out.find("Count=0\n"), std::string::npos) << same.out;

    ASSERT_EQ(cli({"project", "set", "b.RGL", "PROPORTIONAL_GAIN=2.5", "CONTROLLER_STRUCTURE=1",
                   "DELAY_TIME=3", "SETPOINT_RANGE_DETECTION=1"})
                  .code,
              0);
    const CliRun text = cli({"compare", "a.RGL", "b.RGL"});
    EXPECT_EQ(text.code, 6);
    EXPECT_NE(text.err.find("4 of 54 parameters differ"), std::string::npos) << text.err;
    // A table: the page, the parameter and both values, columns aligned.
    EXPECT_NE(text.out.find("Page      Parameter                 a.RGL         b.RGL\n"), std::string::npos)
        << text.out;
    EXPECT_NE(text.out.find("Control   CONTROLLER_STRUCTURE      P-Controller  PI-Controller\n"),
              std::string::npos)
        << text.out;
    EXPECT_NE(text.out.find("Count=4\n"), std::string::npos);

    const CliRun json = cli({"--json", "compare", "a.RGL", "b.RGL"});
    EXPECT_EQ(json.code, 6);
    const Json j = json.json();
    // The rows show what the pages show and not what is stored: DELAY_TIME was set to 3 and
    // appears as 20, next to 5 for the default.
    EXPECT_EQ(comparedRows(j),
              (std::vector<std::string>{"PROPORTIONAL_GAIN 1.0 2.5",
                                        "CONTROLLER_STRUCTURE P-Controller PI-Controller", "DELAY_TIME 5 20",
                                        "SETPOINT_RANGE_DETECTION Off > 20 mA"}));
    EXPECT_EQ(j["Differences"][3]["Page"], "ERROR");
    EXPECT_EQ(j["Count"], 4);
    EXPECT_EQ(j["ExitCode"], 6);

    // Values the pages show alike are alike: 2.54 is shown as 2.5.
    ASSERT_EQ(cli({"project", "set", "a.RGL", "PROPORTIONAL_GAIN=2.5", "CONTROLLER_STRUCTURE=1",
                   "DELAY_TIME=3", "SETPOINT_RANGE_DETECTION=1"})
                  .code,
              0);
    // Stored as bits, since "project set" would round it. 0x402290FF is 1.27005 * 2 = 2.5401,
    // which differs from the other project's 2.5 in the file but reads 2.5 on the page.
    patchInt32(dir_ / "a.RGL", kParameterSetOffset + 0x10, 0x402290FF);  // 2.5401... as a float
    EXPECT_EQ(cli({"compare", "a.RGL", "b.RGL"}).code, 0);

    EXPECT_EQ(cli({"compare", "a.RGL", "missing.RGL"}).code, 4);
    EXPECT_EQ(cli({"compare"}).code, 1);
}

// With one file named, the valve is the other side. Just after a write both must agree; after two
// changes in the project the list has to hold these two and no others.
TEST_F(CliTest, CompareAProjectWithTheValve)
{
    auto valve = emulator();
    newProject("job.RGL");
    ASSERT_EQ(cliOn(*valve, {"write-parameters", "job.RGL"}).code, 0);
    const CliRun same = cliOn(*valve, {"--json", "compare", "job.RGL"});
    EXPECT_EQ(same.code, 0) << same.err;
    EXPECT_EQ(same.json()["Second"], "valve");
    EXPECT_EQ(same.json()["Port"], valve->path());

    ASSERT_EQ(cli({"project", "set", "job.RGL", "PWM_FREQUENCY=1230", "LED_GREEN=3"}).code, 0);
    const CliRun differs = cliOn(*valve, {"--json", "compare", "job.RGL"});
    EXPECT_EQ(differs.code, 6) << differs.err;
    EXPECT_EQ(comparedRows(differs.json()),
              (std::vector<std::string>{"PWM_FREQUENCY 1230 20", "LED_GREEN Overtemp. Disabled"}));

    // The simulator was not written to, so it differs from the project, and the report names it
    // where a port would otherwise stand.
    const CliRun simulator = cli({"--testsio", "compare", "job.RGL"});
    EXPECT_EQ(simulator.code, 6) << simulator.err;
    EXPECT_NE(simulator.out.find("Port=the built-in simulator\n"), std::string::npos) << simulator.out;
}

// The outputs a user names: a file is replaced whole, anything else is written in place and
// stays what it is, and the project a command reads is never its output.
TEST_F(CliTest, OutputsKeepDevicesAndPipesAndNeverReplaceTheirProject)
{
    // Report and plot depend on how the tool was built; the help text tells whether they are
    // there.
    if (cli({"--help"}).out.find("report") == npos) GTEST_SKIP() << "built without report and plot";
    const fs::path project = newProject("job.RGL");
    ASSERT_EQ(cli({"project", "set", "job.RGL", "AcquisitionTime=4"}).code, 0);
    // A hard link is the same file under an unrelated name. A tool that compared path texts would
    // take it for a different file and overwrite the project.
    fs::create_hard_link(project, dir_ / "same.pdf");
    const std::string before = readFile(project);
    struct Case {
        std::vector<std::string> args;
        const char* option;
    };
    // The same project reached as the same name, through the hard link, by its absolute path, and
    // as the CSV of a recording.
    const Case sameFile[] = {
        {{"report", "job.RGL", "--pdf", "job.RGL"}, "--pdf"},
        {{"report", "job.RGL", "--pdf", "./same.pdf"}, "--pdf"},
        {{"plot", "job.RGL", "--png", (dir_ / "job.RGL").string()}, "--png"},
        {{"--testsio", "record", "job.RGL", "--mode", "step", "--csv", "same.pdf"}, "--csv"},
    };
    for (const Case& c : sameFile) {
        SCOPED_TRACE(c.args[0] + " " + c.args.back());
        const CliRun r = cli(c.args);
        EXPECT_EQ(r.code, 1) << r.err;
        EXPECT_NE(r.err.find(std::string(c.option) + " "), npos) << r.err;
        EXPECT_NE(r.err.find("is the project file itself; nothing written"), npos) << r.err;
        EXPECT_EQ(readFile(project), before);
    }

    // A FIFO with a reader gets the whole document and stays a FIFO.
    const fs::path fifo = dir_ / "pipe.pdf";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string piped;
    // Opening a FIFO for reading waits for a writer, so the reader needs a thread of its own while
    // the tool runs as the writer.
    std::thread reader([&] {
        std::ifstream in(fifo, std::ios::binary);
        piped.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    });
    const CliRun toFifo = cli({"report", "job.RGL", "--pages", "parameters", "--pdf", fifo.string()});
    // Should the tool not have opened the FIFO, the reader must not wait for it for ever.
    if (const int release = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK); release >= 0) ::close(release);
    // piped is filled by the thread, so it may be looked at only after the join.
    reader.join();
    EXPECT_EQ(toFifo.code, 0) << toFifo.err;
    EXPECT_TRUE(fs::is_fifo(fifo));
    EXPECT_EQ(piped.rfind("%PDF-", 0), 0u);
    // The PDF end mark shows that the document was not cut off on its way through the pipe.
    EXPECT_NE(piped.find("%%EOF"), npos) << "the document is complete";

    // A name that is not UTF-8 is kept byte for byte. Run as cron runs it, without a session's
    // runtime directory, the tool says nothing but its result.
    const std::string odd = "n\xff.png";
    const CliRun named = cli({"plot", "job.RGL", "--png", odd}, [] { ::unsetenv("XDG_RUNTIME_DIR"); });
    EXPECT_EQ(named.code, 0) << named.err;
    EXPECT_EQ(named.err, "");
    // A PNG file begins with one byte that is no letter, followed by the letters PNG, hence the
    // start at 1.
    EXPECT_EQ(readFile(dir_ / odd).substr(1, 3), "PNG");
    EXPECT_FALSE(fs::exists(dir_ / "n\xEF\xBF\xBD.png"));

    // A full device refuses the document: an error, and the device stays a device.
    const fs::path full = dir_ / "full";
    if (::mknod(full.c_str(), S_IFCHR | 0666, makedev(1, 7)) != 0)
        GTEST_SKIP() << "cannot make a device node";
    // The same device number as in the standard output test. A write error has to come back as 4
    // with the system's words, from both drawing commands.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"report", "job.RGL", "--pdf", "full"},
          std::vector<std::string>{"plot", "job.RGL", "--png", "full"}}) {
        SCOPED_TRACE(args[0]);
        const CliRun r = cli(args);
        EXPECT_EQ(r.code, 4) << r.err;
        EXPECT_NE(r.err.find("cannot write full: write: No space left on device"), npos) << r.err;
        EXPECT_TRUE(fs::is_character_file(full));
    }
}

// A project whose samples or set-up were damaged: refused with the reason, never analysed or
// drawn as if it were a recording.
TEST_F(CliTest, DamagedRecordingsAndLimitsAreRefusedWithTheirReason)
{
    // The sample store fills the rest of the project: 173624 - 10424 = 163200 bytes, which is room
    // for eight channels of 5100 four-byte samples.
    constexpr std::size_t kSampleStoreOffset = 10424;
    newProject("nan.RGL");
    ASSERT_EQ(cli({"project", "set", "nan.RGL", "AcquisitionMode=0", "AcquisitionTime=4"}).code, 0);
    // Analog channel 2 (the feedback), sample 100: a quiet NaN.
    patchInt32(dir_ / "nan.RGL", kSampleStoreOffset + (5100 + 100) * 4, 0x7fc00000);
    newProject("zero.RGL");
    patchInt32(dir_ / "zero.RGL", kScopeSetupOffset + 0x04, 0);  // AcquisitionTime 0
    struct Case {
        std::vector<std::string> args;
        int code;
        const char* message;
    };
    // The rows with bad limits use the damaged project on purpose: they must end with 1 and not
    // with the 8 of the first row, so the limits are checked before the samples.
    const Case cases[] = {
        {{"analyze", "nan.RGL"}, 8, "no number at 0.400 s"},
        {{"analyze", "nan.RGL", "--limits", ""}, 1, "--limits: no limits given"},
        {{"analyze", "nan.RGL", "--limits", "t63<=0.5,t63>=1"}, 1, "contradictory limits"},
        {{"analyze", "nan.RGL", "--limits", "overshoot>-1"}, 1, "always met"},
        {{"record", "nan.RGL", "--limits", " "}, 1, "no limits given"},
        {{"plot", "zero.RGL", "--png", "z.png"}, 11, "AcquisitionTime holds 0"},
        {{"report", "zero.RGL", "--pdf", "z.pdf"}, 11, "AcquisitionTime holds 0"},
    };
    const bool drawing = cli({"--help"}).out.find("report") != npos;
    for (const Case& c : cases) {
        // A build without drawing does not know these two commands; the analysis rows still run
        // there.
        if (!drawing && (c.args[0] == "plot" || c.args[0] == "report")) continue;
        SCOPED_TRACE(c.args[0] + " " + c.args.back());
        const CliRun r = cli(c.args);
        EXPECT_EQ(r.code, c.code) << r.err;
        EXPECT_NE(r.err.find(c.message), npos) << r.err;
    }
    EXPECT_FALSE(fs::exists(dir_ / "z.png"));
    // The parameter pages need no recording.
    if (drawing) {
        EXPECT_EQ(cli({"report", "zero.RGL", "--pages", "parameters", "--pdf", "p.pdf"}).code, 0);
    }
}

// Gives "compare" four kinds of wrong file. Each has to be refused with 4 and a message that says
// what was found, not just that it could not be used.
TEST_F(CliTest, FilesThatAreNoProjectSayWhatTheyAreNot)
{
    newProject("a.RGL");
    fs::create_symlink("loop.RGL", dir_ / "loop.RGL");
    std::ofstream(dir_ / "doc.RGL", std::ios::binary) << "%PDF-1.4\n" << std::string(20000, 'x');
    // Exactly the right size, so a check of the length alone would accept it; this one has to fail
    // on the missing version mark.
    std::ofstream(dir_ / "zeros.RGL", std::ios::binary) << std::string(kProjectSize, '\0');
    // One byte more than a project: the length has to match from above too, unlike short files,
    // which are loaded with a warning.
    std::ofstream(dir_ / "long.RGL", std::ios::binary) << std::string(kProjectSize + 1, '\0');
    struct Case {
        const char* file;
        const char* message;
    };
    const Case cases[] = {
        {"loop.RGL", "loop.RGL: a loop of symbolic links, no file"},
        {"doc.RGL", "doc.RGL: a PDF document, not a project file"},
        {"zeros.RGL", "zeros.RGL: not a project file (no project version mark at byte 9544)"},
        {"long.RGL", "long.RGL: not a project file (173625 bytes; a project file holds 173624)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const CliRun r = cli({"compare", "a.RGL", c.file});
        EXPECT_EQ(r.code, 4) << r.err;
        EXPECT_NE(r.err.find(c.message), npos) << r.err;
    }
}

// The second file is a copy with one damaged field and a terminal control sequence in its name.
// The difference is reported as such with code 6, the damage is marked, and the name is printed in
// escaped form.
TEST_F(CliTest, CompareFlagsDamagedValuesAndEscapesNames)
{
    newProject("a.RGL");
    const fs::path odd = dir_ / "b\x1b[2J.RGL";
    fs::copy_file(dir_ / "a.RGL", odd);
    patchInt32(odd, kPwmFrequencyOffset, -1425192345);
    const CliRun r = cli({"compare", "a.RGL", odd.filename().string()});
    EXPECT_EQ(r.code, 6) << r.err;
    EXPECT_NE(r.out.find("-1425192345 (damaged: outside 20..2000)"), npos) << r.out;
    EXPECT_NE(r.err.find("1 of them hold a value outside its range"), npos) << r.err;
    // Checks both streams, as the name appears in the table as well as in the message. A raw
    // escape byte in either could clear the user's terminal.
    for (const std::string& printed : {r.out, r.err}) {
        EXPECT_EQ(printed.find('\x1b'), npos) << printed;
        EXPECT_NE(printed.find("b\\x1b[2J.RGL"), npos) << printed;
    }
    const Json j = cli({"--json", "compare", "a.RGL", odd.filename().string()}).json();
    EXPECT_EQ(j["Differences"][0]["Parameter"], "PWM_FREQUENCY");
    // The flag is kept per side, so a script can tell which of the two files holds the bad value.
    EXPECT_EQ(j["Differences"][0]["SecondDamaged"], true);
    EXPECT_EQ(j["Differences"][0]["FirstDamaged"], false);
}

// Gives a good and a bad assignment in one command and expects the settings file to stay as it
// was. A second part does the same with a file whose encoding the tool cannot read.
TEST_F(CliTest, PortAssignmentsChangeAllOrNothingAndDamagedSettingsAreNamed)
{
    const fs::path ini = dir_ / "RGL_com.ini";
    ASSERT_EQ(cli({"ports", "--assign", "COM2=/dev/ttyUSB7"}).code, 0);
    // The content after a successful assignment, and the reference for the refused ones: a COM3
    // entry in the file would mean that the first half was saved.
    const std::string good = readFile(ini);
    for (const char* refused : {"COM1= ", "COM1=\t", "COM1=/dev/a\nb"}) {
        SCOPED_TRACE(refused);
        const CliRun r = cli({"ports", "--assign", "COM3=/dev/ttyUSB3", "--assign", refused});
        EXPECT_EQ(r.code, 1) << r.err;
        EXPECT_EQ(readFile(ini), good);
    }

    // A file the tool cannot read is named by the listing, and an assignment leaves it alone.
    // UTF-16 without a byte-order mark.
    std::string utf16;
    // Puts a zero byte after each character, which is little-endian UTF-16 for plain ASCII text.
    for (char c : std::string("[PORT-DEVICES]\r\nCOM1=/dev/ttyUSB5\r\n")) utf16 += {c, '\0'};
    std::ofstream(ini, std::ios::binary) << utf16;
    const CliRun listed = cli({"ports"});
    // Listing still works and only adds a note, whereas the assignment below ends with 4: saving
    // would replace entries that the tool could not read.
    EXPECT_EQ(listed.code, 0) << listed.err;
    EXPECT_NE(listed.err.find("RGL_com.ini: not readable text"), npos) << listed.err;
    const CliRun assigned = cli({"ports", "--assign", "COM1=/dev/ttyUSB0"});
    EXPECT_EQ(assigned.code, 4);
    EXPECT_NE(assigned.err.find("RGL_com.ini in"), npos) << assigned.err;
    EXPECT_NE(assigned.err.find("not changed"), npos) << assigned.err;
    EXPECT_NE(assigned.err.find("not readable text"), npos) << assigned.err;
    EXPECT_EQ(readFile(ini), utf16);
}

// Waits until `file` holds `text` or the process has ended; bounded by the process's own
// deadlines, not by a guess at the machine's speed. False when the process ended first.
bool seenWhileRunning(pid_t pid, const fs::path& file, const std::string& text)
{
    while (readFile(file).find(text) == npos) {
        // Ended (left for finish() to collect)?
        siginfo_t info{};
        // WNOWAIT looks at the child without collecting it, so finish() can still fetch its exit
        // status. With WNOHANG and no change, si_pid stays 0; that is why info is zeroed first.
        if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0 ||
            info.si_pid != 0)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// Signals a write while it waits for a held-back answer. The command has to end with 9, name the
// signal, and say what state the valve may be in, which depends on what was being written.
TEST_F(CliTest, ASignalEndsAWriteBetweenTelegramsAndSaysWhatTheValveMayHold)
{
    const fs::path log = dir_ / "valve.log";
    newProject("job.RGL");
    patchInt32(dir_ / "job.RGL", kMatrixWriteEnable, 1);  // as factory project files carry it
    struct Case {
        std::vector<std::string> args;
        const char* answered;  // telegrams answered before the one held back
        int signal;
        const char* held;
    };
    const Case cases[] = {
        {{"write-parameters", "job.RGL"},
         "12",
         SIGINT,
         "The valve may hold a partly written parameter set: write again or read it back."},
        {{"calibration", "write", "job.RGL"},
         "12",
         SIGTERM,
         "The valve may hold a partly written calibration: write again or read it back."},
        // The rate test, then the setpoint's one telegram.
        {{"setpoint", "50"}, "1", SIGINT, "The valve may or may not have taken what was sent: read it back."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0]);
        // The next case looks for "held back" in this same file; a log left from the previous case
        // would answer at once and the signal would come too early.
        fs::remove(log);
        // The next answer is held back for less than the engine waits for one, so the write is
        // under way when the signal comes.
        auto valve = emulator({"--delay-after", c.answered, "--delay", "9000", "--log", log.string()});
        std::vector<std::string> args = c.args;
        // Without the backup's reads in front, the count runs from the write's first telegram.
        args.insert(args.begin(), {"--port", valve->path(), "--no-backup"});
        const pid_t pid = start(args);
        // Waits for the emulator's own word that it holds an answer back, so the signal falls into
        // the write whatever the speed of the machine.
        ASSERT_TRUE(seenWhileRunning(pid, log, "held back")) << readFile(log);
        ::kill(pid, c.signal);
        const CliRun r = finish(pid);
        EXPECT_EQ(r.code, 9) << r.err;
        EXPECT_NE(r.err.find(c.signal == SIGINT ? "interrupted by SIGINT" : "interrupted by SIGTERM"), npos)
            << r.err;
        EXPECT_NE(r.err.find(c.held), npos) << r.err;
    }
    const CliRun help = cli({"--help"});
    EXPECT_NE(help.out.find("9  interrupted"), npos) << help.out;
}

TEST_F(CliTest, CtrlCEndsARecordingOnASilentValveWithinASecondOfSilence)
{
    const fs::path log = dir_ / "valve.log";
    // Five answers cover the rate test and the recording's set-up, so the stream starts and then
    // nothing more comes from the valve.
    auto valve = emulator({"--silent-after", "5", "--log", log.string()});
    const fs::path project = newProject("job.RGL");
    const std::string before = readFile(project);
    // A roll recording: it runs until it is stopped.
    const pid_t pid = start({"--port", valve->path(), "record", "job.RGL", "--timeout", "300"});
    // An ASSERT, since a signal sent to a tool that has already ended would make the checks below
    // meaningless.
    ASSERT_TRUE(seenWhileRunning(pid, log, "stream started")) << readFile(log);
    ::kill(pid, SIGINT);
    const auto signalled = std::chrono::steady_clock::now();
    const CliRun r = finish(pid);
    // Stopping a silent valve the engine's way waits out the link's 10 s answer deadline
    // (four times over); the command does not wait for even one of them.
    EXPECT_LT(std::chrono::steady_clock::now() - signalled, std::chrono::seconds(10));
    EXPECT_EQ(r.code, 9) << r.err;
    EXPECT_NE(r.err.find("once more to quit at once"), npos) << r.err;
    EXPECT_NE(r.err.find("interrupted by SIGINT (Ctrl-C); the valve on " + valve->path() +
                         " has sent nothing for a second"),
              npos)
        << r.err;
    EXPECT_NE(r.err.find("nothing saved"), npos) << r.err;
    EXPECT_EQ(readFile(project), before);
}

TEST_F(CliTest, ASecondCtrlCEndsAStopTheValveKeepsRefusing)
{
    // The valve streams on but refuses the stop (PAS), so the engine retries it: the line is
    // busy, and only a second Ctrl-C cuts the wait short.
    const fs::path log = dir_ / "valve.log";
    auto valve = emulator({"--nak-after", "5", "--log", log.string()});
    const fs::path project = newProject("job.RGL");
    const std::string before = readFile(project);
    const pid_t pid = start({"--port", valve->path(), "record", "job.RGL", "--timeout", "300"});
    ASSERT_TRUE(seenWhileRunning(pid, log, "stream started")) << readFile(log);
    ::kill(pid, SIGINT);
    // Waits for the tool's answer to the first signal before sending the second. Two SIGINTs sent
    // back to back may arrive as one, since pending signals of the same kind are not counted.
    ASSERT_TRUE(seenWhileRunning(pid, dir_ / ".stderr", "once more to quit at once"));
    ::kill(pid, SIGINT);
    const CliRun r = finish(pid);
    EXPECT_EQ(r.code, 9) << r.err;
    // The message differs from that of a normal interrupt: the stop was not confirmed, so the user
    // has to know that the valve may still be sending.
    EXPECT_NE(r.err.find("interrupted while stopping the stream"), npos) << r.err;
    EXPECT_NE(r.err.find("the valve may still be streaming, nothing saved"), npos) << r.err;
    EXPECT_EQ(readFile(project), before);
}

// A step recording on a line that spoils a byte now and then: a spoiled sample is a gap in
// the project, the CSV and the analysis, up to 1 % of the samples; beyond that the line is
// named, with the count, and nothing is saved.
TEST_F(CliTest, ANoisyLineLeavesGapsInAStepRecordingUpToItsLimitAndIsNamedBeyond)
{
    struct Case {
        const char* noise;
        bool accepted;
    };
    // Two noise levels on either side of the limit. 8 s at 4 ms are 2000 samples, and 1 % of them,
    // 20, may be missing.
    for (const Case c : {Case{"0.004", true}, Case{"0.02", false}}) {
        SCOPED_TRACE(c.noise);
        // Clean through the rate test and the step set-up (ten telegrams, the start included).
        auto valve = emulator({"--noise", c.noise, "--spoil-after", "10", "--seed", "3"});
        const std::string name = c.accepted ? "kept.RGL" : "refused.RGL";
        const fs::path project = newProject(name);
        ASSERT_EQ(
            cli({"project", "set", name, "AcquisitionTime=8", "SetpointBegin=20", "SetpointEnd=80"}).code, 0);
        const std::string before = readFile(project);
        fs::remove(dir_ / "rec.csv");
        const CliRun r =
            cliOn(*valve, {"--json", "record", name, "--mode", "step", "--csv", "rec.csv", "--analyze"});
        if (!c.accepted) {
            EXPECT_EQ(r.code, 2) << r.err;
            EXPECT_NE(r.err.find("record: a noisy line on " + valve->path() + " spoiled "), npos) << r.err;
            EXPECT_NE(
                r.err.find(" of 2000 samples, more than the 20 (1 %) a recording may miss; nothing saved"),
                npos)
                << r.err;
            // The name of a telegram means nothing to the user here; the message has to speak of
            // the line and the samples.
            EXPECT_EQ(r.err.find("SAS"), npos) << r.err;
            EXPECT_EQ(readFile(project), before);
            EXPECT_FALSE(fs::exists(dir_ / "rec.csv"));
            continue;
        }
        ASSERT_EQ(r.code, 0) << r.err;
        const Json j = r.json();
        const int gaps = j["Gaps"];
        // At least one gap is needed, or the accepted case would not test gaps at all.
        EXPECT_GT(gaps, 0);
        EXPECT_LE(gaps, 20);
        EXPECT_NE(r.err.find(std::to_string(gaps) + " of 2000 samples were spoiled on the line"), npos)
            << r.err;
        // The analysis skipped the gaps: figures, not a refusal of a value that is no number.
        const Json figures = j["Analysis"]["Figures"];
        ASSERT_TRUE(figures["t63"].is_number()) << r.out;
        // Gaps are left out of the count and not filled in: with 7 gaps the analysis would report
        // 1993 samples.
        EXPECT_EQ(figures["SampleCount"], 2000 - gaps);

        std::istringstream csv(readFile(dir_ / "rec.csv"));
        std::string line;
        std::getline(csv, line);
        // A gap row: its time, then an empty field for every column of the header.
        const std::string emptyFields(static_cast<std::size_t>(std::count(line.begin(), line.end(), ',')),
                                      ',');
        int rows = 0;
        int gapRows = 0;
        while (std::getline(csv, line)) {
            ++rows;
            // A gap has to be an empty field; the word nan would stop many programs that read the
            // CSV.
            EXPECT_EQ(line.find("nan"), npos) << line;
            if (line.substr(line.find(',')) == emptyFields) ++gapRows;
        }
        EXPECT_EQ(rows, 2000);
        EXPECT_EQ(gapRows, gaps);
        // The project keeps the gaps as gaps: its figures are the same when read back.
        const CliRun again = cli({"--json", "analyze", name});
        EXPECT_EQ(again.code, 0) << again.err;
        EXPECT_EQ(again.json()["Analysis"]["Figures"]["t63"], figures["t63"]) << again.out;
    }
}

// The emulator closes its terminal during the stream. Seen from the tool, the read fails in a way
// that could also be taken for noise or for a failed stop, and the message must name the real
// cause.
TEST_F(CliTest, ADeviceThatVanishesDuringAStepRecordingIsNamedAsGone)
{
    // Half a second into the stream the terminal closes.
    auto valve = emulator({"--hangup-after", "10"});
    const fs::path project = newProject("job.RGL");
    const std::string before = readFile(project);
    const CliRun r = cliOn(*valve, {"record", "job.RGL", "--mode", "step"});
    EXPECT_EQ(r.code, 2) << r.err;
    EXPECT_NE(r.err.find("the device " + valve->path() + " disappeared"), npos) << r.err;
    // Neither a noisy line nor a stop that could not go to a device no longer there.
    EXPECT_EQ(r.err.find("noisy"), npos) << r.err;
    EXPECT_EQ(r.err.find("stopping the stream failed"), npos) << r.err;
    EXPECT_EQ(readFile(project), before);
}

TEST_F(CliTest, TwoToolsOnOnePortTellTheLoserItIsBusyNeverThatNoValveAnswers)
{
    auto valve = emulator();
    // However the two starts interleave, the one that does not get the port hears that it is
    // busy; a valve that answers is never reported as missing.
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(round);
        // Each run writes its own standard error.
        const auto run = [&](const fs::path& err) {
            // The hook reopens standard error after start() has pointed it at the shared .stderr,
            // so the two tools do not write over each other's messages. Standard output stays
            // shared, and the test does not look at it.
            return start({"--port", valve->path(), "status"},
                         [err] { static_cast<void>(std::freopen(err.c_str(), "w", stderr)); });
        };
        const fs::path errs[2] = {dir_ / "first.err", dir_ / "second.err"};
        const pid_t pids[2] = {run(errs[0]), run(errs[1])};
        for (int i = 0; i < 2; ++i) {
            const int code = finish(pids[i]).code;
            const std::string err = readFile(errs[i]);
            // Both may succeed if one has finished before the other opens the port, so a 0 is
            // accepted; only a loser's message is examined.
            if (code == 0) continue;
            EXPECT_EQ(code, 2) << err;
            EXPECT_NE(err.find("is busy"), npos) << err;
            EXPECT_EQ(err.find("no valve answers"), npos) << err;
        }
    }
}

// Like a vanished device during a recording, but in the middle of a parameter write. Besides
// naming the lost device, the tool has to warn that some parameters may already be in the valve.
TEST_F(CliTest, ADeviceThatVanishesIsNamedAsGoneNotAsATelegramFailure)
{
    // The line hangs up half way through an answer during the write; the terminal is gone.
    auto valve = emulator({"--hangup-after", "8"});
    newProject("job.RGL");
    // Without the backup's reads in front, the count runs from the write's first telegram.
    const CliRun r = cliOn(*valve, {"--no-backup", "write-parameters", "job.RGL"});
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("the device " + valve->path() + " disappeared (unplugged, or its line hung up)"),
              npos)
        << r.err;
    EXPECT_NE(r.err.find("The valve may hold a partly written parameter set"), npos) << r.err;
}
