#pragma once
#include <chrono>
#include <memory>
#include <string>

#include "history/SqlConnection.h"

struct sqlite3;

namespace pl::history {

// The embedded database: one file, shared by the programs of one user or station.
class SqliteConnection : public SqlConnection {
public:
    // Opens (creating when `create`) the file. Without `create` a missing file opens an empty
    // history in memory, so reading never leaves a file behind. `lockWait` bounds how long a
    // statement waits for another program's transaction.
    SqliteConnection(const std::string& path, bool create, std::chrono::milliseconds lockWait);
    ~SqliteConnection() override;
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;

    void each(std::string_view sql, const std::vector<SqlValue>& params, const SqlRowTaker& take) override;
    void beginWrite() override;
    void commit() override;
    void rollback() noexcept override;
    void lockSchema() override {}
    void prepared() override;
    std::vector<std::string> tableNames() override;
    const SqlDialect& dialect() const override;
    const std::string& name() const override { return name_; }

private:
    [[noreturn]] void fail(int code, std::string_view what) const;

    std::string name_;
    sqlite3* db_ = nullptr;
    bool inMemory_ = false;
};

}  // namespace pl::history
