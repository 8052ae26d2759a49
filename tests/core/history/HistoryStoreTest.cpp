// The valve history against both databases: what is stored comes back whole, a database that
// is locked, damaged or newer is refused with a clear message and left as it was, eight
// processes writing at once lose nothing, and a writer killed halfway leaves no broken event.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <thread>

#include "HistoryBackend.h"
#include "history/HistoryError.h"
#include "history/HistorySchema.h"
#include "history/HistoryStore.h"
#include "support/WaitFor.h"

// Handed to posix_spawn so that a writer process inherits this one's environment. POSIX leaves it
// to the program to declare this variable.
extern char** environ;

namespace pl::history {
namespace {

using test::HistoryBackend;

// Valves differ by their serial number alone; the rest is fixed, so that two calls with the same
// serial give the same ValveKey and the tests can compare against a freshly built one.
blocks::DeviceInfo storeTestValve(std::int32_t serial)
{
    blocks::DeviceInfo d{};
    d.SerialNumber = serial;
    d.PartNumberDigit1 = 6;
    d.PartNumberDigit2 = 4;
    d.OperatingMinutes = 4321;
    d.DeviceInfoValid = 1;
    return d;
}

// The base of an event as a program would hand it to the store. The key is derived from the same
// valve info that is stored, so the two cannot disagree. Sets, figures and the write state are
// left to the test that needs them.
HistoryEvent storeTestEvent(std::int32_t serial, EventKind kind, std::int64_t timeMs)
{
    HistoryEvent e;
    e.valveInfo = storeTestValve(serial);
    e.summary.valve = ValveKey::of(*e.valveInfo);
    e.summary.timeMs = timeMs;
    e.summary.kind = kind;
    e.summary.origin = {"anna", "station-7", "pneumalink-cli", "1.01"};
    return e;
}

// Compares two records by their encoded bytes, which covers every field the encoding carries
// without listing them and leaves out padding between struct members. Record needs a Size and an
// encode overload that fills a span of that length.
template <class Record>
bool sameBytes(const Record& a, const Record& b)
{
    std::vector<std::uint8_t> x(Record::Size), y(Record::Size);
    encode(a, std::span<std::uint8_t>(x));
    encode(b, std::span<std::uint8_t>(y));
    return x == y;
}

// Counts rows past the store, so a test can look into a history the store refuses to open. The
// table name goes into the SQL as it is, so pass literals only. std::get throws if the count comes
// back as another type.
std::int64_t rawCount(SqlConnection& db, const std::string& table)
{
    return std::get<std::int64_t>(db.query("SELECT COUNT(*) FROM " + table).at(0).at(0));
}

// Each test gets an empty database of the kind named by its parameter. Tests that damage several
// histories make further backends of their own.
class HistoryStoreTest : public ::testing::TestWithParam<std::string> {
protected:
    HistoryBackend backend{GetParam()};
};

// Stores a parameter read, a parameter write, a calibration write and a step recording for two
// valves, then reads them back through every listing the store offers: all events, one valve's
// events, single events, steps and valves.
TEST_P(HistoryStoreTest, EveryKindOfEventComesBackWhole)
{
    PL_HISTORY_BACKEND(backend);
    auto store = HistoryStore::open(backend.location());

    HistoryEvent read = storeTestEvent(1001, EventKind::ParametersRead, 1'700'000'000'123);
    read.parameters = blocks::ParameterSet{};
    read.parameters->PROPORTIONAL_GAIN = 2.5f;
    read.parameters->PWM_FREQUENCY = 3;

    HistoryEvent write = storeTestEvent(1001, EventKind::ParametersWrite, 1'700'000'001'000);
    // A write is stored as Pending before it starts; setState below gives it its end without
    // touching the rest of the event.
    write.summary.state = WriteState::Pending;
    write.summary.backedUp = true;
    // The held set has a gain of 2.5 and the new one 3.75, so swapped sets would be noticed.
    write.heldParameters = read.parameters;
    write.parameters = read.parameters;
    write.parameters->PROPORTIONAL_GAIN = 3.75f;

    HistoryEvent calibration = storeTestEvent(2002, EventKind::CalibrationWrite, 1'700'000'002'000);
    calibration.summary.state = WriteState::Pending;
    calibration.calibration = blocks::CalibrationData{};
    // The same matrix cell gets 1234 in the new data and 99 in the held data. This shows both that
    // the two are kept apart and that a cell inside the matrix keeps its place.
    calibration.calibration->MatrixTarget[3][4] = 1234;
    calibration.heldCalibration = blocks::CalibrationData{};
    calibration.heldCalibration->MatrixTarget[3][4] = 99;

    // A figure the valve never reached stays empty; it is not stored as a number.
    HistoryEvent step = storeTestEvent(1001, EventKind::StepRecording, 1'700'000'003'000);
    step.figures = analysis::StepFigures{};
    step.figures->t63 = 0.125;
    step.figures->deadTime = 0.01;
    step.figures->overshoot = 4.5;
    step.figures->sampleCount = 5000;

    // The order of adding, which is also the order of the times, is the order expected from
    // events() further down.
    const std::int64_t readId = store->add(read);
    const std::int64_t writeId = store->add(write);
    const std::int64_t calibrationId = store->add(calibration);
    const std::int64_t stepId = store->add(step);
    store->setState(writeId, WriteState::Written);
    store->setState(calibrationId, WriteState::Partly);

    // Without a serial number the list covers all valves, hence four events including the one of
    // valve 2002.
    const std::vector<EventSummary> all = store->events();
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[0].id, readId);
    EXPECT_EQ(all[0].timeMs, 1'700'000'000'123);
    EXPECT_EQ(all[0].valve, ValveKey::of(storeTestValve(1001)));
    EXPECT_EQ(all[0].origin.user, "anna");
    EXPECT_EQ(all[0].origin.station, "station-7");
    EXPECT_EQ(all[0].origin.program, "pneumalink-cli");
    EXPECT_EQ(all[0].origin.version, "1.01");
    EXPECT_EQ(all[1].state, WriteState::Written);
    EXPECT_TRUE(all[1].backedUp);
    EXPECT_EQ(all[2].state, WriteState::Partly);
    EXPECT_EQ(all[2].kind, EventKind::CalibrationWrite);

