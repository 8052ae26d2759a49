// pneumalink-cli history: the history a station's programs filled, read back by a user or a
// script: listed, shown, compared as `compare` shows sets, trended, exported and restored;
// a history that cannot be read gives its own exit code and is left as it was.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "history/HistoryStore.h"
#include "support/ValveEmulatorProcess.h"

namespace {

namespace fs = std::filesystem;

#ifdef PL_CLI
const std::string kHistoryCli = PL_CLI;
#else
// Without PL_CLI the path stays empty, which SetUp takes as the sign to skip the tests instead of
// failing them.
const std::string kHistoryCli;
#endif

// One finished run of the tool. The code stays -1 when the command could not be started or did not
// exit normally, so it matches none of the exit codes the tests expect.
struct HistoryRun {
    int code = -1;
    std::string out;
    std::string err;
    // Parses with exceptions off: output that is not JSON gives a discarded value, on which
    // contains() is false, instead of throwing here.
    nlohmann::json json() const { return nlohmann::json::parse(out, nullptr, false); }
};

// Returns the file's bytes unchanged, binary mode included, so two reads can be compared for
// equality. A file that cannot be opened reads as an empty string.
std::string historyReadFile(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class HistoryCliTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip here still runs TearDown, with dir not yet set; that is why TearDown checks for
        // an empty path before removing anything.
        if (kHistoryCli.empty()) GTEST_SKIP() << "pneumalink-cli not built";
        // mkdtemp writes the folder's final name over the X's, so this must be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/pl-history-cli-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir = pattern;
        // Only the name is set here. The file first appears when seed(), a test or the tool makes
        // it, so a test that skips seed() starts without a history.
        db = (dir / "history.sqlite").string();
    }
    void TearDown() override
    {
        std::error_code ec;
        if (!dir.empty()) fs::remove_all(dir, ec);
    }

