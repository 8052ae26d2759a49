// The valve history in its SQLite file, as a station's programs use it:
// - `history list` of 10,000 events, and of 100,000 events with step recordings (open the file,
//   read the newest 10,000 events' summaries, as the command shows by default, and format their
//   rows): aim at most 50 ms;
// - the backup before a write (what the valve held and what is written, stored in one
//   transaction with its fsync): aim at most one parameter read, which is 33 exchanges of 7
//   bytes on the line (231 bytes: 40 ms at 57,600 baud, 120 ms at 19,200).
// The histories are built once under $TMPDIR and kept for the next run.
// The same lists (histories of the same shape, each in a schema of its own) and the backup on a
// PostgreSQL server: the one PL_BENCH_HISTORY_URL names, else
// a throw-away cluster started for the run by tests/core/history/pg-cluster.sh where the
// server's programs are installed (skipped with a message where they are not).
//
//   build/bench/history_store --benchmark_min_time=1s
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <span>
#include <string>

#include "history/HistoryRecorder.h"
#include "history/HistoryStore.h"
#include "history/PostgresConnection.h"
#include "history/SqliteConnection.h"

namespace {

using namespace pl;

blocks::DeviceInfo benchValve(std::int32_t serial)
{
    blocks::DeviceInfo d{};
    d.SerialNumber = serial;
    d.PartNumberDigit1 = 6;
    d.PartNumberDigit2 = 4;
    d.DeviceInfoValid = 1;
    return d;
}

// A history of `events` events over 50 valves: reads, backed-up writes and, with
// `recordings`, a step recording every third event.
std::string benchHistory(int events, bool recordings)
{
    const std::string path =
        (std::filesystem::temp_directory_path() /
         ("pl-bench-history-" + std::to_string(events) + (recordings ? "-steps" : "") + ".sqlite"))
            .string();
    if (std::filesystem::exists(path)) return path;
    const std::string building = path + ".building";
    std::filesystem::remove(building);
    {
        auto store = history::HistoryStore::open(building);
        // Only for building it: a transaction each without waiting for the disk.
        auto db =
            std::make_unique<history::SqliteConnection>(building, false, std::chrono::milliseconds(1000));
        db->query("PRAGMA synchronous = OFF");
        history::HistoryStore fast(std::move(db));
        for (int i = 0; i < events; ++i) {
            history::HistoryEvent e;
            e.valveInfo = benchValve(100000 + i % 50);
            e.summary.valve = history::ValveKey::of(*e.valveInfo);
            e.summary.timeMs = 1'700'000'000'000 + std::int64_t{i} * 60'000;
            e.summary.origin = {"anna", "station-" + std::to_string(i % 8), "pneumalink-cli", "1.01"};
            blocks::ParameterSet set{};
            set.FORWARD_OFFSET = i;
            if (recordings && i % 3 == 2) {
                e.summary.kind = history::EventKind::StepRecording;
                analysis::StepFigures f;
                f.t63 = 0.1 + i * 1e-6;
                f.deadTime = 0.01;
                f.overshoot = 3.0;
                e.figures = f;
            } else if (i % 2 == 0) {
                e.summary.kind = history::EventKind::ParametersRead;
                e.parameters = set;
            } else {
                e.summary.kind = history::EventKind::ParametersWrite;
                e.summary.state = history::WriteState::Written;
                e.summary.backedUp = true;
                e.heldParameters = set;
                e.parameters = set;
            }
            fast.add(e);
        }
    }
    std::filesystem::rename(building, path);
    return path;
}

// As `history list` asks: the newest `shown` events (0: all) and one more, which says whether
// the older ones are to be counted; one row of text each. False when events were lost.
bool benchListNewest(history::HistoryStore& store, std::size_t shown, std::size_t expected,
                     std::int64_t expectedTotal)
{
    auto list = store.events(std::nullopt, shown == 0 ? 0 : shown + 1);
    auto total = static_cast<std::int64_t>(list.size());
    if (shown != 0 && list.size() > shown) {
        list.erase(list.begin());
        total = store.count();
    }
    std::size_t bytes = 0;
    for (const history::EventSummary& s : list)
        bytes += history::timeText(s.timeMs).size() + s.valve.type.size();
    benchmark::DoNotOptimize(bytes);
    return list.size() == expected && total == expectedTotal;
}

// As `history list` runs: open, the newest `shown` events (0: all), one row of text each.
void listHistory(benchmark::State& state, int events, bool recordings, std::size_t shown)
{
    const std::string path = benchHistory(events, recordings);
    const std::size_t expected = shown == 0 ? static_cast<std::size_t>(events) : shown;
    for (auto _ : state) {
        history::HistoryStore::Options reading;
        reading.create = false;
        auto store = history::HistoryStore::open(path, reading);
        if (!benchListNewest(*store, shown, expected, events)) state.SkipWithError("events lost");
    }
    state.counters["events"] = events;
}

void BM_HistoryList10k(benchmark::State& state)
{
    listHistory(state, 10'000, false, 10'000);
}

// The newest 10,000, as `history list` shows by default.
void BM_HistoryList100kWithRecordings(benchmark::State& state)
{
    listHistory(state, 100'000, true, 10'000);
}

// Every one of them (--limit 0).
void BM_HistoryListAll100kWithRecordings(benchmark::State& state)
{
    listHistory(state, 100'000, true, 0);
}

// One valve's events in the long history (`history list --valve`).
void BM_HistoryListOneValveOf100k(benchmark::State& state)
{
    const std::string path = benchHistory(100'000, true);
    for (auto _ : state) {
        auto store = history::HistoryStore::open(path);
        benchmark::DoNotOptimize(store->events(100007));
    }
}

// The backup as a write runs it: the history already open (the desktop program) or opened
// for it (one command of the command-line tool), in a long history.
void backUp(benchmark::State& state, bool openEachTime)
{
    const std::filesystem::path copy =
        std::filesystem::temp_directory_path() / "pl-bench-history-backup.sqlite";
    std::filesystem::copy_file(benchHistory(10'000, false), copy,
                               std::filesystem::copy_options::overwrite_existing);
    const blocks::DeviceInfo valve = benchValve(100001);
    blocks::ParameterSet held{};
    blocks::ParameterSet next{};
    next.PROPORTIONAL_GAIN = 2.5f;
    auto recorder = std::make_unique<history::HistoryRecorder>(
        copy.string(), history::Origin{"anna", "s", "pneumalink-cli", "1"});
    for (auto _ : state) {
        if (openEachTime) {
            recorder = std::make_unique<history::HistoryRecorder>(
                copy.string(), history::Origin{"anna", "s", "pneumalink-cli", "1"});
        }
        if (const auto refused = recorder->backUpParameters(valve, held, next)) {
            state.SkipWithError(refused->c_str());
            break;
        }
        recorder->writeEnded(valve, session::WriteKind::Parameters, true, false);
    }
    std::filesystem::remove(copy);
}

void BM_BackupHistoryOpen(benchmark::State& state)
{
    backUp(state, false);
}

// The PostgreSQL server of the run, started on first use when none is named.
class BenchServer {
public:
    BenchServer() = default;
    BenchServer(const BenchServer&) = delete;
    BenchServer& operator=(const BenchServer&) = delete;
    ~BenchServer()
    {
        if (state_.empty()) return;
        const std::string stop = "'" + std::string(PL_PG_CLUSTER_SCRIPT) + "' stop '" + state_ + "'";
        if (std::system(stop.c_str()) != 0)
            std::cerr << "history_store: the PostgreSQL cluster did not stop\n";
    }

    // The server's URL, or empty with why in problem().
    const std::string& url()
    {
        if (tried_) return url_;
        tried_ = true;
        if (const char* named = std::getenv("PL_BENCH_HISTORY_URL")) {
            url_ = named;
            return url_;
        }
        state_ =
            (std::filesystem::temp_directory_path() / ("pl-bench-pg-" + std::to_string(::getpid()))).string();
        const std::string start = "'" + std::string(PL_PG_CLUSTER_SCRIPT) + "' start '" + state_ + "'";
        if (std::system(start.c_str()) != 0) {
            problem_ =
                "no PostgreSQL cluster could be started (Debian package postgresql); "
                "PL_BENCH_HISTORY_URL may name a server";
            state_.clear();
            return url_;
        }
        std::ifstream in(state_);
        std::string dir;
        std::getline(in, dir);
        url_ = "postgresql://postgres@/postgres?host=" + dir;
        return url_;
    }
    const std::string& problem() const { return problem_; }

private:
    bool tried_ = false;
    std::string url_;
    std::string state_;
    std::string problem_;
};

// A history on the server like benchHistory's, in a schema of its own, made by the server
// itself (storing 100,000 events one by one would take minutes); kept for the next run on a
// named server. Returns the URL that chooses the schema.
std::string benchServerHistory(const std::string& server, int events, bool recordings)
{
    const std::string schema = "pl_bench_" + std::to_string(events) + (recordings ? "_steps" : "");
    const std::string url =
        server + (server.find('?') == std::string::npos ? "?" : "&") + "options=-csearch_path%3D" + schema;
    history::PostgresConnection(server, std::chrono::milliseconds(10000))
        .query("CREATE SCHEMA IF NOT EXISTS " + schema);
    if (history::HistoryStore::open(url)->count() == events) return url;
    history::PostgresConnection db(url, std::chrono::milliseconds(10000));
    const std::string read(history::kindName(history::EventKind::ParametersRead));
    const std::string write(history::kindName(history::EventKind::ParametersWrite));
    const std::string step(history::kindName(history::EventKind::StepRecording));
    const blocks::DeviceInfo valve = benchValve(100000);
    blocks::ParameterSet set{};
    analysis::StepFigures f;
    db.beginWrite();
    db.query("TRUNCATE history_steps, history_records, history_events, history_valves RESTART IDENTITY");
    db.query("INSERT INTO history_valves (serial, type) SELECT 100000 + g, ? FROM generate_series(0, 49) g",
             {history::ValveKey::of(valve).type});
    db.query(
        "INSERT INTO history_events (valve_id, at_ms, kind, state, backed_up, user_name, station, program, "
        "version) SELECT i % 50 + 1, 1700000000000 + i * 60000::bigint, k.kind, CASE WHEN k.kind = ? THEN ? "
        "ELSE ? END, CASE WHEN k.kind = ? THEN 1 ELSE 0 END, 'anna', 'station-' || (i % 8), "
        "'pneumalink-cli', '1.01' FROM generate_series(0, ?::int - 1) i, LATERAL (SELECT CASE WHEN "
        "?::int = 1 AND i % 3 = 2 THEN ? WHEN i % 2 = 0 THEN ? ELSE ? END AS kind) k ORDER BY i",
        {write, std::string(history::stateName(history::WriteState::Written)),
         std::string(history::stateName(history::WriteState::None)), write, std::int64_t{events},
         std::int64_t{recordings ? 1 : 0}, step, read, write});
    // Every event holds its valve's identity (the first valve's bytes: a list never reads
    // them), reads and writes a set, writes the set held before.
    std::vector<std::uint8_t> info(blocks::DeviceInfo::Size);
    encode(valve, std::span<std::uint8_t>(info));
    std::vector<std::uint8_t> setBytes(blocks::ParameterSet::Size);
    encode(set, std::span<std::uint8_t>(setBytes));
    db.query(
        "INSERT INTO history_records (event_id, role, data) SELECT id, 'valve-info', ? FROM history_events",
        {info});
    db.query(
        "INSERT INTO history_records (event_id, role, data) SELECT id, 'parameters', ? FROM "
        "history_events WHERE kind <> ?",
        {setBytes, step});
    db.query(
        "INSERT INTO history_records (event_id, role, data) SELECT id, 'held-parameters', ? FROM "
        "history_events WHERE kind = ?",
        {setBytes, write});
    db.query(
        "INSERT INTO history_steps (event_id, setpoint_channel, feedback_channel, period, sample_count, "
        "step_time, setpoint_before, setpoint_after, feedback_before, step, noise, dead_time, t63, "
        "overshoot, deviation, band_percent) SELECT id, ?, ?, ?, 0, ?, ?, ?, ?, ?, ?, 0.01, 0.1 + (id - 1) "
        "* 1e-6, 3.0, ?, ? FROM history_events WHERE kind = ?",
        {std::int64_t{f.setpointChannel}, std::int64_t{f.feedbackChannel}, f.period, f.stepTime,
         f.setpointBefore, f.setpointAfter, f.feedbackBefore, f.step, f.noise, f.deviation, f.bandPercent,
         step});
    db.commit();
    // As a server's own upkeep would have left a long history.
    db.query("VACUUM ANALYZE");
    return url;
}

// `history list` on the server, of its newest 10,000 events.
void listOnServer(benchmark::State& state, BenchServer& server, int events, bool recordings, bool keepOpen)
{
    const std::string& named = server.url();
    if (named.empty()) {
        state.SkipWithError(server.problem().c_str());
        return;
    }
    constexpr std::size_t kShown = 10'000;
    try {
        const std::string url = benchServerHistory(named, events, recordings);
        // Opened for each run as a command does, or once (the desktop's window keeps it open):
        // a new connection costs the server a new backend.
        std::unique_ptr<history::HistoryStore> kept = keepOpen ? history::HistoryStore::open(url) : nullptr;
        history::HistoryStore::Options reading;
        reading.create = false;
        for (auto _ : state) {
            auto opened = keepOpen ? nullptr : history::HistoryStore::open(url, reading);
            if (!benchListNewest(keepOpen ? *kept : *opened, kShown, kShown, events))
                state.SkipWithError("events lost");
        }
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
    state.counters["events"] = events;
}

// The server's share of any command that opens the history: a connection and one trivial
// statement, nothing of the history read. What a list opened per run costs beyond this is ours.
void connectToServer(benchmark::State& state, BenchServer& server)
{
    const std::string& url = server.url();
    if (url.empty()) {
        state.SkipWithError(server.problem().c_str());
        return;
    }
    try {
        for (auto _ : state) {
            history::PostgresConnection connection(url, std::chrono::milliseconds(1000));
            if (connection.query("SELECT 1").size() != 1) state.SkipWithError("no answer");
        }
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

void backUpOnServer(benchmark::State& state, BenchServer& server)
{
    const std::string& url = server.url();
    if (url.empty()) {
        state.SkipWithError(server.problem().c_str());
        return;
    }
    const blocks::DeviceInfo valve = benchValve(100001);
    blocks::ParameterSet held{};
    history::HistoryRecorder recorder(url, history::Origin{"anna", "s", "pneumalink-cli", "1"});
    for (auto _ : state) {
        if (const auto refused = recorder.backUpParameters(valve, held, held)) {
            state.SkipWithError(refused->c_str());
            break;
        }
        recorder.writeEnded(valve, session::WriteKind::Parameters, true, false);
    }
}

void BM_BackupOpeningTheHistory(benchmark::State& state)
{
    backUp(state, true);
}

}  // namespace

BENCHMARK(BM_HistoryList10k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HistoryList100kWithRecordings)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HistoryListAll100kWithRecordings)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HistoryListOneValveOf100k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BackupHistoryOpen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BackupOpeningTheHistory)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    // Started only when a server benchmark runs, stopped when the run ends.
    BenchServer server;
    benchmark::RegisterBenchmark("BM_HistoryList10kOnServer", [&server](benchmark::State& s) {
        listOnServer(s, server, 10'000, false, false);
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_HistoryList100kWithRecordingsOnServer", [&server](benchmark::State& s) {
        listOnServer(s, server, 100'000, true, false);
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_HistoryList10kOnServerKeptOpen", [&server](benchmark::State& s) {
        listOnServer(s, server, 10'000, false, true);
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_ConnectToServer", [&server](benchmark::State& s) {
        connectToServer(s, server);
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_BackupOnServer", [&server](benchmark::State& s) {
        backUpOnServer(s, server);
    })->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