    // Valve 1001 has the read, the write and the step, so the step is at index 2. An unknown
    // serial gives an empty list and no error.
    const std::vector<EventSummary> one = store->events(1001);
    ASSERT_EQ(one.size(), 3u);
    EXPECT_EQ(one[2].id, stepId);
    EXPECT_TRUE(store->events(4242).empty());

    const HistoryEvent w = store->event(writeId);
    ASSERT_TRUE(w.parameters && w.heldParameters && w.valveInfo);
    EXPECT_TRUE(sameBytes(*w.parameters, *write.parameters));
    EXPECT_TRUE(sameBytes(*w.heldParameters, *read.parameters));
    EXPECT_TRUE(sameBytes(*w.valveInfo, *write.valveInfo));
    // What the event did not carry must come back empty, not as a zero-filled record.
    EXPECT_FALSE(w.calibration);
    EXPECT_FALSE(w.figures);

    const HistoryEvent c = store->event(calibrationId);
    ASSERT_TRUE(c.calibration && c.heldCalibration);
    EXPECT_EQ(c.calibration->MatrixTarget[3][4], 1234);
    EXPECT_EQ(c.heldCalibration->MatrixTarget[3][4], 99);

    const HistoryEvent s = store->event(stepId);
    ASSERT_TRUE(s.figures);
    // Exact comparison is meant: 0.01 has no exact binary form, so a detour through rounded text
    // would show here.
    EXPECT_EQ(s.figures->t63, 0.125);
    EXPECT_EQ(s.figures->deadTime, 0.01);
    EXPECT_FALSE(s.figures->t98);
    EXPECT_FALSE(s.figures->settlingTime);
    EXPECT_EQ(s.figures->overshoot, 4.5);
    EXPECT_EQ(s.figures->sampleCount, 5000u);

    const auto steps = store->steps(1001);
    // Only the step recording may appear here; the valve's read and write carry no figures.
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_EQ(steps[0].first.id, stepId);
    EXPECT_EQ(steps[0].second.t63, 0.125);

    // One entry per valve, here with the lower serial first. Valve 1001 counts three events, from
    // the read's time to the step's; valve 2002 has one.
    const std::vector<ValveSummary> valves = store->valves();
    ASSERT_EQ(valves.size(), 2u);
    EXPECT_EQ(valves[0].valve.serial, 1001);
    EXPECT_EQ(valves[0].events, 3);
    EXPECT_EQ(valves[0].firstMs, 1'700'000'000'123);
    EXPECT_EQ(valves[0].lastMs, 1'700'000'003'000);
    EXPECT_EQ(valves[1].events, 1);

