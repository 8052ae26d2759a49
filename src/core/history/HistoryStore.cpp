#include "history/HistoryStore.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <span>
#include <system_error>

#include "history/HistoryError.h"
#include "history/HistorySchema.h"
#include "history/PostgresConnection.h"
#include "history/SqliteConnection.h"

namespace pl::history {

namespace {

constexpr const char* kSummaryColumns =
    "e.id, v.serial, v.type, e.at_ms, e.kind, e.state, e.backed_up, e.user_name, e.station, e.program, "
    "e.version";

const char* const kStepColumns =
    "setpoint_channel, feedback_channel, period, sample_count, step_time, setpoint_before, setpoint_after, "
    "feedback_before, step, noise, dead_time, rise_time, t10, t63, t86, t90, t98, settling_time, overshoot, "
    "peak_time, deviation, band_percent";

std::int64_t storeInt(const SqlValue& v)
{
    if (const auto* n = std::get_if<std::int64_t>(&v)) return *n;
    if (const auto* d = std::get_if<double>(&v)) return static_cast<std::int64_t>(*d);
    return 0;
}

std::string storeText(const SqlValue& v)
{
    if (const auto* t = std::get_if<std::string>(&v)) return *t;
    return {};
}

// The text of a row that is not needed any more, without a copy.
std::string storeTakeText(SqlValue& v)
{
    if (auto* t = std::get_if<std::string>(&v)) return std::move(*t);
    return {};
}

std::string_view storeTextView(const SqlValue& v)
{
    if (const auto* t = std::get_if<std::string>(&v)) return *t;
    return {};
}

std::optional<double> storeReal(const SqlValue& v)
{
    if (const auto* d = std::get_if<double>(&v)) return *d;
    if (const auto* n = std::get_if<std::int64_t>(&v)) return static_cast<double>(*n);
    return std::nullopt;
}

SqlValue storeOptional(const std::optional<double>& v)
{
    return v ? SqlValue{*v} : SqlValue{};
}

template <class Record>
std::vector<std::uint8_t> storeBytes(const Record& r)
{
    std::vector<std::uint8_t> bytes(Record::Size);
    encode(r, std::span<std::uint8_t>(bytes));
    return bytes;
}

template <class Record>
Record storeRecord(const std::string& name, std::int64_t id, const SqlValue& v)
{
    const auto* bytes = std::get_if<std::vector<std::uint8_t>>(&v);
    Record r{};
    if (bytes == nullptr || bytes->size() != Record::Size ||
        !decode(std::span<const std::uint8_t>(*bytes), r)) {
        throw HistoryError(HistoryError::Kind::Damaged, name + ": damaged valve history: a record of event " +
                                                            std::to_string(id) + " is cut");
    }
    return r;
}

EventSummary storeSummary(const std::string& name, SqlRow& row)
{
    EventSummary s;
    s.id = storeInt(row.at(0));
    s.valve.serial = storeInt(row.at(1));
    s.valve.type = storeTakeText(row.at(2));
    s.timeMs = storeInt(row.at(3));
    const auto kind = kindFromName(storeTextView(row.at(4)));
    const auto state = stateFromName(storeTextView(row.at(5)));
    if (!kind || !state) {
        throw HistoryError(HistoryError::Kind::Damaged, name + ": damaged valve history: event " +
                                                            std::to_string(s.id) + " is of no known kind");
    }
    s.kind = *kind;
    s.state = *state;
    s.backedUp = storeInt(row.at(6)) != 0;
    s.origin = {storeTakeText(row.at(7)), storeTakeText(row.at(8)), storeTakeText(row.at(9)),
                storeTakeText(row.at(10))};
    return s;
}

analysis::StepFigures storeFigures(const SqlRow& row, std::size_t at)
{
    analysis::StepFigures f;
    const auto r = [&row, &at]() { return storeReal(row.at(at++)); };
    f.setpointChannel = static_cast<int>(storeInt(row.at(at++)));
    f.feedbackChannel = static_cast<int>(storeInt(row.at(at++)));
    f.period = r().value_or(0.0);
    f.sampleCount = static_cast<std::size_t>(storeInt(row.at(at++)));
    f.stepTime = r().value_or(0.0);
    f.setpointBefore = r().value_or(0.0);
    f.setpointAfter = r().value_or(0.0);
    f.feedbackBefore = r().value_or(0.0);
    f.step = r().value_or(0.0);
    f.noise = r().value_or(0.0);
    f.deadTime = r();
    f.riseTime = r();
    f.t10 = r();
    f.t63 = r();
    f.t86 = r();
    f.t90 = r();
    f.t98 = r();
    f.settlingTime = r();
    f.overshoot = r().value_or(0.0);
    f.peakTime = r();
    f.deviation = r().value_or(0.0);
    f.bandPercent = r().value_or(0.0);
    return f;
}

}  // namespace

bool HistoryStore::isServerUrl(const std::string& location)
{
    return location.rfind("postgresql://", 0) == 0 || location.rfind("postgres://", 0) == 0;
}

std::string HistoryStore::shownLocation(const std::string& location)
{
    return isServerUrl(location) ? PostgresConnection::shownUrl(location) : location;
}

std::string HistoryStore::defaultLocation(bool create)
{
    std::filesystem::path base;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && xdg[0] == '/') {
        base = xdg;
    } else if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != '\0') {
        base = std::filesystem::path(home) / ".local" / "share";
    } else {
        base = ".";
    }
    const std::filesystem::path folder = base / "pneumalink";
    if (create) {
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);  // a failure shows when the file is opened
    }
    return (folder / "history.sqlite").string();
}

