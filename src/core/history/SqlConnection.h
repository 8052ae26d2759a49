#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace pl::history {

// A value crossing the database boundary: NULL, integer, real, text or bytes.
using SqlValue = std::variant<std::monostate, std::int64_t, double, std::string, std::vector<std::uint8_t>>;
using SqlRow = std::vector<SqlValue>;
// Takes one row of a result; it may move the values out.
using SqlRowTaker = std::function<void(SqlRow&)>;

// Column types that the two databases spell differently.
struct SqlDialect {
    std::string_view key;   // an integer key the database numbers itself
    std::string_view blob;  // bytes
    std::string_view real;  // double precision
    // SQLite: the file is the history's alone; other tables in it mean it is something else.
    bool wholeDatabase;
};

// One connection to the history's database. Statements use '?' for their parameters. Every
// failure throws HistoryError naming the database.
class SqlConnection {
public:
    virtual ~SqlConnection() = default;

    // Hands over the rows one at a time as they arrive, so a long result is never held whole:
    // a list of many events costs the memory of one row, not of all of them twice.
    virtual void each(std::string_view sql, const std::vector<SqlValue>& params, const SqlRowTaker& take) = 0;
    // Every row at once.
    std::vector<SqlRow> query(std::string_view sql, const std::vector<SqlValue>& params = {})
    {
        std::vector<SqlRow> rows;
        each(sql, params, [&rows](SqlRow& row) { rows.push_back(std::move(row)); });
        return rows;
    }
    // A transaction that will write: other writers wait for it (up to the lock wait), never
    // the other way round halfway through.
    virtual void beginWrite() = 0;
    virtual void commit() = 0;
    virtual void rollback() noexcept = 0;
    // Serialises schema creation and migration between programs starting at once.
    virtual void lockSchema() = 0;
    // Called once the schema is known to be ours and current: settings that change the file.
    virtual void prepared() {}
    virtual std::vector<std::string> tableNames() = 0;
    virtual const SqlDialect& dialect() const = 0;
    // The database as messages name it: a path, or a URL without its password.
    virtual const std::string& name() const = 0;
};

}  // namespace pl::history