    try {
        // Far beyond the highest id given out. Asking for a single unknown event is an error,
        // unlike asking for the events of an unknown valve.
        store->event(stepId + 100);
        FAIL() << "an unknown event was found";
    } catch (const HistoryError& e) {
        EXPECT_EQ(e.kind(), HistoryError::Kind::NotFound);
    }

    // A second program opening the same history sees the same events.
    EXPECT_EQ(HistoryStore::open(backend.location())->events().size(), 4u);
}

// A program that does not know a newer schema must neither read nor change it. The version is
// raised behind the store's back, and afterwards version and event are read directly, since the
// store refuses to open.
TEST_P(HistoryStoreTest, NewerSchemaIsRefusedAndLeftUnchanged)
{
    PL_HISTORY_BACKEND(backend);
    HistoryStore::open(backend.location())->add(storeTestEvent(5, EventKind::ParametersRead, 1));
    // The number has to stay above history_schema::kCurrentVersion; once the schema gets that far,
    // this test needs a higher one.
    backend.raw()->query("UPDATE history_meta SET value = '7' WHERE name = 'schema_version'");

    try {
        HistoryStore::open(backend.location());
        FAIL() << "a newer history was opened";
    } catch (const HistoryError& e) {
        EXPECT_EQ(e.kind(), HistoryError::Kind::Newer);
        const std::string message = e.what();
        EXPECT_NE(message.find(HistoryStore::shownLocation(backend.location())), std::string::npos)
            << message;
        // The user must learn that a newer program made the history, so this is kept apart from
        // damage in both kind and wording.
        EXPECT_NE(message.find("newer program"), std::string::npos) << message;
    }
    auto raw = backend.raw();
    // Still 7: the refused open must not have written its own version over it.
    EXPECT_EQ(std::get<std::string>(raw->query("SELECT value FROM history_meta").at(0).at(0)), "7");
    EXPECT_EQ(rawCount(*raw, "history_events"), 1);
}

// A history with tables but without a readable version, or with one table gone, must not be taken
// for an empty one and filled up again. That would hide the loss and could lead later programs to
// write into a broken history.
TEST_P(HistoryStoreTest, DamagedHistoryIsRefusedAndLeftUnchanged)
{
    PL_HISTORY_BACKEND(backend);
    struct Damage {
        const char* what;
        const char* sql;
    };
    // The last case is the closest to a new database: the version table is missing altogether, and
    // just the remaining tables tell that a history was there.
    const Damage damages[] = {
        {"version is no number", "UPDATE history_meta SET value = 'x1' WHERE name = 'schema_version'"},
        {"version row lost", "DELETE FROM history_meta"},
        {"a table lost", "DROP TABLE history_steps"},
        {"version table lost", "DROP TABLE history_meta"},
    };
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.what);
        // A history of its own for each kind of damage, so that one case does not affect the next.
        // The fixture's backend serves here to skip or fail the test where the database cannot be
        // used.
        HistoryBackend fresh(GetParam());
        HistoryStore::open(fresh.location())->add(storeTestEvent(5, EventKind::ParametersRead, 1));
        fresh.raw()->query(d.sql);
        // Taken after the damage: a table that open() puts back would make the later comparison
        // fail.
        const std::vector<std::string> before = fresh.raw()->tableNames();
        try {
            HistoryStore::open(fresh.location());
            // ADD_FAILURE records the failure and goes on, where FAIL would return and leave the
            // remaining cases untried.
            ADD_FAILURE() << "a damaged history was opened";
        } catch (const HistoryError& e) {
            EXPECT_EQ(e.kind(), HistoryError::Kind::Damaged) << e.what();
            // The message begins with the location, so it is clear which history is meant.
            EXPECT_EQ(std::string(e.what()).rfind(HistoryStore::shownLocation(fresh.location()), 0), 0u)
                << e.what();
        }
        EXPECT_EQ(fresh.raw()->tableNames(), before);
        // None of the damages touches history_events, so the one stored event must still be there.
        EXPECT_EQ(rawCount(*fresh.raw(), "history_events"), 1);
    }
}