    // Runs the tool in the scratch folder, its data folder there too.
    HistoryRun cli(const std::vector<std::string>& args)
    {
        // The cd makes relative names such as job.RGL and RGL_com.ini resolve inside the scratch
        // folder. Single quotes keep spaces and characters such as ? from the shell, so no
        // argument may itself contain a single quote.
        std::string command = "cd '" + dir.string() + "' && XDG_DATA_HOME='" + (dir / "data").string() +
                              "' '" + kHistoryCli + "'";
        for (const std::string& a : args) command += " '" + a + "'";
        // popen hands back standard output alone. Errors go to a file, which keeps them out of the
        // JSON that json() parses.
        command += " 2>'" + (dir / ".stderr").string() + "'";
        HistoryRun r;
        if (FILE* p = ::popen(command.c_str(), "r")) {
            char buf[4096];
            std::size_t n;
            while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
            // Called once the output has been read to its end. The result is a wait status, not an
            // exit code, hence the unpacking on the next line.
            const int status = ::pclose(p);
            r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        r.err = historyReadFile(dir / ".stderr");
        return r;
    }
    // Runs a history subcommand on db with JSON output. The global options must stand before the
    // command, so {"list"} becomes --history, db, --json, history, list. Tests of the text form or
    // of the default history call cli() directly.
    HistoryRun history(std::vector<std::string> args)
    {
        args.insert(args.begin(), {"--history", db, "--json", "history"});
        return cli(args);
    }

    // Valve 4711: a read (gain 1.5), a backed-up write to 2.0, a write without a backup and
    // three step recordings; valve 5000: one read.
    void seed()
    {
        // The events are stored through the library, not the tool, so times, origin and figures
        // are known exactly. The store is local to seed() and goes out of scope before a test
        // starts the tool.
        auto store = pl::history::HistoryStore::open(db);
        pl::blocks::DeviceInfo valve{};
        valve.SerialNumber = 4711;
        valve.PartNumberDigit1 = 6;
        valve.PartNumberDigit2 = 4;
        valve.DeviceInfoValid = 1;
        pl::blocks::ParameterSet held = pl::blocks::builtInDefaults();
        held.PROPORTIONAL_GAIN = 1.5f;
        // Copied from held and changed in one field, so a diff of the two sets has exactly one
        // entry.
        pl::blocks::ParameterSet written = held;
        written.PROPORTIONAL_GAIN = 2.0f;
        // Captures valve by reference and reads it at each call: changing its serial number later
        // moves the following events to another valve and leaves those already built alone.
        const auto event = [&](pl::history::EventKind kind, std::int64_t at) {
            pl::history::HistoryEvent e;
            e.valveInfo = valve;
            e.summary.valve = pl::history::ValveKey::of(valve);
            e.summary.timeMs = at;
            e.summary.kind = kind;
            e.summary.origin = {"anna", "station-7", "pneumalink-cli", "1.01"};
            return e;
        };
        // Milliseconds since the Unix epoch, here 2026-01-01T00:00:00Z. The write below is 60,000
        // ms later, which the list test expects as 00:01:00.000Z.
        auto read = event(pl::history::EventKind::ParametersRead, 1'767'225'600'000);
        read.parameters = held;
        readId = store->add(read);
        auto write = event(pl::history::EventKind::ParametersWrite, 1'767'225'660'000);
        write.summary.state = pl::history::WriteState::Written;
        write.summary.backedUp = true;
        write.heldParameters = held;
        write.parameters = written;
        writeId = store->add(write);
        // Carries neither a held nor a written set and leaves backedUp unset, so diff, export and
        // restore find nothing in it to work on.
        auto optedOut = event(pl::history::EventKind::ParametersWrite, 1'767'225'720'000);
        optedOut.summary.state = pl::history::WriteState::Written;
        optedOutId = store->add(optedOut);
        // Gives t63 values of 0.10, 0.12 and 0.14. The middle recording has no settling time,
        // standing for a step that never settled.
        for (int i = 0; i < 3; ++i) {
            auto step = event(pl::history::EventKind::StepRecording, 1'767'225'800'000 + i * 1000);
            pl::analysis::StepFigures f;
            f.t63 = 0.10 + 0.02 * i;
            if (i != 1) f.settlingTime = 0.5;
            f.overshoot = 1.0;
            step.figures = f;
            store->add(step);
        }
        // From here event() builds events for valve 5000. It gets no step recording, which the
        // trend test relies on.
        valve.SerialNumber = 5000;
        // A set no valve could hold: every value 0, some outside their range.
        auto other = event(pl::history::EventKind::ParametersRead, 1'767'225'900'000);
        other.parameters = pl::blocks::ParameterSet{};
        damagedId = store->add(other);
    }

    fs::path dir;
    std::string db;
    std::int64_t readId = 0;
    std::int64_t writeId = 0;
    std::int64_t optedOutId = 0;
    // Id of the last event seeded, and so the newest. The limit test counts back from it, which
    // needs ids that rise by one per event.
    std::int64_t damagedId = 0;
};

TEST_F(HistoryCliTest, ListShowAndTrendWhatTheHistoryHolds)
{
    seed();
    HistoryRun r = history({"list"});
    ASSERT_EQ(r.code, 0) << r.err;
    nlohmann::json j = r.json();
    // One read, two writes and three step recordings of valve 4711, plus one read of valve 5000.
    ASSERT_EQ(j["Count"], 7);
    // The list runs oldest first: index 0 is the read, 1 the backed-up write, 2 the write without
    // a backup.
    EXPECT_EQ(j["Events"][1]["Id"], writeId);
    EXPECT_EQ(j["Events"][1]["Event"], "parameters-write");
    EXPECT_EQ(j["Events"][1]["State"], "written");
    EXPECT_EQ(j["Events"][1]["BackedUp"], true);
    EXPECT_EQ(j["Events"][2]["BackedUp"], false);
    EXPECT_EQ(j["Events"][1]["Time"], "2026-01-01T00:01:00.000Z");
    EXPECT_EQ(j["Events"][1]["Station"], "station-7");

    // Without --history: the one RGL_com.ini names.
    {
        std::ofstream ini(dir / "RGL_com.ini");
        ini << "[SERIAL-PORT]\r\nPORT=COM1\r\n[VALVE-HISTORY]\r\nLOCATION=" << db << "\r\n";
    }
    // Goes through cli() because history() would add --history and the ini file would not be what
    // decides.
    r = cli({"--json", "history", "list"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.json()["History"], db);
    EXPECT_EQ(r.json()["Count"], 7);

    r = history({"list", "--valve", "5000"});
    ASSERT_EQ(r.code, 0) << r.err;
    ASSERT_EQ(r.json()["Count"], 1);
    EXPECT_EQ(r.json()["Events"][0]["Serial"], 5000);

    // The text form: a header and one row an event.
    r = cli({"--history", db, "history", "list", "--valve", "4711"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("written, no backup (opted out)"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("anna@station-7"), std::string::npos) << r.out;

    r = history({"show", std::to_string(writeId)});
    ASSERT_EQ(r.code, 0) << r.err;
    j = r.json();
    EXPECT_EQ(j["DeviceInfo"]["SerialNumber"], 4711);
    // 1.5 and 2.0 are exact in binary, so the stored floats can be compared with doubles without a
    // tolerance.
    EXPECT_EQ(j["HeldParameters"]["PROPORTIONAL_GAIN"], 1.5);
    EXPECT_EQ(j["WrittenParameters"]["PROPORTIONAL_GAIN"], 2.0);

    r = history({"trend", "4711"});
    ASSERT_EQ(r.code, 0) << r.err;
    j = r.json();
    ASSERT_EQ(j["Count"], 3);
    EXPECT_EQ(j["Recordings"][0]["Baseline"], true);
    EXPECT_EQ(j["Recordings"][0]["Figures"]["t63"]["Change"], 0.0);
    // The change is measured from the baseline, not from the recording before: 0.14 - 0.10 = 0.04,
    // where the step from the second would be 0.02. The tolerance absorbs the rounding of the
    // subtraction.
    EXPECT_NEAR(j["Recordings"][2]["Figures"]["t63"]["Change"].get<double>(), 0.04, 1e-9);
    // Not reached in the second recording: no value, no change.
    EXPECT_TRUE(j["Recordings"][1]["Figures"]["settling"]["Value"].is_null()) << j["Recordings"][1].dump();
    // The valve is in the history but has no recording to trend, which is answered with an exit
    // code and not with an empty list.
    EXPECT_EQ(history({"trend", "5000"}).code, 14);
}

TEST_F(HistoryCliTest, ListShowsTheNewestAndCountsTheOlderOnes)
{
    seed();  // 7 events, 6 of valve 4711
    struct Case {
        std::vector<std::string> args;
        int count;
        int total;
        const char* note;  // the text form's last line, or nullptr for none
    };
    // Covers limits below, at and above the number of events, and 0 for no limit. With --valve the
    // total counts that valve's events only: 6 - 2 leaves 4 not shown.
    const Case cases[] = {
        {{"--limit", "2"}, 2, 7, "5 older events not shown (--limit 0 shows all)"},
        {{"--limit", "6"}, 6, 7, "1 older events not shown (--limit 0 shows all)"},
        {{"--limit", "7"}, 7, 7, nullptr},
        {{"--limit", "8"}, 7, 7, nullptr},
        {{"--limit", "0"}, 7, 7, nullptr},
        {{"--valve", "4711", "--limit", "2"}, 2, 6, "4 older events not shown (--limit 0 shows all)"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args{"list"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        SCOPED_TRACE(testing::PrintToString(args));
        HistoryRun r = history(args);
        ASSERT_EQ(r.code, 0) << r.err;
        const nlohmann::json j = r.json();
        ASSERT_EQ(j["Count"], c.count);
        EXPECT_EQ(j["Total"], c.total);
        // The newest ones, oldest of them first.
        const std::int64_t newest = c.args.front() == "--valve" ? damagedId - 1 : damagedId;
        EXPECT_EQ(j["Events"].back()["Id"], newest);
        EXPECT_EQ(j["Events"].front()["Id"], newest - c.count + 1);

        // The same list arguments again without --json, which gives the text form.
        args.insert(args.begin(), {"--history", db, "history"});
        r = cli(args);
        ASSERT_EQ(r.code, 0) << r.err;
        // Starts the search before the closing newline, so the newline found is the one that ends
        // the line before. For "a\nb\n" it starts at index 2, finds index 1 and yields "b\n". With
        // a single line rfind gives npos, and adding 1 wraps to 0, the whole text.
        const std::string last = r.out.substr(r.out.rfind('\n', r.out.size() - 2) + 1);
        if (c.note != nullptr) {
            EXPECT_EQ(last, std::string(c.note) + "\n");
        } else {
            EXPECT_EQ(last.find("older events"), std::string::npos) << last;
        }
    }
}

TEST_F(HistoryCliTest, DiffShowsParametersAsCompareDoes)
{
    seed();
    // One write: what the valve held against what was written.
    HistoryRun r = history({"diff", std::to_string(writeId)});
    // Code 6 reports that the sets differ, not that the command failed; equal sets give 0 further
    // down.
    ASSERT_EQ(r.code, 6) << r.err;
    nlohmann::json j = r.json();
    ASSERT_EQ(j["Count"], 1);
    EXPECT_EQ(j["Differences"][0]["Parameter"], "PROPORTIONAL_GAIN");
    // The same words as `compare` gives the two sets in projects.
    ASSERT_EQ(history({"export", std::to_string(writeId), "--project", "held.RGL"}).code, 0);
    // Without --written the export takes the set held before the write, with it the set that was
    // written. Both are needed to rebuild the two sides of the diff.
    ASSERT_EQ(history({"export", std::to_string(writeId), "--written", "--project", "written.RGL"}).code, 0);
    const HistoryRun compared = cli({"--json", "compare", "held.RGL", "written.RGL"});
    ASSERT_EQ(compared.code, 6) << compared.err;
    EXPECT_EQ(compared.json()["Differences"][0]["First"], j["Differences"][0]["First"]);
    EXPECT_EQ(compared.json()["Differences"][0]["Second"], j["Differences"][0]["Second"]);

    // A write stands for the set the valve held before it: the read before it holds the same.
    r = history({"diff", std::to_string(readId), std::to_string(writeId)});
    // Both sides have a gain of 1.5. Had the written set been taken for the write, 2.0 would show
    // up as a difference.
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.json()["Count"], 0);

    struct Refused {
        std::vector<std::string> args;
        int code;
    };
    // Code 1 is for a request that makes no sense for the event, 14 for an event or a set the
    // history does not have. Each row needs at least two arguments, as the trace below prints
    // both.
    const Refused refused[] = {
        {{"diff", std::to_string(readId)}, 1},           // one event that is no write
        {{"diff", std::to_string(optedOutId)}, 14},      // no backup to compare
        {{"diff", std::to_string(readId), "9999"}, 14},  // no such event
        {{"show", "9999"}, 14},
        {{"export", std::to_string(optedOutId), "--project", "x.RGL"}, 14},
    };
    for (const Refused& c : refused) {
        SCOPED_TRACE(c.args[0] + " " + c.args[1]);
        r = history(c.args);
        EXPECT_EQ(r.code, c.code) << r.err;
        EXPECT_TRUE(r.json().contains("Error")) << r.out;
    }
    // The refused export must not leave a project file behind, not even an empty one.
    EXPECT_FALSE(fs::exists(dir / "x.RGL"));
}

TEST_F(HistoryCliTest, ExportAndRestoreGiveBackTheBackedUpSet)
{
    seed();
    ASSERT_EQ(history({"export", std::to_string(writeId), "--project", "back.RGL"}).code, 0);
    HistoryRun shown = cli({"--json", "project", "show", "back.RGL"});
    ASSERT_EQ(shown.code, 0) << shown.err;
    // 1.5 is the held gain; 2.0 here would mean the export had taken the written set.
    EXPECT_EQ(shown.json()["ParameterSet"]["PROPORTIONAL_GAIN"], 1.5) << shown.out;
    EXPECT_EQ(shown.json()["DeviceInfo"]["SerialNumber"], 4711) << shown.out;

    // Written to the valve as write-parameters writes, and verified telegram by telegram.
    pl::test::ValveEmulatorProcess valve({});
    ASSERT_FALSE(valve.path().empty()) << "valve-emulator did not start";
    const HistoryRun restored = cli(
        {"--history", db, "--port", valve.path(), "--json", "history", "restore", std::to_string(writeId)});
    ASSERT_EQ(restored.code, 0) << restored.err << restored.out;
    EXPECT_EQ(restored.json()["Event"], writeId);
    EXPECT_EQ(restored.json()["Telegrams"], 32);
    EXPECT_TRUE(restored.json()["Mismatches"].empty());
    // A separate run reads the valve again, so the result does not rest on the restore's own
    // report.
    const HistoryRun back = cli({"--port", valve.path(), "--json", "read-parameters"});
    ASSERT_EQ(back.code, 0) << back.err;
    EXPECT_DOUBLE_EQ(back.json()["PROPORTIONAL_GAIN"].get<double>(), 1.5);

    EXPECT_EQ(
        cli({"--history", db, "--port", valve.path(), "history", "restore", std::to_string(optedOutId)}).code,
        14);
    // Checked as every write is: a value outside its range is refused before anything is sent.
    const HistoryRun refused =
        cli({"--history", db, "--port", valve.path(), "history", "restore", std::to_string(damagedId)});
    EXPECT_EQ(refused.code, 11) << refused.err;
}

TEST_F(HistoryCliTest, AWriteIsBackedUpFirstUnlessOptedOut)
{
    pl::test::ValveEmulatorProcess valve({});
    ASSERT_FALSE(valve.path().empty()) << "valve-emulator did not start";
    ASSERT_EQ(cli({"project", "new", "job.RGL"}).code, 0);
    ASSERT_EQ(cli({"project", "set", "job.RGL", "PROPORTIONAL_GAIN=3.5"}).code, 0);
    // Nothing was seeded, so this first write also has to create the history it is backed up into.
    HistoryRun r = cli({"--history", db, "--port", valve.path(), "write-parameters", "job.RGL"});
    ASSERT_EQ(r.code, 0) << r.err;
    r = cli({"--history", db, "--port", valve.path(), "--no-backup", "write-parameters", "job.RGL"});
    ASSERT_EQ(r.code, 0) << r.err;

    r = history({"list"});
    ASSERT_EQ(r.code, 0) << r.err;
    const nlohmann::json listed = r.json();
    std::vector<nlohmann::json> writes;
    // Only writes are collected, so the checks do not depend on what other events the runs may
    // record.
    for (const auto& e : listed["Events"]) {
        if (e["Event"] == "parameters-write") writes.push_back(e);
    }
    ASSERT_EQ(writes.size(), 2u) << r.out;
    EXPECT_EQ(writes[0]["BackedUp"], true);
    EXPECT_EQ(writes[0]["State"], "written");
    EXPECT_EQ(writes[0]["Program"], "pneumalink-cli");
    EXPECT_EQ(writes[1]["BackedUp"], false);
    r = history({"show", std::to_string(writes[0]["Id"].get<std::int64_t>())});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.json()["WrittenParameters"]["PROPORTIONAL_GAIN"], 3.5);
    // Only the presence of the held set is checked, since its values are whatever the emulator
    // started with.
    EXPECT_TRUE(r.json().contains("HeldParameters"));

    // A history that cannot be written refuses the write, naming it; nothing is sent.
    const std::string junk = (dir / "junk.sqlite").string();
    {
        // 4096 bytes that do not begin with the SQLite header, so the file exists but cannot be
        // opened as a database.
        std::ofstream out(junk, std::ios::binary);
        out << std::string(4096, 'x');
    }
    r = cli({"--history", junk, "--port", valve.path(), "write-parameters", "job.RGL"});
    EXPECT_EQ(r.code, 12) << r.err;
    EXPECT_NE(r.err.find(junk), std::string::npos) << r.err;
}

TEST_F(HistoryCliTest, WithNoHistoryNamedWritesAreBackedUpIntoTheDefaultOne)
{
    // Neither --history nor RGL_com.ini names one, and the data folder is not there yet.
    const fs::path fallback = dir / "data" / "pneumalink" / "history.sqlite";
    // Makes sure the write itself has to create the whole folder path, not just the file.
    ASSERT_FALSE(fs::exists(dir / "data"));
    pl::test::ValveEmulatorProcess valve({});
    ASSERT_FALSE(valve.path().empty()) << "valve-emulator did not start";
    ASSERT_EQ(cli({"project", "new", "job.RGL"}).code, 0);
    ASSERT_EQ(cli({"project", "set", "job.RGL", "PROPORTIONAL_GAIN=3.5"}).code, 0);
    HistoryRun r = cli({"--port", valve.path(), "write-parameters", "job.RGL"});
    ASSERT_EQ(r.code, 0) << r.err;
    ASSERT_TRUE(fs::exists(fallback));

    // Lists the default history and returns its writes, oldest first. It uses EXPECT because
    // ASSERT returns without a value, which a lambda with a result does not allow.
    const auto writes = [&] {
        const HistoryRun listed = cli({"--json", "history", "list"});
        EXPECT_EQ(listed.code, 0) << listed.err;
        std::vector<nlohmann::json> found;
        // Copied into a named value first: json() returns a temporary, and looping over a
        // reference into it would outlive it.
        const nlohmann::json events = listed.json()["Events"];
        for (const auto& e : events)
            if (e["Event"] == "parameters-write") found.push_back(e);
        return found;
    };
    std::vector<nlohmann::json> w = writes();
    ASSERT_EQ(w.size(), 1u);
    EXPECT_EQ(w[0]["BackedUp"], true);
    EXPECT_EQ(w[0]["State"], "written");

    // A restore is a write like any other: backed up into the same history first.
    r = cli({"--port", valve.path(), "--json", "history", "restore",
             std::to_string(w[0]["Id"].get<std::int64_t>())});
    ASSERT_EQ(r.code, 0) << r.err << r.out;
    r = cli({"--port", valve.path(), "--no-backup", "write-parameters", "job.RGL"});
    ASSERT_EQ(r.code, 0) << r.err;
    w = writes();
    // The first write, the restore and the opted-out write, in that order. The restore appears as
    // a parameters-write of its own.
    ASSERT_EQ(w.size(), 3u);
    EXPECT_EQ(w[1]["BackedUp"], true);
    EXPECT_EQ(w[1]["State"], "written");
    EXPECT_EQ(w[2]["BackedUp"], false);

    // A default history that cannot be written refuses the write as a named one does.
    {
        // Overwrites the history just used, so the same path that worked above now fails.
        std::ofstream junk(fallback, std::ios::binary | std::ios::trunc);
        junk << std::string(4096, 'x');
    }
    r = cli({"--port", valve.path(), "write-parameters", "job.RGL"});
    EXPECT_EQ(r.code, 12) << r.err;
    EXPECT_NE(r.err.find(fallback.string()), std::string::npos) << r.err;
    // With the backup waived, the unusable history no longer stops the write.
    EXPECT_EQ(cli({"--port", valve.path(), "--no-backup", "write-parameters", "job.RGL"}).code, 0);
}

TEST_F(HistoryCliTest, HistoryThatCannotBeReadHasItsOwnExitCodeAndStaysAsItWas)
{
    // Nothing recorded yet: an empty history, and no file made by reading.
    HistoryRun r = cli({"--json", "history", "list"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.json()["Count"], 0);
    EXPECT_FALSE(fs::exists(dir / "data" / "pneumalink" / "history.sqlite"));

    {
        std::ofstream junk(db, std::ios::binary);
        junk << std::string(4096, 'x');
    }
    // Taken before the tool runs, so the comparison below shows that the failed read neither
    // repaired nor replaced the file.
    const std::string before = historyReadFile(db);
    r = history({"list"});
    EXPECT_EQ(r.code, 13);
    EXPECT_NE(r.err.find(db), std::string::npos) << r.err;
    EXPECT_EQ(historyReadFile(db), before);

    // A host that begins with a slash is a folder for a local socket in PostgreSQL addresses. This
    // one does not exist, so the connection fails without using the network.
    r = cli({"--history", "postgresql://anna:s3cret@/plant?host=/nonexistent-folder", "history", "list"});
    EXPECT_EQ(r.code, 13);
    // The message has to name the history it could not read, with the user kept and the password
    // left out; the next check makes sure the password appears nowhere in the error text.
    EXPECT_NE(r.err.find("postgresql://anna@/plant"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("s3cret"), std::string::npos) << r.err;
}

}  // namespace
