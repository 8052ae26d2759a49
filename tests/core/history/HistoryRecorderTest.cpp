// The recorder as the session uses it: a write is backed up before it starts and its end
// recorded; an opted-out write says so; a history that cannot be written refuses the backup
// with a message naming the database (never its password).
#include <gtest/gtest.h>

#include "HistoryBackend.h"
#include "history/HistoryRecorder.h"
#include "history/HistoryStore.h"
#include "history/PostgresConnection.h"
#include "history/StepTrend.h"

namespace pl::history {
namespace {

using test::HistoryBackend;

// A valve whose identity counts as known because DeviceInfoValid is 1. The serial 4711 is the one
// the tests list events by; clearing the flag turns it into a valve without identity.
blocks::DeviceInfo recorderTestValve()
{
    blocks::DeviceInfo d{};
    d.SerialNumber = 4711;
    d.PartNumberDigit1 = 6;
    d.PartNumberDigit2 = 4;
    d.DeviceInfoValid = 1;
    return d;
}

// Runs each test once per database, with GetParam() naming the kind. GoogleTest builds a new
// fixture for every test, so each starts with an empty history and the clock at its base value.
class HistoryRecorderTest : public ::testing::TestWithParam<std::string> {
protected:
    // The recorder gets a clock that counts up by one millisecond per reading, so the first
    // reading is 1'700'000'000'001. The lambda holds `this`, so the recorder must not outlive the
    // fixture.
    HistoryRecorder recorder(HistoryBackend& b)
    {
        return HistoryRecorder(b.location(), {"anna", "station-7", "pneumalink", "1.01"}, {},
                               [this] { return ++now; });
    }
    HistoryBackend backend{GetParam()};
    std::int64_t now = 1'700'000'000'000;
};

// Plays three writes with different ends between reads and a step recording, then checks the
// stored events through a second store. Nine recorder calls must leave six events, because
// writeEnded updates the event of the write it ends instead of adding one.
TEST_P(HistoryRecorderTest, WritesAreBackedUpAndTheirEndRecorded)
{
    PL_HISTORY_BACKEND(backend);
    HistoryRecorder r = recorder(backend);
    const blocks::DeviceInfo valve = recorderTestValve();
    blocks::ParameterSet held{};
    held.PROPORTIONAL_GAIN = 1.5f;
    blocks::ParameterSet next = held;
    next.PROPORTIONAL_GAIN = 2.0f;

    r.parametersRead(valve, held);
    // No value means the backup is stored and the write may go ahead; a refusal would come back as
    // a message.
    EXPECT_EQ(r.backUpParameters(valve, held, next), std::nullopt);
    // The two flags decide the final state: true, false gives Written; false, true gives Partly;
    // false, false gives Failed.
    r.writeEnded(valve, session::WriteKind::Parameters, true, false);
    EXPECT_EQ(r.backUpCalibration(valve, blocks::CalibrationData{}, blocks::CalibrationData{}), std::nullopt);
    r.writeEnded(valve, session::WriteKind::Calibration, false, true);
    r.writeWithoutBackup(valve, session::WriteKind::Parameters);
    r.writeEnded(valve, session::WriteKind::Parameters, false, false);
    analysis::StepFigures f;
    f.t63 = 0.2;
    r.stepRecorded(valve, f);
    r.calibrationRead(valve, blocks::CalibrationData{});
    EXPECT_EQ(r.lastProblem(), "");

    // Opened separately from the recorder, so it sees what really reached the database and nothing
    // the recorder merely holds in memory.
    auto store = HistoryStore::open(backend.location());
    const std::vector<EventSummary> events = store->events(4711);
    ASSERT_EQ(events.size(), 6u);
    struct Expected {
        EventKind kind;
        WriteState state;
        bool backedUp;
    };
    // In the order of the calls above. Just the two writes that went through a backup call are
    // marked as backed up; the opted-out one still gets its end state.
    const Expected expected[] = {
        {EventKind::ParametersRead, WriteState::None, false},
        {EventKind::ParametersWrite, WriteState::Written, true},
        {EventKind::CalibrationWrite, WriteState::Partly, true},
        {EventKind::ParametersWrite, WriteState::Failed, false},
        {EventKind::StepRecording, WriteState::None, false},
        {EventKind::CalibrationRead, WriteState::None, false},
    };
    for (std::size_t i = 0; i < events.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(events[i].kind, expected[i].kind);
        EXPECT_EQ(events[i].state, expected[i].state);
        EXPECT_EQ(events[i].backedUp, expected[i].backedUp);
        EXPECT_EQ(events[i].origin.program, "pneumalink");
        // The clock must be read once per stored event and not at a write's end: event 0 has
        // ...001 and event 5 has ...006. A reading in writeEnded would shift every later time.
        EXPECT_EQ(events[i].timeMs, 1'700'000'000'001 + static_cast<std::int64_t>(i));
    }
    // Event 1 is the parameter write. It must keep both sides apart: 1.5 is what the valve held
    // and a restore would bring back, 2.0 is what was to be written.
    const HistoryEvent backup = store->event(events[1].id);
    ASSERT_TRUE(backup.heldParameters && backup.parameters);
    EXPECT_EQ(backup.heldParameters->PROPORTIONAL_GAIN, 1.5f);
    EXPECT_EQ(backup.parameters->PROPORTIONAL_GAIN, 2.0f);
    // The opted-out write holds no backup to restore.
    EXPECT_FALSE(store->event(events[3].id).heldParameters);
}

// Without a valid identity there is nothing to file an event under, so a backup is refused with a
// message while a read is dropped quietly.
TEST_P(HistoryRecorderTest, ValveWithoutIdentityIsNeitherBackedUpNorRecorded)
{
    PL_HISTORY_BACKEND(backend);
    HistoryRecorder r = recorder(backend);
    blocks::DeviceInfo unknown = recorderTestValve();
    // The serial number stays filled in, so the flag alone must decide.
    unknown.DeviceInfoValid = 0;
    const auto refused = r.backUpParameters(unknown, {}, {});
    ASSERT_TRUE(refused);
    // The message has to name Valve Info, the place that tells the user what is lacking.
    EXPECT_NE(refused->find("Valve Info"), std::string::npos) << *refused;
    r.parametersRead(unknown, {});
    HistoryStore::Options reading;
    // Opening with create off keeps the check itself from making a history, so the empty list
    // holds whether or not the recorder got as far as creating one.
    reading.create = false;
    EXPECT_TRUE(HistoryStore::open(backend.location(), reading)->events().empty());
}

// A second connection blocks the history while the recorder tries to back up. The refusal must
// come after the short wait, and the same recorder must work again once the lock is gone.
TEST_P(HistoryRecorderTest, LockedHistoryRefusesTheBackupNamingTheDatabase)
{
    PL_HISTORY_BACKEND(backend);
    // Creates the tables first, since the lock below needs history_events to exist. The returned
    // store is dropped at once, so it holds no connection during the test.
    HistoryStore::open(backend.location());
    auto holder = backend.raw();
    holder->beginWrite();
    // In SQLite an open write transaction already keeps other writers out. PostgreSQL lets writers
    // work side by side, so there the table has to be locked outright.
    if (!backend.sqlite()) holder->query("LOCK TABLE history_events IN ACCESS EXCLUSIVE MODE");
    HistoryStore::Options quick;
    // Keeps the wait short; the holder lives in this same thread and lets go only after the
    // refusal.
    quick.lockWait = std::chrono::milliseconds(100);
    HistoryRecorder r(backend.location(), {"anna", "s", "pneumalink", "1"}, quick);
    const auto refused = r.backUpParameters(recorderTestValve(), {}, {});
    ASSERT_TRUE(refused);
    // rfind with position 0 matches at the start only, so a result of 0 means the message begins
    // with this text.
    EXPECT_EQ(refused->rfind(
                  "cannot write the valve history " + HistoryStore::shownLocation(backend.location()), 0),
              0u)
        << *refused;
    holder->rollback();
    // Once free again the next backup goes through: a failed open is not kept.
    EXPECT_EQ(r.backUpParameters(recorderTestValve(), {}, {}), std::nullopt);
}

// The last argument names each run after its parameter, giving test names that end in /sqlite or
// /postgresql. GoogleTest accepts only letters, digits and underscores there, so a new kind must
// keep to them.
INSTANTIATE_TEST_SUITE_P(Databases, HistoryRecorderTest,
                         ::testing::Values(std::string(HistoryBackend::kSqlite),
                                           std::string(HistoryBackend::kPostgres)),
                         [](const auto& info) { return info.param; });

// Every location points into a folder that does not exist, so opening fails without a server; a
// PostgreSQL host that begins with a slash is a socket folder. The password stands once before the
// @, once in the middle of the query and once at its start.
TEST(HistoryRecorderUnreachableTest, BackupIsRefusedNamingTheDatabaseWithoutItsPassword)
{
    struct Case {
        const char* location;
        const char* shown;
    };
    // Removing the password must leave a well-formed URL: taken from the start of the query, as in
    // the last case, it takes the following & along and leaves the question mark.
    const Case cases[] = {
        {"/nonexistent-folder/pneumalink/history.sqlite", "/nonexistent-folder/pneumalink/history.sqlite"},
        {"postgresql://anna:s3cret@/plant?host=/nonexistent-folder",
         "postgresql://anna@/plant?host=/nonexistent-folder"},
        {"postgresql:///plant?host=/nonexistent-folder&password=s3cret&user=anna",
         "postgresql:///plant?host=/nonexistent-folder&user=anna"},
        {"postgres:///plant?password=s3cret&host=/nonexistent-folder",
         "postgres:///plant?host=/nonexistent-folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.location);
        EXPECT_EQ(HistoryStore::shownLocation(c.location), c.shown);
        HistoryRecorder r(c.location, {"anna", "s", "pneumalink", "1"});
        const auto refused = r.backUpParameters(recorderTestValve(), {}, {});
        ASSERT_TRUE(refused);
        // The shown location is followed by a colon and the reason, so the user learns both where
        // and why.
        EXPECT_EQ(refused->rfind(std::string("cannot write the valve history ") + c.shown + ": ", 0), 0u)
            << *refused;
        // The whole message is searched, because the reason after the colon could repeat the
        // location as it was given.
        EXPECT_EQ(refused->find("s3cret"), std::string::npos) << *refused;
        // A failed read record does not stop the work but is kept to be shown.
        r.parametersRead(recorderTestValve(), {});
        EXPECT_EQ(r.lastProblem().find("s3cret"), std::string::npos);
        EXPECT_NE(r.lastProblem(), "");
    }
}

// Changes are measured against the first recording, not the one before: overshoot 2, 5, 1 gives 0,
// 3 and -1, where a step-by-step difference would end at -4. A figure missing from a recording has
// neither value nor change there.
TEST(StepTrendTest, EachRecordingMovesAgainstTheFirst)
{
    std::vector<std::pair<EventSummary, analysis::StepFigures>> recordings(3);
    recordings[0].second.t63 = 0.10;
    recordings[0].second.overshoot = 2.0;
    recordings[1].second.t63 = 0.15;
    recordings[1].second.overshoot = 5.0;
    // Not reached in the last one: no change rather than a made-up one.
    recordings[2].second.overshoot = 1.0;
    const auto& table = analysis::figureTable();
    // Values and changes are indexed in the order of figureTable(), so the positions are looked up
    // and the test survives a reordering of that table.
    std::size_t t63 = 0, overshoot = 0, deadTime = 0;
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (table[i].figure == analysis::Figure::T63) t63 = i;
        if (table[i].figure == analysis::Figure::Overshoot) overshoot = i;
        if (table[i].figure == analysis::Figure::DeadTime) deadTime = i;
    }
    const std::vector<TrendPoint> trend = step_trend::of(recordings);
    ASSERT_EQ(trend.size(), 3u);
    EXPECT_EQ(trend[0].change[t63], 0.0);
    // Compared with a tolerance because 0.15 - 0.10 is not exactly 0.05 in binary floating point.
    EXPECT_NEAR(*trend[1].change[t63], 0.05, 1e-12);
    EXPECT_NEAR(*trend[1].change[overshoot], 3.0, 1e-12);
    EXPECT_FALSE(trend[2].value[t63]);
    EXPECT_FALSE(trend[2].change[t63]);
    EXPECT_NEAR(*trend[2].change[overshoot], -1.0, 1e-12);
    // Dead time was set in no recording, so there is no first value to measure from.
    EXPECT_FALSE(trend[1].change[deadTime]);
}

}  // namespace
}  // namespace pl::history