// Builds a history of schema version 1, adds an event, and lets a normal open bring it up to date.
TEST_P(HistoryStoreTest, OlderSchemaIsBroughtUpToDateKeepingItsEvents)
{
    PL_HISTORY_BACKEND(backend);
    {
        auto raw = backend.raw();
        // prepare with version 1 stops at the old schema. The store is then built straight on this
        // connection, because HistoryStore::open would migrate at once. The connection moves into
        // the store and is closed at the end of the block, before the upgrade starts.
        history_schema::prepare(*raw, 1);
        HistoryStore old(std::move(raw));
        old.add(storeTestEvent(77, EventKind::ParametersRead, 10));
    }
    auto store = HistoryStore::open(backend.location());
    ASSERT_EQ(store->events(77).size(), 1u);
    // Compared with the constant rather than a number, so the test keeps covering the whole way
    // from version 1 when the schema grows.
    EXPECT_EQ(std::get<std::string>(backend.raw()->query("SELECT value FROM history_meta").at(0).at(0)),
              std::to_string(history_schema::kCurrentVersion));
}

// Three adds are tried and two may arrive: one before the lock, none during it, one after it.
TEST_P(HistoryStoreTest, LockedHistoryGivesUpAfterItsWaitAndWorksOnceFree)
{
    PL_HISTORY_BACKEND(backend);
    HistoryStore::open(backend.location())->add(storeTestEvent(5, EventKind::ParametersRead, 1));
    auto holder = backend.raw();
    holder->beginWrite();
    // PostgreSQL's strictest table lock, which conflicts even with a plain SELECT. SQLite needs no
    // such step, as its write transaction already shuts out a second writer.
    if (!backend.sqlite()) holder->query("LOCK TABLE history_events IN ACCESS EXCLUSIVE MODE");

    HistoryStore::Options quick;
    quick.lockWait = std::chrono::milliseconds(100);
    try {
        // Opening and adding stand in one try block, since either may be the first to meet the
        // lock; both must report it as Locked.
        HistoryStore::open(backend.location(), quick)->add(storeTestEvent(5, EventKind::ParametersRead, 2));
        FAIL() << "a locked history took an event";
    } catch (const HistoryError& e) {
        EXPECT_EQ(e.kind(), HistoryError::Kind::Locked) << e.what();
        EXPECT_EQ(std::string(e.what()).rfind(HistoryStore::shownLocation(backend.location()), 0), 0u)
            << e.what();
    }
    holder->rollback();
    HistoryStore::open(backend.location(), quick)->add(storeTestEvent(5, EventKind::ParametersRead, 3));
    // The refused event with time 2 must not turn up later: giving up means nothing was stored.
    EXPECT_EQ(HistoryStore::open(backend.location())->events().size(), 2u);
}

// Listing the history must work while another station is writing. The reader therefore has to do
// without the lock that guards the schema, and must see the last committed state.
TEST_P(HistoryStoreTest, ReadingWaitsNeitherForAWriterNorForTheSchemaLock)
{
    PL_HISTORY_BACKEND(backend);
    HistoryStore::open(backend.location())->add(storeTestEvent(5, EventKind::ParametersRead, 1));
    // Another station halfway through a write, holding the lock that creating or migrating
    // the schema takes.
    auto holder = backend.raw();
    holder->beginWrite();
    holder->lockSchema();
    // Left uncommitted, so the writer has a real change pending and not merely an open
    // transaction.
    holder->query("INSERT INTO history_meta (name, value) VALUES ('held', 'by a writer')");

    HistoryStore::Options quick;
    // Opened without the right to create, so there is no schema work that would need the lock.
    // With a wait of 100 ms, a reader that did queue behind the writer would fail soon instead of
    // hanging.
    quick.create = false;
    quick.lockWait = std::chrono::milliseconds(100);
    auto store = HistoryStore::open(backend.location(), quick);
    EXPECT_EQ(store->events().size(), 1u);
    // Also throws away the row added above.
    holder->rollback();
}