std::unique_ptr<HistoryStore> HistoryStore::open(const std::string& location, const Options& options)
{
    std::unique_ptr<SqlConnection> db;
    if (isServerUrl(location)) {
        db = std::make_unique<PostgresConnection>(location, options.lockWait);
    } else {
        // The default file needs no set-up: its folder is made on the first write into it.
        if (options.create && location == defaultLocation(false)) defaultLocation(true);
        db = std::make_unique<SqliteConnection>(location, options.create, options.lockWait);
    }
    // A history in use is current: one statement says so. Creating, migrating and refusing
    // take the schema lock and a transaction, only when there is something to do.
    if (!history_schema::isCurrent(*db)) history_schema::prepare(*db);
    db->prepared();
    return std::make_unique<HistoryStore>(std::move(db));
}

HistoryStore::HistoryStore(std::unique_ptr<SqlConnection> db) : db_(std::move(db)) {}

std::int64_t HistoryStore::add(const HistoryEvent& event)
{
    const EventSummary& s = event.summary;
    db_->beginWrite();
    try {
        const auto valve = db_->query(
            "INSERT INTO history_valves (serial, type) VALUES (?, ?) ON CONFLICT (serial, type) DO UPDATE "
            "SET "
            "serial = excluded.serial RETURNING id",
            {s.valve.serial, s.valve.type});
        const auto inserted = db_->query(
            "INSERT INTO history_events (valve_id, at_ms, kind, state, backed_up, user_name, station, "
            "program, version) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?) RETURNING id",
            {storeInt(valve.at(0).at(0)), s.timeMs, std::string(kindName(s.kind)),
             std::string(stateName(s.state)), std::int64_t{s.backedUp ? 1 : 0}, s.origin.user,
             s.origin.station, s.origin.program, s.origin.version});
        const std::int64_t id = storeInt(inserted.at(0).at(0));
        const auto record = [this, id](const char* role, std::vector<std::uint8_t> bytes) {
            db_->query("INSERT INTO history_records (event_id, role, data) VALUES (?, ?, ?)",
                       {id, std::string(role), std::move(bytes)});
        };
        if (event.valveInfo) record("valve-info", storeBytes(*event.valveInfo));
        if (event.parameters) record("parameters", storeBytes(*event.parameters));
        if (event.heldParameters) record("held-parameters", storeBytes(*event.heldParameters));
        if (event.calibration) record("calibration", storeBytes(*event.calibration));
        if (event.heldCalibration) record("held-calibration", storeBytes(*event.heldCalibration));
        if (const auto& f = event.figures) {
            db_->query(std::string("INSERT INTO history_steps (event_id, ") + kStepColumns +
                           ") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                       {id,
                        std::int64_t{f->setpointChannel},
                        std::int64_t{f->feedbackChannel},
                        f->period,
                        static_cast<std::int64_t>(f->sampleCount),
                        f->stepTime,
                        f->setpointBefore,
                        f->setpointAfter,
                        f->feedbackBefore,
                        f->step,
                        f->noise,
                        storeOptional(f->deadTime),
                        storeOptional(f->riseTime),
                        storeOptional(f->t10),
                        storeOptional(f->t63),
                        storeOptional(f->t86),
                        storeOptional(f->t90),
                        storeOptional(f->t98),
                        storeOptional(f->settlingTime),
                        f->overshoot,
                        storeOptional(f->peakTime),
                        f->deviation,
                        f->bandPercent});
        }
        db_->commit();
        return id;
    } catch (...) {
        db_->rollback();
        throw;
    }
}

void HistoryStore::setState(std::int64_t id, WriteState state)
{
    db_->query("UPDATE history_events SET state = ? WHERE id = ?", {std::string(stateName(state)), id});
}

