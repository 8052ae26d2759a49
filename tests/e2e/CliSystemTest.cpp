// pneumalink-cli as a Linux tool: help and version, the port listing, what it says when a
// port cannot be opened (as an unprivileged user, too), and its progress line on a terminal.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "core/link/PtyPeer.h"
#include "link/PosixSerialPortFactory.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using pl::link::testing::PtyPeer;

#ifdef PL_CLI
const std::string kCli = PL_CLI;
#else
// An empty path makes SetUp skip the tests.
const std::string kCli;
#endif

std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

struct Result {
    int code = -1;
    std::string out;
    std::string err;
};

// One process of the tool in a directory; standard error goes to a file or, when
// terminal is set, to a pseudo-terminal whose output is collected.
class Process {
public:
    // Starts the program and returns at once, so several can run side by side; finish collects the
    // outcome. Standard output goes to a file, whichever way standard error goes.
    Process(const fs::path& dir, std::vector<std::string> argv, bool terminal = false) : dir_(dir)
    {
        // The test's own pid and a running count make the output names unique, so processes that
        // share a directory don't overwrite each other's files.
        static int serial = 0;
        const std::string tag = std::to_string(::getpid()) + "-" + std::to_string(++serial);
        outPath_ = dir / (".out-" + tag);
        errPath_ = dir / (".err-" + tag);
        int slave = -1;
        if (terminal) {
            // Close-on-exec keeps the master end out of the started program; it is read by the
            // test process.
            master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
            char name[128] = {};
            if (master_ >= 0 && ::grantpt(master_) == 0 && ::unlockpt(master_) == 0 &&
                ::ptsname_r(master_, name, sizeof name) == 0) {
                // Opened before the fork so that the child inherits it. O_NOCTTY keeps the
                // terminal from becoming the controlling terminal of the test.
                slave = ::open(name, O_RDWR | O_NOCTTY);
            }
        }
        pid_ = ::fork();
        if (pid_ == 0) {
            // _exit leaves without running the exit handlers or flushing the stdio buffers copied
            // from the test process. 126 marks a failed setup and 127 a failed start.
            if (::chdir(dir.c_str()) != 0) ::_exit(126);
            if (std::freopen(outPath_.c_str(), "w", stdout) == nullptr) ::_exit(126);
            if (slave >= 0) {
                ::dup2(slave, STDERR_FILENO);
            } else if (std::freopen(errPath_.c_str(), "w", stderr) == nullptr) {
                ::_exit(126);
            }
            // execvp takes a null-terminated array of writable pointers, here into argv, and
            // searches PATH for a bare name such as setpriv.
            std::vector<char*> args;
            for (std::string& a : argv) args.push_back(a.data());
            args.push_back(nullptr);
            ::execvp(args[0], args.data());
            ::_exit(127);
        }
        // The parent must give up its copy: as long as a slave descriptor is open, the read loop
        // in finish would not meet the end of the output and would wait for its time limit.
        if (slave >= 0) ::close(slave);
    }
    // A process that was never finished is still waited for, so a test that stops early leaves no
    // zombie behind.
    ~Process()
    {
        if (pid_ > 0) finish();
        if (master_ >= 0) ::close(master_);
    }

    // Waits for the end and gathers the results, in this order: drain the terminal, reap the
    // child, then read the files, which are complete only once it is gone.
    Result finish()
    {
        Result r;
        std::string terminal;
        if (master_ >= 0) {
            // Read while it runs, so a full terminal never stalls it; the end shows as EIO.
            char buf[4096];
            for (;;) {
                pollfd p{master_, POLLIN, 0};
                // Each wait lasts at most 60 s; after such a silence the loop gives up reading and
                // goes on to waitpid.
                if (::poll(&p, 1, 60000) <= 0) break;
                const ssize_t n = ::read(master_, buf, sizeof buf);
                if (n <= 0) break;
                terminal.append(buf, static_cast<std::size_t>(n));
            }
        }
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.out = readFile(outPath_);
        r.err = master_ >= 0 ? terminal : readFile(errPath_);
        return r;
    }

private:
    fs::path dir_;
    fs::path outPath_;
    fs::path errPath_;
    pid_t pid_ = -1;
    int master_ = -1;
};

class CliSystemTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (kCli.empty()) GTEST_SKIP() << "pneumalink-cli not built";
        // mkdtemp replaces the X's in place, so this has to be a writable array.
        char pattern[] = "/tmp/pl-clisys-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override
    {
        std::error_code ec;
        if (!dir_.empty()) fs::remove_all(dir_, ec);
    }
    // Runs the tool to its end with the test folder as working directory, so relative names such
    // as job.RGL and the RGL_com.ini it writes land there.
    Result cli(std::vector<std::string> args)
    {
        args.insert(args.begin(), kCli);
        return Process(dir_, std::move(args)).finish();
    }

    fs::path dir_;
};