// events() reads row by row and can fail with rows still outstanding. Those must be cleared away,
// or the next statement on the same connection would fail or get the wrong rows.
TEST_P(HistoryStoreTest, ListThatFailsHalfwayLeavesTheHistoryUsable)
{
    PL_HISTORY_BACKEND(backend);
    auto store = HistoryStore::open(backend.location());
    // The ids of a new history count from 1, so these five get 1 to 5 and the update by id below
    // hits the third. Two good rows come before it and two after, which puts the failure in the
    // middle of the list.
    for (int i = 0; i < 5; ++i) store->add(storeTestEvent(5, EventKind::ParametersRead, i));
    store->add(storeTestEvent(6, EventKind::ParametersRead, 10));
    // The third event of valve 5 is of no kind this program knows.
    backend.raw()->query("UPDATE history_events SET kind = 'unheard-of' WHERE id = 3");

    try {
        store->events(5);
        FAIL() << "a damaged event was listed";
    } catch (const HistoryError& e) {
        EXPECT_EQ(e.kind(), HistoryError::Kind::Damaged) << e.what();
    }
    // The rows the list did not take are gone from the connection: the next statements work.
    EXPECT_EQ(store->count(), 6);
    // Run on the same store object: a new one would have a fresh connection and prove nothing.
    ASSERT_EQ(store->events(6).size(), 1u);
    EXPECT_EQ(store->events(6).at(0).timeMs, 10);

    // The rest needs a server that sends rows and then fails by itself; generate_series is
    // PostgreSQL's.
    if (backend.sqlite()) return;
    // The server gives up after two rows; its error is the one reported.
    auto db = backend.raw();
    std::vector<std::int64_t> taken;
    try {
        // For n = 1 and 2 this gives 10 / 2 = 5 and 10 / 1 = 10; n = 3 divides by zero, so the
        // rows for 4 and 5 are not reached.
        db->each("SELECT 10 / (3 - n) FROM generate_series(1, 5) n", {},
                 [&taken](SqlRow& row) { taken.push_back(std::get<std::int64_t>(row.at(0))); });
        FAIL() << "a division by zero went unnoticed";
    } catch (const HistoryError& e) {
        EXPECT_EQ(e.kind(), HistoryError::Kind::Failed) << e.what();
        EXPECT_NE(std::string(e.what()).find("division by zero"), std::string::npos) << e.what();
    }
    // An upper bound only, because the error may be noticed before the rows already computed are
    // handed over.
    EXPECT_LE(taken.size(), 2u);
    // The connection has to be usable after the server's error as well.
    EXPECT_EQ(std::get<std::int64_t>(db->query("SELECT 7").at(0).at(0)), 7);
}

// Starts the writer program named by PL_HISTORY_WRITER with location, serial and count as
// arguments. A real process is needed, both to have separate connections as stations do and to be
// killable. Returns -1 if it cannot be started; otherwise the caller must pass the pid to
// storeWaitExit so that no zombie stays behind.
pid_t storeSpawnWriter(const std::string& location, int serial, int count)
{
    // These strings must live until posix_spawn returns, as argv only points into them. The
    // const_casts satisfy its signature; it does not change the arguments.
    const std::string serialText = std::to_string(serial);
    const std::string countText = std::to_string(count);
    std::vector<char*> argv{const_cast<char*>(PL_HISTORY_WRITER), const_cast<char*>(location.c_str()),
                            const_cast<char*>(serialText.c_str()), const_cast<char*>(countText.c_str()),
                            nullptr};
    pid_t pid = -1;
    if (::posix_spawn(&pid, PL_HISTORY_WRITER, nullptr, nullptr, argv.data(), environ) != 0) return -1;
    return pid;
}