std::vector<ValveSummary> HistoryStore::valves()
{
    std::vector<ValveSummary> out;
    const auto rows = db_->query(
        "SELECT v.serial, v.type, COUNT(e.id), MIN(e.at_ms), MAX(e.at_ms) FROM history_valves v JOIN "
        "history_events e ON e.valve_id = v.id GROUP BY v.id, v.serial, v.type ORDER BY v.serial, v.type");
    for (const SqlRow& row : rows) {
        out.push_back({{storeInt(row.at(0)), storeText(row.at(1))},
                       storeInt(row.at(2)),
                       storeInt(row.at(3)),
                       storeInt(row.at(4))});
    }
    return out;
}

std::vector<EventSummary> HistoryStore::summaries(const std::string& where,
                                                  const std::vector<SqlValue>& params, std::size_t expected)
{
    std::vector<EventSummary> out;
    out.reserve(expected);
    db_->each(std::string("SELECT ") + kSummaryColumns +
                  " FROM history_events e JOIN history_valves v ON v.id = e.valve_id " + where,
              params, [this, &out](SqlRow& row) { out.push_back(storeSummary(db_->name(), row)); });
    return out;
}

std::vector<EventSummary> HistoryStore::events(std::optional<std::int64_t> serial, std::size_t newest)
{
    std::vector<SqlValue> params;
    std::string where;
    if (serial) {
        where = "WHERE v.serial = ? ";
        params.emplace_back(*serial);
    }
    if (newest == 0) return summaries(where + "ORDER BY e.id", params);
    params.emplace_back(static_cast<std::int64_t>(newest));
    // Room for them at once, not grown by copies; untouched room costs no memory. Capped, as a
    // limit can be any number.
    std::vector<EventSummary> out =
        summaries(where + "ORDER BY e.id DESC LIMIT ?", params, std::min<std::size_t>(newest, 100'000));
    std::reverse(out.begin(), out.end());
    return out;
}

std::int64_t HistoryStore::count(std::optional<std::int64_t> serial)
{
    if (!serial) return storeInt(db_->query("SELECT COUNT(*) FROM history_events").at(0).at(0));
    return storeInt(
        db_->query("SELECT COUNT(*) FROM history_events e JOIN history_valves v ON v.id = e.valve_id "
                   "WHERE v.serial = ?",
                   {*serial})
            .at(0)
            .at(0));
}

HistoryEvent HistoryStore::event(std::int64_t id)
{
    const auto found = summaries("WHERE e.id = ?", {id});
    if (found.empty()) {
        throw HistoryError(HistoryError::Kind::NotFound, db_->name() + ": no event " + std::to_string(id));
    }
    HistoryEvent e;
    e.summary = found.front();
    for (const SqlRow& row : db_->query("SELECT role, data FROM history_records WHERE event_id = ?", {id})) {
        const std::string role = storeText(row.at(0));
        if (role == "valve-info") {
            e.valveInfo = storeRecord<blocks::DeviceInfo>(db_->name(), id, row.at(1));
        } else if (role == "parameters") {
            e.parameters = storeRecord<blocks::ParameterSet>(db_->name(), id, row.at(1));
        } else if (role == "held-parameters") {
            e.heldParameters = storeRecord<blocks::ParameterSet>(db_->name(), id, row.at(1));
        } else if (role == "calibration") {
            e.calibration = storeRecord<blocks::CalibrationData>(db_->name(), id, row.at(1));
        } else if (role == "held-calibration") {
            e.heldCalibration = storeRecord<blocks::CalibrationData>(db_->name(), id, row.at(1));
        }
    }
    const auto step =
        db_->query(std::string("SELECT ") + kStepColumns + " FROM history_steps WHERE event_id = ?", {id});
    if (!step.empty()) e.figures = storeFigures(step.front(), 0);
    return e;
}

std::vector<std::pair<EventSummary, analysis::StepFigures>> HistoryStore::steps(std::int64_t serial)
{
    // Every step column prefixed with its table.
    std::string prefixed = "s.";
    for (const char ch : std::string_view(kStepColumns)) {
        prefixed += ch;
        if (ch == ' ') prefixed += "s.";
    }
    auto rows = db_->query(std::string("SELECT ") + kSummaryColumns + ", " + prefixed +
                               " FROM history_events e JOIN history_valves v ON v.id = e.valve_id JOIN "
                               "history_steps s ON s.event_id = e.id WHERE v.serial = ? ORDER BY e.id",
                           {serial});
    std::vector<std::pair<EventSummary, analysis::StepFigures>> out;
    out.reserve(rows.size());
    for (SqlRow& row : rows) out.emplace_back(storeSummary(db_->name(), row), storeFigures(row, 11));
    return out;
}

}  // namespace pl::history