TEST_F(CliSystemTest, EveryCommandHasHelpWithAnExampleAndTheToolItsVersion)
{
    const std::vector<std::vector<std::string>> commands = {
        {},
        {"ports"},
        {"read-parameters"},
        {"write-parameters"},
        {"select-set"},
        {"device-info"},
        {"status"},
        {"setpoint"},
        {"test-function"},
        {"test-function", "read"},
        {"test-function", "write"},
        {"record"},
        {"analyze"},
        {"compare"},
        {"calibration"},
        {"calibration", "read"},
        {"calibration", "write"},
        {"project"},
        {"project", "new"},
        {"project", "show"},
        {"project", "set"},
    };
    std::vector<std::vector<std::string>> all = commands;
    // Built with Qt, the tool also draws reports and pictures; their help shows their own example.
    if (contains(cli({"--help"}).out, "report")) {
        all.push_back({"report"});
        all.push_back({"plot"});
    }
    for (std::vector<std::string> command : all) {
        std::string name;
        for (const std::string& c : command) name += c + " ";
        SCOPED_TRACE(name);
        command.push_back("--help");
        const Result r = cli(command);
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_TRUE(contains(r.out, "Example")) << r.out;
        // name ends in a space, which is cut off: for project new the text sought is
        // pneumalink-cli project new. The empty command has nothing to cut.
        EXPECT_TRUE(contains(r.out, "pneumalink-cli " + name.substr(0, name.empty() ? 0 : name.size() - 1)))
            << "the example runs this command: " << r.out;
    }
    const Result version = cli({"--version"});
    EXPECT_EQ(version.code, 0);
    EXPECT_EQ(version.out, std::string("pneumalink-cli ") + PL_VERSION + "\n");
}

TEST_F(CliSystemTest, PortsListsTheSlotsAndAssignsDevicesKeepingMissingOnes)
{
    PtyPeer pty;
    ASSERT_TRUE(pty.ok());
    // A link in place of the terminal's own path shows that the slot keeps the name it was given,
    // not the target.
    const fs::path alias = dir_ / "valve";
    fs::create_symlink(pty.path(), alias);

    const Result r =
        cli({"--json", "ports", "--assign", "COM2=" + alias.string(), "--assign", "3=/dev/pl-unplugged"});
    ASSERT_EQ(r.code, 0) << r.err;
    const Json j = Json::parse(r.out);
    ASSERT_TRUE(j["Ports"].is_array());
    ASSERT_EQ(j["Slots"].size(), 8u);
    // Slots count from 0, so COM2 is entry 1 and COM3, assigned by the short form 3=, is entry 2.
    EXPECT_EQ(j["Slots"][1]["Device"], alias.string());
    EXPECT_EQ(j["Slots"][1]["Present"], true);
    EXPECT_EQ(j["Slots"][2]["Device"], "/dev/pl-unplugged");
    EXPECT_EQ(j["Slots"][2]["Present"], false);
    EXPECT_EQ(j["Slots"][0]["Selected"], true);
    const std::string ini = readFile(dir_ / "RGL_com.ini");
    EXPECT_TRUE(contains(ini, "COM2=" + alias.string())) << ini;
    EXPECT_TRUE(contains(ini, "COM3=/dev/pl-unplugged")) << ini;

    // The device stays the slot's while it is away: listed again, not replaced.
    const Result text = cli({"ports"});
    ASSERT_EQ(text.code, 0) << text.err;
    EXPECT_TRUE(contains(text.out, "COM3\t/dev/pl-unplugged\tmissing\n")) << text.out;
    EXPECT_TRUE(contains(text.out, "COM2\t" + alias.string() + "\n")) << text.out;

    // In turn: a slot past the eighth, no equals sign, no device, and a slot that is no number.
    for (const char* bad : {"COM9=/dev/ttyUSB0", "COM1", "COM1=", "x=/dev/ttyUSB0"}) {
        const Result refused = cli({"ports", "--assign", bad});
        EXPECT_EQ(refused.code, 1) << bad;
        EXPECT_TRUE(contains(refused.err, "COM1..COM8=DEVICE")) << refused.err;
    }
}