// Waits for the process and folds both ways of ending into one number, as a shell does: the exit
// code itself, or 128 plus the signal, so SIGKILL (9) gives 137.
int storeWaitExit(pid_t pid)
{
    int status = 0;
    // A signal arriving in this process can interrupt the wait, which then has to be started
    // again.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Every stored write holds both of its sets, each marked with its own valve and number.
void expectWholeWrites(HistoryStore& store, std::map<std::int64_t, std::set<std::int32_t>>& numbers)
{
    for (const EventSummary& s : store.events()) {
        const HistoryEvent e = store.event(s.id);
        // Both sets belong to one event, so a writer cut off in between must not leave an event
        // with just one. The assertion returns from this helper, not from the test that called it.
        ASSERT_TRUE(e.parameters && e.heldParameters) << "event " << s.id << " lost a set";
        EXPECT_EQ(e.heldParameters->PARAMETER_SETTING, s.valve.serial);
        // The two sets of one write are tied together by its number: write 7 has 7 in the held set
        // and 8 in the new one. Sets of different writes mixed into one event would break this.
        EXPECT_EQ(e.parameters->DERIVATION_TIME, e.heldParameters->FORWARD_OFFSET + 1);
        // insert reports false when the number is already there, which is how an event stored
        // twice is found. The sets filled here let the caller look for gaps.
        EXPECT_TRUE(numbers[s.valve.serial].insert(e.heldParameters->FORWARD_OFFSET).second)
            << "valve " << s.valve.serial << " write " << e.heldParameters->FORWARD_OFFSET << " stored twice";
    }
}

// Eight processes with serials 100 to 107 store 40 writes each, so 320 events must be there at the
// end, each whole and with its end recorded.
TEST_P(HistoryStoreTest, EightStationsWritingAtOnceLoseNothing)
{
    PL_HISTORY_BACKEND(backend);
    constexpr int kStations = 8;
    constexpr int kWrites = 40;
    std::vector<pid_t> writers;
    // All are started before the first is waited for, so they overlap. The history is not created
    // beforehand, so they also compete to set up the schema.
    for (int i = 0; i < kStations; ++i) {
        const pid_t pid = storeSpawnWriter(backend.location(), 100 + i, kWrites);
        ASSERT_GT(pid, 0);
        writers.push_back(pid);
    }
    for (const pid_t pid : writers) EXPECT_EQ(storeWaitExit(pid), 0);

    auto store = HistoryStore::open(backend.location());
    std::map<std::int64_t, std::set<std::int32_t>> numbers;
    expectWholeWrites(*store, numbers);
    ASSERT_EQ(numbers.size(), static_cast<std::size_t>(kStations));
    for (const auto& [serial, written] : numbers) {
        // 40 different numbers with 39 as the highest are exactly 0 to 39, given that numbering
        // starts at 0; the count alone would not show a number out of range.
        EXPECT_EQ(written.size(), static_cast<std::size_t>(kWrites)) << "valve " << serial;
        EXPECT_EQ(*written.rbegin(), kWrites - 1);
    }
    // Storing the event and recording its end are separate steps, and neither may get lost in the
    // crowd.
    for (const EventSummary& s : store->events()) EXPECT_EQ(s.state, WriteState::Written);
}

// Four writers are killed one after another with SIGKILL, which leaves them no chance to clean up.
// Whatever they had committed must be whole, and the history must take the next writer without
// repair.
TEST_P(HistoryStoreTest, WriterKilledHalfwayLeavesOnlyWholeEvents)
{
    PL_HISTORY_BACKEND(backend);
    HistoryStore::open(backend.location());  // the schema, so the kills fall into writes
    std::size_t before = 0;
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        // A serial per round keeps each writer's numbering apart, so gaps can be looked for valve
        // by valve.
        const pid_t pid = storeSpawnWriter(backend.location(), 300 + round, 0);
        ASSERT_GT(pid, 0);
        // Killed once it has stored a few events, wherever it is then.
        auto watcher = HistoryStore::open(backend.location());
        // The kill waits for 5, 8, 11 and then 14 new events, so it falls at a different point of
        // the writer's work in each round. The time limit keeps a writer that stores nothing from
        // blocking the test.
        const bool writing = test::waitFor(
            [&] { return watcher->events().size() >= before + 5 + static_cast<std::size_t>(round) * 3; },
            std::chrono::seconds(60));
        ::kill(pid, SIGKILL);
        // 137 shows that the writer was still running and died of the signal; one that had ended
        // by itself would give its own exit code.
        EXPECT_EQ(storeWaitExit(pid), 128 + SIGKILL);
        // Checked after the kill and the wait, so that a failure here leaves no writer running.
        ASSERT_TRUE(writing) << "the writer stored nothing";
        // Counted again once the writer is gone, since it may have stored more between the last
        // look and the kill.
        before = watcher->events().size();
    }
    auto store = HistoryStore::open(backend.location());
    std::map<std::int64_t, std::set<std::int32_t>> numbers;
    expectWholeWrites(*store, numbers);
    // Each writer's events are numbered from 0 without a gap: none vanished once stored.
    for (const auto& [serial, written] : numbers) {
        // With the highest number 6 there must be seven events; six would mean that one vanished
        // after a later one was stored.
        EXPECT_EQ(static_cast<std::size_t>(*written.rbegin()) + 1, written.size()) << "valve " << serial;
    }
    if (backend.sqlite()) {
        // SQLite's own check of the file's structure, which answers with the single row "ok" when
        // it finds nothing.
        EXPECT_EQ(std::get<std::string>(backend.raw()->query("PRAGMA integrity_check").at(0).at(0)), "ok");
    }
}

