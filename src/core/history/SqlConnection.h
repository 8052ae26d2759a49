#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace pl::history {

// A value crossing the database boundary: NULL, integer, real, text or bytes.
using SqlValue = std::variant<std::monostate, std::int64_t, double, std::string, std::vector<std::uint8_t>>;
using SqlRow = std::vector<SqlValue>;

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

    virtual std::vector<SqlRow> query(std::string_view sql, const std::vector<SqlValue>& params = {}) = 0;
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
