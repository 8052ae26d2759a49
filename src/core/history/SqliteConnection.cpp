/*
 * Runs the history's SQL on SQLite through its C interface. Statements other than ROLLBACK go
 * through each(), directly or by way of query(): it prepares the text, binds the parameters, steps
 * the rows into the taker and releases the statement. Result codes that mean failure become a
 * HistoryError, its kind chosen by sqliteErrorKind(). The handle db_ lives from constructor to
 * destructor, and a transaction begun with beginWrite() stays open on it until commit() or
 * rollback().
 */
#include "history/SqliteConnection.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <cstring>

#include "history/HistoryError.h"

namespace pl::history {

namespace {

// Finalizes the statement on every way out of each(), also when fail() or the row taker throws.
// After a failed prepare the pointer is still null, which sqlite3_finalize accepts.
struct SqliteStatement {
    sqlite3_stmt* stmt = nullptr;
    ~SqliteStatement() { sqlite3_finalize(stmt); }
};

HistoryError::Kind sqliteErrorKind(int code)
{
    // Extended codes keep the primary code in their low byte: SQLITE_BUSY_SNAPSHOT is 517, and 517
    // & 0xFF gives 5, SQLITE_BUSY, so it counts as Locked.
    switch (code & 0xFF) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return HistoryError::Kind::Locked;
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
            return HistoryError::Kind::Damaged;
        case SQLITE_CANTOPEN:
        case SQLITE_PERM:
        case SQLITE_READONLY:
            return HistoryError::Kind::Unreachable;
        default:
            return HistoryError::Kind::Failed;
    }
}

}  // namespace

SqliteConnection::SqliteConnection(const std::string& path, bool create, std::chrono::milliseconds lockWait)
    : name_(path)
{
    struct stat st {};
    const bool exists = ::stat(path.c_str(), &st) == 0;
    inMemory_ = !exists && !create;
    const std::string target = inMemory_ ? std::string(":memory:") : path;
    // CREATE can stay set in both cases, because a missing file opened without `create` has been
    // redirected to memory above.
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX;
    const int rc = sqlite3_open_v2(target.c_str(), &db_, flags, nullptr);
    if (rc != SQLITE_OK) {
        // The destructor does not run for a constructor that throws.
        const std::string reason = db_ != nullptr ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
        // SQLite usually hands out a handle even when the open fails, so it must be closed here.
        // The message belongs to that handle and is therefore copied first.
        sqlite3_close_v2(db_);
        db_ = nullptr;
        throw HistoryError(sqliteErrorKind(rc), name_ + ": cannot open it: " + reason);
    }
    sqlite3_extended_result_codes(db_, 1);
    // A statement that still finds the database locked after this time returns SQLITE_BUSY; zero
    // means no waiting at all.
    sqlite3_busy_timeout(db_, static_cast<int>(lockWait.count()));
}

SqliteConnection::~SqliteConnection()
{
    sqlite3_close_v2(db_);
}

void SqliteConnection::fail(int code, std::string_view what) const
{
    std::string reason = db_ != nullptr ? sqlite3_errmsg(db_) : sqlite3_errstr(code);
    // The connection may have recorded no error of its own for this code; the general text for the
    // code then says more than "not an error".
    if (db_ == nullptr || reason == "not an error") reason = sqlite3_errstr(code);
    throw HistoryError(sqliteErrorKind(code), name_ + ": " + std::string(what) + ": " + reason);
}