INSTANTIATE_TEST_SUITE_P(Databases, HistoryStoreTest,
                         ::testing::Values(std::string(HistoryBackend::kSqlite),
                                           std::string(HistoryBackend::kPostgres)),
                         [](const auto& info) { return info.param; });

// The server's session settings: the URL's own, else PGOPTIONS or a service's, are kept beside
// the program's.
TEST(HistoryServerTest, SettingsOfTheUrlPgoptionsOrAServiceAreKept)
{
    // Not a parameterised test, because these settings exist for PostgreSQL alone.
    HistoryBackend backend(HistoryBackend::kPostgres);
    PL_HISTORY_BACKEND(backend);
    // The single event serves as a mark: a connection that sees exactly one event has found the
    // test's schema.
    HistoryStore::open(backend.location())->add(storeTestEvent(5, EventKind::ParametersRead, 1));
    // The test's schema, which its URL chooses with "options=-csearch_path%3D...".
    const std::string& url = backend.location();
    // %3D is the encoded = of the search path setting. The schema name is the last thing in the
    // URL, so it runs from three characters further on to the end.
    const std::size_t at = url.find("%3D");
    ASSERT_NE(at, std::string::npos) << url;
    const std::string schema = url.substr(at + 3);

    // A URL without options: the schema chosen through the environment.
    ::setenv("PGOPTIONS", ("-csearch_path=" + schema).c_str(), 1);
    std::size_t seen = 0;
    // The exception is caught here so that the variable is removed in any case; the environment
    // belongs to the whole process and would change the connections of later tests.
    try {
        seen = HistoryStore::open(backend.server())->events().size();
    } catch (const HistoryError& e) {
        ADD_FAILURE() << e.what();
    }
    ::unsetenv("PGOPTIONS");
    // The server URL names no schema, so the one event can be found only if PGOPTIONS was kept
    // beside the program's own settings.
    EXPECT_EQ(seen, 1u);

    // A service whose file chooses the schema.
    const std::filesystem::path services =
        std::filesystem::temp_directory_path() / ("pl-history-services-" + schema + ".conf");
    {
        // The inner block closes the file, so its text is written out before the connection reads
        // it.
        const std::string& server = backend.server();
        std::ofstream out(services);
        // The host is the last part of the server URL, so everything after "host=" is the folder.
        // A service file takes values as they are, so the = of the search path is not encoded here
        // as it is in the URL.
        out << "[pl_history_test]\nhost=" << server.substr(server.find("host=") + 5)
            << "\nuser=postgres\ndbname=postgres\noptions=-csearch_path=" << schema << "\n";
    }
    ::setenv("PGSERVICEFILE", services.c_str(), 1);
    seen = 0;
    try {
        // Names nothing but the service, so host, user, database and schema must all come from the
        // file.
        seen = HistoryStore::open("postgresql:///?service=pl_history_test")->events().size();
    } catch (const HistoryError& e) {
        ADD_FAILURE() << e.what();
    }
    ::unsetenv("PGSERVICEFILE");
    std::filesystem::remove(services);
    EXPECT_EQ(seen, 1u);

    // The program's lock wait still holds with the URL's own options.
    auto holder = backend.raw();
    holder->beginWrite();
    holder->query("LOCK TABLE history_events IN ACCESS EXCLUSIVE MODE");
    // The location sets options of its own, and the lock wait must be added to them, not replaced
    // by them. Were it lost, the read would wait for a lock that this same thread releases only
    // afterwards.
    HistoryStore::Options quick;
    quick.lockWait = std::chrono::milliseconds(100);
    try {
        HistoryStore::open(url, quick)->events();
        ADD_FAILURE() << "a locked table was read";
    } catch (const HistoryError& e) {
        EXPECT_EQ(e.kind(), HistoryError::Kind::Locked) << e.what();
    }
    holder->rollback();
}

