#include "history/HistorySchema.h"

#include <algorithm>
#include <charconv>

#include "history/HistoryError.h"

namespace pl::history {

namespace {

std::string schemaTypes(std::string sql, const SqlDialect& d)
{
    const auto replace = [&sql](std::string_view token, std::string_view by) {
        for (std::size_t p = sql.find(token); p != std::string::npos; p = sql.find(token, p + by.size())) {
            sql.replace(p, token.size(), by);
        }
    };
    replace("{key}", d.key);
    replace("{blob}", d.blob);
    replace("{real}", d.real);
    return sql;
}

}  // namespace

const std::vector<std::string>& history_schema::tables()
{
    static const std::vector<std::string> kTables{"history_meta", "history_valves", "history_events",
                                                  "history_records", "history_steps"};
    return kTables;
}

std::vector<std::string> history_schema::migration(int from, const SqlDialect& dialect)
{
    std::vector<std::string> steps;
    switch (from) {
        case 0:
            steps = {
                "CREATE TABLE history_meta (name TEXT PRIMARY KEY, value TEXT NOT NULL)",
                "CREATE TABLE history_valves (id {key}, serial BIGINT NOT NULL, type TEXT NOT NULL, "
                "UNIQUE (serial, type))",
                "CREATE TABLE history_events (id {key}, valve_id BIGINT NOT NULL REFERENCES history_valves "
                "(id), "
                "at_ms BIGINT NOT NULL, kind TEXT NOT NULL, state TEXT NOT NULL, backed_up INTEGER NOT NULL, "
                "user_name TEXT NOT NULL, station TEXT NOT NULL, program TEXT NOT NULL, version TEXT NOT "
                "NULL)",
                // role: valve-info, parameters, held-parameters, calibration, held-calibration; apart
                // from the events, so a list of events reads small rows only.
                "CREATE TABLE history_records (event_id BIGINT NOT NULL REFERENCES history_events (id), "
                "role TEXT NOT NULL, data {blob} NOT NULL, PRIMARY KEY (event_id, role))",
                "CREATE TABLE history_steps (event_id BIGINT PRIMARY KEY REFERENCES history_events (id), "
                "setpoint_channel INTEGER NOT NULL, feedback_channel INTEGER NOT NULL, period {real} NOT "
                "NULL, "
                "sample_count BIGINT NOT NULL, step_time {real} NOT NULL, setpoint_before {real} NOT NULL, "
                "setpoint_after {real} NOT NULL, feedback_before {real} NOT NULL, step {real} NOT NULL, "
                "noise {real} NOT NULL, dead_time {real}, rise_time {real}, t10 {real}, t63 {real}, t86 "
                "{real}, "
                "t90 {real}, t98 {real}, settling_time {real}, overshoot {real} NOT NULL, peak_time {real}, "
                "deviation {real} NOT NULL, band_percent {real} NOT NULL)",
                "INSERT INTO history_meta (name, value) VALUES ('schema_version', '0')",
            };
            break;
        case 1:
            // Listing a valve's events and all events in order stays fast in a long history.
            steps = {
                "CREATE INDEX history_events_valve ON history_events (valve_id, id)",
                "CREATE INDEX history_events_kind ON history_events (kind, valve_id)",
            };
            break;
        default:
            break;
    }
    for (std::string& s : steps) s = schemaTypes(std::move(s), dialect);
    return steps;
}

bool history_schema::isCurrent(SqlConnection& db)
{
    // Naming each table makes the statement fail when one is missing; none is read.
    static const std::string kCheck = [] {
        std::string sql = "SELECT value FROM history_meta WHERE name = 'schema_version'";
        for (const std::string& t : history_schema::tables()) {
            if (t != "history_meta") sql += " AND NOT EXISTS (SELECT 1 FROM " + t + " WHERE 1 = 0)";
        }
        return sql;
    }();
    std::vector<SqlRow> rows;
    try {
        rows = db.query(kCheck);
    } catch (const HistoryError& e) {
        // A missing table is what prepare() reports or creates; a lock or a lost server is
        // an answer of its own.
        if (e.kind() != HistoryError::Kind::Failed && e.kind() != HistoryError::Kind::Damaged) throw;
        return false;
    }
    const std::string* text = rows.size() == 1 ? std::get_if<std::string>(&rows[0].at(0)) : nullptr;
    return text != nullptr && *text == std::to_string(kCurrentVersion);
}

void history_schema::prepare(SqlConnection& db, int target)
{
    db.beginWrite();
    try {
        db.lockSchema();
        const std::vector<std::string> present = db.tableNames();
        const auto has = [&present](const std::string& t) {
            return std::find(present.begin(), present.end(), t) != present.end();
        };
        int version = 0;
        if (has("history_meta")) {
            const auto rows = db.query("SELECT value FROM history_meta WHERE name = 'schema_version'");
            const std::string* text = rows.size() == 1 ? std::get_if<std::string>(&rows[0].at(0)) : nullptr;
            const char* end = text != nullptr ? text->data() + text->size() : nullptr;
            if (text == nullptr || std::from_chars(text->data(), end, version).ptr != end || version < 1) {
                throw HistoryError(HistoryError::Kind::Damaged,
                                   db.name() + ": damaged valve history: no valid schema version");
            }
            if (version > kCurrentVersion) {
                throw HistoryError(HistoryError::Kind::Newer,
                                   db.name() + ": written by a newer program (history version " +
                                       std::to_string(version) + "; this one knows up to " +
                                       std::to_string(kCurrentVersion) + "); left unchanged");
            }
        } else {
            // Our tables without their version, or a SQLite file holding other tables: not ours
            // to change. A PostgreSQL schema may hold other programs' tables beside ours.
            const bool foreign =
                std::any_of(history_schema::tables().begin(), history_schema::tables().end(), has) ||
                (db.dialect().wholeDatabase && !present.empty());
            if (foreign) {
                throw HistoryError(
                    HistoryError::Kind::Damaged,
                    db.name() + ": holds other data or a damaged valve history; left unchanged");
            }
        }
        for (int step = version; step < target; ++step) {
            for (const std::string& sql : migration(step, db.dialect())) db.query(sql);
            db.query("UPDATE history_meta SET value = ? WHERE name = 'schema_version'",
                     {std::to_string(step + 1)});
        }
        for (const std::string& t : history_schema::tables()) {
            if (version > 0 && !has(t)) {
                throw HistoryError(HistoryError::Kind::Damaged,
                                   db.name() + ": damaged valve history: table " + t + " is missing");
            }
        }
        db.commit();
    } catch (...) {
        db.rollback();
        throw;
    }
}

}  // namespace pl::history