void SqliteConnection::each(std::string_view sql, const std::vector<SqlValue>& params,
                            const SqlRowTaker& take)
{
    SqliteStatement s;
    int rc = sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &s.stmt, nullptr);
    if (rc != SQLITE_OK) fail(rc, "a statement failed");
    for (std::size_t i = 0; i < params.size(); ++i) {
        // SQLite counts parameters from 1, so params[0] binds to the first '?'. A surplus value
        // fails with a range error, while a '?' left without a value reads as NULL.
        const int at = static_cast<int>(i) + 1;
        const SqlValue& v = params[i];
        if (const auto* n = std::get_if<std::int64_t>(&v)) {
            rc = sqlite3_bind_int64(s.stmt, at, *n);
        } else if (const auto* d = std::get_if<double>(&v)) {
            rc = sqlite3_bind_double(s.stmt, at, *d);
        } else if (const auto* t = std::get_if<std::string>(&v)) {
            rc = sqlite3_bind_text64(s.stmt, at, t->data(), t->size(), SQLITE_TRANSIENT, SQLITE_UTF8);
        } else if (const auto* b = std::get_if<std::vector<std::uint8_t>>(&v)) {
            rc = sqlite3_bind_blob64(s.stmt, at, b->data(), b->size(), SQLITE_TRANSIENT);
        } else {
            rc = sqlite3_bind_null(s.stmt, at);
        }
        if (rc != SQLITE_OK) fail(rc, "a statement failed");
    }
    SqlRow row;
    while ((rc = sqlite3_step(s.stmt)) == SQLITE_ROW) {
        const int columns = sqlite3_column_count(s.stmt);
        // The taker may have moved the values out, so the reused row is emptied before each
        // refill.
        row.clear();
        row.reserve(static_cast<std::size_t>(columns));
        for (int c = 0; c < columns; ++c) {
            switch (sqlite3_column_type(s.stmt, c)) {
                case SQLITE_INTEGER:
                    row.emplace_back(static_cast<std::int64_t>(sqlite3_column_int64(s.stmt, c)));
                    break;
                case SQLITE_FLOAT:
                    row.emplace_back(sqlite3_column_double(s.stmt, c));
                    break;
                case SQLITE_TEXT: {
                    // The text is fetched before its byte count, as SQLite may convert the value
                    // on the first call. Using the count keeps zero bytes inside the text.
                    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s.stmt, c));
                    row.emplace_back(
                        std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(s.stmt, c))));
                    break;
                }
                case SQLITE_BLOB: {
                    const auto* data = static_cast<const std::uint8_t*>(sqlite3_column_blob(s.stmt, c));
                    const auto size = static_cast<std::size_t>(sqlite3_column_bytes(s.stmt, c));
                    row.emplace_back(std::vector<std::uint8_t>(data, data + size));
                    break;
                }
                default:
                    row.emplace_back(std::monostate{});
            }
        }
        take(row);
    }
    // The loop also ends on an error part way, when the taker has already received the earlier
    // rows.
    if (rc != SQLITE_DONE) fail(rc, "a statement failed");
}

void SqliteConnection::beginWrite()
{
    // IMMEDIATE takes the write lock at the start: a deferred transaction that reads first and
    // then writes could be refused at once, without waiting, when another writer came between.
    query("BEGIN IMMEDIATE");
}

void SqliteConnection::commit()
{
    query("COMMIT");
}

void SqliteConnection::rollback() noexcept
{
    // SQLite ends the transaction itself after some errors, and a ROLLBACK would then fail;
    // autocommit is 0 only while one is open. sqlite3_exec reports failure by its result, whereas
    // query() would throw out of a noexcept method.
    if (sqlite3_get_autocommit(db_) == 0) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

// Call it outside a transaction: SQLite cannot switch to write-ahead logging inside one.
void SqliteConnection::prepared()
{
    // Write-ahead logging: readers (a list, the window) never hold up a station's backup, and
    // a program killed during a write leaves a log the next opener simply ignores.
    if (!inMemory_) query("PRAGMA journal_mode = WAL");
}

std::vector<std::string> SqliteConnection::tableNames()
{
    std::vector<std::string> names;
    for (const SqlRow& row : query("SELECT name FROM sqlite_master WHERE type = 'table'")) {
        if (const auto* n = std::get_if<std::string>(&row.at(0))) names.push_back(*n);
    }
    return names;
}

const SqlDialect& SqliteConnection::dialect() const
{
    static constexpr SqlDialect kSqlite{"INTEGER PRIMARY KEY", "BLOB", "REAL", true};
    return kSqlite;
}

}  // namespace pl::history