TEST_F(CliSystemTest, PortThatCannotBeOpenedIsExplained)
{
    PtyPeer held, denied;
    ASSERT_TRUE(held.ok() && denied.ok());
    pl::link::PosixSerialPortFactory factory;
    pl::link::OpenFailure failure;
    // The handle has to live until the loop below is done; once it is closed, the port would no
    // longer be busy.
    auto holder = factory.open(held.path(), 19200, failure);  // as another program would
    ASSERT_TRUE(holder);

    // Root may open any device: the refused open runs as nobody, from a copy of the tool that
    // nobody may run, in a folder nobody may read.
    std::vector<std::string> deniedRun{kCli, "--port", denied.path(), "status"};
    std::vector<std::string> wanted{denied.path(), "log in again"};
    if (::geteuid() == 0) {
        const fs::path copy = dir_ / "pneumalink-cli";
        fs::copy_file(kCli, copy);
        fs::permissions(copy, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
        // mkdtemp creates the folder for its owner alone; without this, another user couldn't
        // reach the copy inside it.
        fs::permissions(dir_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
        // Systems without a group of that name get the number 20, and the advice to join the group
        // is then not expected.
        const group* dialout = ::getgrnam("dialout");
        ASSERT_EQ(::chown(denied.path().c_str(), 0, dialout != nullptr ? dialout->gr_gid : 20), 0);
        // Mode 0660 gives others nothing, and --clear-groups drops the groups inherited from root,
        // so no membership opens the device.
        ASSERT_EQ(::chmod(denied.path().c_str(), 0660), 0);
        deniedRun = {"setpriv",     "--reuid=65534", "--regid=65534", "--clear-groups",
                     copy.string(), "--port",        denied.path(),   "status"};
        wanted.push_back("user nobody may not open it");
        if (dialout != nullptr) wanted.push_back("sudo usermod -aG dialout nobody");
    } else {
        // Mode 0 shuts out even the owner, which is enough for a user other than root.
        ASSERT_EQ(::chmod(denied.path().c_str(), 0), 0);
        wanted.push_back("no group of users may");
    }

    struct Case {
        const char* name;
        std::vector<std::string> argv;
        std::vector<std::string> wanted;
    };
    // The busy port is held by this very test process, so its own pid is the one the message must
    // name.
    const std::vector<Case> cases = {
        {"no access", deniedRun, wanted},
        {"held by another program",
         {kCli, "--port", held.path(), "status"},
         {held.path() + " is busy", "(pid " + std::to_string(::getpid()) + ") is using it"}},
        {"missing", {kCli, "--port", "/dev/pl-unplugged", "status"}, {"/dev/pl-unplugged does not exist"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Result r = Process(dir_, c.argv).finish();
        EXPECT_EQ(r.code, 2) << r.err;
        EXPECT_TRUE(contains(r.err, "pneumalink-cli: status: ")) << r.err;
        for (const std::string& w : c.wanted) EXPECT_TRUE(contains(r.err, w)) << r.err;
    }
}

TEST_F(CliSystemTest, RecordShowsProgressOnATerminalOnly)
{
    ASSERT_EQ(cli({"project", "new", "job.RGL"}).code, 0);
    ASSERT_EQ(cli({"project", "set", "job.RGL", "AcquisitionTime=4"}).code, 0);  // 1000 samples
    // Each recording works on its own project file, so the three don't meet in one.
    for (const char* name : {"a.RGL", "b.RGL", "c.RGL"}) fs::copy_file(dir_ / "job.RGL", dir_ / name);
    // The three recordings at once: each takes the acquisition's time.
    Process onTerminal(dir_, {kCli, "--testsio", "record", "a.RGL", "--mode", "step"}, true);
    // This one has a terminal as well, so its silence is due to --quiet; the third has no such
    // option and is silent because standard error is a file.
    Process quiet(dir_, {kCli, "--testsio", "--quiet", "record", "b.RGL", "--mode", "step"}, true);
    Process toFile(dir_, {kCli, "--testsio", "record", "c.RGL", "--mode", "step"});

    const Result shown = onTerminal.finish();
    ASSERT_EQ(shown.code, 0) << shown.err;
    // Rewritten in place, counting up to the whole recording, with the time left on the way,
    // and ended so that the next output starts on a line of its own.
    EXPECT_TRUE(contains(shown.err, "\rrecord: ")) << shown.err;
    EXPECT_TRUE(contains(shown.err, " of 1000 samples, ")) << shown.err;
    EXPECT_TRUE(contains(shown.err, " s left")) << shown.err;
    EXPECT_TRUE(contains(shown.err, "\rrecord: 1000 of 1000 samples")) << shown.err;
    EXPECT_EQ(shown.err.back(), '\n') << shown.err;
    EXPECT_TRUE(contains(shown.out, "SampleCount=1000")) << shown.out;

    // Both must leave standard error empty but still report the whole recording on standard
    // output.
    for (Process* p : {&quiet, &toFile}) {
        const Result r = p->finish();
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(r.err, "");
        EXPECT_TRUE(contains(r.out, "SampleCount=1000")) << r.out;
    }
}

}  // namespace