// What only a file can suffer: bytes that are no database at all, or a file cut short.
TEST(HistorySqliteFileTest, FileThatIsNoDatabaseIsRefusedAndLeftUnchanged)
{
    HistoryBackend backend(HistoryBackend::kSqlite);
    HistoryStore::open(backend.location())->add(storeTestEvent(5, EventKind::ParametersRead, 1));
    // Measured on a history filled like the ones damaged below, so that half of it cuts into the
    // middle of those files.
    const auto size = std::filesystem::file_size(backend.location());
    struct Case {
        const char* what;
        std::function<void(const std::string&)> damage;
    };
    const Case cases[] = {
        {"header overwritten",
         [](const std::string& path) {
             // Opened for reading and writing so that the file is not emptied first. The 32 bytes
             // are the text's 31 characters and its closing zero, and they cover the signature at
             // the start of an SQLite file.
             std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
             f.write("this is not a database at all!!", 32);
         }},
        {"cut to a few bytes", [](const std::string& path) { std::filesystem::resize_file(path, 50); }},
        {"cut in the middle",
         [size](const std::string& path) { std::filesystem::resize_file(path, size / 2); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HistoryBackend fresh(HistoryBackend::kSqlite);
        HistoryStore::open(fresh.location())->add(storeTestEvent(5, EventKind::ParametersRead, 1));
        c.damage(fresh.location());
        std::ifstream in(fresh.location(), std::ios::binary);
        // Taken after the damage, as the state the refused open must leave behind.
        const std::string bytes((std::istreambuf_iterator<char>(in)), {});
        try {
            auto store = HistoryStore::open(fresh.location());
            // Reading belongs to the attempt: a file cut in the middle keeps its valid start, so
            // the damage may show only when the events are fetched.
            store->events();
            ADD_FAILURE() << "a damaged file was read";
        } catch (const HistoryError& e) {
            EXPECT_EQ(e.kind(), HistoryError::Kind::Damaged) << e.what();
            EXPECT_EQ(std::string(e.what()).rfind(fresh.location() + ": ", 0), 0u) << e.what();
        }
        std::ifstream again(fresh.location(), std::ios::binary);
        // Byte for byte the same, so what is left can still be examined or recovered.
        EXPECT_EQ(std::string((std::istreambuf_iterator<char>(again)), {}), bytes);
    }
}

// Looking at a history that does not exist gives an empty list and must not leave an empty
// database behind.
TEST(HistorySqliteFileTest, ReadingAMissingHistoryLeavesNoFile)
{
    HistoryBackend backend(HistoryBackend::kSqlite);
    HistoryStore::Options reading;
    reading.create = false;
    EXPECT_TRUE(HistoryStore::open(backend.location(), reading)->events().empty());
    EXPECT_FALSE(std::filesystem::exists(backend.location()));
}

// Points the user's data folder at an empty place and checks that the default location follows it,
// that reading creates nothing there, and that a write creates what is needed.
TEST(HistorySqliteFileTest, DefaultHistoryNeedsNoSetUpAndIsMadeOnlyByAWrite)
{
    HistoryBackend backend(HistoryBackend::kSqlite);
    // Inside the backend's own folder, so it is removed together with it. It does not exist yet,
    // like the data folder of a new account.
    const std::filesystem::path data = std::filesystem::path(backend.location()).parent_path() / "data";
    const char* saved = std::getenv("XDG_DATA_HOME");
    // Copied because setenv may overwrite the text getenv points to; afterwards the pointer is
    // used only to tell whether the variable was set.
    const std::string before = saved != nullptr ? saved : "";
    ::setenv("XDG_DATA_HOME", data.c_str(), 1);
    const std::string location = HistoryStore::defaultLocation(false);
    EXPECT_EQ(location, (data / "pneumalink" / "history.sqlite").string());

    HistoryStore::Options reading;
    reading.create = false;
    EXPECT_TRUE(HistoryStore::open(location, reading)->events().empty());
    // Even the program's own folder must not appear from reading.
    EXPECT_FALSE(std::filesystem::exists(data / "pneumalink"));

    // A fresh account has no folder for it yet: the first write makes it.
    const std::int64_t id =
        HistoryStore::open(location)->add(storeTestEvent(4711, EventKind::ParametersRead, 1));
    // Reading with create off now finds the written event, so both ways of opening use the same
    // file.
    EXPECT_EQ(HistoryStore::open(location, reading)->events().at(0).id, id);

    // Puts the process back as it was; a variable that was unset is removed rather than set to an
    // empty text.
    if (saved != nullptr)
        ::setenv("XDG_DATA_HOME", before.c_str(), 1);
    else
        ::unsetenv("XDG_DATA_HOME");
}

}  // namespace
}  // namespace pl::history
